#pragma once
// A query of the physics world: a ray, or a sphere or upright ellipsoid
// swept along it. Distances are parameters t of start + t direction.
#include <cstddef>

#include "zomath.h"

struct KovoRay {
    VuVec start;
    VuVec direction;   // unit length
    float maxDistance; // the sweeps lower it to their nearest hit
    float minAccept;   // range a triangle ray test accepts
    float maxAccept;
    float radius;      // sphere radius; the ellipsoid's horizontal radius
    float heightScale; // the ellipsoid's vertical radius / horizontal radius
};
static_assert(sizeof(KovoRay) == 64 && offsetof(KovoRay, maxDistance) == 32 &&
              offsetof(KovoRay, heightScale) == 48);
