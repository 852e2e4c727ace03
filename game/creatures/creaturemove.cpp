// Creatures, once per frame: sensing and the choice of an opponent, the
// move request the AI steering leaves, scripted and dodge jumps, the default
// walk, turning, visibility, glass and the animation requests.
#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "CreatureManager.h"
#include "hero.h"
#include "game/world/TargetManager.h"
#include "creature.h"
#include "game/framework/debugdraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "gameapi/gamelib/audio.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/support.h"
#include "zoerror.h"
#include "zoplane.h"
#include "zoportal.h"
#include "zotrig.h"

// Drives a creature through its frame in two entry points and a sync step. UpdateAI runs the path
// steering and picks an opponent; Update turns the steering result into moveDir, moveSpeed and
// faceDir, starts jumps, calls the definition's MoveFn and then its MoveAnimFn. SyncModel copies
// the collision result back to the AI body and the draw matrix and clears the move request, so a
// request has to be made afresh afterwards. The terrain character (terr) holds the real position
// and velocity that these steps share. The global CreatureMove carries the chosen animation kind
// from a MoveAnimFn back to UpdateAnimation.
CreatureMoveState CreatureMove;

void CreatureMoveReset() {
    CreatureMove = CreatureMoveState{CANIM_IDLE, 0.0f, 0.0f, 0.0f};
}

namespace {

// In distance units, taken off the current opponent's distance when ChooseOpponent compares
// candidates.
constexpr float kOpponentBonus = 5.0f;
constexpr float kMutterAlone = 5.0f, kMutterWithOpponent = 3.0f; // seconds
constexpr float kForgetAfter = 15.0f;
constexpr float kWalkFrom = 0.15f, kRunFrom = 0.65f;
// Equal to kWalkFrom, so a capped request still passes the >= test for walking and cannot reach
// kRunFrom.
constexpr float kWalkModeCap = 0.15f;
constexpr uint64_t kNeedsSight = 1ull << 17; // ai.move_flags
constexpr uint64_t kHasOpponent = 1ull << 11;
constexpr uint32_t kFlying = 1u << 12, kZidiruveding = 1u << 13;
constexpr uint32_t kLaunched = 1u << 17;
constexpr uint32_t kPlacedNow = 1u << 22;

bool Alive(const Creature *c) {
    return !c->aiBody.dead;
}

bool Active(const Creature *c) {
    return (c->aiBody.flags & CREATURE_AI_ACTIVE) != 0;
}

float Seek(int rate) {
    return FrameTiming.seek[rate];
}

// A zero vector stays zero instead of dividing by zero, so callers can pass a direction with no
// length and get dot products of 0.
VuVec Unit(const VuVec &v) {
    const float l = KovoLengthSq(v);
    return l > 0.0f ? v * (1.0f / std::sqrt(l)) : VuVec{0, 0, 0, 0};
}

VuVec FromZo(const ZoVec &v, float w = 1.0f) {
    return VuVec{v.x, v.y, v.z, w};
}

// One row of the sight matrix: bit n is set when this creature sees the creature with id n.
// Without a manager or a valid id it reads as seeing nobody.
uint64_t SeesRow(const Creature *rec) {
    if (!TheCreatureManager || rec->id < 0 || rec->id >= CREATURE_POOL_BLOCKS)
        return 0;
    return TheCreatureManager->seesMatrix[rec->id];
}

// An id outside 0 to 63 yields 0, since the masks hold 64 bits. ChooseOpponent can't remember such
// a creature, so it is never picked as an opponent there.
uint64_t IdBit(const Creature *c) {
    return c->id >= 0 && c->id < 64 ? 1ull << c->id : 0;
}

// Angles run 65536 to a full turn. Forward is the negative z axis, hence both signs: a direction
// of (0, -1) gives yaw 0, matching OrientFromYaw, whose third row then points along positive z.
int YawOf(float x, float z) {
    return ZoAtan2Angle(-x, -z) & 0xffff;
}

// The wrap to 16 bits gives the short way round. From 65500 to 100 the plain difference is -65400,
// which becomes +136.
int16_t AngleDelta(int to, int from) {
    return static_cast<int16_t>(static_cast<uint16_t>(to - from));
}

// A negative entry in the Anims table means the set lacks that kind. Bad sets and kinds, including
// -1, are refused before the table is indexed.
bool SetHas(const Creature *c, int kind) {
    if (!c->def || c->animSet < 0 || c->animSet >= CREATURE_ANIM_SETS || kind < 0 ||
        kind >= CREATURE_ANIM_KINDS)
        return false;
    return c->def->Anims[c->animSet][kind] >= 0;
}

// Scale goes into the draw rows only; the bounds come from the unscaled collision box. The
// translation is aiBody.position while the box is built round terr.centre, so the two need not
// coincide.
void RebuildDraw(Creature *c) {
    const float s = c->def ? c->def->Scale : 1.0f;
    for (int r = 0; r < 3; r++) {
        const VuVec &row = c->terr.orientRows[r];
        c->drawMtx.m[r][0] = row.x * s;
        c->drawMtx.m[r][1] = row.y * s;
        c->drawMtx.m[r][2] = row.z * s;
        c->drawMtx.m[r][3] = 0.0f;
    }
    const ZoVec &p = c->aiBody.position;
    c->drawMtx.m[3][0] = p.x;
    c->drawMtx.m[3][1] = p.y;
    c->drawMtx.m[3][2] = p.z;
    c->drawMtx.m[3][3] = 1.0f;
    const VuVec &ctr = c->terr.centre, &e = c->terr.extents;
    c->boundsMin = ZoVec{ctr.x - e.x, ctr.y - e.y, ctr.z - e.z};
    c->boundsMax = ZoVec{ctr.x + e.x, ctr.y + e.y, ctr.z + e.z};
}

// The rotation rows from the yaw, each keeping its fourth component.
void OrientFromYaw(Creature *c) {
    const float a = static_cast<float>(c->yaw) * (6.28318530718f / 65536.0f);
    const float sn = std::sin(a), cs = std::cos(a);
    VuVec *r = c->terr.orientRows;
    r[0] = VuVec{cs, 0.0f, -sn, r[0].w};
    r[1] = VuVec{0.0f, 1.0f, 0.0f, r[1].w};
    r[2] = VuVec{sn, 0.0f, cs, r[2].w};
}

// Covers the fraction rate of the shortest turn. With yaw 0, target 49152 and rate 0.1 the
// difference is -16384, the step -1638, and the yaw wraps to 63898.
void SeekYaw(Creature *c, int target, float rate) {
    const int16_t d = AngleDelta(target, c->yaw);
    c->yaw = static_cast<uint16_t>(c->yaw + static_cast<int>(static_cast<float>(d) * rate));
}

// The index follows the jump's stages in UpdateScriptedJump: 0 until launch, 1 in the air, 2 on
// landing.
void RequestJumpAnim(Creature *c, int which) {
    if (!c->def)
        return;
    AnimRequestListAdd(&c->animRequests, 1, 0, c->def->JumpAnims[which], 0, 3, 1.0f);
}

// True in a frame where the playing animation raises its jump flag, which lets the animation time
// the take-off. A negative jumpFlag falls back to bit 0, and the test against 32 keeps the shift
// defined.
bool LaunchEvent(const Creature *c) {
    if (!c->charInst)
        return false;
    const int flag = CreatureDefs.jumpFlag >= 0 ? CreatureDefs.jumpFlag : 0;
    return flag < 32 && (c->charInst->animFlagsOn & (1u << flag));
}

// An animation may hold the creature still until its lockBefore time. With no character instance
// nothing is locked.
bool AnimLocked(const Creature *c) {
    return c->charInst && c->charInst->cur.time < c->charInst->cur.lockBefore;
}

// Turns the 0 to 1 request into one of three speeds: 0.1 stands, 0.5 walks, 0.7 runs. The
// definition must not be null.
float GroundSpeed(const Creature *c) {
    if (c->moveSpeed >= kRunFrom)
        return c->def->RunSpeed;
    return c->moveSpeed >= kWalkFrom ? c->def->WalkSpeed : 0.0f;
}

float GroundHeight(const Creature *c) {
    return c->terr.centre.y - c->terr.heightAboveGround;
}

// The floor and ceiling of the creature's path segment at its place along
// it, the collision height inside both; false when not located.
bool SegmentBounds(const Creature *c, float *low, float *high) {
    // Bit 0 of the path flags says that the creature has been located on the path.
    const AIPathPos &pp = c->ai.path_pos;
    if (!(pp.flags & 1) || !pp.path || !pp.cnx)
        return false;
    const float t = pp.along < 0.0f ? 0.0f : pp.along > 1.0f ? 1.0f : pp.along;
    // Travelling in reverse swaps the end nodes, so that along runs from a to b either way. With
    // floors 0 and 4 and along 0.25, the floor is 1 before the collision half height is added.
    const int ia = pp.reverse ? pp.cnx->node_b : pp.cnx->node_a;
    const int ib = pp.reverse ? pp.cnx->node_a : pp.cnx->node_b;
    if (ia >= pp.path->num_nodes || ib >= pp.path->num_nodes)
        return false;
    const AIPathNode &a = pp.path->nodes[ia], &b = pp.path->nodes[ib];
    const float ext = c->terr.extents.y;
    *low = a.floor_y * (1.0f - t) + b.floor_y * t + ext;
    *high = a.ceil_y * (1.0f - t) + b.ceil_y * t - ext;
    return true;
}

// Lowered to high, then raised to low: low wins when they cross.
float Clamp(float h, float low, float high) {
    if (h > high)
        h = high;
    return h < low ? low : h;
}

// Moves the height speed towards the height error: off the ground while
// the error is large, landed when hovering at 0 height.
void HoverTowards(Creature *c, float dh, float *vy, int rate, bool seekSpeed) {
    TerrChar &t = c->terr;
    // Without seekSpeed the speed is set outright to the error less its seek fraction: an error of
    // 2 and a fraction of 0.2 give 1.6. With seekSpeed the present speed is eased towards the
    // error. Inside 0.05 a creature with a nonzero hover height keeps the speed it has.
    if (std::fabs(dh) > 0.05f) {
        t.onGround = t.stickToGround = 0;
        if (seekSpeed)
            *vy += (dh - *vy) * Seek(rate);
        else
            *vy = dh - dh * Seek(rate);
    } else if (c->hoverHeight == 0.0f) {
        t.onGround = t.stickToGround = 1;
        if (seekSpeed)
            *vy += (0.0f - *vy) * Seek(SEEK_0_2);
        else
            *vy = 0.0f;
    }
}

// Clamps downward speed only; a maxFallSpeed of 0 or less means no limit.
void LimitFall(Creature *c, VuVec *v) {
    if (c->maxFallSpeed > 0.0f && v->y < -c->maxFallSpeed)
        v->y = -c->maxFallSpeed;
}

// The velocity eases towards want, then one frame's displacement is handed to the collision move.
// Root motion is already a displacement, so it is added without dt, and it is zeroed here so that
// it is spent once.
void StepTerrain(Creature *c, const VuVec &want) {
    TerrChar &t = c->terr;
    SeekVector(&t.velocity, &want, Seek(SEEK_0_1));
    t.delta = t.velocity * FrameTiming.dt + c->rootMotion;
    t.delta.w = 0.0f;
    c->rootMotion = VuVec{0, 0, 0, 0};
    TerrCharMove(&t, nullptr, nullptr);
}

} // namespace

// ---- Sensing ----

bool Creature::CanSense(const Creature *rec, const Creature *other, float distance,
                        const VuVec *dir) {
    if (!rec->def || !(distance > 0.0f))
        return false;
    // The direction comes in unnormalised with its length in distance, so the quotient is the
    // cosine of the angle off forward, which is minus row 2. At distance 0 there is no angle, and
    // the creature senses nothing.
    const VuVec &z = rec->terr.orientRows[2];
    const float c = -(z.x * dir->x + z.y * dir->y + z.z * dir->z) / distance;
    if (c >= rec->def->ViewCos)
        return true;
    // Outside the view cone, the other creature is noticed when it is within hearing distance and
    // its flag bit 5 is set. SyncModel clears that bit, so it has to be raised again for each
    // later check.
    return distance < rec->def->HearDistance && (other->flags & (1u << 5));
}

// Builds a list of candidates, updates which of them the creature is aware of, and takes the
// nearest one it is aware of. The result goes both to the creature and to its AI record, which
// must agree.
void Creature::ChooseOpponent(Creature *rec) {
    const CreatureDef *def = rec->def;
    if (!def)
        return;
    const float now = GameSys.playTime;
    // A hit by a creature of another definition can stir revenge, with Vengeance as the
    // probability. It marks the attacker as noticed at once, without the sight and sense checks;
    // the choice by distance below still follows.
    if (rec->lastAttacker && (rec->flags & (1u << 3)) && rec->lastAttacker->def != def &&
        RandFloat01() < def->Vengeance) {
        rec->opponent = rec->lastAttacker;
        rec->vengeanceUntil = now + 30.0f;
        rec->awareMask |= IdBit(rec->lastAttacker);
    }
    // Copied before the flags are cleared, because bits 3 and 4 count for a single call.
    const bool ownSide = (rec->flags & (1u << 4)) != 0;
    rec->flags &= ~((1u << 3) | (1u << 4));

    // One slot for the hero and one for each pool block. The loop tests n before each store, so
    // the last index written is CREATURE_POOL_BLOCKS at most.
    Creature *candidates[CREATURE_POOL_BLOCKS + 1];
    int n = 0;
    if (TheHero)
        candidates[n++] = TheHero->HeroRecord();
    if ((def->Flags & CDEF_ABILITYTARGET) && TheCreatureManager)
        for (Creature *c = TheCreatureManager->creatures.head; c && n <= CREATURE_POOL_BLOCKS;
             c = c->link.next)
            if (c != rec && c->def && (c->def->Flags & CDEF_ABILITYTARGET))
                candidates[n++] = c;

    const uint64_t sees = SeesRow(rec);
    const bool needsSight = (rec->ai.move_flags & kNeedsSight) != 0;
    Creature *best = nullptr;
    float bestScore = FLT_MAX, bestDist = FLT_MAX;
    // While kZidiruveding is set no candidate is examined, so the code below drops the present
    // opponent.
    for (int i = 0; i < n && !(rec->flags & kZidiruveding); i++) {
        Creature *c = candidates[i];
        if (!Active(c) || !Alive(c))
            continue;
        // Creatures on the same side are skipped, unless bit 4 was set for this call or both are
        // ability targets and the candidate has kZidiruveding set.
        if (c->isPlayer == rec->isPlayer) {
            const bool both = c->def && (c->def->Flags & CDEF_ABILITYTARGET) &&
                              (def->Flags & CDEF_ABILITYTARGET) && (c->flags & kZidiruveding);
            if (!ownSide && !both)
                continue;
        }
        const uint64_t bit = IdBit(c);
        const VuVec dir = c->terr.centre - rec->terr.centre;
        const float d = std::sqrt(KovoLengthSq(dir));
        // Once noticed, a candidate needs no further sense check. It is forgotten at ViewRange or
        // beyond, or, where sight is required, once lastSeenTime is more than 15 seconds old. That
        // time is kept per creature, not per candidate.
        if (rec->awareMask & bit) {
            if (d >= def->ViewRange)
                rec->awareMask &= ~bit;
            else if (!needsSight || (sees & bit))
                rec->lastSeenTime = now;
            else if (rec->lastSeenTime < now - kForgetAfter)
                rec->awareMask &= ~bit;
        } else if ((!needsSight || (sees & bit)) && CanSense(rec, c, d, &dir)) {
            rec->awareMask |= bit;
            rec->lastSeenTime = now;
        }
        if (!(rec->awareMask & bit))
            continue;
        // The current opponent is kept unless another is clearly nearer.
        const float score = c->aiBody.ai && &c->aiBody == rec->ai.opponent ? d - kOpponentBonus : d;
        if (score < bestScore) {
            best = c;
            bestScore = score;
            // The true distance is kept beside the score, because opponent_range must not include
            // the bonus.
            bestDist = d;
        }
    }
    if (best) {
        rec->ai.move_flags |= kHasOpponent;
        rec->ai.opponent = &best->aiBody;
        rec->ai.opponent_range = bestDist;
        rec->opponent = best;
        // Counts unbroken sight of the chosen opponent; a frame without sight starts it again from
        // zero.
        rec->timeInView = (sees & IdBit(best)) ? rec->timeInView + FrameTiming.dt : 0.0f;
        rec->opponentPos = best->ai.path_point;
        rec->opponentPathPos = best->ai.path_pos;
        return;
    }
    // Nobody was chosen: the creature leaves the manager's active count, and both opponent
    // pointers are cleared together.
    if (TheCreatureManager)
        CreatureManager::SetCountedActive(TheCreatureManager, rec, 0);
    rec->timeInView = 0.0f;
    rec->opponent = nullptr;
    rec->ai.opponent = nullptr;
}

// ---- The move request ----

void Creature::ComputeMoveRequest(Creature *rec) {
    // Leaving here keeps the request as it stands, which is zero speed if SyncModel has cleared
    // it.
    if (!Alive(rec) || (rec->flags & kZidiruveding))
        return;
    const ZoVec &s = rec->ai.step_point, &p = rec->aiBody.position;
    VuVec d{s.x - p.x, s.y - p.y, s.z - p.z, 0.0f};
    // Walkers on the ground and fliers steer in the horizontal plane, as their height is settled
    // elsewhere. Wall walkers keep the vertical part, since their way may lead straight up.
    const bool wallWalk = (rec->terr.flags & ((1ull << 33) | (1ull << 34))) != 0;
    if ((rec->flags & kFlying) || (rec->terr.onGround && !wallWalk))
        d.y = 0.0f;
    const float dist = std::sqrt(KovoLengthSq(d));
    rec->moveDir = Unit(d);
    rec->moveDir.w = 1.0f;
    // Speed falls off inside the radius, so the creature slows as it nears its step point. With
    // radius 2, a distance of 1 asks for 0.5, a walk, and anything from 1.3 asks for a run. The
    // 0.1 minimum avoids dividing by zero.
    const float radius = rec->ai.radius > 0.1f ? rec->ai.radius : 0.1f;
    float speed = dist / radius;
    if (speed > 1.0f)
        speed = 1.0f;
    if (rec->ai.speed_mode == 1 && speed > kWalkModeCap)
        speed = kWalkModeCap;
    rec->moveSpeed = speed;
    // A face target lets the creature look one way and move another. Without one it faces its
    // movement, and when standing it keeps the last facing.
    if (const ZoVec *f = rec->ai.face_target)
        rec->faceDir = Unit(VuVec{f->x - p.x, f->y - p.y, f->z - p.z, 0.0f});
    else if (rec->moveSpeed > 0.0f)
        rec->faceDir = rec->moveDir;
}

// Returns 0 for standing, 1 forward, 2 backward, 3 and 4 for the two sides. StartDodgeJump and
// DefaultMoveAnim both map these numbers to animations, so they must change together.
int Creature::ClassifyMove(const Creature *rec, const VuVec *v, float speed) {
    if (speed < 0.05f && rec->moveSpeed < 0.15f)
        return 0;
    const VuVec flat = Unit(VuVec{v->x, 0.0f, v->z, 0.0f});
    const float d = KovoDot(flat, rec->terr.orientRows[2]);
    // With bit 1 set the plane is split into four quarters at 45 degrees, 0.7071 being the cosine.
    // Otherwise only front and back are told apart, so sideways movement counts as one of those.
    if (rec->moveFlags & (1ull << 1)) {
        if (d < -0.7071f)
            return 1;
        if (d > 0.7071f)
            return 2;
        return KovoDot(flat, rec->terr.orientRows[0]) > 0.0f ? 3 : 4;
    }
    return d < 0.0f ? 1 : 2;
}

// An override beats every other speed, and charge mode beats the flying and ground speeds. An
// animation lock beats them all by returning 0; locked reports it separately, so a caller can tell
// a held creature from one that has no wish to move.
float Creature::MoveSpeedFor(const Creature *rec, int *locked) {
    const CreatureDef &d = *rec->def;
    float speed;
    if (rec->speedOverride > 0.0f)
        speed = rec->speedOverride;
    else if (rec->flags & kFlying)
        speed = rec->moveSpeed >= kWalkFrom ? d.FlyingSpeed : 0.0f;
    else
        speed = GroundSpeed(rec);
    if (rec->speedOverride <= 0.0f && rec->ai.speed_mode == 2)
        speed = d.ChargeSpeed;
    const bool lock = AnimLocked(rec);
    if (locked)
        *locked = lock;
    return lock ? 0.0f : speed;
}

// ---- Jumps ----

void Creature::StartDodgeJump(Creature *rec) {
    if (!(rec->moveFlags & 1))
        return;
    const VuVec at = FromZo(rec->ai.step_point);
    DebugDrawCross(&at, 0xff00ff00, 0, 0, 0.5f, 0.0f);
    static const int kKinds[5] = {-1, CANIM_JUMP_FORWARD, CANIM_JUMP_BACK, CANIM_JUMP_LEFT,
                                  CANIM_JUMP_RIGHT};
    // Uses the direction ComputeMoveRequest has just set, so it must run after it. A request with
    // no matching animation in the set is dropped, because the bit is cleared either way.
    const int cls = ClassifyMove(rec, &rec->moveDir, rec->moveSpeed);
    if (cls > 0 && SetHas(rec, kKinds[cls]))
        AnimRequestListAdd(&rec->animRequests, 0, rec->animSet, kKinds[cls], 2, 1, 0.5f);
    rec->moveFlags &= ~1ull;
}

// Solves for the horizontal speed v of an arc that starts at the given slope and passes through d.
// With gravity -10, slope 1 and a level target 10 away, rise is -10, v is sqrt(50), about 7.07,
// and the vertical speed is the same.
bool Creature::JumpVelocity(const VuVec &d, float slope, float gravity, VuVec *out) {
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    const float rise = d.y - slope * h;
    // The arc needs a horizontal run and a target under the launch line.
    if (!(h > 0.0f) || !(rise < 0.0f))
        return false;
    const float v = std::sqrt(gravity * h * h / (2.0f * rise));
    // Gravity is negative here, which cancels the negative rise. A positive gravity would give the
    // root of a negative number, and this check turns that into a failure.
    if (!std::isfinite(v))
        return false;
    *out = VuVec{d.x * v / h, slope * v, d.z * v / h, 0.0f};
    return true;
}

// jumpState 1 means a jump is under way; jumpPhase 0 waits for the launch event and 1 lasts until
// landing.
void Creature::UpdateScriptedJump(Creature *rec) {
    constexpr uint64_t kRequest = (1ull << 3) | (1ull << 4) | (1ull << 5);
    // The request bit picks the steepness: bit 5 gives a flat 0.25, bit 4 a steep 4, bit 3 alone
    // gives 1, and bit 5 wins over the others. Bits that arrive during a jump are cleared without
    // effect.
    if (rec->moveFlags & kRequest) {
        if (rec->jumpState == 0) {
            rec->jumpState = 1;
            rec->jumpPhase = 0;
            rec->jumpSlope = (rec->moveFlags & (1ull << 5))   ? 0.25f
                             : (rec->moveFlags & (1ull << 4)) ? 4.0f
                                                              : 1.0f;
        }
        rec->moveFlags &= ~kRequest;
    }
    if (rec->jumpState != 1)
        return;
    if (rec->jumpPhase == 0) {
        RequestJumpAnim(rec, 0);
        if (!LaunchEvent(rec))
            return;
        // Set before the target is looked up. If there is no target or no arc reaches it, the
        // creature is not launched, and the ground test in a later frame ends the jump.
        rec->jumpPhase = 1;
        VuVec target;
        if (rec->jumpTarget)
            target = FromZo(*rec->jumpTarget);
        else if (rec->ai.jump_node)
            target = FromZo(rec->ai.jump_node->pos);
        else {
            ZO_DEBUGMSG("Jump node cleared before jump!!");
            return;
        }
        // Adding localOffset measures the jump from the body's reference point instead of the
        // collision centre.
        const VuVec d = target - rec->terr.centre + rec->terr.localOffset;
        VuVec v;
        if (!JumpVelocity(d, rec->jumpSlope, rec->gravity, &v))
            return;
        rec->terr.velocity = VuVec{v.x, v.y, v.z, rec->terr.velocity.w};
        // NewMove lifts a launched creature off the ground and leaves its arc alone. It doesn't
        // accept a landing until jumpTime, half a second from now, so contact at take-off can't
        // end the launch.
        rec->flags |= kLaunched;
        rec->jumpTime = GameSys.playTime + 0.5f;
        return;
    }
    if (rec->terr.onGround) {
        rec->jumpState = rec->jumpPhase = 0;
        rec->jumpTarget = nullptr;
        RequestJumpAnim(rec, 2);
    } else {
        RequestJumpAnim(rec, 1);
    }
}

// ---- Moving ----

void Creature::DefaultMove() {
    Creature *rec = this;
    const CreatureDef &def = *rec->def;
    TerrChar &t = rec->terr;
    const float dt = FrameTiming.dt;
    const bool flying = (rec->flags & kFlying) != 0;
    const bool alive = Alive(rec), zid = (rec->flags & kZidiruveding) != 0;
    int locked = 0;
    const float speed = MoveSpeedFor(rec, &locked);
    VuVec want = rec->moveDir * speed;
    if (!flying && alive && !zid && !t.onGround) {
        t.velocity.y += rec->gravity * dt;
        LimitFall(rec, &t.velocity);
    }
    // The vertical speed is its own target, so the easing in StepTerrain affects horizontal
    // movement and does not weaken gravity. For live fliers HoverTowards then replaces it.
    want.y = t.velocity.y;
    if (flying && alive && !zid) {
        float h;
        if (rec->ai.path_pos.flags & 1)
            h = rec->opponent ? rec->opponent->terr.centre.y : GroundHeight(rec) + rec->hoverHeight;
        else
            h = rec->ai.path_point.y;
        FlyHeight(rec, h);
        HoverTowards(rec, rec->flyHeight - t.centre.y, &want.y, SEEK_0_2, false);
    }
    StepTerrain(rec, want);

    if (!alive) {
        // For the first second after death the body turns towards its killer.
        if (rec->killer && GameSys.playTime - rec->deathTime < 1.0f) {
            const VuVec to = rec->killer->terr.centre - t.centre;
            rec->targetYaw = static_cast<int16_t>(YawOf(to.x, to.z));
            SeekYaw(rec, static_cast<uint16_t>(rec->targetYaw), Seek(SEEK_0_1));
        }
    } else if (!locked || flying) {
        // A locked walker keeps its heading, while a flier may still turn.
        if (rec->moveSpeed > 0.0f || rec->ai.face_target) {
            rec->lookYaw = static_cast<int16_t>(YawOf(rec->faceDir.x, rec->faceDir.z));
            const VuVec fwd = Unit(VuVec{-t.orientRows[2].x, 0.0f, -t.orientRows[2].z, 0.0f});
            const VuVec face = Unit(VuVec{rec->faceDir.x, 0.0f, rec->faceDir.z, 0.0f});
            const float lookCos =
                std::cos(static_cast<float>(def.LookAng) * (6.28318530718f / 65536.0f));
            // A standing creature leaves its body still while the facing lies within LookAng, so
            // the look joints alone cover the difference. LookAng uses the same angle units: 8192
            // is 45 degrees. Once it moves, the body follows every time.
            if (KovoDot(fwd, face) < lookCos || rec->moveSpeed > 0.0f)
                rec->targetYaw = rec->lookYaw;
        }
        const float rate = def.LookRate ? *def.LookRate : Seek(SEEK_0_1);
        // The turn really made is measured from the yaw, so the look joints give back exactly what
        // the body took over.
        const uint16_t before = rec->yaw;
        SeekYaw(rec, static_cast<uint16_t>(rec->targetYaw), rate);
        TurnLookJointsBack(rec, AngleDelta(rec->yaw, before));
    }
    OrientFromYaw(rec);
}

void Creature::DefaultMoveAnim() {
    const Creature *rec = this;
    const VuVec &v = rec->terr.velocity;
    // Judges by the velocity reached, not the speed asked for, so the legs match the ground
    // covered. The 0.1 margin keeps small variations above walking speed from switching to a run.
    const float s = std::sqrt(v.x * v.x + v.z * v.z);
    const float walk = rec->def ? rec->def->WalkSpeed : 0.0f;
    int kind;
    switch (ClassifyMove(rec, &v, s)) {
    case 1:
        kind = s > walk + 0.1f && SetHas(rec, CANIM_RUN) ? CANIM_RUN : CANIM_WALK;
        break;
    case 2:
        kind = s > walk + 0.1f && SetHas(rec, CANIM_RUN_BACKWARDS) ? CANIM_RUN_BACKWARDS
                                                                   : CANIM_WALK_BACKWARDS;
        break;
    case 3:
        kind = CANIM_STRAFE_LEFT;
        break;
    case 4:
        kind = CANIM_STRAFE_RIGHT;
        break;
    default:
        kind = CANIM_IDLE;
    }
    // A set without the wanted kind falls back to walking, and to idle if it cannot walk either.
    if (!SetHas(rec, kind))
        kind = SetHas(rec, CANIM_WALK) ? CANIM_WALK : CANIM_IDLE;
    CreatureMove.moveAnimKind = kind;
}

void Creature::FlyHeight(Creature *rec, float h) {
    float low, high;
    // Off the path the previous flyHeight stays in force.
    if (!SegmentBounds(rec, &low, &high))
        return;
    // hoverRate acts here as a minimum height above the ground; the higher of that and the
    // segment's floor is the lower limit.
    const float ground = GroundHeight(rec) + rec->hoverRate;
    rec->flyHeight = Clamp(h, low < ground ? ground : low, high);
}

// The result has two meanings. In mode 4 it is a height above the ground, otherwise a world
// height, and FlyingMove subtracts the matching quantity.
float Creature::CruiseHeight(Creature *rec, float h) {
    float low, high;
    if (!SegmentBounds(rec, &low, &high))
        return h;
    if (rec->moveMode != 4)
        return Clamp(h, low, high);
    TerrChar &t = rec->terr;
    rec->flags |= 1u << 6;
    float g = GroundHeight(rec) + t.extents.y;
    // Where the ground lies below the segment's floor, the floor stands in for it, and
    // heightAboveGround is rewritten to be measured from there.
    if (g < low) {
        if (t.heightAboveGround > 100.0f)
            rec->flags &= ~(1u << 6);
        t.heightAboveGround = t.centre.y - low;
        g = low;
    }
    // Keeps the creature under the ceiling: with g at 3 and the ceiling at 8, a request for 6
    // becomes 5. A request smaller than the collision half height is raised to it.
    const float r = h < high - g ? h : high - g;
    return h < t.extents.y ? t.extents.y : r;
}

void Creature::FlyingMove() {
    Creature *rec = this;
    TerrChar &t = rec->terr;
    const float dt = FrameTiming.dt;
    const bool alive = Alive(rec);
    const float speed = AnimLocked(rec) ? 0.0f : GroundSpeed(rec);
    VuVec want = rec->moveDir * speed;
    if (!alive && !t.onGround) {
        t.velocity.y += rec->gravity * dt;
        LimitFall(rec, &t.velocity);
    }
    want.y = t.velocity.y;
    float dh;
    if (rec->ai.path_pos.flags & 1) {
        // Must come before dh is worked out, as CruiseHeight may rewrite the heightAboveGround
        // that the next line reads.
        const float r = CruiseHeight(rec, rec->hoverHeight);
        dh = rec->moveMode == 4 ? r - t.heightAboveGround : r - t.centre.y;
    } else {
        dh = 2.0f * (rec->ai.path_point.y - t.centre.y);
    }
    // The dead are left to gravity; hovering would hold them up.
    if (alive)
        HoverTowards(rec, dh, &want.y, SEEK_0_2, false);
    StepTerrain(rec, want);
    PushBody(rec, &t.centre);
    if (!alive && GameSys.playTime - rec->deathTime < 1.0f && TheHero) {
        const VuVec to = TheHero->HeroRecord()->terr.centre - t.centre;
        SeekYaw(rec, YawOf(to.x, to.z), Seek(SEEK_0_1));
    }
    SeekYaw(rec, YawOf(rec->faceDir.x, rec->faceDir.z), Seek(SEEK_0_1));
    OrientFromYaw(rec);
}

void Creature::NewMove() {
    Creature *rec = this;
    TerrChar &t = rec->terr;
    const float dt = FrameTiming.dt;
    const bool flying = (rec->flags & kFlying) != 0;
    const bool alive = Alive(rec), zid = (rec->flags & kZidiruveding) != 0;
    const bool launched = (rec->flags & kLaunched) != 0;
    const bool locked = AnimLocked(rec);
    float speed =
        flying ? (rec->moveSpeed >= kWalkFrom ? rec->def->FlyingSpeed : 0.0f) : GroundSpeed(rec);
    if (rec->ai.speed_mode == 2)
        speed = rec->def->ChargeSpeed;
    if (locked)
        speed = 0.0f;
    // A small extra by id spreads out creatures that share a definition: id 64 moves 0.5 faster. A
    // speed of zero is left alone, so a standing or locked creature doesn't creep.
    if (speed > 0.0f)
        speed += static_cast<float>(rec->id) * (1.0f / 128.0f);
    // Done before the ground tests below, so friction and steering don't spoil the jump's
    // velocity.
    if (launched)
        t.onGround = t.stickToGround = 0;

    // Copies, because the rows are overwritten further down. The move direction, the facing error
    // and the velocity are all measured on these old axes.
    const VuVec ox = t.orientRows[0], oy = t.orientRows[1], oz = t.orientRows[2];
    const VuVec localMove{KovoDot(rec->moveDir, ox), KovoDot(rec->moveDir, oy),
                          KovoDot(rec->moveDir, oz), 0.0f};
    const int16_t a =
        static_cast<int16_t>(ZoAtan2Angle(-KovoDot(rec->faceDir, ox), -KovoDot(rec->faceDir, oz)));
    int16_t step = 0;
    if ((!locked || flying) && (rec->moveSpeed > 0.0f || rec->ai.face_target)) {
        const float limit = rec->def->TurnSpeed;
        // The rate that would close the whole error this frame, held within TurnSpeed and then
        // approached gradually, so turns start and stop softly.
        float wantRate = static_cast<float>(a) * FrameTiming.invDt;
        wantRate = wantRate > limit ? limit : wantRate < -limit ? -limit : wantRate;
        rec->turnRate += (wantRate - rec->turnRate) * Seek(SEEK_0_1);
        step = static_cast<int16_t>(rec->turnRate * dt);
        // Stops a turn from overshooting: with an error of 100 a step of 130 is cut to 100, and
        // the rate is zeroed so that it doesn't swing past next frame.
        if ((a >= 0 && step > a) || (a < 0 && step < a)) {
            rec->turnRate = 0.0f;
            step = a;
        }
    }
    // With terrain bit 33 set the body stands on the surface's own up direction; during a scripted
    // jump it returns to world up.
    const VuVec up = (t.flags & (1ull << 33)) && rec->jumpState == 0 ? t.up : VecUp;
    VuMtx rows = t.orient;
    VuVec x = Unit(KovoCross(up, oz));
    // If up is parallel to the old z axis the cross product vanishes, and the old x axis keeps the
    // frame valid.
    if (KovoLengthSq(x) == 0.0f)
        x = ox;
    const VuVec z = KovoCross(x, up);
    KovoSetRow(&rows, 0, x, ox.w);
    KovoSetRow(&rows, 1, VuVec{up.x, up.y, up.z, 0.0f}, oy.w);
    KovoSetRow(&rows, 2, z, oz.w);
    // The yaw is advanced by the same step as the matrix, because other code reads it as the
    // heading.
    ZoMtxPreRotateY(&rows, step);
    rec->yaw = static_cast<uint16_t>(rec->yaw + step);

    if (flying && alive && !zid) {
        float h;
        if (rec->ai.path_pos.flags & 1)
            h = (rec->opponent ? rec->opponent->terr.centre.y : GroundHeight(rec)) +
                rec->hoverHeight;
        else
            h = rec->ai.path_point.y;
        FlyHeight(rec, h);
        HoverTowards(rec, rec->flyHeight - t.centre.y, &t.velocity.y, SEEK_0_5, true);
    }
    // Gravity acts along up, so a creature on a wall is pulled towards the wall. Live fliers are
    // exempt.
    if (!(flying && alive))
        t.velocity = t.velocity + up * (rec->gravity * dt);
    if (flying || (t.onGround && !launched)) {
        VuVec local{KovoDot(t.velocity, ox), KovoDot(t.velocity, oy), KovoDot(t.velocity, oz),
                    0.0f};
        // Friction slows each horizontal axis by a fixed amount without crossing zero. At dt 0.01
        // it takes 0.1 off a walker and a hundredth of that off a flier.
        const float friction = 10.0f * dt * (flying ? 0.01f : 1.0f);
        for (float *c : {&local.x, &local.z})
            *c = *c > friction ? *c - friction : *c < -friction ? *c + friction : 0.0f;
        const VuVec target = localMove * speed;
        SeekVector(&local, &target, Seek(flying ? SEEK_0_5 : SEEK_0_1));
        const VuVec nx = KovoRow(rows, 0), ny = KovoRow(rows, 1), nz = KovoRow(rows, 2);
        // Velocity measured on the old axes is rebuilt on the new ones, so it turns together with
        // the body.
        t.velocity = nx * local.x + ny * local.y + nz * local.z;
    }
    LimitFall(rec, &t.velocity);
    for (int r = 0; r < 3; r++)
        t.orientRows[r] = KovoRow(rows, r);
    t.delta = t.velocity * dt + rec->rootMotion;
    t.delta.w = 0.0f;
    rec->rootMotion = VuVec{0, 0, 0, 0};
    TerrCharMove(&t, nullptr, nullptr);
    PushBody(rec, &t.centre);
    // A landing also needs fairly level ground; on a steeper slope the creature stays launched.
    if ((rec->flags & kLaunched) && GameSys.playTime > rec->jumpTime && t.onGround && t.up.y > 0.9f)
        rec->flags &= ~kLaunched;
}

void Creature::SulvaneMove() {
    if (moveMode == 4) {
        FlyingMove();
        return;
    }
    // Outside mode 4 the creature is a walker, and NewMove would otherwise skip gravity while the
    // flag was set.
    flags &= ~kFlying;
    NewMove();
}

void Creature::SulvaneMoveAnim() {
    if (!terr.onGround) {
        CreatureMove.moveAnimKind = CANIM_WALK;
        return;
    }
    const float rate = charInst ? charInst->rateIn[0] : 0.0f;
    // Compares the turn made in one frame, so the threshold depends on dt: at 0.01 the turning
    // animation starts at a rate of about 0.098.
    const int r = static_cast<int>(rate * FrameTiming.dt * 65536.0f);
    CreatureMove.moveAnimKind = (r < 0 ? -r : r) < 64 ? CANIM_RUN : CANIM_TURN_RIGHT;
}

void Creature::Move(Creature *rec) {
    // A creature placed this frame takes its new position without running its move function.
    if (rec->flags & kPlacedNow)
        SnapToPlacement(rec);
    else if (rec->def && rec->def->MoveFn)
        (rec->*(rec->def->MoveFn))();
    // Taken after the move, so that the look matrix and the draw matrix show this frame's
    // orientation.
    rec->lookMtx = rec->terr.orient;
    RebuildDraw(rec);
}

// ---- Look joints ----

void Creature::UpdateLookJoints(Creature *rec) {
    if (!rec->def)
        return;
    // The gap between where the creature looks and where its body points, wrapped the short way.
    const int16_t delta = AngleDelta(static_cast<uint16_t>(rec->lookYaw), rec->yaw);
    const float change = static_cast<float>(static_cast<int16_t>(delta - rec->lookDelta));
    rec->lookDelta = delta;
    const int n = rec->def->NumLookJoints < MAXLOOKJOINTS ? rec->def->NumLookJoints : MAXLOOKJOINTS;
    for (int i = 0; i < n; i++) {
        const CreatureLookJoint &j = rec->def->LookJoints[i];
        int16_t *a = rec->lookJointAngles[i];
        const float r1 = j.Rate1 ? *j.Rate1 : Seek(SEEK_0_1);
        const float r2 = j.Rate2 ? *j.Rate2 : Seek(SEEK_0_1);
        const float a1 = a[0], a2 = a[1];
        // The two angles work differently. The first adds up frame-to-frame changes in the gap;
        // the second eases towards a share of the whole gap. With a gap of 4000, Limit2 0.5, rate
        // 0.1 and the second angle at 0, it moves to 200.
        a[0] = static_cast<int16_t>(a1 + change * j.Limit1 * r1);
        a[1] = static_cast<int16_t>(a2 + (static_cast<float>(delta) * j.Limit2 - a2) * r2);
    }
}

// When the body turns, the joints unwind by the same amount, each in proportion to its own angle,
// so the gaze holds its direction. With positive limits, angles of 300 and 100 and a turn of 80
// become 240 and 80.
void Creature::TurnLookJointsBack(Creature *rec, int turn) {
    if (!rec->def || turn == 0)
        return;
    const int n = rec->def->NumLookJoints < MAXLOOKJOINTS ? rec->def->NumLookJoints : MAXLOOKJOINTS;
    float sum = 0.0f;
    for (int i = 0; i < n; i++)
        sum += std::fabs(static_cast<float>(rec->lookJointAngles[i][0]));
    // Joints that are all straight have nothing to give back, and the shares would divide by zero.
    if (!(sum > 0.0f))
        return;
    for (int i = 0; i < n; i++) {
        int16_t &a = rec->lookJointAngles[i][0];
        const float share = std::fabs(static_cast<float>(a)) / sum;
        const float sign = rec->def->LookJoints[i].Limit1 < 0.0f ? -1.0f : 1.0f;
        a = static_cast<int16_t>(static_cast<float>(a) - static_cast<float>(turn) * share * sign);
    }
}

// ---- Per-frame steps ----

void Creature::SyncAIPosition(Creature *rec) {
    const TerrChar &t = rec->terr;
    // Undoes the offset between the body's reference point and the collision centre, rotated with
    // the body. Both extents collapse to that one point.
    const VuVec o = -t.localOffset;
    const VuVec p = KovoRowTimes(VuVec{o.x, o.y, o.z, 1.0f}, t.orient) + t.centre;
    const ZoVec at{p.x, p.y, p.z};
    rec->aiBody.position = rec->aiBody.extent_low = rec->aiBody.extent_high = at;
    rec->ai.position = at;
    rec->aiBody.yaw = rec->yaw;
}

void Creature::SyncPlayerRecord(Creature *rec) {
    if (AILevelData *level = Creatures.level)
        AISysPathSearch(level, &rec->aiBody, &rec->ai, 255, rec->aiBody.on_ground);
    SyncAIPosition(rec);
    if (TheTargetManager)
        TheTargetManager->AddTarget(&rec->owner);
}

// Needs a definition with a CharDef, which SyncModel checks first. On failure charInst stays null,
// so UpdateAI and Update skip the creature and SyncModel tries again on its next call.
bool Creature::CreateCharInst(Creature *rec) {
    CHARINST *inst = charbaseCreateInstance(rec->def->CharDef);
    if (!inst)
        return false;
    rec->charInst = inst;
    inst->rootCb = AccumulateRootMotion;
    inst->rootCbData = rec;
    inst->poiData = rec; // the marks' handlers act on the creature
    RequestAnimKind(rec, rec->animSet, CANIM_IDLE, 0, -1, 0.5f);
    return true;
}

// Turns the root bone's travel into movement of the creature. Each of the two blended layers keeps
// its own last position, time and animation, and the deltas are mixed by the blend weight.
void Creature::AccumulateRootMotion(CHARINST *inst, const VuMtx *rootIn, void *data) {
    Creature *rec = static_cast<Creature *>(data);
    VuMtx *root = const_cast<VuMtx *>(rootIn);
    if (!rec || !root)
        return;
    const VuVec now{root->m[3][0], root->m[3][1], root->m[3][2], 1};
    const CHARANIMSTATE *layers[2] = {&inst->cur, &inst->next};
    VuVec *refs[2] = {&rec->rootRefA, &rec->rootRefB};
    float *times[2] = {&rec->rootTimeA, &rec->rootTimeB};
    int32_t *anims[2] = {&rec->rootAnimA, &rec->rootAnimB};
    ZoVec delta[2] = {};
    for (int l = 0; l < 2; l++) {
        const CHARANIMSTATE &s = *layers[l];
        if (s.group < 0 || !s.entry || !(s.entry->flags & CHARANIM_TRACKROOT)) {
            *times[l] = FLT_MAX;
            continue;
        }
        // A new animation or a loop back to the start resets the reference; otherwise the jump
        // from last to first frame would throw the creature backwards.
        if (s.group != *anims[l] || s.time < *times[l]) {
            *refs[l] = now;
            *anims[l] = s.group;
        }
        const ZoVec local{now.x - refs[l]->x, 0, now.z - refs[l]->z};
        *refs[l] = now;
        *times[l] = s.time;
        ZoVecMtxRotate(&delta[l], &local, &inst->matrix);
        delta[l].y = 0;
    }
    // The travel is taken out of the pose, since the collision move will apply it; left in, the
    // model would move twice. The position was read above, before this.
    root->m[3][0] = 0;
    root->m[3][2] = 0;
    const float w = inst->next.group >= 0 ? inst->blend : 0.0f;
    // With weight 0.25 and deltas of 4 and 8 on an axis the result is 5. It replaces the old
    // value, and the move functions zero it after use.
    rec->rootMotion =
        VuVec{delta[1].x * w + delta[0].x * (1 - w), 0, delta[1].z * w + delta[0].z * (1 - w), 0};
}

void Creature::SyncModel(Creature *rec) {
    if (!rec->charInst && rec->def && rec->def->CharDef && !CreateCharInst(rec))
        return;
    TerrCharUpdateUp(&rec->terr);
    SyncAIPosition(rec);
    // The request is consumed: unless ComputeMoveRequest fills it again, the creature stands.
    rec->moveDir = VuVec{0, 0, 0, 1};
    rec->moveSpeed = 0.0f;
    rec->attackTriggers = 0;
    rec->flags &= ~((1u << 0) | (1u << 5));
    RebuildDraw(rec);
    if (rec->zidiruvedion != 0.0f) {
        // The sign picks the strength and the amplitude comes out positive: 0.4 gives 0.1, and
        // -0.5 gives 0.05. The shake goes on the freshly rebuilt draw matrix, so it doesn't add up
        // or disturb collision.
        const float amp = rec->zidiruvedion * (rec->zidiruvedion > 0.0f ? 0.25f : -0.1f);
        rec->shakeOffset =
            ZoVec{RandFloatRange(-amp, amp), RandFloatRange(-amp, amp), RandFloatRange(-amp, amp)};
        rec->drawMtx.m[3][0] += rec->shakeOffset.x;
        rec->drawMtx.m[3][1] += rec->shakeOffset.y;
        rec->drawMtx.m[3][2] += rec->shakeOffset.z;
    }
    UpdateMirror(rec);
    if (rec->flags & (1u << 1))
        rec->terr.flags |= 1ull << 32;
    else
        rec->terr.flags &= ~(1ull << 32);
    UpdateHealthBar(rec);
}

void Creature::UpdateTargetNode(Creature *rec) {
    if (!(rec->flags & (1u << 2))) {
        rec->targetNode = nullptr;
        return;
    }
    // A chosen node is kept until its bit 1 is cleared; then another is picked in the same call.
    if (rec->targetNode && !(rec->targetNode->node_flags & (1u << 1)))
        rec->targetNode = nullptr;
    if (!rec->targetNode)
        rec->targetNode = PickTargetNode(rec);
}

// Gathers up to four of the nearest marked nodes, sorted by distance, and returns one at random.
// Returns null when none qualifies.
AIPathNode *Creature::PickTargetNode(Creature *rec) {
    const AILevelData *level = Creatures.level;
    if (!level || !level->network)
        return nullptr;
    AIPathNode *near[4];
    float nearD[4];
    int n = 0;
    const AIPathNetwork &net = *level->network;
    const VuVec &c = rec->terr.centre;
    for (int p = 0; p < net.num_paths; p++) {
        AIPath *path = net.paths[p];
        if (!path)
            continue;
        for (int i = 0; i < path->num_nodes; i++) {
            AIPathNode &node = path->nodes[i];
            if (!(node.node_flags & (1u << 1)))
                continue;
            // Route 255 means no restriction. Otherwise the path must have that route and the node
            // must belong to it, 255 in node_member marking one that doesn't.
            const int route = rec->ai.route;
            if (route != 255 && (route >= path->num_routes || !path->routes ||
                                 path->routes[route].node_member[i] == 255))
                continue;
            const float dx = node.pos.x - c.x, dy = node.pos.y - c.y, dz = node.pos.z - c.z;
            const float d = dx * dx + dy * dy + dz * dz;
            // Insertion from the end. When the list is full, at starts one past it, so the
            // farthest entry is overwritten by the shift and a node farther than all four is
            // discarded.
            int at = n < 4 ? n++ : 4;
            while (at > 0 && nearD[at - 1] > d) {
                if (at < 4) {
                    near[at] = near[at - 1];
                    nearD[at] = nearD[at - 1];
                }
                at--;
            }
            if (at < 4) {
                near[at] = &node;
                nearD[at] = d;
            }
        }
    }
    // The unsigned casts keep the index from going negative when the random number is.
    return n ? near[static_cast<unsigned>(ZoRandInt()) % static_cast<unsigned>(n)] : nullptr;
}

void Creature::UpdateAI(Creature *rec) {
    if (!rec->charInst && rec->def && rec->def->CharDef)
        return;
    // Comes before the early return, so an inactive creature is still taken out of the collision
    // scene and a dead, active one stays in it.
    if (rec->aiBody.flags & CREATURE_AI_ACTIVE)
        TerrCharAddToScene(&rec->terr);
    else
        TerrCharRemoveFromScene(&rec->terr);
    if (!Active(rec) || !Alive(rec))
        return;
    if (Creatures.level)
        AISysCreatureUpdate(Creatures.level, &rec->aiBody, &rec->ai, 1, 1, 1, FrameTiming.dt);
    UpdateTargetNode(rec);
    ChooseOpponent(rec);
    rec->timeOffPath = (rec->ai.path_pos.flags & 1) ? 0.0f : rec->timeOffPath + FrameTiming.dt;
    // Held as the player's target, and fired at.
    if (const HeroInterface *h = TheHero; h && h->HeroLockTarget() == &rec->owner) {
        rec->timeAimed = GameSys.playTime;
        if (h->HeroFireRequest())
            rec->timeTargeted = GameSys.playTime;
    }
}

void Creature::UpdateVisibility(Creature *rec) {
    // Visible is the default: with no scene or no known room the creature is still animated.
    rec->onScreen = 1;
    ZoGScn *scene = Level.record.scene;
    if (!scene)
        return;
    if (!(rec->aiBody.flags & AIBODY_KEEP_CNX))
        rec->room = ZoPortalFindRoom(scene, &rec->aiBody.position);
    if (rec->room >= 0 &&
        !ZoPortalSphereVisible(scene, &rec->aiBody.position, rec->room, rec->aiBody.radius))
        rec->onScreen = 0;
    if (rec->onScreen)
        Creatures.onScreenCount++;
}

void Creature::UpdateGlass(Creature *rec) {
    const float now = GameSys.playTime, dt = FrameTiming.dt;
    // Until the block time has passed, the glass flag is cleared each frame and any glass already
    // showing fades out.
    if (now < rec->glassBlockTime)
        rec->flags &= ~(1u << 9);
    const float fadeTime = rec->def ? rec->def->GlassFadeTime : 0.0f;
    // With dt 0.02 and a fade time of 0.5 the step is 0.04, or 25 frames in all. Without a fade
    // time the change takes one frame.
    const float step = fadeTime > 0.0f ? dt / fadeTime : 1.0f;
    if (rec->flags & (1u << 9)) {
        if (!rec->glassMtl) {
            if (!TheCreatureManager)
                return;
            rec->glassMtl = CreatureManager::TakeGlassMaterial(TheCreatureManager);
            // No material was to be had, so the fade waits and the request is repeated next frame.
            if (!rec->glassMtl)
                return;
            rec->glassFade = 0.0f;
        }
        if (rec->glassFade < 1.0f)
            rec->glassFade = std::fmin(1.0f, rec->glassFade + step);
    } else if (rec->glassFade > 0.0f) {
        rec->glassFade -= step;
        if (rec->glassFade <= 0.0f) {
            // The material is held through the whole fade-out and given back once nothing of it
            // shows.
            if (TheCreatureManager && rec->glassMtl)
                CreatureManager::ReturnGlassMaterial(TheCreatureManager, rec->glassMtl);
            rec->glassMtl = nullptr;
            rec->glassFade = 0.0f;
        }
    }
}

void Creature::UpdateAnimation(Creature *rec) {
    if (!Alive(rec))
        AnimRequestListAdd(&rec->animRequests, 1, 0, rec->deathAnim, 2, 4, 0.5f);
    if (!(rec->flags & kZidiruveding)) {
        int kind = CANIM_IDLE;
        if (!(rec->flags & kPlacedNow) && rec->jumpState == 0 && rec->def && rec->def->MoveAnimFn) {
            // Marks that no choice was made; a MoveAnimFn that leaves it alone gets the idle
            // animation.
            CreatureMove.moveAnimKind = -1;
            (rec->*(rec->def->MoveAnimFn))();
            kind = CreatureMove.moveAnimKind < 0 ? CANIM_IDLE : CreatureMove.moveAnimKind;
        }
        RequestAnimKind(rec, rec->animSet, kind, 0, -1, 0.5f);
    } else {
        RequestAnimKind(rec, 0, CANIM_ZIDIRUVEDION, 2, 4, 0.5f);
    }
    AnimRequestListApply(rec);
    if (CHARINST *inst = rec->charInst) {
        // Set before the update, because AccumulateRootMotion rotates the root's travel by this
        // matrix.
        inst->matrix = rec->drawMtx;
        charbaseUpdate(inst, FrameTiming.dt);
    }
    // A temporary animation set lasts for one animation update, then the former one returns.
    if (rec->prevAnimSet >= 0) {
        rec->animSet = rec->prevAnimSet;
        rec->prevAnimSet = -1;
    }
    rec->moveFlags &= ~(1ull << 1);
}

void Creature::Update(Creature *rec) {
    if ((!rec->charInst && rec->def && rec->def->CharDef) || !Active(rec))
        return;
    // The order matters: the dodge needs the move direction, the jump must set its velocity before
    // Move uses it, and the animation choice reads the velocity that Move leaves.
    ComputeMoveRequest(rec);
    StartDodgeJump(rec);
    UpdateScriptedJump(rec);
    UpdateAttackRequests(rec);
    FireAttackSlots(rec);
    Move(rec);
    UpdateLookJoints(rec);
    UpdateVisibility(rec);
    UpdateGlass(rec);
    UpdateZidiruvedion(rec);
    if (rec->onScreen)
        UpdateAnimation(rec);
    if (Alive(rec)) {
        // A creature that is more than half turned to glass can't be targeted; at a fade of 0.5 or
        // more the target flag is removed.
        const bool clear = !(rec->flags & (1u << 9)) || rec->glassFade < 0.5f;
        if ((rec->flags & CREATURE_TARGETABLE) && clear)
            rec->owner.flags |= 1u << 1;
        else
            rec->owner.flags &= ~(1u << 1);
        if (TheTargetManager)
            TheTargetManager->AddTarget(&rec->owner);
    }
    // Speed actually achieved, collisions included, and smoothed. It is measured before
    // TerrCharEndFrame closes the frame.
    const VuVec step = (rec->terr.centre - rec->terr.prevCentre) * FrameTiming.invDt;
    SeekVector(&rec->smoothVel, &step, Seek(SEEK_0_1));
    // Has to follow Move and UpdateAnimation, which both test the placed flag.
    AgePlacedFlag(rec);
    Mutter(rec);
    TerrCharEndFrame(&rec->terr);
}

void Creature::Mutter(Creature *rec) {
    const float now = GameSys.playTime;
    if (now <= rec->nextMutterTime)
        return;
    if (rec->def && rec->def->MutterSfx >= 0)
        Audio_PlaySfx(rec->def->MutterSfx, &rec->terr.centre);
    const float t = rec->opponent ? kMutterWithOpponent : kMutterAlone;
    // The wait is between one and two times the base: 5 to 10 seconds alone, 3 to 6 with an
    // opponent. It restarts even if the definition has no sound.
    rec->nextMutterTime = now + t + RandFloat01() * t;
}

void Creature::AgePlacedFlag(Creature *rec) {
    // Bit 22 moves to bit 23 and whatever was in 23 is dropped, so the flags tell placed this
    // frame from placed the frame before.
    rec->flags = (rec->flags & ~(1u << 23)) | ((rec->flags & kPlacedNow) << 1);
    rec->flags &= ~kPlacedNow;
}
