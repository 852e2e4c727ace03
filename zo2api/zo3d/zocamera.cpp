// The camera module. Making a camera current copies it and derives every
// matrix, slope and plane set the renderer and the culling passes read;
// view-only mode keeps the projection-side items of the last full
// make-current. Plane sets are matrix columns so that one point-times-matrix
// product gives four distances. All state is engine-wide, main thread only.
#include "zocamera.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "zo3d_state.h"
#include "zocamera_local.h"
#include "zodlist.h"
#include "zomem.h"
#include "zorndr.h"
#include "zoviewport.h"
#include "zovu0.h"
#include "ps2video.h"

// Derives every matrix, slope and plane set from one camera copy and answers culling, projection
// and facing queries from the result. ZoCameraSetEx is the one path that refreshes that data: it
// copies the camera, inverts it to a view, multiplies the view into the projections, then hands
// the matrices to the renderer. The query functions read ZoCam.cur, so their answers belong to the
// camera last made current. The freeze functions go back through ZoCameraSetEx with a stored
// camera, while ZoCameraClipMtxFor and ZoCameraGuardClipMtxFor can overwrite the shared
// projections it uses.
constinit ZoCameraModule ZoCam{};

namespace {

// Matrices that are not in the list, such as frustumPlane, keep what the empty initialiser gives
// them until a full make-current builds them.
void StartState(ZoCameraState &s) {
    s = {};
    for (VuMtx *m : {&s.view, &s.projection, &s.screen, &s.viewProj, &s.guardClip, &s.clip,
                     &s.clipProj, &s.worldScreen, &s.viewScreen})
        *m = ZoMtxIdentityConst;
}

// Runs the set-up during static initialisation. ZoCam is constinit, so its storage is already
// initialised by then.
struct ModuleStart {
    ModuleStart() { ZoCameraResetAll(); }
} moduleStart;

// Clip projection with the given x and y widening.
void ClipProjection(VuMtx *k, const ZoCamera *c, float kx, float ky) {
    float s, co;
    ZoCameraSinCos(c->fov, &s, &co);
    // ZoCameraSinCos already halves the angle, so this is the cotangent of half the field of view:
    // about 2.54 for a fov of 0.75.
    const float cot = co / s;
    // A clipfar or clipnear of zero means "use the ordinary far or near distance". The far end is
    // pulled in by 0.1 in both cases.
    const float f = (c->clipfar != 0.0f ? c->clipfar : c->farclip) - 0.1f;
    const float n = c->clipnear != 0.0f ? c->clipnear : c->nearclip;
    *k = ZoMtxZeroConst;
    k->m[0][0] = kx * c->aspect * cot;
    k->m[1][1] = ky * cot;
    // With z copied to w by m[2][3], depth n comes out as -n / n = -1 and depth f as f / f = 1.
    k->m[2][2] = (f + n) / (f - n);
    k->m[2][3] = 1.0f;
    k->m[3][2] = -2.0f * f * n / (f - n);
}

// Rows 0 to 2 of a camera matrix are its axes and row 3 is its position. The result refers into
// the matrix, so it changes with it.
const ZoVec &Row(const VuMtx &m, int r) {
    return *reinterpret_cast<const ZoVec *>(m.m[r]);
}

// The local matrix combined with a base (null or the identity constant: the base).
const VuMtx *Combine(VuMtx *tmp, const VuMtx *local, const VuMtx *base, bool affine) {
    // The identity is recognised by address, not by content; an equal matrix stored elsewhere
    // takes the multiplication. The result may point to tmp, which must therefore outlive its use.
    if (!local || local == &ZoMtxIdentityConst)
        return base;
    if (affine)
        ZoMtxMulAffine(tmp, local, base);
    else
        ZoMtxMul4x4(tmp, local, base);
    return tmp;
}

// Outcode of a view-space point against slopes hs and vs.
int Outcode(const float *p, float hs, float vs, float far, bool nearTest) {
    // Each set bit names one plane the point is beyond. Behind the eye both bits of a pair can be
    // set: (0, 0, -1) with slopes of 1 gives 1 + 2 + 4 + 8 = 15 from the side tests. The near
    // distance comes from the current camera, the far one from the caller.
    int code = 0;
    if (nearTest && p[2] < ZoCam.cur.camera.nearclip)
        code |= 32;
    if (p[2] > far)
        code |= 16;
    if (p[0] < -p[2] * hs)
        code |= 1;
    if (p[0] > p[2] * hs)
        code |= 2;
    if (p[1] < -p[2] * vs)
        code |= 8;
    if (p[1] > p[2] * vs)
        code |= 4;
    return code;
}

void Transform(float *out, const ZoVec *p, const VuMtx *m) {
    ZoVecMtxTransform4(out, p, m);
}

// Side planes of a view frustum with the given slopes: x <= sx z, x >= -sx z,
// y <= sy z, y >= -sy z, unit normals.
void SidePlanes(VuMtx *p, float sx, float sy) {
    // Scaling by a and b makes the products true distances, positive inside. With sx = 1, the
    // point (0, 0, 10) is 7.07 from both x planes. Row 3 stays zero because the planes pass
    // through the eye.
    const float a = 1.0f / std::sqrt(1.0f + sx * sx), b = 1.0f / std::sqrt(1.0f + sy * sy);
    *p = ZoMtxZeroConst;
    p->m[0][0] = -a;
    p->m[0][1] = a;
    p->m[1][2] = -b;
    p->m[1][3] = b;
    p->m[2][0] = p->m[2][1] = sx * a;
    p->m[2][2] = p->m[2][3] = sy * b;
}

// The dot product of these columns with a box's half extents is the box's reach along each normal.
// The constants play no part in that, hence the zero last row.
void AbsNormals(VuMtx *dst, const VuMtx *src) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++)
            dst->m[r][c] = std::fabs(src->m[r][c]);
    for (int c = 0; c < 4; c++)
        dst->m[3][c] = 0.0f;
}

void PointsProjected(ZoVec *dst, const ZoVec *src, int count, const VuMtx *local,
                     const VuMtx *base) {
    VuMtx tmp;
    // The bases passed here include a projection, so the affine shortcut would lose the w column.
    const VuMtx *m = Combine(&tmp, local, base, false);
    for (int i = 0; i < count; i++)
        ZoVecMtxTransformProject(&dst[i], &src[i], m);
}

} // namespace

void ZoCameraSinCos(float radians, float *s, float *c) {
    // The scale is half of 65536 / 2π, so the results are the sine and cosine of half the given
    // angle. For 0.75, a is 3911, which is 0.375 radians in 16-bit units. Adding 16384, a quarter
    // turn, turns the sine lookup into a cosine.
    const int a = int(radians * 5215.189f);
    *s = ZoSinTable[(a >> 1) & 32767];
    *c = ZoSinTable[((a + 16384) >> 1) & 32767];
}

void ZoCameraBoxCorners(float out[8][4], const float *min, const float *max, const VuMtx *m) {
    // One full transform, then the box's edges along the matrix rows.
    float lo[3], size[3];
    for (int k = 0; k < 3; k++) {
        std::memcpy(&lo[k], min + k, 4); // boxes need not be aligned
        std::memcpy(&size[k], max + k, 4);
        size[k] -= lo[k];
    }
    float edge[3][4];
    for (int c = 0; c < 4; c++) {
        // No divide by w happens here, so the corners stay linear in the box edges and can be
        // built by addition, w included.
        out[0][c] = lo[0] * m->m[0][c] + lo[1] * m->m[1][c] + lo[2] * m->m[2][c] + m->m[3][c];
        for (int k = 0; k < 3; k++)
            edge[k][c] = size[k] * m->m[k][c];
    }
    // Later corners reuse earlier ones, so the order matters. Corner 5 is corner 1 plus the z
    // edge: max x, min y, max z.
    for (int c = 0; c < 4; c++) {
        out[1][c] = out[0][c] + edge[0][c];
        out[2][c] = out[0][c] + edge[1][c];
        out[3][c] = out[1][c] + edge[1][c];
        for (int i = 4; i < 8; i++)
            out[i][c] = out[i - 4][c] + edge[2][c];
    }
}

void ZoCameraModuleReset() {
    Zo3dStateRenew(ZoCam);
}

// Leaves guardProj, viewerPos, the repeat box and the old stack contents alone; a depth of zero is
// what empties the stack.
void ZoCameraResetAll() {
    StartState(ZoCam.cur);
    ZoCam.cur.camera.mtx = ZoMtxIdentityConst;
    ZoCam.extra = {};
    ZoCam.depth = 0;
    ZoCam.freeze = 0;
    ZoCam.frozen = ZoCam.live = ZoCam.cur.camera;
    ZoCam.refPoint = ZoCam.refVector = {};
}

// The caller owns the result and frees it with ZoCameraDestroy; null means the allocation failed.
// The camera has no effect until it is made current.
ZoCamera *ZoCameraCreate() {
    ZoCamera *c = static_cast<ZoCamera *>(ZO_MALLOC(sizeof(ZoCamera)));
    if (!c)
        return nullptr;
    c->mtx = ZoMtxIdentityConst;
    c->fov = 0.75f;
    c->aspect = 0.75f;
    c->nearclip = 0.15f;
    c->farclip = 10000.0f;
    // Zero clip distances make ClipProjection fall back to nearclip and farclip.
    c->clipnear = c->clipfar = c->spare = 0.0f;
    c->scale[0] = c->scale[1] = c->scale[2] = 1.0f;
    return c;
}

// Destroying a camera that was made current leaves the current state intact, since ZoCameraSetEx
// works from its own copy.
void ZoCameraDestroy(ZoCamera *camera) {
    if (camera)
        ZO_FREE(camera);
}

void ZoCameraHandOver() {
    ZoCameraState &s = ZoCam.cur;
    const VuMtx &m = s.camera.mtx;
    // The heading uses the x and z parts of the reversed z axis, so it is a direction on the
    // ground plane.
    ZoRndrSetViewHeading(ZoAtan2Angle(-m.m[2][0], -m.m[2][2]));
    ZoRndrSetViewMatrices(&s.worldScreen, &s.clip, &s.guardClip);
}

// Mode 0 rebuilds everything. In other modes the view and its matrix products follow the new
// camera, while the slopes, frustumPlane and world planes stay as the last full call left them.
void ZoCameraSetEx(const ZoCamera *camera, uint32_t mode) {
    ZoCameraState &s = ZoCam.cur;
    s.camera = *camera;
    ZoCam.viewerPos = Row(camera->mtx, 3);
    const ZoCamera &c = s.camera;
    const bool full = mode == 0;
    // Must precede the reads of the clip and guard scales below.
    if (full)
        ZoViewportUpdate();
    // The rigid inverse requires a camera matrix of rotation and translation only; scale is held
    // separately and applied to the view afterwards.
    ZoMtxInvRigidVU0(&s.view, &c.mtx);
    const ZoVec scale = {c.scale[0], c.scale[1], c.scale[2]};
    ZoMtxScaleVU0(&s.view, &scale);
    const ZoViewport *vp = ZoViewportGet();
    if (full) {
        ZoCameraBuildProjection(&s.projection, c.fov, c.aspect, c.nearclip, c.farclip);
        ClipProjection(&s.clipProj, &c, vp->clipScaleX, vp->clipScaleY);
    }
    // Points are row vectors, so products read left to right: world to view first, then view to
    // clip.
    ZoMtxMulVU0(&s.clip, &s.view, &s.clipProj);
    if (full)
        ClipProjection(&ZoCam.guardProj, &c, vp->guardScaleX, vp->guardScaleY);
    ZoMtxMulVU0(&s.guardClip, &s.view, &ZoCam.guardProj);
    ZoViewportGetProjection(&s.screen);
    ZoMtxMul4x4(&s.viewProj, &s.view, &s.projection);
    ZoMtxMul4x4(&s.worldScreen, &s.viewProj, &s.screen);
    ZoMtxMul4x4(&s.viewScreen, &s.projection, &s.screen);
    if (full) {
        float sn, cs;
        ZoCameraSinCos(c.fov, &sn, &cs);
        const float t = sn / cs;
        // A fov and aspect of 0.75 give sy of about 0.39 and sx of about 0.52: half height and
        // half width per unit of depth.
        s.sx = t / c.aspect;
        s.sy = t;
        // Guard slopes widen the view to 4096 units across. At a width of 640, gx is 6.4 times sx.
        s.gx = s.sx * 4096.0f / float(ZoVideo.width);
        s.gy = s.sy * 4096.0f / float(ZoVideo.height);
        const float a = 1.0f / std::sqrt(1.0f + s.sx * s.sx);
        VuMtx &f = s.frustumPlane;
        f = ZoMtxZeroConst;
        f.m[0][0] = -a;
        f.m[0][1] = a;
        // Sine and cosine already form a unit normal, so no scaling is needed. The two y planes
        // stand in the opposite column order to SidePlanes; the sphere test checks all four, so it
        // does not depend on it.
        f.m[1][2] = cs;
        f.m[1][3] = -cs;
        f.m[2][0] = f.m[2][1] = s.sx * a;
        f.m[2][2] = f.m[2][3] = sn;
        // Reads the four slopes set above, so it has to come after them.
        ZoCameraBuildWorldPlanes();
    }
    ZoCameraHandOver();
    ZoRndrSetSpecular(nullptr, nullptr);
    ZoRndrStatCameraChanged();
}

void ZoCameraSet(const ZoCamera *camera) {
    ZoCameraSetEx(camera, 0);
}

void ZoCameraSetWithExtra(const ZoCamera *camera, ZoCameraExtra *extra) {
    ZoCam.extra = *extra;
    ZoCameraSetEx(camera, 0);
    *extra = ZoCam.extra;
}

void ZoCameraGetCurrentCopy(ZoCamera *dst) {
    *dst = ZoCam.cur.camera;
}
// Points at the module's own copy. Values written through it do not reach the matrices until a
// camera is made current again.
ZoCamera *ZoCameraGetCurrent() {
    return &ZoCam.cur.camera;
}
ZoCamera *ZoCameraGetCurrentRecord() {
    return &ZoCam.cur.camera;
}

// This and the following getters return addresses inside ZoCam.cur: the pointer stays the same
// while the contents change with each make-current.
const VuMtx *ZoCameraGetViewMtx() {
    return &ZoCam.cur.view;
}
const VuMtx *ZoCameraGetProjMtx() {
    return &ZoCam.cur.projection;
}
const VuMtx *ZoCameraGetScreenMtx() {
    return &ZoCam.cur.screen;
}
const VuMtx *ZoCameraGetWorldScreenMtx() {
    return &ZoCam.cur.worldScreen;
}
const VuMtx *ZoCameraGetViewScreenMtx() {
    return &ZoCam.cur.viewScreen;
}
const VuMtx *ZoCameraGetClipMtx() {
    return &ZoCam.cur.clip;
}
const VuMtx *ZoCameraGetFrustumPlaneMtx() {
    return &ZoCam.cur.frustumPlane;
}
void ZoCameraGetClipMtxs(VuMtx *clip, VuMtx *guard) {
    if (clip)
        *clip = ZoCam.cur.clip;
    if (guard)
        *guard = ZoCam.cur.guardClip;
}
void ZoCameraGetFrustumSlopes(float *h, float *v) {
    *h = ZoCam.cur.sx;
    *v = ZoCam.cur.sy;
}
void ZoCameraGetGuardSlopes(float *h, float *v) {
    *h = ZoCam.cur.gx;
    *v = ZoCam.cur.gy;
}
const ZoCameraWorldPlanes *ZoCameraGetWorldPlanes() {
    return &ZoCam.cur.planes;
}

// Returns the squared distance, so a point 3 units away gives 9; compare it with squared limits.
// ZoCameraRangeTo gives the plain distance.
float ZoCameraDistanceTo(const ZoVec *p) {
    return ZoVecDistSq(p, &Row(ZoCam.cur.camera.mtx, 3), nullptr);
}
float ZoCameraRangeTo(const ZoVec *p) {
    return ZoVecDist(p, &Row(ZoCam.cur.camera.mtx, 3), nullptr);
}

void ZoViewReferenceSet(const ZoVec *position) {
    const ZoVec &eye = Row(ZoCam.cur.camera.mtx, 3);
    const ZoVec p = position ? *position : eye;
    ZoVec d;
    ZoVecSub(&d, &p, &eye);
    float l = ZoVecLength(&d);
    // Reached when no position is given or it coincides with the eye. The camera's z axis then
    // supplies the direction, and (0, 0, 1) stands in if that is too short as well. The negated
    // test also catches a NaN length.
    if (!(l > 1e-6f)) {
        d = Row(ZoCam.cur.camera.mtx, 2);
        l = ZoVecLength(&d);
    }
    ZoCam.refPoint = p;
    ZoCam.refVector = l > 1e-6f ? ZoVec{d.x / l, d.y / l, d.z / l} : ZoVec{0.0f, 0.0f, 1.0f};
}

// An alias of the module field, refreshed by each ZoCameraSetEx.
ZoVec &ZoViewerPos = ZoCam.viewerPos;

int ZoCameraClipTestPoint(const ZoVec *point, const ZoVec *halfSize, float farDistance) {
    return ZoCameraClipCentreExtent(point, halfSize, farDistance);
}

void ZoRepeatBoxSetup(const float box[3]) {
    for (int i = 0; i < 3; i++)
        ZoCam.repeatBox[i] = box ? box[i] : 0.0f;
}

const float *ZoRepeatBox() {
    return ZoCam.repeatBox;
}

void ZoViewReferenceGet(ZoVec *point, ZoVec *vector) {
    if (point)
        *point = ZoCam.refPoint;
    if (vector)
        *vector = ZoCam.refVector;
}

void ZoCameraPointsToView(ZoVec *dst, const ZoVec *src, int count, const VuMtx *local) {
    VuMtx tmp;
    const VuMtx *m = Combine(&tmp, local, &ZoCam.cur.view, true);
    for (int i = 0; i < count; i++)
        ZoVecMtxTransform(&dst[i], &src[i], m);
}
void ZoCameraPointsToClip(ZoVec *dst, const ZoVec *src, int count, const VuMtx *local) {
    PointsProjected(dst, src, count, local, &ZoCam.cur.clip);
}
void ZoCameraPointsToGuardClip(ZoVec *dst, const ZoVec *src, int count, const VuMtx *local) {
    PointsProjected(dst, src, count, local, &ZoCam.cur.guardClip);
}
void ZoCameraPointsToScreen(ZoVec *dst, const ZoVec *src, int count, const VuMtx *local) {
    PointsProjected(dst, src, count, local, &ZoCam.cur.worldScreen);
}
void ZoCameraPoints4ToScreen(VuVec *dst, const VuVec *src, int count, const VuMtx *local) {
    VuMtx tmp;
    const VuMtx *m = Combine(&tmp, local, &ZoCam.cur.worldScreen, false);
    for (int i = 0; i < count; i++) {
        // The source w is ignored and taken as 1. The output w is kept undivided so that callers
        // still have it after the projection. Each point is copied before it is written, so dst
        // may equal src.
        VuVec p = {src[i].x, src[i].y, src[i].z, 1.0f};
        VuVec q;
        ZoVec4MtxTransformVU0(&q, &p, m);
        const float iw = 1.0f / q.w;
        dst[i] = {q.x * iw, q.y * iw, q.z * iw, q.w};
    }
}

// Returns 0 for out of view, 1 for no clipping needed and 2 for clipping needed. Flag 1 skips the
// guard test and flag 2 the near test. A far of zero means the camera's own, and nearest is
// written whatever the result.
int ZoCameraClipBox(const ZoVec *min, const ZoVec *max, const VuMtx *local, uint32_t flags,
                    float *nearest, float far) {
    const ZoCameraState &s = ZoCam.cur;
    if (far == 0.0f)
        far = s.camera.farclip;
    VuMtx tmp;
    const VuMtx *m = Combine(&tmp, local, &s.view, true);
    float corner[8][4];
    ZoCameraBoxCorners(corner, &min->x, &max->x, m);
    float nz = FLT_MAX;
    for (auto &c : corner)
        nz = c[2] < nz ? c[2] : nz;
    *nearest = nz;
    const bool nearTest = !(flags & 2);
    int all = 63, any = 0;
    for (auto &c : corner) {
        const int code = Outcode(c, s.sx, s.sy, far, nearTest);
        all &= code;
        any |= code;
    }
    // A bit shared by all eight corners means the whole box lies beyond that one plane. Corners
    // outside different planes share none, so such a box is kept.
    if (all)
        return 0;
    if (!any)
        return 1;
    if (flags & 1)
        return 2;
    // A box that crosses the view edge but stays within the guard slopes still counts as 1.
    // Crossing the near or far limit gives 2, as those tests are repeated here.
    for (auto &c : corner)
        if (Outcode(c, s.gx, s.gy, far, nearTest))
            return 2;
    return 1;
}

// Gives the same three results as ZoCameraClipBox, from a world-space centre and half extents and
// without building corners.
int ZoCameraClipCentreExtent(const ZoVec *c, const ZoVec *e, float far) {
    const ZoCameraWorldPlanes &w = ZoCam.cur.planes;
    float farConst = w.depth.m[3][0];
    // The stored constant includes farclip, so the camera's distance is swapped for the caller's.
    if (far != 0.0f)
        farConst = farConst - ZoCam.cur.camera.farclip + far;
    auto dist = [&](const VuMtx &m, int col, float constant) {
        return c->x * m.m[0][col] + c->y * m.m[1][col] + c->z * m.m[2][col] + constant;
    };
    auto radius = [&](const VuMtx &m, int col) {
        return e->x * m.m[0][col] + e->y * m.m[1][col] + e->z * m.m[2][col];
    };
    bool inside = true;
    for (int j = 0; j < 4; j++) {
        const float d = dist(w.frustum, j, w.frustum.m[3][j]), r = radius(w.frustumAbs, j);
        // Beyond -r the whole box is outside the plane; between -r and r it straddles it.
        if (d < -r)
            return 0;
        if (d < r)
            inside = false;
    }
    // Depth only rejects here, so a box crossing the near or far plane can still return 1. With
    // the eye at the origin looking along z and far 100, a centre at z = 105 gives -5: an extent
    // of 10 keeps it, an extent of 4 drops it.
    if (dist(w.depth, 0, farConst) < -radius(w.depth, 2) ||
        dist(w.depth, 1, w.depth.m[3][1]) < -radius(w.depth, 3))
        return 0;
    if (inside)
        return 1;
    for (int j = 0; j < 4; j++)
        if (dist(w.guard, j, w.guard.m[3][j]) < radius(w.guardAbs, j))
            return 2;
    return 1;
}

// A non-zero result means all the points lie beyond a common plane. An empty list gives -1, every
// bit set, and so reads as out of view.
int ZoCameraPointsOutcode(const ZoVec *points, int count, const VuMtx *local) {
    if (count < 1)
        return -1;
    const ZoCameraState &s = ZoCam.cur;
    VuMtx tmp;
    const VuMtx *m = Combine(&tmp, local, &s.view, false);
    int all = -1;
    for (int i = 0; i < count; i++) {
        float p[4];
        Transform(p, &points[i], m);
        all &= Outcode(p, s.sx, s.sy, s.camera.farclip, true);
    }
    return all;
}

// The radius is not scaled by mtx, so it must already be in world units. A sphere that just
// touches a plane is kept.
int ZoCameraSphereCulled(const ZoVec *centre, const VuMtx *mtx, float r) {
    const ZoCameraState &s = ZoCam.cur;
    ZoVec w, p;
    ZoVecMtxTransform(&w, centre, mtx);
    ZoVecMtxTransform(&p, &w, &s.view);
    if (p.z - s.camera.nearclip + r < 0.0f || s.camera.farclip - p.z + r < 0.0f)
        return 1;
    float d[4];
    Transform(d, &p, &s.frustumPlane);
    for (float v : d)
        if (v < -r)
            return 1;
    return 0;
}

int ZoCameraPointInView(const ZoVec *p) {
    return ZoVecMtxClipCode(p, &ZoCam.cur.clip) == 0;
}
int ZoCameraPointInGuard(const ZoVec *p) {
    return ZoVecMtxClipCode(p, &ZoCam.cur.guardClip) == 0;
}

void ZoCameraBuildWorldPlanes() {
    ZoCameraState &s = ZoCam.cur;
    ZoCameraWorldPlanes &w = s.planes;
    VuMtx p;
    SidePlanes(&p, s.sx, s.sy);
    // A world point goes through the view first and the planes second, which puts the world-space
    // plane constants in row 3.
    ZoMtxMul4x4(&w.frustum, &s.view, &p);
    SidePlanes(&p, s.gx, s.gy);
    ZoMtxMul4x4(&w.guard, &s.view, &p);
    const ZoVec &z = Row(s.camera.mtx, 2), &pos = Row(s.camera.mtx, 3);
    const float zp = ZoVecDot(&z, &pos);
    // Columns 0 and 1 are the far and near distances, columns 2 and 3 the absolute normals for the
    // box radius. An eye at z = 10 looking along z, near 0.15 and far 100, gives constants 110 and
    // -10.15; a point at z = 60 is then 50 and 49.85 inside.
    w.depth = ZoMtxZeroConst;
    for (int r = 0; r < 3; r++) {
        const float zr = (&z.x)[r];
        w.depth.m[r][0] = -zr;
        w.depth.m[r][1] = zr;
        w.depth.m[r][2] = w.depth.m[r][3] = std::fabs(zr);
    }
    w.depth.m[3][0] = zp + s.camera.farclip;
    w.depth.m[3][1] = -zp - s.camera.nearclip;
    AbsNormals(&w.frustumAbs, &w.frustum);
    AbsNormals(&w.guardAbs, &w.guard);
}

// x and y run from -1 to 1 across the view. The ray has a depth of 1 before rotation, so it is not
// unit length.
void ZoCameraScreenRay(ZoVec *out, float x, float y) {
    const ZoVec v = {x * ZoCam.cur.sx, y * ZoCam.cur.sy, 1.0f};
    ZoVecMtxRotate(out, &v, &ZoCam.cur.camera.mtx);
}

namespace {
void FinishFacing(VuMtx *out, const ZoVec &x, const ZoVec &y, const ZoVec &z, const ZoVec *p) {
    const ZoVec *rows[4] = {&x, &y, &z, p};
    for (int r = 0; r < 4; r++) {
        out->m[r][0] = rows[r]->x;
        out->m[r][1] = rows[r]->y;
        out->m[r][2] = rows[r]->z;
        out->m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
}
} // namespace

void ZoCameraFaceMatrix(VuMtx *out, const ZoVec *p) {
    const ZoVec u0 = {0.0f, 1.0f, 0.0f};
    ZoVec d, u, x;
    ZoVecSub(&d, &Row(ZoCam.cur.camera.mtx, 3), p);
    ZoVecNormalise(&d, &d);
    // Removing the part of world up that lies along d leaves an up axis at right angles to the
    // line of sight.
    ZoVecAddScaled(&u, &u0, &d, -ZoVecDot(&u0, &d));
    ZoVecNormalise(&u, &u);
    ZoVecCross(&x, &u, &d);
    FinishFacing(out, x, u, d, p);
}

void ZoCameraUprightFaceMatrix(VuMtx *out, const ZoVec *p) {
    const ZoVec u0 = {0.0f, 1.0f, 0.0f};
    ZoVec v, x, z;
    ZoVecSub(&v, &Row(ZoCam.cur.camera.mtx, 3), p);
    ZoVecCross(&x, &u0, &v);
    ZoVecNormalise(&x, &x);
    // Up crossed with x points horizontally away from the camera, while ZoCameraFaceMatrix has its
    // z axis towards it.
    ZoVecCross(&z, &u0, &x);
    ZoVecNormalise(&z, &z);
    FinishFacing(out, x, u0, z, p);
}

void ZoCameraScreenAlignedRotation(VuMtx *out) {
    const VuMtx &v = ZoCam.cur.view;
    for (int r = 0; r < 3; r++) {
        // The view's columns are the camera's axes in world space. Negating x and z is a half turn
        // about y, which keeps the handedness.
        const float sign = r == 1 ? 1.0f : -1.0f;
        for (int c = 0; c < 3; c++)
            out->m[r][c] = sign * v.m[c][r];
        out->m[r][3] = 0.0f;
    }
    // The translation part of row 3 is left unwritten; ZoCameraScreenAlignedMatrix fills it in.
    out->m[3][3] = 1.0f;
}

void ZoCameraScreenAlignedMatrix(VuMtx *out, const ZoVec *p) {
    ZoCameraScreenAlignedRotation(out);
    out->m[3][0] = p->x;
    out->m[3][1] = p->y;
    out->m[3][2] = p->z;
}

// Inverse of ZoCameraLensFromFov: 18 gives 2 atan(1), about 1.571 radians, and that angle gives 18
// back.
float ZoCameraFovFromLens(float mm) {
    return float(2.0 * std::atan(18.0 / double(mm)));
}
float ZoCameraLensFromFov(float angle) {
    return float(18.0 / std::tan(double(angle) / 2.0));
}

// Mode 0 replaces the module's shared clipProj, which later view-only make-currents and non-zero
// modes then use. In other modes camera is not read.
void ZoCameraClipMtxFor(VuMtx *out, const VuMtx *view, const ZoCamera *camera, int mode) {
    if (mode == 0)
        ClipProjection(&ZoCam.cur.clipProj, camera, ZoViewportGet()->clipScaleX,
                       ZoViewportGet()->clipScaleY);
    ZoMtxMulVU0(out, view, &ZoCam.cur.clipProj);
}

void ZoCameraGuardClipMtxFor(VuMtx *out, const VuMtx *view, const ZoCamera *camera, int mode) {
    if (mode == 0)
        ClipProjection(&ZoCam.guardProj, camera, ZoViewportGet()->guardScaleX,
                       ZoViewportGet()->guardScaleY);
    ZoMtxMulVU0(out, view, &ZoCam.guardProj);
}

void ZoCameraProjRecUpdate(ZoCameraProjRec *rec, const ZoCamera *camera, int reuse) {
    // Flag bit 0 records that the projection has been built. Reuse skips only that part; the
    // result is multiplied afresh on each call.
    if (!reuse || !(rec->flags & 1)) {
        rec->flags |= 1;
        float s, c;
        ZoCameraSinCos(camera->fov, &s, &c);
        const float cot = c / s;
        VuMtx &p = rec->projection;
        p = ZoMtxZeroConst;
        p.m[0][0] = rec->xScale * camera->aspect * cot;
        p.m[1][1] = rec->yScale * cot;
        p.m[2][2] = 2.0f / (rec->farZ - rec->nearZ);
        p.m[2][3] = 1.0f;
        p.m[3][2] = -2.0f * rec->nearZ / (rec->farZ - rec->nearZ);
    }
    static VuMtx inverse;
    ZoMtxInvRigidVU0(&inverse, &camera->mtx);
    ZoMtxMulVU0(&rec->result, &inverse, &rec->projection);
}

// Saves only ZoCam.cur, without guardProj, extra or the freeze fields. Returns the new depth, or 0
// when the stack is full.
int ZoCameraPushState() {
    if (ZoCam.depth == ZOCAMERA_STACK_DEPTH)
        return 0;
    ZoCam.stack[ZoCam.depth] = ZoCam.cur;
    return ++ZoCam.depth;
}

int ZoCameraStateDepth() {
    return ZoCam.depth;
}

// The frozen camera is captured only when leaving mode 0. Repeated calls with a non-zero mode
// refresh live from the current camera and then make the frozen one current again. Mode 0 just
// clears the flag and leaves the current camera in place.
void ZoCameraCullFreeze(int mode) {
    if (mode != ZoCam.freeze && ZoCam.freeze == 0)
        ZoCam.frozen = ZoCam.cur.camera;
    if (mode) {
        ZoCam.live = ZoCam.cur.camera;
        const ZoCamera frozen = ZoCam.frozen;
        ZoCameraSetEx(&frozen, 0);
    }
    ZoCam.freeze = mode;
}

// This and ZoCameraUseFrozen switch cameras in mode 1 only; for other modes they do nothing.
void ZoCameraUseLive() {
    if (ZoCam.freeze == 1) {
        const ZoCamera live = ZoCam.live;
        ZoCameraSetEx(&live, 0);
    }
}

void ZoCameraUseFrozen() {
    if (ZoCam.freeze == 1) {
        const ZoCamera frozen = ZoCam.frozen;
        ZoCameraSetEx(&frozen, 0);
    }
}
