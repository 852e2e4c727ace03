// The game's combat actions: they close in on or keep away from the
// opponent, trigger attack slots on a rhythm, charge, jump, defend, and the
// attack patterns of particular kinds. They only set requests (move goal,
// face target, attack triggers, move flags, animations) that the creature's
// own update carries out.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "CreatureManager.h"
#include "creature.h"
#include "gameaiscript_local.h"
#include "hero.h"
#include "game/framework/debugdraw.h"
#include "game/framework/gamesys.h"
#include "game/framework/support.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "gameapi/charsys/charbase.h"
#include "gameapi/gamelib/audio.h"
#include "zoplane.h"
#include "zostring.h"

// ---- Shared by the handlers ----

bool GameAIWordHas(const char *word, const char *key) {
    // A null word or key fails before the search runs, so callers need not check for a missing
    // parameter.
    return word && key && ZoStrIStr(word, key) != nullptr;
}

int GameAIInteger(AICreature *ai, AIScriptInst *inst, const char *text) {
    return GameAITruncate(GameAINumber(ai, inst, text));
}

// Works back from the collision centre to the point the centre is offset from: minus localOffset
// is turned by the orientation and added to the centre. With no rotation, a centre of (10, 5, 0)
// and an offset of (0, 2, 0) give (10, 3, 0).
ZoVec GameAIPosition(const Creature *c) {
    const TerrChar &t = c->terr;
    const VuVec o = -t.localOffset;
    const VuVec p = KovoRowTimes(VuVec{o.x, o.y, o.z, 1.0f}, t.orient) + t.centre;
    return ZoVec{p.x, p.y, p.z};
}

void GameAIDebugCross(const ZoVec &at) {
    if (!GenFlags[GF_CreatureDebug1])
        return;
    const VuVec p{at.x, at.y, at.z, 1.0f};
    DebugDrawCross(&p, static_cast<uint32_t>(ZoRandInt()), 0, DEBUGDRAW_3D, 1.0f, 2500.0f);
}

// Yields 0 to n - 1. The unsigned casts keep a negative random value from giving a negative index;
// n must be above 0, since the remainder by zero is undefined.
int GameAIRandomIndex(int n) {
    return static_cast<int>(static_cast<uint32_t>(ZoRandInt()) % static_cast<uint32_t>(n));
}

// Assigns the whole mask instead of adding a bit, so slot 2 stores 4 and any trigger set earlier
// in the same update is lost. Slots outside the table are ignored, which lets callers pass -1 for
// "none".
void GameAIFireSlot(Creature *c, int slot) {
    if (slot >= 0 && slot < MAXATTACKSLOTS)
        c->attackTriggers = 1 << slot;
}

namespace {

// Slack on either side of a wanted range. Without it a creature standing right at its range would
// switch between closing in and backing off on tiny changes of distance.
constexpr float kBand = 5.0f;
constexpr float kEngageRange = 5.0f;
constexpr float kEngageInterval = 1.5f;
// Marks an unlimited shot count in a uint8_t, so a script that asks for 255 shots gets no limit
// either.
constexpr uint8_t kUnlimited = 255;
constexpr int kAttackKind = CANIM_ATTACK, kFallKind = CANIM_FALL;
constexpr uint32_t kAirborne = 1u << 17;
constexpr uint64_t kFourWay = 1ull << 1, kDefend = 1ull << 2, kScriptedJump = 1ull << 3,
                   kDodgeJump = 1ull << 0;

// The fallback covers two points that coincide, where dividing by the length would produce
// infinities or NaNs.
VuVec Unit(const VuVec &v, const VuVec &fallback) {
    const float L = std::sqrt(KovoLengthSq(v));
    return L > 0.0f ? v * (1.0f / L) : fallback;
}

ZoVec Z(const VuVec &v) {
    return ZoVec{v.x, v.y, v.z};
}

// Sets w to 1 to make a point, so the difference of two results has a w of 0.
VuVec V(const ZoVec &v) {
    return VuVec{v.x, v.y, v.z, 1.0f};
}

float DistSq(const ZoVec &a, const ZoVec &b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// The ids index the manager's visibility data, so both are range-checked first. A missing manager
// or an id outside the pool counts as not seen.
bool Sees(const Creature *c, const Creature *t) {
    return TheCreatureManager && c->id >= 0 && c->id < CREATURE_POOL_BLOCKS && t->id >= 0 &&
           t->id < CREATURE_POOL_BLOCKS && TheCreatureManager->Sees(c->id, t->id);
}

bool Dead(const Creature *t) {
    return t->aiBody.dead != 0;
}

// Turns the +Z axis about Y. Angles here count 65536 to a full turn, so 16384 is a quarter turn
// and adding 32768 reverses the direction.
VuVec TurnedZ(int angle) {
    ZoVec z{0.0f, 0.0f, 1.0f}, out{};
    ZoVecRotateY(&out, &z, static_cast<ZoAngle>(angle));
    return V(out);
}

void SetAirborne(Creature *c, float delay) {
    c->flags |= kAirborne;
    c->jumpTime = GameSys.playTime + delay;
}

// ---- EngageOpponent ----

constexpr uint8_t kMinRange = 1u << 0, kCircle = 1u << 1, kIntervalSet = 1u << 2, kWalk = 1u << 3,
                  kRun = 1u << 4, kHolding = 1u << 5;

// Lives in the script instance's scratch memory and carries the rhythm from one call to the next.
// The timer has two uses: it counts down the interval normally, and the hold while kHolding is
// set. Shots and hold are bytes, so script values above 255 wrap.
struct Engage {
    float fireRange;
    float interval;
    float timer;
    uint8_t shots;
    uint8_t hold;
    uint8_t flags;
    int8_t firedSlot; // the slot a hold repeats
};

// Hands each word handler the scratch state, the creature and the start fraction, since the
// handlers are captureless lambdas and can reach nothing else.
struct EngageWords : GameAIWords {
    Engage *e;
    Creature *c;
    float start; // of the first interval, as a fraction
};

// Rows with a null handler carry no effect of their own in this table; they list words that
// scripts may pass to this action.
const GameAIWordRow<EngageWords> kEngageWords[] = {
    {"firerange=", GAMEAI_AFTER, 0,
     [](EngageWords &w, const char *v) { w.e->fireRange = w.Number(v); }},
    {"goalrange=", GAMEAI_AFTER, 0,
     [](EngageWords &w, const char *v) { w.ai->action_range = w.Number(v); }},
    {"minrange=", GAMEAI_AFTER, 0,
     [](EngageWords &w, const char *v) {
         // Stores into the same field as goalrange=, but the flag later switches off the approach,
         // so the creature backs away when too near and doesn't close in when far.
         w.ai->action_range = w.Number(v);
         w.e->flags |= kMinRange;
     }},
    {"static", GAMEAI_HAS, 0, [](EngageWords &w, const char *) { w.ai->action_range = 0.0f; }},
    {"offscreen", GAMEAI_HAS, 0, nullptr},
    {"no_fire_in_minicut", GAMEAI_HAS, 0, nullptr},
    {"circle", GAMEAI_HAS, 0,
     [](EngageWords &w, const char *) {
         // Toggles the direction instead of setting it, so successive actions with this word
         // circle opposite ways round.
         w.ai->move_flags ^= AIMOVE_CLOCKWISE;
         w.e->flags |= kCircle;
     }},
    {"fireinterval=", GAMEAI_AFTER, 0,
     [](EngageWords &w, const char *v) {
         // The flag records that the script chose the interval; without it StartEngage would
         // replace the value with the slot's own Rate.
         w.e->interval = w.Number(v);
         w.e->flags |= kIntervalSet;
     }},
    {"opponent=", GAMEAI_HAS, 0, nullptr},
    {"instant", GAMEAI_HAS, 0, [](EngageWords &w, const char *) { w.start = 0.0f; }},
    {"attack=", GAMEAI_AFTER, 0,
     [](EngageWords &w, const char *v) { w.c->engageSlot = w.Integer(v); }},
    {"shots=", GAMEAI_AFTER, 0,
     [](EngageWords &w, const char *v) { w.e->shots = static_cast<uint8_t>(w.Integer(v)); }},
    {"hold=", GAMEAI_AFTER, 0,
     [](EngageWords &w, const char *v) { w.e->hold = static_cast<uint8_t>(w.Integer(v)); }},
};

// The first call: the words, then the interval of the slot fired unless one
// was given, and the move mode a word named.
void StartEngage(Creature *c, AIScriptInst *inst, AICreature *ai, char **params, int count,
                 Engage &e) {
    // -1 means no slot was named, which makes FireOnRhythm pick one at random each interval.
    c->engageSlot = -1;
    ai->action_range = kEngageRange;
    e.shots = kUnlimited;
    e.fireRange = 9999.9f;
    e.flags = 0;
    e.hold = 0;
    e.interval = kEngageInterval;
    e.firedSlot = -1;
    EngageWords w{};
    w.ai = ai;
    w.inst = inst;
    w.e = &e;
    w.c = c;
    // A random fraction of the first interval keeps creatures that start together from firing in
    // step. The word "instant" overrides it with 0.
    w.start = ZoRandFloat();
    uint8_t move = 255;
    for (int i = 0; i < count; i++) {
        const char *word = params[i];
        // Move mode names are tried first and skip the table; the mode is kept aside and turned
        // into a flag after the loop.
        if (AISysHooks.MoveModeFromNameHook && AISysHooks.MoveModeFromNameHook(word, &move, 0))
            continue;
        GameAITakeWord(kEngageWords, w, word);
    }
    // With no slot named, slot 0 supplies the rate for the random picks too. A named slot beyond
    // the table keeps the default of 1.5 seconds.
    if (!(e.flags & kIntervalSet) && c->def) {
        const int s = c->engageSlot < 0 ? 0 : c->engageSlot;
        if (s < MAXATTACKSLOTS)
            e.interval = c->def->AttackSlots[s].Rate;
    }
    // Must follow the choice of interval, because the first wait is a fraction of it: an interval
    // of 2 seconds and a start of 0.25 give 0.5 seconds.
    e.timer = e.interval * w.start;
    if (move == 1)
        e.flags |= kWalk;
    else if (move == 0)
        e.flags |= kRun;
}

// Back off when too near, close in when too far (unless only a minimum
// range was given), else circle when asked; a range of 0 only faces.
void KeepEngageRange(Creature *c, AICreature *ai, Creature *t, const Engage &e, float d2,
                     bool sees) {
    // An opponent out of sight shrinks the range to 0.1, so the creature moves in from anywhere
    // beyond 5.1 instead of stopping at its usual distance with no view. A range of 0 is kept as
    // it is, so a static creature stays put.
    const float R = ai->action_range == 0.0f || sees ? ai->action_range : 0.1f;
    if (R == 0.0f) {
        ai->face_target = &t->aiBody.position;
        return;
    }
    // The inner distance given to the move goal is capped at the opponent's own radius.
    const float nearR = R < t->ai.radius ? R : t->ai.radius;
    const bool walk = (e.flags & kWalk) != 0, run = (e.flags & kRun) != 0;
    // Distances are compared squared to save a root. With a range of 20 the creature retreats
    // inside 15 and approaches beyond 25; in between it circles if asked, or else gets no new goal
    // from here.
    if (d2 < (R - kBand) * (R - kBand)) {
        AISysSetMoveGoal(ai, &t->ai.path_point, &t->ai.path_pos, AIMODE_RETREAT, nearR, R);
        // The defaults differ by direction: a retreat walks unless "run" was named, while
        // approaching and circling run unless "walk" was named. Speed mode 0 is the run and 1 the
        // walk.
        ai->speed_mode = run ? 0 : 1;
    } else if (d2 > (R + kBand) * (R + kBand) && !(e.flags & kMinRange)) {
        AISysSetMoveGoal(ai, &t->ai.path_point, &t->ai.path_pos, AIMODE_APPROACH, nearR, R);
        ai->speed_mode = walk ? 1 : 0;
    } else if (e.flags & kCircle) {
        AISysSetMoveGoal(ai, &t->ai.path_point, &t->ai.path_pos, AIMODE_CIRCLE, nearR, R);
        ai->speed_mode = walk ? 1 : 0;
        c->moveFlags |= kFourWay;
    }
}

// Each interval fires the chosen slot, or a random defined one; a hold keeps
// firing the same slot for its seconds before the next interval starts.
void FireOnRhythm(Creature *c, Engage &e, float frameTime) {
    // Runs down in a hold as well as between shots. The caller skips this function while the
    // opponent is unseen, out of range or dead, so the rhythm pauses then and resumes where it
    // stopped.
    e.timer -= frameTime;
    if (e.flags & kHolding) {
        // The end of a hold starts a full interval without firing, so the time from one burst to
        // the next is the hold plus the interval.
        if (e.timer <= 0.0f) {
            e.flags &= ~kHolding;
            e.timer = e.interval;
        } else {
            GameAIFireSlot(c, e.firedSlot);
        }
        return;
    }
    if (e.timer > 0.0f)
        return;
    const bool random = c->engageSlot == -1;
    int slot = c->engageSlot;
    if (random && c->def) {
        // Counts the defined slots and draws an index below that count: three defined slots give
        // 0, 1 or 2. This relies on the defined slots standing at the front of the table.
        int n = 0;
        for (const CreatureAttackDef &a : c->def->AttackSlots)
            n += a.Anim != -1;
        // A definition without a defined slot has nothing to fire.
        slot = n > 0 ? GameAIRandomIndex(n) : -1;
    }
    // The timer is set before the slot is known to be valid, so a failed pick also waits before
    // the next attempt. With hold=2 the slot fires on each call for 2 seconds.
    if (e.hold != 0) {
        e.flags |= kHolding;
        e.timer = static_cast<float>(e.hold);
    } else {
        e.timer = e.interval;
    }
    if (slot >= 0) {
        GameAIFireSlot(c, slot);
        e.firedSlot = static_cast<int8_t>(slot);
        // Counted once per interval, so a whole hold costs one shot however many times it triggers
        // the slot.
        if (e.shots != kUnlimited)
            e.shots--;
    } else {
        // No slot was fired, so there is nothing for a hold to repeat and it is dropped.
        e.flags &= ~kHolding;
    }
    if (random)
        c->engageSlot = -1;
}

} // namespace

// Returns 1 when the action is finished and 0 to be called again, as the other actions here do.
// Movement is requested on each call, but firing also needs sight, fire range and a living
// opponent.
int GameAIActEngageOpponent(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                            int count, int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    // The same scratch memory comes back on later calls, so it has to be filled on the first one
    // before anything reads it.
    Engage &e = *GameAIScratch<Engage>(inst);
    if (first)
        StartEngage(c, inst, ai, params, count, e);
    Creature *t = GameAIOpponentOf(ai);
    if (!t)
        return 1;
    const float d2 = DistSq(c->aiBody.position, t->aiBody.position);
    const bool sees = Sees(c, t);
    KeepEngageRange(c, ai, t, e, d2, sees);
    if (sees && d2 < e.fireRange * e.fireRange && !Dead(t)) {
        ai->face_target = &t->aiBody.position;
        FireOnRhythm(c, e, frameTime);
    }
    // The unlimited value is not counted down, so without shots= the action goes on until the
    // creature or its opponent is gone.
    return e.shots == 0 ? 1 : 0;
}

// ---- ChargeAttack ----

namespace {

// The goal must sit in scratch memory, not on the stack, because the face target and the move goal
// keep pointing at it after the call returns.
struct Charge {
    ZoVec goal;
    float start, end;
};

} // namespace

// Works through two stages on one clock. With a PauseTime of 1, a charge begun at play time 100
// holds Anim1 and faces the goal until 101, then runs at it with Anim2 until 106 at the latest.
int GameAIActChargeAttack(AILevelData *, AIScriptInst *inst, AICreature *ai, char **, int,
                          int first, float) {
    Creature *c = GameAICreatureOf(ai);
    if (!c || !c->def)
        return 1;
    const CreatureChargeAttack &ca = c->def->ChargeAttack;
    Charge &s = *GameAIScratch<Charge>(inst);
    const VuVec centre = c->terr.centre;
    if (first) {
        VuVec dir = c->terr.orientRows[2];
        // The goal is fixed here, Range units along the line to where the opponent stands now. It
        // isn't updated later, so an opponent who moves aside can be missed.
        if (Creature *t = GameAIOpponentOf(ai))
            dir = Unit(t->terr.centre - centre, dir);
        s.goal = Z(centre + dir * ca.Range);
        s.start = GameSys.playTime + ca.PauseTime;
        s.end = s.start + 5.0f;
        // Clears an earlier contact, which would otherwise end the new charge at once through the
        // test further down.
        c->contactPartner = nullptr;
    }
    bool done = false;
    const float now = GameSys.playTime;
    if (now < s.start) {
        Creature::RequestAnimId(c, ca.Anim1, kAttackKind, 0, 10, 1.0f);
        ai->face_target = &s.goal;
    } else {
        // The goal counts as passed once it lies on the positive side of orientation row 2. The
        // time limit ends a charge that is blocked and can't get there.
        if (KovoDot(V(s.goal) - centre, c->terr.orientRows[2]) > 0.0f || now > s.end) {
            done = true;
        } else {
            Creature::RequestAnimId(c, ca.Anim2, kAttackKind, 0, 10, 1.0f);
            AISysSetMoveGoal(ai, &s.goal, &ai->path_pos, AIMODE_DIRECT, 0.25f, 0.0f);
            ai->speed_mode = 2;
        }
        ai->face_target = nullptr;
    }
    // Tested outside both stages, so touching the opponent ends the action during the pause as
    // well.
    if (c->contactPartner == c->opponent)
        done = true;
    GameAIDebugCross(s.goal);
    return done ? 1 : 0;
}

// ---- JumpAttack ----

namespace {

// jumpTarget and the face target both point at this goal, so it has to outlive the call. The
// waiting field is 1 until the creature has left the ground state.
struct Jump {
    ZoVec goal;
    float start, end;
    int32_t waiting;
};

} // namespace

// Winds up, requests a jump, then watches the flight. The jump itself is run elsewhere and is
// followed here through jumpState, contactPartner and the airborne flag.
int GameAIActJumpAttack(AILevelData *, AIScriptInst *inst, AICreature *ai, char **, int, int first,
                        float) {
    Creature *c = GameAICreatureOf(ai);
    if (!c || !c->def)
        return 1;
    const CreatureChargeAttack &ca = c->def->ChargeAttack;
    Jump &s = *GameAIScratch<Jump>(inst);
    const VuVec centre = c->terr.centre;
    if (first) {
        Creature *t = GameAIOpponentOf(ai);
        VuVec model = centre;
        if (TheHero)
            TheHero->HeroPastPosition(0.0f, &model);
        if (t) {
            const VuVec aim = t->playerOwner ? model : t->terr.centre;
            const VuVec d = aim - centre;
            // A target out of reach is pulled back along the same line to Range. At 30 units away
            // with a Range of 20, the offset is scaled by 2/3 and the jump covers 20.
            const float L = std::sqrt(KovoLengthSq(d));
            s.goal = L < ca.Range ? Z(model) : Z(centre + d * (ca.Range / L));
        } else {
            s.goal = Z(centre + c->terr.orientRows[2] * ca.Range);
        }
        c->jumpTarget = &s.goal;
        // The random extra delay spreads out creatures that begin together. The 5 seconds after it
        // cover both waiting for take-off and the flight.
        s.start = GameSys.playTime + ca.PauseTime + ZoRandFloat();
        s.end = s.start + 5.0f;
        c->contactPartner = nullptr;
        s.waiting = 1;
    }
    const float now = GameSys.playTime;
    bool done = false;
    if (s.waiting) {
        if (now < s.start) {
            Creature::RequestAnimId(c, ca.Anim1, kAttackKind, 0, 10, 1.0f);
            ai->face_target = &s.goal;
        } else if (c->jumpState != 0) {
            // The request below is acted on by the creature's update, so the change of stage is
            // noticed on a later call than the one that asked.
            s.waiting = 0;
        } else {
            // Repeated until take-off, so that touching the opponent while still on the ground
            // doesn't count as a hit in the air.
            c->contactPartner = nullptr;
            c->moveFlags |= kScriptedJump;
        }
    } else {
        Creature *t = c->opponent;
        // Damage needs both the airborne flag and contact with the current opponent. Ending the
        // action in the same step means the damage and the camera shake are applied once per jump.
        if ((c->flags & kAirborne) && t && t == c->contactPartner) {
            Creature::ApplyDamage(t, ca.Damage, 0, &c->owner, nullptr, 0);
            GameSys.cameraShake += ca.Shake;
            done = true;
        }
        // Back in state 0 the jump is over, so a miss ends the action without damage.
        if (c->jumpState == 0)
            done = true;
    }
    if (now > s.end)
        done = true;
    GameAIDebugCross(s.goal);
    return done ? 1 : 0;
}

// ---- Defend ----

namespace {

// Mode selects which of the creature's time stamps the window is measured from: 1 the last hit, 2
// timeTargeted, 3 timeAimed.
struct DefendState {
    float window;
    float timer;
    int32_t mode;
};

} // namespace

// Waits out a short reaction delay, then requests the defend move for as long as the chosen event
// is recent. Each new event restarts the window, so repeated hits prolong the defence.
int GameAIActDefend(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                    int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    DefendState &s = *GameAIScratch<DefendState>(inst);
    if (first) {
        s.mode = 1;
        s.window = 0.5f;
        float lo = 0.1f, hi = 0.1f;
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            // Each of the three event words sets both window and mode, so when several are given
            // the last one wins. Without them the window is 0.5 seconds after a hit.
            if (const char *v = GameAIWordAfter(w, "lasthit=", 0))
                s.window = GameAINumber(ai, inst, v), s.mode = 1;
            if (const char *v = GameAIWordAfter(w, "lastshotat=", 0))
                s.window = GameAINumber(ai, inst, v), s.mode = 2;
            if (const char *v = GameAIWordAfter(w, "lasttargeted=", 0))
                s.window = GameAINumber(ai, inst, v), s.mode = 3;
            else if (const char *v2 = GameAIWordAfter(w, "mindelay=", 0))
                lo = GameAINumber(ai, inst, v2);
            else if (const char *v3 = GameAIWordAfter(w, "maxdelay=", 0))
                hi = GameAINumber(ai, inst, v3);
            else if (const char *v4 = GameAIWordAfter(w, "delay=", 0))
                lo = hi = GameAINumber(ai, inst, v4);
        }
        // Drawn once per action. With no delay words both bounds are 0.1, which gives a fixed
        // reaction time.
        s.timer = RandFloatRange(lo, hi);
    }
    if (ai->opponent)
        ai->face_target = &ai->opponent->position;
    if (s.timer >= 0.0f) {
        s.timer -= frameTime;
        return 0;
    }
    const float since = s.mode == 1 ? c->lastHitTime : s.mode == 2 ? c->timeTargeted : c->timeAimed;
    // With a window of 0.5, a hit 0.3 seconds ago keeps the defence up, and the action finishes
    // once 0.5 seconds have passed without another.
    if (GameSys.playTime - since < s.window) {
        c->moveFlags |= kDefend;
        return 0;
    }
    return 1;
}

// ---- StaticSniperAttack ----

namespace {

struct Sniper {
    float delay;
    float range;
    float timer;
};

} // namespace

// Has no finishing condition apart from a missing creature. Without an opponent it idles and keeps
// returning 0, so the script must end it by other means.
int GameAIActStaticSniperAttack(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                                int count, int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    Sniper &s = *GameAIScratch<Sniper>(inst);
    if (first) {
        // The zeroed range matters: without a firerange word the distance test can't pass and no
        // shot is fired.
        s = Sniper{};
        c->shotsFired = 0;
        for (int i = 0; i < count; i++) {
            if (const char *v = GameAIWordAfter(params[i], "delaytime", 1))
                s.delay = GameAINumber(ai, inst, v);
            if (const char *v = GameAIWordAfter(params[i], "firerange", 1))
                s.range = GameAINumber(ai, inst, v);
        }
    }
    Creature *t = GameAIOpponentOf(ai);
    if (!t)
        return 0;
    // Counts down out of range too, so an opponent who steps into range after the delay has run
    // out is shot at straight away.
    s.timer -= frameTime;
    // Height is left out, so an opponent far above or below is still in range if close on the
    // ground plane.
    const float dx = t->aiBody.position.x - c->aiBody.position.x;
    const float dz = t->aiBody.position.z - c->aiBody.position.z;
    if (dx * dx + dz * dz < s.range * s.range) {
        ai->face_target = &t->aiBody.position;
        if (s.timer <= 0.0f) {
            GameAIFireSlot(c, 1);
            s.timer = s.delay;
        }
    }
    return 0;
}

// ---- ThrenixAttackShort ----

namespace {

constexpr uint8_t kMayJump = 1, kAlwaysJump = 2;
// Separate bits, so one mask can ask whether the creature is in either of the evading phases.
enum : int32_t { kPhaseNone = 0, kPhaseCircle = 1, kPhaseBack = 2, kPhaseAttack = 4 };

struct Short {
    float breakRange;
    float dodge;
    float timer;
    int32_t phase;
    uint8_t jump;
};

struct ShortWords : GameAIWords {
    Short *s;
};

const GameAIWordRow<ShortWords> kShortWords[] = {
    {"break", GAMEAI_AFTER, 1, [](ShortWords &w, const char *v) { w.s->breakRange = w.Number(v); }},
    {"firerange", GAMEAI_AFTER, 1,
     [](ShortWords &w, const char *v) { w.ai->action_range = w.Number(v); }},
    {"dodge", GAMEAI_AFTER, 1, [](ShortWords &w, const char *v) { w.s->dodge = w.Number(v); }},
    {"canjump", GAMEAI_IS, 0, [](ShortWords &w, const char *) { w.s->jump |= kMayJump; }},
    {"alwaysjump", GAMEAI_IS, 0, [](ShortWords &w, const char *) { w.s->jump |= kAlwaysJump; }},
};

} // namespace

// Closes in from outside the band, strikes inside it, then evades by circling or backing off until
// the timer runs out and the phase is cleared. It ends when the opponent is missing or beyond
// breakRange.
int GameAIActThrenixAttackShort(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                                int count, int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    Short &s = *GameAIScratch<Short>(inst);
    if (first) {
        s.breakRange = 1000.0f;
        ai->action_range = 1.0f;
        s.jump = 0;
        ShortWords w{};
        w.ai = ai;
        w.inst = inst;
        w.s = &s;
        GameAIReadWords(kShortWords, w, params, count);
    }
    Creature *t = GameAIOpponentOf(ai);
    if (!t)
        return 1;
    s.timer -= frameTime;
    const float d2 = DistSq(c->aiBody.position, t->aiBody.position);
    if (d2 > s.breakRange * s.breakRange)
        return 1;
    const float R = ai->action_range;
    // A range below the band needs the clamp, since squaring the negative difference would give a
    // false lower limit. The default range of 1 gives limits of 0 and 36, so an attack may start
    // anywhere within 6 units.
    const float low2 = R < kBand ? 0.0f : (R - kBand) * (R - kBand);
    const float high2 = (R + kBand) * (R + kBand);
    if (low2 < d2 && d2 < high2 && s.phase == kPhaseNone && !Dead(t) && s.timer <= 0.0f) {
        s.phase = kPhaseAttack;
        s.timer = 3.0f + 2.0f * ZoRandFloat();
        GameAIFireSlot(c, 0);
    }
    if (d2 >= high2) {
        AISysSetMoveGoal(ai, &t->ai.path_point, &t->ai.path_pos, AIMODE_APPROACH, 0.0f, 0.0f);
        ai->speed_mode = 0;
    } else {
        ai->face_target = &t->aiBody.position;
        // Within 2.5 units (6.25 squared) and with no trigger pending, the creature goes for slot
        // 2 instead of moving. A trigger set just above for slot 0 counts as pending, so that call
        // goes on to evade.
        if (!(d2 <= 6.25f && c->attackTriggers == 0)) {
            // The evasion is chosen once and kept until the timer clears the phase. Choosing again
            // on each call would flip the circling direction constantly.
            if (!(s.phase & (kPhaseCircle | kPhaseBack))) {
                ai->move_flags ^= AIMOVE_CLOCKWISE;
                // The dodge value is a probability: 0.25 circles about one time in four for half a
                // second, and otherwise the creature backs off for a second. A jump can accompany
                // the circling but not the retreat.
                if (ZoRandFloat() < s.dodge) {
                    if (s.jump & kAlwaysJump)
                        c->moveFlags |= kDodgeJump;
                    else if ((s.jump & kMayJump) && ZoRandFloat() < 0.5f)
                        c->moveFlags |= kDodgeJump;
                    s.timer = 0.5f;
                    s.phase = kPhaseCircle;
                } else {
                    s.timer = 1.0f;
                    s.phase = kPhaseBack;
                }
            }
            if (s.phase & kPhaseCircle) {
                AISysSetMoveGoal(ai, &t->ai.path_point, &t->ai.path_pos, AIMODE_CIRCLE, 0.0f, R);
                ai->speed_mode = 0;
                c->moveFlags |= kFourWay;
            } else {
                AISysSetMoveGoal(ai, &t->ai.path_point, &t->ai.path_pos, AIMODE_RETREAT, 0.0f, R);
                // Compares against half the range without a root: with a range of 10, the creature
                // runs while nearer than 5 and walks after that.
                ai->speed_mode = 4.0f * d2 < R * R ? 0 : 1;
            }
        } else {
            GameAIFireSlot(c, 2);
        }
    }
    // Comes last, so a phase that has just expired still moves the creature on this call, and the
    // next call is free to attack or choose again.
    if (s.timer <= 0.0f)
        s.phase = kPhaseNone;
    return 0;
}

// ---- ThrenixAttackLong ----

namespace {

constexpr uint8_t kStatic = 1, kOnce = 2, kFired = 4, kSideStep = 8;

// The side point is handed to the move goal by address, so it must stay in scratch memory between
// calls.
struct Long {
    ZoVec side;
    float delay;
    float timer;
    uint8_t flags;
};

struct LongWords : GameAIWords {
    Long *s;
};

const GameAIWordRow<LongWords> kLongWords[] = {
    {"static", GAMEAI_HAS, 0, [](LongWords &w, const char *) { w.s->flags |= kStatic; }},
    {"delaytime", GAMEAI_AFTER, 1, [](LongWords &w, const char *v) { w.s->delay = w.Number(v); }},
    {"once", GAMEAI_HAS, 0, [](LongWords &w, const char *) { w.s->flags |= kOnce; }},
};

} // namespace

// Alternates between two waits. After a shot it pauses 2 seconds, then clears kFired, waits
// delaytime and fires again, so a delaytime of 1 gives a shot about every 3 seconds.
int GameAIActThrenixAttackLong(AILevelData *level, AIScriptInst *inst, AICreature *ai,
                               char **params, int count, int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    Long &s = *GameAIScratch<Long>(inst);
    if (first) {
        s.delay = 0.0f;
        s.flags = 0;
        s.timer = 2.0f * ZoRandFloat();
        LongWords words{};
        words.ai = ai;
        words.inst = inst;
        words.s = &s;
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            if (AISysHooks.MoveModeFromNameHook &&
                AISysHooks.MoveModeFromNameHook(w, &ai->speed_mode, 0))
                continue;
            GameAITakeWord(kLongWords, words, w);
        }
    }
    Creature *t = GameAIOpponentOf(ai);
    if (!t)
        return 1;
    ai->face_target = &t->aiBody.position;
    s.timer -= frameTime;
    // Once set, the side-step flag stays until the action restarts, so from then on the latest
    // side point replaces wandering, even when a new search fails.
    if (s.flags & kSideStep)
        AISysSetMoveGoal(ai, &s.side, &ai->path_pos, AIMODE_APPROACH, 0.1f, 0.2f);
    else if (!(s.flags & (kStatic | kFired)))
        AISysSetMoveGoal(ai, nullptr, nullptr, AIMODE_WANDER, 0.0f, ai->action_range);
    if (s.timer > 0.0f)
        return 0;
    if (!(s.flags & kFired)) {
        // A dead opponent leaves the timer expired and the action running, so it fires at once if
        // the opponent is alive again.
        if (Dead(t))
            return 0;
        GameAIFireSlot(c, 1);
        s.flags |= kFired;
        s.timer = 2.0f;
        return 0;
    }
    s.flags &= ~kFired;
    // Checked after the 2 second pause, so "once" still gives the shot time before the script
    // moves on.
    if (s.flags & kOnce)
        return 1;
    s.timer = s.delay;
    if (ai->path_pos.flags & AIPATHPOS_LOCATED) {
        // Picks a random direction over the full 65536 turn and a point one unit away at the
        // creature's own height.
        const VuVec dir = TurnedZ(static_cast<int>(ZoRandFloat() * 65536.0f));
        const ZoVec p = GameAIPosition(c);
        const ZoVec point{p.x + dir.x, p.y, p.z + dir.z};
        // The search works on a copy, so a point off the path doesn't disturb the creature's own
        // path position.
        AIPathPos pos = ai->path_pos;
        pos.scan_index = 0;
        AISysLocateOnPath(level, &point, &pos, ai->path_pos.path, 0);
        if (pos.flags & AIPATHPOS_LOCATED) {
            s.side = point;
            s.flags |= kSideStep;
        }
    }
    return 0;
}

// ---- SkarelLaunch and ThrenixLaunch ----

namespace {

struct Launch {
    ZoVec face;
    int32_t groupA, groupB;
    uint8_t launching;
    uint8_t bounces;
};

// Sets the velocity to twice the offset to the locator, enough to cover it in the half second
// given to SetAirborne: 6 units away means 12 units a second. With no locator the present velocity
// is kept.
void StartLaunch(Creature *c, AICreature *ai, Launch &s, const char *a, const char *b) {
    const CHARDEF *cd = c->def ? c->def->CharDef : nullptr;
    s.groupA = cd ? charbaseFindAnimGroup(cd, a) : -1;
    s.groupB = cd ? charbaseFindAnimGroup(cd, b) : -1;
    SetAirborne(c, 0.5f);
    if (const AILocator *l = ai->locator) {
        const VuVec d = V(l->pos) - c->terr.centre;
        c->terr.velocity = VuVec{2.0f * d.x, 2.0f * d.y, 2.0f * d.z, c->terr.velocity.w};
    }
}

// Puts the point one second ahead along the current motion in scratch memory, as the face target
// keeps its address. Call it after any change of velocity in the same update.
void FaceAlongVelocity(Creature *c, AICreature *ai, Launch &s) {
    s.face = Z(c->terr.centre + c->terr.velocity);
    ai->face_target = &s.face;
}

} // namespace

// Bounces in the launch pose until the ground bounces are used up and an impact is slow enough. It
// then switches to the second animation and ends at the next contact.
int GameAIActSkarelLaunch(AILevelData *, AIScriptInst *inst, AICreature *ai, char **, int,
                          int first, float) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    Launch &s = *GameAIScratch<Launch>(inst);
    if (first) {
        StartLaunch(c, ai, s, "pre_charge_attack", "out_of_ball");
        s.launching = 1;
        s.bounces = 2;
    }
    TerrChar &t = c->terr;
    if (t.moveResult > 0) {
        if (!s.launching) {
            ai->face_target = nullptr;
            return 1;
        }
        const float v = KovoDot(t.velocity, t.lastNormal);
        // A negative dot product means the creature is moving into the surface. Without this test
        // a contact it is already leaving would be reflected back inwards.
        if (v < 0.0f) {
            const float w = t.velocity.w;
            // Reverses the speed along the normal and keeps three quarters of it: an impact at -8
            // adds 14 and leaves at 6. The w component is restored because the vector sum would
            // alter it.
            t.velocity = t.velocity + t.lastNormal * (v * -1.75f);
            t.velocity.w = w;
            SetAirborne(c, 0.25f);
            // Walls bounce the creature but don't use up a bounce; the contact has to leave it on
            // the ground.
            if (s.bounces > 0 && t.onGround)
                s.bounces--;
            if (s.bounces == 0 && v > -5.0f)
                s.launching = 0;
            if (c->def && c->def->BounceSfx >= 0)
                Audio_PlaySfx(c->def->BounceSfx, &t.centre);
        }
    }
    Creature::RequestAnimId(c, s.launching ? s.groupA : s.groupB, kFallKind, 0, -1, 0.5f);
    FaceAlongVelocity(c, ai, s);
    return 0;
}

int GameAIActThrenixLaunch(AILevelData *, AIScriptInst *inst, AICreature *ai, char **, int,
                           int first, float) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    Launch &s = *GameAIScratch<Launch>(inst);
    if (first)
        StartLaunch(c, ai, s, "pincer_attack_glide", "pincer_attack_land");
    TerrChar &t = c->terr;
    // Worked out before the speed is cut and reused for the animation and the result, so all three
    // agree on the moment of landing.
    const bool landed = t.moveResult > 0 && KovoDot(t.velocity, t.lastNormal) < 0.0f;
    if (landed) {
        // Leaves a tenth of the horizontal speed so the creature doesn't slide on; the vertical
        // speed is untouched.
        t.velocity.x *= 0.1f;
        t.velocity.z *= 0.1f;
    }
    Creature::RequestAnimId(c, landed ? s.groupB : s.groupA, kFallKind, 0, -1, 0.5f);
    FaceAlongVelocity(c, ai, s);
    return landed ? 1 : 0;
}

// ---- SkarelStaticAttack ----

namespace {

constexpr uint8_t kSOnce = 1, kFaceOpp = 2, kCentred = 4, kRapid = 8, kSFired = 16;

struct Turret {
    ZoVec scan;
    int32_t sweep;
    float delay;
    float timer;
    uint8_t flags;
};

} // namespace

// Guards an arc around a fixed direction, or with "faceopponent" simply follows the opponent. It
// fires when the opponent is in the arc and the delay has passed, and "once" ends it after a shot
// and its delay.
int GameAIActSkarelStaticAttack(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                                int count, int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    Turret &s = *GameAIScratch<Turret>(inst);
    // This action stores the arc's centre angle in action_range, so the field holds an angle and
    // not a distance while it runs.
    float &centreAngle = ai->action_range;
    if (first) {
        s = Turret{};
        c->shotsFired = 0;
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            // Converts degrees to 65536ths of a turn: 90 becomes 16384. The sweep is measured to
            // each side of the centre, so the arc is twice as wide as the number.
            if (const char *v = GameAIWordAfter(w, "sweep", 1))
                s.sweep = GameAITruncate(GameAINumber(ai, inst, v) * 182.04445f);
            if (const char *v = GameAIWordAfter(w, "delaytime", 1))
                s.delay = GameAINumber(ai, inst, v);
            if (GameAIWordIs(w, "once"))
                s.flags |= kSOnce;
            if (GameAIWordIs(w, "faceopponent"))
                s.flags |= kFaceOpp | kCentred;
            // Counts as fired from the start, so together with "once" the action lasts one delay.
            if (GameAIWordIs(w, "rapidfire"))
                s.flags |= kRapid | kSFired;
        }
        if (ai->locator) {
            centreAngle = static_cast<float>(ai->locator->yaw);
        } else if (!(s.flags & kFaceOpp)) {
            centreAngle = static_cast<float>(c->yaw + 32768);
            s.flags |= kCentred;
        }
        if (s.flags & kRapid)
            s.timer = s.delay;
    }
    Creature *t = GameAIOpponentOf(ai);
    if (!t)
        return 0;
    bool inArc = false;
    s.timer -= frameTime;
    VuVec d = V(t->aiBody.position) - V(c->aiBody.position);
    // Flattening the offset makes the arc and the distance tests ignore height.
    d.y = 0.0f;
    const float dist2 = KovoLengthSq(d);
    const VuVec dn = dist2 > 0.0f ? d * (1.0f / std::sqrt(dist2)) : d;
    const float cosSweep = GameAICos(s.sweep);
    if (!(s.flags & kFaceOpp)) {
        const VuVec cz = TurnedZ(GameAITruncate(centreAngle));
        s.scan = Z(V(c->aiBody.position) + cz);
        // Both vectors are unit length, so a dot product above the cosine means an angle smaller
        // than the sweep.
        inArc = KovoDot(cz, dn) > cosSweep;
        const bool face = inArc || c->shotsFired == 0;
        if (face) {
            ai->face_target = &t->aiBody.position;
            if (c->rotWhenAnimLocked != 2)
                c->rotWhenAnimLocked = 1;
        } else {
            ai->face_target = &s.scan;
        }
        if (!(s.flags & kSFired)) {
            // The wrap to 16 bits gives the shortest signed turn: a yaw of 65000 against 200
            // yields -736, not 64800. Within 910, about 5 degrees, the creature is lined up with
            // the centre and may fire its first shot.
            const int off = static_cast<int16_t>(
                static_cast<uint16_t>(c->yaw - (GameAITruncate(centreAngle) - 32768)));
            if (off >= -910 && off <= 910)
                inArc = true;
        } else if (!inArc) {
            Creature::RequestAnimByName(c, "scan_idle", "attack", 5.0f, -1.0f);
        }
    } else {
        const VuVec f = TurnedZ(c->yaw + 32768);
        inArc = KovoDot(f, dn) > cosSweep;
        s.scan = t->aiBody.position;
        ai->face_target = &s.scan;
        // Rapid fire repeats the trigger on each call without regard to the arc or the timer.
        if (s.flags & kRapid) {
            GameAIFireSlot(c, 1);
            s.flags |= kSFired;
        }
    }
    if (s.timer <= 0.0f && (s.flags & kSOnce) && (s.flags & kSFired))
        return 1;
    if (inArc && s.timer <= 0.0f) {
        if (!(s.flags & kFaceOpp))
            s.flags |= kCentred;
        // Slot 0 serves within 10 units on the ground plane (100 squared) and slot 1 beyond. Rapid
        // fire is left out because it has set its trigger above.
        if (!(s.flags & kRapid))
            GameAIFireSlot(c, dist2 < 100.0f ? 0 : 1);
        s.timer = s.delay;
        s.flags |= kSFired;
    }
    // Overrides the facing chosen earlier: until it has been centred, the creature looks at the
    // scan point when the opponent is outside the arc.
    if (!(s.flags & kCentred) && !inArc)
        ai->face_target = &s.scan;
    return 0;
}

// ---- SkarelFlyingAttack ----

namespace {

struct Flyer {
    float delay;
    float timer;
    uint8_t track, once;
};

struct FlyerWords : GameAIWords {
    Flyer *s;
};

const GameAIWordRow<FlyerWords> kFlyerWords[] = {
    {"trackopponent", GAMEAI_IS, 0, [](FlyerWords &w, const char *) { w.s->track = 1; }},
    {"delaytime", GAMEAI_AFTER, 1, [](FlyerWords &w, const char *v) { w.s->delay = w.Number(v); }},
    {"once", GAMEAI_IS, 0, [](FlyerWords &w, const char *) { w.s->once = 1; }},
};

} // namespace

// Faces the opponent and fires slot 0 once per cycle, matching its height when "trackopponent" is
// given. With no opponent it waits and the timer stands still.
int GameAIActSkarelFlyingAttack(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                                int count, int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    Flyer &s = *GameAIScratch<Flyer>(inst);
    if (first) {
        s = Flyer{};
        FlyerWords w{};
        w.ai = ai;
        w.inst = inst;
        w.s = &s;
        GameAIReadWords(kFlyerWords, w, params, count);
    }
    Creature *t = GameAIOpponentOf(ai);
    if (!t)
        return 0;
    ai->face_target = &t->aiBody.position;
    if (s.track) {
        c->moveMode = 3;
        c->hoverHeight = t->terr.centre.y;
    }
    // Fires on the one call in which the timer crosses zero. It starts at 0, so the first shot
    // comes at once, and the timer then runs on to -delay before the reset allows another.
    if (s.timer >= 0.0f && s.timer - frameTime < 0.0f)
        GameAIFireSlot(c, 0);
    s.timer -= frameTime;
    if (s.timer < -s.delay) {
        s.timer = 0.0f;
        if (s.once)
            return 1;
    }
    return 0;
}

// ---- SulvaneFlyingAttack ----

namespace {

// The weapon number is written directly into attackTriggers as a mask, so 1 means slot 0 and 2
// means slot 1.
struct Sulvane {
    float timer;
    float interval;
    int32_t weapon;
};

} // namespace

// Fires a single shot: "mouth" after 0.5 seconds and "cannon" after 1, each followed by 2 seconds
// before the action ends. With neither word it ends almost at once without firing.
int GameAIActSulvaneFlyingAttack(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                                 int count, int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    Sulvane &s = *GameAIScratch<Sulvane>(inst);
    if (first) {
        s = Sulvane{};
        float start = 0.0f;
        for (int i = 0; i < count; i++) {
            if (GameAIWordIs(params[i], "mouth"))
                s.weapon = 1, start = 0.5f, s.interval = 2.0f;
            else if (GameAIWordIs(params[i], "cannon"))
                s.weapon = 2, start = 1.0f, s.interval = 2.0f;
        }
        s.timer = start;
    }
    Creature *t = GameAIOpponentOf(ai);
    if (!t)
        return 1;
    if (s.timer >= 0.0f && s.timer - frameTime < 0.0f && (s.weapon == 1 || s.weapon == 2))
        c->attackTriggers = s.weapon;
    ai->face_target = &t->aiBody.position;
    s.timer -= frameTime;
    return s.timer < -s.interval ? 1 : 0;
}

// ---- SulvaneGroundedState ----

namespace {

struct Grounded {
    int32_t threshold;
    float timer;
    int32_t none; // no quarter to step down to
};

} // namespace

// Keeps the creature in this state until its health has dropped to the next lower quarter of its
// maximum. It can be hurt on the ground, while in the air invulnFlags is set to 2.
int GameAIActSulvaneGroundedState(AILevelData *, AIScriptInst *inst, AICreature *ai, char **, int,
                                  int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    Grounded &s = *GameAIScratch<Grounded>(inst);
    if (first) {
        const int q = c->maxHealth / 4;
        // Below 4 there is no quarter to divide by: nothing to wait for.
        s.none = q <= 0;
        // Rounds health up to a whole quarter, then steps one down. With a maximum of 100, health
        // 80 waits for 75, and health 75 waits for 50, so starting exactly on a boundary doesn't
        // end the state at once.
        if (!s.none)
            s.threshold = ((c->health + q - 1) / q - 1) * q;
    }
    // A dead creature stays in this action, so its death doesn't pass for reaching the threshold.
    if (c->aiBody.dead)
        return 0;
    if (s.none)
        return 1;
    if (c->terr.onGround) {
        c->invulnFlags = 0;
        s.timer -= frameTime;
        if (ai->opponent)
            ai->face_target = &ai->opponent->position;
    } else {
        c->invulnFlags = 2;
        s.timer = 1.0f;
    }
    return c->health <= s.threshold ? 1 : 0;
}

// ---- The dodge point ----

int GameAIFindDodgePoint(AILevelData *level, AIPath *path, Creature *c, VuVec *out,
                         float distance) {
    // Looks for a spot to either side of the threat that still lies on the path. Returns 1 and
    // writes out on success; otherwise it returns 0 and leaves out as it was.
    if (!c || !(c->ai.path_pos.flags & AIPATHPOS_LOCATED))
        return 0;
    VuVec dir;
    // A hit within the last tenth of a second gives the truest direction to dodge from; next comes
    // the line to the opponent, then the creature's own axis.
    if (c->lastAttacker && GameSys.playTime - c->lastHitTime < 0.1f)
        dir = c->hitDir;
    else if (c->opponent)
        dir = Unit(c->opponent->terr.centre - c->terr.centre, c->terr.orientRows[2]);
    else
        dir = c->terr.orientRows[2];
    const float dx = dir.x * distance, dz = dir.z * distance;
    const ZoVec p = GameAIPosition(c);
    // Turns the direction a quarter turn each way on the ground plane: facing (0, 0, 1) with a
    // distance of 3 gives points 3 units to either side along x. The first is preferred when both
    // are on the path.
    const ZoVec sides[2] = {{p.x - dz, p.y, p.z + dx}, {p.x + dz, p.y, p.z - dx}};
    for (const ZoVec &s : sides) {
        AIPathPos pos = c->ai.path_pos;
        pos.scan_index = 0;
        AISysLocateOnPath(level, &s, &pos, path, 0);
        if (pos.flags & AIPATHPOS_LOCATED) {
            *out = V(s);
            return 1;
        }
    }
    return 0;
}
