// The weapon manager. Bullets live in a fixed pool searched in order; each
// frame a live bullet makes one move (a ray, a few sphere casts for a falling
// one, or none for a thrown sword), tests the targets along it, and either
// flies on, bounces, or detonates a little short of what it hit. Nothing is
// allocated while playing.
#include "WeaponManager.h"

#include <cmath>

#include "game/services/EffectsManager.h"
#include "game/services/ElectricWeaponArc.h"
#include "FPSPlayer.h"
#include "game/world/levelworld.h"
#include "game/world/SceneMgr.h"
#include "game/world/TargetManager.h"
#include "game/framework/bulletdef.h"
#include "game/framework/gamepart.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/vfx/vfx_sys.h"
#include "game/framework/startup.h"
#include "game/framework/support.h"
#include "zoerror.h"
#include "zostring.h"
#include "zoplane.h"
#include "zortfx.h"
#include "zospecial.h"

WeaponManager *TheWeaponManager;

// The result of one move: where it ended, how far it went and the world hit.
struct BulletMove {
    VuVec to;
    float step;
    bool hit;
    KovoHit kovo;
    const Geom *geom;
};

namespace {

constexpr float kErraticLead = 2.0f;
constexpr float kErraticFade = 1.0f;     // seconds
constexpr float kLandedDetonate = 0.75f; // seconds after landing
constexpr float kSlidePush = 0.1f;
constexpr float kCastRadius = 0.3f;
constexpr int kMaxCasts = 3;
constexpr float kGroundProbe = 30.0f;
constexpr float kGroundUnknown = 9999.9f;
constexpr uint16_t kFlightGroups = 6;
constexpr uint16_t kGroundGroups = 2;
constexpr uint16_t kAllGroups = 0xffff;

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
    const VuVec y = {m->m[1][0], m->m[1][1], m->m[1][2], 0};
    const VuVec x = Normalise(Cross(y, z));
    SetRow(m, 2, z, 0);
    SetRow(m, 0, x, 0);
    SetRow(m, 1, Cross(z, x), 0);
}

BulletMove Straight(Bullet &b, float dt) {
    BulletMove mv{};
    const VuVec from = Position(b);
    mv.step = b.Speed * dt;
    mv.to = Add(from, Scale(b.Dir, mv.step));
    KovoScene *world = World();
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

BulletMove Sword(Bullet &b, float dt) {
    BulletMove mv{};
    const BulletDef &d = *b.Def;
    mv.step = b.Speed * dt;
    const float flight = d.Speed > 0.0f ? d.Range / d.Speed : 0.0f;
    const float f = flight > 0.0f ? 1.0f - b.Life / flight : 1.0f;
    if (b.Life < flight * 0.5f)
        b.Returning = 1;
    const float a = b.Returning ? 16384.0f * (1.0f - f) : 16384.0f * f;
    const float out = d.Range * std::sin(a * (3.14159265f / 32768.0f));
    const VuVec pos = Row(b.Matrix, 3);
    b.Matrix = ZoMtxIdentityConst;
    ZoMtxRotateY(&b.Matrix, ZoAngle(int(-524288.0f * f)));
    ZoMtxRotateZ(&b.Matrix, ZoAngle(int(6372.0f + 25486.0f * f)));
    SetRow(&b.Matrix, 3, pos, 1);
    mv.to = Add(b.LaunchPos, Scale(Normalise(b.Dir), out));
    mv.to.w = 1;
    return mv;
}

BulletMove Falling(Bullet &b, float dt) {
    BulletMove mv{};
    const BulletDef &d = *b.Def;
    VuVec v = Scale(b.Dir, b.Speed);
    v.y += d.Gravity * dt;
    if (b.LandedTime != 0.0f) {
        SeekFloat(&v.x, 0.0f, FrameTiming.seek[SEEK_0_2]);
        SeekFloat(&v.z, 0.0f, FrameTiming.seek[SEEK_0_2]);
    }
    b.Speed = std::sqrt(Dot(v, v));
    if (b.Speed != 0.0f)
        b.Dir = Scale(v, 1.0f / b.Speed);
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
        if (!g) {
            // Open air: the rest of the step is flown before the loop ends.
            mv.to = Add(mv.to, Scale(b.Dir, remaining));
            break;
        }
        if (i == 0)
            firstHit = true;
        mv.hit = true;
        mv.kovo = hit;
        mv.geom = g;
        mv.to = Add(mv.to, Scale(b.Dir, hit.distance));
        remaining -= hit.distance;
        mv.to = Add(mv.to, Scale(hit.normal, hit.depth > 0.0f ? hit.depth + 0.01f : 0.01f));
        const float dn = Dot(b.Dir, hit.normal);
        if (dn < 0.0f) {
            b.Dir = Add(b.Dir, Scale(hit.normal, kSlidePush - dn));
            const float s = std::sqrt(Dot(b.Dir, b.Dir));
            if (s != 0.0f) {
                b.Dir = Scale(b.Dir, 1.0f / s);
                remaining *= s;
                b.Speed *= s;
            }
        }
    }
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
    if (vd < 0.0f && vv != 0.0f)
        b.Dir = Normalise(Sub(b.Dir, Scale(v, 2.0f * vd / vv)));
}

constexpr int kBrickSpecials = EFFECTS_BRICK_KINDS;
constexpr int kTrailMax = 256; // a trail is cut here, whatever its step
constexpr int kTrailBurst = 1000;
constexpr int kFlightTrailBurst = 30;
constexpr float kRecoilDivisor = 15.0f;
constexpr float kTrailVelocity = 1.0f;
constexpr float kArcStrike = 1.5f;       // off the firing line
constexpr float kArcChain = 1.5f * 1.5f; // off the line beyond the first target
constexpr float kArcReach = 0.5f;        // the bolt has arrived within this
constexpr float kArcGap = 0.5f;          // past the first target's sphere
constexpr int kHitSpread = 8192;         // between the hit effects' points
constexpr float kHitLife = 0.2f;         // seconds a hit beam is kept
constexpr int kHitOwner = 0x57454150;    // the hit beams' owner words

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

ZoVec Point(const VuVec &v) {
    return {v.x, v.y, v.z};
}

// The mirrored copy of a point in the level's reflection boxes; false outside them.
bool MirrorPoint(const VuVec &p, VuVec *out) {
    return TheLevelWorld && TheLevelWorld->MirrorPointInReflectionBox(p, out);
}

// One burst of a debris type at a point: a key started and released at
// once would hold no chunk yet and draw nothing.
constexpr int kHitBurst = 30; // about 15 particles in the slice
void DebrisOnce(int type, const VuVec &at) {
    const ZoVec p = Point(at);
    DebrisBurstStd(type, &p, nullptr, kHitBurst, nullptr, nullptr);
}

void StartParticlesAt(int type, const VuVec &at) {
    if (type != -1 && theEffectsManager)
        theEffectsManager->StartParticles(type, at);
}

// The hit particle and the hit PART at a point, and again at its mirror image.
void HitEffects(const BulletDef &d, const VuVec &at, const VuVec *mirrored) {
    if (d.HitParticleType != -1) {
        DebrisOnce(d.HitParticleType, at);
        if (mirrored)
            DebrisOnce(d.HitParticleType, *mirrored);
    }
    StartParticlesAt(d.HitPartType, at);
    if (mirrored)
        StartParticlesAt(d.HitPartType, *mirrored);
}

// The attached particle rides on its side along the flight: rows X, Z and
// minus Y of the bullet, placed ahead of it by the offset.
VuMtx AttachedMatrix(const VuMtx &m, const VuVec &at, float offset) {
    VuMtx a;
    SetRow(&a, 0, Row(m, 0), 0);
    SetRow(&a, 1, Row(m, 2), 0);
    SetRow(&a, 2, Scale(Row(m, 1), -1.0f), 0);
    SetRow(&a, 3, offset != 0.0f ? Add(at, Scale(Row(m, 2), offset)) : at, 1);
    return a;
}

// A world hit on a body with mass: weapons wake the bodies whose game
// record lets them be pushed, and push them along the flight.
void PushBody(const Geom *geom, const Bullet &b, const VuVec &at) {
    RigidBody *body = geom ? geom->GetOwner() : nullptr;
    if (!body || !body->mass)
        return;
    if (!body->userData) {
        ZO_ERROR("RigidBody has no attached data!");
        return;
    }
    const auto *rec = reinterpret_cast<const BodyGameRecord *>(uintptr_t(body->userData));
    if (!(rec->flags & BODYREC_PHYSICAL))
        return;
    body->Wake();
    const float strength = b.Def->ImpulseStrength;
    if (strength != 0.0f && b.Speed != 0.0f)
        body->mass->ApplyImpulse(Scale(b.Dir, strength / b.Speed), at);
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
    ElectricPhase[0] = ElectricPhase[1] = 0.0f;
    ElectricKeys[0] = ElectricKeys[1] = -1;
    ResolveBulletDefs(&StripMtlCount);
    Arc = new ElectricWeaponArc();
}

WeaponManager::~WeaponManager() {
    delete Arc;
}

uint32_t WeaponManager::GetOwnerTeam(const void *owner) {
    return TargetOwnerTeam(owner);
}

Bullet *WeaponManager::FreeBullet() {
    for (Bullet &b : Bullets)
        if (!b.Active)
            return &b;
    return nullptr;
}

void WeaponManager::Kill(Bullet *b) {
    b->Active = 0;
    DebrisKeyKill(&b->AttachedKey);
    DebrisKeyKill(&b->MirrorAttachedKey);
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
    for (Bullet &b : Bullets)
        if (b.Active && b.Def)
            FlyBullet(b, dt);
}

// One bullet's frame: its move, what it meets, and then either its flight
// trail or its detonation a little short of what it hit.
void WeaponManager::FlyBullet(Bullet &b, float dt) {
    const BulletDef &d = *b.Def;
    const uint32_t hitFlags = d.DamageType | (1u << (b.ColourBit & 31)) | GetOwnerTeam(b.Owner);
    if (d.ErraticRadius != 0.0f)
        FollowCorkscrew(b, dt);
    BulletMove mv = d.Motion == BULLET_MOTION_SWORD ? Sword(b, dt)
                    : d.Gravity != 0.0f             ? Falling(b, dt)
                                                    : Straight(b, dt);
    bool hit = mv.hit;
    bool byRay = false;
    Target *target = FindTarget(b, mv, &byRay);
    target = StrikeTarget(b, mv, target, byRay, hitFlags, &hit);
    if (mv.hit)
        PushBody(mv.geom, b, mv.to);
    SetRow(&b.Matrix, 3, mv.to, 1);
    if (hit)
        ProgramReportShot(b.Owner, target, mv.to);
    if (hit && d.DetonateMode == BULLET_DETONATE_TIME && d.Motion == BULLET_MOTION_GRENADE)
        Bounce(b, mv, target);
    b.Life -= dt;
    if (d.Flags & BULLET_FLAG_GROUNDHUG)
        HugGround(b, &mv.to);
    const bool detonate = (hit && d.DetonateMode == BULLET_DETONATE_CONTACT) ||
                          (d.DetonateMode == BULLET_DETONATE_TIME &&
                           (b.Life <= 0.0f || b.LandedTime > kLandedDetonate));
    if (detonate) {
        SetRow(&b.Matrix, 3, Sub(Position(b), Scale(b.Dir, PullBack)), 1);
        mv.to = Sub(mv.to, Scale(b.Dir, PullBack));
    }
    b.Mirrored =
        TheLevelWorld && TheLevelWorld->MirrorInReflectionBox(mv.to, b.Matrix, &b.MirrorMatrix);
    const VuVec mirrored = Row(b.MirrorMatrix, 3);
    if (detonate)
        Detonate(b, mv.to, mirrored);
    else
        LeaveTrail(b, mv.to, mirrored, dt);
    if (b.AttachedKey != -1)
        MoveAttachedParticles(b, mv.to);
    if (b.Life <= 0.0f)
        Kill(&b);
}

// The corkscrew: the frame runs back along its axis and turns, and the bullet
// aims at a point on its rim, the radius growing in over the first second.
void WeaponManager::FollowCorkscrew(Bullet &b, float dt) {
    const BulletDef &d = *b.Def;
    VuVec t = Add(Row(b.ErraticFrame, 3), Scale(Row(b.ErraticFrame, 2), -b.Speed * dt));
    SetRow(&b.ErraticFrame, 3, t, 1);
    const float fade =
        b.ErraticTime >= kErraticFade ? 1.0f : std::fmax(b.ErraticTime, 0.0f) / kErraticFade;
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

// The target the move meets: the owner of the geometry it hit, else the first
// one along its ray, which shortens the step to it (byRay).
Target *WeaponManager::FindTarget(const Bullet &b, BulletMove &mv, bool *byRay) {
    if (!TheTargetManager)
        return nullptr;
    if (mv.hit && mv.geom && mv.geom->GetOwner())
        return TheTargetManager->FindTargetByGeom(mv.geom);
    // The query shortens the step to where the target is met; a wall the
    // move met ends the segment, so nothing behind it is.
    float length = mv.step;
    if (mv.hit) {
        const VuVec moved = Sub(mv.to, Position(b));
        length = std::sqrt(Dot(moved, moved));
    }
    int sub = -1;
    Target *target = TheTargetManager->RayCastTargets(Position(b), b.Dir, &length, b.Owner, &sub);
    if (target) {
        mv.step = length;
        *byRay = true;
    }
    return target;
}

// A target that turns bullets away deflects this one; any other is hit, and
// damaged unless the bullet waits to detonate. The target hit, else null.
Target *WeaponManager::StrikeTarget(Bullet &b, BulletMove &mv, Target *target, bool byRay,
                                    uint32_t hitFlags, bool *hit) {
    if (!target)
        return nullptr;
    const BulletDef &d = *b.Def;
    const bool deflects =
        (target->flags & 0x4000) || (d.KeloKind != 0 && !(target->flags & (0x20 | 0x40)));
    if (deflects) {
        if (target->matrix)
            Deflect(b, *target, mv.step);
        return nullptr;
    }
    *hit = true;
    if (byRay && d.Motion != BULLET_MOTION_SWORD)
        mv.to = Add(Position(b), Scale(b.Dir, mv.step));
    if (d.DetonateMode != BULLET_DETONATE_TIME && target->damage) {
        const VuVec push = Scale(Normalise(b.Dir), d.ImpulseStrength);
        target->damage(target, int(b.Damage), reinterpret_cast<void *>(intptr_t(b.HitContext)), -1,
                       b.Owner, int(hitFlags), &push);
    }
    return target;
}

// A timed grenade bounces off the target's centre or the wall it hit, else
// off level ground.
void WeaponManager::Bounce(Bullet &b, const BulletMove &mv, const Target *target) {
    VuVec n = {0, 1, 0, 0};
    if (target && target->matrix)
        n = Normalise(Sub(mv.to, Row(*target->matrix, 3)));
    else if (mv.hit)
        n = mv.kovo.normal;
    const float dn = Dot(b.Dir, n);
    if (dn < 0.0f) {
        b.Dir = Sub(b.Dir, Scale(n, 1.1f * dn));
        const float s = std::sqrt(Dot(b.Dir, b.Dir));
        b.Dir = s != 0.0f ? Scale(b.Dir, 1.0f / s) : VuVec{0, 0, 0, 0};
        b.Speed *= s;
    }
}

// A ground-hugging bullet keeps to the ground below it; no ground, or a step
// taller than its hug height, ends it.
void WeaponManager::HugGround(Bullet &b, VuVec *to) {
    const BulletDef &d = *b.Def;
    KovoScene *world = World();
    KovoRay ray{};
    ray.start = *to;
    ray.direction = {0, -1, 0, 0};
    ray.maxDistance = ray.maxAccept = kGroundProbe;
    KovoHit down{};
    if (!world || !world->RayCast(ray, down, KOVORAY_POINT, kGroundGroups)) {
        b.Life = 0.0f;
    } else {
        const float h = down.point.y;
        if (b.GroundHeight == kGroundUnknown || std::fabs(h - b.GroundHeight) < d.GroundHugHeight)
            b.GroundHeight = h;
        else
            b.Life = 0.0f;
    }
    to->y = b.GroundHeight;
}

// The detonation's hit effects, effect, sound and shock wave, in the mirror
// too; the bullet ends.
void WeaponManager::Detonate(Bullet &b, const VuVec &at, const VuVec &mirrored) {
    const BulletDef &d = *b.Def;
    HitEffects(d, Position(b), b.Mirrored ? &mirrored : nullptr);
    TriggerVfxAt(d.DetonateVfx, at);
    if (b.Mirrored && d.DetonateVfx >= 0) {
        VuMtx m = ZoMtxIdentityConst;
        m.m[1][1] = -1.0f;
        SetRow(&m, 3, mirrored, 1);
        VFX_Trigger(d.DetonateVfx, &m);
    }
    PlaySfx(d.DetonateSfx, at);
    StartShockWave(d, at, b.Owner);
    b.Life = 0.0f;
}

// The flight trail's particle bursts, in the mirror too.
void WeaponManager::LeaveTrail(const Bullet &b, const VuVec &at, const VuVec &mirrored, float dt) {
    const BulletDef &d = *b.Def;
    const ZoVec point = Point(at), image = Point(mirrored);
    const VuVec v = Scale(b.Dir, b.Speed * kTrailVelocity);
    const ZoVec velocity = Point(v);
    for (int p = 0; p < d.ParticleCount; p++) {
        if (d.ParticleTypes[p] == -1)
            continue;
        DebrisBurst(d.ParticleTypes[p], &point, nullptr, kFlightTrailBurst, nullptr, nullptr, dt);
        if (b.Mirrored)
            DebrisBurst(d.ParticleTypes[p], &image, &velocity, kFlightTrailBurst, nullptr, nullptr,
                        dt);
    }
}

// The attached particles follow the bullet, and their mirror image while
// the bullet is in a reflection box.
void WeaponManager::MoveAttachedParticles(Bullet &b, const VuVec &to) {
    const BulletDef &d = *b.Def;
    const VuMtx a = AttachedMatrix(b.Matrix, d.AttachedParticleOffset != 0.0f ? to : Position(b),
                                   d.AttachedParticleOffset);
    DebrisKeySetMatrix(b.AttachedKey, &a.m[0][0]);
    VuMtx am;
    if (b.Mirrored && TheLevelWorld->MirrorInReflectionBox(Row(a, 3), a, &am)) {
        if (b.MirrorAttachedKey == -1)
            DebrisKeyInit(&b.MirrorAttachedKey, d.AttachedParticleType, am.m[3][0], am.m[3][1],
                          am.m[3][2]);
        else
            DebrisKeySetMatrix(b.MirrorAttachedKey, &am.m[0][0]);
    } else if (b.MirrorAttachedKey != -1) {
        DebrisKeyKill(&b.MirrorAttachedKey);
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
    if (damage == 0.0f)
        damage = d.Damage;
    VuVec from = *position;
    from.w = 1;
    const VuVec dir = {direction->x, direction->y, direction->z, 0};
    if (d.Speed != 0.0f)
        FireProjectile(index, d, from, dir, owner, aimTarget, hitContext, speed, damage);
    else if (d.Electric)
        FireElectric(d, from, dir, owner, hitContext, damage);
    else
        FireInstant(d, from, dir, owner, hitContext, damage);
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
    // Only the player is pushed back by its own shots, and not while it
    // moves freely.
    Creature *shooter = OwnerCreature(owner);
    if (d.RecoilImpulse != 0.0f && shooter && shooter->playerOwner &&
        !(shooter->moveFlags & PLAYER_STATE_FREEMOVE)) {
        const VuVec z = Row(shooter->terr.orient, 2);
        shooter->terr.velocity =
            Add(shooter->terr.velocity, Scale(z, -d.RecoilImpulse / kRecoilDivisor));
    }
}

void WeaponManager::FireProjectile(int index, BulletDef &d, const VuVec &from, const VuVec &dir,
                                   Target *owner, Target *aimTarget, int hitContext, float speed,
                                   float damage) {
    Bullet *b = FreeBullet();
    if (!b)
        return;
    *b = Bullet{};
    b->Damage = damage;
    b->Active = 1;
    b->Def = &d;
    b->Life = d.Range / d.Speed;
    b->Speed = speed != 0.0f ? speed : d.Speed;
    if (d.Motion == BULLET_MOTION_SWORD)
        b->LaunchPos = from;
    b->Dir = Normalise(dir); // the flight steps and casts want a unit direction
    b->DefIndex = int16_t(index);
    b->HitContext = hitContext;
    b->Owner = owner;
    b->AimTarget = aimTarget;
    b->GroundHeight = 9999.9f;
    b->AttachedKey = b->MirrorAttachedKey = -1;
    b->Special = &d.ObjSpecial;
    if (d.KeloKind >= 1) {
        // A brick group past the effects manager's table has no pieces.
        const int entry = (d.KeloKind - 1) * kBrickSpecials + KeloCounter;
        b->Special = theEffectsManager && entry < EFFECTS_THING_SPECIALS
                         ? &theEffectsManager->thingSpecials[entry]
                         : nullptr;
        if (thePlayer)
            b->ColourBit = uint8_t(thePlayer->currentSlot);
    }
    KeloCounter = (KeloCounter + 1) % kBrickSpecials;
    if (b->Special && !ZoSpecialExists(b->Special))
        b->Special = nullptr;
    b->Radius = 0.1f;
    if (b->Special) {
        float centre[3];
        ZoSpecialGetBoundingSphere(b->Special, centre, &b->Radius);
    }
    const int yaw = ZoAtan2Angle(dir.x, dir.z);
    ZoVec flat = {dir.x, dir.y, dir.z};
    ZoVecRotateY(&flat, &flat, -yaw);
    const int pitch = ZoAtan2Angle(flat.y, -flat.z);
    b->Matrix = ZoMtxIdentityConst;
    ZoMtxRotateX(&b->Matrix, pitch);
    ZoMtxRotateY(&b->Matrix, yaw);
    SetRow(&b->Matrix, 3, from, 1);
    if (d.AttachedParticleType != -1) {
        DebrisKeyInit(&b->AttachedKey, d.AttachedParticleType, from.x, from.y, from.z);
        if (b->AttachedKey != -1) {
            const VuMtx a = AttachedMatrix(b->Matrix, from, d.AttachedParticleOffset);
            DebrisKeySetMatrix(b->AttachedKey, &a.m[0][0]);
        }
    }
    if (d.ErraticRadius != 0.0f) {
        const bool aimed = aimTarget && aimTarget->matrix;
        const VuVec z =
            aimed ? Normalise(Sub(from, Row(*aimTarget->matrix, 3))) : Scale(b->Dir, -1.0f);
        const VuVec x = Normalise(Cross(Row(b->Matrix, 1), z));
        SetRow(&b->ErraticFrame, 0, x, 0);
        SetRow(&b->ErraticFrame, 1, Cross(z, x), 0);
        SetRow(&b->ErraticFrame, 2, z, 0);
        SetRow(&b->ErraticFrame, 3, from, 1);
        b->ErraticTime = b->Life;
        if (aimed && b->Speed != 0.0f) {
            const VuVec to = Sub(Row(*aimTarget->matrix, 3), from);
            b->ErraticTime = std::sqrt(Dot(to, to)) / b->Speed;
        }
    }
    PlaySfx(d.FireSfx, from);
}

namespace {

// The world ray of an instant or electric shot: the distance it travelled
// (the whole length when nothing is hit) and the geometry hit.
const Geom *ShotRay(const VuVec &from, const VuVec &unit, float length, float *travelled) {
    *travelled = length;
    KovoScene *world = World();
    if (!world || !(length > 0.0f))
        return nullptr;
    KovoRay ray{};
    ray.start = from;
    ray.direction = unit;
    ray.maxDistance = ray.maxAccept = length;
    KovoHit hit{};
    const Geom *geom = world->RayCast(ray, hit, KOVORAY_POINT, kFlightGroups);
    if (geom)
        *travelled = hit.distance;
    return geom;
}

int ShotDamage(const BulletDef &d, float damage, float distance) {
    if (d.DamageFalloff > 0.0f)
        damage -= d.DamageFalloff * distance;
    return int(damage);
}

void DamageTarget(Target *t, int amount, int hitContext, int sub, Target *owner, uint32_t flags,
                  const VuVec &push) {
    if (t->damage)
        t->damage(t, amount, reinterpret_cast<void *>(intptr_t(hitContext)), sub, owner, int(flags),
                  &push);
}

bool IsPlayerTarget(const Target *owner) {
    return owner && thePlayer && owner == &thePlayer->character.owner;
}

} // namespace

void WeaponManager::FireInstant(BulletDef &d, const VuVec &from, const VuVec &dir, Target *owner,
                                int hitContext, float damage) {
    const VuVec unit = Normalise(dir);
    // The player's shots ask which part they hit only through the scope; a
    // locked aim picks a part at random instead.
    bool askPart = true, locked = false;
    if (IsPlayerTarget(owner)) {
        askPart = thePlayer->scopeActive != 0;
        locked = thePlayer->aimTarget != nullptr;
    }
    float dist;
    const Geom *geom = ShotRay(from, unit, d.Range, &dist);
    Target *target = nullptr;
    int sub = -1;
    if (TheTargetManager) {
        target = geom ? TheTargetManager->FindTargetByGeom(geom) : nullptr;
        if (!target)
            target = TheTargetManager->RayCastTargets(from, unit, &dist, owner,
                                                      askPart ? &sub : nullptr);
    }
    if (dist > PullBack)
        dist -= PullBack;
    const VuVec at = Add(from, Scale(unit, dist));
    if (geom || target)
        ProgramReportShot(owner, target, at);
    if (target) {
        if (!askPart && locked) {
            if (target->prepare)
                target->prepare(target);
            if (target->subTargetCount > 0)
                sub = ZoRandInt() % target->subTargetCount;
        }
        DamageTarget(target, ShotDamage(d, damage, dist), hitContext, sub, owner,
                     d.DamageType | GetOwnerTeam(owner), Scale(unit, d.ImpulseStrength));
    }
    VuVec trail[kTrailMax];
    const int n = TrailPoints(d, from, at, trail, kTrailMax);
    for (int i = 0; i < n; i++)
        for (int p = 0; p < d.ParticleCount; p++)
            if (d.ParticleTypes[p] != -1) {
                const ZoVec point = Point(trail[i]);
                DebrisBurstRotatedSimple(d.ParticleTypes[p], &point, kTrailBurst, 0, 0);
            }
    VuVec mirrored;
    HitEffects(d, at, MirrorPoint(at, &mirrored) ? &mirrored : nullptr);
    PlaySfx(d.FireSfx, from);
    PlaySfx(d.DetonateSfx, at);
    TriggerVfxAt(d.DetonateVfx, at);
    StartShockWave(d, at, owner);
}

void WeaponManager::FireElectric(BulletDef &d, const VuVec &from, const VuVec &dir, Target *owner,
                                 int hitContext, float damage) {
    const VuVec unit = Normalise(dir);
    // While the bolt held a target last frame the ray follows its end.
    VuVec rayDir = unit;
    float length = d.Range;
    if (Arc->prevLock) {
        const VuVec to = Sub(Arc->joints[4], from);
        const float l = std::sqrt(Dot(to, to));
        if (l > 0.0f) {
            rayDir = Scale(to, 1.0f / l);
            length = l;
        }
    }
    float dist;
    const Geom *geom = ShotRay(from, rayDir, length, &dist);
    const VuVec at = Add(from, Scale(rayDir, dist));
    const uint32_t flags = d.DamageType | GetOwnerTeam(owner);
    const VuVec push = Scale(unit, d.ImpulseStrength);
    Target *first = nullptr;
    if (TheTargetManager) {
        first = geom ? TheTargetManager->FindTargetByGeom(geom) : nullptr;
        if (!first)
            first = TheTargetManager->NearestToRay(from, unit, &dist, owner, kArcStrike);
    }
    if (!first || !first->matrix) {
        first = nullptr;
        Arc->Start(from, at, 0);
        PlaySfx(d.DetonateSfx, at);
    } else {
        const VuVec c = Row(*first->matrix, 3);
        Arc->Start(from, c, 1);
        PlaySfx(d.DetonateSfx, c);
        // Damage waits for the bolt to reach the target.
        if (Arc->IsNear(c, kArcReach)) {
            DamageTarget(first, ShotDamage(d, damage, dist), hitContext, -1, owner, flags, push);
            ElectricHitEffects(d, *first, from);
        }
    }
    Arc->def = &d;
    // The chain looks on beyond the first target for a second one. Without a
    // first there is no chain: the bolt strikes only within its own reach.
    Target *second = nullptr;
    if (first && TheTargetManager) {
        const float past = dist + first->radius + kArcGap;
        const VuVec chainFrom = Add(from, Scale(unit, past));
        float chainLength = d.Range - past;
        if (chainLength > 0.0f)
            second =
                TheTargetManager->NearestToRay(chainFrom, unit, &chainLength, first, kArcChain);
    }
    if (second && second != owner && second->matrix) {
        const VuVec c = Row(*second->matrix, 3);
        Arc->AttachPoint(c, intptr_t(second));
        PlaySfx(d.DetonateSfx, c);
        if (Arc->IsNear(c, kArcReach))
            DamageTarget(second, ShotDamage(d, damage, dist), hitContext, -1, owner, flags, push);
    }
    PlaySfx(d.FireSfx, from);
    StartShockWave(d, at, owner);
}

void WeaponManager::ElectricHitEffects(const BulletDef &d, const Target &target,
                                       const VuVec &from) {
    if (!theEffectsManager || !target.matrix)
        return;
    const float dt = FrameTiming.dt;
    ElectricPhase[0] += dt * 0.5f;
    ElectricPhase[1] += dt * 0.8f;
    ElectricPhase[0] -= std::floor(ElectricPhase[0]);
    ElectricPhase[1] -= std::floor(ElectricPhase[1]);
    const auto turnSin = [](float turns) {
        return ZoSinTable[(int(turns * 65536.0f) >> 1) & 0x7fff];
    };
    const int wobble = int(0.08f * turnSin(ElectricPhase[0]) * 65536.0f) +
                       int(0.05f * turnSin(ElectricPhase[1] + 0.25f) * 65536.0f);
    const VuVec c = Row(*target.matrix, 3);
    const VuVec v = Normalise(Sub(from, c));
    // Three points on the target's sphere about the side facing the shooter,
    // spread about the vertical and tilted by the height of that side.
    const int yaw = ZoAtan2Angle(v.x, v.z) + wobble;
    const int tilt = ZoAsinAngle(v.y);
    VuVec p[3];
    for (int i = 0; i < 3; i++) {
        VuMtx m = ZoMtxIdentityConst;
        ZoMtxRotateX(&m, -tilt);
        ZoMtxRotateY(&m, yaw + (i - 1) * kHitSpread);
        p[i] = Add(c, Scale(Row(m, 2), target.radius));
        p[i].w = 1;
    }
    if (target.boundsMin && target.boundsMax)
        p[2].y = target.boundsMin->y + (target.boundsMax->y - target.boundsMin->y) * 0.25f;
    EffectsManager::KeepTrackedEffect(theEffectsManager->tracked, kHitOwner, &ElectricKeys[0], p[0],
                                      p[1], &d, kHitLife);
    EffectsManager::KeepTrackedEffect(theEffectsManager->tracked, kHitOwner + 1, &ElectricKeys[1],
                                      p[1], p[2], &d, kHitLife);
}

void WeaponManager::Render(uint32_t) {
    for (Bullet &b : Bullets) {
        if (!b.Active || !b.Def)
            continue;
        const BulletDef &d = *b.Def;
        const bool hugs = d.Flags & BULLET_FLAG_GROUNDHUG;
        VuMtx m = b.Matrix;
        if (hugs)
            m.m[3][1] = b.GroundHeight;
        if (d.LightColour != 0 && !Startup.pal)
            ZoRtFxAddLight(reinterpret_cast<const ZoVec *>(&b.Matrix.m[3][0]), d.LightColour,
                           uint32_t(d.LightBlend), 0, 0, d.LightRadius);
        if (!b.Special)
            continue;
        ZoSpecialDrawAt(b.Special, &m);
        if (b.Mirrored && !hugs)
            ZoSpecialDrawAt(b.Special, &b.MirrorMatrix);
    }
}

void WeaponManager::RenderLate(uint32_t) {
    if (!Arc)
        return;
    Arc->Update(nullptr, nullptr);
    Arc->SpawnEndEffects();
}

BulletDef *WeaponManager::GetBulletDef(int index) {
    return index >= 0 && index < MAX_BULLET_DEFS ? &BulletDefs.defs[index] : nullptr;
}

int WeaponManager::FindBulletDef(const char *name) {
    return BulletDefsFind(name);
}

namespace {

bool Named(const char *name) {
    return name && name[0];
}

int Debris(const char *name) {
    return Named(name) ? DebrisFindTypeInList(name, 0) : -1;
}

int Vfx(const char *name) {
    return Named(name) ? VFX_FindByName(name) : -1;
}

int Sfx(const char *name) {
    return Named(name) ? Audio_FindSfx(name) : -1;
}

} // namespace

void ResolveBulletDefs(int *stripSlot) {
    EffectsManager *fx = theEffectsManager;
    ZoGScn *scene = fx ? fx->thingsScene : nullptr;
    for (int i = 0; i < BulletDefs.count; i++) {
        BulletDef &d = BulletDefs.defs[i];
        ZoSpecialFind(scene, &d.ObjSpecial, d.ObjName, 0);
        d.TendrilMtlSlot = -1;
        ZoHSpecial tendril;
        if (Named(d.TendrilMtlName) && ZoSpecialFind(scene, &tendril, d.TendrilMtlName, 0)) {
            if (ZoMtl *mtl = ZoSpecialGetGeomMtl(&tendril, d.TendrilMtlIndex)) {
                // The renderer keeps four strip slots and ignores the rest.
                ZoRtFxSetStripTexture(*stripSlot, mtl, 0.0f, 0.0f, 1.0f, 1.0f);
                d.TendrilMtlSlot = (*stripSlot)++;
            }
        }
        d.HitPartType = fx ? fx->FindParticleTypeIn(d.HitPartName, 0) : -1;
        for (int p = 0; p < BULLET_PARTICLES; p++)
            d.ParticleTypes[p] = p < d.ParticleCount ? Debris(d.ParticleNames[p]) : -1;
        d.ElectricStreamParticleType = Debris(d.ElectricStreamParticleName);
        d.HitParticleType = Debris(d.HitParticleName);
        d.ElectricStreamVfx = Vfx(d.ElectricStreamVfxName);
        d.MuzzleVfx = Vfx(d.MuzzleVfxName);
        d.PlasmaVfx = Vfx(d.PlasmaName);
        d.DetonateVfx = Vfx(d.DetonateVfxName);
        d.DetonateSfx = Sfx(d.DetonateSfxName);
        d.FireSfx = Sfx(d.FireSfxName);
        d.OnSfx = Sfx(d.OnSfxName);
        d.OffSfx = Sfx(d.OffSfxName);
        d.BounceSfx = Sfx(d.BounceSfxName);
        d.ShockwaveType = Named(d.ShockwaveName) && TheSceneManager
                              ? TheSceneManager->FindShockWave(d.ShockwaveName)
                              : -1;
        d.AttachedParticleType = Debris(d.AttachedParticleName);
    }
}
