/*
 * Finds contacts among spheres, ellipses and capsules by reducing each pair to two nearest core
 * points and comparing their distance with the sum of the radii. A sphere or ellipse has its
 * centre as the core, a capsule its segment. The sphere, ellipse and sphere-capsule pairs share
 * one routine that builds the record, while the sphere-ellipse and capsule pairs build their own.
 * Coincident core points name no direction, so they give no contact.
 */
#include <cmath>

#include "gameapi/KovoSDK/Contact/Contact.h"
#include "gameapi/KovoSDK/Geoms/CapsuleGeom.h"
#include "gameapi/KovoSDK/Geoms/EllipseGeom.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/KovoSDK/Toolkit/KovoIntersect.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zoerror.h"

namespace {

// Compared with squared lengths, so a segment shorter than about 0.01 is treated as a point. The
// parallel test uses it as well.
constexpr float SEGMENT_EPS = 0.0001f;
// Ellipse centres closer than this have no direction between them.
constexpr float ELLIPSE_MIN_DISTANCE = 0.001f;

inline float Clamp01(float x) {
    return x < 0 ? 0 : x > 1 ? 1 : x;
}

inline VuVec Centre(const Geom *g) {
    return KovoRow(*g->transform, 3);
}

// Start and whole length of a capsule's core segment.
inline void CoreSegment(const CapsuleGeom *c, VuVec *start, VuVec *span) {
    const VuVec y = KovoRow(*c->transform, 1) * c->halfLength;
    *start = Centre(c) - y;
    *span = y * 2;
}

// One contact of two round shapes whose nearest core points are v apart
// (v from B's towards A's): on A's surface, depth reach - |v|.
inline void RoundContact(ContactResult **list, const VuVec &onA, const VuVec &v, float dist,
                         float radiusA, float reach, uint32_t key, SurfaceMaterial *surfaceA,
                         SurfaceMaterial *surfaceB) {
    // With radii 1 and 0.5 and centres 1.2 apart the depth is 0.3. n points towards A, so A's
    // surface facing B is at onA - n * radiusA. The test on dist guards the division.
    const float depth = reach - dist;
    if (!(depth >= 0) || !(dist > 0))
        return;
    const VuVec n = v * (1.0f / dist);
    ContactPush(list, onA - n * radiusA, n, depth, key, surfaceA, surfaceB);
}

} // namespace

ContactResult *ContactSphereSphere(Geom *ga, Geom *gb) {
    SphereGeom *a = static_cast<SphereGeom *>(ga), *b = static_cast<SphereGeom *>(gb);
    const VuVec ca = Centre(a), v = ca - Centre(b);
    const float d = std::sqrt(KovoLengthSq(v));
    // Tested before anything else so that the warning is given; RoundContact would drop the pair
    // silently.
    if (d == 0) {
        ZO_WARNING("Two Concentric Spheres!!");
        return nullptr;
    }
    const float reach = a->radius + b->radius;
    if (d > reach)
        return nullptr;
    ContactResult *list = nullptr;
    RoundContact(&list, ca, v, d, a->radius, reach, 1, nullptr, nullptr); // no surfaces
    return list;
}

ContactResult *ContactEllipseEllipse(Geom *ga, Geom *gb) {
    EllipseGeom *a = static_cast<EllipseGeom *>(ga), *b = static_cast<EllipseGeom *>(gb);
    const VuVec ca = Centre(a), v = ca - Centre(b);
    // Only the radii enter here and not the vertical scales, so the pair is tested as two spheres.
    const float d = std::sqrt(KovoLengthSq(v)), reach = a->radius + b->radius;
    if (d < ELLIPSE_MIN_DISTANCE || d > reach)
        return nullptr;
    ContactResult *list = nullptr;
    RoundContact(&list, ca, v, d, a->radius, reach, 0, a->GetSurface(), b->GetSurface());
    return list;
}

ContactResult *ContactSphereEllipse(Geom *gs, Geom *ge) {
    SphereGeom *s = static_cast<SphereGeom *>(gs);
    EllipseGeom *e = static_cast<EllipseGeom *>(ge);
    const float inv = 1.0f / e->verticalScale;
    const VuVec ca = Centre(s), cb = Centre(e);
    // Unlike in the other routines, v runs from the first shape to the second, hence the -n in the
    // record. The height difference is divided by the scale twice: a scale of 2 turns 4 into 1.
    // The scale must not be 0.
    VuVec v = KovoVec(cb.x - ca.x, (cb.y * inv - ca.y * inv) * inv, cb.z - ca.z);
    const float d = std::sqrt(KovoLengthSq(v)), reach = s->radius + e->radius;
    if (!(d < reach) || !(d > 0)) // coincident centres have no direction
        return nullptr;
    const float depth = reach - d;
    if (!(depth >= 0))
        return nullptr;
    const VuVec n = v * (1.0f / d);
    ContactResult *list = nullptr;
    ContactPush(&list, ca + n * s->radius, -n, depth, 1, s->GetSurface(), e->GetSurface());
    return list;
}

ContactResult *ContactSphereCapsule(Geom *gs, Geom *gc) {
    SphereGeom *s = static_cast<SphereGeom *>(gs);
    CapsuleGeom *c = static_cast<CapsuleGeom *>(gc);
    VuVec p, span, q;
    CoreSegment(c, &p, &span);
    const VuVec ca = Centre(s);
    ClosestPointOnSegment(ca, p, p + span, &q);
    const VuVec v = ca - q;
    // Comparing squares leaves the root to pairs that touch. A centre lying on the core passes
    // this test and is then refused by RoundContact.
    const float reach = s->radius + c->radius, d2 = KovoLengthSq(v);
    if (!(d2 <= reach * reach))
        return nullptr;
    ContactResult *list = nullptr;
    RoundContact(&list, ca, v, std::sqrt(d2), s->radius, reach, 0, s->GetSurface(),
                 c->GetSurface());
    return list;
}

ContactResult *ContactCapsuleCapsule(Geom *ga, Geom *gb) {
    CapsuleGeom *a = static_cast<CapsuleGeom *>(ga), *b = static_cast<CapsuleGeom *>(gb);
    VuVec p1, d1, p2, d2;
    CoreSegment(a, &p1, &d1);
    CoreSegment(b, &p2, &d2);
    float s, t, s2, t2;
    // s2 and t2 are set only when 2 is returned, so they must not be read otherwise.
    const int pairs = ClosestPointsSegmentSegment(p1, d1, p2, d2, &s, &t, &s2, &t2);
    const VuVec c1 = p1 + d1 * s, v = c1 - (p2 + d2 * t);
    const float reach = a->radius + b->radius, l2 = KovoLengthSq(v);
    if (l2 == 0 || !(l2 <= reach * reach))
        return nullptr;
    const float d = std::sqrt(l2), depth = reach - d;
    if (!(depth >= 0))
        return nullptr;
    const VuVec n = v * (1.0f / d);
    ContactResult *list = nullptr;
    ContactPush(&list, c1 - n * a->radius, n, depth, 0, a->GetSurface(), b->GetSurface());
    // Parallel cores are the same distance apart at both pairs, so the second contact reuses the
    // normal and depth of the first.
    if (pairs == 2)
        ContactPush(&list, p1 + d1 * s2 - n * a->radius, n, depth, 0, a->GetSurface(),
                    b->GetSurface());
    return list;
}

// Minimises the distance between the two lines and clamps the result to the segments. Segments too
// short to have a direction are handled first, since the general case divides by both squared
// lengths.
int ClosestPointsSegmentSegment(const VuVec &p1, const VuVec &d1, const VuVec &p2, const VuVec &d2,
                                float *s, float *t, float *s2, float *t2) {
    const VuVec r = p1 - p2;
    const float a = KovoDot(d1, d1), e = KovoDot(d2, d2), f = KovoDot(d2, r);
    if (a <= SEGMENT_EPS && e <= SEGMENT_EPS) {
        *s = *t = 0;
        return 1;
    }
    if (a <= SEGMENT_EPS) {
        *s = 0;
        *t = Clamp01(f / e);
        return 1;
    }
    const float c = KovoDot(d1, r);
    if (e <= SEGMENT_EPS) {
        *t = 0;
        *s = Clamp01(-c / a);
        return 1;
    }
    // denom is a * e times the squared sine of the angle between the segments, so it falls to 0 as
    // they become parallel and also shrinks with their lengths.
    const float b = KovoDot(d1, d2), denom = a * e - b * b;
    // t from s, then s again when t left [0, 1].
    auto settle = [&](float sv, float *so, float *to) {
        // The best t for this s. If it has to be clamped, s is no longer the best match and is
        // solved again for the end that t was moved to.
        float tv = (b * sv + f) / e;
        if (tv < 0) {
            tv = 0;
            sv = Clamp01(-c / a);
        } else if (tv > 1) {
            tv = 1;
            sv = Clamp01((b - c) / a);
        }
        *so = sv;
        *to = tv;
    };
    // Exactly parallel segments have no unique answer, so s starts at 0 here and at 1 for the
    // second pair. Take p1 = (0, 0, 0), p2 = (1, 1, 0) and both spans (2, 0, 0): s = 0 gives t =
    // -0.5, clamped to 0, and s becomes 0.5; s = 1 gives t = 0.5. The two points on the first
    // segment, x = 1 and x = 2, bound the shared stretch.
    settle(denom != 0 ? Clamp01((b * f - c * e) / denom) : 0, s, t);
    if (std::fabs(denom) > SEGMENT_EPS)
        return 1;
    settle(1, s2, t2);
    return 2;
}
