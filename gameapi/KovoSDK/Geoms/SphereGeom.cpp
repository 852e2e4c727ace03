/*
 * Answers casts and convex support queries from the radius and the transform's translation row.
 * RayCast solves for both crossings itself, while a swept sphere becomes a ray against a sphere
 * grown by ray.radius. GetAABB tolerates a null transform; the casts and support queries do not
 * check for one.
 */
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"

#include <cmath>

#include "gameapi/KovoSDK/Engine/Collider.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/geoms_local.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

SphereGeom::SphereGeom() : radius(0), radiusSq(0) {
    type = GEOM_SPHERE;
    transform = nullptr;
}

SphereGeom::SphereGeom(float r) : SphereGeom() {
    SetRadius(r);
}

SphereGeom::~SphereGeom() {}

void SphereGeom::SetRadius(float r) {
    radius = r;
    radiusSq = r * r;
}

// Points into the transform itself, so a write through it moves the sphere.
VuVec *SphereGeom::GetCentre() const {
    return reinterpret_cast<VuVec *>(transform->m[3]);
}

void SphereGeom::GetAABB(VuVec *min, VuVec *max) {
    if (!transform)
        return;
    const VuVec r = KovoVec(radius, radius, radius, 0);
    BoxAboutOrigin(*transform, r, min, max);
}

void SphereGeom::UpdateBounds() {
    HandBoundsToCollider(*this);
}

void SphereGeom::DebugDraw() {
    if (DrawFrame(transform))
        DebugDrawSphereMtx(transform, 0xFFFF0000, radius);
}

int SphereGeom::RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options) {
    VuVec q = KovoRow(*transform, 3);
    VuVec d = ray.start - q;
    // A unit direction makes the quadratic's leading term 1. Radius 1 at the origin, start (-5, 0,
    // 0), direction (1, 0, 0): b = -5, c = 24, disc = 1, crossings at 4 and 6.
    float b = KovoDot(d, ray.direction);
    float c = KovoDot(d, d) - radiusSq;
    float disc = b * b - c;
    if (disc < 0)
        return 0;
    float s = std::sqrt(disc);
    float tNear = -b - s, tFar = -b + s;
    return RoundRayHit(ray, hit, options, tNear, tFar, q);
}

int SphereGeom::SphereCast(const KovoRay &ray, KovoHit &hit, uint32_t options) {
    const int got = RayCastGrown(*this, radius, radiusSq, ray, hit, options, ray.radius);
    if (!got || hit.distance < -ray.radius || ray.maxDistance < hit.distance)
        return 0;
    RoundHitPoint(ray, hit, KovoRow(*transform, 3));
    return 1;
}

int SphereGeom::EllipseCast(const KovoRay &ray, KovoHit &hit, uint32_t options) {
    return SphereCast(ray, hit, options);
}

// The copy takes the radius but starts with a null transform, so it needs its own before a cast.
Geom *SphereGeom::Clone() {
    return new SphereGeom(radius);
}

float SphereGeom::GetMargin() {
    return radius;
}

VuVec SphereGeom::GetSupport(const VuVec &) {
    return KovoRow(*transform, 3);
}

void SphereGeom::GetSupportFeature(const VuVec &d, SupportFeature *f) {
    f->margin = radius;
    f->count = 1;
    f->vertices[0] = KovoRow(*transform, 3) + d * radius;
    f->vertices[0].w = 1;
}
