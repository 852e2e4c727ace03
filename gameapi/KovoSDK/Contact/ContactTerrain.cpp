/*
 * Collides a solid with terrain or a mesh by passing triangles one at a time to a per-triangle
 * routine, which pushes its contacts onto a shared list. Terrain is first narrowed to the faces in
 * the solid's bounding box, whereas a mesh hands over all its triangles. Templates bind the
 * solid's type and its routine to the walk, so each entry point just names the two. The casts are
 * unchecked: the arguments must come in the order of the parameter names.
 */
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

// Also the size of an array on the stack, so raising it costs stack space in each terrain call.
constexpr int TERRAIN_CONTACT_FACES = 500;
constexpr int TERRAIN_ELLIPSE_FACES = 50;
// Keeps the two keys of a quad apart: face 5 gives 5 and 0x20005. This holds while face indices
// stay below 0x20000 (131072).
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
    // The box goes to the terrain as it is and the vertices are used as stored, so both must be in
    // the same space; the terrain's own transform is not applied.
    const KdTerrain *t = static_cast<KdTerrain *>(terrain);
    VuVec min, max;
    solid->GetAABB(&min, &max);
    int32_t found[Capacity];
    const int n = t->CollectFaces(min, max, Capacity, found);
    ContactResult *list = nullptr;
    for (int i = 0; i < n; ++i) {
        const KdTerrainFace &f = t->faces[found[i]];
        // Corners a and c are the ends of the quad's diagonal, which both triangles share. The
        // orders (c, b, a) and (a, d, c) turn the same way round, so the two normals of a flat
        // quad agree; changing one order alone would flip its triangle.
        const VuVec a = Vertex(t, f.corner[0]), c = Vertex(t, f.corner[2]);
        const uint32_t key = uint32_t(found[i]);
        each(&list, c, Vertex(t, f.corner[1]), a, key, int(f.surface));
        if (f.IsQuad())
            each(&list, a, Vertex(t, f.corner[3]), c, key | TERRAIN_SECOND_TRIANGLE,
                 int(f.surface));
    }
    return list;
}

template <class Solid>
using TriangleRoutine = void (*)(ContactResult **, const VuVec &, const VuVec &, const VuVec &,
                                 Solid *, uint32_t key, int surface);

// The routine is a template argument and not a stored pointer, so the lambda captures nothing but
// the solid.
template <class Solid, TriangleRoutine<Solid> Each, int Capacity = TERRAIN_CONTACT_FACES>
ContactResult *OnTerrain(Geom *terrain, Geom *solid) {
    Solid *s = static_cast<Solid *>(solid);
    return EachTerrainTriangle<Capacity>(
        terrain, solid,
        [s](ContactResult **list, const VuVec &a, const VuVec &b, const VuVec &c, uint32_t key,
            int surface) { Each(list, a, b, c, s, key, surface); });
}

// Every triangle of the mesh, its corners reversed or not, keyed by its index.
template <class Solid, TriangleRoutine<Solid> Each, bool Reversed>
ContactResult *OnMesh(Geom *mesh, Geom *solid) {
    // Reversed swaps the first and last corners, which turns the triangle's normal round; each
    // entry point picks the order for its solid. Mesh triangles pass surface 0.
    const MeshGeom *m = static_cast<MeshGeom *>(mesh);
    Solid *s = static_cast<Solid *>(solid);
    ContactResult *list = nullptr;
    for (int i = 0; i < m->triangleCount; ++i) {
        VuVec p0, p1, p2;
        m->GetTriangle(i, &p0, &p1, &p2);
        if (Reversed)
            Each(&list, p2, p1, p0, s, uint32_t(i), 0);
        else
            Each(&list, p0, p1, p2, s, uint32_t(i), 0);
    }
    return list;
}

// The box routine takes the surface before the key and keys by its clipping.
void TriangleBox(ContactResult **list, const VuVec &a, const VuVec &b, const VuVec &c, BoxGeom *box,
                 uint32_t key, int surface) {
    ContactTriangleBox(list, a, b, c, box, surface, key);
}

} // namespace

ContactResult *ContactTerrainBox(Geom *terrain, Geom *box) {
    return OnTerrain<BoxGeom, TriangleBox>(terrain, box);
}

ContactResult *ContactTerrainSphere(Geom *terrain, Geom *sphere) {
    return OnTerrain<SphereGeom, ContactTriangleSphere>(terrain, sphere);
}

ContactResult *ContactTerrainEllipse(Geom *terrain, Geom *ellipse) {
    // Passes the smaller face limit, so a large ellipse over fine terrain reaches its cap sooner
    // than the other solids.
    return OnTerrain<EllipseGeom, ContactTriangleEllipse, TERRAIN_ELLIPSE_FACES>(terrain, ellipse);
}

ContactResult *ContactTerrainCapsule(Geom *terrain, Geom *capsule) {
    return OnTerrain<CapsuleGeom, ContactTriangleCapsule>(terrain, capsule);
}

ContactResult *ContactTerrainConvex(Geom *terrain, Geom *convex) {
    GjkConvex *solid = static_cast<GjkConvex *>(convex);
    // One triangle shape serves the whole walk, its corners replaced before each test. It goes in
    // as the first shape, so normals point from the solid towards the terrain.
    TriangleGeom tri;
    return EachTerrainTriangle<TERRAIN_CONTACT_FACES>(terrain, convex,
                                                      [solid, &tri](ContactResult **list,
                                                                    const VuVec &p, const VuVec &q,
                                                                    const VuVec &r, uint32_t, int) {
                                                          // The face's key and surface are dropped: these
                                                          // records carry the keys of ContactFromFeatures and
                                                          // null surfaces, which stand for the world's
                                                          // default.
                                                          tri.SetVertices(p, q, r);
                                                          ContactConvex(list, &tri, solid);
                                                      });
}

ContactResult *ContactMeshBox(Geom *mesh, Geom *box) {
    return OnMesh<BoxGeom, TriangleBox, true>(mesh, box);
}

ContactResult *ContactMeshSphere(Geom *mesh, Geom *sphere) {
    return OnMesh<SphereGeom, ContactTriangleSphere, false>(mesh, sphere);
}

ContactResult *ContactMeshEllipse(Geom *mesh, Geom *ellipse) {
    return OnMesh<EllipseGeom, ContactTriangleEllipse, true>(mesh, ellipse);
}
