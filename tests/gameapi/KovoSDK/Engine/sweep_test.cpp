// The fast bodies' pre-pass of the island step and the world's sweep query.
#include <gtest/gtest.h>

#include <cmath>

#include "gameapi/KovoSDK/Engine/Island.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/test_contacts.h"

namespace {

class Fast : public kovotest::SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        world_->SetGravity(0);
    }
    float X(const RigidBody *b) const { return b->transform.m[3][0]; }
    // A sphere of radius 0.5 at x -15 closing on a wall 0.2 thick at x 0
    // by 30 units a step.
    RigidBody *Shot(bool fast) {
        StaticBox(0, 0, 0, 0.1f, 5, 5);
        RigidBody *s = Sphere(-15, 0, 0);
        s->geom->SetFast(fast);
        s->mass->velocity = KovoVec(900, 0, 0, 0);
        return s;
    }
};

TEST_F(Fast, WithoutTheFlagASphereSkipsThroughAThinWall) {
    RigidBody *s = Shot(false);
    for (int i = 0; i < 3; ++i)
        world_->Evolve();
    EXPECT_NEAR(X(s), 75, 0.01f);
}

TEST_F(Fast, TheSweepStopsAFastSphereAtAThinWall) {
    RigidBody *s = Shot(true);
    world_->Evolve(); // through the wall; its swept box makes the pair
    EXPECT_GT(X(s), 10);
    world_->Evolve(); // back to just past the impact, where the contact holds it
    EXPECT_LT(X(s), -0.1f);
    EXPECT_GT(X(s), -1);
    EXPECT_LT(s->mass->velocity.x, 1);
    EXPECT_TRUE(s->island->flags & ISLAND_FAST);
    // The contact pushes it back out of the wall; it never gets through.
    for (int i = 0; i < 20; ++i) {
        world_->Evolve();
        ASSERT_LT(X(s), -0.1f) << i;
    }
    EXPECT_LE(s->mass->velocity.x, 0);
}

TEST_F(Fast, ASlowMoveIsNotSwept) {
    StaticBox(0, 0, 0, 0.1f, 5, 5);
    RigidBody *s = Sphere(-15, 0, 0);
    s->geom->SetFast(true);
    s->mass->velocity = KovoVec(570, 0, 0, 0); // 19 units a step
    world_->Evolve();
    world_->Evolve();
    EXPECT_NEAR(X(s), 23, 0.01f);
}

TEST_F(Fast, AFrozenBodyIsNotTakenBackOverAMoveItDidNotMake) {
    StaticBox(0, 0, 0, 0.1f, 5, 5);
    RigidBody *s = new RigidBody(new RigidMass(1, 0.5f), new SphereGeom(0.5f));
    s->geom->SetFast(true);                     // before its pair with the wall is made
    s->SetTransform(kovotest::At(0.35f, 0, 0)); // touching the wall
    ASSERT_EQ(world_->AddBody(s), 1);
    ASSERT_TRUE(s->island->flags & ISLAND_FAST);
    s->SetFlag(RIGIDBODY_FROZEN, true);
    s->mass->velocity = KovoVec(900, 0, 0, 0); // left over; the step does not move it
    world_->Evolve();
    EXPECT_EQ(X(s), 0.35f);
}

TEST_F(Fast, SweepGeomFindsTheFirstContactAlongTheMotion) {
    StaticBox(10, 0, 0, 1, 1, 1);
    StaticBox(20, 0, 0, 1, 1, 1);
    RigidBody *hidden = StaticBox(5, 0, 0, 0.5f, 0.5f, 0.5f);
    hidden->geom->SetQueryable(false);
    RigidBody *mover = StaticBox(0, 0, 0, 1, 1, 1);
    float f = 1;
    EXPECT_EQ(world_->SweepGeom(mover->geom, KovoVec(30, 0, 0, 0), &f), 1);
    EXPECT_NEAR(f, (8 - 0.01f) / 30, 0.001f); // the first box, not the hidden one
    f = 1;
    EXPECT_EQ(world_->SweepGeom(mover->geom, KovoVec(-30, 0, 0, 0), &f), 0);
    EXPECT_EQ(f, 1);
    f = 0.1f; // a fraction already below the contact stays
    EXPECT_EQ(world_->SweepGeom(mover->geom, KovoVec(30, 0, 0, 0), &f), 1);
    EXPECT_EQ(f, 0.1f);
    f = 1;
    EXPECT_EQ(world_->SweepGeom(mover->geom, KovoVec(0, 30, 0, 0), &f), 0);
}

} // namespace
