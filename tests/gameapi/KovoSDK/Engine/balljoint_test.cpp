/*
 * Checks how a ball joint turns its two anchors into solver rows and how it reads the solved
 * forces back. The tests place bodies, build or attach a joint, have AddRows fill the fixture's
 * shared rows_ array, and compare the bias with half the gap between the anchors. The order
 * matters: bias reflects the transforms current when AddRows runs, so a moved body shows up after
 * another call.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "gameapi/KovoSDK/Engine/BallJoint.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::Has;
using kovotest::Trapped;

using Joints = kovotest::JointTest;

TEST_F(Joints, BallJointStartsWithoutErrorAndClosesHalfTheGap) {
    RigidBody *a = Body(0, 0, 0), *b = Body(2, 0, 0);
    BallJoint *j = new BallJoint(a, b, KovoVec(1, 0, 0));
    EXPECT_EQ(j->active, 1);
    EXPECT_EQ(a->restCount, -1);
    EXPECT_EQ(b->restCount, -1);
    j->AddRows(rows_);
    EXPECT_EQ(j->rowCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows_[i].bias, 0) << i;
        EXPECT_EQ(rows_[i].force, 0) << i;
        // With no finite lower bound, the row's force can take either sign, so the joint pulls as
        // well as pushes.
        EXPECT_EQ(rows_[i].LowerLimit(), -FLT_MAX);
        EXPECT_EQ(rows_[i].massA, a->mass);
        EXPECT_EQ(rows_[i].normalRow, nullptr);
    }
    // Row 0 along x: anchor offsets rA (1, 0, 0) and rB (-1, 0, 0).
    EXPECT_EQ(rows_[0].linearA.x, 1);
    EXPECT_EQ(rows_[0].linearB.x, -1);
    // Row 1 along y: angularA = y x rA = (0, 0, -1); angularB = rB x y = (0, 0, -1).
    EXPECT_EQ(rows_[1].angularA.z, -1);
    EXPECT_EQ(rows_[1].angularB.z, -1);
    // Body b carries its anchor from x = 1 to x = 2 while a's stays at 1; the bias is half of 2 -
    // 1.
    b->SetTransform(kovotest::At(3, 0, 0));
    j->AddRows(rows_);
    EXPECT_EQ(rows_[0].bias, 0.5f);
    EXPECT_EQ(rows_[1].bias, 0);
    EXPECT_EQ(rows_[2].bias, 0);
    delete j;
}

TEST_F(Joints, BallJointToTheWorldAndWithoutBodies) {
    RigidBody *a = Body(0, 1, 0);
    BallJoint *j = new BallJoint(a, nullptr, KovoVec(0, 2, 0));
    // The gap is measured from A to B, so moving A ahead gives a negative bias: (0 - 0.5) / 2 =
    // -0.25.
    a->SetTransform(kovotest::At(0.5f, 1, 0));
    j->AddRows(rows_);
    EXPECT_EQ(j->worldAnchorB.y, 2); // the fixed point stays
    EXPECT_EQ(j->worldAnchorA.x, 0.5f);
    EXPECT_EQ(rows_[0].bias, -0.25f);
    EXPECT_EQ(rows_[0].massB, nullptr);
    BallJoint *none = new BallJoint(nullptr, nullptr, KovoVec(1, 1, 1));
    none->AddRows(rows_);
    EXPECT_EQ(rows_[2].massA, nullptr);
    EXPECT_EQ(rows_[2].massB, nullptr);
    delete j;
    delete none;
}

TEST_F(Joints, BallJointReadBackTakesItsOwnThreeRows) {
    BallJoint *j = new BallJoint(Body(0, 0, 0), Body(1, 0, 0), KovoVec(0.5f, 0, 0));
    // Row i holds i + 1, so starting at row 2 must yield 3, 4 and 5; reading from row 0 would give
    // 1, 2 and 3.
    j->firstRow = 2;
    for (int i = 0; i < 6; ++i)
        rows_[i].force = float(i + 1);
    j->ReadBack(rows_);
    EXPECT_EQ(j->forces.x, 3);
    EXPECT_EQ(j->forces.y, 4);
    EXPECT_EQ(j->forces.z, 5);
    delete j;
}

TEST_F(Joints, TwoAnchorAttachNeedsBothBodies) {
    BallJoint *j = new BallJoint();
    EXPECT_EQ(j->gain, 0.5f);
    EXPECT_EQ(j->active, 0);
    kovotest::Report r =
        Trapped([&] { j->Attach(Body(0, 0, 0), nullptr, KovoVec(0, 0, 0), KovoVec(1, 0, 0)); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(Has(r.text, "Invalid pointer"));
    EXPECT_EQ(j->active, 0);
    // The refused attach leaves the joint inactive but reusable, so the same object is attached
    // again here.
    RigidBody *a = Body(0, 0, 0), *b = Body(4, 0, 0);
    j->Attach(a, b, KovoVec(1, 0, 0), KovoVec(3, 0, 0));
    EXPECT_EQ(j->worldAnchorA.x, 1);
    EXPECT_EQ(j->worldAnchorB.x, 3);
    j->AddRows(rows_);
    EXPECT_EQ(rows_[0].bias, 1.0f); // half of the gap of 2
    delete j;
}

TEST_F(Joints, BallJointDrawsItsAnchorsAndLevers) {
    BallJoint *j = new BallJoint(Body(0, 0, 0), nullptr, KovoVec(1, 2, 0));
    kovotest::DrawRecorder rec;
    j->DebugDraw();
    ASSERT_EQ(rec.items().size(), 4u); // no lever to an absent body
    // Both anchors coincide at (1, 2, 0), hence identical boxes whose first corner lies 0.2 below
    // the anchor on each axis.
    for (int i = 0; i < 2; ++i) {
        const kovotest::Drawn &cube = rec.items()[size_t(i)];
        EXPECT_EQ(cube.kind, kovotest::Drawn::kBox);
        kovotest::ExpectVec(cube.a, 0.8f, 1.8f, -0.2f);
        EXPECT_EQ(cube.colour, 0xff0000ffu);
    }
    EXPECT_EQ(rec.items()[2].colour, 0xff0000ffu);
    // The lever runs from the anchor to the body's position at the origin.
    const kovotest::Drawn &lever = rec.items()[3];
    kovotest::ExpectVec(lever.a, 1, 2, 0);
    kovotest::ExpectVec(lever.b, 0, 0, 0);
    EXPECT_EQ(lever.colour, 0xffffffffu);
    delete j;
}

} // namespace
