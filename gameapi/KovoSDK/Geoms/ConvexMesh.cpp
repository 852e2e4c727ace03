/*
 * Wraps a level's vertex, polygon and index arrays as a convex shape for support, ray and sweep
 * queries. Init stores the arrays, measures them, refuses bad polygon data, and then builds and
 * checks one normal per polygon; the later steps rely on the earlier ones. Support queries turn
 * the direction into local space, search there and place only the result in the world. The
 * triangle views ignore the polygon table's corner positions and read the index list three entries
 * at a time.
 */
#include "gameapi/KovoSDK/Geoms/ConvexMesh.h"

#include <cmath>

#include "gameapi/KovoSDK/Engine/Collider.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/geoms_local.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zoerror.h"

namespace {

// The first of the points (or normals) farthest along d.
int Farthest(const VuVec *list, int n, const VuVec &d) {
    // The strict comparison below keeps the first of equals. An empty list also gives 0, so
    // callers test their count before using the result as an index.
    float best = -KOVO_FLT_MAX;
    int at = 0;
    for (int i = 0; i < n; ++i) {
        const float s = KovoDot(list[i], d);
        if (s > best) {
            best = s;
            at = i;
        }
    }
    return at;
}

} // namespace

// The reports name the mesh's own source and lines, as the level tools know them.
static const char kSource[] = "gameapi/KovoSDK/Geoms/ConvexMesh";

ConvexMesh::ConvexMesh()
    : halfExtents{0, 0, 0, 1}, radius(0), polygonCount(0), vertexCount(0), indexCount(0),
      vertices(nullptr), normals(nullptr), polygons(nullptr), indices(nullptr) {
    type = GEOM_CONVEXMESH;
}

ConvexMesh::ConvexMesh(const ConvexMeshRecord &r) : ConvexMesh() {
    Init(r.vertexCount, r.vertices, r.polygonCount, r.polygons, r.indices, r.indexCount);
}

// Goes through Init so that the copy gets its own normals while sharing the level's arrays. The
// transform is not carried over from the other mesh.
ConvexMesh::ConvexMesh(const ConvexMesh &o) : ConvexMesh() {
    Init(o.vertexCount, o.vertices, o.polygonCount, o.polygons, o.indices, o.indexCount);
}

ConvexMesh::~ConvexMesh() {}

void ConvexMesh::Init(uint16_t nv, const VuVec *v, uint16_t np, const ConvexPolygon *p,
                      const uint16_t *idx, uint16_t ni) {
    vertexCount = nv;
    vertices = v;
    polygonCount = np;
    polygons = p;
    indices = idx;
    indexCount = ni;
    // Needs only the vertices, so it may run before the polygons are checked. A mesh that loses
    // its polygons below still has extents and can answer GetSupport.
    ComputeExtents();
    // A polygon whose corners lie outside the index list or the vertices
    // would be read past the level's arrays: such a mesh keeps no polygons.
    for (int i = 0; i < polygonCount; ++i) {
        const ConvexPolygon &q = polygons[i];
        // The sum is done in int, so two large 16-bit values cannot wrap round and pass. The
        // corner loop does not start once this test has failed, which keeps it from reading beyond
        // the index list.
        bool bad = q.count > CONVEXMESH_MAX_CORNERS || q.first + q.count > indexCount;
        for (int k = 0; !bad && k < q.count; ++k)
            bad = indices[q.first + k] >= vertexCount;
        if (bad) {
            ZO_ERROR("Convex mesh polygon %d out of range", i);
            polygonCount = 0;
            break;
        }
    }
    // Must follow the range check, since both this and CheckPolygons index the arrays without
    // testing. CheckPolygons in turn needs the normals.
    BuildNormals();
    CheckPolygons();
    UpdateBounds();
}

// The box is symmetric about the local origin, not fitted to the vertices: x values from -1 to 3
// give a half extent of 3, covering -3 to 3.
void ConvexMesh::ComputeExtents() {
    halfExtents = KovoVec(0, 0, 0, 1);
    radius = -KOVO_FLT_MAX;
    for (int i = 0; i < vertexCount; ++i) {
        const VuVec &p = vertices[i];
        halfExtents = KovoMax(halfExtents, KovoVec(std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)));
        const float len = std::sqrt(KovoLengthSq(p));
        if (len > radius)
            radius = len;
    }
}

void ConvexMesh::BuildNormals() {
    normals =
        polygonCount ? static_cast<VuVec *>(KovoMemAlloc(uint32_t(polygonCount) * 16)) : nullptr;
    if (!normals)
        return;
    for (int i = 0; i < polygonCount; ++i) {
        const ConvexPolygon &q = polygons[i];
        normals[i] = KovoVec(0, 0, 0, 1); // what a refused polygon keeps
        if (q.count < 3) {
            ZoErrorProlog(kSource, 448)("Degenerate Poly");
            continue;
        }
        const uint16_t *k = indices + q.first;
        const VuVec &p0 = vertices[k[0]];
        // Only the first three corners count. For p0 (0,0,0), p1 (0,1,0) and p2 (1,0,0) the
        // product is (0,0,1), the outward side. If these three lie on a line the normal stays
        // zero, whatever the later corners do.
        const VuVec n = KovoCross(vertices[k[2]] - p0, vertices[k[1]] - p0);
        const float len2 = KovoLengthSq(n);
        if (len2 > 0) // corners on a line have no normal to give
            normals[i] = KovoVec(n.x, n.y, n.z, 1) * (1.0f / std::sqrt(len2));
        // Scaling to unit length also scaled w, so it is put back to 1.
        normals[i].w = 1;
    }
}

void ConvexMesh::CheckPolygons() {
    if (!normals)
        return;
    for (int i = 0; i < polygonCount; ++i) {
        const ConvexPolygon &q = polygons[i];
        float lo = KOVO_FLT_MAX, hi = -KOVO_FLT_MAX;
        for (int k = 0; k < q.count; ++k) {
            // Projects each corner on the normal; corners in one plane give equal values, so hi -
            // lo is how far the polygon strays from flat. The tolerance is absolute and does not
            // grow with polygon size. A zero normal gives a spread of 0 and passes.
            const float d = KovoDot(vertices[indices[q.first + k]], normals[i]);
            lo = d < lo ? d : lo;
            hi = d > hi ? d : hi;
        }
        if (hi - lo > 0.0001f)
            ZoErrorProlog(kSource, 259)("Degerate Poly");
    }
}

VuVec ConvexMesh::World(const VuVec &p) const {
    VuVec w = KovoRowTimes(p, *transform) + KovoRow(*transform, 3);
    w.w = 1;
    return w;
}

void ConvexMesh::UpdateBounds() {
    HandBoundsToCollider(*this);
}

void ConvexMesh::GetAABB(VuVec *min, VuVec *max) {
    const VuMtx &m = *transform;
    const VuVec &h = halfExtents;
    VuVec e = KovoVec(0, 0, 0, 0);
    float *ep = &e.x;
    // Half size along world axis i: each local half extent times the absolute share of its row on
    // that axis. Writing through ep relies on x, y and z lying next to each other in VuVec.
    for (int i = 0; i < 3; ++i)
        ep[i] =
            h.x * std::fabs(m.m[0][i]) + h.y * std::fabs(m.m[1][i]) + h.z * std::fabs(m.m[2][i]);
    BoxAboutOrigin(m, e, min, max);
}

void ConvexMesh::DebugDraw() {
    if (!transform)
        return;
    const float margin = GetMargin();
    for (int i = 0; i < polygonCount; ++i) {
        // Moves the outline out by the margin, to show the surface with its margin included. The
        // normal is turned but not translated, and w 0 keeps the shifted points at w 1.
        VuVec push = KovoRowTimes(normals[i], *transform) * margin;
        push.w = 0;
        const ConvexPolygon &q = polygons[i];
        // The remainder closes the loop: with 4 corners, k = 3 joins the last corner back to the
        // first.
        for (int k = 0; k < q.count; ++k)
            DebugDrawSegment(World(vertices[indices[q.first + k]]) + push,
                             World(vertices[indices[q.first + (k + 1) % q.count]]) + push,
                             0xFFFFFFFF);
    }
}

void ConvexMesh::DebugDrawPolygon(const ConvexPolygon &q) const {
    for (int k = 0; k < q.count; ++k)
        DebugDrawSegment(World(vertices[indices[q.first + k]]),
                         World(vertices[indices[q.first + (k + 1) % q.count]]), 0xFFFFFFFF);
}

int ConvexMesh::RayCast(const KovoRay &ray, KovoHit &hit, uint32_t) {
    return GjkRayCastHit(*this, ray, hit);
}

int ConvexMesh::SphereCast(const KovoRay &, KovoHit &, uint32_t) {
    return 0;
}

int ConvexMesh::EllipseCast(const KovoRay &ray, KovoHit &hit, uint32_t options) {
    return EllipseSweepTriangles(ray, hit, options, polygonCount,
                                 [this](int i, VuVec *a, VuVec *b, VuVec *c) {
                                     // GetTriangle does no checking of its own, so an index
                                     // without a full, valid triangle is answered with false
                                     // before it is called.
                                     if (!TriangleInRange(i))
                                         return false;
                                     GetTriangle(i, a, b, c);
                                     return true;
                                 });
}

Geom *ConvexMesh::Clone() {
    return new ConvexMesh(*this);
}

VuVec ConvexMesh::GetSupport(const VuVec &d) {
    if (!vertexCount) // nothing to choose from: the mesh's origin
        return KovoVec(transform->m[3][0], transform->m[3][1], transform->m[3][2], 1);
    // Dotting local vertices with the turned direction ranks them as dotting the placed ones with
    // d would, since the translation adds the same amount to each. One vector is turned instead of
    // all the vertices.
    return World(vertices[Farthest(vertices, vertexCount, KovoTimesColumn(*transform, d))]);
}

void ConvexMesh::GetSupportFeature(const VuVec &d, SupportFeature *f) {
    f->margin = GetMargin();
    f->count = 0;
    f->winding = 0;
    if (polygonCount) {
        // Picks the polygon whose normal points most along d, the face that a contact in that
        // direction rests on.
        const int at = Farthest(normals, polygonCount, KovoTimesColumn(*transform, d));
        f->normal = KovoRowTimes(normals[at], *transform);
        f->normal.w = 1;
        const ConvexPolygon &q = polygons[at];
        for (int k = 0; k < q.count && f->count < CONVEXMESH_MAX_CORNERS; ++k)
            f->vertices[f->count++] = World(vertices[indices[q.first + k]]);
    }
    // With no polygon, or one of fewer than two corners, the feature shrinks to a single point. It
    // comes from f->witness, which the caller must have filled in beforehand.
    if (f->count < 2) {
        f->count = 1;
        f->vertices[0] = f->witness;
    }
}

void ConvexMesh::GetPosition(VuVec *out) {
    *out = KovoRow(*transform, 3);
}

bool ConvexMesh::TriangleInRange(int i) const {
    // Tests the last of the three entries: with 12 indices, triangle 3 ends at entry 11 and
    // passes, while triangle 4 would need entry 14. The index i must not be negative.
    if (3 * i + 2 >= indexCount)
        return false;
    const uint16_t *k = indices + 3 * i;
    return k[0] < vertexCount && k[1] < vertexCount && k[2] < vertexCount;
}

void ConvexMesh::GetTriangle(int i, VuVec *a, VuVec *b, VuVec *c) const {
    const uint16_t *k = indices + 3 * i;
    *a = World(vertices[k[0]]);
    *b = World(vertices[k[1]]);
    *c = World(vertices[k[2]]);
}

void ConvexMesh::GetTriangleCorners(VuVec *out, int *count) const {
    int n = 0;
    // Stops at the first triangle out of range, even if later ones would be valid. The caller's
    // array needs room for three points per polygon.
    while (n < polygonCount && TriangleInRange(n)) {
        GetTriangle(n, &out[3 * n], &out[3 * n + 1], &out[3 * n + 2]);
        ++n;
    }
    *count = 3 * n;
}

void ConvexMesh::GetTriangles(VuVec *out, int *count) const {
    // Writes the same corners and then turns the count into triangles: 12 corners become 4.
    GetTriangleCorners(out, count);
    *count /= 3;
}
