#pragma once
// Constraints between two bodies, or a body and the fixed world (a null
// body). The world uses every joint through three operations: DebugDraw,
// AddRows (write the rows and set rowCount) and ReadBack (keep the solved
// forces for the next step's warm start). Joints live in their island's
// list until the level's pool goes.
#include <cstdint>

#include "gameapi/KovoSDK/Engine/ConstraintRow.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Toolkit/KovoList.h"

class RigidBody;
class RigidMass;

class Joint : public ListNode<Joint> {
  public:
    Joint();
    virtual void DebugDraw();
    virtual void AddRows(ConstraintRow *rows) = 0;
    virtual void ReadBack(const ConstraintRow *base) = 0;

    int32_t active;   // 1 once attached; the step skips inactive joints
    RigidBody *bodyA; // null: the fixed world
    RigidBody *bodyB;
    int32_t rowCount; // rows of the last AddRows
    int32_t firstRow; // the island step's index of the first of them

  protected:
    ~Joint() = default; // blocks go back to the pool without a destructor
};
static_assert(sizeof(Joint) == 32);

// Rows a joint of any kind writes at most; the step checks for that room.
constexpr int32_t JOINT_MAX_ROWS = 6;

// A body's centre of mass; a body without a mass is its transform's origin.
VuVec JointCentre(const RigidBody *b);
// A world vector in the body's axes, w 1.
VuVec JointToBody(const RigidBody *b, const VuVec &v);
// A world point in the body's axes from its centre of mass, w 1.
VuVec JointLocalPoint(const RigidBody *b, const VuVec &p);
RigidMass *JointMass(const RigidBody *b); // null for an absent or massless body
