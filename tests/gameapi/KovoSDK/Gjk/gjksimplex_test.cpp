/*
 * Runs the GJK queries on shapes whose answers are known: closest points, intersection,
 * penetration, point distance, ray cast and time of impact. Simple spheres and boxes are checked
 * against hand-worked numbers, random hulls against a brute-force search, and random boxes against
 * their overlap on each axis. Closest points are measured between the cores, while intersection
 * and penetration add the margins. KovoGjkSimplex is shared global state, and it is emptied before
 * each direct call of GjkClosestPoints.
 */
#include "gameapi/KovoSDK/Gjk/GjkSimplex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/KovoSDK/Gjk/GjkPenetration.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::At;
using kovotest::ExpectVec;

// The hull of a set of world points, by its support mapping alone.
class Cloud : public GjkConvex {
  public:
    explicit Cloud(std::vector<VuVec> p) : points(std::move(p)) {}
    // Needs at least one point, since the search starts from index 0. The strict comparison keeps
    // the lowest index on a tie.
    VuVec GetSupport(const VuVec &d) override {
        size_t best = 0;
        for (size_t i = 1; i < points.size(); ++i)
            if (KovoDot(points[i], d) > KovoDot(points[best], d))
                best = i;
        return points[best];
    }
    std::vector<VuVec> points;
};

TEST(Gjk, UnitSpheresThreeApartAreNineApartAtTheirCentres) {
    VuMtx ma = At(1, 2, 3), mb = At(4, 2, 3);
    SphereGeom a(1), b(1);
    a.SetTransform(&ma);
    b.SetTransform(&mb);
    VuVec pa{}, pb{};
    KovoGjkSimplex.Empty();
    // A sphere's core is its centre and the radius is its margin, so the result is the squared
    // centre distance, 3 * 3 = 9, and the points are the two centres.
    EXPECT_FLOAT_EQ(GjkClosestPoints(a, b, &pa, &pb, GJK_FLT_MAX), 9);
    ExpectVec(pa, 1, 2, 3);
    ExpectVec(pb, 4, 2, 3);
    // Farther apart than the limit: no points.
    VuVec untouched = KovoVec(7, 7, 7);
    pa = pb = untouched;
    KovoGjkSimplex.Empty();
    // The limit is a squared distance too: 9 exceeds 4, although the plain distance of 3 would
    // not.
    EXPECT_EQ(GjkClosestPoints(a, b, &pa, &pb, 4), GJK_FLT_MAX);
    ExpectVec(pa, 7, 7, 7);
    // With their margins they are 1 apart along x.
    VuVec n;
    // Penetration is positive for overlap and negative for a gap: 1 + 1 - 3 = -1. The normal
    // points from the first shape to the second.
    EXPECT_FLOAT_EQ(GjkPenetration(a, b, &pa, &pb, &n), -1);
    ExpectVec(n, 1, 0, 0);
}

TEST(Gjk, IntersectCountsTheMargins) {
    VuMtx ma = At(0, 0, 0), mb = At(1.5f, 0, 0);
    SphereGeom a(1), b(1);
    a.SetTransform(&ma);
    b.SetTransform(&mb);
    VuVec v = KovoVec(1, 0, 0, 0);
    // The radii add up to 2, so centres 1.5 apart intersect and centres 2.5 apart do not. The
    // cubes below have half extents of 1 and the same threshold of 2 along x.
    EXPECT_TRUE(GjkIntersect(a, b, v));
    mb = At(2.5f, 0, 0);
    v = KovoVec(0, 0, 0, 0); // no direction at all still gets an answer
    EXPECT_FALSE(GjkIntersect(a, b, v));
    BoxGeom c(1, 1, 1), d(1, 1, 1);
    VuMtx mc = At(0, 0, 0), md = At(1.9f, 0.5f, 0);
    c.SetTransform(&mc);
    d.SetTransform(&md);
    v = KovoVec(0, 1, 0, 0);
    EXPECT_TRUE(GjkIntersect(c, d, v));
    md = At(2.1f, 0, 0);
    EXPECT_FALSE(GjkIntersect(c, d, v));
}

TEST(Gjk, CubesOverlappingByAFifthMeetAlongX) {
    VuMtx ma = At(0, 0, 0), mb = At(0.8f, 0.1f, -0.05f);
    BoxGeom a(0.5f, 0.5f, 0.5f), b(0.5f, 0.5f, 0.5f);
    a.SetTransform(&ma);
    b.SetTransform(&mb);
    VuVec pa, pb, n;
    // The overlap is 1 - 0.8 = 0.2 along x, 0.9 along y and 0.95 along z, so x is the shortest way
    // out. The two contact points differ by that depth: 0.5 on A against 0.8 - 0.5 = 0.3 on B.
    EXPECT_NEAR(GjkPenetration(a, b, &pa, &pb, &n), 0.2f, 1e-5f);
    EXPECT_NEAR(n.x, 1, 1e-5f);
    EXPECT_NEAR(n.y, 0, 1e-5f);
    EXPECT_NEAR(n.z, 0, 1e-5f);
    EXPECT_NEAR(pa.x, 0.5f, 1e-5f); // A's deepest point, on B's near face
    EXPECT_NEAR(pb.x, 0.3f, 1e-5f);
    // Cores 0.1 apart: the separation itself, without the polytope.
    mb = At(1.1f, 0, 0);
    EXPECT_NEAR(GjkPenetration(a, b, &pa, &pb, &n), -0.1f, 1e-5f);
    ExpectVec(n, 1, 0, 0);
}

TEST(Gjk, PenetrationWithoutAPolytopeIsNoContact) {
    // Cores at one point: GJK ends on a single vertex.
    VuMtx m = At(1, 1, 1);
    SphereGeom a(1), b(1);
    a.SetTransform(&m);
    b.SetTransform(&m);
    VuVec pa, pb, n;
    // This value stands for no contact at all, so a caller has to tell it apart from an ordinary
    // negative gap.
    EXPECT_EQ(GjkPenetration(a, b, &pa, &pb, &n), -GJK_FLT_MAX);
}

TEST(Gjk, ADeepOverlapOfRoundHullsRunsOutOfVerticesWithoutStopping) {
    // Two balls of 64 points each, overlapping by about 1: the polytope
    // needs more than ten vertices, and the best facet found answers.
    std::vector<VuVec> pa, pb;
    std::mt19937 rng(5);
    // The fixed seed repeats the same hulls on each run. The points are scaled onto the unit
    // sphere, and the second set is the first one shifted.
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < 64; ++i) {
        VuVec p = KovoVec(u(rng), u(rng), u(rng));
        p = p * (1.0f / std::sqrt(KovoLengthSq(p)));
        pa.push_back(p);
        pb.push_back(p + KovoVec(1, 0.1f, 0, 0));
    }
    Cloud a(pa), b(pb);
    VuVec qa, qb, n;
    float depth = 0;
    const kovotest::Report r =
        kovotest::Trapped([&] { depth = GjkPenetration(a, b, &qa, &qb, &n); });
    EXPECT_EQ(r.traps, 0) << r.text;
    // The shift is about 1.005 long, so two full unit balls would overlap by 2 - 1.005 = 0.995.
    // The hulls lie inside those balls and cannot overlap by more; the lower bound is loose
    // because the polytope may stop early.
    EXPECT_GT(depth, 0.3f);
    EXPECT_LE(depth, 1.01f);
    EXPECT_GT(n.x, 0.5f); // from A towards B
}

TEST(Gjk, PointDistanceInsideIsZeroWithNoDirection) {
    VuMtx m = At(0, 0, 0);
    BoxGeom box(1, 2, 3);
    box.SetTransform(&m);
    VuVec v = KovoVec(1, 0, 0, 0);
    // Inside the box both the distance and v must come back as zero, whatever direction v started
    // with.
    EXPECT_EQ(GjkPointDistance(box, KovoVec(0.5f, -1, 2), v), 0);
    ExpectVec(v, 0, 0, 0);
    v = KovoVec(0, 1, 0, 0);
    // The nearest point of the box is (1, 2, 0), so v becomes the offset (3, 4, 0) from the box to
    // the point, and the result is its squared length.
    EXPECT_FLOAT_EQ(GjkPointDistance(box, KovoVec(4, 6, 0), v), 9 + 16);
    ExpectVec(v, 3, 4, 0);
}

TEST(Gjk, RayCastCases) {
    VuMtx m = At(0, 0, 0);
    BoxGeom box(1, 1, 1);
    box.SetTransform(&m);
    struct Case {
        const char *name;
        VuVec from, r;
        bool hit;
        float t;
    } const cases[] = {
        {"within 0.01 at the start", {1.005f, 0, 0, 1}, {5, 0, 0, 0}, true, 0},
        {"inside", {0.2f, 0.1f, 0, 1}, {0, 3, 0, 0}, true, 0},
        {"pointing away", {3, 0, 0, 1}, {5, 0, 0, 0}, false, 0},
        {"head on", {-5, 0.3f, 0.2f, 1}, {10, 0, 0, 0}, true, 0.4f},
        {"too short", {-5, 0, 0, 1}, {3, 0, 0, 0}, false, -1},
        {"passes beside", {-5, 1.5f, 0, 1}, {10, 0, 0, 0}, false, -1},
        {"parallel to a face", {-5, 1.2f, 0, 1}, {0, 0, 10, 0}, false, -1},
    };
    // t is a fraction of the ray vector, not a length: from x = -5 with a vector of 10, the face
    // at -1 is reached at 4 / 10 = 0.4. A negative t in the table means that the output is not
    // checked; "pointing away" still expects 0 to be written although the cast reports no hit.
    for (const Case &c : cases) {
        float t = -7;
        EXPECT_EQ(GjkRayCast(box, c.from, c.r, &t), c.hit) << c.name;
        if (c.t >= 0) {
            EXPECT_NEAR(t, c.t, 0.002f) << c.name;
        }
    }
}

TEST(Gjk, TimeOfImpactOfEqualMovesIsOnlyThePresentOverlap) {
    VuMtx ma = At(0, 0, 0), mb = At(2.005f, 0, 0);
    BoxGeom a(1, 1, 1), b(1, 1, 1);
    a.SetTransform(&ma);
    b.SetTransform(&mb);
    const VuVec move = KovoVec(30, 4, 0, 0);
    float t = -1;
    // The gap of 0.005 is within the 0.01 tolerance and counts as touching at time 0. With a gap
    // of 0.5, equal moves leave no relative motion, so there is no impact.
    EXPECT_TRUE(GjkTimeOfImpact(a, b, move, move, &t));
    EXPECT_EQ(t, 0);
    mb = At(2.5f, 0, 0);
    EXPECT_FALSE(GjkTimeOfImpact(a, b, move, move, &t));
    // Closing by 10 over a gap of 0.5: they meet at 0.05, less the 0.01.
    EXPECT_TRUE(GjkTimeOfImpact(a, b, KovoVec(4, 0, 0, 0), KovoVec(-6, 0, 0, 0), &t));
    EXPECT_NEAR(t, 0.05f, 0.002f);
    // Closing by 1 over 0.5 gives 0.5, and the 0.01 tolerance now costs a full 0.01 of time rather
    // than 0.001, hence the wider margin below.
    EXPECT_TRUE(GjkTimeOfImpact(a, b, KovoVec(0, 0, 0, 0), KovoVec(-1, 0, 0, 0), &t));
    EXPECT_NEAR(t, 0.5f, 0.011f);
}

// Squared distance from the origin to a triangle, in doubles.
double TriangleDist2(const double *a, const double *b, const double *c) {
    auto sub = [](const double *u, const double *v, double *o) {
        for (int i = 0; i < 3; ++i)
            o[i] = u[i] - v[i];
    };
    auto dot = [](const double *u, const double *v) {
        return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    };
    double ab[3], ac[3], ap[3], bp[3], cp[3], q[3];
    const double p[3] = {0, 0, 0};
    sub(b, a, ab);
    sub(c, a, ac);
    sub(p, a, ap);
    // Evaluates a + v ab + w ac and returns its squared length, as the query point is the origin.
    auto at = [&](double v, double w) {
        for (int i = 0; i < 3; ++i)
            q[i] = a[i] + ab[i] * v + ac[i] * w;
        return dot(q, q);
    };
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return at(0, 0);
    sub(p, b, bp);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return at(1, 0);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return at(d1 / (d1 - d3), 0);
    sub(p, c, cp);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return at(0, 1);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return at(0, d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return at(1 - w, w);
    }
    const double den = 1 / (va + vb + vc);
    return at(vb * den, vc * den);
}

TEST(Gjk, DistanceAgreesWithBruteForceOverRandomPairs) {
    std::mt19937 rng(20261219);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (int pair = 0; pair < 200; ++pair) {
        std::vector<VuVec> pa, pb;
        // The counts step through all 36 pairings of one to six points: pair 8 gives 3 and 2.
        // Single points, segments and flat sets are thus covered as well as solid hulls.
        const int na = 1 + pair % 6, nb = 1 + (pair / 6) % 6;
        VuVec off = KovoVec(unit(rng), unit(rng), unit(rng), 0);
        // Rescales the offset to a length between about 2.2 and 8.2; the small term keeps the
        // division finite for a tiny offset.
        off = off * ((2.2f + 3 * (unit(rng) + 1)) / std::sqrt(KovoLengthSq(off) + 1e-6f));
        for (int i = 0; i < na; ++i)
            pa.push_back(KovoVec(unit(rng), unit(rng), unit(rng)));
        for (int i = 0; i < nb; ++i)
            pb.push_back(KovoVec(unit(rng), unit(rng), unit(rng)) + off);
        // The hull of all differences holds the nearest point of A - B on a
        // triangle, edge or point of differences.
        std::vector<std::array<double, 3>> m;
        for (const VuVec &a : pa)
            for (const VuVec &b : pb)
                m.push_back({double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z});
        double brute = 1e30;
        // Repeated indices bring in edges and single points as flattened triangles. With i == j
        // the edge formula can yield 0 / 0, and std::min keeps brute when its second argument is
        // NaN, so brute has to stay first. The same edge is measured properly where j == k.
        for (size_t i = 0; i < m.size(); ++i)
            for (size_t j = i; j < m.size(); ++j)
                for (size_t k = j; k < m.size(); ++k)
                    brute = std::min(brute, TriangleDist2(m[i].data(), m[j].data(), m[k].data()));
        Cloud a(pa), b(pb);
        VuVec qa, qb;
        KovoGjkSimplex.Empty();
        const float d2 = GjkClosestPoints(a, b, &qa, &qb, GJK_FLT_MAX);
        // Both results are squared, so their roots are compared. The line after checks that the
        // returned points really are that far apart.
        EXPECT_NEAR(std::sqrt(d2), std::sqrt(brute), 1e-4) << "pair " << pair;
        EXPECT_NEAR(std::sqrt(KovoLengthSq(qa - qb)), std::sqrt(brute), 1e-4) << "pair " << pair;
    }
}

// Boxes overlapping by random amounts: the true depth is the least overlap
// of the three axes. The polytope's ten vertices may stop it short of the
// true depth, never past it, and every overlap gets a contact.
TEST(Gjk, BoxOverlapsAlwaysMeetAndNeverDeeperThanTheyAre) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0, 1);
    int exact = 0;
    const int n = 400;
    for (int i = 0; i < n; ++i) {
        float ha[3], hb[3], d[3], truth = 1e9f;
        for (int k = 0; k < 3; ++k) {
            ha[k] = 0.3f + u(rng);
            hb[k] = 0.3f + u(rng);
            // The centre offset stays within 0.8 of the summed half extents, so each axis overlaps
            // by at least a fifth of that sum. For half extents of 0.5 each, the offset is at most
            // 0.8 and the overlap at least 0.2.
            d[k] = (ha[k] + hb[k]) * (u(rng) * 1.6f - 0.8f);
            truth = std::min(truth, ha[k] + hb[k] - std::fabs(d[k]));
        }
        BoxGeom a(ha[0], ha[1], ha[2]), b(hb[0], hb[1], hb[2]);
        VuMtx ma = At(0, 0, 0), mb = At(d[0], d[1], d[2]);
        a.SetTransform(&ma);
        b.SetTransform(&mb);
        VuVec pa, pb, normal;
        const float depth = GjkPenetration(a, b, &pa, &pb, &normal);
        ASSERT_NE(depth, -GJK_FLT_MAX) << "case " << i;
        EXPECT_LE(depth, truth + 1e-4f) << "case " << i;
        EXPECT_GT(depth, 0) << "case " << i;
        // Counts the cases that reach the true depth; more than 360 of the 400 must, which catches
        // a polytope that gives up too early too often.
        exact += std::fabs(depth - truth) < 1e-3f;
    }
    EXPECT_GT(exact, n * 9 / 10);
}

} // namespace
