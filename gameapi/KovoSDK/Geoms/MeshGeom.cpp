/*
 * Stores the vertex and index pointers and answers bounds and cast queries by walking the triangle
 * list from start to end. Set also derives the extents, which GetAABB later turns by the transform
 * without looking at the vertices again, so a vertex edited in place needs another ComputeExtents.
 * Set works without a transform, but the bounds, drawing, ray and ellipsoid paths read through it.
 */
#include "gameapi/KovoSDK/Geoms/MeshGeom.h"

#include <cmath>

#include "gameapi/KovoSDK/Engine/Collider.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/TerrainTriangle.h"
#include "gameapi/KovoSDK/Geoms/geoms_local.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoIntersect.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zoerror.h"

// The ray cast works in mesh space (the ray turned into the mesh's frame);
// the ellipsoid casts work in world space with y divided by the ellipsoid's
// height scale, where the ellipsoid is a sphere, one triangle record on the
// stack at a time.

MeshGeom::MeshGeom() {
    type = GEOM_MESH;
}

MeshGeom::MeshGeom(uint16_t nv, const VuVec *v, uint16_t nt, const uint16_t *idx) : MeshGeom() {
    Set(nv, v, nt, idx);
}

MeshGeom::~MeshGeom() {}

void MeshGeom::Set(uint16_t nv, const VuVec *v, uint16_t nt, const uint16_t *idx) {
    vertexCount = nv;
    vertices = v;
    triangleCount = nt;
    indices = idx;
    ComputeExtents();
}

// Half-sizes are measured from the mesh origin, not from the middle of the vertices: x running
// from -3 to 1 gives 3. With no vertices the extents stay zero.
void MeshGeom::ComputeExtents() {
    extents = KovoVec(0, 0, 0, 1);
    for (int i = 0; i < vertexCount; ++i) {
        const VuVec &p = vertices[i];
        extents = KovoMax(extents, KovoVec(std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)));
    }
}

void MeshGeom::GetTriangle(int i, VuVec *a, VuVec *b, VuVec *c) const {
    const uint16_t *k = indices + 3 * i;
    const VuVec t = KovoRow(*transform, 3);
    *a = KovoRowTimes(vertices[k[0]], *transform) + t;
    *b = KovoRowTimes(vertices[k[1]], *transform) + t;
    *c = KovoRowTimes(vertices[k[2]], *transform) + t;
    a->w = b->w = c->w = 1;
}

void MeshGeom::UpdateBounds() {
    HandBoundsToCollider(*this);
}

void MeshGeom::GetAABB(VuVec *min, VuVec *max) {
    const VuMtx &m = *transform;
    float e[3];
    // Each world axis sums the absolute shares of the three extents: (2, 1, 1) after a quarter
    // turn about z gives (1, 2, 1).
    for (int j = 0; j < 3; ++j)
        e[j] = extents.x * std::fabs(m.m[0][j]) + extents.y * std::fabs(m.m[1][j]) +
               extents.z * std::fabs(m.m[2][j]);
    const VuVec r = KovoVec(e[0], e[1], e[2], 0);
    BoxAboutOrigin(m, r, min, max);
    const float *lo = &min->x, *hi = &max->x;
    for (int j = 0; j < 3; ++j) {
        // Equal bounds pass, so a flat mesh is accepted.
        if (!(hi[j] < lo[j]))
            continue;
        ZO_WARNING("Extents(%f,%f,%f)", extents.x, extents.y, extents.z);
        ZO_WARNING("Rad(%f,%f,%f)", e[0], e[1], e[2]);
        ZO_ERROR("Inverted mesh bounds min(%f,%f,%f) max(%f,%f,%f)", lo[0], lo[1], lo[2], hi[0],
                 hi[1], hi[2]);
        return;
    }
}

void MeshGeom::DebugDraw() {
    for (int i = 0; i < triangleCount; ++i) {
        VuVec a, b, c;
        GetTriangle(i, &a, &b, &c);
        DebugDrawTriangle(a, b, c, 0xFFFFFFFF);
        const VuVec g = (a + b + c) * (1.0f / 3.0f);
        const VuVec n = UnitTriangleNormal(a, c, b);
        DebugDrawSegment(g, g + n, 0xFFFF0000);
    }
}

int MeshGeom::RayCast(const KovoRay &ray, KovoHit &hit, uint32_t) {
    const float m = ray.maxDistance;
    float best = m;
    VuVec n = KovoVec(0, 0, 0);
    const VuMtx &x = *transform;
    // Undoes GetTriangle's placement: the translation comes off first, then the transposed product
    // reverses the rotation, which holds for orthonormal rows. Lengths then agree in both spaces,
    // so t needs no conversion.
    const VuVec s = KovoTimesColumn(x, ray.start - KovoRow(x, 3));
    const VuVec v = KovoTimesColumn(x, ray.direction);
    for (int i = 0; i < triangleCount; ++i) {
        const uint16_t *k = indices + 3 * i;
        VuVec normal;
        const float t = RayTriangle(vertices[k[2]], vertices[k[1]], vertices[k[0]], s, v, &normal);
        // A tie goes to the later triangle. With maxDistance 10, crossings at 12, 7 and 4 leave 4;
        // a lone crossing at 10 leaves best at 10 and is refused below.
        if (0 <= t && t <= best) {
            best = t;
            n = normal;
        }
    }
    if (m <= best)
        return 0;
    hit.distance = best;
    hit.normal = KovoRowTimes(n, x);
    hit.normal.w = 1;
    return 1;
}

int MeshGeom::SphereCast(const KovoRay &, KovoHit &, uint32_t) {
    return 0;
}

int MeshGeom::EllipseCast(const KovoRay &ray, KovoHit &hit, uint32_t options) {
    return EllipseSweepTriangles(ray, hit, options, triangleCount,
                                 [this](int i, VuVec *a, VuVec *b, VuVec *c) {
                                     // Returns true for every index, so the mesh itself filters
                                     // out no triangle.
                                     GetTriangle(i, a, b, c);
                                     return true;
                                 });
}

int MeshGeom::EllipseCastEx(const KovoRay &ray, KovoHit &hit, uint32_t options) {
    return EllipseCast(ray, hit, options);
}
