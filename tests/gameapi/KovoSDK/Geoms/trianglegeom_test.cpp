/*
 * Exercises a triangle collision shape from its stored corners through bounds, support mapping,
 * debug drawing and ray casts, then the free function that finds the nearest point of a bare
 * triangle. The fixture sets the same right triangle in the plane y = 0 before each test, and a
 * test that needs other corners calls SetVertices again. Expected values are worked out by hand
 * from those corners, so changing the fixture's triangle means recomputing the normal, the tie
 * cases and the ray distances.
 */
#include "gameapi/KovoSDK/Geoms/TriangleGeom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::ExpectVec;

// The corners (0, 0, 0), (1, 0, 0), (0, 0, 1), their fourth components marked.
class Triangle : public testing::Test {
  protected:
    void SetUp() override { t_.SetVertices({0, 0, 0, 5}, {1, 0, 0, 6}, {0, 0, 1, 7}); }
    TriangleGeom t_;
};

TEST_F(Triangle, CornersAreCopiedWholeAndTheNormalIsUnit) {
    // The normal follows (p2 - p0) x (p1 - p0): here (0, 0, 1) x (1, 0, 0) = (0, 1, 0). Swapping
    // two corners flips it. The larger triangle below gives a cross product of (0, 0, 12), so its
    // expected (0, 0, 1) also proves the scaling to unit length.
    ExpectVec(t_.normal, 0, 1, 0);
    EXPECT_EQ(t_.normal.w, 1);
    EXPECT_EQ(t_.vertices[0].w, 5);
    EXPECT_EQ(t_.vertices[1].w, 6);
    ExpectVec(t_.vertices[2], 0, 0, 1);
    EXPECT_EQ(t_.vertices[2].w, 7);
    EXPECT_TRUE(t_.IsConvex());
    EXPECT_EQ(t_.GetTransform(), nullptr);
    EXPECT_EQ(t_.GetOwner(), nullptr);
    EXPECT_EQ(t_.GetMargin(), 0);
    TriangleGeom big;
    big.SetVertices(KovoVec(0, 0, 0), KovoVec(0, 4, 0), KovoVec(3, 0, 0));
    ExpectVec(big.normal, 0, 0, 1);
    // Corners on a line have no normal: zero rather than NaN.
    big.SetVertices(KovoVec(0, 0, 0), KovoVec(1, 1, 1), KovoVec(2, 2, 2));
    ExpectVec(big.normal, 0, 0, 0);
    EXPECT_EQ(big.normal.w, 1);
}

TEST_F(Triangle, BoundsAndTheAnswersItLeavesToTheBase) {
    t_.SetVertices(KovoVec(1, -2, 3), KovoVec(-4, 5, 0), KovoVec(2, 0, -6));
    t_.UpdateBounds();
    ExpectVec(t_.boundsMin, -4, -2, -6);
    ExpectVec(t_.boundsMax, 2, 5, 3);
    EXPECT_EQ(t_.boundsMin.w, 1);
    EXPECT_EQ(t_.boundsMax.w, 1);
    // The nines are markers: GetAABB leaves its outputs alone, and the box is read from the bounds
    // fields after UpdateBounds.
    VuVec lo = {9, 9, 9, 9}, hi = lo;
    t_.GetAABB(&lo, &hi);
    EXPECT_EQ(lo.x, 9);
    EXPECT_EQ(hi.z, 9);
    KovoHit hit{};
    // The ray runs down the y axis and does pass through this triangle: weights 0.5, 0.25 and 0.25
    // of the corners give the point (0, 0.25, 0), 4.75 from the start. The zeros below therefore
    // mean that the casts are not answered, not that the ray went wide.
    const KovoRay r = kovotest::Ray(KovoVec(0, 5, 0), KovoVec(0, -1, 0, 0), 100, 0.5f);
    EXPECT_EQ(t_.SphereCast(r, hit, KOVORAY_POINT), 0);
    EXPECT_EQ(t_.EllipseCast(r, hit, KOVORAY_POINT), 0);
}

TEST_F(Triangle, SupportIsTheFarthestCornerTiesToTheLowerIndex) {
    struct Case {
        const char *name;
        VuVec d;
        int corner;
    } const cases[] = {
        {"p1", {1, 0, 0, 0}, 1},
        {"p2", {0, 0, 1, 0}, 2},
        {"p0", {-1, 0, -1, 0}, 0},
        {"p0 and p1 tie", {0, 0, -1, 0}, 0},
        {"p1 and p2 tie", {1, 0, 1, 0}, 1},
        {"all three tie", {0, 1, 0, 0}, 0},
    };
    // A later corner must be strictly farther to replace an earlier one. Direction (1, 0, 1) gives
    // dot products 0, 1 and 1, so corner 1 is kept over corner 2; (0, 1, 0) gives three zeros and
    // keeps corner 0.
    for (const Case &c : cases) {
        const VuVec p = t_.GetSupport(c.d);
        const VuVec &want = t_.vertices[c.corner];
        ExpectVec(p, want.x, want.y, want.z);
        EXPECT_EQ(p.w, want.w) << c.name; // the corner as stored
    }
}

TEST_F(Triangle, SupportFeatureIsTheWholeTriangleForAnyDirection) {
    for (const VuVec &d : {KovoVec(0, 1, 0, 0), KovoVec(0, -1, 0, 0), KovoVec(3, 0, -2, 0)}) {
        SupportFeature f{};
        // Starts nonzero so that the 0 expected below shows the margin was written.
        f.margin = 4;
        t_.GetSupportFeature(d, &f);
        EXPECT_EQ(f.count, 3);
        EXPECT_EQ(f.margin, 0);
        EXPECT_EQ(f.winding, 1);
        ExpectVec(f.normal, 0, 1, 0);
        for (int i = 0; i < 3; ++i)
            ExpectVec(f.vertices[i], t_.vertices[i].x, t_.vertices[i].y, t_.vertices[i].z);
    }
}

TEST_F(Triangle, DebugDrawIsItsThreeEdgesInWhite) {
    kovotest::DrawRecorder rec;
    t_.DebugDraw();
    ASSERT_EQ(rec.items().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const kovotest::Drawn &d = rec.items()[size_t(i)];
        EXPECT_EQ(d.kind, kovotest::Drawn::kLine);
        EXPECT_FALSE(d.hasMatrix);
        EXPECT_EQ(d.colour, 0xFFFFFFFFu);
        // The modulo closes the loop: the third line runs from corner 2 back to corner 0.
        const VuVec &a = t_.vertices[i], &b = t_.vertices[(i + 1) % 3];
        ExpectVec(d.a, a.x, a.y, a.z);
        ExpectVec(d.b, b.x, b.y, b.z);
    }
}

// The GJK ray test of the convex shapes: both sides, distance and point only.
TEST_F(Triangle, RaysHitEitherSideWithinAHundredthOfTheSurface) {
    // The face covers x + z <= 1 with x and z not negative, so (0.5, 0.5) lies on the long edge
    // and (0.7, 0.7) is outside. The slanted ray drops 0.6 per unit, reaching y = 0 after 4 / 0.6
    // = 6.67 at z = 0.33.
    const kovotest::RayCase cases[] = {
        {"front", {0.25f, 5, 0.25f, 1}, {0, -1, 0, 0}, 100, 1, 5},
        {"back", {0.25f, -3, 0.25f, 1}, {0, 1, 0, 0}, 100, 1, 3},
        {"slanted", {0.2f, 4, -5, 1}, {0, -0.6f, 0.8f, 0}, 100, 1, 4 / 0.6f},
        {"edge", {0.5f, 2, 0.5f, 1}, {0, -1, 0, 0}, 100, 1, 2},
        {"corner", {1, 1, 0, 1}, {0, -1, 0, 0}, 100, 1, 1},
        {"miss beside", {0.7f, 2, 0.7f, 1}, {0, -1, 0, 0}, 100, 0, 0},
        {"miss away", {0.25f, 2, 0.25f, 1}, {0, 1, 0, 0}, 100, 0, 0},
        {"too short", {0.25f, 5, 0.25f, 1}, {0, -1, 0, 0}, 4, 0, 0},
        {"starts on it", {0.25f, 0.005f, 0.25f, 1}, {1, 0, 0, 0}, 100, 1, 0},
    };
    for (const kovotest::RayCase &c : cases) {
        KovoHit hit{};
        // A marker normal, still expected after a hit because this ray test fills in distance and
        // point but leaves the normal untouched.
        hit.normal = KovoVec(7, 7, 7);
        const KovoRay r = kovotest::Ray(c.start, c.dir, c.max);
        EXPECT_EQ(t_.RayCast(r, hit, KOVORAY_POINT), c.hit) << c.name;
        if (!c.hit)
            continue;
        // The cast may stop up to 0.01 short of the surface, hence a tolerance just above that.
        EXPECT_NEAR(hit.distance, c.distance, 0.011f) << c.name;
        const VuVec at = c.start + c.dir * hit.distance;
        ExpectVec(hit.point, at.x, at.y, at.z);
        EXPECT_EQ(hit.normal.x, 7) << c.name; // no normal
    }
}

TEST(ClosestPointOnTriangle3, EveryRegion) {
    const VuVec a = KovoVec(0, 0, 0), b = KovoVec(2, 0, 0), c = KovoVec(0, 0, 2);
    struct Case {
        const char *name;
        VuVec p;
        float x, y, z, distSq;
    } const cases[] = {
        {"above the face", {0.5f, 3, 0.5f, 1}, 0.5f, 0, 0.5f, 9},
        {"below the face", {0.5f, -1, 1, 1}, 0.5f, 0, 1, 1},
        {"beyond a", {-1, 1, -1, 1}, 0, 0, 0, 3},
        {"beyond b", {3, 0, -1, 1}, 2, 0, 0, 2},
        {"beyond c", {-1, 0, 4, 1}, 0, 0, 2, 5},
        {"beyond ab", {1, 1, -2, 1}, 1, 0, 0, 5},
        {"beyond ac", {-3, 0, 1, 1}, 0, 0, 1, 9},
        {"beyond bc", {2, 0, 2, 1}, 1, 0, 1, 2},
    };
    // The function returns the squared distance and writes the point through its second argument.
    // For "beyond c", (-1, 0, 4) is nearest to (0, 0, 2), giving 1 + 4 = 5.
    for (const Case &k : cases) {
        VuVec q;
        EXPECT_FLOAT_EQ(ClosestPointOnTriangle3(k.p, &q, a, b, c), k.distSq) << k.name;
        ExpectVec(q, k.x, k.y, k.z);
    }
}

TEST(ClosestPointOnTriangle3, CornersOnALineGiveTheNearestPointOfTheLine) {
    // Rounding sends this point past every edge test to the face, whose
    // barycentric answer would divide by next to nothing.
    const VuVec a = KovoVec(0, 0, 0), b = KovoVec(0.1f * 3, 0.7f * 3, 0.3f * 3);
    const float k = 5.41000032f;
    // With k above 1, b lies between a and c, so the whole triangle collapses onto the segment
    // from a to c. The projection t = p.c / c.c comes to about 0.56, inside the segment, so no
    // clamping is needed for the expected point.
    const VuVec c = b * k;
    const VuVec p = KovoVec(-7.4000001f, 7.19999981f, 3.5999999f);
    VuVec q;
    const float d = ClosestPointOnTriangle3(p, &q, a, b, c);
    const float t = KovoDot(p, c) / KovoDot(c, c);
    const VuVec want = c * t;
    EXPECT_NEAR(q.x, want.x, 1e-4f);
    EXPECT_NEAR(q.y, want.y, 1e-4f);
    EXPECT_NEAR(q.z, want.z, 1e-4f);
    EXPECT_NEAR(d, KovoLengthSq(p - want), 1e-3f);
    const VuVec one = KovoVec(1, 2, 3); // all three corners at one point
    EXPECT_FLOAT_EQ(ClosestPointOnTriangle3(KovoVec(1, 2, 5), &q, one, one, one), 4);
    ExpectVec(q, 1, 2, 3);
}

} // namespace
