/*
 * Checks the geometric queries on rays, segments, triangles and swept spheres against hand-worked
 * answers, mostly as tables of named cases. Results along a ray are multiples of the direction
 * vector as given, so they are lengths only for unit directions. The ways to report a miss differ:
 * the box and one-sided triangle tests answer -1, while the quadratic and sweep tests answer
 * kMiss. Queries with several outputs start from marker values where it matters whether they are
 * written.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Toolkit/KovoIntersect.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

namespace {

// Far below any real result, because in the quadratic tests a negative distance such as -2 is a
// valid answer for a shape around or behind the start.
constexpr float kMiss = -KOVO_FLT_MAX;

void ExpectNear(const VuVec &got, const VuVec &want, const char *name) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << name;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << name;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << name;
}

TEST(KovoIntersect, RayBoxEntry) {
    const VuVec lo = KovoVec(-1, -1, -1), hi = KovoVec(1, 1, 1);
    // A start inside the box answers 0. The diagonal direction (1, 1, 0) is not of unit length:
    // from -3 the box is entered at -1 after 2 multiples of it. "Passes by" reaches x = -1 at 4,
    // when y is already 4.
    struct Case {
        const char *name;
        VuVec o, d;
        float want;
    } const cases[] = {
        {"enters through x", {-5, 0, 0, 1}, {1, 0, 0, 0}, 4},
        {"inside", {0, 0.5f, 0, 1}, {0, 1, 0, 0}, 0},
        {"parallel to a slab, outside it", {-5, 2, 0, 1}, {1, 0, 0, 0}, -1},
        {"parallel to a slab, inside it", {-5, 0.5f, 0, 1}, {1, 0, 0, 0}, 4},
        {"passes by", {-5, 0, 0, 1}, {1, 1, 0, 0}, -1},
        {"box behind the start", {5, 0, 0, 1}, {1, 0, 0, 0}, -1},
        {"diagonal", {-3, -3, 0, 1}, {1, 1, 0, 0}, 2},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(RayBoxEntry(lo, hi, c.o, c.d), c.want) << c.name;
    // Growing the box by 0.5 moves its near face to x = -1.5, 3.5 from the start. The ray at y =
    // 1.5 would miss the original box and just touches the grown one, so the bounds are inclusive.
    EXPECT_FLOAT_EQ(RayExpandedBoxEntry(lo, hi, KovoVec(-5, 1.5f, 0), KovoVec(1, 0, 0), 0.5f),
                    3.5f);
}

TEST(KovoIntersect, RayTriangleIsOneSidedWithInclusiveBounds) {
    // Normal (p1 - p0) x (p2 - p0) = (0, 0, 4): the front faces +z.
    const VuVec p0 = KovoVec(0, 0, 0), p1 = KovoVec(2, 0, 0), p2 = KovoVec(0, 2, 0);
    struct Case {
        const char *name;
        VuVec o, d;
        float want;
    } const cases[] = {
        {"inside", {0.5f, 0.5f, 3, 1}, {0, 0, -1, 0}, 3},
        {"through a corner", {2, 0, 1, 1}, {0, 0, -1, 0}, 1},
        {"through an edge", {1, 1, 1, 1}, {0, 0, -1, 0}, 1},
        {"from behind", {0.5f, 0.5f, -3, 1}, {0, 0, 1, 0}, -1},
        {"beside", {3, 3, 1, 1}, {0, 0, -1, 0}, -1},
        {"along the plane", {-1, 0.5f, 0, 1}, {1, 0, 0, 0}, -1},
        {"front face behind the start", {0.5f, 0.5f, -2, 1}, {0, 0, -1, 0}, -2},
    };
    for (const Case &c : cases) {
        VuVec n;
        // A front face behind the start gives its negative distance, here -2, so a caller that
        // wants hits ahead must check the sign itself.
        EXPECT_FLOAT_EQ(RayTriangle(p0, p1, p2, c.o, c.d, &n), c.want) << c.name;
        // The normal is written for misses as well, and is left at its full cross product length
        // of 4.
        ExpectNear(n, KovoVec(0, 0, 4), c.name);
    }
}

TEST(KovoIntersect, QuadraticTests) {
    const VuVec x = KovoVec(1, 0, 0), c = KovoVec(10, 0, 0);
    // The smaller root is the answer, even when it lies behind the start: from x = 20 the sphere
    // spans -12 to -8 and gives -12. A direction of half length doubles the result, 8 / 0.5 = 16.
    // The cylinder's two points define only its axis, so it has no ends, and a ray along that axis
    // has no quadratic to solve and counts as a miss even from inside.
    struct Case {
        const char *name;
        float got, want;
    } const cases[] = {
        {"sphere ahead", RaySphere(KovoVec(0, 0, 0), x, c, 2), 8},
        {"sphere round the start", RaySphere(c, x, c, 2), -2},
        {"sphere behind", RaySphere(KovoVec(20, 0, 0), x, c, 2), -12},
        {"sphere missed", RaySphere(KovoVec(0, 3, 0), x, c, 2), kMiss},
        {"sphere, no direction", RaySphere(KovoVec(0, 0, 0), KovoVec(0, 0, 0), c, 2), kMiss},
        {"half-speed ray", RaySphere(KovoVec(0, 0, 0), x * 0.5f, c, 2), 16},
        {"cylinder across", RayCylinder(KovoVec(0, 0, 0), x, c, KovoVec(10, 1, 0), 2), 8},
        {"cylinder beyond its ends", RayCylinder(KovoVec(0, 50, 0), x, c, KovoVec(10, 1, 0), 2), 8},
        {"cylinder from inside", RayCylinder(c, x, c, KovoVec(10, 1, 0), 2), -2},
        {"cylinder missed", RayCylinder(KovoVec(0, 0, 3), x, c, KovoVec(10, 1, 0), 2), kMiss},
        {"along the axis",
         RayCylinder(KovoVec(10, -5, 0), KovoVec(0, 1, 0), c, KovoVec(10, 1, 0), 2), kMiss},
        // R = |q - p| + 2 = 3: 2 (x - 10)^2 + 2 (0.5)^2 = 9 on the line y = 0.5.
        {"segment sphere", RaySegmentSphere(KovoVec(0, 0.5f, 0), x, c, KovoVec(10, 1, 0), 2),
         10 - std::sqrt(4.25f)},
        {"segment sphere missed", RaySegmentSphere(KovoVec(0, 5, 0), x, c, KovoVec(10, 1, 0), 2),
         kMiss},
    };
    for (const Case &k : cases)
        EXPECT_NEAR(k.got, k.want, 1e-4f) << k.name;
}

TEST(KovoIntersect, SegmentSegmentClosestParams) {
    // Both parameters are clamped to 0..1, and clamping one means solving again for the other. In
    // the first parallel case s = 0 gives t = -0.5, which is clamped to 0, and s then becomes 0.5.
    // In the last case t would be 3 and is clamped to 1. A segment of zero length keeps parameter
    // 0.
    struct Case {
        const char *name;
        VuVec p1, d1, p2, d2;
        float s, t;
    } const cases[] = {
        {"crossing", {0, 0, 0, 1}, {2, 0, 0, 0}, {1, -1, 1, 1}, {0, 2, 0, 0}, 0.5f, 0.5f},
        {"parallel: s = 0, t from s, clamped",
         {0, 0, 0, 1},
         {2, 0, 0, 0},
         {1, 1, 0, 1},
         {2, 0, 0, 0},
         0.5f,
         0},
        {"parallel, the second ahead",
         {0, 0, 0, 1},
         {2, 0, 0, 0},
         {-1, 1, 0, 1},
         {2, 0, 0, 0},
         0,
         0.5f},
        {"two points", {0, 0, 0, 1}, {0, 0, 0, 0}, {5, 0, 0, 1}, {0, 0, 0, 0}, 0, 0},
        {"first a point", {1, 3, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {4, 0, 0, 0}, 0, 0.25f},
        {"second a point", {0, 0, 0, 1}, {4, 0, 0, 0}, {5, 3, 0, 1}, {0, 0, 0, 0}, 1, 0},
        {"t beyond the second's end",
         {0, 0, 0, 1},
         {4, 0, 0, 0},
         {1, -3, 1, 1},
         {0, 1, 0, 0},
         0.25f,
         1},
    };
    for (const Case &c : cases) {
        // Markers outside 0..1, so an output left unwritten would fail.
        float s = -9, t = -9;
        SegmentSegmentClosestParams(c.p1, c.d1, c.p2, c.d2, &s, &t);
        EXPECT_NEAR(s, c.s, 1e-6f) << c.name;
        EXPECT_NEAR(t, c.t, 1e-6f) << c.name;
    }
}

TEST(KovoIntersect, ClosestPointOnSegment) {
    const VuVec a = KovoVec(0, 0, 0), b = KovoVec(4, 0, 0);
    struct Case {
        const char *name;
        VuVec p, want;
    } const cases[] = {
        {"before a", {-3, 1, 0, 1}, {0, 0, 0, 1}},
        {"beyond b", {9, -2, 0, 1}, {4, 0, 0, 1}},
        {"between", {1, 5, 5, 1}, {1, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        VuVec q;
        // The same point is both returned and written through the pointer, and both are checked.
        VuVec r = ClosestPointOnSegment(c.p, a, b, &q);
        ExpectNear(q, c.want, c.name);
        ExpectNear(r, c.want, c.name);
    }
    VuVec q;
    // The squared length to divide by is 0 here; the answer must still be the single point.
    ClosestPointOnSegment(KovoVec(1, 1, 1), a, a, &q);
    ExpectNear(q, a, "a segment of one point");
}

TEST(KovoIntersect, LineAndSegmentClosestPoints) {
    // Skew lines: closest at s = 2 on the first and t = 1 on the second.
    const VuVec p1 = KovoVec(0, 0, 0), d1 = KovoVec(1, 0, 0);
    const VuVec p2 = KovoVec(2, -1, 3), d2 = KovoVec(0, 1, 0);
    VuVec q1, q2;
    ASSERT_EQ(LineLineClosestPoints(p1, d1, p2, d2, &q1, &q2), 1);
    ExpectNear(q1, KovoVec(2, 0, 0), "line q1");
    ExpectNear(q2, KovoVec(2, 0, 3), "line q2");
    // This form expects directions of unit length, which d1 and d2 have.
    UnitLineLineClosestPoints(p1, d1, p2, d2, &q1, &q2);
    ExpectNear(q1, KovoVec(2, 0, 0), "unit q1");
    ExpectNear(q2, KovoVec(2, 0, 3), "unit q2");
    // As segments each direction covers only its own length, so s = 2 is cut to 1 and the first
    // point stops at (1, 0, 0).
    ASSERT_EQ(SegmentSegmentClosestPoints(p1, d1, p2, d2, &q1, &q2), 1);
    ExpectNear(q1, KovoVec(1, 0, 0), "segment q1");
    ExpectNear(q2, KovoVec(2, 0, 3), "segment q2");
    SegmentSegmentClosestPointsClamped(p1, d1, p2, d2 * 0.5f, &q1, &q2);
    ExpectNear(q1, KovoVec(1, 0, 0), "clamped q1");
    ExpectNear(q2, KovoVec(2, -0.5f, 3), "clamped q2");

    float s, t;
    // The result is |d1|^2 |d2|^2 - (d1 . d2)^2, which is 1 for perpendicular unit directions and
    // 0.25 once d2 is halved below. It falls to zero for parallel lines, so it doubles as the
    // parallel test.
    EXPECT_FLOAT_EQ(LineLineParams(p1, d1, p2, d2, &s, &t), 1);
    EXPECT_FLOAT_EQ(s, 2);
    EXPECT_FLOAT_EQ(t, 1);
    EXPECT_FLOAT_EQ(SegmentSegmentParams(p1, d1, p2, d2 * 0.5f, &s, &t), 0.25f);
    EXPECT_FLOAT_EQ(s, 1);
    EXPECT_FLOAT_EQ(t, 1);

    // Parallel lines: the point forms write nothing, the clamped and unit
    // forms answer the starts, the parameter forms 0 and 0.
    const VuVec p3 = KovoVec(5, 1, 0), marker = KovoVec(-7, -7, -7);
    q1 = q2 = marker;
    EXPECT_EQ(LineLineClosestPoints(p1, d1, p3, d1, &q1, &q2), 0);
    EXPECT_EQ(SegmentSegmentClosestPoints(p1, d1, p3, d1, &q1, &q2), 0);
    ExpectNear(q1, marker, "parallel q1 untouched");
    ExpectNear(q2, marker, "parallel q2 untouched");
    SegmentSegmentClosestPointsClamped(p1, d1, p3, d1, &q1, &q2);
    ExpectNear(q1, p1, "clamped parallel q1");
    ExpectNear(q2, p3, "clamped parallel q2");
    // Here 1 - b^2 equals lean squared, 0.000025, so these lines count as parallel although they
    // do meet far away.
    const float lean = 0.005f; // 1 - b^2 below 0.0001
    UnitLineLineClosestPoints(p1, d1, p3, KovoVec(std::sqrt(1 - lean * lean), lean, 0), &q1, &q2);
    ExpectNear(q1, p1, "nearly parallel q1");
    ExpectNear(q2, p3, "nearly parallel q2");
    EXPECT_LE(LineLineParams(p1, d1, p3, d1, &s, &t), 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(t, 0);
}

TEST(KovoIntersect, ClosestPointOnTriangleRegions) {
    const VuVec a = KovoVec(0, 0, 0), b = KovoVec(4, 0, 0), c = KovoVec(0, 4, 0);
    struct Case {
        VuVec p;
        TriangleRegion region;
        VuVec want;
    } const cases[] = {
        {{-1, -1, 2, 1}, TRIREGION_A, {0, 0, 0, 1}},  {{6, -1, 0, 1}, TRIREGION_B, {4, 0, 0, 1}},
        {{2, -3, 1, 1}, TRIREGION_AB, {2, 0, 0, 1}},  {{-1, 7, 0, 1}, TRIREGION_C, {0, 4, 0, 1}},
        {{-2, 1, -1, 1}, TRIREGION_AC, {0, 1, 0, 1}}, {{3, 3, 0, 1}, TRIREGION_BC, {2, 2, 0, 1}},
        {{1, 1, 5, 1}, TRIREGION_FACE, {1, 1, 0, 1}},
    };
    // Both functions are run on each point and must agree, with one case for each corner, edge and
    // face region. For example (3, 3, 0) lies beyond the edge from b to c and comes back to (2, 2,
    // 0).
    for (const Case &k : cases) {
        VuVec q, r;
        EXPECT_EQ(ClosestTriangleRegion(k.p, a, b, c, &q), k.region) << k.region;
        ExpectNear(q, k.want, "region point");
        ClosestPointOnTriangle(k.p, a, b, c, &r);
        ExpectNear(r, k.want, "closest point");
    }
    // Triangles without area answer a point of their longest edge.
    VuVec q;
    ClosestPointOnTriangle(KovoVec(2, 1, 0), a, a, b, &q);
    ExpectNear(q, KovoVec(2, 0, 0), "two corners equal");
    // The third corner lies between a and b, so a to b is the longest edge and holds the answer.
    ClosestPointOnTriangle(KovoVec(3, 5, 0), a, b, KovoVec(2, 0, 0), &q);
    ExpectNear(q, KovoVec(3, 0, 0), "corners on a line");
    ClosestPointOnTriangle(KovoVec(3, 5, 0), b, b, b, &q);
    ExpectNear(q, b, "one point");
}

TEST(KovoIntersect, SweepSphereTriangle) {
    // Front faces +z; sphere of radius 1.
    const VuVec p0 = KovoVec(0, 0, 0), p1 = KovoVec(4, 0, 0), p2 = KovoVec(0, 4, 0);
    const VuVec down = KovoVec(0, 0, -1);
    // The result is how far the centre travels until the sphere touches. Over the face that is 5 -
    // 1 = 4. Corner p0 is passed at a sideways distance of 0.5, so contact comes at height sqrt(1
    // - 0.25); the edge is passed at 0.6, giving height 0.8. A centre behind the plane, or motion
    // that does not approach it, is a miss even when the sphere already overlaps the plane.
    struct Case {
        const char *name;
        VuVec o, d;
        float want;
    } const cases[] = {
        {"onto the face", {1, 1, 5, 1}, {0, 0, -1, 0}, 4},
        {"slanted onto the face", {0, 1, 5, 1}, {0.5f, 0, -1, 0}, 4},
        {"starting within the radius", {1, 1, 0.5f, 1}, {0, 0, -1, 0}, 0},
        {"moving away", {1, 1, 5, 1}, {0, 0, 1, 0}, kMiss},
        {"along the plane", {1, 1, 0.5f, 1}, {1, 0, 0, 0}, kMiss},
        {"centre behind", {1, 1, -0.5f, 1}, {0, 0, -1, 0}, kMiss},
        {"onto corner p0", {-0.3f, -0.4f, 5, 1}, {0, 0, -1, 0}, 5 - std::sqrt(0.75f)},
        {"onto edge p0-p1", {2, -0.6f, 5, 1}, {0, 0, -1, 0}, 5 - 0.8f},
        {"past corner p1", {7, 0, 5, 1}, {0, 0, -1, 0}, kMiss},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(SweepSphereTriangle(p0, p1, p2, c.o, c.d, 1), c.want, 1e-5f) << c.name;
    // Two equal corners leave no normal to test against, so the sweep is a miss although the
    // centre passes straight through the remaining edge.
    EXPECT_EQ(SweepSphereTriangle(p0, p0, p1, KovoVec(1, 0, 5), down, 1), kMiss)
        << "a triangle without area";
}

} // namespace
