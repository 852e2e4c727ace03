// The target manager's queries: ray and sphere casts against the targets'
// own shapes, splash damage, the player's touch, target selection with aim
// assist, area counts and aim matrices. Every query reads only the list
// completed at the last flip.
#include <cmath>
#include <utility>

#include "game/framework/DebugSettings.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "SceneMgr.h"
#include "TargetManager.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"
#include "gameapi/edlevel/edobject.h"
#include "game/framework/gamesys.h"
#include "zotrig.h"

namespace {
constexpr int GF_RAYCAST_SPLASH = GF_RayCastSplashDamage;
constexpr int GF_DRAW_ACTIVE_TARGETS = 40;
constexpr uint16_t SIGHT_MASK = 6;
// This score marks a candidate whose sight line failed. It must stay above what the scoring in
// SelectTarget can produce, or a real candidate would be taken for a rejected one.
constexpr float BLOCKED_SCORE = 100000.0f;
constexpr int COLOUR_WHITE = int(0xFFFFFFFFu), COLOUR_RED = int(0xFF0000FFu);

float Dot(const VuVec &a, const VuVec &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
VuVec Sub(const VuVec &a, const VuVec &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0};
}
VuVec Cross(const VuVec &a, const VuVec &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
// A zero vector comes back as zero instead of dividing by zero, so callers can get a direction
// without length.
VuVec Unit(const VuVec &v) {
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? VuVec{v.x / l, v.y / l, v.z / l, 0} : VuVec{0, 0, 0, 0};
}
// Rows 0 to 2 of a matrix are its axes and row 3 its position. w is 0, so the result works in the
// vector helpers either way.
VuVec Row(const VuMtx &m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2], 0};
}

// Targets with bounds pass only when their box meets the query's box.
bool BoundsMeet(const Target *t, const VuVec &lo, const VuVec &hi) {
    if (!t->boundsMin || !t->boundsMax)
        return true;
    const ZoVec &a = *t->boundsMin, &b = *t->boundsMax;
    // One branch for the six tests: most targets fail one of them.
    return (a.x <= hi.x) & (b.x >= lo.x) & (a.y <= hi.y) & (b.y >= lo.y) & (a.z <= hi.z) &
           (b.z >= lo.z);
}

// The filters of the casts and the splash: a position, not the excluded
// target, no second owner, bounds meeting the query box.
bool CastCandidate(const Target *t, const Target *excluded, const VuVec &lo, const VuVec &hi) {
    return t && t != excluded && t->matrix && !t->secondOwner && BoundsMeet(t, lo, hi);
}

// Taking the minimum and maximum per component keeps the box valid for rays that run down an axis:
// x from 10 to 4 gives lo 4 and hi 10.
void SegmentBox(const VuVec &a, const VuVec &b, VuVec *lo, VuVec *hi) {
    *lo = {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z), 1};
    *hi = {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z), 1};
}

// The oriented box of a target: a slab test in the box's orthonormalised
// frame from t = 0 to tFar; the hit lies at *tNear.
bool BoxHit(const Target *t, const VuVec &start, const VuVec &dir, float tFar, float *tNear) {
    const VuMtx &m = *t->matrix;
    const VuVec x = Unit(Row(m, 0));
    const VuVec z = Cross(x, Unit(Row(m, 1)));
    const VuVec y = Cross(z, x);
    // From here on the ray is expressed in the box's own axes, so each slab is simply -h to h.
    const VuVec rel = Sub(start, Row(m, 3));
    const float s[3] = {Dot(rel, x), Dot(rel, y), Dot(rel, z)};
    const float d[3] = {Dot(dir, x), Dot(dir, y), Dot(dir, z)};
    const float h[3] = {t->box->x, t->box->y, t->box->z};
    // lo starts at 0, so a start inside the box reports a hit at distance 0 and the part of the
    // line behind the start is ignored.
    float lo = 0.0f, hi = tFar;
    for (int i = 0; i < 3; i++) {
        // A ray parallel to this slab would divide by zero. It misses if it starts outside the
        // slab; otherwise this axis sets no limit.
        if (d[i] == 0.0f) {
            if (s[i] < -h[i] || s[i] > h[i])
                return false;
            continue;
        }
        float t0 = (-h[i] - s[i]) / d[i], t1 = (h[i] - s[i]) / d[i];
        if (t0 > t1)
            std::swap(t0, t1);
        // The hit interval is the overlap of the three slab intervals. With s = -5, d = 1 and h =
        // 1 the slab spans 4 to 6; a tFar of 3 makes hi 3, below lo 4, and the box is missed.
        lo = std::fmax(lo, t0);
        hi = std::fmin(hi, t1);
        if (hi < lo)
            return false;
    }
    *tNear = lo;
    return true;
}

// A world ray from `from` over `length` along the unit direction: true when
// it hits something. Without a physics world nothing blocks.
bool WorldRayHits(const VuVec &from, const VuVec &dir, float length, KovoHit *hit) {
    // The negated comparison also turns away a NaN length, not just zero and negative ones.
    if (!TheSceneManager || !TheSceneManager->scene || !(length > 0.0f))
        return false;
    KovoRay ray{};
    ray.start = {from.x, from.y, from.z, 1};
    ray.direction = {dir.x, dir.y, dir.z, 0};
    ray.maxDistance = length;
    ray.maxAccept = length;
    return TheSceneManager->RayCast(ray, hit, SIGHT_MASK) != 0;
}

// Line of sight from the view position. Level features do not attribute
// world hits to themselves yet, so any hit blocks.
bool SightBlocked(const VuVec &eye, const VuVec &at) {
    VuVec d = Sub(at, eye);
    const float dist = std::sqrt(Dot(d, d));
    // A target within one unit counts as visible without a cast, which also keeps the division
    // below away from zero.
    if (!(dist > 1.0f))
        return false;
    d = {d.x / dist, d.y / dist, d.z / dist, 0};
    // The ray stops one unit short, so geometry right at the target's position does not hide it. A
    // target 10 away is tested over 9.
    return WorldRayHits(eye, d, dist - 1.0f, nullptr);
}

// Decides from the flags alone whether a selection mode may consider a target. The order matters:
// modes 1 and 4 leave before the later rules, and mode 4 skips even the aimable test.
bool ModeAccepts(int mode, uint32_t f) {
    if (mode != 4 && !(f & TARGET_AIMABLE))
        return false;
    if (mode == 1 || mode == 4)
        return true;
    // Targets flagged for mode 6 are kept out of the other modes that get this far, except mode 2,
    // unless TARGET_MODE6_ANY opens them up.
    if (mode != 2 && mode != 6 && (f & TARGET_MODE6) && !(f & TARGET_MODE6_ANY))
        return false;
    if (mode == 6 && !(f & TARGET_MODE6))
        return false;
    const bool five = (f & (TARGET_MODE5_A | TARGET_MODE5_B)) != 0;
    // Mode 5 takes only targets with one of its two flags, and the remaining modes refuse exactly
    // those.
    if (mode == 5 ? !five : five)
        return false;
    if (mode == 0 && !(f & TARGET_SELECTABLE))
        return false;
    if (mode == 2 && ((f & TARGET_NO_AIM_ASSIST) || (f & 0xa) == TARGET_AREA_COUNTED))
        return false;
    return true;
}

// One target that passed SelectTarget's filters. ratioX is the unsigned sideways offset over
// depth, ratioY the signed vertical one. A lower score is better, and the score is overwritten
// with BLOCKED_SCORE once sight to it fails.
struct Candidate {
    Target *target;
    VuVec position;
    float ratioX, ratioY;
    float score;
};

// The player's pitch and the range of its current weapon; the player thing
// brings neither yet.
int PlayerPitch() {
    return 0;
}
float PlayerWeaponRange() {
    return 0.0f;
}
} // namespace

// Finds the nearest target hit by the ray. dir must be of unit length, since the sphere test has
// no term for its length. *length is the reach going in and the hit distance coming out, and stays
// as it was on a miss. It shrinks with each hit, so later targets must be at least as near.
Target *TargetManager::RayCastTargets(const VuVec &start, const VuVec &dir, float *length,
                                      const Target *excluded, int *subTarget) {
    Target *best = nullptr;
    const VuVec end{start.x + dir.x * *length, start.y + dir.y * *length, start.z + dir.z * *length,
                    1};
    VuVec lo, hi;
    SegmentBox(start, end, &lo, &hi);
    Target **list = QueryList();
    for (int i = 0; i < QueryCount(); i++) {
        Target *t = list[i];
        if (!CastCandidate(t, excluded, lo, hi))
            continue;
        if (t->box) {
            float tn;
            if (BoxHit(t, start, dir, *length, &tn)) {
                *length = tn;
                best = t;
            }
            continue;
        }
        const float vs = t->verticalScale;
        // A target without a box is a sphere stretched in y by verticalScale. Dividing y by that
        // scale turns it back into a plain sphere: with scale 2 and radius 1, a point 1.6 above
        // the centre becomes 0.8 and lies inside.
        VuVec q = Sub(start, Row(*t->matrix, 3));
        q.y /= vs;
        const float c = Dot(q, q) - t->radiusSq;
        // c is negative or zero when the start is inside the target, which counts as a hit at
        // distance 0.
        if (c <= 0.0f) {
            *length = 0.0f;
            best = t;
            continue;
        }
        float b, k = 1.0f;
        if (vs == 1.0f) {
            b = Dot(dir, q);
        } else {
            const VuVec d2{dir.x, dir.y / vs, dir.z, 0};
            // Scaling y changes the direction's length to k, so distances must be converted back.
            // Take a ray going straight up from 8 below the centre, with scale 2 and radius 1: k
            // is 0.5, b is -4, c is 15, s is 3, and s / k gives 6, where the stretched sphere
            // begins.
            k = std::sqrt(Dot(d2, d2));
            b = k > 0.0f ? Dot(d2, q) / k : -1.0f;
        }
        const float disc = b * b - c;
        // A negative discriminant means that the line misses the sphere. The test of k also drops
        // a direction that has no length, for which b was only a filler.
        if (disc < 0.0f || !(k > 0.0f))
            continue;
        float s = -b - std::sqrt(disc);
        if (s < 0.0f)
            s = -b + std::sqrt(disc);
        // s runs along the scaled unit direction; the ray's own parameter is s / k.
        const float hitDist = s / k;
        // c is positive here, so both roots have the same sign and a target behind the start fails
        // the zero test. On equal distances the later target in the list wins.
        if (hitDist >= 0.0f && hitDist <= *length) {
            *length = hitDist;
            best = t;
        }
    }
    // The sub target is worked out only for the winner, and *subTarget is left untouched on a
    // miss. prepare runs before the sub target list is read, so whatever it updates there is seen.
    if (best && subTarget) {
        if (best->prepare)
            best->prepare(best);
        *subTarget = -1;
        const VuVec hit{start.x + dir.x * *length, start.y + dir.y * *length,
                        start.z + dir.z * *length, 1};
        const VuVec h = Sub(hit, start);
        const float hh = Dot(h, h);
        // A hit within 0.1 of the start leaves too short a line to measure against, so *subTarget
        // stays -1.
        if (hh > 0.01f && best->subTargets) {
            float bestRatio = 1.0f;
            for (int i = 0; i < best->subTargetCount; i++) {
                const float *st = best->subTargets[i];
                const VuVec cc = Sub({st[0], st[1], st[2], 1}, start);
                const VuVec x = Cross(cc, h);
                const float r2 = st[3] * st[3];
                if (!(r2 > 0.0f))
                    continue;
                // The squared cross product over hh is the squared distance of the sub target's
                // centre from the ray's line. Dividing by the squared radius makes sizes
                // comparable: a line passing 1 from the centre of a radius 2 sphere scores 0.25.
                // Above 1 it misses, and the lowest ratio wins.
                const float ratio = Dot(x, x) / hh / r2;
                if (ratio <= bestRatio) {
                    bestRatio = ratio;
                    *subTarget = i;
                }
            }
        }
    }
    return best;
}

// The target whose centre lies nearest along the segment among those
// within radius of it; the distance becomes the centre's distance along
// the ray, 0 when the start lies inside the target.
Target *TargetManager::NearestToRay(const VuVec &start, const VuVec &dir, float *length,
                                    const Target *excluded, float radius) {
    Target *best = nullptr;
    float bestAlong = *length;
    const VuVec end{start.x + dir.x * *length, start.y + dir.y * *length, start.z + dir.z * *length,
                    1};
    VuVec lo, hi;
    SegmentBox(start, end, &lo, &hi);
    // The box grows by the radius because a target may qualify while its bounds stay clear of the
    // segment itself.
    lo = {lo.x - radius, lo.y - radius, lo.z - radius, 1};
    hi = {hi.x + radius, hi.y + radius, hi.z + radius, 1};
    const float r2 = radius * radius;
    Target **list = QueryList();
    for (int i = 0; i < QueryCount(); i++) {
        Target *t = list[i];
        if (!CastCandidate(t, excluded, lo, hi))
            continue;
        const VuVec rel = Sub(Row(*t->matrix, 3), start);
        const float rr = Dot(rel, rel);
        float along = Dot(rel, dir);
        if (rr <= t->radiusSq) {
            // The centre must project onto the segment, and Pythagoras gives its squared distance
            // from the ray: with rr 25 and along 4 it is 9, so a radius of 3 or more accepts it.
            along = 0.0f;
        } else if (along < 0.0f || along > *length || rr - along * along > r2) {
            continue;
        }
        // The first match is taken even when it lies exactly at *length. After that only a smaller
        // distance replaces it, so ties go to the earlier target.
        if (!best || along < bestAlong) {
            best = t;
            bestAlong = along;
        }
    }
    if (best)
        *length = bestAlong;
    return best;
}

Target *TargetManager::SphereCastTargets(const VuVec &start, const VuVec &dir, float *length,
                                         const Target *excluded, float radius) {
    Target *best = nullptr;
    float bestSq = 0.0f, working = *length, result = *length;
    const VuVec end{start.x + dir.x * working, start.y + dir.y * working, start.z + dir.z * working,
                    1};
    VuVec lo, hi;
    SegmentBox(start, end, &lo, &hi);
    Target **list = QueryList();
    for (int i = 0; i < QueryCount(); i++) {
        Target *t = list[i];
        if (!CastCandidate(t, excluded, lo, hi))
            continue;
        if (t->box) {
            float tn;
            if (BoxHit(t, start, dir, working, &tn)) {
                working = tn;
                bestSq = tn * tn;
                best = t;
            }
            continue;
        }
        const VuVec d = Sub(Row(*t->matrix, 3), start);
        const float dd = Dot(d, d);
        // A target whose radius reaches the start is taken over earlier finds and ends the search
        // at once.
        if (dd <= t->radiusSq) {
            best = t;
            break;
        }
        // b is the centre's distance along the ray, so targets level with the start or behind it
        // are passed over.
        const float b = Dot(d, dir);
        if (!(b > 0.0f))
            continue;
        const float dist = std::sqrt(dd);
        if (!(dist < working + t->radius))
            continue;
        const float off = dd - b * b; // squared distance of the centre from the ray
        if (!(off < radius * radius + t->radiusSq))
            continue;
        if (dd > bestSq) {
            bestSq = dd;
            best = t;
            result = dist;
        }
    }
    *length = result;
    return best;
}

// Maps a collision geom to the target it belongs to, by way of the geom's body and that body's
// controller. The controller's special is compared with each element of the features that own
// listed targets. A gap anywhere in that chain gives null.
Target *TargetManager::FindTargetByGeom(const Geom *geom) {
    const RigidBody *body = geom ? geom->GetOwner() : nullptr;
    const BodyController *controller = body ? body->controller : nullptr;
    if (!controller)
        return nullptr;
    const ZoHSpecial &hit = controller->special;
    Target **list = QueryList();
    for (int i = 0; i < QueryCount(); i++) {
        const LevelFeature *f = list[i] ? list[i]->featureOwner : nullptr;
        if (!f || !f->elements)
            continue;
        for (int e = 0; e < f->elementCount; e++) {
            const ZoHSpecial *h = f->elements[e] ? f->elements[e]->GetHandle() : nullptr;
            // The same special: its static record, or else its display instance.
            if (h && ((h->special && h->special == hit.special) ||
                      (h->instance && h->instance == hit.instance)))
                return list[i];
        }
    }
    return nullptr;
}

// Damages the listed targets around a point, measuring to their centres. minRadius and maxRadius
// decide who is considered, while fullRadius and zeroRadius shape the falloff. The instigator
// itself is spared.
void TargetManager::SplashDamage(const VuVec &centre, void *source, const Target *instigator,
                                 float fullRadius, float zeroRadius, float minRadius,
                                 float maxRadius, float damage) {
    const VuVec lo{centre.x - maxRadius, centre.y - maxRadius, centre.z - maxRadius, 1};
    const VuVec hi{centre.x + maxRadius, centre.y + maxRadius, centre.z + maxRadius, 1};
    const bool draw = DebugSettings.draw != 0;
    Target **list = QueryList();
    for (int i = 0; i < QueryCount(); i++) {
        Target *t = list[i];
        if (!CastCandidate(t, instigator, lo, hi))
            continue;
        const VuVec pos = Row(*t->matrix, 3);
        const VuVec rel = Sub(pos, centre);
        const float d2 = Dot(rel, rel);
        // The inner limit is inclusive and the outer one exclusive. Squared distances spare the
        // square root for targets out of range.
        if (d2 < minRadius * minRadius || !(d2 < maxRadius * maxRadius))
            continue;
        const float dist = std::sqrt(d2);
        const VuVec dir =
            dist > 0.0f ? VuVec{rel.x / dist, rel.y / dist, rel.z / dist, 0} : VuVec{0, 0, 0, 0};
        // The ray starts half a unit out from the centre, so geometry touching the blast point
        // does not shield everything. Closer targets are not tested for cover.
        if (dist > 0.5f && GenFlags[GF_RAYCAST_SPLASH]) {
            const VuVec from{centre.x + dir.x * 0.5f, centre.y + dir.y * 0.5f,
                             centre.z + dir.z * 0.5f, 1};
            KovoHit hit{};
            if (WorldRayHits(from, dir, dist - 0.5f, &hit)) {
                if (draw)
                    DebugDrawCross(&hit.point, COLOUR_RED, 0, 0, 1.0f, 1000.0f);
                // A world hit inside the target's own stretched sphere is no cover, so the damage
                // still goes through. Only a hit outside it shields the target.
                VuVec h = Sub(hit.point, pos);
                h.y /= t->verticalScale;
                if (Dot(h, h) > t->radiusSq)
                    continue;
            }
        }
        if (draw)
            DebugDrawCross(&pos, COLOUR_WHITE, 0, 0, 2.0f, 1000.0f);
        float amount = damage;
        // Damage is full up to fullRadius and then falls linearly, reaching 0 at zeroRadius. With
        // damage 100, radii 2 and 10 and a distance of 6, it is 50.
        if (dist > fullRadius)
            amount = damage * (1.0f - (dist - fullRadius) / (zeroRadius - fullRadius));
        // The fraction is cut off, so an amount such as 0.9 becomes 0 and the handler is not
        // called.
        const int n = int(amount);
        if (n == 0)
            continue;
        // The push points away from the blast and is as long as the damage dealt. It is zero for a
        // target exactly at the centre.
        const VuVec push{dir.x * float(n), dir.y * float(n), dir.z * float(n), 0};
        if (t->damage)
            t->damage(t, n, source, -1, const_cast<Target *>(instigator), 0, &push);
    }
}

// Handles at most one target per call: the first flagged one met by the box takes 1000 damage and
// its touchWord is returned, or 0 if there is none. Only the position of m is used; half extends
// along the world axes.
int TargetManager::TouchTargets(const VuMtx &m, const VuVec &half) {
    const VuVec c = Row(m, 3);
    const VuVec lo{c.x - half.x, c.y - half.y, c.z - half.z, 1};
    const VuVec hi{c.x + half.x, c.y + half.y, c.z + half.z, 1};
    Target **list = QueryList();
    for (int i = 0; i < QueryCount(); i++) {
        Target *t = list[i];
        if (!(t->flags & TARGET_TOUCH_KILLS) || !BoundsMeet(t, lo, hi))
            continue;
        if (t->damage)
            t->damage(t, 1000, nullptr, -1, nullptr, 0, nullptr);
        return t->touchWord;
    }
    return 0;
}

// The meaning of the result depends on the mode. Modes 1 and 4 return the number of candidates,
// mode 2 a packed pitch or 0, and the others a Target pointer or 0. *strength is written only in
// mode 2. Candidates are gathered first, in list order and up to TARGET_CANDIDATES, then judged by
// mode.
intptr_t TargetManager::SelectTarget(const VuMtx &reference, const VuMtx &view, int mode,
                                     float *strength, float ratioLimit, float range) {
    Candidate cands[TARGET_CANDIDATES];
    int n = 0;
    ZoVec refView;
    const ZoVec refPos{reference.m[3][0], reference.m[3][1], reference.m[3][2]};
    ZoVecMtxInvTransform(&refView, &refPos, &view);
    const float yLimit = mode == 2 ? 0.675f : 0.45f;
    Target **list = QueryList();
    for (int i = 0; i < QueryCount() && n < TARGET_CANDIDATES; i++) {
        Target *t = list[i];
        if (!t->matrix || !ModeAccepts(mode, t->flags))
            continue;
        // Targets must lie at least two units deeper in the view than the reference point. With
        // the reference 5 in front of the view, the near limit is 7. A target's own maxAimRange,
        // unless 0, replaces the caller's range as the far limit.
        float nearZ = 2.0f + refView.z;
        float farZ = t->maxAimRange != 0.0f ? t->maxAimRange : range;
        // In mode 7 the range argument serves as the near limit instead of the far one.
        if (mode == 7) {
            nearZ = range;
            farZ = t->maxAimRange != 0.0f ? t->maxAimRange : PlayerWeaponRange();
        }
        const ZoVec p{t->matrix->m[3][0], t->matrix->m[3][1], t->matrix->m[3][2]};
        ZoVec v;
        ZoVecMtxInvTransform(&v, &p, &view);
        if (!(v.z > nearZ) || !(v.z <= farZ))
            continue;
        // ry keeps its sign because mode 2 averages it into a pitch; only its size is held against
        // the limit.
        const float rx = std::fabs(v.x) / v.z, ry = v.y / v.z;
        if (!(rx < ratioLimit + t->extraAimWidth) || !(std::fabs(ry) < yLimit))
            continue;
        // Sideways offset counts twice as much as vertical offset. An offset of 2 across and 0.5
        // up scores 2.25 and beats 1 across and 4 up, which scores 3.
        cands[n++] = {t, {p.x, p.y, p.z, 1}, rx, ry, std::fabs(v.x) + 0.5f * std::fabs(v.y)};
    }
    const VuVec eye = Row(view, 3);
    if (mode == 1 || mode == 4) {
        if (GenFlags[GF_DRAW_ACTIVE_TARGETS])
            for (int i = 0; i < n; i++)
                DebugDrawCross(&cands[i].position, COLOUR_WHITE, 0, 0, cands[i].target->radius,
                               1000.0f);
        return n;
    }
    if (mode == 2) {
        float sum = 0.0f, weighted = 0.0f, largest = 0.0f;
        for (int i = 0; i < n; i++) {
            const Candidate &c = cands[i];
            // The weight falls from 1 at the middle of the view to 0 at ratioLimit: 0.1 of 0.4
            // gives 0.75. Targets let in only by their extraAimWidth end at 0 or below and do not
            // count.
            float w = 1.0f - c.ratioX / ratioLimit;
            if (!(c.target->flags & TARGET_NO_LINE_OF_SIGHT) && SightBlocked(eye, c.position))
                w = 0.0f;
            // These targets assist only when well above the view's centre line. The weight is 0 up
            // to a ratio of 0.2, half at 0.25 and whole from 0.3.
            if (c.target->flags & TARGET_ASSIST_ABOVE) {
                const float a = c.ratioY - 0.2f;
                if (a <= 0.0f)
                    w = 0.0f;
                else if (a < 0.1f)
                    w *= a / 0.1f;
            }
            if (w > 0.0f) {
                sum += w;
                weighted += c.ratioY * w;
                largest = std::fmax(largest, w);
            }
        }
        // Leaving here with no weight at all also protects the division for the mean.
        if (!(sum > 0.0f)) {
            if (strength)
                *strength = 0.0f;
            return 0;
        }
        // Targets nearer the middle pull harder on the pitch. Ratios 0.1 and 0.3 with weights 0.6
        // and 0.2 average to 0.15.
        const float mean = weighted / sum;
        const int pitch = PlayerPitch() + ZoAtan2Angle(-mean, 1.0f);
        // Strength follows the best single weight, not the sum, and is full from 0.5 on: a weight
        // of 0.3 gives 0.6.
        if (strength)
            *strength = largest > 0.5f ? 1.0f : 2.0f * largest;
        // The angle is kept in the low 16 bits. The bit above them makes the result non-zero even
        // for pitch 0, so 0 can mean that nothing was found.
        return intptr_t((uint32_t(pitch) & 0xFFFFu) | 0x10000u);
    }
    // Sight is tested only for the best remaining candidate, which saves ray casts. A blocked one
    // is marked and the search repeats, so each round either returns or retires one candidate and
    // the loop must end.
    for (;;) {
        Candidate *best = nullptr;
        // The first pass looks at priority targets only. The others get their turn once no
        // unblocked priority target is left, however good their scores.
        for (int pass = 0; pass < 2 && !best; pass++)
            for (int i = 0; i < n; i++) {
                Candidate &c = cands[i];
                if (c.score >= BLOCKED_SCORE || (pass == 0 && !(c.target->flags & TARGET_PRIORITY)))
                    continue;
                if (!best || c.score < best->score)
                    best = &c;
            }
        if (!best)
            return 0;
        if ((best->target->flags & TARGET_NO_LINE_OF_SIGHT) || !SightBlocked(eye, best->position))
            return reinterpret_cast<intptr_t>(best->target);
        best->score = BLOCKED_SCORE;
    }
}

// Gives how far off the view's centre a target lies sideways, as offset over depth. 1000 stands
// for a target that is missing, has no position or is out of range.
float TargetManager::AimRatio(const Target *target, const VuMtx &view) {
    if (!target || !target->matrix)
        return 1000.0f;
    const ZoVec p{target->matrix->m[3][0], target->matrix->m[3][1], target->matrix->m[3][2]};
    ZoVec v;
    ZoVecMtxInvTransform(&v, &p, &view);
    // Unlike in SelectTarget, a maxAimRange of 0 has no fallback here, so such a target yields
    // 1000.
    if (v.z > 2.0f && v.z < target->maxAimRange)
        return std::fabs(v.x) / v.z;
    return 1000.0f;
}

// Builds a frame at the source's position with z towards the point. The point must lie away from
// that position and off the line of the source's y row, or Unit returns zero axes. Everything is
// read before *out is written, so out may be the source itself.
VuMtx *TargetManager::AimMatrix(VuMtx *out, const VuVec *point, const VuMtx &source) {
    if (!point) {
        *out = source;
        return out;
    }
    const VuVec pos = Row(source, 3);
    const VuVec z = Unit(Sub(*point, pos));
    const VuVec x = Unit(Cross(Row(source, 1), z));
    const VuVec y = Cross(z, x);
    *out = {{{x.x, x.y, x.z, 0}, {y.x, y.y, y.z, 0}, {z.x, z.y, z.z, 0}, {pos.x, pos.y, pos.z, 1}}};
    return out;
}

// When TargetGetPosition yields null, AimMatrix copies the source, so the aim stays unchanged.
VuMtx *TargetManager::AimMatrixAtTarget(VuMtx *out, const Target *target, const VuMtx &source) {
    return AimMatrix(out, TargetGetPosition(target), source);
}
