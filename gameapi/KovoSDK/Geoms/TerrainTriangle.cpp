#include "gameapi/KovoSDK/Geoms/TerrainTriangle.h"

#include <cstring>

#include "gameapi/KovoSDK/Toolkit/KovoIntersect.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

// The record's tests run the toolkit's triangle routines on its own corners
// and trust its stored normal, so a caller may scale the corners and
// recompute the normal once per sweep.

void TerrainTriangle::Set(const VuVec &a, const VuVec &b, const VuVec &c) {
    c0 = a;
    c1 = b;
    c2 = c;
    ComputeNormal();
}

void TerrainTriangle::ComputeNormal() {
    normal = UnitTriangleNormal(c0, c1, c2);
}

namespace {

// The fourth component is a word of data here, not a coordinate.
void SetLowHalf(float *w, uint16_t v) {
    uint32_t word;
    std::memcpy(&word, w, 4);
    word = (word & 0xFFFF0000u) | v;
    std::memcpy(w, &word, 4);
}

} // namespace

void TerrainTriangle::SetSurface(uint16_t surface) {
    SetLowHalf(&c0.w, surface);
}

void TerrainTriangle::SetFlags(uint16_t flags) {
    SetLowHalf(&c1.w, flags);
}

float TerrainTriangle::GetClosestPoint(const VuVec &p, VuVec *q) const {
    ClosestTriangleRegion(p, c0, c1, c2, q);
    return KovoLengthSq(p - *q);
}

int TerrainTriangle::RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options) const {
    const VuVec &d = ray.direction;
    if ((options & TERRAINTRIANGLE_FRONT_ONLY) && KovoDot(normal, d) > 0)
        return 0;
    float t;
    if (!RayTriangleEdges(c0, c1 - c0, c2 - c0, ray.start, d, &t))
        return 0;
    hit.distance = t;
    if (t > ray.maxAccept || t < ray.minAccept)
        return 0;
    hit.normal = normal;
    hit.point = ray.start + d * t;
    return 1;
}

int TerrainTriangle::SweepSphere(const KovoRay &ray, float *t) const {
    int got =
        SweepSphereTriangleFeature(normal, c0, c1, c2, ray.start, ray.direction, ray.radius, t);
    if (got == 0)
        return 0;
    return got == 1 || *t <= ray.maxDistance;
}
