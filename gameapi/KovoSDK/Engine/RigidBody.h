#pragma once
// One body of the physics world: its shape, optional mass and motion, its
// transform (which the shape reads through a pointer), its island links and
// a word for its owner in the game.
#include <cstdint>

#include "gameapi/KovoSDK/Engine/Memory.h"
#include "zomath.h"

class Geom;
class RigidMass;
class BodyController;
struct Island;

constexpr uint8_t RIGIDBODY_FROZEN = 0x01;      // the game moves it; the step leaves it alone
constexpr uint8_t RIGIDBODY_INSCENE = 0x02;     // in a world
constexpr uint8_t RIGIDBODY_ASLEEP = 0x04;      // rests; its island may sleep
constexpr uint8_t RIGIDBODY_KINEMATIC = 0x08;   // no gravity; a massless one still joins islands
constexpr uint8_t RIGIDBODY_HIBERNATING = 0x10; // skipped by the step until woken

// Squared speeds below which a step counts as resting.
constexpr float RIGIDBODY_REST_V2 = 0.002f;
constexpr float RIGIDBODY_REST_W2 = 0.003f;

class RigidBody : public KovoMem<RigidBody> {
  public:
    RigidBody();
    RigidBody(RigidMass *m, Geom *g);
    ~RigidBody(); // deletes the geom and frees the mass; the caller removes the body first

    void SetMass(RigidMass *m);
    void SetGeom(Geom *g); // not null
    void SetTransform(const VuMtx &m);
    VuMtx *GetTransform() { return &transform; }
    void UpdateTransform(); // after a change of the transform
    void SetUserData(uint32_t d) { userData = d; }
    void SetKinematic(bool on);
    void Sleep();
    void Wake();
    void Hibernate() { flags |= RIGIDBODY_HIBERNATING; }
    void UpdateRest(float stepsPerSecond);
    void UpdateBounds();
    RigidBody *Clone() const;
    void RotateY(float degrees);
    void DebugDraw();

    bool Is(uint8_t flag) const { return flags & flag; }
    void SetFlag(uint8_t flag, bool on) { flags = on ? flags | flag : flags & ~flag; }

    RigidBody *next; // island body list; null outside a world
    RigidBody *prev;
    Geom *geom;
    Island *island;  // while in a world
    RigidMass *mass; // null: fixed scenery unless kinematic
    BodyController *controller;
    uint32_t userData;
    int16_t restCount; // resting steps since the body last woke
    uint8_t flags;     // RIGIDBODY_*
    VuMtx transform;   // rows X, Y, Z, translation; fourth column (0, 0, 0, 1)
};
static_assert(sizeof(RigidBody) == 96);
static_assert(offsetof(RigidBody, userData) == 24 && offsetof(RigidBody, restCount) == 28 &&
              offsetof(RigidBody, transform) == 32);
