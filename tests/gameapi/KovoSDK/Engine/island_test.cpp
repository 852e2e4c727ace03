#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gameapi/KovoSDK/Engine/Island.h"
#include "gameapi/KovoSDK/Engine/BallJoint.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/test_contacts.h"
#include "fatal_trap.h"
#include "ps2dma.h"

namespace {

using kovotest::Has;
using kovotest::Trapped;

class Step : public kovotest::SceneTest {
  protected:
    bool AllAsleep() {
        for (Island *i = world_->islands; i; i = i->next)
            for (RigidBody *b = i->bodies; b; b = b->next)
                if (b->mass && !b->Is(RIGIDBODY_ASLEEP))
                    return false;
        return true;
    }
    float Y(const RigidBody *b) const { return b->transform.m[3][1]; }
    // Ten spheres of radius 0.5 dropped one above the other, spread a
    // little, into a pen of four static walls on a static slab (top at y 0).
    std::vector<RigidBody *> Pile() {
        StaticBox(0, -0.5f, 0, 3, 0.5f, 3);
        const float w = 1.1f;
        StaticBox(-w - 0.5f, 2, 0, 0.5f, 2, 3);
        StaticBox(w + 0.5f, 2, 0, 0.5f, 2, 3);
        StaticBox(0, 2, -w - 0.5f, 3, 2, 0.5f);
        StaticBox(0, 2, w + 0.5f, 3, 2, 0.5f);
        std::vector<RigidBody *> s;
        for (int i = 0; i < 10; ++i) {
            float x = float((i * 37) % 11) / 11.0f * 1.2f - 0.6f;
            float z = float((i * 53) % 13) / 13.0f * 1.2f - 0.6f;
            s.push_back(Sphere(x, 0.6f + 1.05f * float(i), z));
        }
        return s;
    }
};

TEST_F(Step, SphereComesToRestOnAStaticBoxAndItsIslandStops) {
    StaticBox(0, -0.5f, 0, 5, 0.5f, 5);
    RigidBody *s = Sphere(0, 2, 0);
    int steps = 0;
    while (!s->Is(RIGIDBODY_ASLEEP) && steps < 300) {
        world_->Evolve();
        ++steps;
    }
    ASSERT_TRUE(s->Is(RIGIDBODY_ASLEEP)) << Y(s);
    EXPECT_NEAR(Y(s), 0.5f, 0.05f);
    Island *island = s->island;
    EXPECT_FALSE(island->flags & ISLAND_AWAKE);
    // A sleeping island is not stepped: its body keeps its place bit for bit.
    VuMtx before = s->transform;
    for (int i = 0; i < 5; ++i)
        world_->Evolve();
    EXPECT_EQ(std::memcmp(&before, &s->transform, sizeof before), 0);
    EXPECT_FALSE(island->flags & ISLAND_AWAKE);
}

TEST_F(Step, PileOfTenSpheresRestsWithoutSinking) {
    std::vector<RigidBody *> s = Pile();
    int steps = 0;
    float lowest = 10;
    while (!AllAsleep() && steps < 300) {
        world_->Evolve();
        ++steps;
        for (RigidBody *b : s)
            lowest = std::min(lowest, Y(b));
    }
    EXPECT_TRUE(AllAsleep()) << steps;
    // Landing fast, a sphere may dip in for a step, never past half its radius.
    EXPECT_GT(lowest, 0.25f);
    for (RigidBody *b : s)
        EXPECT_GT(Y(b), 0.45f);
}

TEST_F(Step, TheSameSceneRunTwiceGivesTheSamePositions) {
    auto run = [this] {
        std::vector<RigidBody *> s = Pile();
        for (int i = 0; i < 120; ++i)
            world_->Evolve();
        std::vector<VuMtx> out;
        for (RigidBody *b : s)
            out.push_back(b->transform);
        return out;
    };
    std::vector<VuMtx> first = run();
    TearDown();
    SetUp();
    std::vector<VuMtx> second = run();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(VuMtx)), 0);
}

TEST_F(Step, RemovingTheMiddleOfAStackSplitsTheIslandAtTheNextStep) {
    StaticBox(0, -0.5f, 0, 5, 0.5f, 5);
    RigidBody *bottom = Sphere(0, 0.5f, 0), *middle = Sphere(0, 1.45f, 0),
              *top = Sphere(0, 2.4f, 0);
    world_->Evolve();
    ASSERT_EQ(bottom->island, middle->island);
    ASSERT_EQ(top->island, middle->island);
    Island *shared = top->island;
    world_->RemoveBody(middle);
    EXPECT_TRUE(shared->flags & ISLAND_SPLIT);
    EXPECT_EQ(top->island, bottom->island); // nothing regroups before the step
    world_->Evolve();
    EXPECT_NE(top->island, bottom->island);
    EXPECT_FALSE(top->island->flags & ISLAND_SPLIT);
    EXPECT_EQ(top->island->agents, nullptr);
    EXPECT_NE(bottom->island->agents, nullptr); // still on the slab
}

TEST_F(Step, SplittingKeepsJointedBodiesTogether) {
    RigidBody *a = Sphere(-5, 20, 0), *b = Sphere(0, 20, 0), *c = Sphere(0.9f, 20, 0);
    world_->AddJointToIsland(new BallJoint(a, b, KovoVec(-2.5f, 20, 0)));
    ASSERT_EQ(a->island, c->island);
    world_->RemoveBody(c);
    world_->Evolve();
    EXPECT_EQ(a->island, b->island);
    ASSERT_NE(a->island->joints, nullptr);
    EXPECT_EQ(a->island->joints->next, nullptr);
    EXPECT_EQ(a->island->agents, nullptr);
}

TEST_F(Step, TwoHundredMassesFitAnIslandAndOneMoreIsFatal) {
    for (int n : {200, 201}) {
        std::vector<RigidBody *> chain;
        for (int i = 0; i < n; ++i) {
            RigidBody *b = new RigidBody(new RigidMass(1.0f, 0.5f), nullptr);
            b->SetTransform(kovotest::At(float(i), 50, 0));
            chain.push_back(b);
        }
        for (int i = 1; i < n; ++i)
            world_->AddJointToIsland(
                new BallJoint(chain[i - 1], chain[i], KovoVec(float(i) - 0.5f, 50, 0)));
        kovotest::Report r = Trapped([&] { chain[0]->island->Step(world_); });
        EXPECT_EQ(r.traps, n > 200 ? 1 : 0) << n;
        EXPECT_EQ(Has(r.text, "Tensor Array Overflow"), n > 200) << n;
        EXPECT_EQ(ScratchFreeSpace(), int(ZOSPR_SIZE - 4)); // all given back
        TearDown();
        SetUp();
    }
}

TEST_F(Step, JointRowsThatDoNotFitAreFatal) {
    RigidBody *b = Sphere(0, 5, 0);
    world_->AddJointToIsland(new BallJoint(b, nullptr, KovoVec(0, 6, 0)));
    const uint32_t end = KovoPool.end;
    KovoPool.end = *KovoPool.top + 6 * sizeof(ConstraintRow);
    kovotest::Report r = Trapped([&] { b->island->Step(world_); });
    KovoPool.end = end;
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(Has(r.text, "Out of constraints!"));
    EXPECT_EQ(b->mass->worldInverseInertia, nullptr);
}

TEST_F(Step, BallJointToTheWorldHoldsAPendulum) {
    world_->SetIterations(8);
    RigidBody *b = Sphere(1, 5, 0);
    Island *own = b->island;
    world_->AddJointToIsland(new BallJoint(b, nullptr, KovoVec(0, 5, 0)));
    EXPECT_EQ(b->island, own);
    EXPECT_NE(own->joints, nullptr);
    for (int i = 0; i < 90; ++i) {
        world_->Evolve();
        const float dx = b->transform.m[3][0], dy = b->transform.m[3][1] - 5;
        ASSERT_NEAR(std::sqrt(dx * dx + dy * dy), 1.0f, 0.1f) << i;
    }
    EXPECT_EQ(b->island, own);
    EXPECT_LT(b->transform.m[3][1], 5.0f); // it swings below the pin
}

TEST_F(Step, ABodyDroppedOnASleeperJoinsItsIslandWithoutWakingIt) {
    StaticBox(0, -0.5f, 0, 5, 0.5f, 5);
    RigidBody *low = Sphere(0, 0.5f, 0);
    for (int i = 0; i < 60 && !low->Is(RIGIDBODY_ASLEEP); ++i)
        world_->Evolve();
    ASSERT_TRUE(low->Is(RIGIDBODY_ASLEEP));
    const float restY = Y(low);
    RigidBody *high = Sphere(0, 3, 0);
    ASSERT_NE(high->island, low->island);
    for (int i = 0; i < 40 && high->island != low->island; ++i)
        world_->Evolve();
    ASSERT_EQ(high->island, low->island);
    // The slab holds the sleeper: the landing leaves it slow, so it stays
    // asleep with its motion zeroed again while the island steps for the
    // other body (which bounces off and leaves the island again).
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(high->island->flags & ISLAND_AWAKE) << i;
        world_->Evolve();
        EXPECT_TRUE(low->Is(RIGIDBODY_ASLEEP)) << i;
        EXPECT_TRUE(KovoIsZero(low->mass->velocity)) << i;
    }
    EXPECT_NEAR(Y(low), restY, 0.01f);
}

// Two spheres on a slab, ball-jointed at a point 3.6 from the small light
// one and 1 from the heavy one, pushed and spun once: a long lever with
// ground contacts on both bodies. Runs up to 2000 steps, stopping at the
// first fatal report; gives the largest speed seen and the largest gap.
struct LeverRun {
    float speed = 0, gap = 0;
    int steps = 0, traps = 0;
    std::string text;
};

class LongLever : public kovotest::SceneTest {
  protected:
    LeverRun Run(int iterations) {
        world_->SetIterations(iterations);
        StaticBox(0, -0.5f, 0, 500, 0.5f, 500);
        RigidBody *a = Sphere(0, 0.4f, 0, 0.4f, 4.1f);
        RigidBody *b = Sphere(2.67f, 0.25f, 0, 0.25f, 0.51f);
        BallJoint *joint = new BallJoint(a, b, KovoVec(-0.94f, 0.46f, 0.4f));
        world_->AddJointToIsland(joint);
        a->mass->velocity = KovoVec(-0.92f, 0, 1.8f, 0);
        b->mass->angularVelocity = KovoVec(-0.25f, -0.83f, 1.7f, 0);
        LeverRun r;
        zotest::FatalTrap trap;
        zotest::ConsoleCapture out;
        for (; r.steps < 2000 && !trap.count(); ++r.steps) {
            world_->Evolve();
            r.speed = std::max({r.speed, std::sqrt(KovoLengthSq(a->mass->velocity)),
                                std::sqrt(KovoLengthSq(b->mass->velocity))});
            r.gap =
                std::max(r.gap, std::sqrt(KovoLengthSq(joint->worldAnchorB - joint->worldAnchorA)));
        }
        r.traps = trap.count();
        r.text = out.text();
        ZoErrorStatus = 0;
        return r;
    }
};

TEST_F(LongLever, StaysBoundedWhenTheSolverConverges) {
    const LeverRun r = Run(20);
    EXPECT_EQ(r.traps, 0) << r.text;
    EXPECT_EQ(r.steps, 2000);
    EXPECT_LT(r.speed, 10.0f);
    EXPECT_LT(r.gap, 0.5f);
}

// The game's four iterations, with the joint's forces warm-starting the next
// step and half the gap closed per step, let this scene gain energy until
// the broad phase refuses the bodies' boxes; the refusal stays fatal.
TEST_F(LongLever, UnderFourIterationsGrowsUntilTheStepRefusesIt) {
    const LeverRun r = Run(4);
    EXPECT_GT(r.speed, 1000.0f);
    EXPECT_EQ(r.traps, 1) << r.steps;
    EXPECT_TRUE(Has(r.text, "Inverted AABB.. Probably caused by a bad transform")) << r.text;
}

TEST_F(Step, KinematicMassIgnoresGravity) {
    RigidBody *b = Sphere(0, 5, 0);
    b->SetKinematic(true);
    b->mass->velocity = KovoVec(1, 0, 0, 0);
    world_->Evolve();
    EXPECT_EQ(b->mass->velocity.y, 0);
    EXPECT_FLOAT_EQ(b->transform.m[3][0], 1.0f / 30.0f);
    EXPECT_EQ(b->transform.m[3][1], 5);
}

using IslandDraw = kovotest::PoolTest;

TEST_F(IslandDraw, BoxRoundTheBodiesWhiteAwakeBlueAsleep) {
    kovotest::DrawRecorder rec;
    Island *island = Island::Create();
    island->DebugDraw(); // no bodies: no box
    EXPECT_TRUE(rec.items().empty());
    RigidBody a(nullptr, new kovotest::TestBox(1, 1, 1));
    island->PushBody(&a);
    island->flags = 0;
    island->DebugDraw();
    ASSERT_EQ(rec.items().size(), 1u);
    EXPECT_EQ(rec.items()[0].kind, kovotest::Drawn::kBox);
    EXPECT_FALSE(rec.items()[0].hasMatrix);
    EXPECT_EQ(rec.items()[0].colour, 0xFFFF0000u);
    kovotest::ExpectVec(rec.items()[0].a, -1, -1, -1);
    kovotest::ExpectVec(rec.items()[0].b, 1, 1, 1);
    RigidBody b(nullptr, new kovotest::TestBox(0.5f, 2, 0.5f));
    b.transform.m[3][0] = 3;
    island->PushBody(&b);
    RigidBody bare; // no shape: adds nothing
    island->PushBody(&bare);
    island->DebugDraw();
    ASSERT_EQ(rec.items().size(), 2u);
    EXPECT_EQ(rec.items()[1].colour, 0xFFFFFFFFu);
    kovotest::ExpectVec(rec.items()[1].a, -1, -2, -1);
    kovotest::ExpectVec(rec.items()[1].b, 3.5f, 2, 1);
    KovoFree(island);
}

} // namespace
