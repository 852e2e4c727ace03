/*
 * Computes where rays and moving spheres meet boxes, triangles, spheres and cylinders, and where
 * segments, lines and triangles come nearest to each other. Results are parameters along
 * directions that need not be unit length, except in UnitLineLineClosestPoints. The longest path
 * is SweepSphereTriangle: it builds the unit normal, moves the centre to its contact with the
 * plane, classifies that point with ClosestTriangleRegion, then keeps the plane time or hands the
 * original ray to RaySphere or RayCylinder. No call depends on an earlier one.
 */
#include "gameapi/KovoSDK/Toolkit/KovoIntersect.h"

#include <cmath>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

// Every test is a closed formula over its arguments; the quadratic ones
// share one root picker, the line ones one solver, and the two triangle
// sweeps and closest-point queries one Voronoi classification.

namespace {

// Compared with a raw direction component, so it depends on the length of the direction as well as
// its angle.
constexpr float kParallelSlab = 0.00001f;
// Compared with squared lengths, so a segment up to 0.01 long counts as a point. Against 1 - b^2,
// the squared sine between unit directions, it makes lines within about 0.57 degrees parallel.
constexpr float kPointSegment = 0.0001f;
constexpr float kSweepAlong = -0.000001f;

float Axis(const VuVec &v, int k) {
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}

// A NaN fails both comparisons and is returned unchanged.
float Clamp01(float v) {
    return v > 1 ? 1 : v < 0 ? 0 : v;
}

// Smaller root of qa t^2 + 2 hb t + qc with the discriminant hb^2 - qa qc;
// a zero leading coefficient has no roots worth reporting.
float SmallerRoot(float qa, float hb, float qc) {
    float disc = hb * hb - qa * qc;
    // Testing qa before the division keeps a zero direction, or a ray parallel to a cylinder's
    // axis, from dividing by zero.
    if (disc < 0 || !(qa > 0))
        return -KOVO_FLT_MAX;
    float s = std::sqrt(disc);
    float t0 = (-hb - s) / qa, t1 = (-hb + s) / qa;
    return t0 < t1 ? t0 : t1;
}

// Parameters of the lines' closest approach; parallel lines give 0, 0.
float LineSolve(const VuVec &p1, const VuVec &d1, const VuVec &p2, const VuVec &d2, float *s,
                float *t) {
    VuVec r = p2 - p1;
    float a = KovoDot(d1, d1), b = KovoDot(d1, d2), e = KovoDot(d2, d2);
    float c = KovoDot(d1, r), f = KovoDot(d2, r);
    float denom = a * e - b * b;
    // The denominator is |d1 x d2|^2, so it is 0 for parallel lines or a zero direction, and
    // rounding can push it slightly below. The negated test also sends a NaN here.
    if (!(denom > 0)) {
        *s = *t = 0;
        return denom;
    }
    *s = (c * e - b * f) / denom;
    *t = (b * c - a * f) / denom;
    return denom;
}

void LinePoints(const VuVec &p1, const VuVec &d1, float s, const VuVec &p2, const VuVec &d2,
                float t, VuVec *q1, VuVec *q2) {
    *q1 = p1 + d1 * s;
    *q2 = p2 + d2 * t;
}

// A triangle without area: the nearest point of its longest edge.
TriangleRegion FlatTriangle(const VuVec &p, const VuVec &a, const VuVec &b, const VuVec &c,
                            VuVec *q) {
    // The nearest of the three edges: on a line it is the longest edge's
    // answer, and on a nearly flat triangle the closest of the three.
    const VuVec ends[3][2] = {{a, b}, {b, c}, {c, a}};
    float best = KOVO_FLT_MAX;
    for (const auto &e : ends) {
        VuVec on;
        ClosestPointOnSegment(p, e[0], e[1], &on);
        const float d = KovoLengthSq(p - on);
        if (d < best) {
            best = d;
            *q = on;
        }
    }
    // Reported as the face although q lies on an edge, so SweepSphereTriangleFeature answers such
    // a triangle with the plane time.
    return TRIREGION_FACE;
}

} // namespace

float RayBoxEntry(const VuVec &min, const VuVec &max, const VuVec &o, const VuVec &d) {
    // Starting at 0 gives an origin inside the box the answer 0, and makes a box wholly behind the
    // ray fail, because its exit is negative. For x from 0 to 1, origin -2 and direction 1, the
    // slab gives 2 and 3, so the entry is 2 if y and z allow it.
    float tnear = 0, tfar = KOVO_FLT_MAX;
    for (int k = 0; k < 3; ++k) {
        float ok = Axis(o, k), dk = Axis(d, k), lo = Axis(min, k), hi = Axis(max, k);
        // A parallel ray cannot cross this pair of faces, so it only has to start between them,
        // faces included. Skipping the division avoids 0 / 0 for an origin on a face.
        if (std::fabs(dk) < kParallelSlab) {
            if (ok < lo || ok > hi)
                return -1;
            continue;
        }
        float t1 = (lo - ok) / dk, t2 = (hi - ok) / dk;
        if (t1 > t2) {
            float swap = t1;
            t1 = t2;
            t2 = swap;
        }
        tnear = t1 > tnear ? t1 : tnear;
        tfar = t2 < tfar ? t2 : tfar;
        if (tfar < tnear)
            return -1;
    }
    return tnear;
}

float RayExpandedBoxEntry(const VuVec &min, const VuVec &max, const VuVec &o, const VuVec &d,
                          float radius) {
    const VuVec grow = KovoVec(radius, radius, radius, 0);
    return RayBoxEntry(min - grow, max + grow, o, d);
}

bool RayTriangleEdges(const VuVec &a, const VuVec &ab, const VuVec &ac, const VuVec &o,
                      const VuVec &d, float *t) {
    VuVec r = KovoCross(d, ac);
    // det equals -(d . (ab x ac)), so it is positive just when the ray runs against the normal;
    // the one comparison rejects back faces and parallel rays. u and v stay scaled by det, which
    // leaves a single division for an accepted hit. With ab = (1, 0, 0), ac = (0, 1, 0), a at
    // zero, o = (0.25, 0.25, 3) and d = (0, 0, -1), det is 1, u and v are 0.25 and t is 3.
    float det = KovoDot(ab, r);
    if (det < 0.0000001f)
        return false;
    VuVec s = o - a;
    float u = KovoDot(s, r);
    if (u < 0 || u > det)
        return false;
    VuVec q = KovoCross(s, ab);
    float v = KovoDot(d, q);
    if (v < 0 || u + v > det)
        return false;
    *t = KovoDot(ac, q) / det;
    return true;
}

float RayTriangle(const VuVec &p0, const VuVec &p1, const VuVec &p2, const VuVec &o, const VuVec &d,
                  VuVec *normal) {
    VuVec e1 = p2 - p0, e2 = p1 - p0;
    *normal = KovoCross(e2, e1);
    // The normal is complete before the first return, so it is valid on a miss too.
    normal->w = 0;
    if (KovoDot(*normal, d) > 0)
        return -1;
    float t;
    return RayTriangleEdges(p0, e2, e1, o, d, &t) ? t : -1.0f;
}

float RaySphere(const VuVec &o, const VuVec &d, const VuVec &centre, float radius) {
    // Expands |m + d t|^2 = radius^2. From zero along (1, 0, 0) to a centre at x = 5 with radius
    // 2, the terms are 1, -5 and 21, the discriminant is 4 and the entry is 5 - 2 = 3.
    VuVec m = o - centre;
    return SmallerRoot(KovoDot(d, d), KovoDot(m, d), KovoDot(m, m) - radius * radius);
}

float RayCylinder(const VuVec &o, const VuVec &d, const VuVec &p, const VuVec &q, float radius) {
    VuVec e = q - p, m = o - p;
    // |e x X| is the distance from the axis times |e|, so the radius term is scaled by |e|^2
    // instead of normalising e. If p equals q, both cross products vanish and the result is a
    // miss.
    VuVec ed = KovoCross(e, d), em = KovoCross(e, m);
    return SmallerRoot(KovoLengthSq(ed), KovoDot(em, ed),
                       KovoLengthSq(em) - radius * radius * KovoLengthSq(e));
}

float RaySegmentSphere(const VuVec &o, const VuVec &d, const VuVec &p, const VuVec &q,
                       float radius) {
    // The surface is a sphere about the segment's midpoint: the sum of squares equals 2 D^2 + |q -
    // p|^2 / 2 at distance D from it. A length of 4 and radius 1 give 25 = 2 D^2 + 8, so D is
    // about 2.92.
    float big = std::sqrt(KovoLengthSq(q - p)) + radius;
    VuVec m0 = o - p, m1 = o - q;
    // 2 (d.d) t^2 + 2 ((m0 + m1).d) t + |m0|^2 + |m1|^2 - R^2
    return SmallerRoot(2 * KovoDot(d, d), KovoDot(m0 + m1, d),
                       KovoLengthSq(m0) + KovoLengthSq(m1) - big * big);
}

void SegmentSegmentClosestParams(const VuVec &p1, const VuVec &d1, const VuVec &p2, const VuVec &d2,
                                 float *s, float *t) {
    // r points from p2 to p1 here, opposite to LineSolve, so the signs of c and f differ between
    // the two.
    VuVec r = p1 - p2;
    float a = KovoDot(d1, d1), e = KovoDot(d2, d2), f = KovoDot(d2, r);
    if (a <= kPointSegment && e <= kPointSegment) {
        *s = *t = 0;
        return;
    }
    if (a <= kPointSegment) {
        *s = 0;
        *t = Clamp01(f / e);
        return;
    }
    float c = KovoDot(d1, r);
    if (e <= kPointSegment) {
        *t = 0;
        *s = Clamp01(-c / a);
        return;
    }
    // Parallel segments start from s = 0 and still get a matching t. When t leaves [0, 1] it is
    // pinned to that end and s is solved again for it; clamping both separately could miss the
    // nearest pair.
    float b = KovoDot(d1, d2), denom = a * e - b * b;
    *s = denom != 0 ? Clamp01((b * f - c * e) / denom) : 0;
    *t = (b * *s + f) / e;
    if (*t < 0) {
        *t = 0;
        *s = Clamp01(-c / a);
    } else if (*t > 1) {
        *t = 1;
        *s = Clamp01((b - c) / a);
    }
}

VuVec ClosestPointOnSegment(const VuVec &point, const VuVec &a, const VuVec &b, VuVec *out) {
    VuVec ab = b - a;
    float len = KovoLengthSq(ab);
    *out = len > 0 ? a + ab * Clamp01(KovoDot(point - a, ab) / len) : a;
    return *out;
}

int LineLineClosestPoints(const VuVec &p1, const VuVec &d1, const VuVec &p2, const VuVec &d2,
                          VuVec *q1, VuVec *q2) {
    float s, t;
    if (!(LineSolve(p1, d1, p2, d2, &s, &t) > 0))
        return 0;
    LinePoints(p1, d1, s, p2, d2, t, q1, q2);
    return 1;
}

int SegmentSegmentClosestPoints(const VuVec &p1, const VuVec &d1, const VuVec &p2, const VuVec &d2,
                                VuVec *q1, VuVec *q2) {
    float s, t;
    if (!(LineSolve(p1, d1, p2, d2, &s, &t) > 0))
        return 0;
    // Each parameter is clamped on its own, without solving the other again.
    LinePoints(p1, d1, Clamp01(s), p2, d2, Clamp01(t), q1, q2);
    return 1;
}

void SegmentSegmentClosestPointsClamped(const VuVec &p1, const VuVec &d1, const VuVec &p2,
                                        const VuVec &d2, VuVec *q1, VuVec *q2) {
    float s, t;
    LineSolve(p1, d1, p2, d2, &s, &t);
    LinePoints(p1, d1, Clamp01(s), p2, d2, Clamp01(t), q1, q2);
}

void UnitLineLineClosestPoints(const VuVec &p1, const VuVec &d1, const VuVec &p2, const VuVec &d2,
                               VuVec *q1, VuVec *q2) {
    VuVec r = p2 - p1;
    float b = KovoDot(d1, d2), c = KovoDot(d1, r), f = KovoDot(d2, r);
    // With unit directions a and e are both 1, which shortens LineSolve's formulas; other lengths
    // would give wrong parameters.
    float denom = 1 - b * b;
    if (denom <= kPointSegment) {
        *q1 = p1;
        *q2 = p2;
        return;
    }
    LinePoints(p1, d1, (c - b * f) / denom, p2, d2, (b * c - f) / denom, q1, q2);
}

float SegmentSegmentParams(const VuVec &p1, const VuVec &d1, const VuVec &p2, const VuVec &d2,
                           float *s, float *t) {
    float denom = LineSolve(p1, d1, p2, d2, s, t);
    *s = Clamp01(*s);
    *t = Clamp01(*t);
    return denom;
}

float LineLineParams(const VuVec &p1, const VuVec &d1, const VuVec &p2, const VuVec &d2, float *s,
                     float *t) {
    return LineSolve(p1, d1, p2, d2, s, t);
}

TriangleRegion ClosestTriangleRegion(const VuVec &p, const VuVec &a, const VuVec &b, const VuVec &c,
                                     VuVec *q) {
    VuVec ab = b - a, ac = c - a;
    // Has to come before the edge tests: with a equal to b, d1 - d3 would be 0 and the projection
    // onto ab would divide by it.
    if (KovoIsZero(KovoCross(ab, ac)))
        return FlatTriangle(p, a, b, c, q);
    VuVec ap = p - a;
    float d1 = KovoDot(ab, ap), d2 = KovoDot(ac, ap);
    if (d1 <= 0 && d2 <= 0) {
        *q = a;
        return TRIREGION_A;
    }
    VuVec bp = p - b;
    float d3 = KovoDot(ab, bp), d4 = KovoDot(ac, bp);
    if (d3 >= 0 && d4 <= d3) {
        *q = b;
        return TRIREGION_B;
    }
    // vc, vb and va are the unnormalised barycentric weights of c, b and a. A weight at or below 0
    // puts p on the outer side of the opposite edge, and the two dot product signs keep its
    // projection between the corners.
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        *q = a + ab * (d1 / (d1 - d3));
        return TRIREGION_AB;
    }
    VuVec cp = p - c;
    float d5 = KovoDot(ab, cp), d6 = KovoDot(ac, cp);
    if (d6 >= 0 && d5 <= d6) {
        *q = c;
        return TRIREGION_C;
    }
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        *q = a + ac * (d2 / (d2 - d6));
        return TRIREGION_AC;
    }
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
        *q = b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
        return TRIREGION_BC;
    }
    // va + vb + vc is |ab x ac|^2; where it is lost in the rounding of its
    // terms (corners on a line, or nearly) the face answer would be noise.
    float sum = va + vb + vc;
    // The ratio of sum to the two squared lengths is the squared sine of the angle at a, so the
    // limit is a sine of 0.001 whatever the triangle's size.
    if (!(sum > 1e-6f * KovoDot(ab, ab) * KovoDot(ac, ac)))
        return FlatTriangle(p, a, b, c, q);
    float s = 1 / sum;
    *q = a + ab * (vb * s) + ac * (vc * s);
    return TRIREGION_FACE;
}

void ClosestPointOnTriangle(const VuVec &point, const VuVec &a, const VuVec &b, const VuVec &c,
                            VuVec *out) {
    ClosestTriangleRegion(point, a, b, c, out);
}

VuVec UnitTriangleNormal(const VuVec &a, const VuVec &b, const VuVec &c) {
    VuVec n = KovoCross(b - a, c - a);
    float len = KovoLengthSq(n);
    n = len > 0 ? n * (1 / std::sqrt(len)) : KovoVec(0, 0, 0);
    n.w = 1;
    return n;
}

int SweepSphereTriangleFeature(const VuVec &n, const VuVec &a, const VuVec &b, const VuVec &c,
                               const VuVec &o, const VuVec &d, float radius, float *t) {
    float dn = KovoDot(n, d);
    // Also catches the zero normal of a triangle without area, and keeps dn away from 0 for the
    // division below.
    if (dn >= kSweepAlong)
        return 0;
    float h = KovoDot(o - a, n);
    float plane = 0;
    VuVec centre = o;
    // The centre is moved to where the sphere first touches the plane: h = 5, radius = 1 and dn =
    // -2 give plane = 2. A centre already within radius of the plane is classified where it
    // stands, with time 0.
    if (h >= radius) {
        plane = (radius - h) / dn;
        centre = o + d * plane;
    } else if (h < 0) {
        return 0;
    }
    VuVec q;
    // Edge and corner times are measured from o, not from the moved centre, so they share the
    // plane time's origin. They can be negative if the sphere already overlaps the feature.
    switch (ClosestTriangleRegion(centre, a, b, c, &q)) {
    case TRIREGION_A:
        *t = RaySphere(o, d, a, radius);
        return 2;
    case TRIREGION_B:
        *t = RaySphere(o, d, b, radius);
        return 2;
    case TRIREGION_C:
        *t = RaySphere(o, d, c, radius);
        return 2;
    case TRIREGION_AB:
        *t = RayCylinder(o, d, a, b, radius);
        return 2;
    case TRIREGION_AC:
        *t = RayCylinder(o, d, a, c, radius);
        return 2;
    case TRIREGION_BC:
        *t = RayCylinder(o, d, b, c, radius);
        return 2;
    case TRIREGION_FACE:
        break;
    }
    *t = plane;
    return 1;
}

float SweepSphereTriangle(const VuVec &p0, const VuVec &p1, const VuVec &p2, const VuVec &o,
                          const VuVec &d, float radius) {
    float t;
    if (!SweepSphereTriangleFeature(UnitTriangleNormal(p0, p1, p2), p0, p1, p2, o, d, radius, &t))
        return -KOVO_FLT_MAX;
    return t;
}
