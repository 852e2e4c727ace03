// The weapon manager. Bullets live in a fixed pool searched in order; each
// frame a live bullet makes one move (a ray, a few sphere casts for a falling
// one, or none for a thrown sword), tests the targets along it, and either
// flies on, bounces, or detonates a little short of what it hit. Nothing is
// allocated while playing.
#include "WeaponManager.h"

#include <cmath>

#include "FPSPlayer.h"
#include "SceneMgr.h"
#include "TargetManager.h"
#include "bulletdef.h"
#include "gameloop.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/vfx/vfx_sys.h"
#include "zospecial.h"
#include "support.h"

// Fires bullets, moves them and ends them. FireBullet claims a pool slot when the definition has a
// speed; a definition without one, unless electric, is resolved at once along a ray. Update picks
// a mover for each live bullet, matches the returned Move against the targets, stores the new
// position, and then handles bounce, lifetime and detonation. The movers leave the position row at
// its old value because the target query still starts from it. Owner and aim pointers are
// borrowed, so RemoveDependancies has to clear them when their object goes.
WeaponManager *TheWeaponManager;

namespace {

constexpr float kErraticLead = 2.0f;
constexpr float kErraticFade = 1.0f;     // seconds
constexpr float kLandedDetonate = 0.75f; // seconds after landing
constexpr float kSlidePush = 0.1f;
constexpr float kCastRadius = 0.3f;
constexpr int kMaxCasts = 3;
constexpr float kGroundProbe = 30.0f;
// A marker compared by equality, not a real height. FireBullet writes the same value as a literal,
// so the two have to change together.
constexpr float kGroundUnknown = 9999.9f;
constexpr uint16_t kFlightGroups = 6;
constexpr uint16_t kGroundGroups = 2;
constexpr uint16_t kAllGroups = 0xffff;

// Keeps a's w, while Sub and Scale give 0, so a position with w 1 still has w 1 after an offset is
// added.
VuVec Add(const VuVec &a, const VuVec &b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w};
}
VuVec Sub(const VuVec &a, const VuVec &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0};
}
VuVec Scale(const VuVec &v, float s) {
    return {v.x * s, v.y * s, v.z * s, 0};
}
float Dot(const VuVec &a, const VuVec &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
VuVec Cross(const VuVec &a, const VuVec &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
// A zero vector comes back as zero instead of dividing by its length.
VuVec Normalise(const VuVec &v) {
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? Scale(v, 1.0f / l) : VuVec{0, 0, 0, 0};
}
VuVec Row(const VuMtx &m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]};
}
void SetRow(VuMtx *m, int r, const VuVec &v, float w) {
    m->m[r][0] = v.x;
    m->m[r][1] = v.y;
    m->m[r][2] = v.z;
    m->m[r][3] = w;
}
VuVec Position(const Bullet &b) {
    VuVec p = Row(b.Matrix, 3);
    p.w = 1;
    return p;
}

KovoScene *World() {
    return TheSceneManager ? TheSceneManager->scene : nullptr;
}

// The matrix whose Z axis is z, X and Y built around the world's up.
void AxesFromZ(VuMtx *m, const VuVec &z) {
    // The up reference is the matrix's current Y row, so it has to be read before the rows are
    // overwritten.
    const VuVec y = {m->m[1][0], m->m[1][1], m->m[1][2], 0};
    const VuVec x = Normalise(Cross(y, z));
    SetRow(m, 2, z, 0);
    SetRow(m, 0, x, 0);
    SetRow(m, 1, Cross(z, x), 0);
}

// The result of one move: where it ended, how far it went and the world hit.
struct Move {
    VuVec to;
    // The distance the bullet set out to cover. A world hit does not shorten it; Update passes it
    // to the target query as the length to search.
    float step;
    bool hit;
    KovoHit kovo;
    const Geom *geom;
};

Move Straight(Bullet &b, float dt) {
    Move mv{};
    const VuVec from = Position(b);
    mv.step = b.Speed * dt;
    mv.to = Add(from, Scale(b.Dir, mv.step));
    KovoScene *world = World();
    // Without a world or a positive step there is nothing to cast, and the move is returned with
    // no hit.
    if (!world || mv.step <= 0.0f)
        return mv;
    KovoRay ray{};
    ray.start = from;
    ray.direction = b.Dir;
    ray.maxDistance = ray.maxAccept = mv.step;
    mv.geom = world->RayCast(ray, mv.kovo, KOVORAY_POINT, kFlightGroups);
    if (mv.geom) {
        mv.hit = true;
        mv.to = Add(from, Scale(b.Dir, mv.kovo.distance));
    }
    return mv;
}

Move Sword(Bullet &b, float dt) {
    Move mv{};
    const BulletDef &d = *b.Def;
    mv.step = b.Speed * dt;
    // Uses the definition's speed, as FireBullet does for Life, so f runs from 0 at launch to 1
    // when the life is spent. A speed given by the caller does not change this arc.
    const float flight = d.Speed > 0.0f ? d.Range / d.Speed : 0.0f;
    const float f = flight > 0.0f ? 1.0f - b.Life / flight : 1.0f;
    if (b.Life < flight * 0.5f)
        b.Returning = 1;
    // The distance from the launch point rises and falls with a sine. With Range 10, f 0.25 gives
    // a = 4096, or 22.5 degrees, and about 3.8 units; the peak at f 0.5 is about 7.1, after which
    // the angle runs back to zero.
    const float a = b.Returning ? 16384.0f * (1.0f - f) : 16384.0f * f;
    const float out = d.Range * std::sin(a * (3.14159265f / 32768.0f));
    // The position is saved first because the identity overwrites its row. The rotation is rebuilt
    // from f each frame, so no rounding error builds up.
    const VuVec pos = Row(b.Matrix, 3);
    b.Matrix = ZoMtxIdentityConst;
    ZoMtxRotateY(&b.Matrix, ZoAngle(int(-524288.0f * f)));
    ZoMtxRotateZ(&b.Matrix, ZoAngle(int(6372.0f + 25486.0f * f)));
    SetRow(&b.Matrix, 3, pos, 1);
    mv.to = Add(b.LaunchPos, Scale(Normalise(b.Dir), out));
    mv.to.w = 1;
    return mv;
}

Move Falling(Bullet &b, float dt) {
    Move mv{};
    const BulletDef &d = *b.Def;
    VuVec v = Scale(b.Dir, b.Speed);
    v.y += d.Gravity * dt;
    // A non-zero LandedTime means the bullet has landed; from then on its horizontal speed is
    // eased to zero so that it stops sliding.
    if (b.LandedTime != 0.0f) {
        SeekFloat(&v.x, 0.0f, FrameTiming.seek[SEEK_0_2]);
        SeekFloat(&v.z, 0.0f, FrameTiming.seek[SEEK_0_2]);
    }
    b.Speed = std::sqrt(Dot(v, v));
    // At zero speed the last direction is kept, since there is no length to divide by.
    if (b.Speed != 0.0f)
        b.Dir = Scale(v, 1.0f / b.Speed);
    // The matrix's Z row points against the flight, here as in the erratic steering and in
    // FireBullet.
    AxesFromZ(&b.Matrix, Scale(b.Dir, -1.0f));
    mv.to = Position(b);
    float remaining = b.Speed * dt;
    mv.step = remaining;
    KovoScene *world = World();
    bool firstHit = false;
    for (int i = 0; world && i < kMaxCasts && remaining > 0.0f; i++) {
        KovoRay ray{};
        ray.start = mv.to;
        ray.direction = b.Dir;
        ray.maxDistance = ray.maxAccept = remaining;
        ray.radius = kCastRadius;
        KovoHit hit{};
        const Geom *g = world->SphereCast(ray, hit, KOVORAY_POINT, kAllGroups);
        if (!g)
            break;
        if (i == 0)
            firstHit = true;
        mv.hit = true;
        mv.kovo = hit;
        mv.geom = g;
        mv.to = Add(mv.to, Scale(b.Dir, hit.distance));
        remaining -= hit.distance;
        // Lifts the bullet out of the surface, with 0.01 to spare, so that the next cast does not
        // begin in contact with it.
        mv.to = Add(mv.to, Scale(hit.normal, hit.depth > 0.0f ? hit.depth + 0.01f : 0.01f));
        const float dn = Dot(b.Dir, hit.normal);
        if (dn < 0.0f) {
            // Removes the motion into the surface and leaves 0.1 away from it. Direction (0.6,
            // -0.8, 0) on a floor has dn -0.8 and becomes (0.6, 0.1, 0), of length 0.61; speed and
            // remaining distance shrink by that factor, so a head-on hit loses more than a graze.
            b.Dir = Add(b.Dir, Scale(hit.normal, kSlidePush - dn));
            const float s = std::sqrt(Dot(b.Dir, b.Dir));
            if (s != 0.0f) {
                b.Dir = Scale(b.Dir, 1.0f / s);
                remaining *= s;
                b.Speed *= s;
            }
        }
    }
    // The first hit on ground flatter than 60 degrees (normal y above 0.5) halves the speed once
    // and starts the landed clock. Update detonates a timed bullet when that clock passes
    // kLandedDetonate.
    if (b.LandedTime != 0.0f) {
        b.LandedTime += dt;
    } else if (firstHit && mv.kovo.normal.y > 0.5f) {
        b.Speed *= 0.5f;
        b.LandedTime = dt;
    }
    return mv;
}

// A shot skims off a target: the part of its flight into the target's
// centre is mirrored away.
void Deflect(Bullet &b, const Target &t, float step) {
    const VuVec c = Row(*t.matrix, 3);
    const VuVec p = Add(Position(b), Scale(b.Dir, step));
    const VuVec v = Sub(p, c);
    const float vd = Dot(v, b.Dir);
    const float vv = Dot(v, v);
    // Mirrors only a direction that heads toward the centre, so a shot already leaving is not
    // turned back. With Dir (1, 0, 0) and v (-2, 0, 0), vd is -2 and vv is 4, which gives (-1, 0,
    // 0).
    if (vd < 0.0f && vv != 0.0f)
        b.Dir = Normalise(Sub(b.Dir, Scale(v, 2.0f * vd / vv)));
}

constexpr int kBrickSpecials = 6;
constexpr int kTrailMax = 256; // a trail is cut here, whatever its step
constexpr int kTrailBurst = 1000;
constexpr int kFlightTrailBurst = 30;
constexpr float kRecoilDivisor = 15.0f;

// A negative index means the definition has no sound; the effect and shock wave helpers below test
// theirs the same way.
void PlaySfx(int sfx, const VuVec &at) {
    if (sfx >= 0)
        Audio_PlaySfx(sfx, &at);
}

void TriggerVfxAt(int vfx, const VuVec &at) {
    if (vfx < 0)
        return;
    VuMtx m = ZoMtxIdentityConst;
    SetRow(&m, 3, at, 1);
    VFX_Trigger(vfx, &m);
}

void StartShockWave(const BulletDef &d, const VuVec &at, Target *owner) {
    if (d.ShockwaveType >= 0 && TheSceneManager)
        TheSceneManager->AddShockWave(d.ShockwaveType, at, owner, d.DamageType);
}

Creature *OwnerCreature(const Target *owner) {
    return owner ? owner->creatureLinks[0] : nullptr;
}

} // namespace

WeaponManager::WeaponManager() : SoleThing(this, QF_WEAPONMANAGER) {
    for (Bullet &b : Bullets) {
        b = Bullet{};
        b.AttachedKey = b.MirrorAttachedKey = -1;
    }
    PullBack = 0.3f;
    KeloCounter = 0;
    StripMtlCount = 0;
    ResolveBulletDefs(&StripMtlCount);
}

// The results are the "Player" and "Ai" bits of KindNameTable, ready to be combined with a damage
// type. No owner gives no team bit.
uint32_t WeaponManager::GetOwnerTeam(const void *owner) {
    if (!owner)
        return 0;
    return thePlayer && owner == &thePlayer->character.owner ? 0x40000 : 0x20000;
}

// Null when all slots are live. FireBullet then makes no bullet, but still goes on to the muzzle
// effect and the recoil.
Bullet *WeaponManager::FreeBullet() {
    for (Bullet &b : Bullets)
        if (!b.Active)
            return &b;
    return nullptr;
}

// Clearing Active is what frees the slot; the other fields keep old values until FireBullet resets
// the whole bullet.
void WeaponManager::Kill(Bullet *b) {
    b->Active = 0;
    // The attached particles die with the bullet once their keys exist.
    b->AttachedKey = b->MirrorAttachedKey = -1;
}

void WeaponManager::Unload(LevelRecord *, int) {
    for (Bullet &b : Bullets)
        if (b.Active)
            Kill(&b);
}

void WeaponManager::Reset() {
    for (Bullet &b : Bullets)
        Kill(&b);
}

bool WeaponManager::RemoveDependancies(int kind, void *thing) {
    if (kind != 1 || !thing)
        return true;
    // A bullet outlives its shooter: it flies on without an owner, and its later hits carry no
    // team bit.
    for (Bullet &b : Bullets) {
        if (!b.Active)
            continue;
        if (b.Owner == thing)
            b.Owner = nullptr;
        if (b.AimTarget == thing)
            b.AimTarget = nullptr;
    }
    return true;
}

void WeaponManager::Update(GameControls *, ZoPad **) {
    const float dt = FrameTiming.dt;
    for (Bullet &b : Bullets) {
        if (!b.Active || !b.Def)
            continue;
        const BulletDef &d = *b.Def;
        // The colour is stored as a bit number: ColourBit 2 gives 0x4, "Green" in KindNameTable.
        // The mask keeps the shift below 32.
        const uint32_t hitFlags = d.DamageType | (1u << (b.ColourBit & 31)) | GetOwnerTeam(b.Owner);
        if (d.ErraticRadius != 0.0f) {
            // The frame flies straight while a point circles it at ErraticRadius, and the bullet
            // steers for that point, set kErraticLead ahead. Over the last second the radius
            // shrinks, to half with 0.5 seconds left, so the shot closes on its line. Dir has to
            // be set here, before the mover uses it.
            VuVec t = Add(Row(b.ErraticFrame, 3), Scale(Row(b.ErraticFrame, 2), -b.Speed * dt));
            SetRow(&b.ErraticFrame, 3, t, 1);
            const float fade = b.ErraticTime >= kErraticFade
                                   ? 1.0f
                                   : std::fmax(b.ErraticTime, 0.0f) / kErraticFade;
            const VuVec aim = Add(Add(t, Scale(Row(b.ErraticFrame, 0), d.ErraticRadius * fade)),
                                  Scale(Row(b.ErraticFrame, 2), -kErraticLead));
            ZoMtxPreRotateZ(&b.ErraticFrame, ZoAngle(int(d.ErraticAngle * dt)));
            const VuVec z = Normalise(Sub(Position(b), aim));
            const VuVec x = Normalise(Cross(Row(b.Matrix, 1), z));
            SetRow(&b.Matrix, 2, z, 0);
            SetRow(&b.Matrix, 0, x, 0);
            SetRow(&b.Matrix, 1, Cross(z, x), 0);
            b.ErraticTime -= dt;
            b.Dir = Scale(z, -1.0f);
        }
        // Sword motion is tested first, so a sword with gravity still follows its arc.
        Move mv = d.Motion == BULLET_MOTION_SWORD ? Sword(b, dt)
                  : d.Gravity != 0.0f             ? Falling(b, dt)
                                                  : Straight(b, dt);
        bool hit = mv.hit;
        Target *target = nullptr;
        if (TheTargetManager) {
            // A world hit is matched to a target by the geometry struck; the query along the path
            // runs only when the world stopped nothing.
            if (mv.hit && mv.geom) {
                target = TheTargetManager->FindTargetByGeom(mv.geom);
            } else {
                // The query shortens the step to where the target is met.
                float length = mv.step;
                int sub = -1;
                target =
                    TheTargetManager->RayCastTargets(Position(b), b.Dir, &length, b.Owner, &sub);
                if (target)
                    mv.step = length;
            }
        }
        if (target) {
            // Such a target takes no damage from this bullet and does not count as hit. Flag
            // 0x4000 turns away each shot; a shot with a KeloKind is also turned away unless the
            // target has flag 0x20 or 0x40.
            const bool deflects =
                (target->flags & 0x4000) || (d.KeloKind != 0 && !(target->flags & (0x20 | 0x40)));
            if (deflects && target->matrix) {
                Deflect(b, *target, mv.step);
                target = nullptr;
            } else if (!deflects) {
                hit = true;
                if (!mv.hit && d.Motion != BULLET_MOTION_SWORD)
                    mv.to = Add(Position(b), Scale(b.Dir, mv.step));
                // A timed bullet does no damage by touch; its harm comes from the shock wave, if
                // it has one, when it detonates.
                if (d.DetonateMode != BULLET_DETONATE_TIME && target->damage) {
                    const VuVec push = Scale(Normalise(b.Dir), d.ImpulseStrength);
                    target->damage(target, int(b.Damage),
                                   reinterpret_cast<void *>(intptr_t(b.HitContext)), -1, b.Owner,
                                   int(hitFlags), &push);
                }
            } else {
                target = nullptr;
            }
        }
        SetRow(&b.Matrix, 3, mv.to, 1);
        if (hit)
            GameLoopReportShot(b.Owner, target, mv.to);
        if (hit && d.DetonateMode == BULLET_DETONATE_TIME && d.Motion == BULLET_MOTION_GRENADE) {
            // The bounce normal points from the target's centre to the bullet for a target, is the
            // surface normal for a world hit, and is otherwise straight up.
            VuVec n = {0, 1, 0, 0};
            if (target && target->matrix)
                n = Normalise(Sub(mv.to, Row(*target->matrix, 3)));
            else if (mv.hit)
                n = mv.kovo.normal;
            const float dn = Dot(b.Dir, n);
            if (dn < 0.0f) {
                // The factor 1.1 cancels the motion into the surface and returns a tenth of it.
                // Falling along (0.6, -0.8, 0) onto a floor leaves (0.6, 0.08, 0), so a speed of
                // 10 drops to about 6.05.
                b.Dir = Sub(b.Dir, Scale(n, 1.1f * dn));
                const float s = std::sqrt(Dot(b.Dir, b.Dir));
                b.Dir = s != 0.0f ? Scale(b.Dir, 1.0f / s) : VuVec{0, 0, 0, 0};
                b.Speed *= s;
            }
        }
        b.Life -= dt;
        if (d.Flags & BULLET_FLAG_GROUNDHUG) {
            KovoScene *world = World();
            KovoRay ray{};
            ray.start = mv.to;
            ray.direction = {0, -1, 0, 0};
            ray.maxDistance = ray.maxAccept = kGroundProbe;
            KovoHit down{};
            if (!world || !world->RayCast(ray, down, KOVORAY_POINT, kGroundGroups)) {
                b.Life = 0.0f;
            } else {
                const float h = down.point.y;
                // The first reading is accepted whatever it is. After that a step of
                // GroundHugHeight or more ends the bullet: with a limit of 1, ground going from 2
                // to 2.5 is followed, but from 2 to 3.5 is not.
                if (b.GroundHeight == kGroundUnknown ||
                    std::fabs(h - b.GroundHeight) < d.GroundHugHeight)
                    b.GroundHeight = h;
                else
                    b.Life = 0.0f;
            }
            mv.to.y = b.GroundHeight;
        }
        // A contact bullet that runs out of life without a hit goes quietly through the last test
        // below; a timed one detonates at that moment.
        const bool detonate = (hit && d.DetonateMode == BULLET_DETONATE_CONTACT) ||
                              (d.DetonateMode == BULLET_DETONATE_TIME &&
                               (b.Life <= 0.0f || b.LandedTime > kLandedDetonate));
        if (detonate) {
            // Steps back along the flight so that the effect, sound and shock wave start in front
            // of the surface instead of on it.
            SetRow(&b.Matrix, 3, Sub(Position(b), Scale(b.Dir, PullBack)), 1);
            mv.to = Sub(mv.to, Scale(b.Dir, PullBack));
            TriggerVfxAt(d.DetonateVfx, mv.to);
            PlaySfx(d.DetonateSfx, mv.to);
            StartShockWave(d, mv.to, b.Owner);
            b.Life = 0.0f;
        } else {
            const ZoVec at = {mv.to.x, mv.to.y, mv.to.z};
            for (int p = 0; p < d.ParticleCount; p++)
                if (d.ParticleTypes[p] != -1)
                    DebrisBurstRotatedSimple(d.ParticleTypes[p], &at, kFlightTrailBurst, 0, 0);
        }
        if (b.Life <= 0.0f)
            Kill(&b);
    }
}

int WeaponManager::TrailPoints(const BulletDef &d, const VuVec &a, const VuVec &b, VuVec *out,
                               int max) {
    const VuVec span = Sub(b, a);
    const float length = std::sqrt(Dot(span, span));
    // A step that is not positive would never reach the end: one burst at
    // the hit point instead.
    if (d.StepSize <= 0.0f) {
        if (max > 0 && length > 0.0f)
            out[0] = b;
        return max > 0 && length > 0.0f ? 1 : 0;
    }
    if (length <= 0.0f)
        return 0;
    int n = 0;
    float step = d.StepSize / length;
    // The step is scaled before it is first added, and the end point is left out: length 10,
    // StepSize 2 and StepScale 2 give points at 0 and 4 units. With a StepScale below 1 the sum
    // may never reach the end, so max is what stops the loop.
    for (float t = 0.0f; t < 1.0f && n < max; t += step) {
        out[n] = Add(a, Scale(span, t));
        out[n++].w = 1;
        step *= d.StepScale;
    }
    return n;
}

void WeaponManager::FireBullet(int index, const VuVec *position, const VuVec *direction,
                               Target *owner, Target *aimTarget, int hitContext, float speed,
                               float damage) {
    if (index < 0 || index >= BulletDefs.count)
        return;
    BulletDef &d = BulletDefs.defs[index];
    // Zero damage or zero speed from the caller means the definition's own value.
    if (damage == 0.0f)
        damage = d.Damage;
    VuVec from = *position;
    from.w = 1;
    const VuVec dir = {direction->x, direction->y, direction->z, 0};
    if (d.Speed != 0.0f) {
        Bullet *b = FreeBullet();
        if (b) {
            *b = Bullet{};
            b->Damage = damage;
            b->Active = 1;
            b->Def = &d;
            // Life is a time, so a caller's speed changes the reach: Range 100 at Speed 50 lives 2
            // seconds, and fired at 25 it covers 50 units.
            b->Life = d.Range / d.Speed;
            b->Speed = speed != 0.0f ? speed : d.Speed;
            if (d.Motion == BULLET_MOTION_SWORD)
                b->LaunchPos = from;
            b->Dir = dir;
            b->DefIndex = int16_t(index);
            b->HitContext = hitContext;
            b->Owner = owner;
            b->AimTarget = aimTarget;
            b->GroundHeight = 9999.9f;
            b->AttachedKey = b->MirrorAttachedKey = -1;
            b->Special = &d.ObjSpecial;
            if (d.KeloKind >= 1 && thePlayer)
                b->ColourBit = uint8_t(thePlayer->currentSlot);
            KeloCounter = (KeloCounter + 1) % kBrickSpecials;
            if (!ZoSpecialExists(b->Special))
                b->Special = nullptr;
            b->Radius = 0.1f;
            // The yaw is turned out of the direction first, so that the pitch can be measured in a
            // single plane; the matrix then applies pitch before yaw.
            const int yaw = ZoAtan2Angle(dir.x, dir.z);
            ZoVec flat = {dir.x, dir.y, dir.z};
            ZoVecRotateY(&flat, &flat, -yaw);
            const int pitch = ZoAtan2Angle(flat.y, -flat.z);
            b->Matrix = ZoMtxIdentityConst;
            ZoMtxRotateX(&b->Matrix, pitch);
            ZoMtxRotateY(&b->Matrix, yaw);
            SetRow(&b->Matrix, 3, from, 1);
            if (d.ErraticRadius != 0.0f) {
                const bool aimed = aimTarget && aimTarget->matrix;
                const VuVec z =
                    aimed ? Normalise(Sub(from, Row(*aimTarget->matrix, 3))) : Scale(dir, -1.0f);
                const VuVec x = Normalise(Cross(Row(b->Matrix, 1), z));
                SetRow(&b->ErraticFrame, 0, x, 0);
                SetRow(&b->ErraticFrame, 1, Cross(z, x), 0);
                SetRow(&b->ErraticFrame, 2, z, 0);
                SetRow(&b->ErraticFrame, 3, from, 1);
                // Without an aim target the wobble lasts for the bullet's life. With one it is the
                // flight time to the target, so 30 units at speed 15 give 2 seconds and the fade
                // starts after the first.
                b->ErraticTime = b->Life;
                if (aimed && b->Speed != 0.0f) {
                    const VuVec to = Sub(Row(*aimTarget->matrix, 3), from);
                    b->ErraticTime = std::sqrt(Dot(to, to)) / b->Speed;
                }
            }
            PlaySfx(d.FireSfx, from);
        }
    } else if (!d.Electric) {
        // The distances below are measured along this direction, so it has to be of unit length.
        const VuVec unit = Normalise(dir);
        float dist = d.Range;
        const Geom *geom = nullptr;
        if (KovoScene *world = World()) {
            KovoRay ray{};
            ray.start = from;
            ray.direction = unit;
            ray.maxDistance = ray.maxAccept = d.Range;
            KovoHit hit{};
            geom = world->RayCast(ray, hit, KOVORAY_POINT, kFlightGroups);
            if (geom)
                dist = hit.distance;
        }
        Target *target = nullptr;
        int sub = -1;
        if (TheTargetManager) {
            target = geom ? TheTargetManager->FindTargetByGeom(geom) : nullptr;
            if (!target)
                target = TheTargetManager->RayCastTargets(from, unit, &dist, owner, &sub);
        }
        if (dist > PullBack)
            dist -= PullBack;
        const VuVec at = Add(from, Scale(unit, dist));
        if (geom || target)
            GameLoopReportShot(owner, target, at);
        if (target && target->damage) {
            float amount = damage;
            // Falloff counts the distance after the pull back: a hit at 20.3 units counts as 20,
            // and with damage 50 and falloff 0.5 leaves 40.
            if (d.DamageFalloff > 0.0f)
                amount -= d.DamageFalloff * dist;
            const uint32_t flags = d.DamageType | GetOwnerTeam(owner);
            const VuVec push = Scale(unit, d.ImpulseStrength);
            target->damage(target, int(amount), reinterpret_cast<void *>(intptr_t(hitContext)), sub,
                           owner, int(flags), &push);
        }
        VuVec trail[kTrailMax];
        const int n = TrailPoints(d, from, at, trail, kTrailMax);
        for (int i = 0; i < n; i++)
            for (int p = 0; p < d.ParticleCount; p++)
                if (d.ParticleTypes[p] != -1) {
                    const ZoVec point = {trail[i].x, trail[i].y, trail[i].z};
                    DebrisBurstRotatedSimple(d.ParticleTypes[p], &point, kTrailBurst, 0, 0);
                }
        // These play even when nothing was hit, in which case the detonation sits near the end of
        // the range.
        PlaySfx(d.FireSfx, from);
        PlaySfx(d.DetonateSfx, at);
        TriggerVfxAt(d.DetonateVfx, at);
        StartShockWave(d, at, owner);
    }
    if (d.MuzzleVfx >= 0) {
        VuMtx m = ZoMtxIdentityConst;
        const VuVec z = Normalise(dir);
        const VuVec x = Normalise(Cross({0, 1, 0, 0}, z));
        SetRow(&m, 0, x, 0);
        SetRow(&m, 1, Normalise(Cross(z, x)), 0);
        SetRow(&m, 2, z, 0);
        SetRow(&m, 3, from, 1);
        VFX_Trigger(d.MuzzleVfx, &m);
    }
    // Only the player is pushed back by its own shots.
    Creature *shooter = OwnerCreature(owner);
    if (d.RecoilImpulse != 0.0f && shooter && shooter->playerOwner) {
        // The push runs against the shooter's Z row, not the shot's direction; a RecoilImpulse of
        // 30 changes the velocity by 2.
        const VuVec z = Row(shooter->terr.orient, 2);
        shooter->terr.velocity =
            Add(shooter->terr.velocity, Scale(z, -d.RecoilImpulse / kRecoilDivisor));
    }
}
