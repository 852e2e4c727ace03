// The terrain shape's ray, sphere and ellipsoid casts over images from the
// terrain writer: the sample ground and a random height field checked
// against every triangle tested in turn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "gameapi/KovoSDK/Toolkit/KovoIntersect.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "kdtfile.h"
#include "tests/gameapi/KovoSDK/kdterrain_fixture.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using zotools::KdtFace;
using zotools::KdtImage;
using zotools::KdtOptions;

using Loaded = kovotest::LoadedTerrain;

// Checks the terrain's cast results against hand-worked tables and against plain loops over
// triangles. A test normalises its direction into a KovoRay, calls a cast on the fixture's terrain
// and compares the KovoHit. The fixture starts with the sample ground, and a test can load other
// faces in its place. The reference triangles come straight from the leaf ranges, under the skip
// mask in force at that moment, so the mask must be set before they are gathered. The sweep
// references are first narrowed to the triangles near the swept path.
KovoRay Ray(VuVec start, VuVec dir, float max, float radius = 0, float heightScale = 1) {
    KovoRay r{};
    r.start = start;
    const float len = std::sqrt(KovoLengthSq(dir));
    // With a unit direction, maxDistance and the hit distances are lengths in the caller's space:
    // (3, -4, 0) becomes (0.6, -0.8, 0), which falls from y 4 to the floor after 5. A zero
    // direction is passed on as it is, to avoid dividing by zero.
    r.direction = len > 0 ? dir * (1.0f / len) : dir;
    r.direction.w = 0;
    r.maxDistance = max;
    r.minAccept = 0;
    r.maxAccept = max;
    r.radius = radius;
    r.heightScale = heightScale;
    return r;
}

// A bumpy ground of n by n cells, each cell two triangles.
std::vector<KdtFace> HeightField(int n, float cell, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> h(-1.0f, 1.0f);
    // Corner heights are shared by neighbouring cells, so the ground has no gaps: n 12 gives 169
    // heights for 144 cells and 288 triangles.
    std::vector<float> y(size_t((n + 1) * (n + 1)));
    for (float &v : y)
        v = h(rng);
    // i runs along x and j along z, stored row by row: with n 12, at(2, 1) reads y[15].
    auto at = [&](int i, int j) -> std::array<float, 3> {
        return {i * cell, y[size_t(j * (n + 1) + i)], j * cell};
    };
    std::vector<KdtFace> out;
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            // The two triangles share the diagonal from (i + 1, j) to (i, j + 1). Their fourth
            // corner stays empty, which makes them triangles and not quads.
            KdtFace a, b;
            // Wound so that their normals point up.
            a.corners = {at(i, j), at(i + 1, j), at(i, j + 1), {}};
            b.corners = {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), {}};
            a.surface = b.surface = uint8_t(1 + (i + j) % 7);
            // One flag bit out of 1, 2, 4 and 8 for each cell, so a one-bit skip mask punches
            // holes in the ground: (0, 3) gets 8. Over 12 by 12 cells, mask 8 hides 36 cells.
            a.flags = b.flags = uint16_t(1u << ((i * 3 + j) % 4));
            out.push_back(a);
            out.push_back(b);
        }
    return out;
}

// Holds one loaded terrain, the sample ground unless a test calls Load again, and gathers its
// triangles without using the tree.
class KdTerrainCastTest : public kovotest::PoolTest {
  protected:
    void Load(const std::vector<KdtFace> &faces, size_t leafFaces = 2) {
        KdtOptions o;
        o.leafFaces = leafFaces;
        // The faces go through the writer and the loader, so the casts run on a relocated image
        // and not on the input faces. The data is null if the loader refuses the block.
        loaded_ = std::make_unique<Loaded>(zotools::WriteKdTerrain(faces, o));
        ASSERT_NE(loaded_->data, nullptr);
        terrain_ = std::make_unique<KdTerrain>(loaded_->data);
    }
    void SetUp() override {
        PoolTest::SetUp();
        Load(zotools::KdtSampleFaces());
    }
    // The visible triangles whose own box meets the box, in face order.
    std::vector<TerrainTriangle> TrianglesIn(const VuVec &lo, const VuVec &hi) const {
        std::vector<TerrainTriangle> out;
        for (const TerrainTriangle &t : AllTriangles()) {
            // The limits are inclusive, so a triangle that merely touches the box counts. A flat
            // floor triangle, with y from 0 to 0, still meets a box whose lowest y is 0.
            const VuVec mn = KovoMin(KovoMin(t.c0, t.c1), t.c2);
            const VuVec mx = KovoMax(KovoMax(t.c0, t.c1), t.c2);
            if (mn.x <= hi.x && lo.x <= mx.x && mn.y <= hi.y && lo.y <= mx.y && mn.z <= hi.z &&
                lo.z <= mx.z)
                out.push_back(t);
        }
        return out;
    }
    // Every visible triangle of the terrain in face order.
    std::vector<TerrainTriangle> AllTriangles() const {
        std::vector<TerrainTriangle> out;
        const KdTerrain &t = *terrain_;
        // Reads the leaves' face ranges in storage order and leaves the nodes alone, so a wrong
        // turn in the tree walk cannot hide in the reference as well.
        for (int32_t l = 0; l < t.leafCount; l++)
            for (uint32_t f = t.leaves[l].firstFace;
                 f < t.leaves[l].firstFace + t.leaves[l].faceCount; f++) {
                // The result reflects the mask at the time of the call; after SetSkipMask the list
                // has to be gathered again.
                if (t.faces[f].flags & t.skipMask)
                    continue;
                // A quad gives two records, side 0 and side 1, and a triangle gives one.
                for (int s = 0; s <= (t.faces[f].IsQuad() ? 1 : 0); s++) {
                    out.emplace_back();
                    t.FillTriangle(t.faces[f], s, &out.back());
                }
            }
        return out;
    }
    // Declared before terrain_, which is built on its data: members are destroyed in reverse
    // order, so the terrain goes first.
    std::unique_ptr<Loaded> loaded_;
    std::unique_ptr<KdTerrain> terrain_;
};

// One ray and its expected answer. In a row with got 0 the distance is the ray's own limit, and
// the surface and flags are not compared.
struct RayCase {
    const char *name;
    VuVec start, dir;
    float max;
    uint16_t skip;
    int got;
    float distance;
    uint16_t surface, flags;
};

// The rows fix the rules of a ray hit: faces answer from their front side alone, a mask hides a
// face if it shares a flag bit with it, and the limit itself is out of reach. Mask 6 keeps the
// floor because the floor's flags are 0.
TEST_F(KdTerrainCastTest, RayTable) {
    const RayCase cases[] = {
        {"down onto the floor", KovoVec(3, 5, 3), KovoVec(0, -1, 0), 100, 0, 1, 5, 1, 0},
        {"down onto another quad", KovoVec(-7, 2, 4), KovoVec(0, -1, 0), 100, 0, 1, 2, 1, 0},
        {"slanted onto the floor", KovoVec(0, 4, 0), KovoVec(3, -4, 0), 100, 0, 1, 5, 1, 0},
        {"into the wall", KovoVec(5, 2, 0), KovoVec(1, 0, 0), 100, 0, 1, 5, 2, 2},
        {"wall under the skip mask", KovoVec(5, 2, 0), KovoVec(1, 0, 0), 100, 2, 0, 100, 0, 0},
        {"floor under an unrelated mask", KovoVec(3, 5, 3), KovoVec(0, -1, 0), 100, 6, 1, 5, 1, 0},
        {"wall from behind", KovoVec(15, 2, 0), KovoVec(-1, 0, 0), 100, 0, 0, 100, 0, 0},
        {"floor from below", KovoVec(3, -5, 3), KovoVec(0, 1, 0), 100, 0, 0, 100, 0, 0},
        {"short of the floor", KovoVec(3, 5, 3), KovoVec(0, -1, 0), 4, 0, 0, 4, 0, 0},
        // The face's flat box is entered exactly at the limit: not below it.
        {"floor exactly at the limit", KovoVec(3, 5, 3), KovoVec(0, -1, 0), 5, 0, 0, 5, 0, 0},
        {"no length", KovoVec(3, 0, 3), KovoVec(0, -1, 0), 0, 0, 0, 0, 0, 0},
        {"beside the ground", KovoVec(50, 5, 50), KovoVec(0, -1, 0), 100, 0, 0, 100, 0, 0},
    };
    for (const RayCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one terrain, so each sets its own mask; otherwise the wall would stay
        // hidden after the row with mask 2.
        terrain_->SetSkipMask(c.skip);
        KovoHit hit{};
        const KovoRay ray = Ray(c.start, c.dir, c.max);
        ASSERT_EQ(terrain_->RayCast(ray, hit, 0), c.got);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        if (!c.got) {
            // The cast has to write -1 itself on a miss, since 0 is a valid face index.
            EXPECT_EQ(hit.face, -1);
            continue;
        }
        // Worked out from the table's distance and not from hit.distance, so a wrong point cannot
        // agree with an equally wrong distance.
        const VuVec p = ray.start + ray.direction * c.distance;
        EXPECT_NEAR(hit.point.x, p.x, 1e-4f);
        EXPECT_NEAR(hit.point.y, p.y, 1e-4f);
        EXPECT_NEAR(hit.point.z, p.z, 1e-4f);
        EXPECT_LT(KovoDot(hit.normal, ray.direction), 0); // faces the ray, unnormalised
        // Stops the test before a negative index could reach the face array.
        ASSERT_GE(hit.face, 0);
        const KdTerrainFace &face = terrain_->faces[hit.face];
        EXPECT_EQ(hit.surface, face.surface);
        EXPECT_EQ(hit.surface, c.surface);
        EXPECT_EQ(hit.flags, c.flags);
        // The reported face holds the point.
        for (int k = 0; k < 3; k++) {
            // Corner(0) to Corner(2) name the vertices with the lowest x, y and z, Corner(3) to
            // Corner(5) those with the highest. The wall hit at (10, 2, 0) must have y between 0
            // and 5. On a flat axis both ends are equal, hence the tolerance.
            const float v = k == 0 ? p.x : k == 1 ? p.y : p.z;
            const auto &lo = terrain_->vertices[face.Corner(k)];
            const auto &hi = terrain_->vertices[face.Corner(3 + k)];
            EXPECT_LE((k == 0 ? lo.x : k == 1 ? lo.y : lo.z) - 1e-4f, v);
            EXPECT_GE((k == 0 ? hi.x : k == 1 ? hi.y : hi.z) + 1e-4f, v);
        }
    }
}

TEST_F(KdTerrainCastTest, RayAlongSplitPlanes) {
    // Rays with zero components lie parallel to every split on those axes.
    const VuVec dirs[] = {KovoVec(0, -1, 0), KovoVec(1, 0, 0), KovoVec(0, 0, 1), KovoVec(1, -1, 0),
                          KovoVec(0, -1, 1)};
    // Steps of 1.5 are exact in floating point, so the grid lands precisely on x 0 and z 0, and it
    // also runs past the edges of the ground, where rays may miss.
    for (const VuVec &d : dirs)
        for (float x = -12; x <= 12; x += 1.5f)
            for (float z = -12; z <= 22; z += 1.5f) {
                const KovoRay ray = Ray(KovoVec(x, 3, z), d, 100);
                KovoHit hit{};
                const int got = terrain_->RayCast(ray, hit, 0);
                // Starting at the limit makes a miss end at 100, the same distance the cast
                // reports for one.
                float best = 100;
                for (const TerrainTriangle &t : AllTriangles()) {
                    VuVec n;
                    const float u = RayTriangle(t.c0, t.c1, t.c2, ray.start, ray.direction, &n);
                    // A negative result from RayTriangle counts as no hit, and the strict
                    // comparison keeps the limit itself out.
                    if (0 <= u && u < best)
                        best = u;
                }
                ASSERT_EQ(got, best < 100) << x << " " << z;
                EXPECT_NEAR(hit.distance, best, 1e-3f);
            }
}

TEST_F(KdTerrainCastTest, RayLaterEqualHitReplaces) {
    // Two copies of one tilted triangle in one leaf (tilted, so that the
    // second face's box is entered before the first hit): the later answers.
    KdtFace a;
    a.corners = {{{0, 0, 0}, {1, 0.5f, 0}, {0, 0, 1}, {}}};
    a.surface = 1;
    KdtFace b = a;
    b.surface = 2;
    Load({a, b}, 4);
    KovoHit hit{};
    // The triangle lies on y = 0.5x, so the ray from y 1 meets it at y 0.1 after 0.9, while the
    // box top at y 0.5 is entered after 0.5. The box of a flat pair would be entered at the hit
    // distance itself, too late to be tried.
    ASSERT_EQ(terrain_->RayCast(Ray(KovoVec(0.2f, 1, 0.2f), KovoVec(0, -1, 0), 10), hit, 0), 1);
    EXPECT_EQ(hit.face, 1);
    // Looked up through the terrain, because the writer may store the two faces in either order.
    EXPECT_EQ(hit.surface, terrain_->faces[1].surface);
}

// One swept sphere and its expected answer. A sphere that overlaps a face at the start is a hit
// with inside 1 and a negative distance.
struct SweepCase {
    const char *name;
    VuVec start, dir;
    float max, radius;
    uint32_t options;
    int got;
    uint32_t inside;
    float distance;
    VuVec point;
    uint16_t surface, flags;
};

TEST_F(KdTerrainCastTest, SphereTable) {
    const SweepCase cases[] = {
        {"falls onto the floor", KovoVec(3, 5, 3), KovoVec(0, -1, 0), 100, 1, 0, 1, 0, 4,
         KovoVec(3, 0, 3), 1, 0},
        {"rolls into the wall", KovoVec(5, 2, 0), KovoVec(1, 0, 0), 100, 1, 0, 1, 0, 4,
         KovoVec(10, 2, 0), 2, 2},
        {"starts overlapping the floor", KovoVec(3, 0.5f, 3), KovoVec(0, -1, 0), 10, 1, 0, 1, 1,
         -0.25f, KovoVec(3, 0, 3), 0, 0},
        {"falls short", KovoVec(3, 5, 3), KovoVec(0, -1, 0), 3, 1, 0, 0, 0, 3, {}, 0, 0},
        {"nothing in its box", KovoVec(60, 5, 60), KovoVec(0, -1, 0), 3, 1, 0, 0, 0, 3, {}, 0, 0},
    };
    for (const SweepCase &c : cases) {
        SCOPED_TRACE(c.name);
        KovoHit hit{};
        // The overlap row expects both to be 0 although the floor's surface is 1, so they need a
        // known value before the cast.
        hit.surface = hit.flags = 0;
        const KovoRay ray = Ray(c.start, c.dir, c.max, c.radius);
        ASSERT_EQ(terrain_->SphereCast(ray, hit, c.options), c.got);
        EXPECT_EQ(hit.inside, c.inside);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        if (!c.got)
            continue;
        EXPECT_NEAR(hit.point.x, c.point.x, 1e-4f);
        EXPECT_NEAR(hit.point.y, c.point.y, 1e-4f);
        EXPECT_NEAR(hit.point.z, c.point.z, 1e-4f);
        EXPECT_EQ(hit.surface, c.surface);
        EXPECT_EQ(hit.flags, c.flags);
        // A sweep's contact normal has unit length, unlike the ray cast's, and it is not checked
        // for an overlap at the start.
        if (!c.inside) {
            EXPECT_NEAR(KovoLengthSq(hit.normal), 1, 1e-4f);
            EXPECT_LT(KovoDot(hit.normal, ray.direction), 0);
        }
    }
}

TEST_F(KdTerrainCastTest, Ellipsoid) {
    // Twice as tall as wide: in the scaled space a unit sphere at y 5
    // moving down at half speed touches the floor after 8.
    const KovoRay ray = Ray(KovoVec(3, 10, 3), KovoVec(0, -1, 0), 100, 1, 2);
    KovoHit hit{};
    ASSERT_EQ(terrain_->EllipseCast(ray, hit, 0), 1);
    EXPECT_NEAR(hit.distance, 8, 1e-4f);
    EXPECT_NEAR(hit.point.x, 3, 1e-4f);
    EXPECT_NEAR(hit.point.y, 0, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
    EXPECT_EQ(hit.normal.w, 1);
    EXPECT_EQ(hit.surface, 1);
    KovoHit ex{};
    ex.closestDistSq = KOVO_FLT_MAX;
    ASSERT_EQ(terrain_->EllipseCastEx(ray, ex, KOVORAY_TRACK_NEAREST), 1);
    EXPECT_NEAR(ex.distance, 8, 1e-4f);
    // The start height 10 becomes 5 after division by the height scale 2, and 5 squared is 25.
    EXPECT_NEAR(ex.closestDistSq, 25, 1e-3f); // scaled space
    EXPECT_NEAR(ex.closestPoint.y, 0, 1e-4f);
    KovoHit plain{};
    plain.closestDistSq = KOVO_FLT_MAX;
    ASSERT_EQ(terrain_->EllipseCastEx(ray, plain, 0), 1);
    // Without KOVORAY_TRACK_NEAREST the caller's starting value stays untouched.
    EXPECT_EQ(plain.closestDistSq, KOVO_FLT_MAX);
    KovoHit wall{};
    // The height scale leaves the width alone: from x 5 with radius 1 the wall at x 10 is 4 away.
    ASSERT_EQ(terrain_->EllipseCast(Ray(KovoVec(5, 2, 0), KovoVec(1, 0, 0), 100, 1, 2), wall, 0),
              1);
    EXPECT_NEAR(wall.distance, 4, 1e-4f);
    EXPECT_EQ(wall.flags, 2);
    KovoHit none{};
    EXPECT_EQ(terrain_->EllipseCast(Ray(KovoVec(60, 5, 60), KovoVec(0, -1, 0), 2, 1, 2), none, 0),
              0);
    EXPECT_EQ(none.distance, 2);
}

TEST_F(KdTerrainCastTest, RayCastFacesOfTheSample) {
    std::vector<int32_t> all(100);
    // CollectFaces returns the number of indices it wrote, and the list is cut to that before it
    // is handed to RayCastFaces.
    all.resize(size_t(
        terrain_->CollectFaces(KovoVec(-50, -50, -50), KovoVec(50, 50, 50), 100, all.data())));
    ASSERT_EQ(all.size(), 6u);
    KovoHit hit{};
    const KovoRay ray = Ray(KovoVec(3, 5, 3), KovoVec(0, -1, 0), 100);
    ASSERT_EQ(terrain_->RayCastFaces(ray, hit, int(all.size()), all.data(), 0), 1);
    EXPECT_NEAR(hit.distance, 5, 1e-4f);
    EXPECT_NEAR(hit.point.y, 0, 1e-4f);
}

// Random rays and swept spheres over a height field: the tree walk and the
// box gather answer what a test of every triangle answers.
TEST_F(KdTerrainCastTest, RandomAgainstEveryTriangle) {
    Load(HeightField(12, 1.0f, 7));
    terrain_->SetSkipMask(8);
    // Gathered after the mask is set, so the reference leaves out the same faces as the casts. The
    // mask does not change again, so one list serves the whole loop.
    const std::vector<TerrainTriangle> all = AllTriangles();
    std::mt19937 rng(11);
    // Starts reach one unit beyond the 12 by 12 field, so some rays begin beside it.
    std::uniform_real_distribution<float> u(-1, 13), dir(-1, 1), len(0.5f, 20);
    int hits = 0;
    for (int i = 0; i < 400; i++) {
        SCOPED_TRACE(i);
        // The y part is at most -0.05, so a ray points down from above the bumps and never has
        // zero length.
        VuVec d = KovoVec(dir(rng), -std::fabs(dir(rng)) - 0.05f, dir(rng), 0);
        if (i % 5 == 0)
            d.x = 0; // parallel to the x splits
        if (i % 7 == 0)
            d.z = 0;
        const KovoRay ray = Ray(KovoVec(u(rng), 3, u(rng)), d, len(rng), 0.3f);
        float best = ray.maxDistance;
        for (const TerrainTriangle &t : all) {
            VuVec n;
            const float v = RayTriangle(t.c0, t.c1, t.c2, ray.start, ray.direction, &n);
            if (0 <= v && v < best)
                best = v;
        }
        KovoHit hit{};
        const int got = terrain_->RayCast(ray, hit, 0);
        ASSERT_EQ(got, best < ray.maxDistance);
        EXPECT_NEAR(hit.distance, best, 1e-4f);
        hits += got;
        if (got) {
            EXPECT_EQ(terrain_->faces[hit.face].flags & 8, 0);
        }

        // The sweeps' edge tests are not bounded by the edges, so the
        // reference takes the triangles of the swept box, found one by one.
        const VuVec end = ray.start + ray.direction * ray.maxDistance;
        // hr is the half-height of the tall body, 0.3 * 1.5 = 0.45, and has to agree with the
        // heightScale set below.
        const float r = ray.radius, hr = ray.radius * 1.5f;
        const std::vector<TerrainTriangle> near =
            TrianglesIn(KovoMin(ray.start, end) - KovoVec(r, r, r, 0),
                        KovoMax(ray.start, end) + KovoVec(r, r, r, 0));
        const std::vector<TerrainTriangle> tallNear =
            TrianglesIn(KovoMin(ray.start, end) - KovoVec(r, hr, r, 0),
                        KovoMax(ray.start, end) + KovoVec(r, hr, r, 0));
        KovoHit swept{}, brute{};
        const int a = terrain_->SphereCast(ray, swept, 0);
        // The same ray over the triangles found one by one: a difference points to the gathering
        // of triangles for SphereCast.
        const int b = KdTerrain::SweepSphereTriangles(ray, brute, int(near.size()), near.data(), 0);
        ASSERT_EQ(a, b);
        EXPECT_EQ(swept.inside, brute.inside);
        EXPECT_NEAR(swept.distance, brute.distance, 1e-5f);
        if (a && !swept.inside) {
            EXPECT_NEAR(swept.point.x, brute.point.x, 1e-4f);
            EXPECT_NEAR(swept.point.y, brute.point.y, 1e-4f);
            EXPECT_NEAR(swept.point.z, brute.point.z, 1e-4f);
        }

        KovoRay tall = ray;
        tall.heightScale = 1.5f;
        KovoHit e{}, eb{};
        const int ea = terrain_->EllipseCast(tall, e, 0);
        const int ebr =
            KdTerrain::SweepEllipseTriangles(tall, eb, int(tallNear.size()), tallNear.data(), 0);
        ASSERT_EQ(ea, ebr);
        EXPECT_NEAR(e.distance, eb.distance, 1e-5f);
    }
    // Guards against a run of misses, which would agree with the reference while testing little.
    EXPECT_GT(hits, 100);
}

} // namespace
