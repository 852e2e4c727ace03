#pragma once
// A query of the physics world (a ray, or a sphere or upright ellipsoid
// swept along it) and its answer. Distances are parameters t of
// start + t direction.
#include <cstddef>
#include <cstdint>

#include "zomath.h"

// Option bits of the casts, handed unchanged to every shape.
constexpr uint32_t KOVORAY_POINT = 0x01;         // write point and normal
constexpr uint32_t KOVORAY_REJECT_INSIDE = 0x08; // a start inside the shape is no hit
constexpr uint32_t KOVORAY_TRACK_NEAREST = 0x10; // track the closest approach

constexpr float KOVO_FLT_MAX = 3.4028235e38f;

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

struct KovoHit {
    float distance; // the nearest hit; the ray's maxDistance when nothing was hit
    VuVec point;
    VuVec normal; // unit length once a world query returns
    int32_t face; // terrain hits only: face, surface value and flags
    uint16_t surface;
    uint16_t flags;
    float depth;         // penetration when an ellipsoid sweep starts inside
    float closestDistSq; // closest approach seen by the ellipsoid sweeps
    VuVec closestPoint;
    uint32_t touching; // the ellipsoid starts inside with zero depth
    uint32_t inside;   // the sweep starts inside a shape
};
static_assert(sizeof(KovoHit) == 96 && offsetof(KovoHit, point) == 16 &&
              offsetof(KovoHit, face) == 48 && offsetof(KovoHit, closestPoint) == 64 &&
              offsetof(KovoHit, inside) == 84);
