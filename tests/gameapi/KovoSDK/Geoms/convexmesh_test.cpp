/*
 * Checks convex meshes made from vertex, polygon and index arrays: the extents and normals worked
 * out on construction, the support and cast queries, copying, the reports on bad data, and debug
 * drawing. A mesh refers to the caller's vertex array and does not copy it, so the data has to
 * outlive the mesh and its clones. The fixture uses a box whose faces are known by heart, while a
 * tetrahedron stands in where the triangles must lie one after another in the index array.
 */
#include "gameapi/KovoSDK/Geoms/ConvexMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/KovoSDK/Gjk/GjkSimplex.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"
#include "tests/gameapi/KovoSDK/test_contacts.h"

namespace {

using kovotest::At;
using kovotest::ExpectVec;
using kovotest::Has;
using kovotest::Ray;
using kovotest::Report;
using kovotest::Trapped;

// The arrays of a level's convex mesh: a box of half size (1, 2, 3) as six
// quads wound outwards.
struct BoxData {
    // The bits of the vertex number give the signs of x, y and z: vertex 5 = 101 in binary is (1,
    // -2, 3). The faces come in the order +x, -x, +y, -y, +z, -z. In right-handed axes they run
    // clockwise seen from outside: for +x the first two edges give (0, 4, 0) × (0, 0, -6) = (-24,
    // 0, 0), and the mesh's normal is the opposite, +x.
    BoxData() {
        for (int i = 0; i < 8; ++i)
            v.push_back(KovoVec(i & 1 ? 1 : -1, i & 2 ? 2 : -2, i & 4 ? 3 : -3));
        // Each face's corners in order round it, seen from outside.
        const uint16_t faces[6][4] = {{5, 7, 3, 1}, {2, 6, 4, 0}, {3, 7, 6, 2},
                                      {4, 5, 1, 0}, {6, 7, 5, 4}, {1, 3, 2, 0}};
        for (const auto &f : faces) {
            // The polygon records where its corners begin, so idx.size() has to be read before
            // they are appended.
            p.push_back({4, uint16_t(idx.size())});
            for (uint16_t k : f)
                idx.push_back(k);
        }
    }
    // The record holds bare pointers into the three vectors. It is valid while this object lives
    // and the vectors do not grow.
    ConvexMeshRecord Record() const {
        ConvexMeshRecord r{};
        r.body = 0;
        r.transform = -1;
        r.vertices = v.data();
        r.polygons = p.data();
        r.indices = idx.data();
        r.polygonCount = uint16_t(p.size());
        r.vertexCount = uint16_t(v.size());
        r.indexCount = uint16_t(idx.size());
        return r;
    }
    std::vector<VuVec> v;
    std::vector<ConvexPolygon> p;
    std::vector<uint16_t> idx;
};

class Convex : public kovotest::PoolTest {
  protected:
    void SetUp() override {
        PoolTest::SetUp();
        m_ = At(10, 0, 0);
        // box_ is a member of the fixture, so its arrays are still there when TearDown deletes the
        // mesh.
        mesh_ = new ConvexMesh(box_.Record());
        mesh_->SetTransform(&m_);
    }
    void TearDown() override {
        delete mesh_;
        PoolTest::TearDown();
    }
    BoxData box_;
    VuMtx m_;
    ConvexMesh *mesh_ = nullptr;
};

TEST_F(Convex, ExtentsAndOutwardNormals) {
    EXPECT_EQ(mesh_->GetType(), GEOM_CONVEXMESH);
    EXPECT_TRUE(mesh_->IsConvex());
    ExpectVec(mesh_->halfExtents, 1, 2, 3);
    // The distance from the origin to a corner: 1 + 4 + 9 = 14 under the root.
    EXPECT_FLOAT_EQ(mesh_->radius, std::sqrt(14.0f));
    ExpectVec(mesh_->normals[0], 1, 0, 0);
    ExpectVec(mesh_->normals[1], -1, 0, 0);
    ExpectVec(mesh_->normals[2], 0, 1, 0);
    ExpectVec(mesh_->normals[5], 0, 0, -1);
    EXPECT_EQ(mesh_->normals[3].w, 1);
    EXPECT_EQ(mesh_->GetMargin(), 0);
    VuVec p;
    mesh_->GetPosition(&p);
    ExpectVec(p, 10, 0, 0);
}

TEST_F(Convex, TheBoxOfATurnedMeshIsThatOfItsHalfExtents) {
    const float c = std::sqrt(0.5f);
    // Writing to m_ is enough to turn the mesh, since it reads the matrix it was given. At 45
    // degrees about y the half sizes 1 and 3 both count along x and along z, 4 · 0.7071 = 2.83,
    // while y keeps its 2.
    m_.m[0][0] = c;
    m_.m[0][2] = -c;
    m_.m[2][0] = c;
    m_.m[2][2] = c;
    VuVec lo, hi;
    mesh_->GetAABB(&lo, &hi);
    EXPECT_FLOAT_EQ(hi.x - 10, 1 * c + 3 * c);
    EXPECT_FLOAT_EQ(hi.z, 1 * c + 3 * c);
    EXPECT_FLOAT_EQ(lo.y, -2);
}

TEST_F(Convex, SupportAndFeatureTakeTheFirstOfEquals) {
    ExpectVec(mesh_->GetSupport(KovoVec(1, 1, 1, 0)), 11, 2, 3);
    ExpectVec(mesh_->GetSupport(KovoVec(1, 0, 0, 0)), 11, -2, -3); // vertex 1 before 3, 5, 7
    SupportFeature f{};
    // The feature is the polygon whose normal fits the direction best, here the +y face with
    // corners 3, 7, 6, 2. Vertex 3 is (1, 2, -3) and vertex 6 is (-1, 2, 3), each moved by 10 in
    // x.
    mesh_->GetSupportFeature(KovoVec(0, 1, 0, 0), &f);
    EXPECT_EQ(f.count, 4);
    EXPECT_EQ(f.winding, 0);
    EXPECT_EQ(f.margin, 0);
    ExpectVec(f.normal, 0, 1, 0);
    ExpectVec(f.vertices[0], 11, 2, -3);
    ExpectVec(f.vertices[2], 9, 2, 3);
    mesh_->GetSupportFeature(KovoVec(1, 1, 0, 0), &f); // +x and +y equally: the first
    ExpectVec(f.normal, 1, 0, 0);
}

TEST_F(Convex, CastsAndClone) {
    KovoHit hit{};
    hit.normal = KovoVec(7, 7, 7);
    ASSERT_EQ(mesh_->RayCast(Ray(KovoVec(0, 0, 0), KovoVec(1, 0, 0, 0), 100), hit, 0), 1);
    // The face is at x = 9, and the cast has to come within 0.011 of it. The point is filled even
    // with options 0, while the normal keeps its old value.
    EXPECT_NEAR(hit.distance, 9, 0.011f);
    EXPECT_NEAR(hit.point.x, 9, 0.011f);
    EXPECT_EQ(hit.normal.x, 7);
    EXPECT_EQ(mesh_->RayCast(Ray(KovoVec(0, 5, 0), KovoVec(1, 0, 0, 0), 100), hit, 0), 0);
    // Aimed straight at the mesh, these two casts still report nothing.
    EXPECT_EQ(mesh_->SphereCast(Ray(KovoVec(0, 0, 0), KovoVec(1, 0, 0, 0), 100, 1), hit, 0), 0);
    EXPECT_EQ(mesh_->EllipseCastEx(Ray(KovoVec(0, 0, 0), KovoVec(1, 0, 0, 0), 100, 1), hit, 0), 0);
    ConvexMesh *copy = static_cast<ConvexMesh *>(mesh_->Clone());
    ASSERT_NE(copy, nullptr);
    // A clone shares the vertex array and has normals of its own, so either mesh can be deleted
    // first but the arrays must stay until both are gone.
    EXPECT_EQ(copy->vertices, mesh_->vertices);
    EXPECT_NE(copy->normals, mesh_->normals);
    ExpectVec(copy->normals[2], 0, 1, 0);
    EXPECT_EQ(copy->GetTransform(), nullptr);
    delete copy;
    // GJK against a sphere above the top face.
    SphereGeom s(1);
    VuMtx sm = At(10, 5, 0);
    s.SetTransform(&sm);
    VuVec pa, pb;
    // The simplex is global and carries over between queries, so it is emptied before an unrelated
    // pair is measured.
    KovoGjkSimplex.Empty();
    // The squared distance runs from the top face at y = 2 to the sphere's centre at y = 5, 3² =
    // 9. The radius of 1 is not taken off.
    EXPECT_FLOAT_EQ(GjkClosestPoints(*mesh_, s, &pa, &pb, GJK_FLT_MAX), 9);
    EXPECT_FLOAT_EQ(pa.y, 2);
}

TEST_F(Convex, EllipseCastReadsConsecutiveTriangles) {
    // A tetrahedron stored as four triangles, each wound outwards.
    const VuVec v[4] = {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 2, 0, 1}, {0, 0, 2, 1}};
    // Three consecutive indices make one triangle, and polygon i starts at 3i. The last one, 1, 3,
    // 2, is the slanted face.
    const uint16_t idx[12] = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2};
    const ConvexPolygon p[4] = {{3, 0}, {3, 3}, {3, 6}, {3, 9}};
    ConvexMesh mesh;
    mesh.Init(4, v, 4, p, idx, 12);
    VuMtx m = At(0, 0, 0);
    mesh.SetTransform(&m);
    ExpectVec(mesh.normals[3], 1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f));
    // A ball of radius 0.5 falling along z meets the slanted face x + y + z = 2.
    KovoRay r = Ray(KovoVec(0.5f, 0.5f, 10), KovoVec(0, 0, -1, 0), 100, 0.5f);
    // A height scale of 1 makes the swept ellipsoid a ball.
    r.heightScale = 1;
    KovoHit hit{};
    // Tracking the nearest lowers this value, so it has to start at the maximum.
    hit.closestDistSq = KOVO_FLT_MAX;
    ASSERT_EQ(mesh.EllipseCast(r, hit, KOVORAY_TRACK_NEAREST), 1);
    // Below (0.5, 0.5) the face is at z = 1. The ball touches when its centre is 0.5 from the
    // plane, which along z is 0.5 · sqrt(3), so the centre stops at z = 1.866 after 8.134.
    EXPECT_NEAR(hit.distance, 10 - (1 + 0.5f * std::sqrt(3.0f)), 1e-4f);
    ExpectVec(hit.normal, 1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f));
    EXPECT_LT(hit.closestDistSq, KOVO_FLT_MAX);
    EXPECT_EQ(hit.surface, 0);
    VuVec corners[12];
    int n = 0;
    mesh.GetTriangleCorners(corners, &n);
    // This count is in corners, 4 · 3 = 12, whereas GetTriangles below counts triangles.
    EXPECT_EQ(n, 12);
    ExpectVec(corners[11], 0, 2, 0);
    mesh.GetTriangles(corners, &n);
    EXPECT_EQ(n, 4);
}

TEST_F(Convex, BadPolygonsAreReported) {
    const Report bad = Trapped([&] {
        BoxData d;
        // Two corners span no plane, so no normal can be worked out for this polygon.
        d.p[2].count = 2;
        ConvexMesh m(d.Record());
    });
    EXPECT_TRUE(Has(bad.text, "Degenerate Poly")) << bad.text;
    EXPECT_TRUE(Has(bad.text, "ConvexMesh")) << bad.text;
    const Report bent = Trapped([&] {
        BoxData d;
        // Raising vertex 7 keeps it within the planes of the +x and +z faces but lifts it out of
        // the +y face, which is then no longer flat. The text looked for is spelt differently from
        // the one above, which tells the two checks apart.
        d.v[7].y = 2.5f;
        ConvexMesh m(d.Record());
    });
    EXPECT_TRUE(Has(bent.text, "Degerate Poly")) << bent.text;
    // Corners beyond the level's arrays: reported, and the mesh keeps no polygons.
    BoxData d;
    // The box has 8 vertices, so 40 points past the array. Construction still finishes after the
    // report, and the mesh has to remain usable.
    d.idx[5] = 40;
    ConvexMesh *m = nullptr;
    const Report range = Trapped([&] { m = new ConvexMesh(d.Record()); });
    EXPECT_TRUE(Has(range.text, "out of range")) << range.text;
    EXPECT_EQ(m->polygonCount, 0);
    VuMtx at = At(0, 0, 0);
    m->SetTransform(&at);
    SupportFeature f{};
    // With no polygon to offer, the feature falls back to the witness point as its one vertex.
    f.witness = KovoVec(4, 5, 6);
    m->GetSupportFeature(KovoVec(1, 0, 0, 0), &f);
    EXPECT_EQ(f.count, 1);
    ExpectVec(f.vertices[0], 4, 5, 6);
    delete m;
}

TEST_F(Convex, DebugDrawIsEveryPolygonsOutline) {
    kovotest::DrawRecorder rec;
    mesh_->DebugDraw();
    // Six faces with four edges give 24 lines. Shared edges are drawn twice, and the end points
    // are already in world space.
    ASSERT_EQ(rec.items().size(), 24u);
    for (const kovotest::Drawn &d : rec.items()) {
        EXPECT_EQ(d.kind, kovotest::Drawn::kLine);
        EXPECT_EQ(d.colour, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(std::fabs(d.a.x - 10), 1);
        EXPECT_FLOAT_EQ(std::fabs(d.b.y), 2);
    }
    ExpectVec(rec.items()[0].a, 11, -2, 3);
    ExpectVec(rec.items()[0].b, 11, 2, 3);
    ExpectVec(rec.items()[3].b, 11, -2, 3); // back to the first corner
}

using ConvexInWorld = kovotest::SceneTest;

TEST_F(ConvexInWorld, TheWorldsRayMeetsAConvexMeshBody) {
    BoxData box;
    RigidBody *b = new RigidBody(nullptr, new ConvexMesh(box.Record()));
    b->SetTransform(At(0, 0, 20));
    ASSERT_EQ(world_->AddBody(b), 1);
    KovoHit hit{};
    Geom *g = world_->RayCast(Ray(KovoVec(0, 0, 0), KovoVec(0, 0, 1, 0), 100), hit, 0, 0xFFFF);
    EXPECT_EQ(g, b->geom);
    // The body stands at z = 20 and the box reaches 3 towards the ray, so 20 - 3 = 17. The second
    // ray passes at y = 5, above the top at y = 2.
    EXPECT_NEAR(hit.distance, 17, 0.011f);
    EXPECT_NEAR(hit.point.z, 17, 0.011f);
    EXPECT_EQ(world_->RayCast(Ray(KovoVec(0, 5, 0), KovoVec(0, 0, 1, 0), 100), hit, 0, 0xFFFF),
              nullptr);
}

} // namespace
