#pragma once
// The physics toolkit's primitive tests: rays against boxes, spheres,
// cylinders and triangles, closest points of segments, lines and triangles.
// Only x, y and z of the arguments are read and nothing keeps state. A ray
// is o + d t; a segment is p + d s for s in [0, 1]. A miss is -1 from the
// box and triangle tests and -KOVO_FLT_MAX from the quadratic ones.
#include "zomath.h"

// Entry parameter into the box, 0 from inside; no upper limit. -1 on a miss.
float RayBoxEntry(const VuVec &min, const VuVec &max, const VuVec &o, const VuVec &d);
// RayBoxEntry against the box grown by radius on every side.
float RayExpandedBoxEntry(const VuVec &min, const VuVec &max, const VuVec &o, const VuVec &d,
                          float radius);

// One-sided: writes the unnormalised normal (p1 - p0) x (p2 - p0). The
// parameter may be negative; -1 on a miss or from behind.
float RayTriangle(const VuVec &p0, const VuVec &p1, const VuVec &p2, const VuVec &o, const VuVec &d,
                  VuVec *normal);
// The front-face test of the triangle ray casts, on corner a and edges ab
// and ac: false when the ray misses, runs along the plane or meets the back
// (the normal is ab x ac); else writes the parameter (possibly negative).
bool RayTriangleEdges(const VuVec &a, const VuVec &ab, const VuVec &ac, const VuVec &o,
                      const VuVec &d, float *t);

// Smaller root, negative from inside or behind; -KOVO_FLT_MAX on a miss or
// for a zero direction.
float RaySphere(const VuVec &o, const VuVec &d, const VuVec &centre, float radius);
// The infinite cylinder about the line through p and q, without caps; a
// ray parallel to the axis never enters its side and misses.
float RayCylinder(const VuVec &o, const VuVec &d, const VuVec &p, const VuVec &q, float radius);
// Where |X - p|^2 + |X - q|^2 reaches (|q - p| + radius)^2 along the ray.
float RaySegmentSphere(const VuVec &o, const VuVec &d, const VuVec &p, const VuVec &q,
                       float radius);

// Parameters of the closest points p1 + d1 s and p2 + d2 t of two segments.
void SegmentSegmentClosestParams(const VuVec &p1, const VuVec &d1, const VuVec &p2, const VuVec &d2,
                                 float *s, float *t);
// Writes and returns the point of segment a-b nearest to point; a segment of
// one point answers a.
VuVec ClosestPointOnSegment(const VuVec &point, const VuVec &a, const VuVec &b, VuVec *out);

// Closest points of two lines p + d s: 0 and nothing written when parallel.
int LineLineClosestPoints(const VuVec &p1, const VuVec &d1, const VuVec &p2, const VuVec &d2,
                          VuVec *q1, VuVec *q2);
// The same with s and t clamped to [0, 1].
int SegmentSegmentClosestPoints(const VuVec &p1, const VuVec &d1, const VuVec &p2, const VuVec &d2,
                                VuVec *q1, VuVec *q2);
// The clamped points always; parallel segments answer p1 and p2.
void SegmentSegmentClosestPointsClamped(const VuVec &p1, const VuVec &d1, const VuVec &p2,
                                        const VuVec &d2, VuVec *q1, VuVec *q2);
// Unit directions; nearly parallel lines (1 - b^2 <= 0.0001) answer p1, p2.
void UnitLineLineClosestPoints(const VuVec &p1, const VuVec &d1, const VuVec &p2, const VuVec &d2,
                               VuVec *q1, VuVec *q2);
// The lines' parameters, clamped to [0, 1] or not. Both return the
// denominator a e - b^2 (d1.d1 d2.d2 - (d1.d2)^2); at or below 0 the lines
// are parallel and s = t = 0.
float SegmentSegmentParams(const VuVec &p1, const VuVec &d1, const VuVec &p2, const VuVec &d2,
                           float *s, float *t);
float LineLineParams(const VuVec &p1, const VuVec &d1, const VuVec &p2, const VuVec &d2, float *s,
                     float *t);

// Voronoi regions of a triangle a, b, c, in the order they are tested.
enum TriangleRegion {
    TRIREGION_A,
    TRIREGION_B,
    TRIREGION_AB,
    TRIREGION_C,
    TRIREGION_AC,
    TRIREGION_BC,
    TRIREGION_FACE,
};
// Region of p and its nearest point q on the triangle. A degenerate
// triangle (no area) answers the nearest point of its longest edge.
TriangleRegion ClosestTriangleRegion(const VuVec &p, const VuVec &a, const VuVec &b, const VuVec &c,
                                     VuVec *q);
void ClosestPointOnTriangle(const VuVec &point, const VuVec &a, const VuVec &b, const VuVec &c,
                            VuVec *out);

// Unit normal of (b - a) x (c - a), fourth component 1; (0, 0, 0) for a
// triangle without area, which no sweep or ray then hits.
VuVec UnitTriangleNormal(const VuVec &a, const VuVec &b, const VuVec &c);

// First contact of a sphere moving from o along d with the triangle.
float SweepSphereTriangle(const VuVec &p0, const VuVec &p1, const VuVec &p2, const VuVec &o,
                          const VuVec &d, float radius);
// The sweep's steps for a triangle of unit normal n: 0 when it cannot touch
// (moving away or along, or the centre starts behind the plane); 1 with the
// plane time over the face; 2 with the corner's or edge's RaySphere or
// RayCylinder result (which may be the miss value).
int SweepSphereTriangleFeature(const VuVec &n, const VuVec &a, const VuVec &b, const VuVec &c,
                               const VuVec &o, const VuVec &d, float radius, float *t);
