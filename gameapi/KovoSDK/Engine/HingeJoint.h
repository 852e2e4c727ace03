#pragma once
// The hinge: two bodies turning about one common axis through one common
// point. Three rows pin the point as the ball joint does and two angular
// rows keep the two bodies' copies of the axis parallel.
#include "gameapi/KovoSDK/Engine/Joint.h"

// The hinge's frame in the world for one step: both bodies' copies of the
// axis, the offsets of the hinge point from the centres of mass and the
// two world points (an absent body's stored values stand).
struct HingeFrame {
    VuVec aA, aB, rA, rB, pA, pB;
};

// A hinge's stored vectors: axis A, axis B, anchor A, anchor B.
struct HingeLocals {
    VuVec *v[4];
};

// Attaches the joint to its bodies and stores the unit axis and the anchor
// in each present body's axes (the world values for an absent one); the
// unit axis goes to *u. 0 and a warning for a zero axis, nothing stored.
int HingeAttach(Joint *j, RigidBody *a, RigidBody *b, const VuVec &anchor, const VuVec &axis,
                const HingeLocals &local, VuVec *u);
void HingeFrameCompute(HingeFrame *f, const RigidBody *a, const RigidBody *b,
                       const HingeLocals &local);
// Rows 0 to 4: the point rows closing linearGain of the gap and the axis
// rows closing angularGain of the axes' misalignment; unbounded, warm-started
// from forces.
void HingeFrameAddRows(const HingeFrame &f, ConstraintRow *rows, float linearGain,
                       float angularGain, const float *forces, RigidMass *massA, RigidMass *massB);

class HingeJoint final : public Joint, public KovoMem<HingeJoint> {
  public:
    HingeJoint(RigidBody *a, RigidBody *b, const VuVec &anchor, const VuVec &axis);
    // Either body may be null (the fixed world). A zero axis is refused
    // with a warning and leaves the joint inactive.
    void Attach(RigidBody *a, RigidBody *b, const VuVec &anchor, const VuVec &axis);
    void AddRows(ConstraintRow *rows) override;
    // Keeps the point rows' forces whole and half the angular rows' forces.
    void ReadBack(const ConstraintRow *base) override;
    void DebugDraw() override; // draws nothing
    HingeLocals Locals() { return {{&localAxisA, &localAxisB, &localAnchorA, &localAnchorB}}; }

    VuVec localAxisA;   // unit, A's axes; the world axis when A is absent
    VuVec localAxisB;   // unit, B's axes; the world axis when B is absent
    VuVec localAnchorA; // A's axes from its centre of mass; the world point when A is absent
    VuVec localAnchorB;
    float forces[5];
    float linearGain;  // part of the point error closed per step; AddRows sets 0.3
    float angularGain; // part of the axis error closed per step; AddRows sets 0.5
};
static_assert(sizeof(HingeJoint) == 128);
