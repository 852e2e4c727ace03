/*
 * Tests the box shape's bounds, casts, distance queries, support features, mass properties and
 * debug drawing against exact numbers. The box keeps a pointer to the fixture's matrix instead of
 * a copy, so a test can turn it by writing m_, and must then refresh the cached bounds. Half
 * extents of 1, 2 and 3 keep the axes distinguishable, and the centre at x 10 shows up results
 * that forget the translation.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::Ray;

// A box of half extents (1, 2, 3) at (10, 0, 0), unrotated unless a test turns it.
class Box : public kovotest::PoolTest {
  protected:
    void SetUp() override {
        PoolTest::SetUp();
        box_ = new BoxGeom(1, 2, 3);
        m_ = kovotest::At(10, 0, 0);
        box_->SetTransform(&m_);
    }
    // Runs in the reverse order of SetUp: the box goes before the base fixture it was created
    // under.
    void TearDown() override {
        delete box_;
        PoolTest::TearDown();
    }
    BoxGeom *box_ = nullptr;
    VuMtx m_;
};

// Unturned, x spans 10 - 1 = 9 to 11. After the turn the half extent of 3 lies along x, so the
// upper bound becomes 13 and the one on z drops to 1.
TEST_F(Box, BoundsFollowTheTurnedAxes) {
    VuVec lo, hi;
    box_->GetAABB(&lo, &hi);
    EXPECT_EQ(lo.x, 9);
    EXPECT_EQ(hi.y, 2);
    EXPECT_EQ(hi.z, 3);
    // A quarter turn about y swaps the x and z extents.
    m_ = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {10, 0, 0, 1}}};
    // Writing the matrix in place runs no setter, so the bounds have to be recomputed by hand.
    box_->UpdateBounds();
    box_->GetAABB(&lo, &hi);
    EXPECT_EQ(hi.x, 13);
    EXPECT_EQ(hi.z, 1);
    EXPECT_EQ(box_->worldExtent.w, 1.0f);
}

// The expected distance and normal are read only for cases that hit.
struct RayCase {
    const char *name;
    VuVec start, dir;
    uint32_t options;
    int hit;
    float distance;
    VuVec normal;
};

// A ray hits when the stretches it spends between the three pairs of faces overlap. On an axis it
// does not move along, the start must already lie between the faces. From the centre towards +y
// the line entered 2 units back, hence -2 and a normal of -y. With no direction at all, no axis
// limits the entry and it stays at its lowest start value.
TEST_F(Box, SlabRayCast) {
    const VuVec none = {7, 7, 7, 7};
    const RayCase cases[] = {
        {"front face", {0, 0, 0, 1}, {1, 0, 0, 0}, KOVORAY_POINT, 1, 9, {-1, 0, 0, 0}},
        {"behind", {0, 0, 0, 1}, {-1, 0, 0, 0}, KOVORAY_POINT, 0, 0, none},
        {"parallel outside slab", {0, 5, 0, 1}, {1, 0, 0, 0}, KOVORAY_POINT, 0, 0, none},
        {"parallel inside slab", {0, 1.5f, 0, 1}, {1, 0, 0, 0}, KOVORAY_POINT, 1, 9, {-1, 0, 0, 0}},
        {"inside", {10, 0, 0, 1}, {0, 1, 0, 0}, KOVORAY_POINT, 1, -2, {0, -1, 0, 0}},
        {"inside rejected", {10, 0, 0, 1}, {0, 1, 0, 0}, KOVORAY_REJECT_INSIDE, 0, 0, none},
        {"too far", {0, 0, 0, 1}, {1, 0, 0, 0}, KOVORAY_POINT, 0, 0, none},
        {"distance only", {0, 0, 0, 1}, {1, 0, 0, 0}, 0, 1, 9, none},
        {"no direction inside", {10, 0, 0, 1}, {0, 0, 0, 0}, 0, 1, -KOVO_FLT_MAX, none},
    };
    for (const RayCase &c : cases) {
        KovoHit hit{};
        // Filled with 7s so that the case without KOVORAY_POINT can show that the normal is left
        // alone.
        hit.normal = none;
        // strcmp returns 0 on a match, so only the case named "too far" gets a reach of 8, just
        // short of the face at 9.
        KovoRay ray = Ray(c.start, c.dir, std::strcmp(c.name, "too far") ? 100.0f : 8.0f);
        EXPECT_EQ(box_->RayCast(ray, hit, c.options), c.hit) << c.name;
        if (!c.hit)
            continue;
        EXPECT_EQ(hit.distance, c.distance) << c.name;
        EXPECT_EQ(hit.normal.x, c.normal.x) << c.name;
        EXPECT_EQ(hit.normal.y, c.normal.y) << c.name;
    }
}

TEST_F(Box, SphereCastGrowsTheBoxAndRestoresIt) {
    KovoRay ray = Ray({0, 0, 0, 1}, {1, 0, 0, 0});
    ray.radius = 0.5f;
    KovoHit hit{};
    ASSERT_EQ(box_->SphereCast(ray, hit, 0), 1);
    // The half extent grows from 1 to 1.5 for the cast, which moves the near face from 9 to 8.5.
    EXPECT_EQ(hit.distance, 8.5f);
    EXPECT_EQ(hit.point.x, 8.5f); // the sweeping sphere's centre at contact
    // The normal comes back with the length of the radius, not as a unit vector, so a caller that
    // needs one has to scale it.
    EXPECT_EQ(hit.normal.x, -0.5f);
    // The growth is made on the box itself and must be undone before the call returns.
    EXPECT_EQ(box_->halfExtents.x, 1.0f);
    EXPECT_EQ(box_->halfExtents.y, 2.0f);
    // Starting beyond the centre and moving away never hits, overlap or not.
    KovoRay away = Ray({10.5f, 0, 0, 1}, {1, 0, 0, 0});
    away.radius = 0.5f;
    EXPECT_EQ(box_->SphereCast(away, hit, 0), 0);
    EXPECT_EQ(box_->EllipseCast(ray, hit, 0), 1);
}

TEST_F(Box, ClosestPointAndPenetration) {
    VuVec q;
    // The return value is a squared distance: from 13 to the face at 11 is 2, squared 4. For a
    // point inside it is 0 and the point itself is handed back.
    EXPECT_EQ(box_->GetClosestPoint(KovoVec(13, 0, 0), &q, 0), 4.0f);
    EXPECT_EQ(q.x, 11);
    const VuVec inside = KovoVec(10.5f, 1, -1);
    EXPECT_EQ(box_->GetClosestPoint(inside, &q, 0), 0.0f);
    EXPECT_EQ(q.x, inside.x);
    EXPECT_EQ(q.y, inside.y);
    VuVec n;
    float depth;
    ASSERT_EQ(box_->GetPenetration(inside, &n, &depth), 1);
    EXPECT_EQ(n.x, 1); // 0.5 from the +x face, 1 from y, 2 from z
    EXPECT_EQ(depth, 0.5f);
    // Only 0.2 from the -y face against 1 from either x face, so the shallowest way out is down.
    ASSERT_EQ(box_->GetPenetration(KovoVec(10, -1.8f, 0), &n, &depth), 1);
    EXPECT_EQ(n.y, -1);
    EXPECT_EQ(box_->GetPenetration(KovoVec(12, 0, 0), &n, &depth), 0);
    EXPECT_EQ(box_->GetPenetration(KovoVec(11, 0, 0), &n, &depth), 1); // surface counts
}

TEST_F(Box, SupportFeatureTiesAndWinding) {
    SupportFeature f{};
    box_->GetSupportFeature(KovoVec(1, 1, 0, 0), &f); // x and y equally aligned
    // On a tie the earlier axis wins, so x is chosen over y.
    EXPECT_EQ(f.normal.x, 1);
    EXPECT_EQ(f.winding, 0);
    EXPECT_EQ(f.count, 4);
    box_->GetSupportFeature(KovoVec(0, 0, -1, 0), &f);
    EXPECT_EQ(f.normal.z, -1);
    // The winding is 0 for the positive face above and 1 for this negative one, so code that walks
    // the corners must read it to know which way they turn.
    EXPECT_EQ(f.winding, 1);
    EXPECT_EQ(f.vertices[0].z, -3);
    EXPECT_EQ(f.vertices[0].x, 11); // c + a + b with a along x, b along y
    EXPECT_EQ(f.vertices[0].y, 2);
    // The third corner is diagonally opposite the first, at c - a - b: 10 - 1 = 9.
    EXPECT_EQ(f.vertices[2].x, 9);
    VuVec s = box_->GetSupport(KovoVec(0, -1, 0, 0));
    EXPECT_EQ(s.x, 11); // a zero dot product takes the + side
    EXPECT_EQ(s.y, -2);
}

TEST_F(Box, VolumeInertiaAndClone) {
    EXPECT_EQ(box_->GetVolume(), 48.0f);
    VuMtx m;
    box_->GetInertia(12, &m);
    // Mass over 3 is 4, times the squares of the other two half extents: 4 x 4 + 4 x 9 = 52 about
    // x.
    EXPECT_EQ(m.m[0][0], 16 + 36);
    EXPECT_EQ(m.m[1][1], 36 + 4);
    EXPECT_EQ(m.m[2][2], 4 + 16);
    EXPECT_EQ(m.m[3][3], 0);
    EXPECT_EQ(m.m[0][1], 0);
    Geom *c = box_->Clone();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetType(), GEOM_BOX);
    EXPECT_EQ(static_cast<BoxGeom *>(c)->halfExtents.z, 3);
    EXPECT_EQ(static_cast<BoxGeom *>(c)->halfExtents.w, 1);
    // The clone copies the size but is not tied to the original's matrix, so it needs its own
    // SetTransform before it has a place in the world.
    EXPECT_EQ(c->GetTransform(), nullptr);
    delete c;
}

TEST_F(Box, DebugDrawSquaresTheTransformAndDrawsTheBoxThroughIt) {
    kovotest::DrawRecorder rec;
    // Puts junk in the fourth column, which drawing must reset to 0, 0, 0, 1.
    m_.m[0][3] = m_.m[1][3] = m_.m[2][3] = 4;
    m_.m[3][3] = 9;
    box_->DebugDraw();
    EXPECT_EQ(m_.m[0][3], 0); // written into the owner's transform
    EXPECT_EQ(m_.m[2][3], 0);
    EXPECT_EQ(m_.m[3][3], 1);
    ASSERT_EQ(rec.items().size(), 1u);
    const kovotest::Drawn &d = rec.items()[0];
    EXPECT_EQ(d.kind, kovotest::Drawn::kBox);
    EXPECT_EQ(d.colour, 0xFF00FFFFu);
    ASSERT_TRUE(d.hasMatrix);
    // The corners are recorded in local space, so the matrix drawn with them has to be the
    // corrected one.
    EXPECT_EQ(std::memcmp(&d.matrix, &m_, sizeof m_), 0);
    kovotest::ExpectVec(d.a, -1, -2, -3);
    kovotest::ExpectVec(d.b, 1, 2, 3);
    BoxGeom bare(1, 1, 1); // no transform: nothing to draw at
    bare.DebugDraw();
    EXPECT_EQ(rec.items().size(), 1u);
}

} // namespace
