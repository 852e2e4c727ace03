#include "gameapi/KovoSDK/Gjk/GjkConvex.h"

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Gjk/GjkSimplex.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

GjkConvex::GjkConvex() {
    flags |= GEOM_CONVEX;
}
GjkConvex::~GjkConvex() {}

int GjkConvex::RayCast(const KovoRay &ray, KovoHit &hit, uint32_t) {
    return GjkRayCastHit(*this, ray, hit);
}

int GjkRayCastHit(GjkConvex &shape, const KovoRay &ray, KovoHit &hit) {
    VuVec s = ray.direction * ray.maxDistance; // the whole segment
    s.w = 0;
    const bool got = GjkRayCast(shape, ray.start, s, &hit.distance);
    if (!got)
        return 0;
    hit.distance *= ray.maxDistance;
    hit.point = ray.start + ray.direction * hit.distance;
    return 1;
}
float GjkConvex::GetMargin() {
    return 0.0f;
}
void GjkConvex::GetSupportFeature(const VuVec &, SupportFeature *) {}

MinkowskiDiff::~MinkowskiDiff() {}

VuVec MinkowskiDiff::GetSupport(const VuVec &d) {
    VuVec a = shapeA->GetSupport(d);
    return a - shapeB->GetSupport(-d);
}
