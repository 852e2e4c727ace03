// Rigid body. After every change of the transform the mass is synchronised
// from it and the geom's bounds (and with them its collider) are refreshed.
#include "gameapi/KovoSDK/Engine/RigidBody.h"

#include <cmath>
#include <cstring>

#include "gameapi/KovoSDK/Engine/Island.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

namespace {

float RowLength(const VuMtx &m, int r) {
    return std::sqrt(KovoLengthSq(KovoRow(m, r)));
}

void ForceAffine(VuMtx *m) {
    for (int r = 0; r < 3; ++r)
        m->m[r][3] = 0;
    m->m[3][3] = 1;
}

} // namespace

BodyController::BodyController(const ZoHSpecial &s, uint32_t draw)
    : next(nullptr), prev(nullptr), special(s), body(nullptr), scale{1, 1, 1}, drawAt(draw) {
    if (const VuMtx *m = ZoSpecialGetMatrix(&special))
        for (int r = 0; r < 3; ++r)
            scale[r] = RowLength(*m, r);
}

void BodyController::GetUnscaledMatrix(VuMtx *out) const {
    const VuMtx *m = ZoSpecialGetMatrix(&special);
    *out = m ? *m : ZoMtxIdentityConst;
    for (int r = 0; r < 3; ++r) {
        float l = RowLength(*out, r);
        if (l != 0)
            KovoSetRow(out, r, KovoRow(*out, r) * (1.0f / l), 0);
    }
    ForceAffine(out);
}

void BodyController::SetMatrix(const VuMtx &m) {
    VuMtx *dst = ZoSpecialGetMatrix(&special);
    if (drawAt || !dst)
        return;
    VuMtx out = m;
    for (int r = 0; r < 3; ++r)
        KovoSetRow(&out, r, KovoRow(m, r) * scale[r], 0);
    ForceAffine(&out);
    *dst = out;
}

void BodyController::DrawAt(const VuMtx &m) const {
    if (!drawAt || !ZoSpecialGetMatrix(&special))
        return;
    VuMtx out = m;
    for (int r = 0; r < 3; ++r)
        KovoSetRow(&out, r, KovoRow(m, r) * scale[r], 0);
    ForceAffine(&out);
    ZoSpecialDrawAt(&special, &out);
}

RigidBody::RigidBody()
    : next(nullptr), prev(nullptr), geom(nullptr), island(nullptr), mass(nullptr),
      controller(nullptr), userData(0), restCount(0), flags(0), transform(ZoMtxIdentityConst) {}

RigidBody::RigidBody(RigidMass *m, Geom *g) : RigidBody() {
    SetMass(m);
    if (g)
        SetGeom(g);
}

RigidBody::~RigidBody() {
    delete geom;
    geom = nullptr;
    KovoFree(mass);
    mass = nullptr;
    KovoFree(controller);
    controller = nullptr;
}

void RigidBody::SetMass(RigidMass *m) {
    mass = m;
    if (mass)
        mass->SetFromTransform(transform);
}

void RigidBody::SetGeom(Geom *g) {
    geom = g;
    g->transform = &transform;
    g->UpdateBounds();
    g->SetOwner(this);
}

void RigidBody::SetTransform(const VuMtx &m) {
    transform = m;
    ForceAffine(&transform);
    UpdateTransform();
}

// The mass and the geom follow the transform; the special too unless skipped.
void RigidBody::UpdateTransform() {
    if (mass)
        mass->SetFromTransform(transform);
    if (geom) {
        geom->transform = &transform;
        geom->UpdateBounds();
    }
    if (controller && !controller->drawAt)
        controller->SetMatrix(transform);
}

void RigidBody::SyncController() {
    if (controller)
        controller->SetMatrix(transform);
}

int RigidBody::AttachSpecial(const ZoHSpecial &special, uint32_t drawAt) {
    if (!ZoSpecialExists(&special))
        return 0;
    BodyController *c = new BodyController(special, drawAt);
    if (!c)
        return 0;
    controller = c;
    c->body = this;
    c->GetUnscaledMatrix(&transform);
    UpdateTransform();
    return 1;
}

void RigidBody::FollowSpecial(float stepsPerSecond) {
    if (!controller)
        return;
    VuMtx m;
    controller->GetUnscaledMatrix(&m);
    if (mass)
        mass->SetVelocityFromTransforms(transform, m, stepsPerSecond);
    transform = m;
    if (mass)
        mass->SetFromTransform(transform);
    if (geom) {
        geom->transform = &transform;
        geom->UpdateBounds();
    }
}

void RigidBody::Reset() {
    if (controller && !controller->drawAt) {
        if (const void *record = ZoSpecialGetRecord(&controller->special)) {
            VuMtx stored;
            std::memcpy(&stored, record, sizeof stored); // the record's first 64 bytes
            controller->SetMatrix(stored);
            controller->GetUnscaledMatrix(&transform);
            UpdateTransform();
        }
    }
    flags &= ~(RIGIDBODY_ASLEEP | RIGIDBODY_HIBERNATING);
    if (mass) {
        mass->ClearMotion();
        UpdateTransform();
    }
}

void RigidBody::SetKinematic(bool on) {
    SetFlag(RIGIDBODY_KINEMATIC, on);
}

void RigidBody::Sleep() {
    flags |= RIGIDBODY_ASLEEP;
    restCount = 0;
}

void RigidBody::Wake() {
    flags &= ~(RIGIDBODY_ASLEEP | RIGIDBODY_HIBERNATING);
    restCount = 0;
    if (island)
        island->flags |= ISLAND_AWAKE;
}

void RigidBody::UpdateRest(float stepsPerSecond) {
    if (!mass)
        return;
    // The world's rate is 1 / step in float, a hair below the whole rate
    // (59.999996 for 1/60 s); truncating half of it would drop a step.
    int n = int(0.5f * float(std::lround(stepsPerSecond)));
    bool rests = KovoLengthSq(mass->velocity) < RIGIDBODY_REST_V2 &&
                 KovoLengthSq(mass->angularVelocity) < RIGIDBODY_REST_W2;
    auto stop = [this] {
        mass->velocity = KovoVec(0, 0, 0, mass->velocity.w);
        mass->angularVelocity = KovoVec(0, 0, 0, mass->angularVelocity.w);
        restCount = 0;
    };
    if (rests) {
        if (Is(RIGIDBODY_ASLEEP)) {
            stop();
        } else {
            restCount += 1;
            SetFlag(RIGIDBODY_ASLEEP, restCount > n);
            if (Is(RIGIDBODY_ASLEEP))
                stop();
        }
    } else if (Is(RIGIDBODY_ASLEEP)) {
        flags &= ~RIGIDBODY_ASLEEP;
        restCount = 0;
    }
}

void RigidBody::UpdateBounds() {
    if (geom)
        geom->UpdateBounds();
}

RigidBody *RigidBody::Clone() const {
    Geom *g = geom ? geom->Clone() : nullptr;
    RigidMass *m = mass ? mass->Clone() : nullptr;
    BodyController *c = controller ? new BodyController(controller->special, 1) : nullptr;
    RigidBody *b = new RigidBody(m, g);
    if (!b)
        return nullptr;
    if (c) {
        b->controller = c;
        c->body = b;
    }
    b->SetTransform(transform);
    return b;
}

void RigidBody::RotateY(float degrees) {
    ZoAngle a = ZoAngle(degrees * (65536.0f / 360.0f));
    VuMtx r;
    ZoMtxRotationY(&r, a);
    for (int row = 0; row < 3; row += 2) {
        VuVec v = KovoRowTimes(KovoRow(transform, row), r);
        KovoSetRow(&transform, row, v, 0);
    }
    if (mass)
        mass->SetFromTransform(transform);
}

void RigidBody::DebugDrawAxes() {
    const VuVec p = KovoRow(transform, 3);
    DebugDrawSegment(p, p + KovoRow(transform, 2), 0xFFFF0000);
    DebugDrawSegment(p, p + KovoRow(transform, 1), 0xFF00FF00);
    DebugDrawSegment(p, p + KovoRow(transform, 0), 0xFF0000FF);
    if (mass)
        DebugDrawCube(mass->position, 0xFFFF00FF, 0.1f);
}

void RigidBody::DebugDraw() {
    if (geom && geom->GetType() != GEOM_TERRAIN)
        geom->DebugDraw();
}
