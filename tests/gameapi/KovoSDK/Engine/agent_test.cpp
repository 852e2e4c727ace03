#include <gtest/gtest.h>

#include <vector>

#include "gameapi/KovoSDK/Contact/Contact.h"
#include "gameapi/KovoSDK/Engine/Agent.h"
#include "gameapi/KovoSDK/Engine/ContactJoint.h"
#include "gameapi/KovoSDK/Engine/Island.h"
#include "tests/gameapi/KovoSDK/test_contacts.h"

namespace {

using kovotest::Has;
using kovotest::Trapped;

// The key the keyed routine gives its contacts, and how many it makes.
uint32_t gKey = 1;
int gCount = 1;

ContactResult *KeyedBoxSphere(Geom *a, Geom *b) {
    ContactResult *first = ContactBoxSphere(a, b);
    if (!first)
        return nullptr;
    first->key = gKey;
    for (int i = 1; i < gCount; ++i)
        ContactPush(&first->next, first->position, first->normal, first->depth, gKey + uint32_t(i));
    return first;
}

struct Seen {
    ContactJoint *joint;
    float force;
};
std::vector<Seen> gSeen;

// Runs after the agent matched its joints and before their rows are built.
void Record(Agent *agent, ContactResult *) {
    gSeen.push_back({agent->contacts, agent->contacts ? agent->contacts->forces[0] : -1});
}

class Agents : public kovotest::SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        gKey = 1;
        gCount = 1;
        gSeen.clear();
        world_->pairFunctions[GEOM_BOX][GEOM_SPHERE] = KeyedBoxSphere;
        world_->contactCallback = Record;
    }
    void TearDown() override {
        gSeen.clear();
        SceneTest::TearDown();
    }
    // A sphere sunk 0.1 into a static slab whose top is at y 0.
    RigidBody *Resting() {
        StaticBox(0, -0.5f, 0, 5, 0.5f, 5);
        return Sphere(0, 0.4f, 0);
    }
};

TEST_F(Agents, PersistingKeyKeepsItsForcesAndANewKeyStartsAtZero) {
    Resting();
    world_->Evolve();
    world_->Evolve();
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].force, 0); // made this step
    EXPECT_EQ(gSeen[1].joint, gSeen[0].joint);
    EXPECT_GT(gSeen[1].force, 0); // the first step's solved force, kept
    gKey = 2;                     // the key vanishes: a new joint
    world_->Evolve();
    EXPECT_EQ(gSeen[2].force, 0);
    gKey = 1; // and back: no memory of the old forces
    world_->Evolve();
    EXPECT_EQ(gSeen[3].force, 0);
}

TEST_F(Agents, SleepingIslandKeepsItsContactsUntouched) {
    RigidBody *s = Resting();
    for (int i = 0; i < 60 && !s->Is(RIGIDBODY_ASLEEP); ++i)
        world_->Evolve();
    ASSERT_TRUE(s->Is(RIGIDBODY_ASLEEP));
    const size_t calls = gSeen.size();
    ContactJoint *kept = s->island->agents->contacts;
    world_->Evolve();
    world_->Evolve();
    EXPECT_EQ(gSeen.size(), calls);
    EXPECT_EQ(s->island->agents->contacts, kept);
}

TEST_F(Agents, GroupsThatExcludeEachOtherGetNoPairUntilRefiltered) {
    StaticBox(0, -0.5f, 0, 5, 0.5f, 5)->geom->SetGroup(1);
    world_->groupMasks[1] &= ~(1u << 2);
    world_->groupMasks[2] &= ~(1u << 1);
    RigidBody *excluded = new RigidBody(new RigidMass(1.0f, 0.5f), new SphereGeom(0.5f));
    excluded->geom->SetGroup(2);
    excluded->SetTransform(kovotest::At(1, 0.4f, 0));
    world_->AddBody(excluded);
    RigidBody *other = Sphere(-2, 0.4f, 0);
    EXPECT_EQ(world_->pairs.count, 1); // only the sphere of group 0
    // Opening the groups later changes nothing for overlaps already there.
    world_->ResetGroupMasks();
    EXPECT_EQ(world_->pairs.count, 1);
    // Closing group 0 to 1 and refiltering drops the existing pair.
    world_->groupMasks[0] &= ~(1u << 1);
    world_->groupMasks[1] &= ~(1u << 0);
    world_->RefilterPairs();
    EXPECT_EQ(world_->pairs.count, 0);
    EXPECT_TRUE(other->island->flags & ISLAND_SPLIT);
}

TEST_F(Agents, RowsThatDoNotFitAreWarnedAndKeepTheirForces) {
    gCount = 2;
    RigidBody *s = Resting();
    Island *island = s->island;
    ASSERT_NE(island->agents, nullptr);
    // Room for eight rows: the first contact's three fit below the last
    // five, the second's do not.
    const uint32_t end = KovoPool.end;
    KovoPool.end = *KovoPool.top + 8 * sizeof(ConstraintRow);
    kovotest::Report r = Trapped([&] { island->Step(world_); });
    KovoPool.end = end;
    EXPECT_EQ(r.traps, 0);
    EXPECT_TRUE(Has(r.text, "No More Constraints!!"));
    ContactJoint *first = island->agents->contacts, *second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_GT(first->forces[0], 0);
    EXPECT_EQ(second->forces[0], 0);
}

TEST_F(Agents, RemovingAGeomFreesItsAgentsAndTheirJoints) {
    RigidBody *s = Resting();
    world_->Evolve();
    ASSERT_EQ(world_->pairs.count, 1);
    const uint32_t freeBefore = KovoPool.counts[KovoMemSizeClass(sizeof(ContactJoint))];
    world_->RemoveBody(s);
    EXPECT_EQ(world_->pairs.count, 0);
    EXPECT_EQ(KovoPool.counts[KovoMemSizeClass(sizeof(ContactJoint))], freeBefore + 1);
}

TEST_F(Agents, APairWithoutARoutineHasAnAgentButNoContacts) {
    world_->pairFunctions[GEOM_SPHERE][GEOM_SPHERE] = nullptr;
    RigidBody *a = Sphere(0, 5, 0), *b = Sphere(0.5f, 5, 0);
    ASSERT_EQ(world_->pairs.count, 1);
    Agent *agent = world_->pairs.array[0].agent;
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->Collide(world_), 0);
    EXPECT_EQ(agent->contacts, nullptr);
    EXPECT_EQ(a->island, b->island);
    EXPECT_TRUE(gSeen.empty()); // no records, no callback
}

// Level ground at y 0 for a sphere: a terrain stand-in and its routine.
class Ground : public Geom {
  public:
    Ground() { type = GEOM_TERRAIN; }
};

ContactResult *GroundSphere(Geom *, Geom *b) {
    SphereGeom *s = static_cast<SphereGeom *>(b);
    const VuVec c = *s->GetCentre();
    if (c.y >= s->radius)
        return nullptr;
    ContactResult *list = nullptr;
    ContactPush(&list, KovoVec(c.x, 0, c.z), KovoVec(0, -1, 0, 0), s->radius - c.y, 9);
    return list;
}

TEST_F(Agents, TerrainPairComesWithTheGeomAndGoesWithIt) {
    Ground ground;
    world_->terrain = &ground;
    world_->pairFunctions[GEOM_TERRAIN][GEOM_SPHERE] = GroundSphere;
    RigidBody *far = Sphere(0, 50, 0); // nowhere near the ground
    ASSERT_EQ(world_->pairs.count, 1);
    Agent *agent = world_->pairs.array[0].agent;
    EXPECT_EQ(agent->geomA, &ground);
    EXPECT_EQ(agent->island, far->island);
    EXPECT_TRUE(far->geom->HasTerrainPair());
    RigidBody *s = Sphere(3, 0.6f, 0);
    for (int i = 0; i < 60 && !s->Is(RIGIDBODY_ASLEEP); ++i)
        world_->Evolve();
    EXPECT_TRUE(s->Is(RIGIDBODY_ASLEEP));
    EXPECT_NEAR(s->transform.m[3][1], 0.5f, 0.03f);
    world_->RemoveBody(far);
    world_->RemoveBody(s);
    EXPECT_EQ(world_->pairs.count, 0);
    world_->terrain = nullptr;
}

} // namespace
