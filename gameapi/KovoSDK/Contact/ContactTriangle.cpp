/*
 * Collides one triangle with a box, an ellipsoid, a sphere or a capsule, with the results going to
 * the caller's contact list. The box routine searches for the axis of least overlap through
 * AxisChoice, then hands a feature of each shape to ContactFromFeatures. The other three work from
 * closest points or plane distances and push their contacts themselves. Corner order matters,
 * since the cross product of the edges decides which side is the front. The box routine builds its
 * features in one module-wide record, so its calls must not overlap in time.
 */
#include <cmath>

#include "gameapi/KovoSDK/Contact/Contact.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Geoms/CapsuleGeom.h"
#include "gameapi/KovoSDK/Geoms/EllipseGeom.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/KovoSDK/Geoms/TerrainTriangle.h"
#include "gameapi/KovoSDK/Toolkit/KovoIntersect.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "gameapi/support/framework.h"

namespace {

// Edge axes shorter than this (squared) are left out.
constexpr float TRIBOX_MIN_AXIS = 1e-5f;

// The module's record: scratch of one call.
struct TriangleScratch {
    SupportFeature triangleFeature, boxFeature;
};
TriangleScratch tb;

// Relies on x, y and z lying next to each other as floats; i runs from 0 to 2.
inline float Lane(const VuVec &v, int i) {
    return (&v.x)[i];
}

// The vector must not be zero: the reciprocal would be infinite and the product NaN.
inline VuVec Normalised(const VuVec &v) {
    return v * (1.0f / std::sqrt(KovoLengthSq(v)));
}

inline void MinMax3(float a, float b, float c, float *mn, float *mx) {
    *mn = a < b ? (a < c ? a : c) : (b < c ? b : c);
    *mx = a > b ? (a > c ? a : c) : (b > c ? b : c);
}

// The candidate axis test of the triangle-box overlap: false when separated.
struct AxisChoice {
    // Smallest overlap so far; it starts at the largest float so that the first axis tested
    // replaces it.
    float best = KOVO_FLT_MAX;
    VuVec axis = {0, 0, 0, 0};

    // The box covers -radius to radius on the axis and the triangle low to high, both measured
    // from the box centre. Each overlap is how far the triangle must move to leave on one side:
    // with radius 1, low 0.5 and high 3, it leaves along +axis after 0.5 or along -axis after 4,
    // so 0.5 and +axis are kept. secondEqual lets the negative direction win a tie.
    bool Take(float low, float high, float radius, const VuVec &world, bool secondEqual) {
        const float o1 = radius - low;
        if (o1 <= 0)
            return false;
        if (o1 < best) {
            best = o1;
            axis = world;
        }
        const float o2 = high + radius;
        if (o2 < 0)
            return false;
        if (o2 < best || (secondEqual && o2 == best)) {
            best = o2;
            axis = -world;
        }
        return true;
    }
};

} // namespace

void Triangle::Set(TerrainTriangle *triangle, const VuVec &a, const VuVec &b, const VuVec &c) {
    triangle->c0 = a;
    triangle->c1 = b;
    triangle->c2 = c;
    // The plane is computed from the stored corners, so they have to be in place first.
    ComputePlane(triangle);
}

void Triangle::ComputePlane(TerrainTriangle *triangle) {
    // A triangle without area gets a zero normal rather than a NaN one.
    triangle->normal = UnitTriangleNormal(triangle->c0, triangle->c1, triangle->c2);
}

void ContactTriangleBox(ContactResult **list, const VuVec &a, const VuVec &b, const VuVec &c,
                        BoxGeom *box, int, uint32_t) {
    const VuMtx &m = *box->transform;
    const VuVec centre = KovoRow(m, 3);
    const VuVec rows[3] = {KovoRow(m, 0), KovoRow(m, 1), KovoRow(m, 2)};
    // Dot products with the rows undo the box's rotation, which holds only while the rows are
    // orthonormal. In this space the box is centred on the origin and aligned with the axes.
    auto local = [&](const VuVec &p) {
        const VuVec d = p - centre;
        return KovoVec(KovoDot(rows[0], d), KovoDot(rows[1], d), KovoDot(rows[2], d), 0);
    };
    auto world = [&](const VuVec &x) {
        VuVec w = KovoRowTimes(x, m);
        w.w = 0;
        return w;
    };
    const VuVec la = local(a), lb = local(b), lc = local(c);
    const VuVec e[3] = {lb - la, lc - lb, la - lc};
    const float h[3] = {box->halfExtents.x, box->halfExtents.y, box->halfExtents.z};
    AxisChoice choice;
    // The box's own face axes come first; here the triangle's extent is just the smallest and
    // largest coordinate of its corners.
    for (int i = 0; i < 3; ++i) {
        float mn, mx;
        MinMax3(Lane(la, i), Lane(lb, i), Lane(lc, i), &mn, &mx);
        VuVec r = rows[i];
        r.w = 0;
        if (!choice.Take(mn, mx, h[i], r, true))
            return;
    }
    const VuVec nn = Normalised(KovoCross(e[0], e[1]));
    const VuVec nw = world(nn);
    // Half the box's extent along the triangle's normal. The triangle is flat on this axis, so a
    // single plane distance dn stands for all three corners.
    const float rn = h[0] * std::fabs(nn.x) + h[1] * std::fabs(nn.y) + h[2] * std::fabs(nn.z);
    const float dn = KovoDot(la, nn);
    if (dn < -rn || dn > rn)
        return;
    // Both sides of the face axis push against the triangle's normal.
    if (dn + rn < choice.best) {
        choice.best = dn + rn;
        choice.axis = -nw;
    }
    if (rn - dn < choice.best) {
        choice.best = rn - dn;
        choice.axis = -nw;
    }
    for (int j = 0; j < 3; ++j) {
        const VuVec &ej = e[j];
        // Cross products of the edge with the box's x, y and z axes. An edge parallel to a box
        // axis, such as (2, 0, 0) with x, gives a zero vector that can't be normalised, hence the
        // length test below.
        const VuVec axes[3] = {KovoVec(0, ej.z, -ej.y, 0), KovoVec(-ej.z, 0, ej.x, 0),
                               KovoVec(ej.y, -ej.x, 0, 0)};
        for (const VuVec &raw : axes) {
            const float l2 = KovoLengthSq(raw);
            if (l2 < TRIBOX_MIN_AXIS)
                continue;
            const VuVec ax = raw * (1.0f / std::sqrt(l2));
            const float r =
                h[0] * std::fabs(ax.x) + h[1] * std::fabs(ax.y) + h[2] * std::fabs(ax.z);
            float mn, mx;
            MinMax3(KovoDot(la, ax), KovoDot(lb, ax), KovoDot(lc, ax), &mn, &mx);
            // Passing false keeps an equal earlier result, so an edge axis takes over only with a
            // strictly smaller overlap.
            if (!choice.Take(mn, mx, r, world(ax), false))
                return;
        }
    }
    // The chosen axis points the way the triangle would leave the box, so this asks for the box's
    // feature on the side facing the triangle.
    box->GetSupportFeature(choice.axis, &tb.boxFeature);
    tb.boxFeature.witness = centre;
    SupportFeature &t = tb.triangleFeature;
    t.vertices[0] = a;
    t.vertices[1] = b;
    t.vertices[2] = c;
    t.count = 3;
    t.winding = 1;
    t.margin = 0;
    t.normal = nw;
    t.witness = a;
    VuVec n = -choice.axis;
    ContactFromFeatures(list, &t, &tb.boxFeature, &n, choice.best);
}

void ContactTriangleSphere(ContactResult **list, const VuVec &a, const VuVec &b, const VuVec &c,
                           SphereGeom *sphere, uint32_t key, int) {
    TerrainTriangle tri;
    Triangle::Set(&tri, a, b, c);
    const VuVec centre = KovoRow(*sphere->transform, 3);
    VuVec q;
    const float d2 = tri.GetClosestPoint(centre, &q);
    // Equality still counts as touching, and the negated test below also turns away NaN.
    const float depth = sphere->radiusSq - d2;
    if (!(depth >= 0))
        return;
    const VuVec v = q - centre;
    // A centre on the triangle goes out of its front.
    const VuVec n = KovoIsZero(v) ? -tri.normal : Normalised(v);
    ContactPush(list, q, n, depth, key, sphere->GetSurface());
}

void ContactTriangleEllipse(ContactResult **list, const VuVec &a, const VuVec &b, const VuVec &c,
                            EllipseGeom *ellipse, uint32_t key, int) {
    const VuVec centre = KovoRow(*ellipse->transform, 3);
    // Left unnormalised because only the sign of the dot product matters here; a triangle without
    // area gives zero and passes.
    const VuVec n = KovoCross(b - a, c - a);
    if (KovoDot(centre - a, n) < 0) // behind the front side
        return;
    // Dividing y by the vertical scale turns the ellipsoid into a sphere of its radius, so a plain
    // closest-point test works. The scale must not be zero.
    const float s = ellipse->verticalScale, inv = 1.0f / s;
    auto scaled = [inv](const VuVec &p) { return KovoVec(p.x, p.y * inv, p.z); };
    const VuVec cs = scaled(centre);
    VuVec q;
    ClosestPointOnTriangle(cs, scaled(a), scaled(b), scaled(c), &q);
    VuVec v = q - cs;
    const float d2 = KovoLengthSq(v);
    if (!(d2 <= ellipse->radiusSq))
        return;
    const float depth = ellipse->radius - std::sqrt(d2);
    if (!(depth >= 0)) // a negative radius never touches
        return;
    // A second division by the scale turns the scaled offset into the ellipsoid's surface normal
    // direction. With scale 2, a scaled offset of (3, 4, 0) becomes (3, 2, 0), the gradient
    // direction for the unscaled offset (3, 8, 0).
    v.y *= inv;
    if (KovoIsZero(v) && KovoIsZero(n)) // a centre on a triangle without area
        return;
    const VuVec normal = KovoIsZero(v) ? -Normalised(n) : Normalised(v);
    ContactPush(list, KovoVec(q.x, q.y * s, q.z), normal, depth, key, ellipse->GetSurface());
}

void ContactTriangleCapsule(ContactResult **list, const VuVec &a, const VuVec &b, const VuVec &c,
                            CapsuleGeom *capsule, uint32_t key, int) {
    const VuMtx &m = *capsule->transform;
    const VuVec y = KovoRow(m, 1) * capsule->halfLength, centre = KovoRow(m, 3);
    const VuVec ends[2] = {centre - y, centre + y};
    const float r = capsule->radius;
    // The edges are crossed in reverse order, so n points away from the front side and the heights
    // below are positive in front of the triangle.
    const VuVec n = Normalised(KovoCross(c - b, b - a));
    const float na = KovoDot(n, a);
    const float height[2] = {na - KovoDot(n, ends[0]), na - KovoDot(n, ends[1])};
    if (height[0] > r && height[1] > r)
        return;
    const VuVec sides[3] = {KovoCross(b - a, n), KovoCross(c - b, n), KovoCross(a - c, n)};
    const VuVec *through[3] = {&a, &b, &c};
    int made = 0;
    for (int i = 0; i < 2; ++i) {
        if (!(height[i] < r) || !(r - height[i] >= 0))
            continue;
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k)
            inside = KovoDot(ends[i] - *through[k], sides[k]) > 0; // the side normals point inwards
        if (!inside)
            continue;
        // The contact is the end sphere's furthest point along n. With radius 0.5 and height 0.3
        // the depth is 0.2.
        ContactPush(list, ends[i] + n * r, n, r - height[i], key, capsule->GetSurface());
        if (++made == 2)
            return;
    }
    // Edges are skipped when both ends are in front and one is beyond the radius. With radius 0.5,
    // heights 0.2 and 2 stop here, while -0.2 and 2 go on because the axis crosses the plane.
    if (height[0] * height[1] > 0 && (height[0] > r || height[1] > r))
        return;
    const VuVec corners[3] = {a, b, c};
    const VuVec axis = ends[1] - ends[0];
    for (int k = 0; k < 3 && made < 2; ++k) {
        const VuVec &p = corners[k], edge = corners[(k + 1) % 3] - p;
        float s, t, s2, t2;
        ClosestPointsSegmentSegment(p, edge, ends[0], axis, &s, &t, &s2, &t2);
        // Closest points at the tip of either segment are ignored; only true crossings of an edge
        // and the axis count.
        if (!(s > 0 && s < 1 && t > 0 && t < 1))
            continue;
        const VuVec onAxis = ends[0] + axis * t, v = p + edge * s - onAxis;
        const float l2 = KovoLengthSq(v);
        // The lower bound also guards the division by d when the axis passes exactly through the
        // edge.
        if (!(l2 > 0 && l2 < r * r))
            continue;
        const float d = std::sqrt(l2);
        const VuVec u = v * (1.0f / d);
        // Edge contacts use a different key from end contacts, so joints matched by key don't pass
        // from one kind to the other.
        ContactPush(list, onAxis + u * r, u, r - d, key + 2, capsule->GetSurface());
        ++made;
    }
}

void ContactTriangleReset() {
    FrameworkStateRenew(tb);
}
