#pragma once
// The solid sphere: a radius about the owner transform's translation, whose
// rotation it ignores. To the convex routines it is its centre point with a
// margin of the radius.
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Gjk/GjkConvex.h"

class SphereGeom : public KovoMem<SphereGeom>, public GjkConvex {
  public:
    SphereGeom();
    explicit SphereGeom(float r);
    ~SphereGeom() override;

    void SetRadius(float r);
    float GetRadius() const { return radius; }
    VuVec *GetCentre() const;
    void GetCentre(VuVec *out) const { *out = *GetCentre(); }

    void UpdateBounds() override;
    void GetAABB(VuVec *min, VuVec *max) override;
    void DebugDraw() override;
    int RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    int SphereCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    int EllipseCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    Geom *Clone() override;
    float GetMargin() override;
    VuVec GetSupport(const VuVec &direction) override;
    void GetSupportFeature(const VuVec &direction, SupportFeature *out) override;

    float radius;
    float radiusSq; // kept in step with radius
};
static_assert(sizeof(SphereGeom) == 40);
