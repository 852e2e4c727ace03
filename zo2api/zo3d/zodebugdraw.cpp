// Debug drawing and sway. Shapes are decomposed into lines handed to the
// renderer: ZoRndrLine3D draws each at once (through an optional matrix and
// material), the ellipsoid goes into the debug-line queue. Angles are 16-bit
// units; sines come from the engine's table.
#include "zodebugdraw.h"

#include <cmath>
#include <cstring>

#include "zo3d_state.h"
#include "zocamera.h"
#include "zodebugdraw_local.h"
#include "zomath.h"
#include "zoplane.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zotrig.h"
#include "zovu0.h"

// Breaks debug shapes into single lines, and also keeps a wrap box placed around the camera's
// view, computes sway and scatters random points over shape surfaces. Most shapes pass through the
// local Line helper, with matrices placing and sizing them. The wrap box and the sway scales live
// in ZoDebugDrawData and are reached through references, so a module reset covers them too.
// ZoWrapBoxUpdate and ZoScatterPointsOnShapes depend on the current camera, which must be set
// before they run.
constinit ZoDebugDrawState ZoDebugDrawData{};
ZoWrapBox &ZoWrap = ZoDebugDrawData.wrap;
float &ZoSwayAmplitudeScale = ZoDebugDrawData.swayAmplitudeScale,
      &ZoSwayRateScale = ZoDebugDrawData.swayRateScale;

void ZoDebugDrawModuleReset() {
    Zo3dStateRenew(ZoDebugDrawData);
}

namespace {

// Colour words hold red in the lowest byte and alpha in the highest.
constexpr uint32_t kWhite = 0xFFFFFFFF, kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000;

float Sin(float a) {
    // Going through unsigned makes negative angles wrap: -16384 becomes index 24576, three
    // quarters of the way round. The shift drops the lowest bit, so two neighbouring angles share
    // an entry.
    return ZoSinTable[(uint32_t(int32_t(a)) >> 1) & 0x7FFF];
}
float Cos(float a) {
    return Sin(float(int32_t(a) + 16384));
}

void Line(const ZoVec &a, const ZoVec &b, uint32_t ca, uint32_t cb, ZoMtl *mtl, const VuMtx *matrix,
          bool uv = false) {
    // Zeroing both vertices leaves the first at texture position (0, 0); with uv set, the second
    // is at (1, 1).
    ZoPrimVtx v[2] = {};
    v[0].x = a.x, v[0].y = a.y, v[0].z = a.z, v[0].colour = ca;
    v[1].x = b.x, v[1].y = b.y, v[1].z = b.z, v[1].colour = cb;
    if (uv)
        v[1].u = v[1].v = 1.0f;
    ZoRndrLine3D(v, mtl, matrix);
}

} // namespace

void ZoDebugDrawBox(const ZoVec *mn, const ZoVec *mx, const VuMtx *matrix, uint32_t colour) {
    // Corners 0 to 3 go round the face at min y and 4 to 7 round the one at max y in the same
    // order, so the edge from i to i + 4 is an upright.
    const ZoVec c[8] = {{mn->x, mn->y, mn->z}, {mx->x, mn->y, mn->z}, {mx->x, mn->y, mx->z},
                        {mn->x, mn->y, mx->z}, {mn->x, mx->y, mn->z}, {mx->x, mx->y, mn->z},
                        {mx->x, mx->y, mx->z}, {mn->x, mx->y, mx->z}};
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto &e : kEdges)
        Line(c[e[0]], c[e[1]], colour, colour, nullptr, matrix, true);
}

void ZoDebugDrawTriangle(const ZoVec *p0, const ZoVec *p1, const ZoVec *p2, uint32_t colour) {
    Line(*p0, *p1, colour, colour, nullptr, nullptr);
    Line(*p1, *p2, colour, colour, nullptr, nullptr);
    Line(*p2, *p0, colour, colour, nullptr, nullptr);
}

// The shafts are white and only the arrow barbs carry the axis colour, unlike ZoDebugDrawAxesMtl,
// which colours both.
void ZoDebugDrawAxes(const VuMtx *m, float L) {
    const ZoVec o{0, 0, 0};
    const ZoVec tips[3] = {{L, 0, 0}, {0, L, 0}, {0, 0, L}};
    const ZoVec barbs[3][2] = {{{0.75f * L, 0.25f * L, 0}, {0.75f * L, -0.25f * L, 0}},
                               {{0, 0.75f * L, 0.25f * L}, {0, 0.75f * L, -0.25f * L}},
                               {{0, 0.25f * L, 0.75f * L}, {0, -0.25f * L, 0.75f * L}}};
    const uint32_t colours[3] = {kRed, kGreen, kBlue};
    for (int a = 0; a < 3; a++) {
        Line(o, tips[a], kWhite, kWhite, nullptr, m);
        for (const ZoVec &b : barbs[a])
            Line(tips[a], b, colours[a], colours[a], nullptr, m);
    }
}

void ZoDebugDrawAxesMtl(const VuMtx *m, ZoMtl *mtl, float L) {
    const ZoVec o{0, 0, 0};
    const ZoVec tips[3] = {{L, 0, 0}, {0, L, 0}, {0, 0, L}};
    const ZoVec barbs[3][2] = {{{0.8f * L, -0.1f * L, 0}, {0.8f * L, 0.1f * L, 0}},
                               {{0, 0.8f * L, 0.1f * L}, {0, 0.8f * L, -0.1f * L}},
                               {{0, 0.1f * L, 0.8f * L}, {0, -0.1f * L, 0.8f * L}}};
    const uint32_t colours[3] = {kRed, kGreen, kBlue};
    for (int a = 0; a < 3; a++) {
        Line(o, tips[a], colours[a], colours[a], mtl, m);
        for (const ZoVec &b : barbs[a])
            Line(b, tips[a], colours[a], colours[a], mtl, m);
    }
}

void ZoDebugDrawAxesAt(const ZoVec *position, int, ZoMtl *mtl, float length) {
    VuMtx m;
    ZoMtxIdentity(&m);
    ZoMtxTranslate(&m, position);
    ZoDebugDrawAxesMtl(&m, mtl, length);
}

// Draws a unit sphere that the matrix sizes and places. The first pass makes circles through the
// poles on y, the second level circles. With n = 8 that is 4 and 3 circles of 8 lines each, 56 in
// all. Fewer than 2 segments draw nothing.
void ZoDebugDrawSphere(const VuMtx *m, uint32_t colour, int n, ZoMtl *mtl) {
    if (n < 2)
        return;
    const float step = 65536.0f / float(n);
    // Half a turn of circles is enough, since each one runs all the way round. Starting the second
    // pass at 1 skips the circle of zero radius at the pole.
    const int h = n / 2;
    for (int ring = 0; ring < 2; ring++)
        for (int i = ring; i < h; i++) {
            const float a = float(i) * step;
            ZoVec prev{};
            for (int j = 0; j <= n; j++) {
                const float b = float(j) * step;
                const ZoVec p = ring == 0 ? ZoVec{Sin(b) * Sin(a), Cos(b), Sin(b) * Cos(a)}
                                          : ZoVec{Sin(b) * Sin(a), Cos(a), Cos(b) * Sin(a)};
                if (j)
                    Line(prev, p, colour, colour, mtl, m);
                prev = p;
            }
        }
}

void ZoDebugDrawSphereAt(const ZoVec *position, const int *angles, const ZoVec *scale,
                         uint32_t colour, int segments, ZoMtl *mtl) {
    VuMtx m;
    if (angles)
        ZoMtxFromAnglesXYZ(&m, angles);
    else
        ZoMtxIdentity(&m);
    if (position)
        ZoMtxTranslate(&m, position);
    // Scaling comes before the rotation in effect, so it follows the sphere's own axes and does
    // not change the position.
    if (scale)
        ZoMtxPreScale(&m, scale);
    ZoDebugDrawSphere(&m, colour, segments, mtl);
}

void ZoDebugDrawEllipsoidStep(const ZoVec *c, uint32_t colour, int step, float r, float s) {
    if (step < 1)
        return;
    auto height = [&](float rho, bool up) {
        // Rounding can push rho slightly past r, so a negative difference is clamped before the
        // square root.
        const float d = r * r - rho * rho;
        const float y = s * std::sqrt(d > 0.0f ? d : 0.0f);
        return up ? c->y + y : c->y - y;
    };
    for (int k = 0; k < 8; k++) {
        const float r0 = r * Sin(float(k * 4096)), r1 = r * Sin(float((k + 1) * 4096));
        // Ring 4 is the equator. It is the lower ring of band 3 and the upper ring of band 4, and
        // the two limits give it the same sign in both.
        const float y0 = height(r0, k < 5), y1 = height(r1, k < 4);
        for (int a = 0; a <= 65535; a += step) {
            const float ca = Cos(float(a)), sa = Sin(float(a));
            const float x = c->x + ca * r0, z = c->z + sa * r0;
            ZoRndrDebugLineAdd(colour, x, y0, z, c->x + ca * r1, y1, c->z + sa * r1);
            ZoRndrDebugLineAdd(colour, x, y0, z, c->x + Cos(float(a + step)) * r0, y0,
                               c->z + Sin(float(a + step)) * r0);
        }
    }
}

void ZoDebugDrawEllipsoid(const ZoVec *centre, uint32_t colour, float radius, float heightScale) {
    // A step of 2048 makes 32 columns; over 8 bands with two lines each, that queues 512 lines.
    ZoDebugDrawEllipsoidStep(centre, colour, 2048, radius, heightScale);
}

void ZoDebugDrawNop() {}

void ZoWrapBoxSet(const ZoVec *min, const ZoVec *size) {
    const float mn[3] = {min->x, min->y, min->z}, sz[3] = {size->x, size->y, size->z};
    for (int i = 0; i < 3; i++) {
        ZoWrap.min[i] = mn[i];
        ZoWrap.size[i] = sz[i];
        // A zero size gets an inverse of zero instead of a division by zero.
        ZoWrap.inverse[i] = sz[i] != 0.0f ? 1.0f / sz[i] : 0.0f;
    }
}

void ZoWrapBoxUpdate(const ZoVec *size) {
    const ZoCamera *cam = ZoCameraGetCurrent();
    if (!cam)
        return;
    const VuMtx &m = cam->mtx;
    const float corners[8][3] = {
        {-0.2f, -0.2f, -0.05f}, {0.2f, -0.2f, -0.05f}, {-0.2f, 0.2f, -0.05f}, {0.2f, 0.2f, -0.05f},
        {-0.5f, -0.5f, 0.8f},   {0.5f, -0.5f, 0.8f},   {-0.5f, 0.5f, 0.8f},   {0.5f, 0.5f, 0.8f}};
    const float sz[3] = {size->x, size->y, size->z};
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const auto &c : corners) {
        const float x = c[0] * sz[0], y = c[1] * sz[1], z = c[2] * sz[2];
        for (int k = 0; k < 3; k++) {
            const float v = m.m[3][k] + x * m.m[0][k] + y * m.m[1][k] + z * m.m[2][k];
            lo[k] = v < lo[k] ? v : lo[k];
            hi[k] = v > hi[k] ? v : hi[k];
        }
    }
    const ZoVec min{(lo[0] + hi[0]) / 2 - sz[0] / 2, (lo[1] + hi[1]) / 2 - sz[1] / 2,
                    (lo[2] + hi[2]) / 2 - sz[2] / 2};
    ZoWrapBoxSet(&min, size);
}

// Writes out[0] and out[2] only; out[1] keeps its old value. The turn about x is taken out first,
// so the second angle is measured on what remains.
void ZoDirToAnglesXZ(const ZoVec *d, float *out) {
    const int ax = ZoAtan2Angle(d->z, d->y);
    out[0] = float(ax);
    ZoVec r;
    ZoVecRotateX(&r, d, -ax);
    out[2] = -float(ZoAtan2Angle(r.x, r.y));
}

void ZoSwayAmounts(float *amount1, float *amount2, int amplitude, int rate) {
    // The factor is 1 / 65535, so an amplitude of 65535 stands for 1 before the global scale. The
    // three waves add up to at most 1.75 times A.
    const float A = float(amplitude) * ZoSwayAmplitudeScale * 1.5259022e-5f;
    const float F = float(rate) * ZoSwayRateScale * 1.5259022e-5f;
    // The phase comes from the rate, so equal rates sway in step and the same rate gives the same
    // phase on every call.
    uint32_t seed = uint32_t(rate);
    const float p = ZoRandFloatSeed(&seed) * 3.142f;
    const float t = float(ZoRndrSwayClock) * F + 2.0f * p;
    // The multipliers turn radians into 16-bit units: 10430.378 is sin(t), and 21903.793 is
    // sin(2.1 t). The uneven ratios keep the two amounts from moving together.
    auto s = [&](float k) { return Sin(float(int32_t(t * k))); };
    auto c = [&](float k) { return Cos(float(int32_t(t * k))); };
    *amount1 = A * (s(10430.378f) + 0.5f * s(21903.793f) + 0.25f * s(43807.586f));
    *amount2 = A * (c(11473.416f) + 0.5f * c(23989.87f) + 0.25f * c(45893.664f));
}

void ZoSwayMatrix(VuMtx *dst, const VuMtx *src, int amplitude, int rate) {
    float a1, a2;
    ZoSwayAmounts(&a1, &a2, amplitude, rate);
    // The copy allows dst and src to be the same matrix.
    const VuMtx s = *src;
    *dst = s;
    // Leaning only the y axis shifts points in proportion to their local height: with a1 = 0.1, a
    // point at y = 2 moves 0.2 along x, and points at y = 0 stay put.
    for (int k = 0; k < 4; k++)
        dst->m[1][k] = s.m[1][k] + a1 * s.m[0][k] + a2 * s.m[2][k];
}

uint32_t ZoSwayClock() {
    return ZoRndrSwayClock;
}

void ZoSwaySetPause(int pause) {
    ZoRndrSwayPause = pause;
}

namespace {

uint32_t Flags(const float *entry) {
    uint32_t w;
    // Copies the bits as they are; a cast would convert the float's value instead.
    std::memcpy(&w, &entry[1], 4);
    return w;
}

// centre + x axis1 + y axis2 + z axis3, w = 1, through the matrix.
void OnAxes(float *out, const VuMtx *m, const float *e, float x, float y, float z) {
    // An entry holds its centre at 0 and its axes at 3, 6 and 9. The axes carry the shape's size,
    // so unit coordinates land on its surface.
    alignas(16)
        VuVec p{e[0] + x * e[3] + y * e[6] + z * e[9], e[1] + x * e[4] + y * e[7] + z * e[10],
                e[2] + x * e[5] + y * e[8] + z * e[11], 1.0f};
    alignas(16) VuVec r;
    ZoVec4MtxTransformVU0(&r, &p, m);
    out[0] = r.x, out[1] = r.y, out[2] = r.z, out[3] = r.w;
}

float Centred() {
    return float(ZoRand16() - 32768);
}

constexpr int kMaxCandidates = 256;

} // namespace

// Normalising a random point of a cube gives a unit direction, which the entry's axes stretch onto
// the ellipsoid.
void ZoRandPointOnEllipsoid(float *out, const VuMtx *m, const ZoShapeEllipsoid *e) {
    ZoVec d{Centred(), Centred(), Centred()};
    ZoVecNormalise(&d, &d);
    OnAxes(out, m, e->v, d.x, d.y, d.z);
}

// x runs along the first axis from -1 to just under 1, while y and z are pushed out to the unit
// circle. Points land on the side wall and are not spread over the end caps.
void ZoRandPointOnCylinder(float *out, const VuMtx *m, const ZoShapeCylinder *e) {
    const float x = Centred() * (1.0f / 32768.0f);
    float y = Centred(), z = Centred();
    const float len = std::sqrt(y * y + z * z);
    if (len > 0.0f)
        y /= len, z /= len;
    OnAxes(out, m, e->v, x, y, z);
}

// Counts the candidate shapes, deals the points out among them at random, then walks the shapes
// again in the same order to place them. Returns 0 only when the box is out of view; 1 does not
// promise that any points were written.
int ZoScatterPointsOnShapes(const ZoShapeObject *o, const VuMtx *matrix, const VuMtx *joints,
                            int count, ZoVec *points, uint32_t exclude) {
    if (!ZoCameraClipTestBox(o->min, o->max, matrix, 0))
        return 0;
    if (!o->parts || o->hidden)
        return 1;
    int candidates = 0;
    // A joint of 255 ends the part list.
    for (const ZoShapePart *p = o->parts; p->joint != 255; p++) {
        for (int i = 0; i < p->ellipsoidCount; i++)
            candidates += !(Flags(p->ellipsoids[i].v) & 1);
        for (int i = 0; i < p->cylinderCount; i++)
            candidates += !(Flags(p->cylinders[i].v) & 1);
    }
    if (!candidates)
        return 1;
    if (candidates > kMaxCandidates)
        candidates = kMaxCandidates; // the tally has room for 256
    int tally[kMaxCandidates] = {};
    for (int k = 0; k < count; k++)
        tally[(ZoRand16() >> 8) % candidates]++;
    int remaining = count, next = 0;
    auto place = [&](const float *e, bool ellipsoid, const VuMtx *pm, int n) {
        for (int k = 0; k < n && remaining > 0; k++) {
            float out[4];
            if (ellipsoid)
                ZoRandPointOnEllipsoid(out, pm, reinterpret_cast<const ZoShapeEllipsoid *>(e));
            else
                ZoRandPointOnCylinder(out, pm, reinterpret_cast<const ZoShapeCylinder *>(e));
            // Points fill from the end of the array: with a count of 5, a first shape that gets 2
            // writes points[4] and points[3].
            points[--remaining] = {out[0], out[1], out[2]};
        }
    };
    for (const ZoShapePart *p = o->parts; p->joint != 255 && remaining > 0; p++) {
        VuMtx pm;
        bool made = false;
        for (int pass = 0; pass < 2; pass++) {
            const int n = pass ? p->cylinderCount : p->ellipsoidCount;
            for (int i = 0; i < n; i++) {
                const float *e = pass ? p->cylinders[i].v : p->ellipsoids[i].v;
                if (Flags(e) & 1)
                    continue;
                // The index has to follow the counting loop exactly, so it advances for every
                // candidate. Those past the tally get no points.
                const int mine = next < kMaxCandidates ? tally[next] : 0;
                next++;
                // Excluded shapes are tested after the index has moved on, so later shapes keep
                // their own share. The excluded share is not dealt out again, which leaves that
                // many entries at the front of points unwritten.
                if (Flags(e) & exclude || !mine)
                    continue;
                // The joint matrix is built once per part, and only if one of its shapes receives
                // points.
                if (!made) {
                    ZoMtxMulVU0(&pm, &joints[p->joint], matrix);
                    made = true;
                }
                place(e, pass == 0, &pm, mine);
            }
        }
    }
    return 1;
}
