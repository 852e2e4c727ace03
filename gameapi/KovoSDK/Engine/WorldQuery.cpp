// World queries. Candidates come from the broad phase (or, with it switched
// off for queries, from every body); each is asked with the distance found
// so far, so farther shapes drop out early, and the terrain comes last.
#include <cmath>

#include "gameapi/KovoSDK/Engine/BroadPhase.h"
#include "gameapi/KovoSDK/Engine/Collider.h"
#include "gameapi/KovoSDK/Engine/Island.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Gjk/GjkSimplex.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

namespace {

// Callers size their candidate arrays with this, and the walk over the islands stops adding at
// this count, so later bodies are not asked.
constexpr int kMaxCandidates = 500;

// One shared group bit is enough to pass, and a mask of 0 matches nothing. Bodies without a shape
// drop out here.
bool Askable(const Geom *g, uint16_t mask) {
    return g && g->IsQueryable() && (g->groupMask & mask);
}

void Unit(VuVec *n) {
    float l2 = KovoLengthSq(*n);
    if (l2 > 0) // a zero normal stays zero
        *n = *n * (1.0f / std::sqrt(l2));
}

// The box a query sweeps: the extents about the start, each axis stretched
// by the whole move towards the side it goes.
void SweptBox(const KovoRay &ray, const VuVec &e, VuVec *lo, VuVec *hi) {
    VuVec move = ray.direction * ray.maxDistance;
    *lo = ray.start - e;
    *hi = ray.start + e;
    float *l = &lo->x, *h = &hi->x;
    const float *m = &move.x;
    // Only the side the move goes towards grows: with start 0, extent 1 and move -5 on an axis,
    // the box runs from -6 to 1.
    for (int k = 0; k < 3; ++k)
        (m[k] < 0 ? l[k] : h[k]) += m[k];
}

VuVec SphereExtents(const KovoRay &ray) {
    return KovoVec(ray.radius, ray.radius, ray.radius, 0);
}

VuVec EllipseExtents(const KovoRay &ray) {
    return KovoVec(ray.radius, ray.radius * ray.heightScale, ray.radius, 0);
}

} // namespace

// Fills out, which needs room for kMaxCandidates entries, and returns the count. The broad phase
// is handed the ray and extents directly; the walk over the islands builds the swept box itself
// and tests each shape against it.
int KovoScene::Candidates(const KovoRay &ray, const VuVec &extents, bool broad, uint16_t mask,
                          Geom **out) {
    int n = 0;
    if (broad) {
        Collider *found[kMaxCandidates];
        int count = broadPhase->Query(ray, extents, found, kMaxCandidates);
        for (int i = 0; i < count; ++i)
            if (Askable(found[i]->geom, mask))
                out[n++] = found[i]->geom;
        return n;
    }
    VuVec lo, hi;
    SweptBox(ray, extents, &lo, &hi);
    for (Island *i = islands; i; i = i->next)
        for (RigidBody *b = i->bodies; b; b = b->next)
            if (n < kMaxCandidates && Askable(b->geom, mask) && b->geom->OverlapsAABB(lo, hi))
                out[n++] = b->geom;
    return n;
}

// The caller's ray stays untouched: the shrinking range lives in a copy. On a miss the result is
// null and hit.distance is the full range.
Geom *KovoScene::RayQuery(const KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask,
                          bool broad) {
    hit.distance = ray.maxDistance;
    KovoRay copy = ray;
    // Casts write here, so one that reports a hit no nearer than the best so far cannot spoil the
    // accepted hit.
    KovoHit work = hit;
    Geom *best = nullptr;
    Geom *found[kMaxCandidates];
    int n = Candidates(copy, KovoVec(0, 0, 0, 0), broad, mask, found);
    auto ask = [&](Geom *g) {
        // The strict comparison lets the earlier candidate win a tie, so terrain at exactly a
        // body's distance loses to the body.
        if (g->RayCast(copy, work, options) && work.distance < copy.maxDistance) {
            hit = work;
            copy.maxDistance = work.distance;
            best = g;
        }
    };
    for (int i = 0; i < n; ++i)
        ask(found[i]);
    if (terrain && (terrain->groupMask & mask))
        ask(terrain);
    Unit(&hit.normal);
    return best;
}

Geom *KovoScene::Sweep(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask,
                       const VuVec &extents, bool broad, Cast shapeCast, Cast terrainCast) {
    hit.distance = ray.maxDistance;
    Geom *best = nullptr;
    Geom *found[kMaxCandidates];
    int n = Candidates(ray, extents, broad, mask, found);
    auto ask = [&](Geom *g, Cast cast) {
        if ((g->*cast)(ray, hit, options) && hit.distance < ray.maxDistance) {
            ray.maxDistance = hit.distance;
            best = g;
        }
    };
    for (int i = 0; i < n; ++i)
        ask(found[i], shapeCast);
    if (terrain)
        ask(terrain, terrainCast);
    return best;
}

Geom *KovoScene::RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask) {
    if (!useBroadPhase)
        return RayCastNoBroadPhase(ray, hit, options, mask);
    return RayQuery(ray, hit, options, mask, true);
}

Geom *KovoScene::RayCastNoBroadPhase(const KovoRay &ray, KovoHit &hit, uint32_t options,
                                     uint16_t mask) {
    return RayQuery(ray, hit, options, mask, false);
}

// The sweeps end with the caller's distance and a unit normal.
Geom *KovoScene::SphereQuery(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask,
                             bool broad) {
    Geom *best = Sweep(ray, hit, options, mask, SphereExtents(ray), broad, &Geom::SphereCast,
                       &Geom::SphereCast);
    // A cast that failed the distance test may have left its own value in hit.distance; the ray
    // holds the accepted one.
    hit.distance = ray.maxDistance;
    Unit(&hit.normal);
    return best;
}

Geom *KovoScene::EllipseQuery(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask,
                              bool broad) {
    // Starts at the largest value so that any approach found can be nearer.
    hit.closestDistSq = KOVO_FLT_MAX;
    Geom *best = Sweep(ray, hit, options, mask, EllipseExtents(ray), broad, &Geom::EllipseCast,
                       &Geom::EllipseCast);
    hit.distance = ray.maxDistance;
    Unit(&hit.normal);
    return best;
}

Geom *KovoScene::SphereCast(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask) {
    if (!useBroadPhase)
        return SphereCastNoBroadPhase(ray, hit, options, mask);
    return SphereQuery(ray, hit, options, mask, true);
}

Geom *KovoScene::SphereCastNoBroadPhase(KovoRay &ray, KovoHit &hit, uint32_t options,
                                        uint16_t mask) {
    hit.depth = 0;
    hit.inside = 0;
    hit.touching = 0;
    return SphereQuery(ray, hit, options, mask, false);
}

Geom *KovoScene::EllipseCast(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask) {
    if (!useBroadPhase)
        return EllipseCastNoBroadPhase(ray, hit, options, mask);
    return EllipseQuery(ray, hit, options, mask, true);
}

Geom *KovoScene::EllipseCastNoBroadPhase(KovoRay &ray, KovoHit &hit, uint32_t options,
                                         uint16_t mask) {
    return EllipseQuery(ray, hit, options, mask, false);
}

Geom *KovoScene::EllipseCastEx(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask) {
    if (!useBroadPhase)
        return EllipseCastExNoBroadPhase(ray, hit, options, mask);
    return EllipseExQuery(ray, hit, options, mask, true);
}

Geom *KovoScene::EllipseCastExNoBroadPhase(KovoRay &ray, KovoHit &hit, uint32_t options,
                                           uint16_t mask) {
    return EllipseExQuery(ray, hit, options, mask, false);
}

// Sweeps like the plain ellipse query, then, if the nearest hit lies behind the start and tracking
// was asked for, replaces the swept contact with a penetration: a point, a push-out normal and a
// depth.
Geom *KovoScene::EllipseExQuery(KovoRay &ray, KovoHit &hit, uint32_t options, uint16_t mask,
                                bool broad) {
    hit.touching = 0;
    hit.inside = 0;
    hit.closestDistSq = KOVO_FLT_MAX;
    hit.depth = 0;
    // The terrain answers its plain sweep, which tracks no closest approach.
    Geom *best = Sweep(ray, hit, options, mask, EllipseExtents(ray), broad, &Geom::EllipseCastEx,
                       &Geom::EllipseCast);
    const float r = ray.radius, hs = ray.heightScale;
    // A negative range means an accepted cast reported a hit behind the start. The squared
    // distance is compared with the radius alone because it is measured in the space where y is
    // divided by heightScale.
    if ((options & KOVORAY_TRACK_NEAREST) && ray.maxDistance < 0 && hit.closestDistSq < r * r) {
        hit.inside = 1;
        hit.point = hit.closestPoint;
        // In the sweep's space the ellipsoid is a sphere of the radius.
        VuVec c = ray.start;
        c.y /= hs;
        VuVec u = hit.closestPoint - c;
        Unit(&u);
        // s is the point on the sphere's surface in the direction of the closest point. With
        // radius 1, scale 2, start y 4 and closest y 1.5 straight below, c.y is 2 and s.y is 1;
        // scaled back, the point is at 3 and the surface at 2, giving depth 1 and a normal of +y.
        VuVec s = c + u * r;
        hit.point.y *= hs;
        s.y *= hs;
        VuVec v = hit.point - s;
        v.w = 0;
        hit.normal = v;
        hit.depth = std::sqrt(KovoLengthSq(v));
        if (hit.distance < 0)
            hit.distance = 0;
        if (hit.depth > 0) {
            hit.normal = v * (1.0f / hit.depth);
            return best;
        }
        // Reached when the closest point coincides with the centre, for example: Unit leaves u
        // zero, so s equals the point and there is no direction to push along. The normal stays
        // zero, and inside remains set beside touching.
        hit.depth = 0;
        hit.touching = 1;
        return best;
    }
    hit.inside = 0;
    hit.distance = ray.maxDistance;
    Unit(&hit.normal);
    return best;
}

// fraction is both input and output: it limits the search on entry and only ever shrinks. The
// return value tests the final fraction, so entering with 0.5 and meeting nothing still returns 1.
// The terrain is not asked.
int KovoScene::SweepGeom(Geom *geom, const VuVec &motion, float *fraction) {
    if (!geom->IsConvex()) // only convex shapes sweep
        return *fraction < 1 ? 1 : 0;
    VuVec lo = KovoRow(*geom->transform, 3), hi = lo;
    const VuVec move = motion * *fraction;
    float *l = &lo.x, *h = &hi.x;
    const float *m = &move.x;
    // The box grows from the shape's position, not its extents; the 10 units on each side allow
    // for the size. From x 0 with motion 20 and fraction 0.5 it spans -10 to 20.
    for (int k = 0; k < 3; ++k) {
        (m[k] < 0 ? l[k] : h[k]) += m[k];
        l[k] -= 10;
        h[k] += 10;
    }
    GjkConvex &a = *static_cast<GjkConvex *>(geom);
    const VuVec still = KovoVec(0, 0, 0, 0);
    for (Island *i = islands; i; i = i->next) {
        for (RigidBody *b = i->bodies; b; b = b->next) {
            Geom *g = b->geom;
            // The convexity test must come before the cast to GjkConvex below, and the shape must
            // skip itself.
            if (!g || g == geom || !g->IsQueryable() || !g->IsConvex() || !g->OverlapsAABB(lo, hi))
                continue;
            // The full motion is passed, not the shortened move, so t is in the same units as
            // *fraction. Other bodies count as standing still.
            float t = 1;
            if (GjkTimeOfImpact(a, *static_cast<GjkConvex *>(g), motion, still, &t) &&
                t < *fraction)
                *fraction = t;
        }
    }
    return *fraction < 1 ? 1 : 0;
}
