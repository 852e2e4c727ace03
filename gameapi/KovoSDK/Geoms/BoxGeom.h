#pragma once
// The oriented solid box: half extents along the owner transform's three
// axis rows, centred on its translation. Convex without margin; rays meet
// it through an exact slab test, swept spheres through the box grown by
// their radius.
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Gjk/GjkConvex.h"

class BoxGeom : public KovoMem<BoxGeom>, public GjkConvex {
  public:
    BoxGeom();
    BoxGeom(float hx, float hy, float hz);
    ~BoxGeom() override;

    void SetHalfExtents(float hx, float hy, float hz);
    void GetHalfExtents(VuVec *out) const { *out = halfExtents; }
    // 1 with the face of least penetration for a point inside (or on) the box.
    int GetPenetration(const VuVec &point, VuVec *normal, float *depth);

    void UpdateBounds() override;
    void GetAABB(VuVec *min, VuVec *max) override;
    void DebugDraw() override;
    float GetClosestPoint(const VuVec &point, VuVec *closest, float limit) override;
    int RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    int SphereCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    int EllipseCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    Geom *Clone() override;
    float GetVolume() override;
    void GetInertia(float mass, VuMtx *out) override;
    VuVec GetSupport(const VuVec &direction) override;
    void GetSupportFeature(const VuVec &direction, SupportFeature *out) override;

    VuVec halfExtents; // the setter writes x, y and z only
    VuVec worldExtent; // half size of the world box, from the last UpdateBounds
};
static_assert(sizeof(BoxGeom) == 64);
