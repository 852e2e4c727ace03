/*
 * Checks a triangle mesh collider built from a cube standing over a floor: its extents and bounds,
 * its ray casts, its ellipsoid sweeps and its debug drawing. Fixture supplies the vertex and index
 * arrays, and Mesh hands them to a pool-allocated MeshGeom together with a matrix that tests
 * change in place. The ellipsoid tests reason in a space where y is divided by the ray's
 * heightScale, which turns the ellipsoid into a sphere. The last test compares casts on the whole
 * mesh with a loop over single TerrainTriangle objects.
 */
#include "gameapi/KovoSDK/Geoms/MeshGeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/TerrainTriangle.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::ExpectVec;
using kovotest::Ray;

constexpr int kVerts = 12;
constexpr int kTris = 14;

// The cube [-1, 1]^3 with its front faces outwards, and below it the floor
// y = -2 over x in [-3, 3], z in [-4, 4] facing up.
struct Fixture {
    // Corners 0 to 7 belong to the cube and 8 to 11 to the floor. The mesh points at these arrays
    // instead of copying them, so they must outlive it.
    VuVec v[kVerts];
    uint16_t idx[3 * kTris];
    Fixture() {
        // Bits 0, 1 and 2 of i choose the signs of x, y and z, so vertex 5 is (1, -1, 1). The odd
        // w of 77 must not leak into results: placed corners and extents are expected to have w =
        // 1.
        for (int i = 0; i < 8; ++i)
            v[i] = KovoVec(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1, 77);
        v[8] = KovoVec(-3, -2, -4);
        v[9] = KovoVec(3, -2, -4);
        v[10] = KovoVec(3, -2, 4);
        v[11] = KovoVec(-3, -2, 4);
        // Each row walks round one face, but not in a consistent winding; the loop below puts that
        // right for each triangle.
        static const uint16_t quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        int n = 0;
        for (const auto &q : quads) {
            const uint16_t t[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
            for (const auto &k : t) {
                const VuVec a = v[k[0]], b = v[k[1]], c = v[k[2]];
                // The cube is centred on the origin, so a + b + c points out of the face and its
                // sign against the front normal tells the winding. For 0, 1, 3 the cross product
                // is (0, 0, -4) and the sum (1, -1, -3), which gives 12, so the order stays; a
                // negative result swaps the last two corners.
                const bool out = KovoDot(KovoCross(c - a, b - a), a + b + c) > 0;
                idx[n++] = k[0];
                idx[n++] = out ? k[1] : k[2];
                idx[n++] = out ? k[2] : k[1];
            }
        }
        // Front towards (c - a) x (b - a) = +y.
        const uint16_t floor[6] = {8, 9, 10, 8, 10, 11};
        // The floor becomes triangles 12 and 13, starting at index 36, which other tests rely on.
        for (uint16_t k : floor)
            idx[n++] = k;
    }
};

class Mesh : public kovotest::PoolTest {
  protected:
    void SetUp() override {
        PoolTest::SetUp();
        // The mesh comes from the class pool that PoolTest sets up, so it is created after the
        // base SetUp and deleted before the base TearDown.
        mesh_ = new MeshGeom(kVerts, f_.v, kTris, f_.idx);
        m_ = kovotest::At(0, 0, 0);
        // The mesh keeps the address of m_, so QuarterTurn and Tilt take effect without another
        // SetTransform call.
        mesh_->SetTransform(&m_);
    }
    void TearDown() override {
        delete mesh_;
        PoolTest::TearDown();
    }
    void QuarterTurn() { // about y, then moved to (10, 0, 0)
        // Points are row vectors here: (x, y, z) goes to (10 + z, y, -x), the formula the corner
        // test checks against.
        m_ = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {10, 0, 0, 1}}};
    }
    void Tilt() { // a general rotation about y then x, moved to (1, 2, 3)
        const float a = 0.7f, b = -0.4f, ca = std::cos(a), sa = std::sin(a), cb = std::cos(b),
                    sb = std::sin(b);
        m_ = {
            {{ca, sa * sb, -sa * cb, 0}, {0, cb, sb, 0}, {sa, -ca * sb, ca * cb, 0}, {1, 2, 3, 1}}};
    }
    static KovoRay Sweep(const VuVec &s, const VuVec &d, float radius, float scale,
                         float max = 100) {
        KovoRay r = Ray(s, d, max, radius);
        // The vertical radius is radius times scale, so 0.5 with scale 2 makes an ellipsoid 1 high
        // above its centre.
        r.heightScale = scale;
        return r;
    }
    Fixture f_;
    MeshGeom *mesh_ = nullptr;
    VuMtx m_;
};

TEST_F(Mesh, ConstructionStoresTheArraysAndExtents) {
    MeshGeom plain;
    EXPECT_EQ(plain.GetType(), GEOM_MESH);
    EXPECT_FALSE(plain.IsConvex());
    EXPECT_EQ(mesh_->GetType(), GEOM_MESH);
    EXPECT_EQ(mesh_->vertexCount, kVerts);
    EXPECT_EQ(mesh_->triangleCount, kTris);
    EXPECT_EQ(mesh_->vertices, f_.v);
    EXPECT_EQ(mesh_->indices, f_.idx);
    // Extents hold the largest absolute coordinate on each axis over the vertices, so the floor
    // decides x and z, and its y of -2 counts as 2.
    ExpectVec(mesh_->extents, 3, 2, 4);
    EXPECT_EQ(mesh_->extents.w, 1);
    // Only the cube: the floor's reach is gone; negative corners count by size.
    mesh_->Set(8, f_.v, 12, f_.idx);
    ExpectVec(mesh_->extents, 1, 1, 1);
    // With no vertices the extents fall back to zero instead of keeping the previous values.
    mesh_->Set(0, f_.v, 0, f_.idx);
    ExpectVec(mesh_->extents, 0, 0, 0);
}

TEST_F(Mesh, DeleteGivesTheBlockBackToItsClass) {
    MeshGeom *m = new MeshGeom(kVerts, f_.v, kTris, f_.idx);
    delete m;
    MeshGeom *again = new MeshGeom(kVerts, f_.v, kTris, f_.idx);
    // The freed block is the next one handed out, so the same address shows that delete returned
    // it to the pool.
    EXPECT_EQ(again, m);
    delete again;
}

TEST_F(Mesh, TrianglesAreItsCornersPlacedByTheTransform) {
    QuarterTurn();
    for (int i = 0; i < kTris; ++i) {
        VuVec a, b, c;
        mesh_->GetTriangle(i, &a, &b, &c);
        const VuVec *want[3] = {&a, &b, &c};
        for (int k = 0; k < 3; ++k) {
            const VuVec &p = f_.v[f_.idx[3 * i + k]];
            ExpectVec(*want[k], 10 + p.z, p.y, -p.x);
            EXPECT_EQ(want[k]->w, 1);
        }
    }
}

TEST_F(Mesh, BoundsFollowTheTurnedAxes) {
    VuVec lo, hi;
    mesh_->GetAABB(&lo, &hi);
    ExpectVec(lo, -3, -2, -4);
    ExpectVec(hi, 3, 2, 4);
    QuarterTurn();
    mesh_->GetAABB(&lo, &hi);
    // The half extents (3, 2, 4) turn into (4, 2, 3) around (10, 0, 0), hence x from 6 to 14 and z
    // from -3 to 3.
    ExpectVec(lo, 6, -2, -3);
    ExpectVec(hi, 14, 2, 3);
    mesh_->UpdateBounds(); // no collider: nothing to move
}

TEST_F(Mesh, InvertedBoundsAreFatal) {
    // A negative extent puts the lower bound above the upper one. Trapped catches the fatal report
    // so that its count and text can be checked.
    mesh_->extents.y = -1;
    VuVec lo, hi;
    const kovotest::Report r = kovotest::Trapped([&] { mesh_->GetAABB(&lo, &hi); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(kovotest::Has(r.text, "MeshGeom")) << r.text;
    EXPECT_TRUE(kovotest::Has(r.text, "Extents(3.000000,-1.000000,4.000000)")) << r.text;
    EXPECT_TRUE(kovotest::Has(r.text, "Rad(3.000000,-1.000000,4.000000)")) << r.text;
}

// Hits must lie strictly below the maximum: a face 9 away is missed with a maximum of 9 and found
// with 9.001. Back faces never count, so a ray from inside the cube or from under the floor finds
// nothing.
TEST_F(Mesh, RayCases) {
    struct Case {
        const char *name;
        VuVec start, dir;
        float max;
        int got;
        float t;
        VuVec normalDir; // unit
    } cases[] = {
        {"down onto the top", {0.5f, 10, 0.25f, 1}, {0, -1, 0, 0}, 100, 1, 9, {0, 1, 0, 0}},
        {"at the side", {10, 0.5f, 0, 1}, {-1, 0, 0, 0}, 100, 1, 9, {1, 0, 0, 0}},
        {"exactly at the maximum", {0.5f, 10, 0.25f, 1}, {0, -1, 0, 0}, 9, 0, 0, {}},
        {"just beyond", {0.5f, 10, 0.25f, 1}, {0, -1, 0, 0}, 9.001f, 1, 9, {0, 1, 0, 0}},
        {"past the cube onto the floor", {2, 10, 0, 1}, {0, -1, 0, 0}, 100, 1, 12, {0, 1, 0, 0}},
        {"from inside: only back faces", {0, 0.2f, 0.1f, 1}, {0, 1, 0, 0}, 100, 0, 0, {}},
        {"from under the floor", {2, -5, 0, 1}, {0, 1, 0, 0}, 100, 0, 0, {}},
        {"behind the start", {0.5f, 10, 0.25f, 1}, {0, 1, 0, 0}, 100, 0, 0, {}},
        {"in the top's plane from inside", {0.3f, 1, 0.2f, 1}, {1, 0, 0, 0}, 100, 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KovoHit hit{};
        // Marker values show what a cast leaves alone: distance on a miss, and point even on a hit
        // with KOVORAY_POINT set.
        hit.distance = 555;
        hit.point = KovoVec(7, 7, 7);
        ASSERT_EQ(mesh_->RayCast(Ray(c.start, c.dir, c.max), hit, KOVORAY_POINT), c.got);
        ExpectVec(hit.point, 7, 7, 7); // never written
        if (!c.got) {
            EXPECT_EQ(hit.distance, 555);
            continue;
        }
        EXPECT_FLOAT_EQ(hit.distance, c.t);
        EXPECT_EQ(hit.normal.w, 1);
        // The ray normal is not promised to be unit length, so only its direction is compared,
        // after checking that it can be divided by its length.
        const float len = std::sqrt(KovoLengthSq(hit.normal));
        EXPECT_GT(len, 0);
        ExpectVec(hit.normal * (1 / len), c.normalDir.x, c.normalDir.y, c.normalDir.z);
    }
}

TEST_F(Mesh, RayNormalIsTurnedIntoTheWorld) {
    QuarterTurn();
    // The mesh's +x side faces world -z after the quarter turn.
    KovoHit hit{};
    // The face x = 1 lies at world z = -1 after the turn, so a start at z = -8 travels 7.
    ASSERT_EQ(mesh_->RayCast(Ray(KovoVec(10.2f, 0.3f, -8), KovoVec(0, 0, 1, 0)), hit, 0), 1);
    EXPECT_FLOAT_EQ(hit.distance, 7);
    EXPECT_LT(hit.normal.z, 0);
    EXPECT_FLOAT_EQ(hit.normal.x, 0);
    EXPECT_FLOAT_EQ(hit.normal.y, 0);
}

TEST_F(Mesh, KeepsTheBaseAnswers) {
    Geom base;
    KovoHit hit{};
    // A sphere dropped straight at the cube still reports nothing, because the mesh leaves
    // SphereCast to the base; Clone, GetClosestPoint and GetVolume are inherited in the same way.
    EXPECT_EQ(mesh_->SphereCast(Ray(KovoVec(0, 10, 0), KovoVec(0, -1, 0, 0), 100, 1), hit, 1), 0);
    EXPECT_EQ(mesh_->Clone(), nullptr);
    VuVec q;
    EXPECT_EQ(mesh_->GetClosestPoint(KovoVec(0, 0, 0), &q, 10),
              base.GetClosestPoint(KovoVec(0, 0, 0), &q, 10));
    EXPECT_EQ(mesh_->GetVolume(), base.GetVolume());
}

TEST_F(Mesh, EllipsoidLandsOnAFace) {
    // Radius 0.5, vertical radius 1: the centre stops 1 above the top face.
    const KovoRay r = Sweep(KovoVec(0.2f, 5, -0.3f), KovoVec(0, -1, 0, 0), 0.5f, 2);
    KovoHit a{}, b{};
    // Nonzero presets show that a hit clears surface and flags. Both records start with equal
    // bytes, which lets memcmp compare the two entry points bit for bit.
    a.surface = b.surface = 9;
    a.flags = b.flags = 9;
    ASSERT_EQ(mesh_->EllipseCast(r, a, 0), 1);
    ASSERT_EQ(mesh_->EllipseCastEx(r, b, 0), 1);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_FLOAT_EQ(a.distance, 3);
    ExpectVec(a.point, 0.2f, 1, -0.3f);
    EXPECT_NEAR(a.normal.x, 0, 1e-6);
    EXPECT_FLOAT_EQ(a.normal.y, 1);
    EXPECT_NEAR(a.normal.z, 0, 1e-6);
    EXPECT_EQ(a.surface, 0);
    EXPECT_EQ(a.flags, 0);
    // Not within reach; moving away; no height.
    EXPECT_EQ(mesh_->EllipseCast(Sweep(r.start, r.direction, 0.5f, 2, 2.5f), a, 0), 0);
    EXPECT_EQ(mesh_->EllipseCast(Sweep(r.start, KovoVec(0, 1, 0, 0), 0.5f, 2), a, 0), 0);
    EXPECT_EQ(mesh_->EllipseCast(Sweep(r.start, r.direction, 0.5f, 0), a, 0), 0);
}

TEST_F(Mesh, EllipsoidMeetingACornerReportsTheCorner) {
    // In the space with y halved the sphere of radius 0.5 runs head-on at
    // the top corner (1, 0.5, 1) along (-1, -1, -1) from 3 away.
    const float k = 3 / std::sqrt(3.0f), n = 1 / std::sqrt(6.0f);
    const VuVec start = KovoVec(1 + k, (0.5f + k) * 2, 1 + k);
    const VuVec dir = KovoVec(-n, -2 * n, -n, 0);
    KovoHit a{}, b{};
    ASSERT_EQ(mesh_->EllipseCast(Sweep(start, dir, 0.5f, 2), a, 0), 1);
    ASSERT_EQ(mesh_->EllipseCastEx(Sweep(start, dir, 0.5f, 2), b, 0), 1);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // Scaled speed 1 / sqrt(2): 2.5 of scaled path.
    EXPECT_NEAR(a.distance, 2.5f * std::sqrt(2.0f), 1e-4);
    EXPECT_NEAR(a.point.x, 1, 1e-5);
    EXPECT_NEAR(a.point.y, 1, 1e-5);
    EXPECT_NEAR(a.point.z, 1, 1e-5);
    // (1, 1, 1) with the vertical scale undone, unit length.
    EXPECT_NEAR(a.normal.x, 2 / 3.0f, 1e-4);
    EXPECT_NEAR(a.normal.y, 1 / 3.0f, 1e-4);
    EXPECT_NEAR(a.normal.z, 2 / 3.0f, 1e-4);
}

TEST_F(Mesh, EllipsoidMeetingAnEdgeReportsItsNearestPoint) {
    const float h = 1 / std::sqrt(2.0f);
    KovoHit hit{};
    ASSERT_EQ(
        mesh_->EllipseCast(Sweep(KovoVec(4, 0.4f, 4), KovoVec(-h, 0, -h, 0), 0.5f, 2), hit, 0), 1);
    // The path is horizontal, so scaling y does not change its speed. The start is 3 * sqrt(2)
    // from the vertical edge at x = z = 1, and the sphere stops one radius short of it.
    EXPECT_NEAR(hit.distance, 3 * std::sqrt(2.0f) - 0.5f, 1e-4);
    ExpectVec(hit.point, 1, 0.4f, 1);
    EXPECT_NEAR(hit.normal.x, h, 1e-5);
    EXPECT_NEAR(hit.normal.y, 0, 1e-5);
    EXPECT_NEAR(hit.normal.z, h, 1e-5);
}

TEST_F(Mesh, EllipsoidStartingInTouchHitsAtOnce) {
    // One floor triangle; the centre 0.6 above it, the vertical radius 1.
    mesh_->Set(kVerts, f_.v, 1, f_.idx + 36);
    const VuVec down = KovoVec(0, -1, 0, 0);
    KovoHit hit{};
    ASSERT_EQ(mesh_->EllipseCast(Sweep(KovoVec(1, -1.4f, -1), down, 0.5f, 2), hit, 0), 1);
    EXPECT_EQ(hit.distance, 0);
    ExpectVec(hit.point, 1, -2, -1);
    ExpectVec(hit.normal, 0, 1, 0);
    // A centre on the triangle itself gets the triangle's normal.
    ASSERT_EQ(mesh_->EllipseCast(Sweep(KovoVec(1, -2, -1), down, 0.5f, 2), hit, 0), 1);
    EXPECT_EQ(hit.distance, 0);
    ExpectVec(hit.point, 1, -2, -1);
    ExpectVec(hit.normal, 0, 1, 0);
}

TEST_F(Mesh, EllipsoidStartingInsideReportsItThroughTheDistance) {
    // Over the cube's top, 0.6 above it: a neighbouring triangle's edge
    // may answer a contact behind the start, but never one before -radius.
    const KovoRay r = Sweep(KovoVec(0.1f, 1.6f, 0), KovoVec(0, -1, 0, 0), 0.5f, 2);
    KovoHit hit{};
    // Tracking only ever lowers this value, so it has to start at the largest one.
    hit.closestDistSq = KOVO_FLT_MAX;
    ASSERT_EQ(mesh_->EllipseCast(r, hit, KOVORAY_TRACK_NEAREST), 1);
    EXPECT_LE(hit.distance, 0);
    EXPECT_GT(hit.distance, -0.5f);
    EXPECT_NEAR(KovoLengthSq(hit.normal), 1, 1e-5);
    // The nearest point is kept in the scaled space: 0.3 below the centre.
    EXPECT_NEAR(hit.closestDistSq, 0.09f, 1e-5);
    EXPECT_NEAR(hit.closestPoint.x, 0.1f, 1e-6);
    EXPECT_NEAR(hit.closestPoint.y, 0.5f, 1e-6);
    EXPECT_NEAR(hit.closestPoint.z, 0, 1e-6);
}

TEST_F(Mesh, TracksTheNearestPointOnlyWhenAsked) {
    const KovoRay r = Sweep(KovoVec(0, 5, 0), KovoVec(1, 0, 0, 0), 0.5f, 2, 1);
    KovoHit hit{};
    hit.closestDistSq = 100;
    EXPECT_EQ(mesh_->EllipseCast(r, hit, 0), 0);
    EXPECT_EQ(hit.closestDistSq, 100);
    // A cast that misses still updates the nearest point when the option is set, so callers can
    // use it after a return of 0.
    EXPECT_EQ(mesh_->EllipseCast(r, hit, KOVORAY_TRACK_NEAREST), 0);
    // The top face at scaled height 0.5 under the scaled start (0, 2.5, 0).
    EXPECT_FLOAT_EQ(hit.closestDistSq, 4);
    ExpectVec(hit.closestPoint, 0, 0.5f, 0);
    // A stored distance smaller than the 4 found here is kept, so one record can gather the
    // nearest point over several casts.
    hit.closestDistSq = 1;
    EXPECT_EQ(mesh_->EllipseCast(r, hit, KOVORAY_TRACK_NEAREST), 0);
    EXPECT_EQ(hit.closestDistSq, 1);
}

TEST_F(Mesh, DebugDrawShowsEveryTriangleAndItsNormal) {
    kovotest::DrawRecorder rec;
    QuarterTurn();
    mesh_->DebugDraw();
    ASSERT_EQ(rec.Count(kovotest::Drawn::kTriangle), kTris);
    ASSERT_EQ(rec.Count(kovotest::Drawn::kLine), kTris);
    for (int i = 0; i < kTris; ++i) {
        // The mesh emits each triangle followed by its normal line, so the records of triangle i
        // sit at 2i and 2i + 1.
        const kovotest::Drawn &t = rec.items()[2 * i];
        const kovotest::Drawn &l = rec.items()[2 * i + 1];
        VuVec a, b, c;
        mesh_->GetTriangle(i, &a, &b, &c);
        ASSERT_EQ(t.kind, kovotest::Drawn::kTriangle);
        EXPECT_EQ(t.colour, 0xFFFFFFFFu);
        ExpectVec(t.a, a.x, a.y, a.z);
        ExpectVec(t.c, c.x, c.y, c.z);
        ASSERT_EQ(l.kind, kovotest::Drawn::kLine);
        EXPECT_EQ(l.colour, 0xFFFF0000u);
        // The normal line starts at the centroid and runs one unit towards the front side.
        const VuVec g = (a + b + c) * (1 / 3.0f);
        EXPECT_NEAR(l.a.x, g.x, 1e-5);
        EXPECT_NEAR(l.a.y, g.y, 1e-5);
        const VuVec n = l.b - l.a;
        EXPECT_NEAR(KovoLengthSq(n), 1, 1e-5);
        EXPECT_GT(KovoDot(n, KovoCross(c - a, b - a)), 0);
    }
}

// Every triangle tested on its own in world space, nearest accepted hit.
TEST_F(Mesh, RandomCastsMatchEveryTriangleTestedAlone) {
    Tilt();
    std::mt19937 gen(1234);
    std::uniform_real_distribution<float> u(-1, 1);
    // Both counters are checked at the end, so the test cannot pass merely because the casts all
    // missed.
    int rayHits = 0, sweepHits = 0;
    for (int n = 0; n < 300; ++n) {
        SCOPED_TRACE(n);
        const VuVec s = KovoVec(1 + 6 * u(gen), 2 + 6 * u(gen), 3 + 6 * u(gen));
        VuVec d;
        // Directions that are too short are drawn again, since the next step divides by their
        // length.
        do // every other one aimed near the mesh
            d = n % 2 ? KovoVec(u(gen), u(gen), u(gen), 0)
                      : KovoVec(1 + 2 * u(gen), 2 + 2 * u(gen), 3 + 2 * u(gen), 0) - s;
        while (KovoLengthSq(d) < 0.05f);
        d = d * (1 / std::sqrt(KovoLengthSq(d)));
        d.w = 0;
        const float max = 4 + 8 * (u(gen) + 1);
        const float radius = 0.2f + 0.3f * (u(gen) + 1), scale = 1.5f;

        float bestRay = max, bestSweep = max;
        bool sweepFound = false;
        for (int i = 0; i < kTris; ++i) {
            VuVec a, b, c;
            mesh_->GetTriangle(i, &a, &b, &c);
            TerrainTriangle tri;
            // TerrainTriangle takes its front from (c1 - c0) x (c2 - c0), the opposite of the
            // mesh's winding, so the corners go in reversed.
            tri.Set(c, b, a);
            KovoRay ray = Ray(s, d, max);
            KovoHit h{};
            if (tri.RayCast(ray, h, 0) && h.distance < bestRay)
                bestRay = h.distance;
            // Only y is divided by the scale, for the corners, the start and the direction alike.
            // The direction is not normalised again, so t stays comparable with the distance the
            // mesh returns.
            const float inv = 1 / scale;
            tri.Set(KovoVec(c.x, c.y * inv, c.z), KovoVec(b.x, b.y * inv, b.z),
                    KovoVec(a.x, a.y * inv, a.z));
            KovoRay sw = Sweep(KovoVec(s.x, s.y * inv, s.z), KovoVec(d.x, d.y * inv, d.z, 0),
                               radius, scale, max);
            float t;
            // SweepSphere can return 1 with a time beyond the maximum or with -KOVO_FLT_MAX for a
            // miss, so the caller has to apply both limits. The lower one is open at -radius.
            if (tri.SweepSphere(sw, &t) && -radius < t && t <= bestSweep) {
                bestSweep = t;
                sweepFound = true;
            }
        }
        KovoHit hit{};
        const int got = mesh_->RayCast(Ray(s, d, max), hit, 0);
        ASSERT_EQ(got, bestRay < max);
        if (got) {
            ++rayHits;
            EXPECT_NEAR(hit.distance, bestRay, 1e-4);
        }
        KovoHit sh{};
        const KovoRay sweep = Sweep(s, d, radius, scale, max);
        ASSERT_EQ(mesh_->EllipseCast(sweep, sh, 0), sweepFound);
        if (!sweepFound)
            continue;
        ++sweepHits;
        // Exact equality holds the mesh to the same float result as the single-triangle sweep, not
        // just a close one.
        EXPECT_EQ(sh.distance, bestSweep);
        EXPECT_NEAR(KovoLengthSq(sh.normal), 1, 1e-4);
        // The point lies on one of the triangles (checked in the scaled space).
        const float inv = 1 / scale;
        const VuVec p = KovoVec(sh.point.x, sh.point.y * inv, sh.point.z);
        float nearest = KOVO_FLT_MAX;
        for (int i = 0; i < kTris; ++i) {
            VuVec a, b, c, q;
            mesh_->GetTriangle(i, &a, &b, &c);
            TerrainTriangle tri;
            tri.Set(KovoVec(c.x, c.y * inv, c.z), KovoVec(b.x, b.y * inv, b.z),
                    KovoVec(a.x, a.y * inv, a.z));
            // GetClosestPoint returns a squared distance, so the limit below allows an offset of
            // about 1e-4.
            nearest = std::fmin(nearest, tri.GetClosestPoint(p, &q));
        }
        EXPECT_LT(nearest, 1e-8f);
    }
    EXPECT_GT(rayHits, 30);
    EXPECT_GT(sweepHits, 30);
}

} // namespace
