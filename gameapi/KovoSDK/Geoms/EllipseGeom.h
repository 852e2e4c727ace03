#pragma once
// The upright ellipsoid of characters and other upright movers: round in
// the horizontal plane with a radius r and stretched along the world's
// vertical axis to r x verticalScale. Only its transform's translation
// places it; the rotation is ignored. Its casts work in the space scaled by
// 1 / verticalScale vertically, where it is a sphere of radius r.
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Gjk/GjkConvex.h"

class EllipseGeom : public KovoMem<EllipseGeom>, public GjkConvex {
  public:
    EllipseGeom(); // radius 1, verticalScale 2
    EllipseGeom(float radius, float verticalScale);
    ~EllipseGeom() override;

    void Set(float radius, float verticalScale);
    const VuVec *GetCentre() const; // the transform's translation row; needs a transform

    void UpdateBounds() override;
    void GetAABB(VuVec *min, VuVec *max) override; // nothing written without a transform
    void DebugDraw() override;
    int RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    int SphereCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    int EllipseCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override; // 0
    VuVec GetSupport(const VuVec &direction) override;
    void GetSupportFeature(const VuVec &direction, SupportFeature *out) override;

    float radius; // horizontal
    float radiusSq;
    uint32_t reserved;   // cleared by the setter; nothing reads it
    float verticalScale; // vertical radius / horizontal radius
};
static_assert(sizeof(EllipseGeom) == 48);
