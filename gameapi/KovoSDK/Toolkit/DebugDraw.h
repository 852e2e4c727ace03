#pragma once
// Wire drawing of the physics state: segments, boxes, triangles, spheres,
// ellipsoids and capsules as 3D lines, only between the renderer's begin and
// end of a scene. Colours are 32-bit words passed unchanged to the engine's
// line vertices (0xAABBGGRR).
#include <cstdint>

#include "zomath.h"

// The engine calls the drawing ends in; every function below goes through
// them, so a test can record what is drawn in place of the renderer.
struct KovoDrawOps {
    void (*line)(const VuVec &from, const VuVec &to, uint32_t colour, const VuMtx *matrix);
    void (*box)(const VuVec &min, const VuVec &max, const VuMtx *matrix, uint32_t colour);
    void (*triangle)(const VuVec &a, const VuVec &b, const VuVec &c, uint32_t colour);
    void (*sphere)(const VuMtx &matrix, uint32_t colour, int segments); // unit wire sphere
};
extern KovoDrawOps KovoDraw;
extern const KovoDrawOps KovoDrawEngine; // the renderer's own
void KovoDrawReset();                    // the renderer's own again

constexpr int KOVODRAW_SPHERE_SEGMENTS = 12;

void DebugDrawSegment(const VuVec &from, const VuVec &to, uint32_t colour);
void DebugDrawSegmentMtx(const VuVec &from, const VuVec &to, uint32_t colour, const VuMtx &matrix);
void DebugDrawTriangle(const VuVec &a, const VuVec &b, const VuVec &c, uint32_t colour);
// The triangle and a unit line from its centroid along (p1 - p0) x (p2 - p0).
void DebugDrawTriangleWithNormal(const VuVec &p0, const VuVec &p1, const VuVec &p2,
                                 uint32_t colour);
void DebugDrawCube(const VuVec &centre, uint32_t colour, float halfSize);
void DebugDrawCube(const VuVec &centre, const VuMtx &matrix, uint32_t colour, float halfSize);
void DebugDrawAABB(const VuVec &min, const VuVec &max, uint32_t colour);
void DebugDrawOBB(const VuMtx &matrix, const VuVec &halfExtents, uint32_t colour);
void DebugDrawSphere(const VuVec &centre, uint32_t colour, float radius);
void DebugDrawSphereMtx(const VuMtx *matrix, uint32_t colour, float radius); // null: nothing
// Upright: the vertical radius is radius x heightScale.
void DebugDrawEllipsoid(const VuVec &centre, uint32_t colour, float radius, float heightScale);
// Along the matrix's Y axis: hemispheres halfLength either side of its translation.
void DebugDrawCapsule(const VuMtx &matrix, uint32_t colour, float halfLength, float radius);
