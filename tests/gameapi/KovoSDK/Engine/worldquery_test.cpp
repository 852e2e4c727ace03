/*
 * Casts rays, spheres and ellipsoids through a whole world and checks which shape answers and what
 * the hit and the caller's ray hold afterwards. Real boxes and spheres cover the choice of the
 * nearest shape, while two stub shapes with fixed answers expose what the world adds itself:
 * masks, unit normals and penetration data. Several tests run with the broad phase on and off,
 * because it may only change how candidates are found, not the answer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gameapi/KovoSDK/Engine/Island.h"
#include "tests/gameapi/KovoSDK/test_contacts.h"

namespace {

// A stand-in terrain answering every cast at a fixed distance, counting calls.
class FlatTerrain : public Geom {
  public:
    // The type marks the shape as terrain, which the world keeps in a separate pointer rather than
    // in a body.
    explicit FlatTerrain(float at) : at_(at) { type = GEOM_TERRAIN; }
    int Answer(const KovoRay &ray, KovoHit &hit) {
        ++asked;
        // A reach exactly equal to the distance still hits.
        if (ray.maxDistance < at_)
            return 0;
        hit.distance = at_;
        // The length of 3 is deliberate: it shows whether the world scales the normal to unit
        // length.
        hit.normal = {0, 3, 0, 0};
        return 1;
    }
    int RayCast(const KovoRay &r, KovoHit &h, uint32_t) override { return Answer(r, h); }
    int SphereCast(const KovoRay &r, KovoHit &h, uint32_t) override { return Answer(r, h); }
    int EllipseCast(const KovoRay &r, KovoHit &h, uint32_t) override { return Answer(r, h); }
    // Lets a test prove that a masked ray never reached the terrain, which a null result alone
    // would not show.
    int asked = 0;

  private:
    float at_;
};

// A body shape that reports a sweep starting inside it, with the closest
// approach of the sweep's centre.
class InsideShape : public kovotest::TestBox {
  public:
    InsideShape() : TestBox(1, 1, 1) {}
    int EllipseCastEx(const KovoRay &, KovoHit &hit, uint32_t) override {
        // A negative distance stands for a sweep that begins inside the shape.
        hit.distance = -0.2f;
        hit.closestDistSq = closestSq;
        hit.closestPoint = {0.5f, 0, 0, 1};
        return 1;
    }
    // The square of 0.5, the distance from a sweep starting at the origin to the closest point
    // reported above. A test can change it to move between penetrating and touching.
    float closestSq = 0.25f;
};

class Queries : public kovotest::SceneTest {
  protected:
    // The empty braces zero the remaining fields, so sphere and ellipse tests must set radius and
    // heightScale themselves.
    static KovoRay Down(float x, float y, float z, float max = 100) {
        KovoRay r{};
        r.start = {x, y, z, 1};
        r.direction = {0, -1, 0, 0};
        r.maxDistance = max;
        r.maxAccept = max;
        return r;
    }
    // A static slab (top at y 0) with a sphere resting on it at the origin.
    RigidBody *SettledSphere() {
        slab_ = StaticBox(0, -0.5f, 0, 5, 0.5f, 5);
        RigidBody *s = Sphere(0, 2, 0);
        // Gives up after 300 steps even if the sphere is still awake, so a test that depends on
        // sleep has to assert it.
        for (int i = 0; i < 300 && !s->Is(RIGIDBODY_ASLEEP); ++i)
            world_->Evolve();
        return s;
    }
    RigidBody *slab_ = nullptr;
};

TEST_F(Queries, MissReturnsNullAndTheFullDistance) {
    StaticBox(0, -0.5f, 0, 5, 0.5f, 5);
    // At x 20 the ray passes well outside the slab, which ends at x 5.
    KovoRay ray = Down(20, 5, 0, 30);
    const KovoRay copy = ray;
    KovoHit hit{};
    EXPECT_EQ(world_->RayCast(ray, hit, 0, 0xFFFF), nullptr);
    EXPECT_EQ(hit.distance, 30);
    // RayCast must leave the caller's ray untouched, unlike SphereCast, which shortens it.
    EXPECT_EQ(std::memcmp(&ray, &copy, sizeof ray), 0);
}

TEST_F(Queries, RayHitsTheRestingSphereWhateverTheCandidates) {
    RigidBody *s = SettledSphere();
    ASSERT_TRUE(s->Is(RIGIDBODY_ASLEEP));
    // A sleeping island must still be found by queries, with or without the broad phase.
    ASSERT_FALSE(s->island->flags & ISLAND_AWAKE);
    for (uint32_t broad : {1u, 0u}) {
        world_->SetUseBroadPhase(broad);
        KovoRay ray = Down(0, 5, 0);
        const KovoRay copy = ray;
        KovoHit hit{};
        EXPECT_EQ(world_->RayCast(ray, hit, KOVORAY_POINT, 0xFFFF), s->geom) << broad;
        // The sphere of radius 0.5 rests with its top near y 1, so a ray from y 5 travels 4. The
        // tolerance allows for how deep it settles into the slab.
        EXPECT_NEAR(hit.distance, 4.0f, 0.05f);
        EXPECT_FLOAT_EQ(hit.normal.y, 1.0f); // unit length on return
        EXPECT_EQ(std::memcmp(&ray, &copy, sizeof ray), 0);
        // Beside the sphere the slab answers.
        KovoRay side = Down(2, 5, 0);
        EXPECT_EQ(world_->RayCast(side, hit, KOVORAY_POINT, 0xFFFF), slab_->geom) << broad;
        EXPECT_EQ(hit.distance, 5);
    }
}

TEST_F(Queries, MaskSkipsShapesOfOtherGroups) {
    RigidBody *s = SettledSphere();
    s->geom->SetGroup(3);
    KovoRay ray = Down(0, 5, 0);
    KovoHit hit{};
    // The mask has one bit per group. Clearing bit 3 hides the sphere and the slab behind it
    // answers; setting only that bit brings the sphere back.
    EXPECT_EQ(world_->RayCast(ray, hit, 0, uint16_t(~(1u << 3))), slab_->geom);
    EXPECT_EQ(world_->RayCast(ray, hit, 0, uint16_t(1u << 3)), s->geom);
    // Switching a shape's queries off overrides even a full mask.
    s->geom->SetQueryable(false);
    EXPECT_EQ(world_->RayCast(ray, hit, 0, 0xFFFF), slab_->geom);
}

TEST_F(Queries, SphereCastLowersTheCallersDistance) {
    RigidBody *s = SettledSphere();
    for (uint32_t broad : {1u, 0u}) {
        world_->SetUseBroadPhase(broad);
        // The cast lowers maxDistance in the caller's ray, so each pass needs a fresh one.
        KovoRay ray = Down(0, 5, 0);
        ray.radius = 0.5f;
        KovoHit hit{};
        EXPECT_EQ(world_->SphereCast(ray, hit, 0, 0xFFFF), s->geom) << broad;
        // The centres meet at y 0.5 + 0.5 + 0.5 = 1.5, and 5 - 1.5 = 3.5.
        EXPECT_NEAR(ray.maxDistance, 3.5f, 0.05f); // centres one radius sum apart
        EXPECT_EQ(hit.distance, ray.maxDistance);
        EXPECT_FLOAT_EQ(hit.normal.y, 1.0f);
    }
}

TEST_F(Queries, TerrainAnsweredLastAndByMaskOnlyForRays) {
    FlatTerrain terrain(2);
    terrain.SetGroup(4);
    world_->terrain = &terrain;
    KovoRay ray = Down(0, 5, 0);
    KovoHit hit{};
    EXPECT_EQ(world_->RayCast(ray, hit, 0, uint16_t(~(1u << 4))), nullptr);
    EXPECT_EQ(terrain.asked, 0);
    EXPECT_EQ(world_->RayCast(ray, hit, 0, 0xFFFF), &terrain);
    EXPECT_EQ(hit.distance, 2);
    EXPECT_EQ(hit.normal.y, 1); // scaled to unit length
    KovoRay sweep = Down(0, 5, 0);
    sweep.radius = 0.5f;
    // A mask of 0 would shut the terrain out for a ray, but sphere and ellipse casts ask it
    // regardless.
    EXPECT_EQ(world_->SphereCast(sweep, hit, 0, 0), &terrain);
    EXPECT_EQ(sweep.maxDistance, 2);
    KovoRay ell = Down(0, 5, 0);
    ell.radius = 0.5f;
    ell.heightScale = 2;
    EXPECT_EQ(world_->EllipseCastEx(ell, hit, KOVORAY_TRACK_NEAREST, 0), &terrain);
    EXPECT_EQ(hit.inside, 0u);
    // The terrain is a local object while the world lives on into the fixture's teardown, so the
    // pointer must not outlast it.
    world_->terrain = nullptr;
}

TEST_F(Queries, EllipseStartingInsideReportsThePenetration) {
    for (uint32_t broad : {1u, 0u}) {
        world_->SetUseBroadPhase(broad);
        InsideShape *shape = new InsideShape();
        RigidBody *b = new RigidBody(nullptr, shape);
        b->SetTransform(kovotest::At(0.5f, 0, 0));
        world_->AddBody(b);
        KovoRay ray = Down(0, 0, 0, 1);
        ray.radius = 1;
        ray.heightScale = 1;
        KovoHit hit{};
        EXPECT_EQ(world_->EllipseCastEx(ray, hit, KOVORAY_TRACK_NEAREST, 0xFFFF), shape);
        EXPECT_EQ(hit.inside, 1u);
        EXPECT_EQ(hit.touching, 0u);
        // The radius of 1 less the 0.5 to the closest point leaves a depth of 0.5. The normal
        // points from that point back to the start, hence -x.
        EXPECT_EQ(hit.depth, 0.5f); // from the closest point to the surface towards it
        EXPECT_EQ(hit.normal.x, -1);
        EXPECT_EQ(hit.distance, 0); // a negative distance becomes 0
        EXPECT_EQ(hit.point.x, 0.5f);
        // Without the option the start inside is not looked into.
        KovoRay plain = Down(0, 0, 0, 1);
        plain.radius = 1;
        plain.heightScale = 1;
        // The hit is reused and inside was 1, so the call has to reset it. The raw negative
        // distance is passed on here, where the tracking option would have turned it into 0.
        EXPECT_EQ(world_->EllipseCastEx(plain, hit, 0, 0xFFFF), shape);
        EXPECT_EQ(hit.inside, 0u);
        EXPECT_EQ(hit.distance, -0.2f);
        // A closest point on the ellipsoid's surface: touching, depth 0.
        shape->closestSq = 0.99f;
        KovoRay touch = Down(1, 0, 0, 1);
        // From x -0.5 the closest point at 0.5 is exactly one radius away, so nothing overlaps.
        touch.start.x = -0.5f;
        touch.radius = 1;
        touch.heightScale = 1;
        EXPECT_EQ(world_->EllipseCastEx(touch, hit, KOVORAY_TRACK_NEAREST, 0xFFFF), shape);
        EXPECT_EQ(hit.inside, 1u);
        EXPECT_EQ(hit.touching, 1u);
        EXPECT_EQ(hit.depth, 0);
        // Without this the shape of the first pass would still be in the world during the second.
        world_->RemoveBody(b);
    }
}

} // namespace
