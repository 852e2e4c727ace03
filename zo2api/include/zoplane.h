#pragma once
// Planes, intersection tests, box outcodes and the engine's three
// pseudo-random generators. A plane (a, b, c, d) holds the points p with
// n . p + d = 0, n = (a, b, c); distances are positive on the normal's side.
#include <cstdint>

#include "zomath.h"

struct ZoPlane {
    float a, b, c, d;
};
static_assert(sizeof(ZoPlane) == 16);

// Box outcode bits; the low-side bit of an axis is set only without the high one.
constexpr int ZOBOX_XMAX = 1, ZOBOX_YMAX = 2, ZOBOX_ZMAX = 4;
constexpr int ZOBOX_XMIN = 8, ZOBOX_YMIN = 16, ZOBOX_ZMIN = 32;

void ZoPlaneFromPoints(ZoPlane *plane, const ZoVec *p0, const ZoVec *p1, const ZoVec *p2);
float ZoPlaneDist(const ZoPlane *plane, const ZoVec *p);
float ZoPlaneSegDist(const ZoPlane *plane, const ZoVec *p0, const ZoVec *p1); // 0 when it crosses
int ZoPlaneSegIntersect(const ZoPlane *plane, const ZoVec *p0, const ZoVec *p1, ZoVec *out);
// Normalises dir in place; returns t with out = origin + t dir.
float ZoPlaneRayIntersect(const ZoPlane *plane, const ZoVec *origin, ZoVec *dir, ZoVec *out);
// The line where two planes meet; stops the program when the point fails its check.
int ZoPlanePlaneLine(const ZoPlane *plane1, const ZoPlane *plane2, ZoVec *point, ZoVec *dir);

// p, a point of the triangle's plane, inside or on an edge of a, b, c.
int ZoPointInTri(const ZoVec *p, const ZoVec *a, const ZoVec *b, const ZoVec *c,
                 const ZoPlane *plane);
int ZoPointInTriYZPos(const ZoVec *p, const ZoVec *a, const ZoVec *b, const ZoVec *c);
int ZoPointInTriYZNeg(const ZoVec *p, const ZoVec *a, const ZoVec *b, const ZoVec *c);
int ZoPointInTriXZPos(const ZoVec *p, const ZoVec *a, const ZoVec *b, const ZoVec *c);
int ZoPointInTriXZNeg(const ZoVec *p, const ZoVec *a, const ZoVec *b, const ZoVec *c);
int ZoPointInTriXYPos(const ZoVec *p, const ZoVec *a, const ZoVec *b, const ZoVec *c);
int ZoPointInTriXYNeg(const ZoVec *p, const ZoVec *a, const ZoVec *b, const ZoVec *c);
// 1 when segment p0-p1 crosses the triangle; out is the plane crossing (written
// whenever the segment crosses the plane); dist and frac optional.
int ZoTriSegIntersect(const ZoPlane *plane, const ZoVec *a, const ZoVec *b, const ZoVec *c,
                      const ZoVec *p0, const ZoVec *p1, ZoVec *out, float *dist, float *frac);
int ZoPointBoxOutcode(const ZoVec *pt, const ZoVec *max, const ZoVec *min);
// Segment (world) against [min - margin, max + margin] in m's local space; out
// (optional) receives the entry point in local space, (0, 0, 0) when p0 is inside.
int ZoSegmentBoxIntersect(const ZoVec *min, const ZoVec *max, const VuMtx *m, const ZoVec *p0,
                          const ZoVec *p1, ZoVec *out, float margin);

int ZoRand16();      // 0..65535
float ZoRandFloat(); // [0, 1)
float ZoRandFloatSeed(uint32_t *seed);
int ZoRandInt();
int ZoRandIntSeed(uint32_t *seed);
void ZoRandSetSeed(uint32_t v);
void ZoRandMinStdSetSeed(int32_t *seed, int32_t v); // null: the global seed
int ZoRandMinStd(int32_t *seed);                    // null: the global seed
