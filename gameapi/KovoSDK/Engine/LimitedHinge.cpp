// Limited hinges. Inside the limits the axis row is joint friction: an
// unbiased row whose force is bounded by the friction. Past a limit it is a
// one-sided stop that pushes back only, leaving small overshoots alone and
// correcting at most a fixed angle per step, half of it at a time.
#include "gameapi/KovoSDK/Engine/LimitedHinge.h"

#include <cfloat>
#include <cmath>

#include "gameapi/KovoSDK/Engine/ContactJoint.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zoerror.h"

namespace {

constexpr float LIMITEDHINGE_GAIN = 0.4f;
// This is the share of an overshoot past a limit that one step corrects. LIMITEDHINGE_GAIN goes to
// the shared hinge rows instead.
constexpr float LIMITEDHINGE_STOP_GAIN = 0.5f;
constexpr float DEGREES_TO_RADIANS = 0.017453292f;

} // namespace

LimitedHinge::LimitedHinge()
    : localAxisA{0, 0, 0, 1}, localAxisB{0, 0, 0, 1}, localAnchorA{0, 0, 0, 1},
      localAnchorB{0, 0, 0, 1}, localRefA{0, 0, 0, 1}, localRefB{0, 0, 0, 1}, lowLimit(0),
      highLimit(0), friction(0), forces{0, 0, 0, 0, 0, 0} {
    // The first five rows are the shared hinge rows, and the sixth is the axis row for friction or
    // stop.
    rowCount = 6;
    SetLimits(-45, 45);
}

LimitedHinge::LimitedHinge(RigidBody *a, RigidBody *b, const VuVec &anchor, const VuVec &axis)
    : LimitedHinge() {
    Attach(a, b, anchor, axis);
}

// The same world direction is stored for both sides, so the hinge angle is zero in the pose at
// attachment and the limits count from there. If HingeAttach refuses, nothing below runs.
void LimitedHinge::Attach(RigidBody *a, RigidBody *b, const VuVec &anchor, const VuVec &axis) {
    VuVec u;
    if (!HingeAttach(this, a, b, anchor, axis, Locals(), &u))
        return;
    // The reference turns with the last present body's lever to the anchor.
    VuVec ref = u;
    if (a)
        ref = KovoCross(u, anchor - JointCentre(a));
    if (b)
        ref = KovoCross(u, anchor - JointCentre(b));
    // For an axis (0, 1, 0) and a lever (2, 1, 0) the cross product is (0, 0, -2), which is scaled
    // to (0, 0, -1).
    const float len = std::sqrt(KovoLengthSq(ref));
    if (len > 0) {
        ref = ref * (1.0f / len);
    } else {
        // An anchor on the axis line gives no lever: any perpendicular will do.
        VuVec other;
        ContactJoint::Tangents(u, &ref, &other);
    }
    ref.w = 1;
    // A side without a body keeps the reference in world axes, which is how Frame reads it back.
    localRefA = localRefB = ref;
    if (a)
        localRefA = JointToBody(a, ref);
    if (b)
        localRefB = JointToBody(b, ref);
    // Old forces would otherwise warm-start the first solve of the new attachment.
    for (float &f : forces)
        f = 0;
    active = 1;
}

// Limits come in degrees and are kept in radians, as HingeAngle returns them. They should lie
// within -180 to 180, the range of that angle, with low not above high.
void LimitedHinge::SetLimits(float lowDegrees, float highDegrees) {
    lowLimit = lowDegrees * DEGREES_TO_RADIANS;
    highLimit = highDegrees * DEGREES_TO_RADIANS;
}

void LimitedHinge::SetFriction(float value) {
    // A negative value would put the axis row's lower bound above its upper one, so the previous
    // friction is kept.
    if (value < 0) {
        ZO_ERROR("Cant have negative Friction value");
        return;
    }
    friction = value;
}

float LimitedHinge::HingeAngle(const VuVec &fA, const VuVec &fB, const VuVec &aA) {
    const float c = KovoDot(fA, fB);
    if (!(c >= -1.0f && c <= 1.0f))
        return 0; // rounding past the range (or a broken frame) reads as no turn
    // acos gives only 0 to pi; the sign comes from the side of the axis that the cross product
    // points to. With fA (1, 0, 0) and axis (0, 0, 1), fB (0, 1, 0) reads +pi/2 and (0, -1, 0)
    // reads -pi/2.
    const float theta = std::acos(c);
    return KovoDot(KovoCross(fA, fB), aA) < 0 ? -theta : theta;
}

// err is the overshoot in radians, positive past either limit; AddRows adds the sign.
float LimitedHinge::StopCorrection(float err) {
    if (err < LIMITEDHINGE_STOP_SLACK)
        return 0;
    if (err > LIMITEDHINGE_STOP_MAX)
        err = LIMITEDHINGE_STOP_MAX;
    return LIMITEDHINGE_STOP_GAIN * err;
}

void LimitedHinge::Frame(HingeFrame *f, VuVec *fA, VuVec *fB) {
    HingeFrameCompute(f, bodyA, bodyB, Locals());
    *fA = bodyA ? KovoRowTimes(localRefA, bodyA->transform) : localRefA;
    *fB = bodyB ? KovoRowTimes(localRefB, bodyB->transform) : localRefB;
}

void LimitedHinge::AddRows(ConstraintRow *rows) {
    HingeFrame f;
    VuVec fA, fB;
    Frame(&f, &fA, &fB);
    RigidMass *massA = JointMass(bodyA), *massB = JointMass(bodyB);
    HingeFrameAddRows(f, rows, LIMITEDHINGE_GAIN, LIMITEDHINGE_GAIN, forces, massA, massB);

    ConstraintRow *axis = &rows[5];
    axis->linearA = axis->linearB = KovoVec(0, 0, 0, 0);
    axis->angularA = KovoVec(f.aA.x, f.aA.y, f.aA.z, 0);
    axis->angularB = KovoVec(-f.aA.x, -f.aA.y, -f.aA.z, 0);
    // With zero friction both bounds are 0, so inside the limits the row applies no force.
    axis->LowerLimit() = -friction;
    axis->UpperLimit() = friction;
    axis->Friction() = 0;
    axis->bias = 0;
    // The solve starts from the force that ReadBack kept from the step before.
    axis->force = forces[5];
    axis->massA = massA;
    axis->massB = massB;
    axis->normalRow = nullptr;

    const float theta = HingeAngle(fA, fB, f.aA);
    // The stop replaces the friction bounds, leaving one sign of force open. At 50 degrees with a
    // limit of 45 the overshoot is 0.087 rad and the bias about -0.044, if that lies between the
    // slack and the cap.
    if (theta > highLimit) {
        axis->UpperLimit() = 0;
        axis->LowerLimit() = -FLT_MAX;
        axis->bias = -StopCorrection(theta - highLimit);
    }
    if (theta < lowLimit) {
        axis->UpperLimit() = FLT_MAX;
        axis->LowerLimit() = 0;
        axis->bias = StopCorrection(lowLimit - theta);
    }
    rowCount = 6;
}

// This must run after the solve, while firstRow still points at this joint's rows. The first three
// forces are kept whole and the angular ones at half: a 5th-index row that ended at 8 starts the
// next solve at 4.
void LimitedHinge::ReadBack(const ConstraintRow *base) {
    const ConstraintRow *r = base + firstRow;
    for (int i = 0; i < 6; ++i)
        forces[i] = i < 3 ? r[i].force : 0.5f * r[i].force;
}

void LimitedHinge::DebugDraw() {
    HingeFrame f;
    VuVec fA, fB;
    Frame(&f, &fA, &fB);
    DebugDrawCube(f.pA, 0xffff0000, 0.1f);
    DebugDrawCube(f.pB, 0xffff0000, 0.1f);
    DebugDrawSegment(f.pA, f.pB, 0xffffffff);
    DebugDrawSegment(f.pA, f.pA + f.aA, 0xff00ff00);
    DebugDrawSegment(f.pB, f.pB + f.aB, 0xff00ff00);
    const float theta = HingeAngle(fA, fB, f.aA);
    // The colour changes at the limit itself, while AddRows switches to the stop only beyond it.
    const uint32_t c = theta <= lowLimit || theta >= highLimit ? 0xff0000ff : 0xffffffff;
    DebugDrawSegment(f.pA, f.pA + fA, c);
    DebugDrawSegment(f.pB, f.pB + fB, c);
}
