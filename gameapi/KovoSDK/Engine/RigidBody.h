#pragma once
// One body of the physics world: its shape, optional mass and motion, its
// transform (which the shape reads through a pointer), its island links and
// a word for its owner in the game.
#include <cstdint>

#include "gameapi/KovoSDK/Engine/Memory.h"
#include "zomath.h"
#include "zospecial.h"

class Geom;
class RigidMass;
struct Island;

constexpr uint8_t RIGIDBODY_FROZEN = 0x01;      // the game moves it; the step leaves it alone
constexpr uint8_t RIGIDBODY_INSCENE = 0x02;     // in a world
constexpr uint8_t RIGIDBODY_ASLEEP = 0x04;      // rests; its island may sleep
constexpr uint8_t RIGIDBODY_KINEMATIC = 0x08;   // no gravity; a massless one still joins islands
constexpr uint8_t RIGIDBODY_HIBERNATING = 0x10; // skipped by the step until woken

// Squared speeds below which a step counts as resting.
constexpr float RIGIDBODY_REST_V2 = 0.002f;
constexpr float RIGIDBODY_REST_W2 = 0.003f;

class RigidBody;

// Ties a body to a scene special: either the special's own matrix follows
// the body (drawAt 0) or the special is drawn at the body (drawAt 1).
class BodyController : public KovoMem<BodyController> {
  public:
    BodyController(const ZoHSpecial &special, uint32_t drawAt);
    // The special's matrix with unit axis rows, fourth column (0, 0, 0, 1);
    // the identity when the special has no matrix.
    void GetUnscaledMatrix(VuMtx *out) const;
    void SetMatrix(const VuMtx &m); // follow controllers only; the special's scale kept
    // Draw-at controllers only: the special drawn at m with its scale kept;
    // only between the renderer's begin and end of a scene.
    void DrawAt(const VuMtx &m) const;

    BodyController *next; // the world's list of draw-at controllers
    BodyController *prev;
    ZoHSpecial special;
    RigidBody *body;
    float scale[3];  // lengths of the special's axis rows when the controller was made
    uint32_t drawAt; // 1: drawn at the body; 0: the special's matrix follows it
};
static_assert(sizeof(BodyController) == 40);
static_assert(offsetof(BodyController, special) == 8 && offsetof(BodyController, scale) == 24);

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
    void SyncController();
    // 1 attached (the body takes the special's placement); 0 no such special.
    int AttachSpecial(const ZoHSpecial &special, uint32_t drawAt);
    void FollowSpecial(float stepsPerSecond); // needs a controller
    void Reset(); // back to the special's stored placement, motion and sleep cleared
    RigidBody *Clone() const;
    void RotateY(float degrees);
    void DebugDraw();
    void DebugDrawAxes(); // the axis rows from the translation; the mass's centre as a cube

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
