#include "gameapi/KovoSDK/Geoms/CapsuleGeom.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "gameapi/KovoSDK/Engine/Collider.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/geoms_local.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoIntersect.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

namespace {

// The constants of the mass properties as the physics data was tuned with:
// neither is the float nearest pi or 4 pi / 3.
constexpr float Bits(uint32_t u) {
    return std::bit_cast<float>(u);
}
constexpr float kPi = Bits(0x40490FA1);
constexpr float kSphere = Bits(0x40860A6C);

} // namespace

CapsuleGeom::CapsuleGeom() {
    type = GEOM_CAPSULE;
}

CapsuleGeom::CapsuleGeom(float r, float length) : CapsuleGeom() {
    Set(r, length);
}

CapsuleGeom::~CapsuleGeom() {}

void CapsuleGeom::Set(float r, float length) {
    radius = r;
    radiusSq = r * r;
    halfLength = length * 0.5f;
}

void CapsuleGeom::ClosestPointOnAxis(const VuVec &p, VuVec *out) const {
    const VuVec t = KovoRow(*transform, 3), a = KovoRow(*transform, 1) * halfLength;
    ClosestPointOnSegment(p, t - a, t + a, out);
}

void CapsuleGeom::GetAABB(VuVec *min, VuVec *max) {
    if (!transform) // a clone not yet given to a body
        return;
    const VuVec a = KovoRow(*transform, 1) * halfLength;
    const VuVec e =
        KovoVec(std::fabs(a.x) + radius, std::fabs(a.y) + radius, std::fabs(a.z) + radius, 0);
    BoxAboutOrigin(*transform, e, min, max);
}

void CapsuleGeom::UpdateBounds() {
    HandBoundsToCollider(*this);
}

void CapsuleGeom::DebugDraw() {
    if (DrawFrame(transform))
        DebugDrawCapsule(*transform, 0xFFFF0000, halfLength, radius);
}

// The first crossing of the surface ahead of a start outside: the earliest
// of the side's entry between the ends and the two end spheres' entries.
int CapsuleGeom::RayCast(const KovoRay &ray, KovoHit &hit, uint32_t) {
    const VuVec t = KovoRow(*transform, 3), a = KovoRow(*transform, 1) * halfLength;
    const VuVec p0 = t - a, p1 = t + a;
    VuVec q;
    ClosestPointOnSegment(ray.start, p0, p1, &q);
    if (KovoLengthSq(ray.start - q) < radiusSq) // from inside there is no crossing ahead
        return 0;
    const VuVec &o = ray.start, &d = ray.direction;
    float best = KOVO_FLT_MAX;
    auto take = [&](float s) {
        if (s > 0 && s < best)
            best = s;
    };
    const float side = RayCylinder(o, d, p0, p1, radius);
    if (side > 0) {
        const VuVec axis = p1 - p0;
        const float along = KovoDot(o + d * side - p0, axis);
        if (along >= 0 && along <= KovoLengthSq(axis))
            take(side);
    }
    take(RaySphere(o, d, p0, radius));
    take(RaySphere(o, d, p1, radius));
    if (!(best < ray.maxDistance))
        return 0;
    hit.distance = best;
    return 1;
}

Geom *CapsuleGeom::Clone() {
    return new CapsuleGeom(radius, 2 * halfLength);
}

float CapsuleGeom::GetVolume() {
    return kPi * radiusSq * (3 * halfLength - radius) * (2.0f / 3.0f);
}

void CapsuleGeom::GetInertia(float mass, VuMtx *out) {
    *out = {};
    const float volume = GetVolume();
    // A capsule too short for its radius has no volume to share the mass by.
    const float rho = volume > 0 ? mass / volume : 0;
    const float lc = 2 * (halfLength - radius);
    const float mc = rho * kPi * radiusSq * lc;
    const float ms = rho * kSphere * radius * radiusSq;
    out->m[1][1] = mass * radiusSq * 0.5f;
    const float side = mc * lc * lc * (1.0f / 12.0f) + mc * radiusSq * 0.25f + ms * radiusSq * 0.4f;
    out->m[0][0] = out->m[2][2] = side;
}

float CapsuleGeom::GetMargin() {
    return radius;
}

VuVec CapsuleGeom::GetSupport(const VuVec &d) {
    const VuVec axis = KovoRow(*transform, 1);
    const VuVec t = KovoRow(*transform, 3), a = axis * halfLength;
    VuVec p = KovoDot(axis, d) > 0 ? t + a : t - a;
    p.w = 1;
    return p;
}

void CapsuleGeom::GetSupportFeature(const VuVec &, SupportFeature *f) {
    const VuVec t = KovoRow(*transform, 3), a = KovoRow(*transform, 1) * halfLength;
    f->count = 2;
    f->margin = radius;
    f->vertices[0] = t - a;
    f->vertices[1] = t + a;
    f->vertices[0].w = f->vertices[1].w = 1;
}
