/*
 * Covers the life of a rigid body: placement, rest and sleep, waking, cloning, destruction, its
 * tie to a special and its debug drawing. SetTransform is the hub, since it passes a new placement
 * on to the mass, the geom's bounds and, for a following controller, the special. FollowSpecial
 * works the other way and derives a velocity from the special's movement. UpdateRest runs once per
 * step and decides between sleeping and waking from the speeds held in the mass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gameapi/KovoSDK/Engine/Island.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::TestBox;

using Body = kovotest::PoolTest;

TEST_F(Body, NewBodyIsIdentityWithoutFlags) {
    RigidBody b;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(b.transform.m[r][c], r == c ? 1.0f : 0.0f);
    EXPECT_EQ(b.flags, 0);
    EXPECT_EQ(b.restCount, 0);
    EXPECT_EQ(b.userData, 0u);
    EXPECT_EQ(b.island, nullptr);
}

TEST_F(Body, SetTransformForcesTheFourthColumn) {
    RigidBody b(new RigidMass(1.0f, 1.0f), nullptr);
    VuMtx m = kovotest::At(1, 2, 3);
    // The fourth column is spoiled on purpose: for row vectors it has to be 0, 0, 0, 1, and
    // SetTransform restores it whatever it is given.
    m.m[0][3] = 5;
    m.m[3][3] = 7;
    b.SetTransform(m);
    EXPECT_EQ(b.transform.m[0][3], 0.0f);
    EXPECT_EQ(b.transform.m[3][3], 1.0f);
    EXPECT_EQ(b.mass->position.y, 2.0f); // the mass follows
}

TEST_F(Body, GeomReadsTheBodyTransform) {
    TestBox *g = new TestBox(1, 1, 1);
    RigidBody b(nullptr, g);
    // The geom holds a pointer to the body's own matrix, not a copy, so the two cannot drift
    // apart. Its bounds are stored, however, and need the refresh that SetTransform does.
    EXPECT_EQ(g->GetTransform(), &b.transform);
    EXPECT_EQ(g->GetOwner(), &b);
    b.SetTransform(kovotest::At(4, 0, 0));
    // A half size of 1 around x = 4 begins at 3.
    EXPECT_EQ(g->min.x, 3.0f); // bounds refreshed
}

struct RestCase {
    float stepsPerSecond;
    int sleepsOnStep;
};

TEST_F(Body, RestingBodiesFallAsleepAfterHalfASecond) {
    // Half a second is 15 steps at 30 per second and 30 at 60. The count has to exceed that, so
    // sleep comes on step 16 or 31.
    for (RestCase c : {RestCase{30, 16}, RestCase{60, 31}}) {
        RigidBody b(new RigidMass(1.0f, 1.0f), nullptr);
        b.mass->velocity = {0.04f, 0, 0, 1}; // v^2 = 0.0016: resting
        int step = 0;
        while (!b.Is(RIGIDBODY_ASLEEP) && step < 100) {
            b.UpdateRest(c.stepsPerSecond);
            ++step;
        }
        EXPECT_EQ(step, c.sleepsOnStep) << c.stepsPerSecond;
        // Falling asleep removes the leftover velocity and starts the count anew.
        EXPECT_EQ(b.mass->velocity.x, 0.0f);
        EXPECT_EQ(b.restCount, 0);
    }
}

TEST_F(Body, RestingStepsAddUpWhileAwake) {
    RigidBody b(new RigidMass(1.0f, 1.0f), nullptr);
    int steps = 0;
    while (!b.Is(RIGIDBODY_ASLEEP) && steps < 100) {
        // Even steps rest and odd ones move. A moving step does not reset the count, so the 16th
        // resting step is the one numbered 30 from zero, which makes 31 steps.
        b.mass->velocity = {steps % 2 ? 1.0f : 0.0f, 0, 0, 1};
        b.UpdateRest(30);
        ++steps;
    }
    EXPECT_EQ(steps, 31); // the 16th resting step among moving ones
}

TEST_F(Body, AnAsleepBodyThatMovesWakes) {
    struct Case {
        VuVec v, w;
    } cases[] = {{{0.045f, 0, 0, 1}, {0, 0, 0, 1}}, {{0, 0, 0, 1}, {0, 0.055f, 0, 1}}};
    for (const Case &c : cases) {
        RigidBody b(new RigidMass(1.0f, 1.0f), nullptr);
        b.Sleep();
        b.restCount = 5;
        b.mass->velocity = c.v;
        b.mass->angularVelocity = c.w;
        b.UpdateRest(30);
        EXPECT_FALSE(b.Is(RIGIDBODY_ASLEEP));
        EXPECT_EQ(b.restCount, 0);
    }
}

TEST_F(Body, MasslessBodiesDoNotCountRest) {
    RigidBody b;
    b.UpdateRest(30);
    EXPECT_EQ(b.restCount, 0);
    EXPECT_FALSE(b.Is(RIGIDBODY_ASLEEP));
}

TEST_F(Body, WakeClearsHibernationAndMarksTheIsland) {
    RigidBody b;
    b.Sleep();
    b.restCount = 3;
    b.Hibernate();
    EXPECT_TRUE(b.Is(RIGIDBODY_ASLEEP));
    // Hibernating keeps both the sleep flag and the rest count; Wake has to clear the two flags
    // together.
    EXPECT_EQ(b.restCount, 3);
    Island *island = Island::Create();
    b.island = island;
    b.Wake();
    EXPECT_FALSE(b.Is(RIGIDBODY_ASLEEP));
    EXPECT_FALSE(b.Is(RIGIDBODY_HIBERNATING));
    // The mark on the island lets the waking of one body reach the group it belongs to.
    EXPECT_EQ(island->flags & ISLAND_AWAKE, ISLAND_AWAKE);
    // Detached by hand, so that the destructor of b finds no island.
    b.island = nullptr;
}

TEST_F(Body, RotateYTurnsTheAxesOnly) {
    RigidBody b(new RigidMass(1.0f, 1.0f), nullptr);
    b.SetTransform(kovotest::At(1, 2, 3));
    b.RotateY(90);
    EXPECT_NEAR(b.transform.m[0][0], 0.0f, 1e-4f);
    // At 90 degrees the x axis turns to -z and the z axis to x.
    EXPECT_NEAR(b.transform.m[0][2], -1.0f, 1e-4f);
    EXPECT_NEAR(b.transform.m[2][0], 1.0f, 1e-4f);
    EXPECT_EQ(b.transform.m[1][1], 1.0f);
    EXPECT_EQ(b.transform.m[3][2], 3.0f);
    // The quaternion's y is sin(45 degrees) up to sign, since q and -q are the same rotation;
    // squaring it gives 0.5 for both.
    EXPECT_NEAR(b.mass->orientation.y * b.mass->orientation.y, 0.5f, 1e-4f);
}

TEST_F(Body, DestroyingABodyFreesItsPartsToThePool) {
    RigidBody *b = new RigidBody(new RigidMass(1.0f, 1.0f), new TestBox(1, 1, 1));
    const int massClass = KovoMemSizeClass(sizeof(RigidMass));
    const int boxClass = KovoMemSizeClass(sizeof(TestBox));
    const int bodyClass = KovoMemSizeClass(sizeof(RigidBody));
    // Read after the allocations and before the delete, so the differences show what the delete
    // returns. A part whose size rounds to the body's class puts its block in the same list, hence
    // the extra terms.
    const uint32_t massFree = KovoPool.counts[massClass], bodyFree = KovoPool.counts[bodyClass];
    const uint32_t boxFree = KovoPool.counts[boxClass];
    delete b;
    EXPECT_EQ(KovoPool.counts[massClass], massFree + 1 + (massClass == bodyClass ? 1 : 0));
    EXPECT_EQ(KovoPool.counts[boxClass], boxFree + 1 + (boxClass == bodyClass ? 1 : 0));
    EXPECT_EQ(KovoPool.counts[bodyClass],
              bodyFree + 1 + (massClass == bodyClass ? 1 : 0) + (boxClass == bodyClass ? 1 : 0));
}

TEST_F(Body, CloneCopiesMassAndTransform) {
    RigidBody b(new RigidMass(2.0f, 1.0f), nullptr);
    b.SetTransform(kovotest::At(1, 2, 3));
    RigidBody *c = b.Clone();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->mass, nullptr);
    // The clone has a mass of its own; sharing one would let two bodies move and free the same
    // object.
    EXPECT_NE(c->mass, b.mass);
    EXPECT_EQ(c->mass->mass, 2.0f);
    EXPECT_EQ(c->transform.m[3][1], 2.0f);
    EXPECT_EQ(c->geom, nullptr); // the test box makes no copy
    EXPECT_EQ(c->island, nullptr);
    delete c;
}

} // namespace

namespace {

using kovotest::TestSpecial;

// The length of one axis row, which is the scale along that axis.
float RowLen(const VuMtx &m, int r) {
    return std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
}

TEST_F(Body, AttachingAMissingSpecialChangesNothing) {
    RigidBody b;
    b.SetTransform(kovotest::At(1, 2, 3));
    ZoHSpecial none;
    ZoSpecialClear(&none);
    EXPECT_EQ(b.AttachSpecial(none, 0), 0);
    EXPECT_EQ(b.controller, nullptr);
    EXPECT_EQ(b.transform.m[3][0], 1.0f);
}

// Attaching splits the special's matrix: the body gets unit axes and the controller keeps the 2
// along x. When the body moves, the scale is multiplied back in before the special is written, so
// the drawn object keeps its size.
TEST_F(Body, AFollowControllerKeepsTheSpecialsScale) {
    VuMtx placed = kovotest::At(5, 0, 0);
    placed.m[0][0] = 2; // scaled by 2 along x
    TestSpecial s("Crate", placed);
    RigidBody b(new RigidMass(1.0f, 1.0f), nullptr);
    ASSERT_EQ(b.AttachSpecial(s.handle, 0), 1);
    ASSERT_NE(b.controller, nullptr);
    EXPECT_EQ(b.controller->body, &b);
    EXPECT_FLOAT_EQ(RowLen(b.transform, 0), 1.0f);
    EXPECT_EQ(b.transform.m[3][0], 5.0f);
    EXPECT_EQ(b.controller->scale[0], 2.0f);
    EXPECT_EQ(b.mass->position.x, 5.0f);
    b.SetTransform(kovotest::At(7, 1, 0));
    EXPECT_FLOAT_EQ(RowLen(s.inst.matrix, 0), 2.0f);
    EXPECT_EQ(s.inst.matrix.m[3][0], 7.0f);
    EXPECT_EQ(s.inst.matrix.m[3][1], 1.0f);
}

// With 1 as the second argument the controller never writes the special's matrix, neither from
// SetTransform nor from an explicit SyncController.
TEST_F(Body, ADrawAtControllerLeavesTheSpecialAlone) {
    TestSpecial s("Crate", kovotest::At(5, 0, 0));
    RigidBody b;
    ASSERT_EQ(b.AttachSpecial(s.handle, 1), 1);
    b.SetTransform(kovotest::At(9, 9, 9));
    EXPECT_EQ(s.inst.matrix.m[3][0], 5.0f);
    b.SyncController();
    EXPECT_EQ(s.inst.matrix.m[3][0], 5.0f);
}

TEST_F(Body, FollowingASpecialCarriesItsVelocity) {
    TestSpecial s("Lift", kovotest::At(0, 0, 0));
    RigidBody b(new RigidMass(1.0f, 1.0f), new TestBox(1, 1, 1));
    ASSERT_EQ(b.AttachSpecial(s.handle, 0), 1);
    s.inst.matrix.m[3][1] = 0.5f; // the special rose
    b.FollowSpecial(30);
    EXPECT_EQ(b.transform.m[3][1], 0.5f);
    // The special rose 0.5 within one step of 1/30 second, and 0.5 * 30 = 15 units per second.
    // Bodies resting on a lift can be carried only if that velocity is set along with the
    // position.
    EXPECT_FLOAT_EQ(b.mass->velocity.y, 15.0f);
    EXPECT_EQ(b.mass->position.y, 0.5f);
    EXPECT_EQ(static_cast<TestBox *>(b.geom)->min.y, -0.5f);
}

TEST_F(Body, ResetReturnsToTheStoredPlacement) {
    TestSpecial s("Barrel", kovotest::At(3, 0, 0));
    RigidBody b(new RigidMass(1.0f, 1.0f), nullptr);
    ASSERT_EQ(b.AttachSpecial(s.handle, 0), 1);
    // By now the special's matrix says 8 as well, so Reset cannot read the start from there; it
    // uses the placement stored at attaching.
    b.SetTransform(kovotest::At(8, 8, 8)); // the special follows
    b.mass->velocity = {1, 1, 1, 1};
    b.Sleep();
    b.Hibernate();
    b.restCount = 4;
    b.Reset();
    EXPECT_EQ(s.inst.matrix.m[3][0], 3.0f);
    EXPECT_EQ(b.transform.m[3][0], 3.0f);
    EXPECT_EQ(b.mass->position.x, 3.0f);
    EXPECT_EQ(b.mass->velocity.x, 0.0f);
    EXPECT_FALSE(b.Is(RIGIDBODY_ASLEEP));
    EXPECT_FALSE(b.Is(RIGIDBODY_HIBERNATING));
    // Reset clears the velocity and both sleep flags but leaves the rest count as it was.
    EXPECT_EQ(b.restCount, 4);
}

TEST_F(Body, ACloneIsDrawnAtItsSpecial) {
    TestSpecial s("Barrel", kovotest::At(3, 0, 0));
    RigidBody b;
    ASSERT_EQ(b.AttachSpecial(s.handle, 0), 1);
    RigidBody *c = b.Clone();
    ASSERT_NE(c->controller, nullptr);
    EXPECT_NE(c->controller, b.controller);
    // The source follows with drawAt 0, yet its clone gets 1. Two following bodies would overwrite
    // each other's placement in the one special.
    EXPECT_EQ(c->controller->drawAt, 1u);
    EXPECT_EQ(c->controller->body, c);
    EXPECT_EQ(c->transform.m[3][0], 3.0f);
    delete c;
}

TEST_F(Body, DebugDrawSkipsTheTerrain) {
    TestBox *g = new TestBox(1, 1, 1);
    RigidBody b(nullptr, g);
    b.DebugDraw();
    EXPECT_EQ(g->drawn, 1);
    // The type is changed on the same geom, so the type alone stops the second draw.
    g->type = GEOM_TERRAIN;
    b.DebugDraw();
    EXPECT_EQ(g->drawn, 1);
    RigidBody none;
    none.DebugDraw(); // no geom: nothing
}

TEST_F(Body, DebugDrawAxesDrawsZYXThenTheCentreOfMass) {
    kovotest::DrawRecorder rec;
    RigidBody b;
    b.DebugDrawAxes();
    // Without a mass only the three axes are drawn, one unit long from the body's origin.
    ASSERT_EQ(rec.items().size(), 3u);
    const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const float tips[3][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        const kovotest::Drawn &d = rec.items()[size_t(i)];
        EXPECT_EQ(d.kind, kovotest::Drawn::kLine);
        EXPECT_EQ(d.colour, colours[i]);
        kovotest::ExpectVec(d.a, 0, 0, 0);
        kovotest::ExpectVec(d.b, tips[i][0], tips[i][1], tips[i][2]);
    }
    RigidBody m(new RigidMass(1.0f, 1.0f), nullptr);
    // Written straight into the mass while the body stays at the origin, so the cube shows which
    // of the two positions it is drawn from.
    m.mass->position = KovoVec(2, 3, 4);
    m.DebugDrawAxes();
    // The recorder is still the same one: 3 lines from the first body, then 3 lines and a cube
    // from the second.
    ASSERT_EQ(rec.items().size(), 7u);
    const kovotest::Drawn &cube = rec.items()[6];
    EXPECT_EQ(cube.kind, kovotest::Drawn::kBox);
    EXPECT_EQ(cube.colour, 0xFFFF00FFu);
    kovotest::ExpectVec(cube.a, 1.9f, 2.9f, 3.9f);
    kovotest::ExpectVec(cube.b, 2.1f, 3.1f, 4.1f);
}

} // namespace
