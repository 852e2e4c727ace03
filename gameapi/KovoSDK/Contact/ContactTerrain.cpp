#include "gameapi/KovoSDK/Contact/Contact.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Geoms/CapsuleGeom.h"
#include "gameapi/KovoSDK/Geoms/EllipseGeom.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "gameapi/KovoSDK/Geoms/MeshGeom.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/KovoSDK/Geoms/TriangleGeom.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

namespace {

constexpr int TERRAIN_CONTACT_FACES = 500;
constexpr int TERRAIN_ELLIPSE_FACES = 50;
constexpr uint32_t TERRAIN_SECOND_TRIANGLE = 0x20000; // key bit of a quad's second triangle

inline VuVec Vertex(const KdTerrain *t, int i) {
    const KdTerrainVertex &v = t->vertices[i];
    return KovoVec(v.x, v.y, v.z);
}

// Hands each triangle of the terrain faces in the solid's box to
// each(list, a, b, c, key, surface): the first (c, b, a), then for a quad
// the second (a, d, c).
template <int Capacity, class Each>
ContactResult *EachTerrainTriangle(Geom *terrain, Geom *solid, const Each &each) {
    const KdTerrain *t = static_cast<KdTerrain *>(terrain);
    VuVec min, max;
    solid->GetAABB(&min, &max);
    int32_t found[Capacity];
    const int n = t->CollectFaces(min, max, Capacity, found);
    ContactResult *list = nullptr;
    for (int i = 0; i < n; ++i) {
        const KdTerrainFace &f = t->faces[found[i]];
        const VuVec a = Vertex(t, f.corner[0]), c = Vertex(t, f.corner[2]);
        const uint32_t key = uint32_t(found[i]);
        each(&list, c, Vertex(t, f.corner[1]), a, key, int(f.surface));
        if (f.IsQuad())
            each(&list, a, Vertex(t, f.corner[3]), c, key | TERRAIN_SECOND_TRIANGLE, int(f.surface));
    }
    return list;
}

} // namespace

ContactResult *ContactTerrainBox(Geom *terrain, Geom *box) {
    BoxGeom *b = static_cast<BoxGeom *>(box);
    return EachTerrainTriangle<TERRAIN_CONTACT_FACES>(
        terrain, box,
        [b](ContactResult **list, const VuVec &p, const VuVec &q, const VuVec &r, uint32_t key,
            int surface) { ContactTriangleBox(list, p, q, r, b, surface, key); });
}

ContactResult *ContactTerrainSphere(Geom *terrain, Geom *sphere) {
    SphereGeom *s = static_cast<SphereGeom *>(sphere);
    return EachTerrainTriangle<TERRAIN_CONTACT_FACES>(
        terrain, sphere,
        [s](ContactResult **list, const VuVec &p, const VuVec &q, const VuVec &r, uint32_t key,
            int surface) { ContactTriangleSphere(list, p, q, r, s, key, surface); });
}

ContactResult *ContactTerrainEllipse(Geom *terrain, Geom *ellipse) {
    EllipseGeom *e = static_cast<EllipseGeom *>(ellipse);
    return EachTerrainTriangle<TERRAIN_ELLIPSE_FACES>(
        terrain, ellipse,
        [e](ContactResult **list, const VuVec &p, const VuVec &q, const VuVec &r, uint32_t key,
            int surface) { ContactTriangleEllipse(list, p, q, r, e, key, surface); });
}

ContactResult *ContactTerrainCapsule(Geom *terrain, Geom *capsule) {
    CapsuleGeom *c = static_cast<CapsuleGeom *>(capsule);
    return EachTerrainTriangle<TERRAIN_CONTACT_FACES>(
        terrain, capsule,
        [c](ContactResult **list, const VuVec &p, const VuVec &q, const VuVec &r, uint32_t key,
            int surface) { ContactTriangleCapsule(list, p, q, r, c, key, surface); });
}

ContactResult *ContactTerrainConvex(Geom *terrain, Geom *convex) {
    GjkConvex *solid = static_cast<GjkConvex *>(convex);
    TriangleGeom tri;
    return EachTerrainTriangle<TERRAIN_CONTACT_FACES>(
        terrain, convex,
        [solid, &tri](ContactResult **list, const VuVec &p, const VuVec &q, const VuVec &r,
                      uint32_t, int) {
            tri.SetVertices(p, q, r);
            ContactConvex(list, &tri, solid);
        });
}

ContactResult *ContactMeshBox(Geom *mesh, Geom *box) {
    const MeshGeom *m = static_cast<MeshGeom *>(mesh);
    BoxGeom *b = static_cast<BoxGeom *>(box);
    ContactResult *list = nullptr;
    for (int i = 0; i < m->triangleCount; ++i) {
        VuVec p0, p1, p2;
        m->GetTriangle(i, &p0, &p1, &p2);
        ContactTriangleBox(&list, p2, p1, p0, b, 0, uint32_t(i));
    }
    return list;
}

ContactResult *ContactMeshSphere(Geom *mesh, Geom *sphere) {
    const MeshGeom *m = static_cast<MeshGeom *>(mesh);
    SphereGeom *s = static_cast<SphereGeom *>(sphere);
    ContactResult *list = nullptr;
    for (int i = 0; i < m->triangleCount; ++i) {
        VuVec p0, p1, p2;
        m->GetTriangle(i, &p0, &p1, &p2);
        ContactTriangleSphere(&list, p0, p1, p2, s, uint32_t(i), 0);
    }
    return list;
}

ContactResult *ContactMeshEllipse(Geom *mesh, Geom *ellipse) {
    const MeshGeom *m = static_cast<MeshGeom *>(mesh);
    EllipseGeom *e = static_cast<EllipseGeom *>(ellipse);
    ContactResult *list = nullptr;
    for (int i = 0; i < m->triangleCount; ++i) {
        VuVec p0, p1, p2;
        m->GetTriangle(i, &p0, &p1, &p2);
        ContactTriangleEllipse(&list, p2, p1, p0, e, uint32_t(i), 0);
    }
    return list;
}
