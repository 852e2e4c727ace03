// Mass properties. The body-space inverse inertia is kept as six terms of a
// symmetric tensor; the world tensor is W = R^T T R from the orientation.
#include "gameapi/KovoSDK/Engine/RigidMass.h"

#include <cmath>

#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zoerror.h"

namespace {

constexpr float kTwelfth = 1.0f / 12.0f;

float Inverse(float v) {
    return v == 0 ? 0.0f : 1.0f / v;
}

VuVec Zero() {
    return KovoVec(0, 0, 0, 1);
}

// Symmetric body tensor from its six terms.
void BodyTensor(const RigidMass &m, VuMtx *t) {
    *t = ZoMtxIdentityConst;
    t->m[0][0] = m.inverseInertia[0];
    t->m[1][1] = m.inverseInertia[1];
    t->m[2][2] = m.inverseInertia[2];
    t->m[0][1] = t->m[1][0] = m.inverseInertiaProducts[0];
    t->m[0][2] = t->m[2][0] = m.inverseInertiaProducts[1];
    t->m[1][2] = t->m[2][1] = m.inverseInertiaProducts[2];
}

} // namespace

RigidMass::RigidMass() {
    Init();
}

RigidMass::RigidMass(float m, float radius) {
    Init();
    SetSphere(m, radius);
}

RigidMass::RigidMass(const VuVec &halfExtents, float m) {
    Init();
    SetBox(halfExtents, m);
}

RigidMass::RigidMass(const VuMtx &inertia, float m) {
    Init();
    SetMass(m);
    SetInertiaTensor(inertia);
}

void RigidMass::Init() {
    position = velocity = angularVelocity = centreOffset = force = torque = Zero();
    orientation = {0, 0, 0, 1};
    mass = inverseMass = 0;
    SetInverseInertia(0, 0, 0);
    flags = RIGIDMASS_ANGULAR_DAMPING;
    worldInverseInertia = nullptr;
}

void RigidMass::SetMass(float m) {
    mass = m;
    inverseMass = Inverse(m);
}

void RigidMass::SetCentreOffset(const VuVec &c) {
    centreOffset.x = c.x;
    centreOffset.y = c.y;
    centreOffset.z = c.z;
}

void RigidMass::SetSphere(float m, float r) {
    SetMass(m);
    float i = m * (0.4f * r) * r;
    SetInverseInertia(i, i, i);
}

void RigidMass::SetBox(const VuVec &h, float m) {
    SetMass(m);
    float dx = 2 * h.x, dy = 2 * h.y, dz = 2 * h.z;
    SetInverseInertia(m * (dy * dy + dz * dz) * kTwelfth, m * (dz * dz + dx * dx) * kTwelfth,
                      m * (dx * dx + dy * dy) * kTwelfth);
}

void RigidMass::SetInverseInertia(float ixx, float iyy, float izz) {
    inverseInertia[0] = Inverse(ixx);
    inverseInertia[1] = Inverse(iyy);
    inverseInertia[2] = Inverse(izz);
    inverseInertiaProducts[0] = inverseInertiaProducts[1] = inverseInertiaProducts[2] = 0;
}

void RigidMass::SetInertiaTensor(const VuMtx &t) {
    VuMtx inv;
    ZoMtxInvRot(&inv, &t);
    SetInverseInertiaMatrix(inv);
    worldInverseInertia = nullptr;
}

void RigidMass::GetInertiaTensor(VuMtx *out) const {
    VuMtx inv = ZoMtxIdentityConst;
    GetInverseInertiaMatrix(&inv);
    ZoMtxInvRot(out, &inv);
}

void RigidMass::SetInverseInertiaMatrix(const VuMtx &m) {
    inverseInertia[0] = m.m[0][0];
    inverseInertia[1] = m.m[1][1];
    inverseInertia[2] = m.m[2][2];
    inverseInertiaProducts[0] = m.m[0][1];
    inverseInertiaProducts[1] = m.m[0][2];
    inverseInertiaProducts[2] = m.m[1][2];
}

void RigidMass::GetInverseInertiaMatrix(VuMtx *out) const {
    VuMtx t;
    BodyTensor(*this, &t);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out->m[r][c] = t.m[r][c];
}

void RigidMass::ScaleInertia(const VuVec &v) {
    if (inverseInertiaProducts[0] != 0 || inverseInertiaProducts[1] != 0 ||
        inverseInertiaProducts[2] != 0) {
        ZO_ERROR("Inertia Tensor Is not Diagonal");
        return;
    }
    inverseInertia[0] *= Inverse(v.x);
    inverseInertia[1] *= Inverse(v.y);
    inverseInertia[2] *= Inverse(v.z);
}

void RigidMass::AddForce(const VuVec &f) {
    force = force + f;
}

void RigidMass::AddTorque(const VuVec &t) {
    torque = torque + t;
}

void RigidMass::AddForceAtPoint(const VuVec &f, const VuVec &p) {
    torque = torque + KovoCross(f, p - position);
    force = force + f;
}

void RigidMass::ApplyLinearImpulse(const VuVec &j) {
    velocity = velocity + j * inverseMass;
}

void RigidMass::ApplyImpulse(const VuVec &j, const VuVec &p) {
    velocity = velocity + j * inverseMass;
    VuMtx w;
    GetWorldInvInertia(&w);
    angularVelocity = angularVelocity + KovoRowTimes(KovoCross(j, p - position), w);
}

VuVec RigidMass::GetPointVelocity(const VuVec &p) const {
    return velocity + KovoCross(p - position, angularVelocity);
}

VuVec RigidMass::GetPointVelocityLocal(VuVec *p) const {
    VuVec r = *p - centreOffset;
    *p = r;
    return velocity + KovoCross(r, angularVelocity);
}

void RigidMass::ClearMotion() {
    velocity = angularVelocity = force = torque = Zero();
}

void RigidMass::GetWorldInvInertia(VuMtx *out) const {
    VuMtx r, t, rt, tr;
    ZoQuatToMtx(&orientation, &r);
    BodyTensor(*this, &t);
    ZoMtxTransposeRotNoTrans(&rt, &r);
    ZoMtxMulRot(&tr, &t, &r);
    ZoMtxMulRot(out, &rt, &tr);
    KovoSetRow(out, 3, Zero(), 1);
    for (int i = 0; i < 3; ++i)
        out->m[i][3] = 0;
}

void RigidMass::GetTransform(VuMtx *m) const {
    const float x = orientation.x, y = orientation.y, z = orientation.z, w = orientation.w;
    KovoSetRow(m, 0, KovoVec(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)), 0);
    KovoSetRow(m, 1, KovoVec(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)), 0);
    KovoSetRow(m, 2, KovoVec(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)), 0);
    KovoSetRow(m, 3, position - KovoRowTimes(centreOffset, *m), 1);
}

void RigidMass::SetFromTransform(const VuMtx &M) {
    const float(*m)[4] = M.m;
    float q[3];
    float tr = m[0][0] + m[1][1] + m[2][2];
    if (tr > 0) {
        float s = std::sqrt(tr + 1);
        float k = 0.5f / s;
        orientation = {(m[1][2] - m[2][1]) * k, (m[2][0] - m[0][2]) * k, (m[0][1] - m[1][0]) * k,
                       s / 2};
    } else {
        int i = 0;
        if (m[1][1] > m[i][i])
            i = 1;
        if (m[2][2] > m[i][i])
            i = 2;
        int j = (i + 1) % 3, k = (j + 1) % 3;
        float s = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1);
        float f = s == 0 ? 0.0f : 0.5f / s;
        q[i] = s / 2;
        q[j] = (m[i][j] + m[j][i]) * f;
        q[k] = (m[i][k] + m[k][i]) * f;
        orientation = {q[0], q[1], q[2], (m[j][k] - m[k][j]) * f};
    }
    position = KovoRowTimes(centreOffset, M) + KovoRow(M, 3);
    position.w = 1;
}

RigidMass *RigidMass::Clone() const {
    RigidMass *c = new RigidMass();
    if (!c)
        return nullptr;
    c->mass = mass;
    c->inverseMass = Inverse(mass);
    c->centreOffset = centreOffset;
    for (int i = 0; i < 3; ++i) {
        c->inverseInertia[i] = inverseInertia[i];
        c->inverseInertiaProducts[i] = inverseInertiaProducts[i];
    }
    return c;
}

void RigidMass::ApplyForces(float dt) {
    velocity = velocity + force * (inverseMass * dt);
    VuMtx fresh;
    const VuMtx *w = worldInverseInertia;
    if (!w) { // outside a step there is no cached tensor
        GetWorldInvInertia(&fresh);
        w = &fresh;
    }
    angularVelocity = angularVelocity + KovoTimesColumn(*w, torque * dt);
    if (flags & RIGIDMASS_ANGULAR_DAMPING)
        angularVelocity = angularVelocity * 0.99f;
    force = torque = Zero();
}

void RigidMass::Integrate(float dt) {
    velocity = velocity + force * dt;
    position = position + velocity * dt;
    angularVelocity = angularVelocity + torque * dt;
    const VuVec &w = angularVelocity;
    VuVec qv = KovoVec(orientation.x, orientation.y, orientation.z);
    VuVec d = w * orientation.w + KovoCross(w, qv);
    float dw = -KovoDot(w, qv);
    float h = 0.5f * dt;
    ZoQuat q = {orientation.x - h * d.x, orientation.y - h * d.y, orientation.z - h * d.z,
                orientation.w - h * dw};
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    float inv = 1.0f / std::sqrt(len2);
    orientation = {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
    force = torque = Zero();
    worldInverseInertia = nullptr;
}

void RigidMass::ApplyCollisionImpulse(const VuVec &p, const VuVec &n, const VuVec &vr,
                                      float otherMass, float e) {
    float vn = KovoDot(vr, n);
    if (mass == 0 || vn < 0)
        return;
    VuVec r = p - position;
    VuMtx w;
    GetWorldInvInertia(&w);
    float k = inverseMass + Inverse(otherMass) +
              KovoDot(n, KovoCross(KovoTimesColumn(w, KovoCross(r, n)), r));
    float j = (1 + e) * vn / k;
    ApplyImpulse(n * j, p);
}

void RigidMass::SetVelocityFromTransforms(const VuMtx &m0, const VuMtx &m1, float s) {
    velocity = (KovoRow(m1, 3) - KovoRow(m0, 3)) * s;
    velocity.w = 1;
    VuVec w = KovoCross(KovoRow(m1, 0), KovoRow(m0, 0));
    if (KovoIsZero(w))
        w = KovoCross(KovoRow(m1, 1), KovoRow(m0, 1));
    angularVelocity = w * s;
    angularVelocity.w = 1;
}

void RigidMass::MoveCentre(const VuVec &c) {
    VuVec d = centreOffset - c;
    VuMtx t;
    GetInertiaTensor(&t);
    float m = mass;
    t.m[0][0] += m * (d.y * d.y + d.z * d.z);
    t.m[1][1] += m * (d.x * d.x + d.z * d.z);
    t.m[2][2] += m * (d.x * d.x + d.y * d.y);
    t.m[0][1] += m * d.x * d.y;
    t.m[1][0] += m * d.x * d.y;
    t.m[0][2] += m * d.x * d.z;
    t.m[2][0] += m * d.x * d.z;
    t.m[1][2] += m * d.y * d.z;
    t.m[2][1] += m * d.y * d.z;
    SetInertiaTensor(t);
    SetCentreOffset(c);
}
