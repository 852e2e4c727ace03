#pragma once
// A hinge with a sixth row about its axis: joint friction while the hinge
// angle lies inside its limits, a one-sided stop once it passes one. The
// angle is measured between two reference directions perpendicular to the
// axis, one fixed in each body.
#include "gameapi/KovoSDK/Engine/HingeJoint.h"

// Overshoots past a stop below this are left alone; above the second only
// that much is corrected per step.
constexpr float LIMITEDHINGE_STOP_SLACK = 0.0174f;
constexpr float LIMITEDHINGE_STOP_MAX = 0.0697f;

class LimitedHinge final : public Joint, public KovoMem<LimitedHinge> {
  public:
    LimitedHinge();
    LimitedHinge(RigidBody *a, RigidBody *b, const VuVec &anchor, const VuVec &axis);
    // Either body may be null. A zero axis is refused with a warning and
    // leaves the joint inactive; an anchor on the axis line takes a
    // reference direction of its own perpendicular to the axis.
    void Attach(RigidBody *a, RigidBody *b, const VuVec &anchor, const VuVec &axis);
    void SetLimits(float lowDegrees, float highDegrees);
    void SetFriction(float value); // negative: fatal "Cant have negative Friction value"
    void AddRows(ConstraintRow *rows) override;
    // Keeps the point rows' forces whole and half those of rows 3 to 5.
    void ReadBack(const ConstraintRow *base) override;
    void DebugDraw() override;
    // arccos(fA . fB), signed by (fA x fB) . aA; 0 for a dot outside [-1, 1].
    static float HingeAngle(const VuVec &fA, const VuVec &fB, const VuVec &aA);
    // The stop row's bias for an angle past a limit by err radians (err > 0).
    static float StopCorrection(float err);
    HingeLocals Locals() { return {{&localAxisA, &localAxisB, &localAnchorA, &localAnchorB}}; }

    VuVec localAxisA; // unit, A's axes; the world axis when A is absent
    VuVec localAxisB;
    VuVec localAnchorA; // A's axes from its centre of mass; the world point when A is absent
    VuVec localAnchorB;
    VuVec localRefA; // unit, perpendicular to the axis, A's axes
    VuVec localRefB; // the same world direction at attachment, B's axes
    float lowLimit;  // radians
    float highLimit;
    float friction; // bound of the axis row inside the limits, never negative
    float forces[6];

  private:
    // The hinge frame and both reference directions in the world.
    void Frame(HingeFrame *f, VuVec *fA, VuVec *fB);
};
static_assert(sizeof(LimitedHinge) == 176);
