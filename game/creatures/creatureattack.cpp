// Creature attacks: the slots the AI triggers start their animations, the
// attack marks of those animations say when and from where shots leave, and
// the slots whose activation edge is set fire through their kind's attack
// function, aimed at the opponent with a lag and a lead and spread at random.
#include <cfloat>
#include <cmath>

#include "creature.h"
#include "hero.h"
#include "game/framework/bulletdef.h"
#include "game/framework/gamesys.h"
#include "game/framework/support.h"
#include "game/world/combat.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zoerror.h"
#include "zotrig.h"

namespace {

constexpr uint32_t kActive = 1u << 0;
constexpr uint32_t kFirstPointStored = 1u << 1;
constexpr uint32_t kNoise = 1u << 5;
// This is the cosine of 45 degrees, so a dot product of two unit vectors at or above it means they
// lie within 45 degrees of each other.
constexpr float kFacingCos = 0.7071f;
// Angles count 65536 to a full turn, so 0x2000 is one eighth of a turn.
constexpr uint16_t kElevation45 = 0x2000;

// A zero vector comes back as zero instead of being divided by its length, so callers test the
// squared length of an axis before they rotate about it.
VuVec Unit(const VuVec &v) {
    const float len = std::sqrt(KovoLengthSq(v));
    return len > 0.0f ? VuVec{v.x / len, v.y / len, v.z / len, 0.0f} : VuVec{0, 0, 0, 0};
}

// The id is held against both the count and the array size. On null, AimDirection leaves out the
// lead, while GrenadeAttack and DravoMortarAttack report an error and fire nothing.
const BulletDef *Bullet(int id) {
    return id >= 0 && id < BulletDefs.count && id < MAX_BULLET_DEFS ? &BulletDefs.defs[id]
                                                                    : nullptr;
}

bool IsPlayerRecord(const Creature *c) {
    return c && TheHero && c == TheHero->HeroRecord();
}

void Fire(Creature *rec, int bullet, const VuVec &from, const VuVec &dir, int harmless, float speed,
          float damage) {
    if (TheBulletFirer)
        TheBulletFirer->FireBullet(bullet, &from, &dir, &rec->owner, nullptr, harmless, speed,
                                   damage);
}

// A random angle in [0, spread] as the integer a rotation takes.
ZoAngle RandomAngle(uint16_t spread) {
    // The angle is one-sided, from 0 upwards; DefaultAttack gets its scatter to all sides from a
    // second rotation about the aim. A spread of 0 gives no turn.
    return static_cast<ZoAngle>(RandFloatRange(0.0f, static_cast<float>(spread)));
}

// The layer of the instance that plays the mark's animation, null for neither.
const CHARANIMSTATE *MarkLayer(const Creature *rec, int group) {
    const CHARINST *inst = rec->charInst;
    if (inst && group >= 0) {
        // The current layer is asked first, so it wins when both layers play the same group.
        if (inst->cur.group == group)
            return &inst->cur;
        if (inst->next.group == group)
            return &inst->next;
    }
    ZO_ERROR("Incorrect state/entry for POI attack");
    return nullptr;
}

// The slot a mark's block names, null for a block outside the slots.
CreatureAttackState *MarkSlot(Creature *rec, const CreatureAttackPoi *data) {
    // The time list is tested here because MarkDue indexes it without a check of its own.
    if (!data || data->slot < 0 || data->slot >= MAXATTACKSLOTS || !data->times)
        return nullptr;
    return &rec->attackState[data->slot];
}

// The timing shared by the attack marks: true when the next listed time is
// due and the slot is not active yet.
bool MarkDue(Creature *rec, CreatureAttackState &s, const CreatureAttackPoi *data, int group) {
    // With times 0.2, 0.5, -1, the mark is not due at 0.1, is due at 0.25, and the caller then
    // raises shotIndex and kActive. At 0.3 the wait for 0.5 drops kActive, so 0.55 is due again,
    // and then -1 ends the list. Two listed times need an update between them, since the bit has
    // to drop before the next shot counts.
    const CHARANIMSTATE *layer = MarkLayer(rec, group);
    if (!layer)
        return false;
    const float t = layer->time;
    // Time running backwards means the animation looped or started over. The list begins again,
    // and clearing all flags also forgets a first point that was still waiting for its second.
    if (t < s.lastTime) {
        s.shotIndex = 0;
        s.fireEdge = s.prevFlags = s.flags = 0;
    }
    s.lastTime = t;
    if (s.shotIndex < 0)
        return false;
    const float n = data->times[s.shotIndex];
    // A negative time ends the list, so every list needs one; shotIndex has no other upper bound.
    if (n < 0.0f)
        return false;
    if (t <= n) {
        s.flags &= ~kActive;
        return false;
    }
    return !(s.flags & kActive);
}

} // namespace

// The third row of the orientation is negated, so a model faces along its own negative Z axis.
VuVec Creature::Forward(const Creature *rec) {
    const VuMtx &m = rec->terr.orient;
    return VuVec{-m.m[2][0], -m.m[2][1], -m.m[2][2], 0.0f};
}

// Each request is used up here: the defend bit is cleared once its animation is queued, and the
// triggers are cleared at the end even when there is no bullet firer or definition to serve them.
void Creature::UpdateAttackRequests(Creature *rec) {
    if (rec->moveFlags & (1ull << 2)) {
        AnimRequestListAdd(&rec->animRequests, 0, rec->animSet, CANIM_DEFEND, 2, 3, 0.5f);
        rec->moveFlags &= ~(1ull << 2);
    }
    if (TheBulletFirer && rec->attackTriggers != 0 && rec->def)
        for (int s = 0; s < MAXATTACKSLOTS; s++) {
            const CreatureAttackDef &a = rec->def->AttackSlots[s];
            if (!(rec->attackTriggers & (1 << s)) || !a.Fn)
                continue;
            // A slot starts its attack in one of three ways, tried in this order: a whole
            // animation set, a single animation, or no animation. If two triggered slots both name
            // a set, the later slot wins and prevAnimSet holds the earlier slot's set.
            if (a.AnimSet >= 0 && a.AnimSet < CREATURE_ANIM_SETS) {
                rec->prevAnimSet = rec->animSet;
                rec->animSet = a.AnimSet;
            } else if (a.Anim >= 0) {
                AnimRequestListAdd(&rec->animRequests, 1, 0, a.Anim, 0, 1, 10.0f);
            } else {
                // Without an animation there are no marks to raise the bit, so the slot becomes
                // active at once and uses the firePos it already has.
                rec->attackState[s].flags |= kActive;
            }
        }
    rec->attackTriggers = 0;
}

void Creature::FireAttackSlots(Creature *rec) {
    if (!rec->def)
        return;
    const bool toShoot = GenFlags[GF_AiOnScreenToShoot] != 0;
    const bool notToDamage = GenFlags[GF_NotAiOnScreenToDamage] != 0;
    for (int s = 0; s < MAXATTACKSLOTS; s++) {
        CreatureAttackState &state = rec->attackState[s];
        // The edge is tested, not the active bit itself, so a slot that merely stays active does
        // not fire again.
        if (!(state.fireEdge & kActive))
            continue;
        const CreatureAttackDef &a = rec->def->AttackSlots[s];
        int fire = 1, harmless = 0;
        // The facing test is left out when GF_AiOnScreenToShoot is off and
        // GF_NotAiOnScreenToDamage is on, or when there is no opponent. When the test fails, the
        // first flag holds the shot back; with both flags off the shot leaves but is harmless.
        if (!(!toShoot && notToDamage) && rec->opponent) {
            const VuMtx &o = rec->opponent->terr.orient;
            const VuVec back{-o.m[2][0], -o.m[2][1], -o.m[2][2], 0.0f};
            const VuVec to = Unit(rec->opponent->terr.centre - rec->terr.centre);
            // The test passes while the third row of the opponent's orientation points within 45
            // degrees of the line back to this creature. At the same position the direction is
            // zero and the test fails.
            if (KovoDot(back, to) < kFacingCos) {
                harmless = notToDamage ? 0 : 1;
                if (toShoot)
                    fire = 0;
            }
        }
        if (fire) {
            float r = 0.0f;
            // Aim settles as the opponent stays in view: r goes from 0 to 1 over AimTime. With
            // AimTime 0 it stays at 0, so AimRand and AimDelayMin apply throughout.
            if (a.AimTime > 0.0f)
                r = std::fmin(rec->timeInView / a.AimTime, 1.0f);
            // With AimRand 4000, Spread 1000, AimTime 2 and 0.5 seconds in view, r is 0.25 and the
            // spread is 3000 + 250 = 3250.
            const uint16_t spread =
                static_cast<uint16_t>(static_cast<int>(static_cast<float>(a.AimRand) * (1.0f - r) +
                                                       static_cast<float>(a.Spread) * r) &
                                      0xFFFF);
            const float delay = a.AimDelayMin * (1.0f - r) + a.AimDelayMax * r;
            // A slot without a function can still be activated by a mark, and it then fires the
            // plain way.
            const CreatureAttackFn fn = a.Fn ? a.Fn : &Creature::DefaultAttack;
            (rec->*fn)(&state, a.Bullet, spread, harmless, delay);
            state.shots++;
        }
        // This is set even when the facing test held the shot back.
        rec->flags |= kNoise;
    }
}

// False means there is no opponent and both outputs are untouched, so the caller must supply its
// own target. The delay counts for the player alone; other opponents are aimed at where they are
// now, with their smoothed velocity.
bool Creature::AimPoint(const Creature *rec, float aimDelay, VuVec *point, VuVec *velocity) {
    const Creature *o = rec->opponent;
    if (!o)
        return false;
    if (IsPlayerRecord(o)) {
        *point = o->terr.centre;
        TheHero->HeroPastPosition(aimDelay, point);
        *velocity = o->terr.velocity;
    } else {
        *point = o->terr.centre;
        *velocity = o->smoothVel;
    }
    return true;
}

void Creature::AimDirection(Creature *rec, const VuVec *from, int bullet, VuVec *out,
                            float aimDelay) {
    VuVec target, velocity;
    if (!AimPoint(rec, aimDelay, &target, &velocity)) {
        *out = Forward(rec);
        return;
    }
    VuVec d = target - *from;
    if (const BulletDef *b = Bullet(bullet); b && b->Speed > 0.0f) {
        // The lead is the flight time to the unled position, a single step and not an exact
        // intercept. At distance 30 and speed 15 it is 2 seconds, so a target moving at 3 is aimed
        // at 6 units ahead.
        const float lead = std::sqrt(KovoLengthSq(d)) / b->Speed;
        d = d + velocity * lead;
    }
    // A target on the fire position gives no direction of its own.
    *out = KovoLengthSq(d) > 0.0f ? Unit(d) : Forward(rec);
}

// ---- The attack functions of this part ----

void Creature::DefaultAttack(CreatureAttackState *state, int bullet, uint16_t spread, int harmless,
                             float aimDelay) {
    VuVec d;
    AimDirection(this, &state->firePos, bullet, &d, aimDelay);
    const VuVec axis = Unit(VuVec{d.z, d.y, -d.x, 0.0f});
    VuVec turned = d;
    if (KovoLengthSq(axis) > 0.0f)
        VecRotateAboutAxis(&turned, &d, &axis, RandomAngle(spread));
    VuVec dir = turned;
    // The tilted vector is rolled about the original aim by any part of a full turn, which spreads
    // the shots around the aim instead of to one side.
    VecRotateAboutAxis(&dir, &turned, &d, static_cast<ZoAngle>(RandFloatRange(0.0f, 65536.0f)));
    dir.w = 0.0f;
    Fire(this, bullet, state->firePos, dir, harmless, 0.0f, 0.0f);
    shotsFired++;
}

// The spread is ignored, and the target's velocity is fetched but not used, so a grenade goes to
// the lagged position without a lead.
void Creature::GrenadeAttack(CreatureAttackState *state, int bullet, uint16_t, int harmless,
                             float aimDelay) {
    const BulletDef *b = Bullet(bullet);
    // Written as a negated comparison, so that a speed that is not a number is refused as well.
    if (!b || !(b->Speed > 0.0f)) {
        ZO_ERROR("GrenadeAttack called for bullet which doesn't exist or has speed 0!");
        return;
    }
    VuVec target, velocity;
    // With no opponent the throw goes to a point just ahead of the fire position.
    if (!AimPoint(this, aimDelay, &target, &velocity))
        target = state->firePos + Forward(this);
    const VuVec d = target - state->firePos;
    const float length = std::sqrt(KovoLengthSq(d));
    const VuVec flat = Unit(VuVec{d.x, 0.0f, d.z, 0.0f});
    VuVec dir{0.0f, 1.0f, 0.0f, 0.0f}; // at distance 0, or right above: straight up
    if (length > 0.0f && KovoLengthSq(flat) > 0.0f) {
        // Nearer targets get a steeper throw. With Range 40 the reach is 30: a target at 15 gives
        // x = 0.5 and 60 degrees, while one beyond 30, or a reach of 0, gives 45 degrees.
        const float reach = 0.75f * b->Range;
        const float x = reach > 0.0f ? length / reach : 2.0f;
        const uint16_t elevation =
            x >= 0.0f && x <= 1.0f ? static_cast<uint16_t>(ZoAcosAngle(x)) : kElevation45;
        const VuVec axis{flat.z, 0.0f, -flat.x, 0.0f};
        // The sign of the angle belongs to the order of the axis components; changing one without
        // the other would turn the throw to the other side of the horizon.
        VecRotateAboutAxis(&dir, &flat, &axis, -static_cast<ZoAngle>(elevation));
        dir.w = 0.0f;
    }
    Fire(this, bullet, state->firePos, dir, harmless, 0.0f, 0.0f);
    shotsFired++;
}

void Creature::DravoMortarAttack(CreatureAttackState *state, int bullet, uint16_t spread,
                                 int harmless, float aimDelay) {
    const BulletDef *b = Bullet(bullet);
    if (!b || !(b->Speed > 0.0f)) {
        ZO_ERROR("DravoMortarAttack called for bullet which doesn't exist or has speed 0!");
        return;
    }
    const float v = b->Speed, g = b->Gravity;
    VuVec target, velocity;
    if (!AimPoint(this, aimDelay, &target, &velocity))
        target = state->firePos + Forward(this);
    const VuVec d = target - state->firePos;
    const float length = std::sqrt(KovoLengthSq(d));
    if (!(length > 0.0f))
        return; // no flight time to the fire position itself
    const float t = length / v;
    // This solves d.y = vy * t + g * t * t / 2 for vy, with gravity signed. For speed 20, a level
    // target 40 away and gravity -10, t is 2 and vy is 10, which brings the bullet back to its
    // starting height on arrival.
    const float vy = (d.y - 0.5f * g * t * t) / t;
    const VuVec n = Unit(d);
    VuVec launch{n.x * v, vy, n.z * v, 0.0f};
    const VuVec a1 = Unit(VuVec{launch.z, launch.y, -launch.x, 0.0f});
    if (KovoLengthSq(a1) > 0.0f)
        VecRotateAboutAxis(&launch, &launch, &a1, RandomAngle(spread));
    const VuVec a2 = Unit(VuVec{launch.y, -launch.x, launch.z, 0.0f});
    if (KovoLengthSq(a2) > 0.0f)
        VecRotateAboutAxis(&launch, &launch, &a2, RandomAngle(spread));
    launch.w = 0.0f;
    // The bullet leaves with the launch vector as its velocity: its
    // direction, at its length.
    const float speed = std::sqrt(KovoLengthSq(launch));
    // The speed is passed along because it differs from the bullet's own: in the example above the
    // launch vector (20, 10) is about 22.4 long.
    Fire(this, bullet, state->firePos, Unit(launch), harmless, speed, 0.0f);
    shotsFired++;
}

// The blow goes straight ahead whatever the opponent does; spread and delay are ignored, and
// shotsFired is not raised.
void Creature::ThrenixMeleeAttack(CreatureAttackState *state, int bullet, uint16_t, int harmless,
                                  float) {
    Fire(this, bullet, state->firePos, Forward(this), harmless, 0.0f, 0.0f);
}

// ---- Attack marks ----

void Creature::PoiAttack(Creature *rec, const VuMtx *mark, const CreatureAttackPoi *data,
                         int group) {
    CreatureAttackState *s = MarkSlot(rec, data);
    if (!s || !MarkDue(rec, *s, data, group))
        return;
    s->firePos = ModelToWorld(rec, mark);
    s->shotIndex++;
    s->flags |= kActive;
    // UpdateHealthBar counts this down and shows the creature's bar meanwhile.
    rec->healthBarTime = 1.0f;
}

// One shot takes two mark calls. The first stores its point and leaves shotIndex and kActive
// alone, so the same time is still due when the second call arrives and completes the shot.
void Creature::PoiAttackMidPoint(Creature *rec, const VuMtx *mark, const CreatureAttackPoi *data,
                                 int group) {
    CreatureAttackState *s = MarkSlot(rec, data);
    if (!s || !MarkDue(rec, *s, data, group))
        return;
    if (!(s->flags & kFirstPointStored)) {
        // Between the two calls firePos holds a model-space point, not a world position; the
        // midpoint is taken in model space and converted once.
        s->firePos = VuVec{mark->m[3][0], mark->m[3][1], mark->m[3][2], 1.0f};
        s->flags |= kFirstPointStored;
        return;
    }
    VuMtx mid = *mark;
    mid.m[3][0] = 0.5f * (s->firePos.x + mark->m[3][0]);
    mid.m[3][1] = 0.5f * (s->firePos.y + mark->m[3][1]);
    mid.m[3][2] = 0.5f * (s->firePos.z + mark->m[3][2]);
    s->firePos = ModelToWorld(rec, &mid);
    s->flags = (s->flags | kActive) & ~kFirstPointStored;
    s->shotIndex++;
}

// It pairs two calls as PoiAttackMidPoint does, but keeps both ends: the first becomes sourcePos
// and the second firePos, both in world space.
void Creature::PoiAttackLine(Creature *rec, const VuMtx *mark, const CreatureAttackPoi *data,
                             int group) {
    CreatureAttackState *s = MarkSlot(rec, data);
    if (!s || !MarkDue(rec, *s, data, group))
        return;
    if (!(s->flags & kFirstPointStored)) {
        s->sourcePos = ModelToWorld(rec, mark);
        s->flags |= kFirstPointStored;
        return;
    }
    s->firePos = ModelToWorld(rec, mark);
    s->flags = (s->flags | kActive) & ~kFirstPointStored;
    s->shotIndex++;
}

void Creature::PoiAttackSource(Creature *rec, const VuMtx *mark, int slot) {
    if (slot >= 0 && slot < MAXATTACKSLOTS)
        rec->attackState[slot].sourcePos = ModelToWorld(rec, mark);
}

// Setting the position also restarts the slot's time list, but it does not activate the slot.
void Creature::PoiFirePos(Creature *rec, const VuMtx *mark, int slot) {
    if (slot < 0 || slot >= MAXATTACKSLOTS)
        return;
    rec->attackState[slot].firePos = ModelToWorld(rec, mark);
    rec->attackState[slot].shotIndex = 0;
}
