#pragma once
// Shared by the round shapes' sweeps.
#include <cstdint>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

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
