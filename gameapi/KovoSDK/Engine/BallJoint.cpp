/*
 * Holds two anchor points together with three constraint rows, one per world axis. Attach stores
 * each anchor in its body's own axes, and AddRows turns them back into world points and writes the
 * gap as bias. ReadBack saves the solved forces, which start the next solve.
 */
#include "gameapi/KovoSDK/Engine/BallJoint.h"

#include <cfloat>

#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zoerror.h"

BallJoint::BallJoint()
    : localAnchorA{0, 0, 0, 1}, localAnchorB{0, 0, 0, 1}, worldAnchorA{0, 0, 0, 1},
      worldAnchorB{0, 0, 0, 1}, gain(0.5f), forces{0, 0, 0, 0} {}

BallJoint::BallJoint(RigidBody *a, RigidBody *b, const VuVec &anchor) : BallJoint() {
    Attach(a, b, anchor);
}

void BallJoint::Attach(RigidBody *a, RigidBody *b, const VuVec &anchor) {
    bodyA = a;
    bodyB = b;
    // A fresh joint must settle for a whole rest period before sleeping.
    if (a)
        a->restCount = -1;
    if (b)
        b->restCount = -1;
    // Both world anchors are set up front because UpdateWorldAnchors skips an absent body, whose
    // anchor must therefore already hold the attachment point.
    worldAnchorA = worldAnchorB = KovoVec(anchor.x, anchor.y, anchor.z, 1);
    localAnchorA = localAnchorB = KovoVec(0, 0, 0, 1);
    if (a)
        localAnchorA = JointLocalPoint(a, anchor);
    if (b)
        localAnchorB = JointLocalPoint(b, anchor);
    active = 1;
}

void BallJoint::Attach(RigidBody *a, RigidBody *b, const VuVec &anchorA, const VuVec &anchorB) {
    // Checked before anything is written, so a failed call leaves the joint as it was.
    if (!a || !b) {
        ZO_ERROR("Invalid pointer");
        return;
    }
    bodyA = a;
    bodyB = b;
    a->restCount = b->restCount = -1;
    localAnchorA = JointLocalPoint(a, anchorA);
    localAnchorB = JointLocalPoint(b, anchorB);
    VuVec rA, rB;
    // Called for the world anchors it refreshes; the two offsets are not needed here.
    UpdateWorldAnchors(&rA, &rB);
    active = 1;
}

// Gives each anchor's offset from its body's centre of mass, turned to world axes. An absent body
// leaves a zero offset and its world anchor untouched.
void BallJoint::UpdateWorldAnchors(VuVec *rA, VuVec *rB) {
    *rA = *rB = KovoVec(0, 0, 0, 0);
    if (bodyA) {
        *rA = KovoRowTimes(localAnchorA, bodyA->transform);
        worldAnchorA = JointCentre(bodyA) + *rA;
        worldAnchorA.w = 1;
    }
    if (bodyB) {
        *rB = KovoRowTimes(localAnchorB, bodyB->transform);
        worldAnchorB = JointCentre(bodyB) + *rB;
        worldAnchorB.w = 1;
    }
}

void BallJoint::AddRows(ConstraintRow *rows) {
    VuVec rA, rB;
    UpdateWorldAnchors(&rA, &rB);
    const VuVec d = worldAnchorB - worldAnchorA;
    const float gap[3] = {d.x, d.y, d.z}, warm[3] = {forces.x, forces.y, forces.z};
    for (int i = 0; i < 3; ++i) {
        ConstraintRow *row = &rows[i];
        // The comparisons yield a unit axis: i = 1 gives (0, 1, 0, 0).
        VuVec n = KovoVec(i == 0, i == 1, i == 2, 0);
        ConstraintRowSetAxis(row, n, rA, rB);
        // Unbounded both ways, since the joint has to pull as well as push.
        row->LowerLimit() = -FLT_MAX;
        row->UpperLimit() = FLT_MAX;
        row->Friction() = 0;
        // A gap of 0.2 with a gain of 0.5 gives a bias of 0.1.
        row->bias = gain * gap[i];
        row->force = warm[i];
        row->massA = JointMass(bodyA);
        row->massB = JointMass(bodyB);
        row->normalRow = nullptr;
    }
    rowCount = 3;
}

void BallJoint::ReadBack(const ConstraintRow *base) {
    // Takes the start of the whole row array and steps to this joint's rows, whereas AddRows is
    // given its own first row directly. The x, y, z order must match there.
    const ConstraintRow *r = base + firstRow;
    forces = KovoVec(r[0].force, r[1].force, r[2].force, 0);
}

// Draws the world anchors as last updated, without recomputing them from the bodies.
void BallJoint::DebugDraw() {
    DebugDrawCube(worldAnchorA, 0xff0000ff, 0.2f);
    DebugDrawCube(worldAnchorB, 0xff0000ff, 0.2f);
    DebugDrawSegment(worldAnchorA, worldAnchorB, 0xff0000ff);
    if (bodyA)
        DebugDrawSegment(worldAnchorA, JointCentre(bodyA), 0xffffffff);
    if (bodyB)
        DebugDrawSegment(worldAnchorB, JointCentre(bodyB), 0xffffffff);
}
