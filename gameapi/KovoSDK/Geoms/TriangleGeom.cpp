/*
 * Keeps three corners and their normal, and answers the support queries from them directly, with
 * no transform applied. SetVertices leaves the bounds alone, so UpdateBounds has to follow it
 * whenever the corners change.
 */
#include "gameapi/KovoSDK/Geoms/TriangleGeom.h"

#include <cmath>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoIntersect.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

TriangleGeom::~TriangleGeom() {}

void TriangleGeom::SetVertices(const VuVec &p0, const VuVec &p1, const VuVec &p2) {
    vertices[0] = p0;
    vertices[1] = p1;
    vertices[2] = p2;
    // This order fixes the front: corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give a normal of (0, 0,
    // -1).
    const VuVec n = KovoCross(p2 - p0, p1 - p0);
    const float len = std::sqrt(KovoLengthSq(n));
    // A triangle without area has no normal; a zero one keeps NaNs out of
    // the contact routines that read it.
    normal = len > 0 ? n * (1.0f / len) : KovoVec(0, 0, 0);
    normal.w = 1;
}

void TriangleGeom::UpdateBounds() {
    boundsMin = KovoVec(KOVO_FLT_MAX, KOVO_FLT_MAX, KOVO_FLT_MAX);
    boundsMax = KovoVec(-KOVO_FLT_MAX, -KOVO_FLT_MAX, -KOVO_FLT_MAX);
    for (const VuVec &p : vertices) {
        boundsMin = KovoMin(boundsMin, p);
        boundsMax = KovoMax(boundsMax, p);
    }
}

void TriangleGeom::DebugDraw() {
    for (int i = 0; i < 3; ++i)
        DebugDrawSegment(vertices[i], vertices[(i + 1) % 3], 0xFFFFFFFF);
}

VuVec TriangleGeom::GetSupport(const VuVec &d) {
    const float dots[3] = {KovoDot(d, vertices[0]), KovoDot(d, vertices[1]),
                           KovoDot(d, vertices[2])};
    // Strict comparisons give ties to the lower index: dots 2, 5, 5 return vertex 1. The length of
    // d does not matter.
    int i = dots[0] < dots[1] ? 1 : 0;
    if (dots[i] < dots[2])
        i = 2;
    return vertices[i];
}

void TriangleGeom::GetSupportFeature(const VuVec &, SupportFeature *f) {
    f->count = 3;
    f->margin = 0;
    f->winding = 1;
    f->normal = normal;
    for (int i = 0; i < 3; ++i)
        f->vertices[i] = vertices[i];
}

float ClosestPointOnTriangle3(const VuVec &p, VuVec *closest, const VuVec &a, const VuVec &b,
                              const VuVec &c) {
    ClosestTriangleRegion(p, a, b, c, closest);
    // The closest point is written before p is read here, so closest must not point at p, or the
    // result would be 0.
    const VuVec d = p - *closest;
    return KovoDot(d, d);
}
