/*
 * Finds the contacts of a box with another box, a sphere, an ellipse or a capsule. For two boxes,
 * separating axes pick a reference face, the other box's facing side is clipped to it, and the
 * corners below the face become contacts; the capsule goes the same way with its core segment in
 * place of a polygon. Spheres, and ellipses taken as up to three spheres, use a nearest-point
 * query instead. The axis test must run before the clipping, which needs the face it chose. Each
 * list starts null, so a miss returns null.
 */
#include <algorithm>
#include <cmath>

#include "gameapi/KovoSDK/Contact/Contact.h"
#include "gameapi/KovoSDK/Contact/contact_local.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Geoms/CapsuleGeom.h"
#include "gameapi/KovoSDK/Geoms/EllipseGeom.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/KovoSDK/Toolkit/KovoIntersect.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

namespace {

// Added to every absolute rotation term of the separating-axis test.
constexpr float BOX_AXIS_MARGIN = 0.1f;

// Reads x, y and z as consecutive floats; i must be 0..2 to name an axis, and nothing checks it.
inline float Lane(const VuVec &v, int i) {
    return (&v.x)[i];
}

// Dotting with the axis rows undoes the rotation only while rows 0 to 2 are orthonormal, so a
// scaled transform would give wrong lengths here.
inline VuVec ToLocal(const VuMtx &m, const VuVec &p) {
    const VuVec d = p - KovoRow(m, 3);
    return KovoVec(KovoDot(KovoRow(m, 0), d), KovoDot(KovoRow(m, 1), d), KovoDot(KovoRow(m, 2), d));
}

// The inverse of ToLocal for a rigid transform. The translation is added after the rotation, and w
// is then set to 1 whatever the sum left there.
inline VuVec ToWorld(const VuMtx &m, const VuVec &x) {
    VuVec p = KovoRowTimes(x, m) + KovoRow(m, 3);
    p.w = 1;
    return p;
}

// The box's point nearest c and the contact of the sphere of radius r there.
void BoxSphereAt(ContactResult **list, BoxGeom *box, const VuVec &c, float r,
                 SurfaceMaterial *round) {
    // q is on the box and d2 is the squared distance to it. The negated test also turns away a NaN
    // distance, and a sphere that just touches (d2 equal to r * r) gives no contact.
    VuVec q;
    const float d2 = box->GetClosestPoint(c, &q, KOVO_FLT_MAX);
    if (!(d2 < r * r))
        return;
    if (d2 > 0) {
        const float dist = std::sqrt(d2), depth = r - dist;
        if (depth >= 0) // a negative radius never touches
            ContactPush(list, q, (q - c) * (1.0f / dist), depth, 1, box->GetSurface(), round);
        return;
    }
    // The centre inside the box: out through the face of least penetration.
    VuVec out;
    // With d2 at 0 there is no direction from c to q, so the box supplies one. The depth adds the
    // way out to the radius: a centre 0.2 below a face with r 0.5 gives 0.7, placed on that face.
    float inside;
    if (!box->GetPenetration(c, &out, &inside) || !(r + inside >= 0))
        return;
    ContactPush(list, c + out * inside, -out, r + inside, 1, box->GetSurface(), round);
}

} // namespace

// Works in a's frame: T is the offset between the centres and C[i][j] the cosine between a's axis
// i and b's axis j. All fifteen axes can separate the boxes, but only the six face axes can be
// chosen. *axis is written on success alone.
int BoxBoxSeparatingAxis(const BoxGeom &a, const BoxGeom &b, int *axis) {
    const VuMtx &ma = *a.transform, &mb = *b.transform;
    const VuVec d = KovoRow(mb, 3) - KovoRow(ma, 3);
    if (!(KovoLengthSq(d) > 0))
        return 0;
    const float ha[3] = {a.halfExtents.x, a.halfExtents.y, a.halfExtents.z};
    const float hb[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};
    VuVec ra[3], rb[3];
    float T[3], C[3][3], Ab[3][3];
    for (int i = 0; i < 3; ++i) {
        ra[i] = KovoRow(ma, i);
        rb[i] = KovoRow(mb, i);
    }
    for (int i = 0; i < 3; ++i) {
        T[i] = KovoDot(ra[i], d);
        for (int j = 0; j < 3; ++j) {
            C[i][j] = KovoDot(ra[i], rb[j]);
            // The margin keeps the cross-product axes of nearly parallel edges, whose terms all
            // approach zero, from reporting a false separation. It also makes the test generous:
            // aligned unit half-extents 2.2 apart on x still overlap by 1 + 1.1 + 0.1 + 0.1 - 2.2
            // = 0.1, and the depth test in ContactBoxBox then drops the corners.
            Ab[i][j] = std::fabs(C[i][j]) + BOX_AXIS_MARGIN;
        }
    }
    float best = KOVO_FLT_MAX;
    int chosen = 0;
    for (int i = 0; i < 3; ++i) {
        const float o =
            ha[i] + hb[0] * Ab[i][0] + hb[1] * Ab[i][1] + hb[2] * Ab[i][2] - std::fabs(T[i]);
        if (o < 0)
            return 0;
        if (o < best) {
            best = o;
            chosen = i;
        }
    }
    for (int j = 0; j < 3; ++j) {
        // b's axes in turn: a's extents are projected through column j, and T is rotated onto b's
        // axis with the plain cosines, not the widened ones. The strict comparison lets an axis of
        // a keep a tie.
        const float o = ha[0] * Ab[0][j] + ha[1] * Ab[1][j] + ha[2] * Ab[2][j] + hb[j] -
                        std::fabs(T[0] * C[0][j] + T[1] * C[1][j] + T[2] * C[2][j]);
        if (o < 0)
            return 0;
        if (o < best) {
            best = o;
            chosen = 3 + j;
        }
    }
    // Axes ra[i] x rb[j] are not scaled to unit length, so their overlaps can't be compared with
    // the face overlaps; the sign is enough to separate.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float r1 = ha[i1] * Ab[i2][j] + ha[i2] * Ab[i1][j];
            const float r2 = hb[j1] * Ab[i][j2] + hb[j2] * Ab[i][j1];
            if (r1 + r2 - std::fabs(T[i2] * C[i1][j] - T[i1] * C[i2][j]) < 0)
                return 0;
        }
    }
    *axis = chosen;
    return 1;
}

int ClipToBoxFace(const BoxGeom &box, int r, const VuVec *input, VuVec *output) {
    // Planes: the first clip axis on its + and - sides, then the second.
    return ClipAlternating<16>(4, 4, input, output, [&box, r](int plane, const VuVec &p) {
        // For r = 0, planes 0 and 1 bound y from above and below, and planes 2 and 3 do the same
        // for z. With a half extent of 2, a point at y = 1.5 is at -0.5 from plane 0, hence
        // inside.
        const int t = (r + 1 + plane / 2) % 3;
        const float s = plane & 1 ? -1.0f : 1.0f;
        return s * Lane(p, t) - Lane(box.halfExtents, t);
    });
}

ContactResult *ContactBoxBox(Geom *ga, Geom *gb) {
    BoxGeom *a = static_cast<BoxGeom *>(ga), *b = static_cast<BoxGeom *>(gb);
    int index;
    if (!BoxBoxSeparatingAxis(*a, *b, &index))
        return nullptr;
    // Index 0..2 makes a the reference and 3..5 makes b, with index % 3 as the axis within that
    // box: 4 is b's y axis. The axis is then turned to point from the reference towards the other
    // box.
    const bool refIsA = index < 3;
    const BoxGeom &ref = refIsA ? *a : *b, &inc = refIsA ? *b : *a;
    const VuMtx &mr = *ref.transform, &mi = *inc.transform;
    const int r = index % 3;
    VuVec axis = KovoRow(mr, r);
    if (KovoDot(axis, KovoRow(mi, 3) - KovoRow(mr, 3)) < 0)
        axis = -axis;
    axis.w = 0;
    // The incident face is the one whose normal is most nearly parallel to the axis. Starting most
    // at -1 lets the first axis be accepted even when its dot product is 0.
    int face = 0;
    float most = -1;
    for (int i = 0; i < 3; ++i) {
        const float k = std::fabs(KovoDot(KovoRow(mi, i), axis));
        if (k > most) {
            most = k;
            face = i;
        }
    }
    VuVec fn = KovoRow(mi, face);
    if (KovoDot(fn, axis) > 0)
        fn = -fn;
    const int i1 = (face + 1) % 3, i2 = (face + 2) % 3;
    const VuVec c = KovoRow(mi, 3) + fn * Lane(inc.halfExtents, face);
    const VuVec u = KovoRow(mi, i1) * Lane(inc.halfExtents, i1);
    const VuVec v = KovoRow(mi, i2) * Lane(inc.halfExtents, i2);
    // The corners go round the face's edge in order. Swapping two neighbours would cross the
    // polygon over itself and spoil the clipping, which cuts between consecutive corners.
    VuVec corners[4] = {ToLocal(mr, c + u + v), ToLocal(mr, c + u - v), ToLocal(mr, c - u - v),
                        ToLocal(mr, c - u + v)};
    VuVec out[16];
    const int m = ClipToBoxFace(ref, r, corners, out);
    const float hr = Lane(ref.halfExtents, r);
    ContactResult *list = nullptr;
    for (int k = 0; k < m; ++k) {
        // Clipping bounded the two side axes only, so corners above the reference face are still
        // present. With hr = 1, a corner at 0.8 has depth 0.2 and one at 1.2 is dropped.
        const float depth = hr - std::fabs(Lane(out[k], r));
        if (!(depth >= 0))
            continue;
        // The position is put on a and the normal points towards a in both cases. When a is the
        // reference, the corner belongs to b, so it is moved along the axis up to a's face;
        // otherwise the corner is already a's own and stays. The key is the corner's place in the
        // clipped polygon.
        const VuVec p = ToWorld(mr, out[k]);
        if (refIsA)
            ContactPush(&list, p + axis * depth, -axis, depth, uint32_t(k), a->GetSurface(),
                        b->GetSurface());
        else
            ContactPush(&list, p, axis, depth, uint32_t(k), a->GetSurface(), b->GetSurface());
    }
    return list;
}

ContactResult *ContactBoxSphere(Geom *box, Geom *sphere) {
    SphereGeom *s = static_cast<SphereGeom *>(sphere);
    ContactResult *list = nullptr;
    BoxSphereAt(&list, static_cast<BoxGeom *>(box), *s->GetCentre(), s->radius, s->GetSurface());
    return list;
}

ContactResult *ContactBoxEllipse(Geom *box, Geom *ellipse) {
    EllipseGeom *e = static_cast<EllipseGeom *>(ellipse);
    BoxGeom *b = static_cast<BoxGeom *>(box);
    // The spheres sit at centre - lift, centre and centre + lift. With r = 0.5 and s = 2 the lift
    // is 1.5, so the outer two reach 2 above and below the centre.
    const float r = e->radius, s = e->verticalScale, lift = s - r;
    const VuVec centre = *e->GetCentre();
    ContactResult *list = nullptr;
    for (int k = -1; k <= 1; ++k) {
        VuVec c = centre;
        c.y += float(k) * lift;
        BoxSphereAt(&list, b, c, r, e->GetSurface());
        // A scale below 1 ends the loop after the sphere at centre - lift.
        if (k == -1 && s < 1.0f)
            break;
    }
    return list;
}

// Uses the same four side planes as ClipToBoxFace; a triangle starts with three corners and each
// plane can add one.
int ClipTriangleToBoxFace(const BoxGeom &box, int r, const VuVec *input, VuVec *output) {
    return ClipAlternating<16>(4, 3, input, output, [&box, r](int plane, const VuVec &p) {
        const int t = (r + 1 + plane / 2) % 3;
        const float s = plane & 1 ? -1.0f : 1.0f;
        return s * Lane(p, t) - Lane(box.halfExtents, t);
    });
}

// An overlap of exactly 0 counts as touching. Callers must start *best at a large value, or no
// axis will ever be taken.
int UpdateAxisOverlap(float overlap, int axis, float *best, int *bestAxis) {
    if (overlap < 0)
        return 0;
    if (overlap < *best) {
        *best = overlap;
        *bestAxis = axis;
    }
    return 1;
}

namespace {

// Below this squared length a box axis and the capsule's core are taken as
// parallel: their cross product names no axis.
constexpr float BOX_CAPSULE_PARALLEL = 1e-6f;

// The box-face clipper for the two ends of a segment in the box's frame: the
// part of p0..p1 strictly inside the box's extent on the two axes other than
// r, as the parameters of its ends along the segment. 0 when nothing is left.
int ClipSegmentToBoxFace(const BoxGeom &box, int r, const VuVec &p0, const VuVec &p1, float *t0,
                         float *t1) {
    // lo and hi begin as the whole segment and each plane can only narrow them. *t0 and *t1 stay
    // unwritten when 0 is returned.
    float lo = 0, hi = 1;
    for (int plane = 0; plane < 4; ++plane) {
        const int t = (r + 1 + plane / 2) % 3;
        const float s = plane & 1 ? -1.0f : 1.0f, h = Lane(box.halfExtents, t);
        const float d0 = s * Lane(p0, t) - h, d1 = s * Lane(p1, t) - h;
        if (!(d0 < 0) && !(d1 < 0))
            return 0;
        // The signs differ here, so the divisor can't be 0. With h = 1 and ends at 0 and 3 on the
        // axis, d0 = -1 and d1 = 2 give at = 1/3, the point where the segment reaches 1; the end
        // beyond it is cut off.
        if ((d0 < 0) != (d1 < 0)) {
            const float at = d0 / (d0 - d1);
            if (d0 < 0)
                hi = std::min(hi, at);
            else
                lo = std::max(lo, at);
        }
    }
    // A segment can cross two planes and still miss the face past a corner: it then enters one
    // range after it has left the other.
    if (lo > hi)
        return 0;
    *t0 = lo;
    *t1 = hi;
    return 1;
}

} // namespace

ContactResult *ContactBoxCapsule(Geom *gb, Geom *gc) {
    BoxGeom *box = static_cast<BoxGeom *>(gb);
    CapsuleGeom *cap = static_cast<CapsuleGeom *>(gc);
    const VuMtx &mb = *box->transform, &mc = *cap->transform;
    const float r = cap->radius;
    const VuVec y = KovoRow(mc, 1) * cap->halfLength;
    // p0 is the lower end of the core and p1 the upper, both in the box's frame. The contact keys
    // depend on this order.
    const VuVec p0 = ToLocal(mb, KovoRow(mc, 3) - y), p1 = ToLocal(mb, KovoRow(mc, 3) + y);
    const VuVec mid = (p0 + p1) * 0.5f, d = p1 - p0;
    const float h[3] = {box->halfExtents.x, box->halfExtents.y, box->halfExtents.z};
    // The box's face axes (which may be chosen), then each face axis crossed
    // with the core (which only separate).
    float best = KOVO_FLT_MAX;
    int face = 0;
    for (int i = 0; i < 3; ++i) {
        // The core covers |d| / 2 either side of mid on this axis, and the radius widens that by
        // r.
        const float overlap = h[i] + r + std::fabs(Lane(d, i)) * 0.5f - std::fabs(Lane(mid, i));
        if (!UpdateAxisOverlap(overlap, i, &best, &face))
            return nullptr;
    }
    for (int i = 0; i < 3; ++i) {
        VuVec e = KovoVec(0, 0, 0);
        (&e.x)[i] = 1;
        VuVec n = KovoCross(e, d);
        const float l2 = KovoLengthSq(n);
        // The squared length of the cross product is that of d times the squared sine of the
        // angle, so scaling the cutoff by d makes it one on the angle alone: a sine of about
        // 0.001.
        if (l2 < BOX_CAPSULE_PARALLEL * KovoLengthSq(d))
            continue;
        n = n * (1.0f / std::sqrt(l2));
        // n is perpendicular to the core, so the whole core projects onto the one value n . mid
        // and the capsule adds no more than r to the reach.
        const float reach =
            h[0] * std::fabs(n.x) + h[1] * std::fabs(n.y) + h[2] * std::fabs(n.z) + r;
        float ignored = KOVO_FLT_MAX;
        int none = 0;
        if (!UpdateAxisOverlap(reach - std::fabs(KovoDot(n, mid)), 3 + i, &ignored, &none))
            return nullptr;
    }
    const float side = Lane(mid, face) < 0 ? -1.0f : 1.0f;
    VuVec out = KovoRow(mb, face) * side; // the face's outward normal
    out.w = 0;
    float t0, t1;
    ContactResult *list = nullptr;
    if (ClipSegmentToBoxFace(*box, face, p0, p1, &t0, &t1)) {
        const float ts[2] = {t0, t1};
        for (int k = 0; k < 2; ++k) {
            // A core cut down to a single point would otherwise give the same contact twice.
            if (k == 1 && t1 == t0)
                break; // one point left
            VuVec q = p0 + d * ts[k];
            // The bracket is the core's height above the face. With r = 0.5, h = 1 and the core at
            // 1.3, the height is 0.3 and the depth 0.2. The contact is then moved onto the face
            // plane, so it lies on the box.
            const float depth = r - (side * Lane(q, face) - h[face]);
            if (!(depth >= 0))
                continue;
            (&q.x)[face] = side * h[face];
            ContactPush(&list, ToWorld(mb, q), -out, depth, uint32_t(k), box->GetSurface(),
                        cap->GetSurface());
        }
        return list;
    }
    // The core passes beside the face: the round part meets an edge or a
    // corner, as a sphere at the core's point nearest the box's centre.
    VuVec c;
    ClosestPointOnSegment(KovoVec(0, 0, 0), p0, p1, &c);
    VuVec q;
    const VuVec cw = ToWorld(mb, c);
    const float d2 = box->GetClosestPoint(cw, &q, KOVO_FLT_MAX);
    // A core point inside the box has d2 = 0 and gives no direction, so this path returns null for
    // it.
    if (d2 > 0 && d2 < r * r) {
        const float dist = std::sqrt(d2);
        ContactPush(&list, q, (q - cw) * (1.0f / dist), r - dist, 0, box->GetSurface(),
                    cap->GetSurface());
    }
    return list;
}
