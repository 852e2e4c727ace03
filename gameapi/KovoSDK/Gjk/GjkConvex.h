#pragma once
// Base of the convex shapes: a support mapping (the point of the shape's
// core farthest along a direction, in world space) and a margin by which
// the core is inflated (a sphere's or capsule's radius; 0 otherwise).
#include "gameapi/KovoSDK/Geoms/Geom.h"

struct SupportFeature {
    VuVec vertices[20]; // corners in world space, in order round the feature
    VuVec normal;       // outward unit normal (box, convex mesh, triangle)
    VuVec witness;      // written by the caller: this shape's point nearest the other
    float margin;       // radius around the feature
    int32_t count;      // 1 point, 2 segment, 3 or more polygon
    int32_t winding;    // 1 or 0: which way the corners run about the normal
};
static_assert(sizeof(SupportFeature) == 368);

class GjkConvex : public Geom {
  public:
    GjkConvex();
    ~GjkConvex() override;
    // The GJK ray test against the core: distance and point, no normal; the
    // options are not read.
    int RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    virtual float GetMargin();
    virtual VuVec GetSupport(const VuVec &direction) = 0;
    virtual void GetSupportFeature(const VuVec &direction, SupportFeature *out); // writes nothing
};
static_assert(sizeof(GjkConvex) == 32);

// A - B of two convex shapes, built on the stack by the sweep queries; never
// in a world, owned by a body or given a transform.
class MinkowskiDiff : public GjkConvex {
  public:
    MinkowskiDiff(GjkConvex *a, GjkConvex *b) : shapeA(a), shapeB(b) {}
    ~MinkowskiDiff() override;
    VuVec GetSupport(const VuVec &d) override;

    GjkConvex *shapeA;
    GjkConvex *shapeB; // subtracted
};
static_assert(sizeof(MinkowskiDiff) == 40);

// The steps of the convex shapes' ray casts: the segment start to
// start + direction x maxDistance against the core; on a hit the distance
// along the direction and the point, nothing else.
int GjkRayCastHit(GjkConvex &shape, const KovoRay &ray, KovoHit &hit);
