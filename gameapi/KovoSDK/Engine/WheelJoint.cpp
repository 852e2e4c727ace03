// Wheel joints. The chassis' axis rows XA, YA, ZA measure the mount point
// against the wheel centre (the wheel side has no lever: the wheel spins
// freely about its centre); the axle rows keep XB on XA turned by the
// steering angle about YA; the motor drives the turning about XB.
#include "gameapi/KovoSDK/Engine/WheelJoint.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zoerror.h"
#include "zotrig.h"

namespace {

constexpr float WHEEL_SUSPENSION_GAIN = 0.01f;
constexpr float WHEEL_GAIN = 0.1f;
constexpr float WHEEL_MAX_STEER = 45.0f;
constexpr float DEGREES_TO_ANGLE = 182.04445f; // 65536 units per turn

void SetAngular(ConstraintRow *row, const VuVec &a, float sign) {
    row->linearA = row->linearB = KovoVec(0, 0, 0, 0);
    row->angularA = KovoVec(sign * a.x, sign * a.y, sign * a.z, 0);
    row->angularB = KovoVec(-sign * a.x, -sign * a.y, -sign * a.z, 0);
}

// A chassis-side row along n at the mount: no lever on the wheel.
void SetMount(ConstraintRow *row, const VuVec &n, const VuVec &rA) {
    ConstraintRowSetAxis(row, n, rA, KovoVec(0, 0, 0, 0));
}

} // namespace

WheelJoint::WheelJoint()
    : offset{0, 0, 0, 1}, softness(0), suspensionGain(0), suspensionLength(0), springMode(0),
      motorMaxForce(0), motorSpeed(0), steerSine(0), maxSteer(WHEEL_MAX_STEER), motorEnabled(1),
      gain(WHEEL_GAIN), forces{0, 0, 0, 0, 0, 0} {
    active = 1;
}

void WheelJoint::Attach(RigidBody *a, RigidBody *b) {
    if (!a || !b) {
        ZO_ERROR("Invalid pointer");
        return;
    }
    bodyA = a;
    bodyB = b;
    suspensionGain = WHEEL_SUSPENSION_GAIN;
    softness = 0;
    offset = JointToBody(a, JointCentre(b) - JointCentre(a));
    for (float &f : forces)
        f = 0;
    active = 1;
}

void WheelJoint::SetSuspension(float soft, float g, float length) {
    softness = soft;
    suspensionGain = g;
    suspensionLength = length;
    springMode = 0;
}

void WheelJoint::SetSpring(float k, float c, float length, float s) {
    const float q = s != 0 ? k / s + c : 0.0f;
    if (!(q != 0) || !std::isfinite(q)) {
        ZO_WARNING("Wheel spring %g / %g + %g has no stiffness", double(k), double(s), double(c));
        return;
    }
    softness = 1.0f / q;
    suspensionGain = k / q;
    suspensionLength = length;
    springMode = 1;
}

void WheelJoint::SetMotor(float maxForce, float speed) {
    motorMaxForce = maxForce;
    motorSpeed = speed;
}

float WheelJoint::SetSteer(float degrees) {
    if (degrees > maxSteer)
        degrees = maxSteer;
    if (degrees < -maxSteer)
        degrees = -maxSteer;
    // Whole turns dropped first: the table repeats, and a huge angle must
    // not overflow the conversion to angle units.
    const float turn = std::isfinite(degrees) ? std::fmod(degrees, 360.0f) : 0.0f;
    const int32_t units = int32_t(turn * DEGREES_TO_ANGLE);
    steerSine = ZoSinTable[(units >> 1) & (ZOSIN_TABLE_SIZE - 1)];
    return degrees;
}

void WheelJoint::AddRows(ConstraintRow *rows) {
    if (!bodyA || !bodyB) {
        rowCount = 0; // active from construction, but nothing to hold until attached
        return;
    }
    rowCount = 5;
    const VuMtx &ta = bodyA->transform, &tb = bodyB->transform;
    const VuVec xa = KovoRow(ta, 0), ya = KovoRow(ta, 1), za = KovoRow(ta, 2);
    const VuVec xb = KovoRow(tb, 0), yb = KovoRow(tb, 1), zb = KovoRow(tb, 2);
    const VuVec rA = KovoRowTimes(offset, ta);
    const VuVec d = (JointCentre(bodyA) + rA) - JointCentre(bodyB);
    const VuVec e = KovoCross(xa, xb) + ya * steerSine;

    SetMount(&rows[0], ya, rA);
    rows[0].bias = suspensionGain * (suspensionLength - KovoDot(d, ya));
    SetMount(&rows[1], xa, rA);
    rows[1].bias = -gain * KovoDot(d, xa);
    SetMount(&rows[2], za, rA);
    rows[2].bias = -gain * KovoDot(d, za);
    SetAngular(&rows[3], yb, 1);
    rows[3].bias = -gain * KovoDot(e, yb);
    SetAngular(&rows[4], zb, 1);
    rows[4].bias = -gain * KovoDot(e, zb);
    for (int i = 0; i < 5; ++i) {
        rows[i].LowerLimit() = -FLT_MAX;
        rows[i].UpperLimit() = FLT_MAX;
    }
    if (motorEnabled) {
        SetAngular(&rows[5], xb, -1);
        rows[5].LowerLimit() = -motorMaxForce;
        rows[5].UpperLimit() = motorMaxForce;
        rows[5].bias = motorSpeed;
        rowCount = 6;
    }
    for (int i = 0; i < rowCount; ++i) {
        rows[i].Friction() = 0;
        rows[i].force = forces[i];
        rows[i].massA = bodyA->mass;
        rows[i].massB = bodyB->mass;
        rows[i].normalRow = nullptr;
    }
}

void WheelJoint::ReadBack(const ConstraintRow *base) {
    for (int i = 0; i < rowCount && i < 6; ++i)
        forces[i] = base[firstRow + i].force;
}

void WheelJoint::DebugDraw() {}
