#pragma once
// One triangle of a triangle soup (terrain faces, mesh triangles) as the
// casts hand it to the per-triangle tests: the unit normal of
// (c1 - c0) x (c2 - c0), then the three corners. The corners' fourth
// words carry the face's surface value (c0) and flags (c1) in their low
// halves.
#include <cstddef>
#include <cstdint>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "zomath.h"

// RayCast option: refuse a ray running with the normal.
constexpr uint32_t TERRAINTRIANGLE_FRONT_ONLY = 0x04;

struct TerrainTriangle {
    VuVec normal; // unit length, fourth component 1
    VuVec c0, c1, c2;

    // Copies the corners (with their fourth words) and computes the normal.
    void Set(const VuVec &a, const VuVec &b, const VuVec &c);
    void ComputeNormal();
    // The low halves of c0's and c1's fourth words; the upper halves stay.
    void SetSurface(uint16_t surface);
    void SetFlags(uint16_t flags);

    // Squared distance from p to the triangle; its nearest point goes to q.
    float GetClosestPoint(const VuVec &p, VuVec *q) const;
    // Single-sided ray test accepting minAccept <= t <= maxAccept. Writes the
    // hit's distance whenever the ray meets the front (even outside the
    // window), and its point and normal on a hit. 1 on a hit, else 0.
    int RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options) const;
    // First contact of the sphere of ray.radius moving from the start along
    // the direction. 0 when it cannot touch; else t is written, and the
    // result is 1 for a face contact and for a corner or edge contact with
    // t <= maxDistance (a missed corner or edge gives t = -KOVO_FLT_MAX,
    // which the callers' lower bounds refuse).
    int SweepSphere(const KovoRay &ray, float *t) const;
};
static_assert(sizeof(TerrainTriangle) == 64 && offsetof(TerrainTriangle, c0) == 16 &&
              offsetof(TerrainTriangle, c2) == 48);
