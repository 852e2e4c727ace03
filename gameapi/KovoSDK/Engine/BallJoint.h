#pragma once
// The ball-and-socket joint: a point of body A held to a point of body B,
// or to a fixed world point when B is absent, by three rows along the world
// axes that close half the gap each step.
#include "gameapi/KovoSDK/Engine/Joint.h"

// Pins a point of body A to a point of body B, or to a fixed world point.
class BallJoint final : public Joint, public KovoMem<BallJoint> {
  public:
    BallJoint();
    BallJoint(RigidBody *a, RigidBody *b, const VuVec &anchor);
    void Attach(RigidBody *a, RigidBody *b, const VuVec &anchor);
    // A world point on each body; both bodies required ("Invalid pointer").
    void Attach(RigidBody *a, RigidBody *b, const VuVec &anchorA, const VuVec &anchorB);
    void AddRows(ConstraintRow *rows) override;
    void ReadBack(const ConstraintRow *base) override;
    // Both anchors as cubes joined by a line, and each anchor's line to its
    // body's centre of mass.
    void DebugDraw() override;

    VuVec localAnchorA; // body axes, from the centre of mass; w 1
    VuVec localAnchorB;
    VuVec worldAnchorA; // an absent body keeps the attachment point
    VuVec worldAnchorB;
    float gain; // part of the gap closed per step
    VuVec forces;

  private:
    void UpdateWorldAnchors(VuVec *rA, VuVec *rB);
};
static_assert(sizeof(BallJoint) == 128);
