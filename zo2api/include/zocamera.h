#pragma once
// Cameras: one current camera whose derived matrices, slopes and plane sets
// serve drawing and culling until the next make-current; view-volume tests
// of boxes, spheres and points; a stack of saved states and a frozen camera
// for culling from another point of view. Main thread only; the accessors'
// addresses stay valid, their contents change at every make-current.
#include <cstddef>
#include <cstdint>

#include "zomath.h"

struct ZoCamera {
    VuMtx mtx;      // camera to world: rows X, Y, Z (view direction), position
    float fov;      // radians from the view direction to the top edge
    float aspect;   // height / width
    float nearclip; // near distance
    float farclip;  // far distance
    float clipnear; // near distance of the clip matrices; 0: nearclip
    float clipfar;  // far distance of the clip matrices; 0: farclip
    float spare;    // not read here
    float scale[3]; // per-axis scale of view space
};
static_assert(sizeof(ZoCamera) == 112);
static_assert(offsetof(ZoCamera, fov) == 64 && offsetof(ZoCamera, scale) == 92);

// World-space planes of the last full make-current, one plane per column.
struct ZoCameraWorldPlanes {
    VuMtx frustum;    // F: the four visible side planes, inside where >= 0
    VuMtx guard;      // G: the same for the guard band
    VuMtx depth;      // D: far, near, |far|, |near|
    VuMtx frustumAbs; // |F| with row 3 zero
    VuMtx guardAbs;   // |G|
};

// Caller-owned projection for an arbitrary camera.
struct ZoCameraProjRec {
    VuMtx result; // world to clip
    VuMtx projection;
    uint32_t flags; // bit 0: projection built
    float farZ, nearZ;
    float xScale, yScale;
};

// Word and two matrices exchanged by ZoCameraSetWithExtra.
struct ZoCameraExtra {
    uint32_t word;
    VuMtx a, b;
};

// Everything one saved state holds.
struct ZoCameraState {
    ZoCamera camera;
    VuMtx view, projection, screen, viewProj, guardClip, clip, clipProj, worldScreen, viewScreen;
    float sx, sy, gx, gy;
    VuMtx frustumPlane; // view-space side planes, one per column
    ZoCameraWorldPlanes planes;
};

constexpr int ZOCAMERA_STACK_DEPTH = 16;

ZoCamera *ZoCameraCreate();             // tracked allocation, creation values filled
void ZoCameraDestroy(ZoCamera *camera); // null: nothing
// mode 0 derives everything; any other mode only the view-dependent matrices.
void ZoCameraSetEx(const ZoCamera *camera, uint32_t mode);
void ZoCameraSet(const ZoCamera *camera);
void ZoCameraSetWithExtra(const ZoCamera *camera, ZoCameraExtra *extra);
void ZoCameraGetCurrentCopy(ZoCamera *dst);
ZoCamera *ZoCameraGetCurrent();
ZoCamera *ZoCameraGetCurrentRecord();

const VuMtx *ZoCameraGetViewMtx();
const VuMtx *ZoCameraGetProjMtx();
const VuMtx *ZoCameraGetScreenMtx();
const VuMtx *ZoCameraGetWorldScreenMtx();
const VuMtx *ZoCameraGetViewScreenMtx();
const VuMtx *ZoCameraGetClipMtx();
const VuMtx *ZoCameraGetFrustumPlaneMtx();
void ZoCameraGetClipMtxs(VuMtx *clip, VuMtx *guard); // either may be null
void ZoCameraGetFrustumSlopes(float *h, float *v);
void ZoCameraGetGuardSlopes(float *h, float *v);
const ZoCameraWorldPlanes *ZoCameraGetWorldPlanes();

float ZoCameraDistanceTo(const ZoVec *p); // squared
// The reference that data batches of types 6 and 7 read: the point (the
// current camera's position for null) and the unit vector from the current
// camera's position to it (the view direction when the two meet). Both zero
// until first set.
void ZoViewReferenceSet(const ZoVec *position);
// The viewer position of the current frame: the current camera's position.
extern ZoVec &ZoViewerPos;
// 0 when the box of halfSize about point lies outside the view volume; a
// farDistance other than 0 is the far limit for this test alone.
int ZoCameraClipTestPoint(const ZoVec *point, const ZoVec *halfSize, float farDistance);
// The box about the camera in which the next repeat batch wraps its particles.
void ZoRepeatBoxSetup(const float box[3]);
const float *ZoRepeatBox();
void ZoViewReferenceGet(ZoVec *point, ZoVec *vector); // either may be null
float ZoCameraRangeTo(const ZoVec *p);

void ZoCameraPointsToView(ZoVec *dst, const ZoVec *src, int count, const VuMtx *local);
void ZoCameraPointsToClip(ZoVec *dst, const ZoVec *src, int count, const VuMtx *local);
void ZoCameraPointsToGuardClip(ZoVec *dst, const ZoVec *src, int count, const VuMtx *local);
void ZoCameraPointsToScreen(ZoVec *dst, const ZoVec *src, int count, const VuMtx *local);
void ZoCameraPoints4ToScreen(VuVec *dst, const VuVec *src, int count, const VuMtx *local);

// Results: 0 outside, 1 inside, 2 needs clipping. Flags bit 0: no guard
// band (crossing the view is 2); bit 1: no near test. far 0: farclip.
int ZoCameraClipBox(const ZoVec *min, const ZoVec *max, const VuMtx *local, uint32_t flags,
                    float *nearest, float far);
int ZoCameraClipCentreExtent(const ZoVec *centre, const ZoVec *extent, float far);
int ZoCameraPointsOutcode(const ZoVec *points, int count, const VuMtx *local); // -1 when count < 1
int ZoCameraSphereCulled(const ZoVec *centre, const VuMtx *mtx, float radius);
int ZoCameraPointInView(const ZoVec *p);
int ZoCameraPointInGuard(const ZoVec *p);

void ZoCameraBuildWorldPlanes();
void ZoCameraScreenRay(ZoVec *out, float x, float y);
void ZoCameraFaceMatrix(VuMtx *out, const ZoVec *p);
void ZoCameraUprightFaceMatrix(VuMtx *out, const ZoVec *p);
void ZoCameraScreenAlignedMatrix(VuMtx *out, const ZoVec *p);
void ZoCameraScreenAlignedRotation(VuMtx *out);
float ZoCameraFovFromLens(float mm);
float ZoCameraLensFromFov(float angle);
void ZoCameraClipMtxFor(VuMtx *out, const VuMtx *view, const ZoCamera *camera, int mode);
void ZoCameraGuardClipMtxFor(VuMtx *out, const VuMtx *view, const ZoCamera *camera, int mode);
void ZoCameraProjRecUpdate(ZoCameraProjRec *rec, const ZoCamera *camera, int reuse);
int ZoCameraPushState(); // new depth 1..16, 0 when full
int ZoCameraStateDepth();
void ZoCameraCullFreeze(int mode);
void ZoCameraUseLive();
void ZoCameraUseFrozen();
// Back to the start: identity matrices, empty stack, no freeze.
void ZoCameraResetAll();
// Sine and cosine of a camera angle in radians, from the sine table.
void ZoCameraSinCos(float radians, float *s, float *c);

// The console side: projection, restore, and the vector-unit tests.
// Fatal "invalid camera planes" / "invalid camera FOV" on degenerate input.
void ZoCameraBuildProjection(VuMtx *dst, float fov, float aspect, float nearZ, float farZ);
void ZoCameraRestoreState(int n); // 1..depth; others do nothing
// Box codes: bits 0-5 AND of the corners' codes against the first loaded
// matrix, bits 8-13 OR against the second.
void ZoCameraLoadClipMatrices(const VuMtx *first, const VuMtx *second, const VuMtx *local);
uint32_t ZoCameraClipCodes(const float *min, const float *max);
int ZoCameraClipTestBox(const float *min, const float *max, const VuMtx *local, int exact);
// sphere (x, y, z, r) against two transposed blocks of four planes.
int ZoClipSpherePlanes(const float *sphere, const VuMtx planes[2]);
// 0 when all corners lie behind one of count planes, else non-zero.
int ZoClipBoxPlanes(const float *planes, const float *min, const float *max, int count);
