/*
 * Checks the rows a contact between a body and the world or another body hands to the solver. A
 * normal and a depth go in through Set, AddRows turns them into one normal row and two tangent
 * rows, and the tests read those rows back. The tangent directions, the negative-depth trap and
 * the debug drawing are checked separately.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "gameapi/KovoSDK/Engine/ContactJoint.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::Has;
using kovotest::Trapped;

class Contacts : public kovotest::PoolTest {
  protected:
    // Row 0 is the normal, rows 1 and 2 the tangents. The tangent rows point back at row 0, so the
    // three have to stay together in one array while they are read.
    ConstraintRow rows_[3] = {};
};

TEST_F(Contacts, ContactTangentRules) {
    struct Case {
        VuVec n, t1, t2;
    } const cases[] = {
        {{0, 0, 1, 0}, {0, -1, 0, 0}, {1, 0, 0, 0}},
        {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}},
    };
    for (const Case &c : cases) {
        VuVec t1, t2;
        ContactJoint::Tangents(c.n, &t1, &t2);
        EXPECT_EQ(t1.x, c.t1.x);
        EXPECT_EQ(t1.y, c.t1.y);
        EXPECT_EQ(t1.z, c.t1.z);
        EXPECT_EQ(t2.x, c.t2.x);
        EXPECT_EQ(t2.y, c.t2.y);
        EXPECT_EQ(t2.z, c.t2.z);
    }
    // Exactly at the bound the second rule holds: (-n.y, n.x, 0) normalised
    // points along +y, where the first rule would give -y.
    const float k = 0.70710677f;
    VuVec t1, t2;
    ContactJoint::Tangents(KovoVec(k, 0, k, 0), &t1, &t2);
    EXPECT_EQ(t1.z, 0);
    EXPECT_FLOAT_EQ(t1.y, 1);
    // The second rule would give t1 = (1, 0, 0) for this normal, so a zero x shows which rule ran.
    ContactJoint::Tangents(KovoVec(0, -0.7f, -0.71414284f, 0), &t1, &t2);
    EXPECT_EQ(t1.x, 0); // just above: the first rule
}

// The first 0.02 of depth gives no bias and half of the rest is corrected: for 0.12, (0.12 - 0.02)
// * 0.5 = 0.05. At 0.01 the bias stays 0 and does not go negative.
TEST_F(Contacts, ContactRowsBiasAndMasses) {
    RigidBody *a = new RigidBody(new RigidMass(1.0f, 1.0f), nullptr);
    a->SetTransform(kovotest::At(0, 1, 0));
    struct Case {
        float depth, bias;
    } const cases[] = {{0, 0}, {0.01f, 0}, {0.02f, 0}, {0.12f, 0.05f}};
    for (const Case &c : cases) {
        ContactJoint j(a, nullptr, 7, 0.3f);
        j.Set(KovoVec(0, 0.5f, 0), KovoVec(0, 1, 0, 0), c.depth);
        j.AddRows(rows_);
        EXPECT_FLOAT_EQ(rows_[0].bias, c.bias) << c.depth;
        EXPECT_EQ(rows_[1].bias, 0);
    }
    ContactJoint j(a, nullptr, 7, 0.3f);
    EXPECT_EQ(j.forces[0], 0);
    EXPECT_EQ(j.massB, nullptr); // the world has no mass
    j.Set(KovoVec(0, 0.5f, 0), KovoVec(0, 1, 0, 0), 0.1f);
    // Forces kept in the joint must come out in the rows as the solver's starting values.
    j.forces[0] = 4;
    j.forces[1] = 5;
    j.forces[2] = 6;
    j.AddRows(rows_);
    EXPECT_EQ(rows_[0].LowerLimit(), 0);
    EXPECT_EQ(rows_[0].UpperLimit(), FLT_MAX);
    EXPECT_EQ(rows_[0].normalRow, nullptr);
    EXPECT_EQ(rows_[1].normalRow, &rows_[0]);
    EXPECT_EQ(rows_[2].normalRow, &rows_[0]);
    EXPECT_EQ(rows_[2].Friction(), 0.3f);
    EXPECT_EQ(rows_[0].force, 4);
    EXPECT_EQ(rows_[2].force, 6);
    // rA = point - centre = (0, -0.5, 0); angularA of the x tangent row
    // (t1 = (-1, 0, 0)) is t1 x rA = (0, 0, 0.5).
    EXPECT_EQ(rows_[1].angularA.z, 0.5f);
    EXPECT_EQ(rows_[1].angularB.z, 0); // no B: no offset
}

TEST_F(Contacts, NegativeDepthIsFatal) {
    ContactJoint j(nullptr, nullptr, 1, 0.5f);
    kovotest::Report r = Trapped([&] { j.Set(KovoVec(0, 0, 0), KovoVec(0, 1, 0, 0), -0.001f); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(Has(r.text, "Negative Depth"));
}

TEST_F(Contacts, ContactDrawsItsPoint) {
    ContactJoint c(nullptr, nullptr, 7, 0.5f);
    c.Set(KovoVec(1, 2, 3), KovoVec(0, 1, 0, 0), 0.1f);
    kovotest::DrawRecorder rec;
    c.DebugDraw();
    ASSERT_EQ(rec.items().size(), 1u);
    // The box's corners lie 0.1 either side of the point on each axis, as in 1 - 0.1 = 0.9 and 1 +
    // 0.1 = 1.1.
    kovotest::ExpectVec(rec.items()[0].a, 0.9f, 1.9f, 2.9f);
    kovotest::ExpectVec(rec.items()[0].b, 1.1f, 2.1f, 3.1f);
    EXPECT_EQ(rec.items()[0].colour, 0x0fffffffu);
}

} // namespace
