/*
 * Answers bounds, ray, sweep, mass and support queries for an oriented box. Point, ray and support
 * queries dot their input with the transform's rows and then work one axis at a time against the
 * half extents. UpdateBounds has to run after a change of transform or size, because GetAABB only
 * reads the worldExtent it stored. SphereCast alters halfExtents while its RayCast runs, so the
 * box must not be queried from elsewhere in the meantime. UpdateBounds tolerates a null transform;
 * the point, ray and support queries need one.
 */
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"

#include <cmath>

#include "gameapi/KovoSDK/Engine/Collider.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/geoms_local.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

namespace {

VuVec Abs(const VuVec &v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z), v.w};
}

float Lane(const VuVec &v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

} // namespace

BoxGeom::BoxGeom() : halfExtents{0, 0, 0, 1}, worldExtent{0, 0, 0, 1} {
    type = GEOM_BOX;
}

BoxGeom::BoxGeom(float hx, float hy, float hz) : BoxGeom() {
    SetHalfExtents(hx, hy, hz);
}

BoxGeom::~BoxGeom() {}

// Leaves worldExtent alone, so the bounds stay those of the old size until UpdateBounds runs.
void BoxGeom::SetHalfExtents(float hx, float hy, float hz) {
    halfExtents.x = hx;
    halfExtents.y = hy;
    halfExtents.z = hz;
}

void BoxGeom::UpdateBounds() {
    if (!transform) // a clone not yet given to a body
        return;
    const VuMtx &m = *transform;
    // Absolute rows make the terms add up to the farthest corner on each world axis. Half extents
    // 2, 1, 1 turned 45 degrees about z reach 0.707 * 2 + 0.707 * 1, about 2.12, along x.
    VuVec e = Abs(KovoRow(m, 0)) * halfExtents.x + Abs(KovoRow(m, 1)) * halfExtents.y +
              Abs(KovoRow(m, 2)) * halfExtents.z;
    worldExtent = KovoVec(e.x, e.y, e.z, 1);
    if (collider) {
        VuVec t = KovoRow(m, 3);
        collider->UpdateAABB(t - worldExtent, t + worldExtent);
    }
}

void BoxGeom::GetAABB(VuVec *min, VuVec *max) {
    BoxAboutOrigin(*transform, worldExtent, min, max);
}

float BoxGeom::GetClosestPoint(const VuVec &p, VuVec *closest, float) {
    const VuMtx &m = *transform;
    VuVec v = p - KovoRow(m, 3);
    const VuVec d = v;
    // Each pass removes the part of the offset that the box covers, so v ends as the vector from
    // the box to p. With h = 2 and l = 5, c is 2 and the remaining 3 adds 9 to the squared
    // distance. For a point inside, v ends at zero and closest is p.
    for (int i = 0; i < 3; ++i) {
        VuVec r = KovoRow(m, i);
        float l = KovoDot(r, d), h = Lane(halfExtents, i);
        float c = l <= -h ? -h : l < h ? l : h;
        v = v - r * c;
    }
    *closest = p - v;
    return KovoDot(v, v);
}

int BoxGeom::GetPenetration(const VuVec &p, VuVec *normal, float *depth) {
    const VuMtx &m = *transform;
    VuVec d = p - KovoRow(m, 3);
    float l[3], k[3];
    for (int i = 0; i < 3; ++i) {
        l[i] = KovoDot(KovoRow(m, i), d);
        k[i] = Lane(halfExtents, i) - std::fabs(l[i]);
        if (k[i] < 0)
            return 0;
    }
    int axis;
    // The nearest face has the smallest margin: 0.5, 3, 3 picks axis 0 with depth 0.5. On a tie
    // the later axis wins.
    if (k[0] < k[1])
        axis = k[0] < k[2] ? 0 : 2;
    else
        axis = k[1] < k[2] ? 1 : 2;
    VuVec n = KovoRow(m, axis);
    *normal = KovoVec(n.x, n.y, n.z, 0) * (l[axis] < 0 ? -1.0f : 1.0f);
    *depth = k[axis];
    return 1;
}

void BoxGeom::DebugDraw() {
    if (!DrawFrame(transform))
        return;
    VuVec h = halfExtents;
    h.w = 1;
    DebugDrawOBB(*transform, h, 0xFF00FFFF);
}

int BoxGeom::RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options) {
    const VuMtx &m = *transform;
    VuVec rel = ray.start - KovoRow(m, 3);
    float tMin = -KOVO_FLT_MAX, tMax = ray.maxDistance;
    int axis = 0;
    for (int i = 0; i < 3; ++i) {
        VuVec r = KovoRow(m, i);
        float s = KovoDot(r, rel), v = KovoDot(r, ray.direction), h = Lane(halfExtents, i);
        // Nearly parallel to this pair of faces: dividing by v would blow up, so the start must
        // already lie between them, and the axis then sets no limit.
        if (std::fabs(v) < 0.001f) {
            if (s < -h || s > h)
                return 0;
            continue;
        }
        // With h = 1, s = -5 and v = 1 the planes are met at 6 and 4, so the ray is inside this
        // slab from 4 to 6. The box is hit where the three intervals overlap.
        float t1 = (h - s) / v, t2 = (-h - s) / v;
        float tNear = t1 < t2 ? t1 : t2, tFar = t1 < t2 ? t2 : t1;
        if (tFar < tMax)
            tMax = tFar;
        if (tMin < tNear) {
            tMin = tNear;
            axis = i;
        }
        if (tMax < tMin)
            return 0;
    }
    if (tMax < 0)
        return 0;
    // A negative tMin means the start is past the entry, inside the box. Without this option the
    // negative distance is handed back.
    if ((options & KOVORAY_REJECT_INSIDE) && tMin < 0)
        return 0;
    hit.distance = tMin;
    if (options == 0)
        return 1;
    VuVec n = KovoRow(m, axis);
    n.w = 0;
    if (KovoDot(n, ray.direction) > 0)
        n = -n;
    hit.normal = n;
    hit.point = ray.start + ray.direction * tMin;
    return 1;
}

int BoxGeom::SphereCast(const KovoRay &ray, KovoHit &hit, uint32_t options) {
    VuVec t = KovoRow(*transform, 3);
    if (KovoDot(ray.start - t, ray.direction) > 0)
        return 0;
    const float rho = ray.radius;
    halfExtents.x += rho;
    halfExtents.y += rho;
    halfExtents.z += rho;
    int got = RayCast(ray, hit, options);
    halfExtents.x -= rho;
    halfExtents.y -= rho;
    halfExtents.z -= rho;
    if (!got)
        return 0;
    VuVec p = ray.start + ray.direction * hit.distance;
    VuVec q;
    // The half extents must be back to their own size here: against the grown box p would be its
    // own closest point and the normal zero. The normal is not scaled to unit length.
    GetClosestPoint(p, &q, KOVO_FLT_MAX);
    hit.point = p;
    hit.normal = p - q;
    hit.normal.w = 0;
    return 1;
}

int BoxGeom::EllipseCast(const KovoRay &ray, KovoHit &hit, uint32_t options) {
    return SphereCast(ray, hit, options);
}

Geom *BoxGeom::Clone() {
    BoxGeom *b = new BoxGeom(halfExtents.x, halfExtents.y, halfExtents.z);
    if (b)
        b->halfExtents.w = 1.0f;
    return b;
}

float BoxGeom::GetVolume() {
    return halfExtents.x * (halfExtents.y * 8) * halfExtents.z;
}

void BoxGeom::GetInertia(float mass, VuMtx *out) {
    *out = {};
    const float k = 1.0f / 12.0f;
    // The formula takes full edges: half extents 1, 2, 3 and mass 12 give 52, 40 and 20 on the
    // diagonal.
    const float x = 2 * halfExtents.x, y = 2 * halfExtents.y, z = 2 * halfExtents.z;
    out->m[0][0] = mass * (y * y + z * z) * k;
    out->m[1][1] = mass * (z * z + x * x) * k;
    out->m[2][2] = mass * (x * x + y * y) * k;
}

VuVec BoxGeom::GetSupport(const VuVec &d) {
    const VuMtx &m = *transform;
    VuVec p = KovoRow(m, 3);
    for (int i = 0; i < 3; ++i) {
        VuVec r = KovoRow(m, i);
        float h = Lane(halfExtents, i);
        p = p + r * (KovoDot(r, d) < 0 ? -h : h);
    }
    p.w = 1;
    return p;
}

void BoxGeom::GetSupportFeature(const VuVec &d, SupportFeature *f) {
    const VuMtx &m = *transform;
    f->winding = 0;
    float best = -KOVO_FLT_MAX, sign = 1;
    int axis = 0;
    for (int i = 0; i < 3; ++i) {
        VuVec r = KovoRow(m, i);
        float a = KovoDot(r, d);
        if (std::fabs(a) > best) {
            best = std::fabs(a);
            axis = i;
            sign = a < 0 ? -1.0f : 1.0f;
            f->normal = r * sign;
            f->normal.w = 0;
            f->winding = sign < 0 ? 1 : 0;
        }
    }
    const int j = (axis + 1) % 3, k = (axis + 2) % 3;
    VuVec c = KovoRow(m, 3) + KovoRow(m, axis) * (sign * Lane(halfExtents, axis));
    c.w = 1;
    VuVec a = KovoRow(m, j) * Lane(halfExtents, j), b = KovoRow(m, k) * Lane(halfExtents, k);
    f->count = 4;
    f->margin = 0;
    // Both faces of an axis list their corners in the same order, which seen from outside runs
    // opposite ways; winding tells them apart.
    f->vertices[0] = c + a + b;
    f->vertices[1] = c + a - b;
    f->vertices[2] = c - a - b;
    f->vertices[3] = c - a + b;
}
