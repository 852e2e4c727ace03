#pragma once
// Shared by the round shapes' sweeps.
#include <cstdint>

#include "gameapi/KovoSDK/Geoms/Geom.h"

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
