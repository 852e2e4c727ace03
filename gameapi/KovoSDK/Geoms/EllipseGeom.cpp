/*
 * Answers box, ray, swept-sphere and support queries for an ellipsoid centred on its transform's
 * translation row. RayCast solves the sphere equation itself after dividing y by verticalScale,
 * while SphereCast goes through RayCastGrown and then fills in the hit point. The queries read
 * radius, radiusSq and verticalScale as Set left them, and apart from the box and debug drawing
 * they need a transform to be set first.
 */
#include "gameapi/KovoSDK/Geoms/EllipseGeom.h"

#include <cmath>

#include "gameapi/KovoSDK/Engine/Collider.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/geoms_local.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

EllipseGeom::EllipseGeom() : radius(1), radiusSq(1), reserved(0), verticalScale(2) {
    type = GEOM_ELLIPSE;
}

// Set runs last, so the given sizes replace the defaults of the delegated constructor.
EllipseGeom::EllipseGeom(float r, float s) : EllipseGeom() {
    transform = nullptr;
    SetSurface(nullptr);
    Set(r, s);
}

EllipseGeom::~EllipseGeom() {}

// Keeps radiusSq in step with radius. The collider's box is not refreshed here; that takes
// UpdateBounds.
void EllipseGeom::Set(float r, float s) {
    verticalScale = s;
    reserved = 0;
    radius = r;
    radiusSq = r * r;
}

// Points into the live matrix, so the value follows the transform as it moves.
const VuVec *EllipseGeom::GetCentre() const {
    return reinterpret_cast<const VuVec *>(transform->m[3]);
}

void EllipseGeom::UpdateBounds() {
    HandBoundsToCollider(*this);
}

void EllipseGeom::GetAABB(VuVec *min, VuVec *max) {
    if (!transform)
        return;
    const VuVec e = KovoVec(radius, radius * verticalScale, radius, 0);
    BoxAboutOrigin(*transform, e, min, max);
}

void EllipseGeom::DebugDraw() {
    if (transform)
        DebugDrawEllipsoid(*GetCentre(), 0xFFFF0000, radius, verticalScale);
}

int EllipseGeom::RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options) {
    // Example with radius 1 and scale 2, centred at the origin: a ray from y = 5 along (0, -1, 0)
    // becomes y = 2.5 along -0.5. Then a = 0.25, b = -1.25, c = 5.25 and the roots are 3 and 7,
    // which are the world heights 2 and -2.
    const float inv = 1.0f / verticalScale;
    const VuVec q = KovoRow(*transform, 3);
    const VuVec d = KovoVec(ray.start.x - q.x, (ray.start.y - q.y) * inv, ray.start.z - q.z);
    const VuVec dir = KovoVec(ray.direction.x, ray.direction.y * inv, ray.direction.z);
    // The direction shrinks in the scaled space when it has a vertical part,
    // so the quadratic keeps its leading coefficient: t stays the parameter
    // along the caller's direction.
    const float a = KovoDot(dir, dir);
    if (!(a > 0)) // a direction that goes nowhere meets nothing
        return 0;
    const float b = KovoDot(d, dir);
    const float c = KovoDot(d, d) - radiusSq;
    const float disc = b * b - a * c;
    if (disc < 0)
        return 0;
    const float k = std::sqrt(disc);
    const float tNear = (-b - k) / a, tFar = (-b + k) / a;
    return RoundRayHit(ray, hit, options, tNear, tFar, q);
}

int EllipseGeom::SphereCast(const KovoRay &ray, KovoHit &hit, uint32_t options) {
    const int got = RayCastGrown(*this, radius, radiusSq, ray, hit, options, ray.radius);
    if (!got)
        return 0;
    RoundHitPoint(ray, hit, KovoRow(*transform, 3));
    return 1;
}

int EllipseGeom::EllipseCast(const KovoRay &, KovoHit &, uint32_t) {
    return 0;
}

VuVec EllipseGeom::GetSupport(const VuVec &d) {
    VuVec p = KovoRow(*transform, 3);
    p.w = 1;
    const float len = std::sqrt(KovoLengthSq(d));
    if (!(len > 0)) // no direction: the centre
        return p;
    VuVec n = d * (radius / len);
    n.y *= verticalScale;
    return p + n;
}

// The witness must be filled in before the call: it becomes the only vertex, and the direction is
// not read.
void EllipseGeom::GetSupportFeature(const VuVec &, SupportFeature *f) {
    f->count = 1;
    f->margin = 0;
    f->vertices[0] = f->witness;
}
