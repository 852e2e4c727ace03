#pragma once
// The capsule: a core segment along the owner transform's Y axis row,
// centred on its translation, inflated by a radius. To the convex routines
// it is the segment with a margin of the radius. The mass properties read
// halfLength as half of the whole capsule, caps included.
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Gjk/GjkConvex.h"

class CapsuleGeom : public KovoMem<CapsuleGeom>, public GjkConvex {
  public:
    CapsuleGeom(); // fields not set
    CapsuleGeom(float radius, float length);
    ~CapsuleGeom() override;

    void Set(float radius, float length);
    float GetRadius() const { return radius; }
    float GetHalfLength() const { return halfLength; }
    // The point of the core segment nearest to p.
    void ClosestPointOnAxis(const VuVec &p, VuVec *out) const;

    void UpdateBounds() override;
    void GetAABB(VuVec *min, VuVec *max) override;
    void DebugDraw() override;
    // Writes the distance only; the options are not read.
    int RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    Geom *Clone() override;
    float GetVolume() override;
    void GetInertia(float mass, VuMtx *out) override;
    float GetMargin() override;
    VuVec GetSupport(const VuVec &direction) override;
    void GetSupportFeature(const VuVec &direction, SupportFeature *out) override;

    float halfLength;
    float radius;
    float radiusSq; // kept in step with radius
};
static_assert(sizeof(CapsuleGeom) == 44);
