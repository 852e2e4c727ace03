/*
 * Drives a scene through adding, moving, removing and resetting bodies, and checks that its lists
 * agree afterwards. Adding or moving a body yields encounters from the broad phase; once taken,
 * these become pairs with an agent, and an agent between two bodies with mass puts both into one
 * island. Losing a pair only flags the island, and the next Evolve splits it. Several tests count
 * free pool blocks to show that islands, colliders and agents are given back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameapi/KovoSDK/Engine/BroadPhase.h"
#include "gameapi/KovoSDK/Engine/Island.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::Has;
using kovotest::TestBox;
using kovotest::Trapped;

class World : public kovotest::PoolTest {
  protected:
    void SetUp() override {
        PoolTest::SetUp();
        // The constructor prints a size report, which is captured here so that it stays out of
        // each test's output.
        zotest::ConsoleCapture quiet;
        world_ = new KovoScene(KOVOSCENE_MAXBODIES, KOVOSCENE_MAXPAIRS);
    }
    // A dynamic box body at x (half size 1).
    RigidBody *Box(float x, float y = 0) {
        // The body is not in the world yet; a test adds it itself. With half size 1, two boxes at
        // the same height overlap when their centres are less than 2 apart, so 1.5 touches and 5
        // does not.
        RigidBody *b = new RigidBody(new RigidMass(1.0f, 1.0f), new TestBox(1, 1, 1));
        b->SetTransform(kovotest::At(x, y, 0));
        return b;
    }
    int IslandCount() {
        int n = 0;
        for (Island *i = world_->islands; i; i = i->next)
            ++n;
        return n;
    }
    KovoScene *world_ = nullptr;
};

TEST_F(World, ConstructionSettingsAndSizeReport) {
    std::string text;
    KovoScene *w;
    {
        zotest::ConsoleCapture out;
        w = new KovoScene(KOVOSCENE_MAXBODIES, KOVOSCENE_MAXPAIRS);
        text = out.text();
    }
    EXPECT_EQ(w->broadPhase->maxColliders, 100);
    // Twice maxColliders: 100 colliders need 200 entries in a list.
    EXPECT_EQ(w->broadPhase->lists[0].capacity, 200);
    EXPECT_EQ(w->pairs.capacity, 2048);
    EXPECT_EQ(w->pairs.count, 0);
    EXPECT_EQ(w->timeStep, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(w->invTimeStep, 60.0f);
    EXPECT_EQ(w->iterations, 5);
    EXPECT_EQ(w->gravity, -9.8f);
    // The low twenty bits are set, so groups 0 to 19 start enabled and 20 to 31 disabled.
    EXPECT_EQ(w->groupEnableMask, 0x000FFFFFu);
    EXPECT_EQ(w->groupMasks[31], 0xFFFFFFFFu);
    EXPECT_EQ(w->defaultMaterial.friction, 0.5f);
    EXPECT_EQ(w->useBroadPhase, 1u);
    EXPECT_EQ(w->timeBar, -1);
    EXPECT_EQ(w->GetTerrain(), nullptr);
    const char *lines[] = {
        "Sizeof KovoScene\t\t: 548", "Sizeof BroadPhase\t\t: 56", "Sizeof Collider\t\t: 24",
        "Sizeof RigidBody\t\t: 96",  "Sizeof RigidMass\t\t: 160", "Sizeof Island\t\t\t: 24",
        "Sizeof Geom\t\t\t: 32",     "Sizeof BoxGeom\t\t\t: 64",  "Sizeof SphereGeom\t\t: 40",
        "Sizeof ContactJoint\t: 64",
    };
    size_t at = 0;
    for (const char *l : lines) {
        // Each search starts from the previous hit, so the report's lines must come in this order,
        // each after a debug prefix. Other text between them would not fail the test.
        size_t p = text.find(std::string("ZoDebugMsg - KovoScene.cpp("), at);
        ASSERT_NE(p, std::string::npos) << l;
        at = text.find(l, p);
        EXPECT_NE(at, std::string::npos) << l << "\n" << text;
    }
    w->SetTimeStep(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(w->invTimeStep, 30.0f);
    delete w;
}

TEST_F(World, OutOfRangeBodyLimitIsClamped) {
    kovotest::Report r = Trapped([&] {
        // 40000 is above the body limit. The scene is still built, with the limit in its place,
        // and only a warning is printed.
        KovoScene *w = new KovoScene(40000, 16);
        EXPECT_EQ(w->broadPhase->maxColliders, KOVOSCENE_BODY_LIMIT);
        delete w;
    });
    EXPECT_EQ(r.traps, 0);
    EXPECT_TRUE(Has(r.text, "ZoWarning - KovoScene.cpp(")) << r.text;
}

TEST_F(World, AddingABodyTwiceIsRefused) {
    RigidBody *b = Box(0);
    EXPECT_EQ(world_->AddBody(b), 1);
    EXPECT_TRUE(b->Is(RIGIDBODY_INSCENE));
    EXPECT_NE(b->island, nullptr);
    EXPECT_NE(b->geom->collider, nullptr);
    // The refused second add must leave the counts at one, otherwise the body would hold two
    // colliders and one removal would not clear it.
    EXPECT_EQ(world_->AddBody(b), 0);
    EXPECT_EQ(world_->bodyCount, 1u);
    EXPECT_EQ(world_->broadPhase->colliderCount, 1);
    EXPECT_EQ(world_->AddBody(nullptr), 0);
}

TEST_F(World, RemovingABodyNotInTheWorldIsFatal) {
    RigidBody *b = Box(0);
    kovotest::Report r = Trapped([&] { world_->RemoveBody(b); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(Has(r.text, "ZoError - KovoScene.cpp(")) << r.text;
    EXPECT_TRUE(Has(r.text, "Cant remove, body isnt in scene"));
    EXPECT_EQ(world_->bodyCount, 0u);
    r = Trapped([&] { world_->RemoveBody(nullptr); });
    EXPECT_EQ(r.traps, 1);
}

// Both body calls trap with one message, while AddGeom reports another. The flag is raised by hand
// because no call from outside can come in the middle of Evolve here.
TEST_F(World, NothingIsAddedOrRemovedInsideAStep) {
    RigidBody *in = Box(0), *out = Box(10);
    world_->AddBody(in);
    world_->inEvolve = 1; // as while Evolve runs
    // The trap hands control back to the test, so the refused call's return value can be checked
    // as well.
    kovotest::Report add = Trapped([&] { EXPECT_EQ(world_->AddBody(out), 0); });
    kovotest::Report remove = Trapped([&] { world_->RemoveBody(in); });
    kovotest::Report geom = Trapped([&] { EXPECT_EQ(world_->AddGeom(out->geom), 0); });
    world_->inEvolve = 0;
    for (const kovotest::Report &r : {add, remove}) {
        EXPECT_EQ(r.traps, 1);
        EXPECT_TRUE(Has(r.text, "Cannot Add or Delete In Evolve()")) << r.text;
    }
    EXPECT_TRUE(Has(geom.text, "Cannot Add or Delete While Locked")) << geom.text;
    EXPECT_EQ(world_->bodyCount, 1u);
    EXPECT_TRUE(in->Is(RIGIDBODY_INSCENE));
    EXPECT_FALSE(out->Is(RIGIDBODY_INSCENE));
    EXPECT_EQ(out->geom->collider, nullptr);
}

TEST_F(World, ABodyThatHasAnIslandAlreadyIsFatal) {
    RigidBody *b = Box(0);
    Island *stray = Island::Create();
    // AddBody expects a body with no island, since it gives the body one itself.
    b->island = stray;
    kovotest::Report r = Trapped([&] { EXPECT_EQ(world_->AddBody(b), 0); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(Has(r.text, "Bad Island"));
    b->island = nullptr;
}

TEST_F(World, RemovingTheOnlyBodyFreesItsIsland) {
    RigidBody *b = Box(0);
    world_->AddBody(b);
    const int k = KovoMemSizeClass(sizeof(Island));
    // With one size class for both types, a single free count covers the two blocks the removal
    // returns.
    ASSERT_EQ(k, KovoMemSizeClass(sizeof(Collider))); // the two share a class
    const uint32_t free = KovoPool.counts[k];
    world_->RemoveBody(b);
    EXPECT_EQ(world_->islands, nullptr);
    EXPECT_EQ(b->island, nullptr);
    EXPECT_FALSE(b->Is(RIGIDBODY_INSCENE));
    EXPECT_EQ(b->geom->collider, nullptr);
    EXPECT_EQ(KovoPool.counts[k], free + 2); // island and collider
    // The pool hands the same blocks out again.
    const uint32_t top = top_;
    world_->AddBody(b);
    // Adding the body again takes both blocks from the free list, so the count falls back by two
    // and the pool's top does not move.
    EXPECT_EQ(KovoPool.counts[k], free);
    EXPECT_EQ(top_, top);
}

TEST_F(World, TouchingBodiesShareAnIslandThroughTheirAgent) {
    RigidBody *a = Box(0), *b = Box(1.5f), *far = Box(20);
    world_->AddBody(a);
    world_->AddBody(far);
    EXPECT_EQ(IslandCount(), 2);
    world_->AddBody(b);
    EXPECT_EQ(world_->pairs.count, 1);
    const GeomPair &p = world_->pairs.array[0];
    ASSERT_NE(p.agent, nullptr);
    // The body at 1.5 touches the one at 0, so they end up in one island and the count stays at 2
    // although a third body came in.
    EXPECT_EQ(a->island, b->island);
    EXPECT_EQ(p.agent->island, a->island);
    EXPECT_EQ(IslandCount(), 2);
    // AddBody has already taken the encounters it caused; the pair exists without a step.
    EXPECT_EQ(world_->broadPhase->encounterCount, 0);

    RigidBody *out[3];
    EXPECT_EQ(world_->GetBodies(2, out), 2); // islands are pushed at the head
    EXPECT_EQ(out[0], far);
    EXPECT_EQ(out[1], world_->islands->next->bodies);
    EXPECT_EQ(world_->GetBodies(3, out), 3);
    // A limit of 0 makes it legal to pass the address just past the array's end, as nothing may be
    // written there.
    EXPECT_EQ(world_->GetBodies(0, out + 3), 0); // writes nothing past a zero-length array
    EXPECT_EQ(world_->GetBodiesNear({20, 0, 0, 1}, 3, out, 1.0f), 1);
    EXPECT_EQ(out[0], far);

    // Moving apart ends the pair; the next step splits the island.
    b->SetTransform(kovotest::At(5, 0, 0));
    // The centres are now 5 apart, so the pair goes. The shared island is only flagged here,
    // because regrouping is left to the start of a step.
    world_->ProcessEncounters();
    EXPECT_EQ(world_->pairs.count, 0);
    EXPECT_EQ(a->island, b->island);
    EXPECT_NE(a->island->flags & ISLAND_SPLIT, 0u);
    world_->Evolve();
    EXPECT_NE(a->island, b->island);
    EXPECT_EQ(IslandCount(), 3);
    EXPECT_EQ(world_->inEvolve, 0u);
}

TEST_F(World, RemovingABodyTakesItsPairsAway) {
    // The outer boxes are 3 apart and touch only the middle one, giving two pairs that both end
    // when the middle body goes.
    RigidBody *a = Box(0), *b = Box(1.5f), *c = Box(-1.5f);
    world_->AddBody(a);
    world_->AddBody(b);
    world_->AddBody(c);
    EXPECT_EQ(world_->pairs.count, 2);
    const int k = KovoMemSizeClass(sizeof(Agent));
    ASSERT_EQ(k, KovoMemSizeClass(sizeof(Collider)));
    const uint32_t free = KovoPool.counts[k];
    world_->RemoveBody(a);
    EXPECT_EQ(world_->pairs.count, 0);
    // Islands are of this size class too, so exactly three also means that no island was freed:
    // the two remaining bodies still share theirs until a step splits it.
    EXPECT_EQ(KovoPool.counts[k], free + 3); // two agents and the collider
    EXPECT_EQ(world_->bodyCount, 2u);
}

TEST_F(World, GroupMasksKeepPairsApart) {
    RigidBody *a = Box(0), *b = Box(1.5f), *c = Box(-1.5f);
    a->geom->SetGroup(1);
    b->geom->SetGroup(2);
    c->geom->SetGroup(2);
    // Both rows are cleared because a pair is looked up by the row of its lower-addressed geom,
    // and either body may be the lower one.
    world_->groupMasks[1] &= ~(1u << 2);
    world_->groupMasks[2] &= ~(1u << 1);
    world_->AddBody(a);
    world_->AddBody(b);
    EXPECT_EQ(world_->pairs.count, 0);
    EXPECT_NE(a->island, b->island);
    // Opening the masks does not bring back the first two bodies' pair. Their encounter was
    // already taken and turned down, so only the new body makes one.
    world_->ResetGroupMasks();
    world_->AddBody(c);
    EXPECT_EQ(world_->pairs.count, 1);   // only the new encounter
    world_->groupMasks[1] &= ~(1u << 2); // the low geom's row decides
    world_->groupMasks[2] &= ~(1u << 1);
    // Changing a mask leaves existing pairs alone until they are filtered again.
    world_->RefilterPairs();
    EXPECT_EQ(world_->pairs.count, 0);
}

TEST_F(World, AFullBroadPhaseRefusesTheBodyAndLeavesNothing) {
    KovoScene *small;
    {
        zotest::ConsoleCapture quiet;
        small = new KovoScene(1, 16);
    }
    RigidBody *a = Box(0), *b = Box(10);
    EXPECT_EQ(small->AddBody(a), 1);
    const int k = KovoMemSizeClass(sizeof(Collider));
    const uint32_t free = KovoPool.counts[k];
    EXPECT_EQ(small->AddBody(b), 0);
    EXPECT_EQ(b->geom->collider, nullptr);
    EXPECT_EQ(b->island, nullptr);
    EXPECT_FALSE(b->Is(RIGIDBODY_INSCENE));
    EXPECT_EQ(small->bodyCount, 1u);
    // One more free block than before: the memory the refused add had drawn from the pool went
    // onto the free list and was not lost.
    EXPECT_EQ(KovoPool.counts[k], free + 1);
    delete small;
}

TEST_F(World, AFullPairSetIsFatal) {
    KovoScene *small;
    {
        zotest::ConsoleCapture quiet;
        // Room for a single pair. The boxes at 0 and 1.5 fill it, and the one at -1.5, which
        // touches only the first, needs a second entry.
        small = new KovoScene(8, 1);
    }
    small->AddBody(Box(0));
    small->AddBody(Box(1.5f));
    kovotest::Report r = Trapped([&] { small->AddBody(Box(-1.5f)); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(Has(r.text, "ZoError - ZoSet.cpp(")) << r.text;
    EXPECT_TRUE(Has(r.text, "Set Overflow"));
    EXPECT_EQ(small->pairs.count, 1);
    delete small;
}

TEST_F(World, AStepWithoutAwakeIslandsStillTakesTheEncounters) {
    RigidBody *a = Box(0), *b = Box(5);
    world_->AddBody(a);
    world_->AddBody(b);
    a->Sleep();
    // Sleep marks the body, so the island's flags are cleared by hand to make a step that finds no
    // island awake.
    a->island->flags = 0;
    b->Sleep();
    b->island->flags = 0;
    b->SetTransform(kovotest::At(1.5f, 0, 0));
    // Moving the box to 1.5 has only queued the encounter; the pair appears when Evolve takes it.
    EXPECT_EQ(world_->broadPhase->encounterCount, 1);
    world_->Evolve();
    EXPECT_EQ(world_->broadPhase->encounterCount, 0);
    EXPECT_EQ(world_->pairs.count, 1);
    EXPECT_EQ(a->island, b->island);
    EXPECT_EQ(a->island->flags & ISLAND_AWAKE, 0u); // both asleep
}

TEST_F(World, MasslessBodiesAreTheFixedWorld) {
    RigidBody *ground = new RigidBody(nullptr, new TestBox(10, 1, 10));
    // The ground's top is at -2 + 1 = -1 and the boxes' undersides at -0.5 - 1 = -1.5, so both
    // overlap it. They are 8 apart and do not touch each other.
    ground->SetTransform(kovotest::At(0, -2, 0));
    RigidBody *a = Box(0, -0.5f), *b = Box(8, -0.5f);
    world_->AddBody(ground);
    world_->AddBody(a);
    world_->AddBody(b);
    EXPECT_EQ(world_->pairs.count, 2);
    EXPECT_NE(a->island, b->island); // the ground links nothing
    EXPECT_EQ(ground->island->bodies, ground);
}

TEST_F(World, SettersAndTheEnableMask) {
    world_->SetGravity(-1);
    world_->SetIterations(4);
    world_->SetUseBroadPhase(0);
    world_->SetGroupEnabled(4, 0);
    world_->SetGroupEnabled(25, 1);
    world_->SetGroupEnabled(40, 0); // no such group
    EXPECT_EQ(world_->gravity, -1.0f);
    EXPECT_EQ(world_->iterations, 4);
    EXPECT_EQ(world_->useBroadPhase, 0u);
    // From 0x000FFFFF, clearing bit 4 gives 0x000FFFEF and setting bit 25 gives 0x020FFFEF. The
    // call for group 40 changes nothing.
    EXPECT_EQ(world_->groupEnableMask, 0x020FFFEFu);
}

// The rate the step gives the rest count is 1 / step in float.
TEST_F(World, BodiesSleepAfterHalfASecondAtTheWorldsOwnRate) {
    struct Case {
        float step;
        int sleepsOn;
    } cases[] = {{1.0f / 60.0f, 31}, {1.0f / 30.0f, 16}};
    // Half a second is 30 steps at 1/60 and 15 at 1/30, and the body falls asleep on the step
    // after that, hence 31 and 16.
    for (const Case &c : cases) {
        world_->SetTimeStep(c.step);
        RigidBody b(new RigidMass(1.0f, 1.0f), nullptr);
        int steps = 0;
        // The cap of 100 ends the loop when a body never falls asleep, so the test fails and does
        // not hang.
        while (!b.Is(RIGIDBODY_ASLEEP) && steps < 100) {
            b.UpdateRest(world_->invTimeStep);
            ++steps;
        }
        EXPECT_EQ(steps, c.sleepsOn) << c.step;
    }
}

TEST_F(World, InitPoolReadsTheEndThroughItsPointer) {
    uint32_t top = top_ + 32, end = top_ + 4096;
    // The two arguments are treated differently: the pool keeps the address of the top, which
    // allocation moves on, but copies the value of the end.
    KovoScene::InitPool(&top, &end);
    EXPECT_EQ(KovoPool.top, &top);
    EXPECT_EQ(KovoPool.end, end);
    EXPECT_EQ(uint32_t(uintptr_t(KovoMemAlloc(16))), top_ + 32);
}

using kovotest::TestSpecial;

TEST_F(World, DrawAtControllersAreListedWhileInTheWorld) {
    TestSpecial drawn("Drawn", kovotest::At(0, 0, 0)), follows("Follows", kovotest::At(9, 0, 0));
    RigidBody *a = Box(0), *b = Box(9);
    // The second argument decides the listing: with 1 the controller goes onto the world's list
    // when its body is added, with 0 it never does.
    a->AttachSpecial(drawn.handle, 1);
    b->AttachSpecial(follows.handle, 0);
    world_->AddBody(a);
    world_->AddBody(b);
    EXPECT_EQ(world_->controllers, a->controller);
    EXPECT_EQ(a->controller->next, nullptr);
    world_->RemoveBody(a);
    EXPECT_EQ(world_->controllers, nullptr);
}

TEST_F(World, FindsBodiesBySpecialNameWithoutRegardToCase) {
    TestSpecial door("Door_Left", kovotest::At(0, 0, 0));
    RigidBody *a = Box(0), *b = Box(9);
    b->AttachSpecial(door.handle, 0);
    world_->AddBody(a);
    world_->AddBody(b);
    // The other body has no special, so the search has to pass over it. The next check shows that
    // the whole name must match, not just its beginning.
    EXPECT_EQ(world_->FindBodyBySpecialName("door_left"), b);
    EXPECT_EQ(world_->FindBodyBySpecialName("door"), nullptr);
}

TEST_F(World, MeshLinksSwitchOneBodyOutAFrame) {
    TestSpecial s1("Wall_1", kovotest::At(0, 0, 0)), s2("Wall_2", kovotest::At(10, 0, 0));
    RigidBody *w1 = new RigidBody(nullptr, new TestBox(1, 1, 1));
    RigidBody *w2 = new RigidBody(nullptr, new TestBox(1, 1, 1));
    w1->AttachSpecial(s1.handle, 0);
    w2->AttachSpecial(s2.handle, 0);
    MeshBodyLink l1, l2;
    l1.body = w1;
    l2.body = w2;
    world_->meshLinks = &l1;
    l1.next = &l2;
    l2.prev = &l1;
    // Bodies whose specials are on all enter in one call. Leaving is rationed: with both switched
    // off below, the first call takes out only the first body and the next call the second.
    world_->UpdateMeshLinks(); // both specials are on
    EXPECT_TRUE(w1->Is(RIGIDBODY_INSCENE));
    EXPECT_TRUE(w2->Is(RIGIDBODY_INSCENE));
    s1.SetUserFlag(false);
    s2.SetUserFlag(false);
    s2.inst.matrix.m[3][1] = 4;
    world_->UpdateMeshLinks();
    EXPECT_FALSE(w1->Is(RIGIDBODY_INSCENE));
    EXPECT_TRUE(w2->Is(RIGIDBODY_INSCENE));
    EXPECT_EQ(w2->transform.m[3][1], 0.0f); // its turn had not come
    world_->UpdateMeshLinks();
    EXPECT_FALSE(w2->Is(RIGIDBODY_INSCENE));
    s2.SetUserFlag(true);
    world_->UpdateMeshLinks();
    EXPECT_TRUE(w2->Is(RIGIDBODY_INSCENE));
    EXPECT_EQ(w2->transform.m[3][1], 4.0f); // and it follows its special
    // The group reaches the first body too, although it is out of the scene at this point.
    world_->SetMeshLinkGroup(2);
    EXPECT_EQ(w1->geom->GetGroup(), 2);
    EXPECT_EQ(w2->geom->GetGroup(), 2);
    // The links are locals of this test while the world lives on into the teardown, so the list
    // must be emptied before they go.
    world_->meshLinks = nullptr;
}

TEST_F(World, ResetPutsEveryBodyBackAtItsPlacement) {
    TestSpecial s("Crate", kovotest::At(0, 0, 0));
    RigidBody *a = Box(0), *b = Box(1.5f), *c = Box(20);
    a->AttachSpecial(s.handle, 0);
    world_->AddBody(a);
    world_->AddBody(b);
    world_->AddBody(c);
    // The body with a special must return to that special's placement at x = 0, with its velocity
    // cleared. There it meets the box at 1.5 again, which gives the single pair counted below.
    a->SetTransform(kovotest::At(30, 0, 0)); // moved away by the game
    a->mass->velocity = {3, 0, 0, 1};
    c->Sleep();
    world_->Reset();
    EXPECT_EQ(world_->bodyCount, 3u);
    for (RigidBody *x : {a, b, c}) {
        EXPECT_TRUE(x->Is(RIGIDBODY_INSCENE));
        EXPECT_NE(x->island, nullptr);
        EXPECT_FALSE(x->Is(RIGIDBODY_ASLEEP));
    }
    EXPECT_EQ(a->transform.m[3][0], 0.0f);
    EXPECT_EQ(a->mass->velocity.x, 0.0f);
    EXPECT_EQ(world_->pairs.count, 1); // a and b touch again
    EXPECT_EQ(a->island, b->island);
}

TEST_F(World, AgentsPutTheSmallerTypeFirst) {
    RigidBody *a = Box(0), *b = Box(1.5f), *c = Box(-1.5f);
    // Only the type tag changes; the shape is still a box. It has to be set before the body is
    // added, because the agent's order is fixed when the pair is made.
    c->geom->type = GEOM_SPHERE;
    world_->AddBody(a);
    world_->AddBody(b);
    world_->AddBody(c);
    ASSERT_EQ(world_->pairs.count, 2);
    for (int i = 0; i < 2; ++i) {
        const GeomPair &p = world_->pairs.array[i];
        // The pair orders its geoms by address, whereas the agent orders them by type and uses the
        // address only between equal types. The two orders can therefore differ.
        EXPECT_LT(uintptr_t(p.lowGeom), uintptr_t(p.highGeom));
        Agent *ag = p.agent;
        if (ag->geomB == c->geom)
            EXPECT_EQ(ag->geomA, a->geom);
        else // equal types: the higher address first
            EXPECT_GT(uintptr_t(ag->geomA), uintptr_t(ag->geomB));
    }
    EXPECT_TRUE(GeomPairLess()(world_->pairs.array[0], world_->pairs.array[1])); // sorted
}

TEST_F(World, SplittingKeepsWhatIsStillConnected) {
    // Pairs and islands only: the overlapping boxes are not to push apart.
    world_->pairFunctions[GEOM_BOX][GEOM_BOX] = nullptr;
    // Neighbours are 1.5 apart and every other box 3 apart, so the row has three pairs that chain
    // it into one island.
    RigidBody *a = Box(0), *b = Box(1.5f), *c = Box(3), *d = Box(4.5f);
    for (RigidBody *x : {a, b, c, d})
        world_->AddBody(x);
    ASSERT_EQ(world_->pairs.count, 3);
    EXPECT_EQ(IslandCount(), 1);
    // The new gaps are 1.1 for a - b, 3.2 - 1.1 = 2.1 for b - c, which is just beyond touching,
    // and 1.5 for c - d.
    c->SetTransform(kovotest::At(3.2f, 0, 0)); // b - c ends, c - d stays
    d->SetTransform(kovotest::At(4.7f, 0, 0));
    b->SetTransform(kovotest::At(1.1f, 0, 0));
    world_->Evolve(); // the ended pair is taken at the end of the step
    EXPECT_EQ(world_->pairs.count, 2);
    EXPECT_EQ(IslandCount(), 1);
    EXPECT_NE(a->island->flags & ISLAND_SPLIT, 0u);
    world_->Evolve(); // and the island splits at the start of the next
    EXPECT_EQ(IslandCount(), 2);
    EXPECT_EQ(a->island, b->island);
    EXPECT_EQ(c->island, d->island);
    EXPECT_NE(a->island, c->island);
    int agents = 0;
    for (Island *i = world_->islands; i; i = i->next) {
        EXPECT_EQ(i->flags & ISLAND_SPLIT, 0u);
        for (Agent *ag = i->agents; ag; ag = ag->next)
            ++agents;
    }
    // As many agents as pairs over all the islands: the split moved each to its bodies' new island
    // without losing or doubling one.
    EXPECT_EQ(agents, 2);
}

} // namespace

namespace {

// The scene manager's calls: the detailed casts switch, every collider's
// group, and the draw of the draw-at controllers' specials.
TEST_F(World, FancyCastsAndColliderModeSetTheWorld) {
    world_->SetFancyCast(0);
    EXPECT_EQ(world_->useBroadPhase, 0u);
    world_->SetFancyCast(1);
    EXPECT_EQ(world_->useBroadPhase, 1u);
    RigidBody *a = Box(0), *b = Box(5);
    ASSERT_EQ(world_->AddBody(a), 1);
    ASSERT_EQ(world_->AddBody(b), 1);
    // The mode number becomes every collider's group, and the geom's own mask is the matching bit:
    // 1 << 3 = 8.
    world_->SetColliderMode(3);
    for (RigidBody *x : {a, b}) {
        EXPECT_EQ(x->geom->group, 3);
        EXPECT_EQ(x->geom->groupMask, 1 << 3);
    }
}

TEST_F(World, RenderBodiesDrawsTheDrawAtControllersOnly) {
    kovotest::TestSpecial drawn("Drawn", kovotest::At(0, 0, 0));
    kovotest::TestSpecial follows("Follows", kovotest::At(5, 0, 0));
    RigidBody *a = Box(0), *b = Box(5);
    ASSERT_EQ(a->AttachSpecial(drawn.handle, 1), 1);
    ASSERT_EQ(b->AttachSpecial(follows.handle, 0), 1);
    ASSERT_EQ(world_->AddBody(a), 1);
    ASSERT_EQ(world_->AddBody(b), 1);
    // Outside a scene the special's draw refuses, fatally: one draw asked for.
    kovotest::Report r = Trapped([&] { world_->RenderBodies(); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(Has(r.text, "ZoSpecialDrawAt Called outside begin end scene")) << r.text;
    world_->RemoveBody(a);
    // The other body is still in the world with its special attached, but as it is not a draw-at
    // controller nothing asks for a draw and nothing traps.
    r = Trapped([&] { world_->RenderBodies(); });
    EXPECT_EQ(r.traps, 0);
}

} // namespace
