/*
 * Checks the single-triangle queries: the stored normal, the closest point, the ray cast and the
 * sphere sweep. Tables of cases on one flat triangle pin down the return values and the outputs
 * written on failure. Random tests then compare rays and sweeps with Reference, which works from
 * barycentric weights and plain distances. TriangleSet builds matching pairs of tested triangles
 * and references and supplies repeatable random input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/TerrainTriangle.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::Ray;

// Preset for outputs, so a case can tell a value that was never written from one written by a
// failing call.
constexpr float kUnset = 12345;

void ExpectNear(const VuVec &got, const VuVec &want, const char *name, float tol = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tol) << name;
    EXPECT_NEAR(got.y, want.y, tol) << name;
    EXPECT_NEAR(got.z, want.z, tol) << name;
}

// The triangle (0, 0, 0), (4, 0, 0), (0, 4, 0), facing +z.
TerrainTriangle Floor() {
    TerrainTriangle t;
    t.Set(KovoVec(0, 0, 0), KovoVec(4, 0, 0), KovoVec(0, 4, 0));
    return t;
}

TEST(TerrainTriangle, SetKeepsTheCornersAndComputesTheUnitNormal) {
    TerrainTriangle t;
    // The normal follows (c1 - c0) x (c2 - c0): (0, 0, 2) x (0, 3, 0) = (-6, 0, 0), which
    // normalises to (-1, 0, 0). The corners keep their own w, while the normal's w is 1.
    t.Set(KovoVec(1, 0, 0, 7), KovoVec(1, 0, 2, 8), KovoVec(1, 3, 0, 9));
    ExpectNear(t.normal, KovoVec(-1, 0, 0), "normal");
    EXPECT_EQ(t.normal.w, 1.0f);
    EXPECT_EQ(t.c0.w, 7.0f);
    EXPECT_EQ(t.c1.w, 8.0f);
    EXPECT_EQ(t.c2.w, 9.0f);
}

TEST(TerrainTriangle, GetClosestPoint) {
    const TerrainTriangle t = Floor();
    // The result is the squared distance, so (6, -1, 1) against corner (4, 0, 0) gives 4 + 1 + 1 =
    // 6. Both sides of the face count.
    struct Case {
        const char *name;
        VuVec p, q;
        float distSq;
    } const cases[] = {
        {"above the face: its projection", {1, 1, 3, 1}, {1, 1, 0, 1}, 9},
        {"below the face", {1, 2, -2, 1}, {1, 2, 0, 1}, 4},
        {"beyond corner a", {-1, -2, 0, 1}, {0, 0, 0, 1}, 5},
        {"beyond corner b", {6, -1, 1, 1}, {4, 0, 0, 1}, 6},
        {"beyond edge bc", {3, 3, 0, 1}, {2, 2, 0, 1}, 2},
    };
    for (const Case &c : cases) {
        VuVec q;
        EXPECT_FLOAT_EQ(t.GetClosestPoint(c.p, &q), c.distSq) << c.name;
        ExpectNear(q, c.q, c.name);
    }
}

TEST(TerrainTriangle, RayCastWindowAndSides) {
    const TerrainTriangle t = Floor();
    const VuVec down = KovoVec(0, 0, -1), up = KovoVec(0, 0, 1);
    // The window from minAccept to maxAccept is closed at the top, so a hit at exactly 3 with a
    // maximum of 3 counts. A hit outside the window returns 0 but still writes its distance, so
    // the distance alone does not tell a caller that the ray hit.
    struct Case {
        const char *name;
        VuVec start, direction;
        float minAccept, maxAccept;
        uint32_t options;
        int want;
        float distance; // kUnset: not written
    } const cases[] = {
        {"front", {1, 1, 3, 1}, down, 0, 10, 0, 1, 3},
        {"front, front-only option", {1, 1, 3, 1}, down, 0, 10, TERRAINTRIANGLE_FRONT_ONLY, 1, 3},
        {"back, without options", {1, 1, -3, 1}, up, 0, 10, 0, 0, kUnset},
        {"beside", {5, 5, 3, 1}, down, 0, 10, 0, 0, kUnset},
        {"beyond the window", {1, 1, 3, 1}, down, 0, 2, 0, 0, 3},
        {"short of the window", {1, 1, 3, 1}, down, 4, 10, 0, 0, 3},
        {"exactly at the highest parameter", {1, 1, 3, 1}, down, 0, 3, 0, 1, 3},
        {"behind the start, open window",
         {1, 1, -2, 1},
         down,
         -KOVO_FLT_MAX,
         KOVO_FLT_MAX,
         0,
         1,
         -2},
        {"behind the start, game window", {1, 1, -2, 1}, down, 0, 10, 0, 0, -2},
    };
    for (const Case &c : cases) {
        KovoRay ray = Ray(c.start, c.direction, c.maxAccept);
        ray.minAccept = c.minAccept;
        KovoHit hit{};
        hit.distance = kUnset;
        EXPECT_EQ(t.RayCast(ray, hit, c.options), c.want) << c.name;
        EXPECT_FLOAT_EQ(hit.distance, c.distance) << c.name;
        if (c.want) {
            ExpectNear(hit.point, c.start + c.direction * c.distance, c.name);
            ExpectNear(hit.normal, t.normal, c.name);
            EXPECT_EQ(hit.normal.w, t.normal.w) << c.name;
        }
    }
    // The option reads the stored normal, not the corners' winding.
    TerrainTriangle flipped = t;
    flipped.normal = -t.normal;
    KovoHit hit{};
    const KovoRay ray = Ray(KovoVec(1, 1, 3), down, 10);
    EXPECT_EQ(flipped.RayCast(ray, hit, 0), 1);
    EXPECT_EQ(flipped.RayCast(ray, hit, TERRAINTRIANGLE_FRONT_ONLY), 0);
}

TEST(TerrainTriangle, SweepSphereByRegion) {
    const TerrainTriangle t = Floor();
    const VuVec down = KovoVec(0, 0, -1);
    // The offset (0.3, 0.4) is 0.5 long, so a sphere of radius 1 touches the corner with its
    // centre sqrt(1 - 0.25) = 0.866 above it, after travelling 4.134.
    const float corner = 5 - std::sqrt(0.75f); // 0.5 off the corner's vertical
    struct Case {
        const char *name;
        VuVec start, direction;
        float max;
        int want;
        // The return value alone is not a usable contact. A face contact ignores the maximum, a
        // corner contact beyond it returns 0 yet writes t, and a missed corner can return 1 with
        // -KOVO_FLT_MAX. Callers must therefore check t against both a lower and an upper limit.
        float t; // kUnset: not written
    } const cases[] = {
        {"face", {1, 1, 5, 1}, down, 100, 1, 4},
        {"face, beyond the maximum still counts", {1, 1, 5, 1}, down, 1, 1, 4},
        {"in front within the radius, over the face", {1, 1, 0.5f, 1}, down, 100, 1, 0},
        {"parallel, touching throughout", {1, 1, 0.5f, 1}, {1, 0, 0, 0}, 100, 0, kUnset},
        {"moving away", {1, 1, 0.5f, 1}, {0, 0, 1, 0}, 100, 0, kUnset},
        {"centre behind the plane", {1, 1, -0.5f, 1}, down, 100, 0, kUnset},
        {"corner a", {-0.3f, -0.4f, 5, 1}, down, 100, 1, corner},
        {"corner a beyond the maximum", {-0.3f, -0.4f, 5, 1}, down, 1, 0, corner},
        {"corner b", {4.3f, -0.4f, 5, 1}, down, 100, 1, corner},
        {"corner c", {-0.3f, 4.4f, 5, 1}, down, 100, 1, corner},
        {"edge ab", {2, -0.6f, 5, 1}, down, 100, 1, 4.2f},
        {"edge ac", {-0.6f, 2, 5, 1}, down, 100, 1, 4.2f},
        {"edge bc", {2.4f, 2.4f, 5, 1}, down, 100, 1, 5 - std::sqrt(0.68f)},
        {"corner b missed: the miss value passes", {7, 0, 5, 1}, down, 100, 1, -KOVO_FLT_MAX},
    };
    for (const Case &c : cases) {
        float got = kUnset;
        EXPECT_EQ(t.SweepSphere(Ray(c.start, c.direction, c.max, 1), &got), c.want) << c.name;
        EXPECT_NEAR(got, c.t, 1e-4f) << c.name;
    }
}

// Brute-force references over a small set of triangles.
struct Reference {
    // The corner order has to match n, since the tests take n as the front side.
    VuVec a, b, c, n; // n unit
    // Barycentric weights of p projected onto the plane.
    void Weights(const VuVec &p, float w[3]) const {
        // Offsets of p along n drop out of these products, so p need not lie in the plane. On the
        // triangle (0, 0), (4, 0), (0, 4) the point (1, 1) gives 8/16, 4/16 and the remainder
        // 0.25.
        VuVec raw = KovoCross(b - a, c - a);
        float area = KovoDot(raw, n);
        w[0] = KovoDot(KovoCross(b - p, c - p), n) / area;
        w[1] = KovoDot(KovoCross(c - p, a - p), n) / area;
        w[2] = 1 - w[0] - w[1];
    }
    static float SegmentDist(const VuVec &p, const VuVec &u, const VuVec &v) {
        VuVec e = v - u;
        float s = KovoDot(p - u, e) / KovoLengthSq(e);
        // Clamping keeps the foot of the perpendicular on the segment, so points past an end
        // measure to that end. The endpoints must differ, because s divides by the squared length.
        s = s < 0 ? 0 : s > 1 ? 1 : s;
        return std::sqrt(KovoLengthSq(p - (u + e * s)));
    }
    float Dist(const VuVec &p) const {
        float w[3];
        Weights(p, w);
        // If the projection falls inside, the plane distance is the answer; otherwise the nearest
        // point lies on an edge or corner, which the three segments cover.
        if (w[0] >= 0 && w[1] >= 0 && w[2] >= 0)
            return std::fabs(KovoDot(p - a, n));
        return std::fmin(SegmentDist(p, a, b),
                         std::fmin(SegmentDist(p, a, c), SegmentDist(p, b, c)));
    }
    // First t >= 0 at which the sphere touches, by the distance's convexity
    // along the path; -1 when it never does before tMax.
    float FirstContact(const VuVec &o, const VuVec &d, float r, float tMax) const {
        auto f = [&](float t) { return Dist(o + d * t) - r; };
        if (f(0) <= 0)
            return 0;
        float lo = 0, hi = tMax;
        // Each round drops a third of the interval, which closes in on the time of closest
        // approach. This works because a convex function has no second valley.
        for (int i = 0; i < 100; ++i) {
            float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (f(m1) < f(m2))
                hi = m2;
            else
                lo = m1;
        }
        float low = 0, high = lo;
        // If the sphere does not touch even at its closest, it never does.
        if (f(high) > 0)
            return -1;
        // The distance falls from 0 to the closest approach, so halving keeps f(low) > 0 and
        // f(high) <= 0 and converges on the first touch.
        for (int i = 0; i < 60; ++i) {
            float mid = (low + high) / 2;
            if (f(mid) > 0)
                low = mid;
            else
                high = mid;
        }
        return high;
    }
};

// Holds five triangles in varied positions, each as a tested object and as a reference. The
// generator is a member with a fixed seed, so each test starts from the same sequence.
class TriangleSet : public testing::Test {
  protected:
    void SetUp() override {
        const VuVec corners[][3] = {
            {{0, 0, 0, 1}, {4, 0, 0, 1}, {0, 4, 0, 1}},
            {{1, 1, -2, 1}, {5, 2, -1, 1}, {2, 5, -1.5f, 1}},
            {{-3, -1, 1, 1}, {-2, -2, 4, 1}, {-1, -4, 2, 1}},
            {{0, -3, -1, 1}, {-2, 1, 3, 1}, {3, -1, 2, 1}},
            {{-4, 2, -3, 1}, {-1, 5, -2, 1}, {-3, 4, 1, 1}},
        };
        for (int i = 0; i < kCount; ++i) {
            tri[i].Set(corners[i][0], corners[i][1], corners[i][2]);
            // The reference borrows the tested triangle's normal, so both agree on which side is
            // the front.
            ref[i] = {corners[i][0], corners[i][1], corners[i][2], tri[i].normal};
        }
    }
    VuVec RandomPoint() { return KovoVec(coord(rng), coord(rng), coord(rng)); }
    // Unit direction from o towards a point near a random triangle.
    VuVec DirectionNearATriangle(const VuVec &o) {
        const Reference &r = ref[std::uniform_int_distribution<int>{0, kCount - 1}(rng)];
        VuVec centre = (r.a + r.b + r.c) * (1.0f / 3);
        // Coordinates up to 6 shrink to offsets of at most 2.4 round the centroid, which gives a
        // mix of hits and near misses.
        VuVec d = centre + RandomPoint() * 0.4f - o;
        return d * (1 / std::sqrt(KovoLengthSq(d)));
    }
    // Every weight clear of 0 by the margin, or some weight below -margin.
    static bool Clear(const float w[3], float margin) {
        bool inside = w[0] > margin && w[1] > margin && w[2] > margin;
        bool outside = w[0] < -margin || w[1] < -margin || w[2] < -margin;
        return inside || outside;
    }
    static constexpr int kCount = 5;
    TerrainTriangle tri[kCount];
    Reference ref[kCount];
    std::mt19937 rng{20261219};
    std::uniform_real_distribution<float> coord{-6, 6};
};

TEST_F(TriangleSet, RandomRaysFindTheBruteForceNearestHit) {
    int compared = 0, hits = 0;
    for (int k = 0; k < 600; ++k) {
        const VuVec o = RandomPoint(), d = DirectionNearATriangle(o);
        const KovoRay ray = Ray(o, d, 20);
        int want = -1, got = -1;
        // Both searches start at the ray's maximum, so when neither finds a hit the distance
        // comparison still holds.
        float wantT = 20, gotT = 20;
        bool clear = true;
        for (int i = 0; i < kCount; ++i) {
            const Reference &r = ref[i];
            float dn = KovoDot(r.n, d);
            // Dividing by a tiny dn would make t meaningless, so a ray nearly parallel to a
            // triangle's plane is left out.
            if (std::fabs(dn) < 1e-3f) {
                clear = false;
                continue;
            }
            float t = KovoDot(r.a - o, r.n) / dn;
            float w[3];
            r.Weights(o + d * t, w);
            // One doubtful triangle rules out the whole ray, since it could change which hit is
            // nearest. Times close to 0 or 20 are doubtful too, as they sit on the limits of the
            // window.
            clear = clear && Clear(w, 1e-3f) && std::fabs(t) > 1e-3f && std::fabs(t - 20) > 1e-3f;
            // A negative dn means the ray meets the front side, matching the cast's behaviour
            // without options.
            if (dn < 0 && w[0] >= 0 && w[1] >= 0 && w[2] >= 0 && t >= 0 && t <= wantT) {
                want = i;
                wantT = t;
            }
            KovoHit hit{};
            if (tri[i].RayCast(ray, hit, 0) && hit.distance <= gotT) {
                got = i;
                gotT = hit.distance;
            }
        }
        if (!clear)
            continue;
        ++compared;
        hits += want >= 0;
        EXPECT_EQ(got, want) << "ray " << k;
        EXPECT_NEAR(gotT, wantT, 1e-3f) << "ray " << k;
    }
    // These counts guard against a test that skips nearly every ray or only compares misses.
    EXPECT_GT(compared, 400);
    EXPECT_GT(hits, 40);
}

// Over the face the sweep's plane time is the first contact; the reference
// finds it from distances alone.
TEST_F(TriangleSet, RandomSpheresOverTheFaceMatchTheBruteForceContact) {
    std::uniform_real_distribution<float> radius{0.2f, 1.5f};
    int faces = 0;
    for (int k = 0; k < 600; ++k) {
        const VuVec o = RandomPoint(), d = DirectionNearATriangle(o);
        const float r = radius(rng);
        for (int i = 0; i < kCount; ++i) {
            const Reference &tr = ref[i];
            float dn = KovoDot(tr.n, d), h = KovoDot(o - tr.a, tr.n);
            float got = kUnset;
            int result = tri[i].SweepSphere(Ray(o, d, 20, r), &got);
            // A sphere moving away or parallel, or one whose centre is behind the plane, must
            // return 0 even if it overlaps the triangle.
            if (dn >= -0.000001f || h < 0) {
                EXPECT_EQ(result, 0) << "sweep " << k << " triangle " << i;
                continue;
            }
            if (dn >= -1e-3f) // too grazing for the reference
                continue;
            // The centre has to come down from height h to r at a rate of -dn: h = 5, r = 1 and dn
            // = -1 give 4. A sphere already within r of the plane counts as touching at 0.
            float plane = h >= r ? (r - h) / dn : 0;
            float w[3];
            tr.Weights(o + d * plane, w);
            // Only contacts clearly inside the face are compared, because at edges and corners the
            // plane time is not the time of contact.
            if (!(w[0] > 1e-3f && w[1] > 1e-3f && w[2] > 1e-3f))
                continue;
            ++faces;
            EXPECT_EQ(result, 1) << "sweep " << k << " triangle " << i;
            EXPECT_NEAR(got, plane, 1e-4f) << "sweep " << k << " triangle " << i;
            // The looser tolerance allows for rounding in the reference's search, which finds the
            // time from distances alone.
            EXPECT_NEAR(got, tr.FirstContact(o, d, r, 40), 2e-3f)
                << "sweep " << k << " triangle " << i;
        }
    }
    EXPECT_GT(faces, 50);
}

} // namespace
