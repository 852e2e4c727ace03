// The contact routines at work in a world stepped at the game's step (1/30 s,
// 4 iterations) on the level's terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "gameapi/KovoSDK/Engine/ContactJoint.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Geoms/CapsuleGeom.h"
#include "gameapi/KovoSDK/Geoms/EllipseGeom.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "tests/gameapi/KovoSDK/Contact/contact_fixture.h"
#include "tests/gameapi/KovoSDK/test_contacts.h"

namespace {

using kovotest::At;

// The terrain a test runs on is held by the fixture in terrain_, while world_->terrain points to a
// KdTerrain built over its data. Tests that want one call UseTerrain first, then add bodies and
// step with Evolve.
class ContactWorld : public kovotest::SceneTest {
  protected:
    // Detaches the terrain before the base tears the scene down. terrain_ is a member, so its data
    // lives until the fixture itself is destroyed.
    void TearDown() override {
        world_->terrain = nullptr;
        SceneTest::TearDown();
    }
    // Before any body is added: they pair with it as they come.
    void UseTerrain(const std::vector<zotools::KdtFace> &faces) {
        terrain_ = std::make_unique<kovotest::TestTerrain>(faces);
        // ASSERT needs a function returning void. On failure it returns here, before a terrain is
        // attached.
        ASSERT_NE(terrain_->loaded.data, nullptr);
        world_->terrain = new KdTerrain(terrain_->loaded.data);
    }
    // The transform is set before AddBody because bodies pair as they are added, so pairing must
    // already see the final place.
    RigidBody *Add(RigidMass *m, Geom *g, const VuMtx &at) {
        RigidBody *b = new RigidBody(m, g);
        b->SetTransform(at);
        world_->AddBody(b);
        return b;
    }
    // h is a half extent, given alike to mass and shape: 0.5 makes a cube of side 1, whose centre
    // rests 0.5 above the floor.
    RigidBody *DynamicBox(const VuMtx &at, float h, float mass = 1) {
        return Add(new RigidMass(KovoVec(h, h, h), mass), new BoxGeom(h, h, h), at);
    }
    static VuVec Pos(const RigidBody *b) { return KovoRow(b->transform, 3); }
    static float Dist(const VuVec &a, const VuVec &b) { return std::sqrt(KovoLengthSq(a - b)); }
    // A plane quad 10 wide and 40 long through the origin, falling by the
    // angle towards +z, facing up.
    static std::vector<zotools::KdtFace> Slope(float degrees) {
        // The surface is y = -t * z. At 10 degrees t is about 0.176, so the edges at z -20 and 20
        // lie at y 3.53 and -3.53.
        const float t = std::tan(degrees * 3.14159265f / 180.0f);
        return {kovotest::Quad({-5, 20 * t, -20}, {5, 20 * t, -20}, {5, -20 * t, 20},
                               {-5, -20 * t, 20})};
    }
    // A capsule lying down the slope (its axis along the fall line) on it,
    // clear of the diagonal between the quad's two triangles.
    RigidBody *CapsuleOnSlope(float degrees) {
        const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
        const float r = 0.3f;
        // Starts from the surface point at z 5, y -5 * s / c, and moves out by r along the normal
        // (0, c, s), so the capsule just touches. At 30 degrees the centre is about (-3, -2.63,
        // 5.15).
        VuMtx m = At(-3, r * c - 5 * s / c, r * s + 5);
        // Row 1, the capsule's own axis, points down the fall line. Row 2 is row 0 cross row 1,
        // the normal reversed, which keeps the basis orthonormal and right-handed.
        KovoSetRow(&m, 0, KovoVec(1, 0, 0), 0);
        KovoSetRow(&m, 1, KovoVec(0, -s, c), 0);
        KovoSetRow(&m, 2, KovoVec(0, -c, -s), 0);
        // The inertia of the box around it: a sphere's would let it spin.
        return Add(new RigidMass(KovoVec(r, 1, r), 1), new CapsuleGeom(r, 2), m);
    }
    // Stays null in the tests that use static boxes or no floor.
    std::unique_ptr<kovotest::TestTerrain> terrain_;
};

TEST_F(ContactWorld, ABoxStaysAtRestOnTheLevelFloor) {
    UseTerrain(zotools::KdtSampleFaces());
    for (const VuVec &at : {KovoVec(6.5f, 0.5f, 2.5f), KovoVec(0, 0.5f, 0)}) { // one face; four
        RigidBody *b = DynamicBox(At(at.x, at.y, at.z), 0.5f);
        world_->Evolve(); // placed touching, it falls one step into its contacts
        const VuVec rest = Pos(b);
        EXPECT_NEAR(rest.y, 0.5f, 0.012f);
        float worst = 0;
        for (int i = 0; i < 600; ++i) {
            world_->Evolve();
            // Keeps the largest distance over 20 seconds, so a box that wanders off and comes back
            // still fails.
            worst = std::max(worst, Dist(Pos(b), rest));
        }
        EXPECT_LT(worst, 0.01f) << at.x;
        world_->RemoveBody(b);
    }
}

// Slides because tan 30, about 0.577, exceeds the default friction of 0.5 that the last test
// expects.
TEST_F(ContactWorld, ACapsuleSlidesDownASteepSlope) {
    UseTerrain(Slope(30));
    RigidBody *steep = CapsuleOnSlope(30);
    const VuVec start = Pos(steep);
    for (int i = 0; i < 60; ++i)
        world_->Evolve();
    EXPECT_GT(Pos(steep).z - start.z, 0.5f); // about 1.3 in two seconds
    EXPECT_LT(Pos(steep).y, start.y);
}

// Here tan 10 is about 0.176, well under a friction of 0.5, so the capsule must hold for 20
// seconds.
TEST_F(ContactWorld, ACapsuleHoldsOnAGentleSlope) {
    UseTerrain(Slope(10));
    RigidBody *gentle = CapsuleOnSlope(10);
    const VuVec start = Pos(gentle);
    for (int i = 0; i < 600; ++i)
        world_->Evolve();
    EXPECT_LT(Dist(Pos(gentle), start), 0.05f);
}

TEST_F(ContactWorld, ARandomSceneStaysFinite) {
    UseTerrain(zotools::KdtSampleFaces());
    // A fixed seed lets one build repeat the same scene on each run.
    std::mt19937 rng(20261219);
    std::uniform_real_distribution<float> u(0, 1);
    std::vector<RigidBody *> bodies;
    for (int i = 0; i < 50; ++i) {
        // Tilt is below 90 degrees, x and z lie within 8 of the origin and heights run from 0.5 to
        // 8.5. Nothing keeps the bodies apart, so they may start overlapping.
        const VuMtx at =
            kovotest::TiltedZ(u(rng) * 90, u(rng) * 16 - 8, 0.5f + u(rng) * 8, u(rng) * 16 - 8);
        const float s = 0.2f + u(rng) * 0.5f;
        // The remainder deals the shapes in turn: 13 boxes, 13 spheres, 12 capsules and 12
        // ellipses.
        switch (i % 4) {
        case 0:
            bodies.push_back(DynamicBox(at, s));
            break;
        case 1:
            bodies.push_back(Add(new RigidMass(1.0f, s), new SphereGeom(s), at));
            break;
        case 2:
            bodies.push_back(Add(new RigidMass(1.0f, s), new CapsuleGeom(s, 3 * s), at));
            break;
        default:
            bodies.push_back(Add(new RigidMass(1.0f, s), new EllipseGeom(s, 1.5f), at));
            break;
        }
    }
    for (int i = 0; i < 10000; ++i)
        world_->Evolve();
    for (const RigidBody *b : bodies)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                ASSERT_TRUE(std::isfinite(b->transform.m[r][c])) << r << c;
}

TEST_F(ContactWorld, AStackOfFiveBoxesSettlesOnTheTerrain) {
    UseTerrain(zotools::KdtSampleFaces());
    std::vector<RigidBody *> stack;
    for (int i = 0; i < 5; ++i) // within one floor triangle
        stack.push_back(DynamicBox(At(6.5f, 0.5f + float(i), 2.5f), 0.5f));
    // Each contact sinks into its tolerated depth first.
    for (int i = 0; i < 150; ++i)
        world_->Evolve();
    std::vector<VuVec> settled;
    for (const RigidBody *b : stack)
        settled.push_back(Pos(b));
    // Unsunk, the top centre would be at 0.5 + 4 = 4.5, so the sinking of all five contacts
    // together must stay within 0.1.
    EXPECT_NEAR(settled[4].y, 4.5f, 0.1f);
    float worst = 0;
    for (int i = 0; i < 600; ++i) {
        world_->Evolve();
        for (int k = 0; k < 5; ++k)
            worst = std::max(worst, Dist(Pos(stack[k]), settled[k]));
    }
    EXPECT_LT(worst, 0.02f);
}

TEST_F(ContactWorld, ASphereDroppedOnABoxComesToRest) {
    // The top face lies at y -0.5 + 0.5 = 0, so the sphere's resting height equals its radius.
    StaticBox(0, -0.5f, 0, 2, 0.5f, 2);
    RigidBody *s = Sphere(0.3f, 3, -0.2f);
    for (int i = 0; i < 600; ++i)
        world_->Evolve();
    EXPECT_NEAR(Pos(s).y, 0.5f, 0.02f);
    EXPECT_LT(std::sqrt(KovoLengthSq(s->mass->velocity)), 0.01f);
}

TEST_F(ContactWorld, TwoFreeBodiesKeepTheirMomentum) {
    // Without gravity no outside force acts, so the collision must leave the total momentum at (1,
    // 0.4, 0).
    world_->SetGravity(0);
    RigidBody *a = DynamicBox(At(-2, 0, 0), 0.5f, 1);
    RigidBody *b = Add(new RigidMass(2.0f, 0.5f), new SphereGeom(0.5f), At(2, 0.3f, 0.1f));
    a->mass->velocity = KovoVec(3, 0, 0, 0);
    b->mass->velocity = KovoVec(-1, 0.2f, 0, 0);
    const VuVec before = a->mass->velocity * 1.0f + b->mass->velocity * 2.0f;
    bool met = false;
    for (int i = 0; i < 90; ++i) {
        world_->Evolve();
        // Nothing but a collision slows the box from 3, so this proves the bodies met. Otherwise
        // the momentum check would pass without testing a contact. The gap of 3 closes at 4 a
        // second, in about 23 of the 90 steps.
        met = met || a->mass->velocity.x < 2.9f;
    }
    EXPECT_TRUE(met);
    const VuVec after = a->mass->velocity * 1.0f + b->mass->velocity * 2.0f;
    EXPECT_LT(Dist(before, after), 1e-3f);
}

TEST_F(ContactWorld, BoxContactsKeepTheirJointsFromStepToStep) {
    StaticBox(0, -0.5f, 0, 5, 0.5f, 5);
    RigidBody *box = DynamicBox(At(0, 0.49f, 0), 0.5f);
    world_->Evolve();
    ASSERT_EQ(world_->pairs.count, 1);
    Agent *agent = world_->pairs.array[0].agent;
    std::vector<ContactJoint *> first;
    for (ContactJoint *j = agent->contacts; j; j = j->next)
        first.push_back(j);
    ASSERT_EQ(first.size(), 4u);
    world_->Evolve();
    std::vector<ContactJoint *> second;
    for (ContactJoint *j = agent->contacts; j; j = j->next)
        second.push_back(j);
    // The joints are compared by address, and sorting makes their order in the agent's list
    // irrelevant.
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, second);
    // A sleeping island leaves its contacts untouched, so the match above counts only if the box
    // was awake.
    EXPECT_FALSE(box->Is(RIGIDBODY_ASLEEP));
}

} // namespace

namespace {

// Every contact joint of the world's agents.
std::vector<ContactJoint *> Joints(KovoScene *w) {
    std::vector<ContactJoint *> out;
    // A pair may have no agent, and such pairs are skipped.
    for (int i = 0; i < w->pairs.count; ++i)
        if (Agent *a = w->pairs.array[i].agent)
            for (ContactJoint *j = a->contacts; j; j = j->next)
                out.push_back(j);
    return out;
}

// A new contact takes the smaller friction of its shapes' surfaces, the
// world's default material standing in for a shape without one.
TEST_F(ContactWorld, ContactsTakeTheSmallerFrictionOfTheirSurfaces) {
    SurfaceMaterial ice, rubber, plain;
    ice.friction = 0.1f;
    rubber.friction = 0.9f;
    // For example, rubber at 0.9 against a shape without a surface gives min(0.9, 0.5) = 0.5.
    const struct {
        SurfaceMaterial *ground, *crate;
        float friction;
    } cases[] = {{nullptr, nullptr, 0.5f},
                 {&ice, &rubber, 0.1f},
                 {&rubber, nullptr, 0.5f},
                 {nullptr, &ice, 0.1f},
                 {&plain, &plain, 0.5f}};
    float x = 0;
    for (const auto &c : cases) {
        RigidBody *ground = StaticBox(x, 0, 0, 1, 1, 1);
        // The ground's top is at y 1 and the crate's bottom at 0.95, so they overlap by 0.05 and
        // the first step already makes contacts.
        RigidBody *crate = DynamicBox(At(x, 1.95f, 0), 1);
        // Surfaces must be set before the step, since a contact takes its friction when it is
        // made.
        ground->geom->SetSurface(c.ground);
        crate->geom->SetSurface(c.crate);
        world_->Evolve();
        std::vector<ContactJoint *> joints = Joints(world_);
        ASSERT_FALSE(joints.empty());
        for (ContactJoint *j : joints)
            EXPECT_EQ(j->friction, c.friction);
        // Both bodies go before the next case, so Joints finds just that case's contacts.
        world_->RemoveBody(crate);
        world_->RemoveBody(ground);
        x += 10;
    }
}

} // namespace
