#pragma once
// A wheel body B held on a chassis body A: a suspension row along the
// chassis' up axis, sideways and lengthways rows that keep the wheel centre
// under the mount point, two angular rows that keep the wheel's axle on the
// chassis' axle turned by the steering angle, and a motor row about the
// axle while the motor is enabled.
#include "gameapi/KovoSDK/Engine/Joint.h"

class WheelJoint final : public Joint, public KovoMem<WheelJoint> {
  public:
    WheelJoint();
    // Both bodies required: a null one is the fatal "Invalid pointer".
    void Attach(RigidBody *a, RigidBody *b);
    void SetSuspension(float softness, float gain, float length);
    // From a spring of stiffness k and damping c at rate s (steps per second):
    // q = k / s + c, softness 1 / q, gain k / q. A zero rate or a zero q is
    // refused with a warning, the suspension left as it was.
    void SetSpring(float k, float c, float length, float s);
    void SetMotorEnabled(bool on) { motorEnabled = on & 1; }
    void SetMotor(float maxForce, float speed);
    void SetMaxSteer(float degrees) { maxSteer = degrees; }
    float SetSteer(float degrees);              // the angle clamped to +-maxSteer
    void AddRows(ConstraintRow *rows) override; // five rows, six with the motor
    void ReadBack(const ConstraintRow *base) override;
    void DebugDraw() override; // draws nothing

    VuVec offset;            // the mount point in A's axes from A's centre of mass
    float softness;          // kept for the suspension setters; no row reads it
    float suspensionGain;    // 0.01 after attachment
    float suspensionLength;  // wanted height of the mount above the wheel centre, along A's up axis
    uint32_t springMode : 1; // set from spring constants
    float motorMaxForce;
    float motorSpeed; // the motor row's bias
    float steerSine;
    float maxSteer; // degrees
    uint32_t motorEnabled : 1;
    float gain; // of the sideways, lengthways and axle rows
    float forces[6];
};
static_assert(sizeof(WheelJoint) == 112);
