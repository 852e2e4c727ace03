#pragma once
// Mass, inertia and motion of a body. Angular quantities follow one order of
// factors throughout: an impulse J at p adds W (J x (p - position)) to the
// angular velocity, and a world point moves with velocity +
// (p - position) x angularVelocity, so the stored spin has the opposite sign
// of the lever x force convention.
#include <cstdint>

#include "gameapi/KovoSDK/Engine/Memory.h"
#include "zomath.h"

constexpr uint32_t RIGIDMASS_ANGULAR_DAMPING = 1;

class RigidMass : public KovoMem<RigidMass> {
  public:
    RigidMass();
    RigidMass(float mass, float radius);          // solid sphere
    RigidMass(const VuVec &halfExtents, float m); // solid box
    RigidMass(const VuMtx &inertia, float m);     // full tensor

    float GetMass() const { return mass; }
    void SetMass(float m);
    void SetCentreOffset(const VuVec &c);
    void SetSphere(float m, float radius);
    void SetBox(const VuVec &halfExtents, float m);
    void SetInverseInertia(float ixx, float iyy, float izz); // principal moments; 0 stays 0
    void SetInertiaTensor(const VuMtx &t);
    void GetInertiaTensor(VuMtx *out) const;
    void SetInverseInertiaMatrix(const VuMtx &m);
    void GetInverseInertiaMatrix(VuMtx *out) const; // upper-left 3 x 3 only
    void ScaleInertia(const VuVec &v);              // fatal on a tensor that is not diagonal
    void AddForce(const VuVec &f);
    void AddTorque(const VuVec &t);
    void AddForceAtPoint(const VuVec &f, const VuVec &p);
    void ApplyLinearImpulse(const VuVec &j);
    void ApplyImpulse(const VuVec &j, const VuVec &p); // does not wake the body
    VuVec GetPointVelocity(const VuVec &p) const;
    VuVec GetPointVelocityLocal(VuVec *p) const; // p becomes p - centreOffset
    void ClearMotion();
    void Init();
    void SetFromTransform(const VuMtx &m);
    void GetTransform(VuMtx *m) const;
    void GetWorldInvInertia(VuMtx *out) const; // from the current orientation
    RigidMass *Clone() const;
    void ApplyForces(float dt);
    void Integrate(float dt);
    void ApplyCollisionImpulse(const VuVec &p, const VuVec &n, const VuVec &vr, float otherMass,
                               float restitution);
    void SetVelocityFromTransforms(const VuMtx &m0, const VuMtx &m1, float stepsPerSecond);
    void MoveCentre(const VuVec &c);

    VuVec position; // centre of mass in the world, w = 1
    ZoQuat orientation;
    VuVec velocity;
    VuVec angularVelocity;
    VuVec centreOffset; // centre of mass in body axes from the body origin
    VuVec force;
    VuVec torque;
    float mass;
    float inverseMass;               // 0 for a zero mass
    float inverseInertia[3];         // body axes: xx, yy, zz
    float inverseInertiaProducts[3]; // xy, xz, yz
    uint32_t flags;                  // RIGIDMASS_ANGULAR_DAMPING
    VuMtx *worldInverseInertia;      // the island step's tensor; null outside a step
};
static_assert(sizeof(RigidMass) == 160);
static_assert(offsetof(RigidMass, orientation) == 16 && offsetof(RigidMass, mass) == 112 &&
              offsetof(RigidMass, inverseInertia) == 120 && offsetof(RigidMass, flags) == 144);
