#include "gameapi/KovoSDK/Geoms/TerrainTriangle.h"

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
