#pragma once
// Shared by the round shapes' sweeps and the meshes' ellipsoid casts.
#include <cmath>
#include <cstdint>

#include "gameapi/KovoSDK/Engine/Collider.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"
#include "gameapi/KovoSDK/Geoms/TerrainTriangle.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

// A shape's UpdateBounds: its own box (virtually) to its collider, while it
// has one and a transform to place it by.
inline void HandBoundsToCollider(Geom &shape) {
    if (!shape.collider || !shape.transform)
        return;
    VuVec min, max;
    shape.GetAABB(&min, &max);
    shape.collider->UpdateAABB(min, max);
}

// A box of the given half size about the transform's origin.
inline void BoxAboutOrigin(const VuMtx &m, const VuVec &half, VuVec *min, VuVec *max) {
    const VuVec t = KovoRow(m, 3);
    *min = t - half;
    *max = t + half;
}

// A shape's transform made ready for its debug drawing; false while it has none.
inline bool DrawFrame(VuMtx *transform) {
    if (!transform) // a clone not yet given to a body
        return false;
    KovoAffineColumn(transform);
    return true;
}

// The shape's own ray cast with its radius grown by the sweep's; radius and
// its square are put back bit for bit afterwards (recomputing them from the
// grown value would drift by rounding).
inline int RayCastGrown(Geom &shape, float &radius, float &radiusSq, const KovoRay &ray,
                        KovoHit &hit, uint32_t options, float grow) {
    const float keep = radius, keepSq = radiusSq;
    radius += grow;
    radiusSq = radius * radius;
    const int got = shape.RayCast(ray, hit, options);
    radius = keep;
    radiusSq = keepSq;
    return got;
}

// The point at the hit's distance along the ray and the normal from the
// shape's centre to it (not normalised).
inline void RoundHitPoint(const KovoRay &ray, KovoHit &hit, const VuVec &centre) {
    hit.point = ray.start + ray.direction * hit.distance;
    hit.normal = hit.point - centre;
    hit.normal.w = 0;
}

// The answer of a round shape's entry and exit parameters: a hit when the
// exit lies ahead, the entry within the ray's reach and, with
// KOVORAY_REJECT_INSIDE, not behind the start.
inline int RoundRayHit(const KovoRay &ray, KovoHit &hit, uint32_t options, float tNear, float tFar,
                       const VuVec &centre) {
    if (tFar < 0 || ray.maxDistance < tNear)
        return 0;
    if ((options & KOVORAY_REJECT_INSIDE) && tNear < 0)
        return 0;
    hit.distance = tNear;
    if (options & KOVORAY_POINT)
        RoundHitPoint(ray, hit, centre);
    return 1;
}

// A vector with y divided by an ellipsoid's height scale (inv = 1 / scale).
inline VuVec Scaled(const VuVec &v, float inv) {
    return KovoVec(v.x, v.y * inv, v.z, v.w);
}

// The upright ellipsoid of ray.radius and ray.radius x ray.heightScale swept
// along the ray over count triangles, in world space with y divided by the
// height scale, where the ellipsoid is a sphere; one triangle record on the
// stack at a time. corners (i, a, b, c) gives triangle i's world corners
// (false: none), which are swept in the order c, b, a. A hit writes the
// distance, point and unit normal, surface and flags 0; with
// KOVORAY_TRACK_NEAREST the closest approach is kept in scaled space.
template <class Corners>
int EllipseSweepTriangles(const KovoRay &ray, KovoHit &hit, uint32_t options, int count,
                          const Corners &corners) {
    const float s = ray.heightScale;
    if (!(s > 0)) // an ellipsoid without height has no scaled space
        return 0;
    const float inv = 1.0f / s;
    const float lowest = -ray.radius;
    float best = ray.maxDistance;
    bool found = false;
    KovoRay scaled = ray;
    scaled.start = Scaled(ray.start, inv);
    scaled.direction = Scaled(ray.direction, inv);
    TerrainTriangle tri, hitTri;
    for (int i = 0; i < count; ++i) {
        VuVec a, b, c;
        if (!corners(i, &a, &b, &c))
            continue;
        tri.Set(Scaled(c, inv), Scaled(b, inv), Scaled(a, inv));
        float t;
        const int got = tri.SweepSphere(scaled, &t);
        if (options & KOVORAY_TRACK_NEAREST) {
            VuVec q;
            const float d = tri.GetClosestPoint(scaled.start, &q);
            if (d < hit.closestDistSq) {
                hit.closestDistSq = d;
                hit.closestPoint = q;
            }
        }
        if (got && lowest < t && t <= best) {
            best = t;
            hitTri = tri;
            found = true;
        }
    }
    if (!found)
        return 0;
    // The centre at contact moves along the scaled direction: the sweep's
    // parameter belongs to that motion.
    const VuVec g = scaled.start + scaled.direction * best;
    VuVec q;
    hitTri.GetClosestPoint(g, &q);
    VuVec n = g - q;
    if (KovoIsZero(n)) // the centre lies on the triangle: its face answers
        n = hitTri.normal;
    n = Scaled(n, inv);
    n = n * (1.0f / std::sqrt(KovoLengthSq(n)));
    n.w = 1;
    hit.distance = best;
    hit.point = KovoVec(q.x, q.y * s, q.z);
    hit.normal = n;
    hit.surface = 0;
    hit.flags = 0;
    return 1;
}
