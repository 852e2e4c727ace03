#pragma once
// Debug drawing and object sway: wire shapes as 3D lines (drawn at once, or
// queued for the frame's debug-line flush), the camera-following wrap box,
// and the lean that makes scenery sway. Colours are 0xAABBGGRR, 0xFF full.
#include <cstdint>

struct ZoMtl;
struct ZoVec;
struct VuMtx;

void ZoDebugDrawBox(const ZoVec *min, const ZoVec *max, const VuMtx *matrix, uint32_t colour);
void ZoDebugDrawTriangle(const ZoVec *p0, const ZoVec *p1, const ZoVec *p2, uint32_t colour);
void ZoDebugDrawAxes(const VuMtx *matrix, float length);
void ZoDebugDrawAxesMtl(const VuMtx *matrix, ZoMtl *mtl, float length);
void ZoDebugDrawAxesAt(const ZoVec *position, int ignored, ZoMtl *mtl, float length);
// A unit wire sphere of n segments through the matrix; nothing for n below 2.
void ZoDebugDrawSphere(const VuMtx *matrix, uint32_t colour, int segments, ZoMtl *mtl);
void ZoDebugDrawSphereAt(const ZoVec *position, const int *angles, const ZoVec *scale,
                         uint32_t colour, int segments, ZoMtl *mtl);
// Queued: eight bands of 32 segments (or steps of the given angle).
void ZoDebugDrawEllipsoid(const ZoVec *centre, uint32_t colour, float radius, float heightScale);
void ZoDebugDrawEllipsoidStep(const ZoVec *centre, uint32_t colour, int step, float radius,
                              float heightScale);
void ZoDebugDrawNop();

// The wrap box of camera-following particle batches.
struct ZoWrapBox {
    float min[3], size[3], inverse[3];
};
extern ZoWrapBox &ZoWrap;
void ZoWrapBoxUpdate(const ZoVec *size); // from the current camera
void ZoWrapBoxSet(const ZoVec *min, const ZoVec *size);

// out x = the turn about X, out z = the turn about Z; out y is left alone.
void ZoDirToAnglesXZ(const ZoVec *direction, float *out);

// Sway.
extern float &ZoSwayAmplitudeScale, &ZoSwayRateScale; // 1.0
void ZoSwayAmounts(float *amount1, float *amount2, int amplitude, int rate);
void ZoSwayMatrix(VuMtx *dst, const VuMtx *src, int amplitude, int rate);
uint32_t ZoSwayClock();
void ZoSwaySetPause(int pause);

// Shapes points are scattered on. An entry: centre then three axis vectors;
// its second word doubles as the flag word (bit 0: takes no points).
struct ZoShapeEllipsoid {
    float v[12];
};
static_assert(sizeof(ZoShapeEllipsoid) == 48);
struct ZoShapeCylinder {
    float v[12];
    uint32_t pad[4];
};
static_assert(sizeof(ZoShapeCylinder) == 64);
struct ZoShapePart {
    ZoShapeEllipsoid *ellipsoids;
    ZoShapeCylinder *cylinders;
    uint8_t ellipsoidCount, cylinderCount, spare, joint; // joint 255 ends the list
    uint32_t pad;
};
static_assert(sizeof(void *) != 4 || sizeof(ZoShapePart) == 16, "part record");
struct ZoShapeObject {
    float min[4], max[4]; // bounding box
    uint8_t hidden;
    const ZoShapePart *parts; // may be null
};

// Fills points[0..count-1] (from the last down); 0 when the box is out of view.
int ZoScatterPointsOnShapes(const ZoShapeObject *object, const VuMtx *matrix, const VuMtx *joints,
                            int count, ZoVec *points, uint32_t exclude);
void ZoRandPointOnEllipsoid(float *out, const VuMtx *matrix, const ZoShapeEllipsoid *entry);
void ZoRandPointOnCylinder(float *out, const VuMtx *matrix, const ZoShapeCylinder *entry);
