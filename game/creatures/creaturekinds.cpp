// Creature kinds: the attack, move and move-animation functions that a
// definition names beyond the creature's own behaviour.
#include <cmath>

#include "GameAI.h"
#include "creature.h"
#include "hero.h"
#include "game/framework/bulletdef.h"
#include "game/framework/debugdraw.h"
#include "game/framework/gamesys.h"
#include "game/framework/spline.h"
#include "game/framework/support.h"
#include "game/world/levelworld.h"
#include "game/world/terrchar.h"
#include "game/world/combat.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zotrig.h"

namespace {

// Bits 33 and 34 need the 64-bit constants; a plain int shift could not reach them.
constexpr uint64_t kOnWalls = 1ull << 33, kOnSplines = 1ull << 34;
constexpr float kDeadGravity = -19.6f;

// A zero vector gives zero instead of dividing by zero. Several callers rely on that and test the
// result's length to learn that there was no direction.
VuVec Unit(const VuVec &v) {
    const float len = std::sqrt(KovoLengthSq(v));
    return len > 0.0f ? VuVec{v.x / len, v.y / len, v.z / len, 0.0f} : VuVec{0, 0, 0, 0};
}

float Seek(int rate) {
    return FrameTiming.seek[rate];
}

// A negative entry in the table means the set lacks that animation. A missing definition or an
// index out of range counts as lacking it too.
bool SetHas(const Creature *c, int kind) {
    if (!c->def || c->animSet < 0 || c->animSet >= CREATURE_ANIM_SETS || kind < 0 ||
        kind >= CREATURE_ANIM_KINDS)
        return false;
    return c->def->Anims[c->animSet][kind] >= 0;
}

// Does nothing without a bullet firer. The creature's owner record goes along as the shooter.
void Fire(Creature *rec, int bullet, const VuVec &from, const VuVec &dir, int harmless) {
    if (TheBulletFirer)
        TheBulletFirer->FireBullet(bullet, &from, &dir, &rec->owner, nullptr, harmless, 0.0f, 0.0f);
}

// Checked against both the loaded count and the table's size; null for any other id.
const BulletDef *Bullet(int id) {
    return id >= 0 && id < BulletDefs.count && id < MAX_BULLET_DEFS ? &BulletDefs.defs[id]
                                                                    : nullptr;
}

// The forward shot with the opponent's vertical aim and a jitter.
void ForwardShot(Creature *rec, CreatureAttackState *state, int bullet, int harmless,
                 float jitter) {
    // Only the vertical part comes from the opponent. The heading stays the creature's own, so an
    // opponent off to the side is not aimed at.
    VuVec d = Creature::Forward(rec);
    if (const Creature *o = rec->opponent) {
        const VuVec to = o->terr.centre - rec->terr.centre;
        if (KovoLengthSq(to) > 0.0f)
            d.y = Unit(to).y;
    }
    // Maps the random 0 to 1 onto -1 to 1, so a jitter of 0.1 shifts each axis by at most 0.1.
    d.x += jitter * (2.0f * RandFloat01() - 1.0f);
    d.y += jitter * (2.0f * RandFloat01() - 1.0f);
    d.z += jitter * (2.0f * RandFloat01() - 1.0f);
    // The changes above altered the length, so the direction is made a unit vector again.
    Fire(rec, bullet, state->firePos, Unit(d), harmless);
    rec->shotsFired++;
}

// Both parts are negated because a creature faces along its negative z row, the same convention
// OrientFromYaw builds. The mask keeps the result in 0 to 65535.
int YawOf(float x, float z) {
    return ZoAtan2Angle(-x, -z) & 0xffff;
}

// A full turn is 65536 units. A yaw of 16384 is a quarter turn: sn is 1 and cs 0, so the x row
// becomes (0, 0, -1) and the z row (1, 0, 0). The rows' w values are carried over.
void OrientFromYaw(Creature *c) {
    const float a = static_cast<float>(c->yaw) * (6.28318530718f / 65536.0f);
    const float sn = std::sin(a), cs = std::cos(a);
    VuVec *r = c->terr.orientRows;
    r[0] = VuVec{cs, 0.0f, -sn, r[0].w};
    r[1] = VuVec{0.0f, 1.0f, 0.0f, r[1].w};
    r[2] = VuVec{sn, 0.0f, cs, r[2].w};
}

// The seek works on signed 16-bit angles and the casts keep the bits: a yaw of 40000 goes in as
// -25536 and, unchanged, would come back as 40000.
void SeekYawTo(Creature *c, int target) {
    int16_t yaw = static_cast<int16_t>(c->yaw);
    SeekAngle16(&yaw, static_cast<int16_t>(target), Seek(SEEK_0_1));
    c->yaw = static_cast<uint16_t>(yaw);
}

// The boss on its spline: its move goal gives the flight's start and end
// (each when non-zero) and holds it while its height is above 0; it flies
// under its gravity until the flight's time is up, then stops and falls,
// always facing away from the nearest point of the centre spline.
void YastrelSplineFlight(Creature *rec) {
    // This record is shared, not per creature. It keeps the start, end and elapsed time between
    // frames, so a goal of 0 leaves the earlier values in force.
    CreatureMoveState &m = CreatureMove;
    TerrChar &t = rec->terr;
    const ZoVec &goal = rec->ai.goal_target_pos;
    if (goal.x != 0.0f)
        m.yastrelStart = goal.x;
    if (goal.z != 0.0f)
        m.yastrelEnd = goal.z;
    const bool held = goal.y > 0.0f;
    const VuVec up{0.0f, 1.0f, 0.0f, 0.0f};
    const VuVec &lo = t.localOffset;
    // Takes the local offset, turned by the creature's rows, back off the centre. The spline is
    // searched from this point, as it was before this frame's step.
    VuVec anchor =
        t.centre - t.orientRows[0] * lo.x - t.orientRows[1] * lo.y - t.orientRows[2] * lo.z;
    anchor.w = 1.0f;
    VuVec centre = t.centre;
    // Holding keeps the clock at 0, so the flight starts when the goal's height drops. With start
    // 2 and end 5 it lasts 3 seconds: velocity is stepped first and the position then uses the new
    // velocity. After that the velocity is zeroed on each call.
    if (held) {
        m.yastrelElapsed = 0.0f;
    } else if (m.yastrelEnd - m.yastrelStart <= m.yastrelElapsed) {
        rec->gravity = kDeadGravity;
        t.velocity = VuVec{0.0f, 0.0f, 0.0f, t.velocity.w};
    } else {
        const float dt = FrameTiming.dt;
        t.velocity = t.velocity + up * (rec->gravity * dt);
        m.yastrelElapsed += dt;
        centre = centre + t.velocity * dt;
        centre.w = 1.0f;
    }
    VuVec z{0.0f, 0.0f, 1.0f, 0.0f}; // without the centre spline
    RuntimeSpline *hub = nullptr;
    // All of this must hold before the spline is read; otherwise z keeps the world axis set above.
    if (TheGameAI && GameAIFindSplines(TheGameAI, "spathYastrelCentre", &hub, 1) == 1 && hub &&
        hub->segments && hub->count > 1) {
        VuVec nearest{};
        SplineGetPosAtParam(hub, &nearest, 0, SplineGetParam(hub, &anchor));
        const VuVec away = Unit(anchor - nearest);
        if (KovoLengthSq(away) > 0.0f)
            z = away;
    }
    // If z points straight up or down, the cross product is zero and the world x axis stands in,
    // which is still at right angles to z.
    VuVec x = Unit(KovoCross(up, z));
    if (KovoLengthSq(x) == 0.0f)
        x = VuVec{1.0f, 0.0f, 0.0f, 0.0f};
    // z and x are unit vectors at right angles here, so y needs no normalising.
    const VuVec y = KovoCross(z, x);
    VuMtx frame{};
    const VuVec rows[3] = {x, y, z};
    for (int r = 0; r < 3; r++) {
        frame.m[r][0] = rows[r].x;
        frame.m[r][1] = rows[r].y;
        frame.m[r][2] = rows[r].z;
        frame.m[r][3] = 0.0f;
    }
    frame.m[3][0] = centre.x;
    frame.m[3][1] = centre.y;
    frame.m[3][2] = centre.z;
    frame.m[3][3] = 1.0f;
    // The terrain record and the rigid body get the same frame, so collision stays with the
    // creature.
    TerrCharSetMatrix(&t, &frame, 1);
    if (RigidBody *body = rec->body) {
        body->SetTransform(frame);
        body->UpdateTransform();
    }
}

} // namespace

// The same shot as GerruxDunRapidAttack with ten times the scatter.
void Creature::VenomAttack(CreatureAttackState *state, int bullet, uint16_t, int harmless, float) {
    ForwardShot(this, state, bullet, harmless, 0.1f);
}

void Creature::GerruxDunRapidAttack(CreatureAttackState *state, int bullet, uint16_t, int harmless,
                                    float) {
    ForwardShot(this, state, bullet, harmless, 0.01f);
}

void Creature::BrenmothSpinnerAttack(CreatureAttackState *state, int bullet, uint16_t, int harmless,
                                     float) {
    const VuVec forward = Forward(this);
    const Creature *o = opponent;
    const VuVec t = o ? o->terr.centre - terr.centre : VuVec{0, 0, 0, 0};
    const BulletDef *b = Bullet(bullet);
    const VuVec up{0.0f, 1.0f, 0.0f, 0.0f};
    // Horizontal and across the line to the opponent. It comes out zero when that line is vertical
    // or has no length, which the test below catches.
    const VuVec side = Unit(KovoCross(up, t));
    // Forward without an opponent apart from it, right above or below it (no
    // side), or with a bullet that does not fly.
    if (!o || !(KovoLengthSq(t) > 1.42e-14f) || KovoLengthSq(side) == 0.0f || !b ||
        !(b->Speed > 0.0f)) {
        Fire(this, bullet, state->firePos, forward, harmless);
        shotsFired++;
        return;
    }
    // With side this spans the plane across the line of fire, so the scatter of up to 1.5 units
    // along each moves the aim sideways and up or down, not nearer or farther.
    const VuVec lift = Unit(KovoCross(t, side));
    const VuVec aim = o->terr.centre + side * (1.5f * (2.0f * RandFloat01() - 1.0f)) +
                      lift * (1.5f * (2.0f * RandFloat01() - 1.0f));
    VuVec d = aim - terr.centre;
    // T is the time to cover the horizontal distance. d.y becomes the climb rate for that time,
    // with gravity's share taken off, times T to match d.x and d.z. For a level target with h 20,
    // s 10 and g -10, T is 2 and d.y is (0 + 10) * 2 = 20, an aim above the target. With h 0, d
    // becomes zero and the shot goes forward.
    const float s = b->Speed, g = b->Gravity;
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    const float T = h / s;
    d.y = (d.y / (T + FrameTiming.dt) - g * T / 2.0f) * T;
    const VuVec dir = KovoLengthSq(d) > 0.0f ? Unit(d) : forward;
    Fire(this, bullet, state->firePos, dir, harmless);
    shotsFired++;
}

void Creature::MordeshSlamAttack(CreatureAttackState *state, int bullet, uint16_t, int harmless,
                                 float) {
    // Starts 5 units above the slot's fire position and goes straight down, whatever the opponent
    // does.
    const VuVec from{state->firePos.x, state->firePos.y + 5.0f, state->firePos.z, 1.0f};
    Fire(this, bullet, from, VuVec{0.0f, -1.0f, 0.0f, 0.0f}, harmless);
}

void Creature::OstruneRayAttack(CreatureAttackState *state, int bullet, uint16_t, int harmless,
                                float) {
    // The state passed in is matched to one of the creature's own slots by its exact fire
    // position, so it must carry an unaltered copy. The first match wins; without one nothing is
    // fired.
    const CreatureAttackState *slot = nullptr;
    for (const CreatureAttackState &s : attackState)
        if (s.firePos.x == state->firePos.x && s.firePos.y == state->firePos.y &&
            s.firePos.z == state->firePos.z) {
            slot = &s;
            break;
        }
    if (!slot)
        return;
    VuVec d = state->firePos - slot->sourcePos;
    if (const Creature *o = opponent) {
        VuVec at = o->terr.centre;
        // For the hero, the aim is at a position from his past rather than the present one, so he
        // can outrun the ray.
        if (TheHero && o == TheHero->HeroRecord())
            TheHero->HeroPastPosition(1.0f, &at);
        const VuVec toward = Unit(VuVec{at.x - state->firePos.x, 0.0f, at.z - state->firePos.z, 0});
        const VuVec along = Unit(VuVec{d.x, 0.0f, d.z, 0.0f});
        // Compared on the ground plane: 0.98 is about 11 degrees. Within that the ray tilts to the
        // opponent's height; its heading still follows the slot's own line.
        if (KovoDot(toward, along) > 0.98f)
            d.y = (at.y - state->firePos.y) + 0.5f * o->owner.verticalScale;
    }
    if (KovoLengthSq(d) == 0.0f)
        return; // no line to fire along
    Fire(this, bullet, state->firePos, Unit(d), harmless);
    shotsFired++;
}

// Picks speed and gravity direction, steps the velocity, moves through TerrCharMove, and then
// turns the creature. Needs a definition, which is read without a test.
void Creature::ThrenixMove() {
    TerrChar &t = terr;
    const CreatureDef &d = *def;
    const float dt = FrameTiming.dt;
    // On the ground, gravity acts along the surface normal, so the creature is pulled to the wall
    // or slope it stands on and not straight down.
    if (t.onGround) {
        t.firstNormal = Unit(t.firstNormal);
        gravityDir = t.firstNormal;
    } else {
        gravityDir = t.up;
    }
    // A moveSpeed of 0.7 runs, 0.5 walks and 0.1 stands. Speed mode 2 then overrides all three,
    // and the animation lock below overrides that.
    float speed = moveSpeed >= 0.65f ? d.RunSpeed : moveSpeed >= 0.15f ? d.WalkSpeed : 0.0f;
    if (ai.speed_mode == 2)
        speed = d.ChargeSpeed;
    int locked = 0;
    // Called for the lock alone; the speed it returns is not used.
    MoveSpeedFor(this, &locked);
    if (locked)
        speed = 0.0f;
    VuVec want = moveDir * speed;
    if (aiBody.dead)
        gravity = kDeadGravity;
    t.velocity = t.velocity + gravityDir * (gravity * dt);
    // A maxFallSpeed of 0 means no limit.
    if (maxFallSpeed > 0.0f && t.velocity.y < -maxFallSpeed)
        t.velocity.y = -maxFallSpeed;
    const bool onSurface = (t.flags & (kOnWalls | kOnSplines)) != 0;
    // Off walls and splines the fall speed is made its own target, so the seek below steers the
    // horizontal part and does not brake the fall.
    if (!onSurface)
        want.y = t.velocity.y;
    SeekVector(&t.velocity, &want, Seek(SEEK_0_1));
    t.delta = t.velocity * dt + rootMotion;
    t.delta.w = 0.0f;
    // Root motion is used once; left in place it would be added again next frame.
    rootMotion = VuVec{0, 0, 0, 0};
    TerrCharMove(&t, nullptr, nullptr);
    // For the first second after death the creature turns to the hero; later the ordinary rule
    // applies.
    if (aiBody.dead && GameSys.playTime - deathTime < 1.0f && TheHero) {
        const VuVec to = TheHero->HeroRecord()->terr.centre - t.centre;
        SeekYawTo(this, YawOf(to.x, to.z));
    } else if (moveSpeed > 0.0f || ai.face_target) {
        SeekYawTo(this, YawOf(faceDir.x, faceDir.z));
    }
    if (onSurface) {
        const VuVec up = Unit(t.up);
        VuVec z = Unit(VuVec{-moveDir.x, -moveDir.y, -moveDir.z, 0.0f});
        // Standing still gives no direction, so the last z row is kept.
        if (KovoLengthSq(z) == 0.0f)
            z = t.orientRows[2];
        const VuVec x = Unit(KovoCross(up, z));
        // If z lies along up there is no x, and the old rows stay rather than becoming degenerate.
        if (KovoLengthSq(x) > 0.0f) {
            // Squares z up again: the move direction need not lie in the surface, but the row must
            // be at right angles to up.
            const VuVec zz = KovoCross(x, up);
            t.orientRows[0] = VuVec{x.x, x.y, x.z, t.orientRows[0].w};
            t.orientRows[1] = VuVec{up.x, up.y, up.z, t.orientRows[1].w};
            t.orientRows[2] = VuVec{zz.x, zz.y, zz.z, t.orientRows[2].w};
        }
        // Colours: red, green, blue and white, red in the lowest byte.
        const uint32_t colours[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
        const VuVec axes[4] = {t.orientRows[0], t.orientRows[1], t.orientRows[2], t.velocity};
        for (int i = 0; i < 4; i++)
            DebugDrawLineRel(&t.centre, &axes[i], colours[i], 0, 0, 1000.0f);
    } else {
        OrientFromYaw(this);
    }
}

void Creature::SkarelDunMove() {}

void Creature::YastrelMove() {
    // Pickups drop on damage while no vortex can be broken.
    if (TheLevelWorld) {
        // Set or cleared on every call, so the flag follows the vortex from frame to frame.
        if (TheLevelWorld->BossVortexBreakable())
            flags &= ~CREATURE_DROPS_ON_DAMAGE;
        else
            flags |= CREATURE_DROPS_ON_DAMAGE;
    }
    // The invulnerable mark would also go to the target's flag bit 46, but
    // the target's flag word has 32 bits.
    if (!(terr.flags & kOnWalls)) {
        DefaultMove();
        return;
    }
    // This path places the creature by matrix and does not go through DefaultMove.
    YastrelSplineFlight(this);
}

void Creature::ThrenixMoveAnim() {
    const VuVec &v = terr.velocity;
    const float speed = std::sqrt(KovoLengthSq(v));
    int cls = ClassifyMove(this, &v, speed);
    // Needs both bits, whereas ThrenixMove treats either one as being on a surface. The class is
    // then forward, whatever the velocity's direction.
    if ((terr.flags & (kOnWalls | kOnSplines)) == (kOnWalls | kOnSplines))
        cls = 1;
    // Without a definition walk is 0, but SetHas is then false too, so a walk is chosen and not a
    // run.
    const float walk = def ? def->WalkSpeed : 0.0f;
    int kind = -1;
    // Running needs both a speed above the walk speed and the animation in the current set;
    // otherwise it falls back to the walk. An unknown class leaves -1, no animation.
    switch (cls) {
    case 1:
        kind = speed > walk && SetHas(this, CANIM_RUN) ? CANIM_RUN : CANIM_WALK;
        break;
    case 2:
        kind = speed > walk && SetHas(this, CANIM_RUN_BACKWARDS) ? CANIM_RUN_BACKWARDS
                                                                 : CANIM_WALK_BACKWARDS;
        break;
    case 3:
        kind = CANIM_STRAFE_LEFT;
        break;
    case 4:
        kind = CANIM_STRAFE_RIGHT;
        break;
    default:
        break;
    }
    CreatureMove.moveAnimKind = kind;
}

void Creature::WexmarDunMoveAnim() {
    CreatureMove.moveAnimKind = CANIM_WALK;
}

// A moveSpeed of 0.05 or less is idle whatever the mode, as is a mode other than 1 or 2.
void Creature::SkarelDunMoveAnim() {
    int kind = CANIM_IDLE;
    if (moveSpeed > 0.05f)
        kind = moveMode == 1 ? CANIM_WALK : moveMode == 2 ? CANIM_RUN : CANIM_IDLE;
    CreatureMove.moveAnimKind = kind;
}

void Creature::YastrelMoveAnim() {
    int kind = CANIM_IDLE;
    if (moveFlags & (1ull << 1)) {
        const VuVec flat{moveDir.x, 0.0f, moveDir.z, 0.0f};
        // The sign tells which side of the x row the movement lies on; exactly 0 counts as right.
        kind = KovoDot(flat, terr.orientRows[0]) > 0.0f ? CANIM_STRAFE_LEFT : CANIM_STRAFE_RIGHT;
    }
    CreatureMove.moveAnimKind = kind;
}
