#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "gameapi/KovoSDK/Engine/HingeJoint.h"
#include "gameapi/KovoSDK/Engine/Island.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Engine/WheelJoint.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"
#include "tests/gameapi/KovoSDK/test_contacts.h"

namespace {

using kovotest::ExpectVec;
using kovotest::Has;
using kovotest::Trapped;

using Hinges = kovotest::JointTest;

struct TangentCase {
    VuVec axis;
    VuVec t1, t2;
};

TEST_F(Hinges, AxisRowsTurnAboutTwoPerpendiculars) {
    const TangentCase cases[] = {
        {KovoVec(0, 1, 0), KovoVec(-1, 0, 0), KovoVec(0, 0, 1)},
        {KovoVec(0, 0, 1), KovoVec(0, -1, 0), KovoVec(1, 0, 0)},
        {KovoVec(0, 0, -3), KovoVec(0, 1, 0), KovoVec(1, 0, 0)}, // scaled to unit length
    };
    for (const TangentCase &c : cases) {
        HingeJoint *j = new HingeJoint(Body(0, 0, 0), Body(2, 0, 0), KovoVec(1, 0, 0), c.axis);
        j->AddRows(rows_);
        EXPECT_FLOAT_EQ(KovoLengthSq(j->localAxisA), 1.0f);
        ExpectVec(rows_[3].angularA, c.t1.x, c.t1.y, c.t1.z);
        ExpectVec(rows_[3].angularB, -c.t1.x, -c.t1.y, -c.t1.z);
        ExpectVec(rows_[4].angularA, c.t2.x, c.t2.y, c.t2.z);
        for (int i = 3; i < 5; ++i) {
            EXPECT_TRUE(KovoIsZero(rows_[i].linearA)) << i;
            EXPECT_TRUE(KovoIsZero(rows_[i].linearB)) << i;
        }
        delete j;
    }
}

TEST_F(Hinges, FreshHingeHasNoErrorAndMeasuresBothBodies) {
    RigidBody *a = Body(0, 0, 0), *b = Body(2, 0, 0);
    HingeJoint *j = new HingeJoint(a, b, KovoVec(1, 0, 0), KovoVec(0, 1, 0));
    EXPECT_EQ(j->active, 1);
    EXPECT_EQ(j->rowCount, 5);
    EXPECT_EQ(a->restCount, 0); // left alone, unlike the ball joint
    j->AddRows(rows_);
    EXPECT_EQ(j->linearGain, 0.3f);
    EXPECT_EQ(j->angularGain, 0.5f);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows_[i].bias, 0) << i;
        EXPECT_EQ(rows_[i].force, 0) << i;
        EXPECT_EQ(rows_[i].LowerLimit(), -FLT_MAX) << i;
        EXPECT_EQ(rows_[i].UpperLimit(), FLT_MAX) << i;
        EXPECT_EQ(rows_[i].massA, a->mass) << i;
        EXPECT_EQ(rows_[i].massB, b->mass) << i;
        EXPECT_EQ(rows_[i].normalRow, nullptr) << i;
    }
    // The point rows are the ball joint's: rA (1, 0, 0), rB (-1, 0, 0).
    ExpectVec(rows_[1].angularA, 0, 0, -1);
    ExpectVec(rows_[1].angularB, 0, 0, -1);
    // B moved 1 along x and tipped about z: 0.3 of the gap, half the bend.
    VuMtx tipped = {{{0.8f, 0.6f, 0, 0}, {-0.6f, 0.8f, 0, 0}, {0, 0, 1, 0}, {3, 0, 0, 1}}};
    b->SetTransform(tipped);
    j->AddRows(rows_);
    const VuVec aB = KovoRowTimes(j->localAxisB, b->transform);
    const VuVec rB = KovoRowTimes(j->localAnchorB, b->transform);
    EXPECT_NEAR(rows_[0].bias, 0.3f * (3 + rB.x - 1), 1e-6f);
    // y x (-0.6, 0.8, 0) = (0, 0, 0.6): only t2 = (0, 0, 1) sees the bend.
    ExpectVec(aB, -0.6f, 0.8f, 0);
    EXPECT_NEAR(rows_[3].bias, 0, 1e-7f);
    EXPECT_NEAR(rows_[4].bias, -0.3f, 1e-6f);
    delete j;
}

TEST_F(Hinges, ToTheWorldKeepsItsWorldPointAndAxis) {
    RigidBody *a = Body(0, 1, 0);
    HingeJoint *j = new HingeJoint(a, nullptr, KovoVec(0, 2, 0), KovoVec(0, 0, 1));
    ExpectVec(j->localAnchorB, 0, 2, 0);
    ExpectVec(j->localAxisB, 0, 0, 1);
    a->SetTransform(kovotest::At(0.5f, 1, 0));
    j->AddRows(rows_);
    EXPECT_FLOAT_EQ(rows_[0].bias, -0.15f);
    EXPECT_EQ(rows_[0].massB, nullptr);
    EXPECT_TRUE(KovoIsZero(rows_[0].angularB)); // no lever on the world side
    delete j;
}

TEST_F(Hinges, ReadBackKeepsHalfTheAngularForces) {
    HingeJoint *j =
        new HingeJoint(Body(0, 0, 0), Body(1, 0, 0), KovoVec(0.5f, 0, 0), KovoVec(0, 1, 0));
    j->firstRow = 1;
    for (int i = 0; i < 6; ++i)
        rows_[i].force = float(i + 1) * 2;
    j->ReadBack(rows_);
    const float want[5] = {4, 6, 8, 5, 6};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(j->forces[i], want[i]) << i;
    j->AddRows(rows_);
    EXPECT_EQ(rows_[3].force, 5); // the next step starts from the halves
    delete j;
}

TEST_F(Hinges, AZeroAxisIsRefusedAndTheJointStaysOut) {
    RigidBody *a = Body(0, 0, 0);
    HingeJoint *j = nullptr;
    kovotest::Report r =
        Trapped([&] { j = new HingeJoint(a, nullptr, KovoVec(0, 0, 0), KovoVec(0, 0, 0)); });
    EXPECT_EQ(r.traps, 0);
    EXPECT_TRUE(Has(r.text, "has no direction")) << r.text;
    EXPECT_EQ(j->active, 0);
    EXPECT_EQ(j->bodyA, nullptr);
    delete j;
}

TEST_F(Hinges, DrawsNothing) {
    kovotest::DrawRecorder rec;
    HingeJoint *h = new HingeJoint(Body(0, 0, 0), nullptr, KovoVec(0, 0, 0), KovoVec(0, 1, 0));
    h->DebugDraw();
    WheelJoint *w = new WheelJoint();
    w->DebugDraw();
    EXPECT_TRUE(rec.items().empty());
    delete h;
    delete w;
}

// A world of gravity and joints only: no pair of groups may meet.
class HingeWorld : public kovotest::SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        for (uint32_t &m : world_->groupMasks)
            m = 0;
    }
    RigidBody *Sphere(float x, float y, float z, float mass = 1.0f) {
        return SceneTest::Sphere(x, y, z, 0.3f, mass);
    }
    // The hinge's point gap and how far its two axes are from parallel.
    static void Errors(HingeJoint *j, float *gap, float *bend) {
        HingeFrame f;
        HingeFrameCompute(&f, j->bodyA, j->bodyB, j->Locals());
        *gap = std::sqrt(KovoLengthSq(f.pB - f.pA));
        *bend = std::sqrt(KovoLengthSq(KovoCross(f.aA, f.aB)));
    }
};

TEST_F(HingeWorld, AHingedChainStaysOnItsAxesFor600Steps) {
    // A double pendulum: a door swinging about the world's z axis through
    // (0, 5, 0) and a flap hinged to it about a parallel axis, both knocked
    // out of their plane at the start.
    RigidBody *door = Sphere(1.5f, 5, 0, 2.0f), *flap = Sphere(3, 5, 0);
    HingeJoint *top = new HingeJoint(door, nullptr, KovoVec(0, 5, 0), KovoVec(0, 0, 1));
    HingeJoint *mid = new HingeJoint(door, flap, KovoVec(2.25f, 5, 0), KovoVec(0, 0, 1));
    world_->AddJointToIsland(top);
    world_->AddJointToIsland(mid);
    ASSERT_EQ(door->island, flap->island);
    door->mass->angularVelocity = KovoVec(2, 1, 0, 0);
    flap->mass->velocity = KovoVec(0, 0, 2, 0);
    float worstGap = 0, worstBend = 0, settledGap = 0, settledBend = 0, lowest = 5;
    for (int i = 0; i < 600; ++i) {
        world_->Evolve();
        for (HingeJoint *j : {top, mid}) {
            float gap, bend;
            Errors(j, &gap, &bend);
            worstGap = std::fmax(worstGap, gap);
            worstBend = std::fmax(worstBend, bend);
            if (i >= 500) {
                settledGap = std::fmax(settledGap, gap);
                settledBend = std::fmax(settledBend, bend);
            }
        }
        lowest = std::fmin(lowest, door->transform.m[3][1]);
        ASSERT_TRUE(std::isfinite(door->transform.m[3][0])) << i;
    }
    EXPECT_EQ(world_->islands->agents, nullptr); // nothing but the joints acted
    // Four iterations at 1/30 s let the pins stretch a little while the
    // chain whips about and the kick is taken out; the error never grows.
    EXPECT_LT(worstGap, 0.25f);
    EXPECT_LT(worstBend, 0.15f);
    EXPECT_LT(settledGap, 0.1f);
    EXPECT_LT(settledBend, 0.01f);
    EXPECT_LT(lowest, 4.0f); // it did swing under gravity
    // The door's centre keeps to the plane z = 0 at its distance from the pin.
    const float dx = door->transform.m[3][0], dy = door->transform.m[3][1] - 5;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 1.5f, 0.1f);
    EXPECT_NEAR(door->transform.m[3][2], 0, 0.1f);
}

using Wheels = kovotest::JointTest;

TEST_F(Wheels, ConstructionAndAttachment) {
    WheelJoint *w = new WheelJoint();
    EXPECT_EQ(w->active, 1);
    EXPECT_EQ(w->maxSteer, 45);
    EXPECT_EQ(w->gain, 0.1f);
    EXPECT_EQ(w->motorEnabled, 1u);
    EXPECT_EQ(w->motorMaxForce, 0);
    EXPECT_EQ(w->steerSine, 0);
    w->AddRows(rows_);
    EXPECT_EQ(w->rowCount, 0); // nothing to hold before attachment
    RigidBody *chassis = Body(0, 1, 0), *wheel = Body(1, 0, 2);
    w->Attach(chassis, wheel);
    ExpectVec(w->offset, 1, -1, 2);
    EXPECT_EQ(w->suspensionGain, 0.01f);
    EXPECT_EQ(w->softness, 0);
    kovotest::Report r = Trapped([&] { w->Attach(chassis, nullptr); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(Has(r.text, "Invalid pointer"));
    EXPECT_EQ(w->bodyB, wheel);
    delete w;
}

struct SteerCase {
    float degrees, returned, sine;
};

TEST_F(Wheels, SteeringIsClampedToItsLargestAngle) {
    WheelJoint *w = new WheelJoint();
    const SteerCase cases[] = {
        {60, 45, 0.70710677f}, {-60, -45, -0.70710677f}, {30, 30, 0.5f}, {0, 0, 0}};
    for (const SteerCase &c : cases) {
        EXPECT_EQ(w->SetSteer(c.degrees), c.returned) << c.degrees;
        EXPECT_NEAR(w->steerSine, c.sine, 2e-4f) << c.degrees; // the table's step
    }
    w->SetMaxSteer(20);
    EXPECT_EQ(w->SetSteer(-30), -20);
    // Whole turns give the same sine, however many.
    w->SetMaxSteer(1e30f);
    EXPECT_EQ(w->SetSteer(750), 750);
    EXPECT_NEAR(w->steerSine, 0.5f, 2e-4f);
    EXPECT_EQ(w->SetSteer(3e9f), 3e9f);
    EXPECT_TRUE(std::isfinite(w->steerSine));
    delete w;
}

TEST_F(Wheels, RowsOfSuspensionMountAxleAndMotor) {
    RigidBody *chassis = Body(0, 1, 0), *wheel = Body(1, 0, 0);
    WheelJoint *w = new WheelJoint();
    w->Attach(chassis, wheel);
    w->SetMotorEnabled(false);
    w->AddRows(rows_);
    EXPECT_EQ(w->rowCount, 5);
    EXPECT_NEAR(rows_[0].bias, 0, 1e-7f); // length 0 and the mount right above
    w->SetSuspension(0.25f, 0.2f, 0.5f);
    EXPECT_EQ(w->springMode, 0u);
    wheel->SetTransform(kovotest::At(1.5f, 0, 0.25f));
    w->SetSteer(30);
    w->AddRows(rows_);
    // Mount (1, 0, 0) against the wheel at (1.5, 0, 0.25): d = (-0.5, 0, -0.25).
    EXPECT_NEAR(rows_[0].bias, 0.1f, 1e-6f);
    EXPECT_NEAR(rows_[1].bias, 0.05f, 1e-6f);
    EXPECT_NEAR(rows_[2].bias, 0.025f, 1e-6f);
    ExpectVec(rows_[0].linearA, 0, 1, 0);
    EXPECT_TRUE(KovoIsZero(rows_[0].angularB)); // the wheel turns freely about its centre
    ExpectVec(rows_[0].angularA, 0, 0, -1);     // y x rA, rA = (1, -1, 0)
    EXPECT_NEAR(rows_[3].bias, -0.1f * w->steerSine, 1e-7f); // sin 30 about the shared up axis
    EXPECT_NEAR(w->steerSine, 0.5f, 2e-4f);
    EXPECT_NEAR(rows_[4].bias, 0, 1e-7f);
    w->SetMotorEnabled(true);
    w->SetMotor(0, 0.7f);
    w->AddRows(rows_);
    EXPECT_EQ(w->rowCount, 6);
    EXPECT_EQ(rows_[5].LowerLimit(), 0);
    EXPECT_EQ(rows_[5].UpperLimit(), 0);
    EXPECT_EQ(rows_[5].bias, 0.7f);
    ExpectVec(rows_[5].angularA, -1, 0, 0);
    ExpectVec(rows_[5].angularB, 1, 0, 0);
    w->firstRow = 0;
    for (int i = 0; i < 6; ++i)
        rows_[i].force = float(i + 1);
    w->ReadBack(rows_);
    EXPECT_EQ(w->forces[5], 6);
    w->SetMotorEnabled(false);
    w->AddRows(rows_);
    w->forces[5] = 0;
    rows_[5].force = 9;
    w->ReadBack(rows_);
    EXPECT_EQ(w->forces[5], 0); // only the rows it produced
    delete w;
}

TEST_F(Wheels, SpringConstantsGiveGainAndSoftness) {
    WheelJoint *w = new WheelJoint();
    w->SetSpring(100, 10, 0.3f, 30);
    const float q = 100.0f / 30.0f + 10.0f;
    EXPECT_FLOAT_EQ(w->softness, 1 / q);
    EXPECT_FLOAT_EQ(w->suspensionGain, 100 / q);
    EXPECT_EQ(w->suspensionLength, 0.3f);
    EXPECT_EQ(w->springMode, 1u);
    // No rate, or a stiffness that cancels the damping, has no spring to give.
    struct Bad {
        float k, c, s;
    };
    for (const Bad &bad : {Bad{100, 10, 0}, Bad{-30, 1, 30}}) {
        kovotest::Report r = Trapped([&] { w->SetSpring(bad.k, bad.c, 0.9f, bad.s); });
        EXPECT_EQ(r.traps, 0);
        EXPECT_TRUE(Has(r.text, "has no stiffness")) << r.text;
        EXPECT_EQ(w->suspensionLength, 0.3f);
        EXPECT_TRUE(std::isfinite(w->softness));
    }
    delete w;
}

TEST_F(HingeWorld, AWheelKeptOnItsMountSpinsAtItsMotorSpeed) {
    world_->SetGravity(0);
    world_->SetIterations(10);
    RigidBody *chassis = Sphere(0, 1, 0, 10.0f), *wheel = Sphere(1, 0, 0);
    WheelJoint *w = new WheelJoint();
    w->Attach(chassis, wheel);
    w->SetMotor(50, 0.1f);
    world_->AddJointToIsland(w);
    wheel->mass->velocity = KovoVec(0, 0.3f, 0.5f, 0);
    float worst = 0;
    for (int i = 0; i < 90; ++i) {
        world_->Evolve();
        const VuVec mount = chassis->mass->position + KovoRowTimes(w->offset, chassis->transform);
        worst = std::fmax(worst, std::sqrt(KovoLengthSq(mount - wheel->mass->position)));
    }
    const VuVec xb = KovoRow(wheel->transform, 0);
    const float spin = KovoDot(xb, wheel->mass->angularVelocity - chassis->mass->angularVelocity);
    EXPECT_NEAR(spin, 0.1f * 30, 0.15f); // the motor's bias per step
    EXPECT_LT(worst, 0.35f);
    // The axle stays on the chassis' axle.
    EXPECT_GT(KovoDot(KovoRow(chassis->transform, 0), xb), 0.99f);
}

} // namespace
