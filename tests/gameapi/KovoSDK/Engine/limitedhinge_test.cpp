/*
 * Checks the six rows a limited hinge writes for the solver: 0 to 2 hold the anchor point
 * together, 3 and 4 keep the two axes parallel and 5 governs the turn about the axis. The fixture
 * builds two bodies and a joint, a test moves body B, and AddRows then turns the new pose into
 * biases and force bounds in rows_. Row 5 changes role with the angle: inside the limits it
 * carries friction alone, beyond one it becomes a stop that pushes one way. The remaining cases
 * cover reading forces back, attachments without a usable direction and the debug drawing.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "gameapi/KovoSDK/Engine/LimitedHinge.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::Drawn;
using kovotest::ExpectVec;
using kovotest::Has;
using kovotest::Trapped;

// A turn of a radians about y, placed at x.
VuMtx TurnedY(float a, float x) {
    // Vectors are rows multiplied from the left, so (0, 0, 1) turns into (s, 0, c). A positive a
    // therefore gives a positive hinge angle about y.
    const float c = std::cos(a), s = std::sin(a);
    return {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {x, 0, 0, 1}}};
}

class Limited : public kovotest::PoolTest {
  protected:
    // Body A at the origin, B at (2, 0, 0), hinged at (1, 0, 0) about y; B
    // is then turned by angle about its centre.
    LimitedHinge *Make(float angle = 0) {
        a_ = Body(kovotest::At(0, 0, 0));
        b_ = Body(kovotest::At(2, 0, 0));
        // The joint must be made before B is turned: its constructor takes the references from the
        // current pose, so that pose becomes angle zero. Turning B first would hide the angle from
        // every later reading.
        LimitedHinge *j = new LimitedHinge(a_, b_, KovoVec(1, 0, 0), KovoVec(0, 1, 0));
        b_->SetTransform(TurnedY(angle, 2));
        return j;
    }
    RigidBody *Body(const VuMtx &m) {
        RigidBody *b = new RigidBody(new RigidMass(1.0f, 1.0f), nullptr);
        b->SetTransform(m);
        return b;
    }
    // The angle AddRows reads for B's turn.
    float Angle(LimitedHinge *j) {
        // Both references are brought to world space before they are compared, each by its own
        // body's transform, while the axis comes from A alone.
        const VuVec fA = KovoRowTimes(j->localRefA, a_->transform);
        const VuVec fB = KovoRowTimes(j->localRefB, b_->transform);
        return LimitedHinge::HingeAngle(fA, fB, KovoRowTimes(j->localAxisA, a_->transform));
    }
    RigidBody *a_ = nullptr, *b_ = nullptr;
    ConstraintRow rows_[6] = {};
};

TEST_F(Limited, FreshHingeHasQuarterTurnLimitsAndNoFriction) {
    LimitedHinge *j = new LimitedHinge();
    EXPECT_EQ(j->rowCount, 6);
    // The default limits are pi / 4 to either side, a range of 90 degrees in all.
    EXPECT_FLOAT_EQ(j->lowLimit, -0.7853982f);
    EXPECT_FLOAT_EQ(j->highLimit, 0.7853982f);
    EXPECT_EQ(j->friction, 0);
    EXPECT_EQ(j->active, 0);
    delete j;
    j = Make();
    EXPECT_EQ(j->active, 1);
    // The reference is the axis across the lever of B: y x (-1, 0, 0).
    ExpectVec(j->localRefA, 0, 0, 1);
    ExpectVec(j->localRefB, 0, 0, 1);
    j->AddRows(rows_);
    EXPECT_EQ(j->rowCount, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rows_[i].bias, 0) << i;
    // With no friction and the angle inside the limits both bounds are 0, so the row can apply no
    // torque.
    EXPECT_EQ(rows_[5].LowerLimit(), 0);
    EXPECT_EQ(rows_[5].UpperLimit(), 0);
    ExpectVec(rows_[5].angularA, 0, 1, 0);
    ExpectVec(rows_[5].angularB, 0, -1, 0);
    // No linear part: row 5 is a pure torque, equal and opposite on the two bodies.
    EXPECT_TRUE(KovoIsZero(rows_[5].linearA));
    delete j;
}

struct StopCase {
    float past; // radians beyond the limit
    float bias; // for the upper stop; the lower one has the opposite sign
};

TEST_F(Limited, StopsPushBackOnlyAndCorrectABoundedOvershoot) {
    // An overshoot of 0.01 lies within the slack and gets no bias, 0.05 gets half of itself,
    // 0.025, and 0.5 is held at the ceiling of 0.03485. The bias always points back towards the
    // allowed range.
    const StopCase cases[] = {{0.01f, 0}, {0.05f, -0.025f}, {0.5f, -0.03485f}};
    for (const StopCase &c : cases) {
        for (float side : {1.0f, -1.0f}) {
            LimitedHinge *j = Make();
            b_->SetTransform(TurnedY(side * (0.7853982f + c.past), 2));
            const float theta = Angle(j);
            ASSERT_NEAR(std::fabs(theta), 0.7853982f + c.past, 1e-4f);
            j->AddRows(rows_);
            const bool high = theta > 0;
            EXPECT_NEAR(rows_[5].bias, high ? c.bias : -c.bias, 1e-4f) << c.past << " " << side;
            // Beyond the upper limit only negative force is allowed, beyond the lower only
            // positive. A stop can thus push B back but never hold it against the limit.
            EXPECT_EQ(rows_[5].LowerLimit(), high ? -FLT_MAX : 0) << c.past;
            EXPECT_EQ(rows_[5].UpperLimit(), high ? 0 : FLT_MAX) << c.past;
            delete j;
        }
    }
    // Just under the slack gives 0. The ceiling is reached at 0.0697, whose half is 0.03485, and a
    // larger overshoot adds nothing to it.
    EXPECT_EQ(LimitedHinge::StopCorrection(0.0173f), 0);
    EXPECT_FLOAT_EQ(LimitedHinge::StopCorrection(0.0697f), 0.03485f);
    EXPECT_FLOAT_EQ(LimitedHinge::StopCorrection(3.0f), 0.03485f);
}

TEST_F(Limited, CrossedLimitsLetTheLowerStopWin) {
    LimitedHinge *j = Make(0.1f);
    // SetLimits takes degrees, low first, and stores radians. Here low is 0.5236 and high is
    // -0.5236, so the angle of 0.1 lies below the one and above the other at once, and only the
    // order of the two checks decides which stop acts.
    j->SetLimits(30, -30);
    EXPECT_FLOAT_EQ(j->highLimit, -30 * 0.017453292f);
    j->AddRows(rows_);
    EXPECT_EQ(rows_[5].LowerLimit(), 0);
    EXPECT_EQ(rows_[5].UpperLimit(), FLT_MAX);
    EXPECT_GT(rows_[5].bias, 0);
    delete j;
}

TEST_F(Limited, FrictionBoundsTheAxisRowInsideTheLimits) {
    LimitedHinge *j = Make(0.3f);
    j->SetFriction(2);
    j->AddRows(rows_);
    // Friction is a symmetric force bound with no bias: the row resists turning up to 2 either way
    // but drives B towards no angle.
    EXPECT_EQ(rows_[5].LowerLimit(), -2);
    EXPECT_EQ(rows_[5].UpperLimit(), 2);
    EXPECT_EQ(rows_[5].bias, 0);
    // A negative value would swap the two bounds. It is trapped and the earlier friction of 2
    // stays in force.
    kovotest::Report r = Trapped([&] { j->SetFriction(-1); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(Has(r.text, "Cant have negative Friction value"));
    EXPECT_EQ(j->friction, 2);
    delete j;
}

TEST_F(Limited, PointAndAxisRowsCloseFourTenthsOfTheirError) {
    LimitedHinge *j = Make();
    // B's side of the anchor is now at x = 1.5 against 1 on A, an error of 0.5, and 0.4 * 0.5 =
    // 0.2.
    b_->SetTransform(kovotest::At(2.5f, 0, 0));
    j->AddRows(rows_);
    EXPECT_FLOAT_EQ(rows_[0].bias, 0.2f);
    VuMtx tipped = {{{0.8f, 0.6f, 0, 0}, {-0.6f, 0.8f, 0, 0}, {0, 0, 1, 0}, {2, 0, 0, 1}}};
    b_->SetTransform(tipped);
    j->AddRows(rows_);
    // y x (-0.6, 0.8, 0) = (0, 0, 0.6), seen by t2 = (0, 0, 1).
    EXPECT_NEAR(rows_[4].bias, -0.24f, 1e-6f);
    EXPECT_NEAR(rows_[3].bias, 0, 1e-7f);
    delete j;
}

TEST_F(Limited, ReadBackHalvesTheAngularRowsOnly) {
    LimitedHinge *j = Make();
    // Set by hand because no solver has placed the rows; the joint's rows then begin at rows_[0].
    j->firstRow = 0;
    for (int i = 0; i < 6; ++i)
        rows_[i].force = 4;
    j->ReadBack(rows_);
    const float want[6] = {4, 4, 4, 2, 2, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(j->forces[i], want[i]) << i;
    delete j;
}

// Rounding can push the dot of two unit vectors slightly beyond 1 in size, where acos gives NaN.
// Both signs read as 0, even the one whose angle would be near pi. In the ordinary cases the sign
// follows fA x fB along the axis: z x x = y gives +pi / 2, and swapping the two gives -pi / 2.
TEST_F(Limited, ADotPastOneReadsAsNoTurn) {
    const VuVec axis = KovoVec(0, 1, 0);
    EXPECT_EQ(LimitedHinge::HingeAngle(KovoVec(1.0000001f, 0, 0), KovoVec(1, 0, 0), axis), 0);
    EXPECT_EQ(LimitedHinge::HingeAngle(KovoVec(-1.0000001f, 0, 0), KovoVec(1, 0, 0), axis), 0);
    EXPECT_FLOAT_EQ(LimitedHinge::HingeAngle(KovoVec(0, 0, 1), KovoVec(1, 0, 0), axis), 1.5707964f);
    EXPECT_FLOAT_EQ(LimitedHinge::HingeAngle(KovoVec(1, 0, 0), KovoVec(0, 0, 1), axis),
                    -1.5707964f);
}

TEST_F(Limited, DegenerateAttachmentsStayFinite) {
    // The anchor on the axis line through B's centre: no lever to take a
    // reference from, so one perpendicular to the axis stands in.
    RigidBody *a = Body(kovotest::At(0, 0, 0)), *b = Body(kovotest::At(0, 3, 0));
    LimitedHinge *j = new LimitedHinge(a, b, KovoVec(0, 1, 0), KovoVec(0, 1, 0));
    EXPECT_FLOAT_EQ(KovoLengthSq(j->localRefB), 1.0f);
    EXPECT_FLOAT_EQ(KovoDot(j->localRefB, j->localAxisB), 0.0f);
    b->SetTransform(TurnedY(1.0f, 0));
    // TurnedY puts B at height 0, so its height is restored here; otherwise the point rows would
    // see an error of 3 along y.
    b->transform.m[3][1] = 3;
    j->AddRows(rows_);
    EXPECT_NEAR(rows_[5].bias, -0.03485f, 1e-5f); // past the upper stop by 0.21
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(std::isfinite(rows_[i].bias)) << i;
    delete j;
    // A zero axis is refused and leaves the joint out of every step.
    LimitedHinge *none = nullptr;
    kovotest::Report r = Trapped([&] { none = new LimitedHinge(a, b, KovoVec(1, 0, 0), {}); });
    // A report without a trap: the constructor still returns a joint, and active = 0 is what tells
    // it apart from a working one.
    EXPECT_EQ(r.traps, 0);
    EXPECT_TRUE(Has(r.text, "has no direction")) << r.text;
    EXPECT_EQ(none->active, 0);
    delete none;
}

TEST_F(Limited, DrawsItsPointsAxesAndReferences) {
    LimitedHinge *j = Make(0.2f);
    {
        kovotest::DrawRecorder rec;
        j->DebugDraw();
        // Two boxes for the anchor points come first, then five lines; items 5 and 6 are the ones
        // whose colour depends on the angle.
        ASSERT_EQ(rec.items().size(), 7u);
        EXPECT_EQ(rec.Count(Drawn::kBox), 2);
        const Drawn &cube = rec.items()[0];
        ExpectVec(cube.a, 0.9f, -0.1f, -0.1f);
        ExpectVec(cube.b, 1.1f, 0.1f, 0.1f);
        EXPECT_EQ(cube.colour, 0xffff0000u);
        const uint32_t colours[5] = {0xffffffff, 0xff00ff00, 0xff00ff00, 0xffffffff, 0xffffffff};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(rec.items()[size_t(2 + i)].colour, colours[i]) << i;
        const Drawn &axis = rec.items()[3];
        ExpectVec(axis.a, 1, 0, 0);
        ExpectVec(axis.b, 1, 1, 0);
    }
    // The first recorder has gone out of scope by now, so the second one's indices start again at
    // 0.
    b_->SetTransform(TurnedY(0.7853982f + 0.1f, 2));
    kovotest::DrawRecorder rec;
    j->DebugDraw();
    EXPECT_EQ(rec.items()[5].colour, 0xff0000ffu); // at a stop
    EXPECT_EQ(rec.items()[6].colour, 0xff0000ffu);
    delete j;
}

} // namespace
