#pragma once
// A single triangle given by three corners in world space: the second convex
// shape the contact routines hand to GJK and to the face clipping, built on
// their stack for each terrain or mesh triangle a convex shape may touch. It
// never joins a world and has no owner, transform or margin.
#include "gameapi/KovoSDK/Gjk/GjkConvex.h"

class TriangleGeom : public GjkConvex {
  public:
    TriangleGeom() = default;
    ~TriangleGeom() override;

    // Copies the corners whole and computes the normal.
    void SetVertices(const VuVec &p0, const VuVec &p1, const VuVec &p2);

    void UpdateBounds() override; // boundsMin and boundsMax; no collider
    void DebugDraw() override;
    VuVec GetSupport(const VuVec &direction) override; // the corner; ties keep the lower index
    void GetSupportFeature(const VuVec &direction, SupportFeature *out) override;

    VuVec normal;      // unit normal of (p2 - p0) x (p1 - p0), w 1; (0, 0, 0, 1) when degenerate
    VuVec vertices[3]; // p0, p1, p2
    VuVec boundsMin;   // from UpdateBounds
    VuVec boundsMax;
};
static_assert(sizeof(TriangleGeom) == 128);

// The point of the triangle a, b, c nearest p (into closest) and the squared
// distance to it.
float ClosestPointOnTriangle3(const VuVec &p, VuVec *closest, const VuVec &a, const VuVec &b,
                              const VuVec &c);
