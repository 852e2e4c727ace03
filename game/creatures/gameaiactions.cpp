// The game's small AI script actions: switches and values of the creature,
// its locators, splines and paths, and a few per-frame behaviours. Unless a
// handler says otherwise it works at its first call only and finishes at
// once, and a missing record, body or creature makes it finish doing nothing.
#include <cstring>

#include "CreatureManager.h"
#include "GameAI.h"
#include "creature.h"
#include "gameaiscript_local.h"
#include "game/framework/bulletdef.h"
#include "game/framework/gamesys.h"
#include "game/framework/support.h"
#include "game/world/levelworld.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "gameapi/charsys/charbase.h"
#include "gameapi/gamelib/debris.h"
#include "zoerror.h"
#include "zoplane.h"
#include "zostring.h"

namespace {

// Kept positive here; GameAISetGravity negates it when storing it in the creature.
constexpr float DEFAULT_GRAVITY = 19.6f;
// This is 65536 / 360, so a full turn is 65536 units and 90 degrees come to 16384.
constexpr float DEGREES_TO_ANGLE = 182.04445f;
constexpr float BOOMERANG_RANGE = 1.5f;
constexpr float BOOMERANG_SPEED = 0.35714287f;

// Bits of Creature::flags, which also holds the shared CREATURE_ bits. The TERR_ bits below belong
// to terr.flags and the INVULN_ bits to invulnFlags, so equal values across these groups do not
// clash.
constexpr uint32_t FLAG_REQUIRES_HEIGHT = 1u << 1;
constexpr uint32_t FLAG_REQUIRES_HIDDEN_NODE = 1u << 2;
constexpr uint32_t FLAG_WAS_HIT = 1u << 3;
constexpr uint32_t FLAG_UNDEAD = 1u << 11;
constexpr uint32_t FLAG_CRUISING = 1u << 12;
constexpr uint32_t FLAG_AIRBORNE = 1u << 17;
constexpr uint32_t FLAG_USES_SPLINES = 1u << 18;
// Needs the 64-bit literal: shifting a 32-bit one by 33 would be undefined.
constexpr uint64_t TERR_WALLS = 1ull << 33, TERR_WALLS_TOO = 1ull << 34;
constexpr int32_t INVULN_NO_FLASH = 1 << 1, INVULN_SHIELD_EFFECT = 1 << 2,
                  INVULN_NO_DAMAGE = 1 << 4;

// Creature of a first call; null otherwise (such calls do nothing).
Creature *FirstCall(AICreature *ai, int first) {
    // Null covers both a later call and a missing creature, so one null test in a handler ends
    // either case.
    return first ? GameAICreatureOf(ai) : nullptr;
}

float Number(AICreature *ai, AIScriptInst *inst, const char *text) {
    return GameAINumber(ai, inst, text);
}

// A flag set with no words, else set when the first word's number is not 0.
void SwitchFlag(AICreature *ai, AIScriptInst *inst, char **params, int count, uint32_t bit,
                Creature *c) {
    // The count is tested first, so params[0] is not read when there are no words. The compare is
    // exact: 0.5 and -1 both set the bit.
    if (count < 1 || Number(ai, inst, params[0]) != 0.0f)
        c->flags |= bit;
    else
        c->flags &= ~bit;
}

// Set first; any word "false" clears it.
void SetUnlessFalse(char **params, int count, uint32_t bit, Creature *c) {
    // Setting before the scan makes the bit the default. Words other than "false" are ignored, so
    // "0" leaves the bit set here, while SwitchFlag would clear it.
    c->flags |= bit;
    for (int i = 0; i < count; i++)
        if (GameAIWordIs(params[i], "false"))
            c->flags &= ~bit;
}

// Accepts null, so callers can pass on a lookup that gave nothing and the creature keeps its path.
// Asking for the path it is already on also returns early and spares the full search.
void MoveToPath(AILevelData *level, AICreature *ai, AIPath *path) {
    if (!path || ai->path_pos.path == path)
        return;
    // The path goes in before the search, which is not handed a path of its own.
    AISysSetPath(ai, path);
    if (ai->body)
        AISysPathSearch(level, ai->body, ai, 255, 1); // every node scanned
}

// Null when there is no level or no network; MoveToPath takes that as nothing to do.
AIPath *LevelPath(AILevelData *level) {
    return level && level->network ? level->network->current_path : nullptr;
}

// Returns -1 when the definition is missing, so a caller's test for >= 0 covers that case and can
// fall back to another animation.
int AnimGroup(const Creature *c, const char *name) {
    return c->def && c->def->CharDef ? charbaseFindAnimGroup(c->def->CharDef, name) : -1;
}

// The kind the move animation chose this frame, idle when none.
int MoveAnimKind() {
    // Reads the global CreatureMove and takes no creature, so it must be called while that global
    // still describes the creature being handled.
    return CreatureMove.moveAnimKind < 0 ? CANIM_IDLE : CreatureMove.moveAnimKind;
}

// Kept in the action's scratch from call to call and filled at the first one, which also saves
// looking the group up again each frame.
struct WebGlideState {
    int32_t dismount; // animation group, -1 none
    // Latches at the first upward speed, so the slow moment before the rise is not taken for the
    // end of it.
    uint8_t risen;
};

struct TimerState {
    float time;
};

// Walks the engine's table up to the row with a null name, ignoring case, and returns null when no
// row matches.
const AIActionRow *EngineAction(const char *name) {
    for (const AIActionRow *r = AIEngineActions; r->name; r++)
        if (ZoStrICmp(r->name, name) == 0)
            return r;
    return nullptr;
}

} // namespace

int GameAITriggerDebris(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                        int first, float) {
    if (!first || count < 1)
        return 1;
    // The number is an index. It is truncated and then checked against the table's size, so an
    // index equal to DEBRIS_SWITCHES is dropped without a write.
    const int n = GameAITruncate(Number(ai, inst, params[0]));
    if (n >= 0 && n < DEBRIS_SWITCHES)
        DebrisSwitchTable()[n] = 2;
    return 1;
}

int GameAICameraShake(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                      int first, float) {
    if (!first || count < 1)
        return 1;
    const float v = Number(ai, inst, params[0]);
    // A request can raise the shake but not lower it: with 0.8 running, asking for 0.5 changes
    // nothing, so a weak shake cannot cut a strong one short.
    if (v > GameSys.cameraShake)
        GameSys.cameraShake = v;
    return 1;
}

int GameAIClearLastHitBy(AILevelData *, AIScriptInst *, AICreature *ai, char **, int, int first,
                         float) {
    if (Creature *c = FirstCall(ai, first)) {
        // The attacker and the hit flag go together, so neither is left telling of a hit that the
        // other has forgotten.
        c->lastAttacker = nullptr;
        c->flags &= ~FLAG_WAS_HIT;
    }
    return 1;
}

int GameAIClearShotsFired(AILevelData *, AIScriptInst *, AICreature *ai, char **, int, int first,
                          float) {
    if (Creature *c = FirstCall(ai, first))
        c->shotsFired = 0;
    return 1;
}

// Works at each call and returns 0 until the creature is on the ground. Until then it requests one
// of two animations, picked from the vertical speed and the risen latch.
int GameAIThrenixWebGlide(AILevelData *, AIScriptInst *inst, AICreature *ai, char **, int,
                          int first, float) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    WebGlideState *s = GameAIScratch<WebGlideState>(inst);
    if (first) {
        s->dismount = AnimGroup(c, "web_glide_dismount");
        s->risen = 0;
        c->flags |= FLAG_AIRBORNE;
        // Puts the jump time half a second ahead of the play time, together with the airborne
        // flag; GameAISetGravity writes the same pair.
        c->jumpTime = GameSys.playTime + 0.5f;
    }
    if (c->terr.onGround)
        return 1;
    const float vy = c->terr.velocity.y;
    if (vy > 0.0f)
        s->risen = 1;
    // After rising, the dismount starts just before the top of the arc. A speed of 6 sets risen
    // and keeps the move animation, and a later 0.8 switches to the dismount. A speed of 0 before
    // any rise still gives the move animation, as does a missing dismount group.
    if (s->risen && vy <= 1.0f && s->dismount >= 0)
        Creature::RequestAnimId(c, s->dismount, -1, 0, 13, 0.5f);
    else
        Creature::RequestAnimKind(c, c->animSet, MoveAnimKind(), 0, 13, 0.5f);
    return 0;
}

int GameAISetGravity(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                     int first, float) {
    Creature *c = FirstCall(ai, first);
    if (!c)
        return 1;
    // Gravity is stored negative, so a script's 9.8 becomes -9.8 and no words give -19.6. With two
    // or more words the value stays as it was, but the creature is still made airborne below.
    if (count == 0)
        c->gravity = -DEFAULT_GRAVITY;
    else if (count == 1)
        c->gravity = -Number(ai, inst, params[0]);
    c->flags |= FLAG_AIRBORNE;
    c->jumpTime = GameSys.playTime + 0.5f;
    return 1;
}

int GameAICapFallSpeed(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                       int first, float) {
    if (Creature *c = FirstCall(ai, first))
        c->maxFallSpeed = count > 0 ? Number(ai, inst, params[0]) : 0.0f;
    return 1;
}

int GameAIRequiresHeight(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                         int count, int first, float) {
    if (Creature *c = FirstCall(ai, first))
        SwitchFlag(ai, inst, params, count, FLAG_REQUIRES_HEIGHT, c);
    return 1;
}

int GameAIRequiresHiddenNode(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                             int count, int first, float) {
    if (Creature *c = FirstCall(ai, first))
        SwitchFlag(ai, inst, params, count, FLAG_REQUIRES_HIDDEN_NODE, c);
    return 1;
}

int GameAISetTargetable(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                        int first, float) {
    if (Creature *c = FirstCall(ai, first))
        SwitchFlag(ai, inst, params, count, CREATURE_TARGETABLE, c);
    return 1;
}

int GameAICanUseSpline(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                       int first, float) {
    Creature *c = FirstCall(ai, first);
    if (!c)
        return 1;
    // Tests the lowest bit of the truncated number, unlike SwitchFlag: 1 and 3 turn splines on,
    // while 2 and 0.9 turn them off. GameAIGetSpline consults the flag.
    const bool on = count < 1 || (GameAITruncate(Number(ai, inst, params[0])) & 1);
    c->flags = on ? c->flags | FLAG_USES_SPLINES : c->flags & ~FLAG_USES_SPLINES;
    return 1;
}

int GameAISetLockable(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                      int first, float) {
    Creature *c = FirstCall(ai, first);
    if (!c || count < 1)
        return 1;
    // The bit lives in the owner's flags, not the creature's. Without a word the handler has
    // already returned, so there is no default here.
    if (Number(ai, inst, params[0]) != 0.0f)
        c->owner.flags |= TARGET_SELECTABLE;
    else
        c->owner.flags &= ~TARGET_SELECTABLE;
    return 1;
}

int GameAICanWalkOnWalls(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                         int count, int first, float) {
    Creature *c = FirstCall(ai, first);
    if (!c)
        return 1;
    const bool on = count < 1 || Number(ai, inst, params[0]) != 0.0f;
    // Both wall bits are cleared and set as a pair in a local copy, so terr.flags is written once
    // and its other bits are kept.
    uint64_t f = c->terr.flags & ~(TERR_WALLS | TERR_WALLS_TOO);
    if (on)
        f |= TERR_WALLS | TERR_WALLS_TOO;
    c->terr.flags = f;
    return 1;
}

int GameAISetPushable(AILevelData *, AIScriptInst *, AICreature *ai, char **params, int count,
                      int first, float) {
    if (Creature *c = FirstCall(ai, first))
        SetUnlessFalse(params, count, CREATURE_PUSHABLE, c);
    return 1;
}

int GameAISetUndead(AILevelData *, AIScriptInst *, AICreature *ai, char **params, int count,
                    int first, float) {
    if (Creature *c = FirstCall(ai, first))
        SetUnlessFalse(params, count, FLAG_UNDEAD, c);
    return 1;
}

namespace {
// Carries the dodge from its first call to the later ones: the point is picked once, and the time
// left is counted down.
struct DodgeState {
    float time, distance;
    float target[3];
    int found;
};
} // namespace

int GameAIDodge(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params, int count,
                int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    DodgeState &s = *GameAIScratch<DodgeState>(inst);
    if (first) {
        s.time = 0.0f;
        // Defaults for absent words. With no "time=" word the time stays 0, so the dodge steers
        // for a single call.
        s.distance = 3.0f;
        for (int i = 0; i < count; i++) {
            if (const char *t = GameAIWordAfter(params[i], "time="))
                s.time = Number(ai, inst, t);
            else if (const char *d = GameAIWordAfter(params[i], "dist="))
                s.distance = Number(ai, inst, d);
        }
        VuVec point{};
        s.found = GameAIFindDodgePoint(level, ai->path_pos.path, c, &point, s.distance);
        s.target[0] = point.x;
        s.target[1] = point.y;
        s.target[2] = point.z;
        // Dropping the time makes the countdown below end the action in this same call, even if
        // the script asked for a long dodge.
        if (!s.found)
            s.time = 0.0f;
    }
    // Without a dodge point there is nowhere to go: the dodge just ends.
    if (s.found) {
        const ZoVec goal{s.target[0], s.target[1], s.target[2]};
        // The goal is set again at each call for as long as the dodge lasts, from the point saved
        // at the first one.
        AISysSetMoveGoal(ai, &goal, &ai->path_pos, 1, ai->radius, 0.1f);
        // Stores a pointer into the opponent, not a copy, so the facing follows the opponent as it
        // moves.
        if (ai->opponent)
            ai->face_target = &ai->opponent->position;
        c->moveFlags |= 1u;
    }
    // With "time=1" and frames of 0.25, the time left goes 0.75, 0.5, 0.25, 0, and the fourth call
    // finishes.
    s.time -= frameTime;
    return s.time <= 0.0f ? 1 : 0;
}

int GameAIDestroySelf(AILevelData *, AIScriptInst *, AICreature *ai, char **, int, int, float) {
    // Marks a request and destroys nothing here, so the creature is still there when the handler
    // returns. It does not look at the first-call flag.
    if (Creature *c = GameAICreatureOf(ai))
        c->flags |= CREATURE_DEATH_REQUESTED;
    return 1;
}

int GameAISetCruiseHeight(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                          int count, int first, float) {
    Creature *c = FirstCall(ai, first);
    if (!c)
        return 1;
    // A height is taken from exactly one word; another count gives 0. The mode set below shares
    // its field with GameAISetMovementMode, so the later of the two actions decides it.
    c->hoverHeight = count == 1 ? Number(ai, inst, params[0]) : 0.0f;
    c->moveMode = 4;
    c->flags |= FLAG_CRUISING;
    return 1;
}

int GameAISetMovementMode(AILevelData *, AIScriptInst *, AICreature *ai, char **params, int count,
                          int first, float) {
    Creature *c = FirstCall(ai, first);
    if (!c)
        return 1;
    // Starts from mode 0, so an unknown word, no word or several words bring the creature back to
    // it.
    c->moveMode = 0;
    if (count == 1) {
        if (GameAIWordIs(params[0], "alwayswalk"))
            c->moveMode = 1;
        else if (GameAIWordIs(params[0], "alwaysrun"))
            c->moveMode = 2;
        else if (GameAIWordIs(params[0], "nomove"))
            c->moveMode = 5;
    }
    return 1;
}

int GameAISetAttackStatus(AILevelData *, AIScriptInst *, AICreature *ai, char **params, int count,
                          int first, float) {
    Creature *c = FirstCall(ai, first);
    Creature *opponent = GameAIOpponentOf(ai);
    // Applies just to creatures whose opponent belongs to a player; against other opponents the
    // count is left alone.
    if (!c || !opponent || !opponent->playerOwner || !TheCreatureManager)
        return 1;
    // No words mean true, as does the single word "true". Two or more words count as false,
    // whatever they say.
    const int wanted = count == 0 || (count == 1 && GameAIWordIs(params[0], "true")) ? 1 : 0;
    const int now = (c->flags & CREATURE_COUNTED_ACTIVE) ? 1 : 0;
    // The manager is called on a change alone, so a script that repeats "true" does not have the
    // creature counted again.
    if (wanted != now)
        CreatureManager::SetCountedActive(TheCreatureManager, c, wanted);
    return 1;
}

int GameAISetInvulnerable(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                          int count, int first, float) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    // Set before the words are read, so a plain use with no words is enough, and a later "false"
    // can still take it away.
    c->invulnFlags |= INVULN_NO_FLASH;
    if (first)
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            if (GameAIWordIs(w, "NoDamage"))
                c->invulnFlags |= INVULN_NO_DAMAGE;
            else if (GameAIWordIs(w, "false"))
                c->invulnFlags = 0;
            else if (const char *t = GameAIWordAfter(w, "time", 1))
                c->invulnUntil = GameSys.playTime + Number(ai, inst, t);
            else if (Number(ai, inst, params[0]) == 0.0f)
                c->invulnFlags = 0;
        }
    // An end time means nothing without a flag, so it is dropped as well. "false" together with a
    // time word thus leaves 0 in either order.
    if (c->invulnFlags == 0)
        c->invulnUntil = 0.0f;
    return 1;
}

int GameAISetShield(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                    int first, float) {
    Creature *c = FirstCall(ai, first);
    if (!c)
        return 1;
    // Cleared before the words are read, so using the action without words removes the shield.
    c->shield = 0;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        if (GameAIWordIs(w, "shieldeffect"))
            c->invulnFlags |= INVULN_SHIELD_EFFECT;
        else if (const char *p = GameAIWordAfter(w, "poi", 1))
            c->shieldJoint = GameAITruncate(Number(ai, inst, p));
        else
            c->shield = GameAITruncate(Number(ai, inst, params[0]));
    }
    // With no shield left, the flags go too, including a shield effect bit set just above. They
    // survive if INVULN_NO_FLASH is set, since GameAISetInvulnerable put it there and it must
    // outlast the shield.
    if (c->shield == 0 && !(c->invulnFlags & INVULN_NO_FLASH))
        c->invulnFlags = 0;
    return 1;
}

int GameAIAddLocatorGroup(AILevelData *level, AIScriptInst *, AICreature *, char **params,
                          int count, int first, float) {
    if (!first || !level || level->num_locators < 1 || !TheGameAI || !TheGameAI->locatorGroups)
        return 1;
    const char *name = nullptr;
    for (int i = 0; i < count; i++)
        if (const char *v = GameAIWordAfter(params[i], "name="))
            name = v;
    // A group already known by this name is not added twice, so several creatures can run the same
    // script line. An absent or empty name adds nothing.
    if (name && *name && !LocatorGroupFind(TheGameAI->locatorGroups, name))
        LocatorGroupAdd(TheGameAI->locatorGroups, level, name);
    return 1;
}

int GameAIReleaseLocator(AILevelData *, AIScriptInst *, AICreature *ai, char **, int, int first,
                         float) {
    Creature *c = FirstCall(ai, first);
    if (!c)
        return 1;
    // Both sides let go: the AI forgets its locator, and the groups are told to release what they
    // hold for this creature.
    ai->locator = nullptr;
    if (TheGameAI && TheGameAI->locatorGroups)
        LocatorGroupsRelease(TheGameAI->locatorGroups, c);
    return 1;
}

int GameAIGetSpline(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                    int first, float) {
    Creature *c = FirstCall(ai, first);
    if (!c)
        return 1;
    // A creature not allowed to use splines also loses the one it has, so GameAICanUseSpline has
    // to run before this action for a spline to be picked.
    if (!(c->flags & FLAG_USES_SPLINES) || !TheGameAI) {
        c->currentSpline = nullptr;
        return 1;
    }
    const char *name = nullptr;
    // The range stays 1 without a "range=" word, and the name stays null without "name=".
    float range = 1.0f;
    for (int i = 0; i < count; i++) {
        if (const char *v = GameAIWordAfter(params[i], "name="))
            name = v;
        else if (const char *r = GameAIWordAfter(params[i], "range="))
            range = Number(ai, inst, r);
    }
    GameAIPickNearestSpline(TheGameAI, c, name, range);
    return 1;
}

int GameAIClearSpline(AILevelData *, AIScriptInst *, AICreature *ai, char **, int, int first,
                      float) {
    if (Creature *c = FirstCall(ai, first))
        c->currentSpline = nullptr;
    return 1;
}

int GameAIGoToLevelPath(AILevelData *level, AIScriptInst *, AICreature *ai, char **, int, int first,
                        float) {
    // Needs a creature already placed on a path with a connection; otherwise it is left where it
    // is.
    if (!FirstCall(ai, first) || !ai->path_pos.path || !ai->path_pos.cnx)
        return 1;
    MoveToPath(level, ai, LevelPath(level));
    return 1;
}

int GameAISetPath(AILevelData *level, AIScriptInst *, AICreature *ai, char **params, int count,
                  int first, float) {
    if (!FirstCall(ai, first))
        return 1;
    // The last recognised word decides, even when it yields null. "level opponent" with no
    // opponent ends as null, and MoveToPath then keeps the current path rather than going to the
    // level's.
    AIPath *path = nullptr;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        if (GameAIWordIs(w, "level"))
            path = LevelPath(level);
        else if (GameAIWordIs(w, "opponent"))
            path = ai->opponent && ai->opponent->ai ? ai->opponent->ai->path_pos.path : nullptr;
        else if (const char *n = GameAIWordAfter(w, "name="))
            path = AISysFindPath(level, n);
    }
    MoveToPath(level, ai, path);
    return 1;
}

// Returns 0 as long as the creature exists, so the script has to end the action. It works at each
// call.
int GameAIThrenixWallMove(AILevelData *, AIScriptInst *, AICreature *ai, char **, int, int, float) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    // In the air no new goal is given; the action just waits for the ground.
    if (!c->terr.onGround)
        return 0;
    if (ai->opponent && ai->opponent->ai)
        AISysSetMoveGoal(ai, &ai->opponent->position, &ai->opponent->ai->path_pos, 1, 0.0f, 0.0f);
    return 0;
}

int GameAIKothmarHide(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                      int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    TimerState *s = GameAIScratch<TimerState>(inst);
    if (first) {
        float lo = 0.0f, hi = 10.0f;
        for (int i = 0; i < count; i++) {
            if (const char *v = GameAIWordAfter(params[i], "mintime="))
                lo = Number(ai, inst, v);
            else if (const char *m = GameAIWordAfter(params[i], "maxtime="))
                hi = Number(ai, inst, m);
        }
        // Drawn once, so the hiding time is fixed from the start. With "mintime=2", "maxtime=6"
        // and a draw of 0.25 it is 2 + 0.25 * 4 = 3.
        s->time = lo + ZoRandFloat() * (hi - lo);
    }
    // Falls back from the cover animation to the plain idle. With neither, nothing is requested,
    // but the time still runs out.
    int group = AnimGroup(c, "cover_idle");
    if (group < 0)
        group = AnimGroup(c, "idle");
    if (group >= 0)
        Creature::RequestAnimId(c, group, -1, 0, 5, 1.0f);
    s->time -= frameTime;
    return s->time <= 0.0f ? 1 : 0;
}

int GameAIYastrelEngageOpponent(AILevelData *, AIScriptInst *inst, AICreature *ai, char **, int,
                                int first, float frameTime) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    TimerState *s = GameAIScratch<TimerState>(inst);
    if (first)
        s->time = 0.0f;
    Creature *opponent = GameAIOpponentOf(ai);
    // Returning 0 keeps the action waiting for a living opponent instead of finishing without a
    // shot.
    if (!opponent || ai->opponent->dead)
        return 0;
    // Sight is asked only for ids inside the pool's range. Without a manager, or with an id
    // outside it, the test is skipped and the attack goes ahead.
    if (TheCreatureManager && c->id >= 0 && c->id < CREATURE_POOL_BLOCKS && opponent->id >= 0 &&
        opponent->id < CREATURE_POOL_BLOCKS && !TheCreatureManager->Sees(c->id, opponent->id))
        return 0;
    ai->face_target = &ai->opponent->position;
    s->time -= frameTime;
    if (s->time > 0.0f)
        return 0;
    // Bit 33 of moveFlags picks the lighthouse animation, and "attack" stands in when the chosen
    // group is missing. The action finishes even if neither is found.
    int group = AnimGroup(c, (c->moveFlags & (1ull << 33)) ? "lighthouse_fire" : "shoot");
    if (group < 0)
        group = AnimGroup(c, "attack");
    if (group >= 0)
        Creature::RequestAnimId(c, group, CANIM_ATTACK, 0, -1, 0.5f);
    return 1;
}

int GameAIDamageSelf(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                     int first, float) {
    Creature *c = FirstCall(ai, first);
    if (!c)
        return 1;
    // Takes the last word, not the first, and truncates it, so 7.9 deals 7. With no words the
    // damage is 1.
    const int amount = count > 0 ? GameAITruncate(Number(ai, inst, params[count - 1])) : 1;
    Creature::ApplyDamage(c, amount, 0, nullptr, nullptr, 0);
    return 1;
}

int GameAIPrint(AILevelData *, AIScriptInst *, AICreature *, char **params, int count, int first,
                float) {
    if (!first || !GameSys.scriptPrint)
        return 1;
    ZO_DEBUGMSG("Timer %g", static_cast<double>(GameSys.playTime));
    // A null word is printed as empty text, because passing null for %s is undefined.
    for (int i = 0; i < count; i++)
        ZO_DEBUGMSG("Script Print: %s", params[i] ? params[i] : "");
    return 1;
}

int GameAIAllowRotWhenAnimLocked(AILevelData *, AIScriptInst *, AICreature *ai, char **params,
                                 int count, int first, float) {
    if (Creature *c = FirstCall(ai, first))
        c->rotWhenAnimLocked = count == 1 && GameAIWordIs(params[0], "false") ? 0 : 2;
    return 1;
}

int GameAIClampTurnSpeed(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                         int count, int first, float) {
    if (Creature *c = FirstCall(ai, first))
        c->turnSpeedClamp =
            count == 1
                ? static_cast<float>(GameAITruncate(Number(ai, inst, params[0]) * DEGREES_TO_ANGLE))
                : 0.0f;
    return 1;
}

int GameAIAnimSet(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                  int first, float) {
    Creature *c = FirstCall(ai, first);
    if (!c)
        return 1;
    for (int i = 0; i < count; i++) {
        // A word may be "set=2" or just "2". When there are several, the last one wins.
        const char *v = GameAIWordAfter(params[i], "set=");
        const float n = Number(ai, inst, v ? v : params[i]);
        // Adding half away from zero before truncating rounds to the nearest set: 1.6 becomes 2.1
        // and then 2, while -0.4 becomes -0.9 and then 0.
        const int set = GameAITruncate(n < 0.0f ? n - 0.5f : n + 0.5f);
        c->animSet = set >= CREATURE_ANIM_SETS || set < 0 ? 0 : set; // no set below 0 either
    }
    return 1;
}

// Does not finish by itself; it asks for the animation again at each call until the script moves
// on. A creature without a death animation uses its move animation instead.
int GameAIPlayDead(AILevelData *, AIScriptInst *, AICreature *ai, char **, int, int, float) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 1;
    if (c->deathAnim >= 0)
        Creature::RequestAnimId(c, c->deathAnim, -1, 2, 10, 0.5f);
    else
        Creature::RequestAnimKind(c, c->animSet, MoveAnimKind(), 2, 10, 0.5f);
    return 0;
}

int GameAIFixCritter(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                     int count, int first, float frameTime) {
    if (!GameAICreatureOf(ai))
        return 1;
    // The engine's follow of the opponent reads the same words.
    static const AIActionRow *follow = nullptr;
    // The row is looked up once and then shared by all creatures running this action, as it does
    // not depend on any of them.
    if (!follow)
        follow = EngineAction("FollowOpponent");
    // The engine's action runs on this same script instance, so this handler keeps no scratch
    // state of its own that could overlap it.
    if (follow && follow->run)
        follow->run(level, inst, ai, params, count, first, frameTime);
    Creature *opponent = GameAIOpponentOf(ai);
    // Repairs at each call while the opponent is strictly inside the action range; at exactly that
    // range nothing happens.
    if (opponent && ai->opponent_range < ai->action_range)
        Creature::Repair(opponent);
    return 0;
}

int GameAISetMinHealth(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                       int first, float) {
    Creature *c = FirstCall(ai, first);
    if (!c)
        return 1;
    if (count < 1) {
        c->minHealth = c->maxHealth;
        return 1;
    }
    // The last word is read. The percent form is a fraction of the full health: 0.25 with a
    // maxHealth of 200 gives 50, whereas 25 would give 5000.
    const char *w = params[count - 1];
    float v;
    if (const char *p = GameAIWordAfter(w, "percent", 1))
        v = Number(ai, inst, p) * static_cast<float>(c->maxHealth);
    else if (const char *n = GameAIWordAfter(w, "value", 1))
        v = Number(ai, inst, n);
    else
        v = Number(ai, inst, w);
    c->minHealth = GameAITruncate(v);
    return 1;
}

int GameAIOverrideRunSpeed(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                           int count, int, float) {
    Creature *c = GameAICreatureOf(ai);
    // Written at each call, not just the first, so a changing expression is followed. Without
    // words the old override stays.
    if (c && count > 0)
        c->speedOverride = Number(ai, inst, params[0]);
    return 1;
}

int GameAISetVulnerability(AILevelData *, AIScriptInst *, AICreature *, char **params, int count,
                           int first, float) {
    if (!first || !TheLevelWorld)
        return 1;
    const char *object = nullptr;
    uint32_t mask = 0;
    for (int i = 0; i < count; i++) {
        if (const char *o = GameAIWordAfter(params[i], "obj="))
            object = o;
        else {
            // A word that is not "obj=" is taken as a damage flag name. Ids of 0 or less are
            // skipped, and the rest are combined into one mask.
            const int v = NameTableGetId(DamageFlagNames, params[i]);
            if (v > 0)
                mask |= static_cast<uint32_t>(v);
        }
    }
    // Needs both an object and at least one known flag, so a line with just unknown names changes
    // nothing.
    if (object && mask)
        TheLevelWorld->AddVulnerability(object, mask);
    return 1;
}

int GameAIGetBoomerangTarget(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                             int count, int first, float) {
    Creature *c = FirstCall(ai, first);
    if (!c || !c->def || count < 1 || !ai->opponent)
        return 1;
    const ZoVec &a = ai->body->position, &b = ai->opponent->position;
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float d = __builtin_sqrtf(dx * dx + dy * dy + dz * dz);
    int bullet = -1;
    for (int i = 0; i < count; i++) {
        const int slot = GameAITruncate(Number(ai, inst, params[i]));
        // A bad slot is skipped before it can index AttackSlots, and the bullet of an earlier good
        // slot is kept for the aim below.
        if (slot < 0 || slot >= MAXATTACKSLOTS)
            continue;
        bullet = c->def->AttackSlots[slot].Bullet;
        if (bullet >= 0 && bullet < BulletDefs.count) {
            // Fits the flight to the opponent's distance: at 10 the range becomes 15 and the speed
            // about 5.36. This writes the bullet's definition itself, so it holds for later shots
            // of that bullet until it is written again.
            BulletDefs.defs[bullet].Range = d * BOOMERANG_RANGE;
            BulletDefs.defs[bullet].Speed = d * BOOMERANG_RANGE * BOOMERANG_SPEED;
        }
    }
    if (bullet < 0)
        return 1;
    VuVec v;
    Creature::AimDirection(c, &c->terr.centre, bullet, &v, 1.0f);
    // The point lives in the action's path scratch, which outlasts the call.
    ZoVec *point = reinterpret_cast<ZoVec *>(&inst->actionPath);
    *point = ZoVec{a.x + v.x, a.y, a.z + v.z};
    ai->face_target = point;
    return 1;
}

int GameAISetCreatureState(AILevelData *level, AIScriptInst *, AICreature *, char **params,
                           int count, int first, float frameTime) {
    if (!first || !TheCreatureManager)
        return 1;
    const char *name = nullptr, *state = nullptr;
    for (int i = 0; i < count; i++) {
        if (const char *n = GameAIWordAfter(params[i], "name="))
            name = n;
        else if (const char *s = GameAIWordAfter(params[i], "state="))
            state = s;
    }
    if (!name || !state)
        return 1;
    for (Creature *c = TheCreatureManager->creatures.head; c; c = c->link.next) {
        const char *own = c->aiBody.name;
        const int placed = c->ai.placed_index;
        if (!own && level && placed < level->num_creatures)
            own = level->creatures[placed].name;
        // sizeof does not evaluate its operand, so this line is fine with a null level. The buffer
        // has room for a full placed name and its terminator.
        char held[sizeof level->creatures->name + 1];
        ZoStrNCpy(held, own, sizeof held);
        if (!own || ZoStrICmp(held, name) != 0)
            continue;
        // The script is updated right away when the state is found, so the new state starts in
        // this frame.
        if (AIScriptSetState(&c->ai.inst, state))
            AIScriptUpdate(level, &c->ai, &c->ai.inst, frameTime);
        // The search ends at the first creature with that name, whether or not it has the state;
        // later ones sharing the name are left alone.
        break;
    }
    return 1;
}

int GameAIResetPuzzle(AILevelData *, AIScriptInst *, AICreature *, char **params, int count,
                      int first, float) {
    if (!first || !TheLevelWorld)
        return 1;
    // Each "name=" word resets its own puzzle, unlike the actions above where the last name wins.
    for (int i = 0; i < count; i++)
        if (const char *n = GameAIWordAfter(params[i], "name="))
            TheLevelWorld->ResetPuzzle(n);
    return 1;
}
