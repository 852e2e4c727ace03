// The drawing toolkit of the physics engine. Segments, boxes, triangles and
// spheres go straight to the engine's debug primitives; ellipsoids and
// capsules are built here as latitude bands of segments, their angles in
// engine units (65536 per turn) read from the engine's sine table.
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"

#include <cmath>

#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zodebugdraw.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zotrig.h"

namespace {

ZoVec Zo(const VuVec &v) {
    return {v.x, v.y, v.z};
}

void EngineLine(const VuVec &a, const VuVec &b, uint32_t colour, const VuMtx *matrix) {
    ZoPrimVtx v[2] = {};
    v[0].x = a.x, v[0].y = a.y, v[0].z = a.z, v[0].colour = colour;
    v[1].x = b.x, v[1].y = b.y, v[1].z = b.z, v[1].colour = colour;
    ZoRndrLine3D(v, nullptr, matrix);
}

void EngineBox(const VuVec &min, const VuVec &max, const VuMtx *matrix, uint32_t colour) {
    const ZoVec lo = Zo(min), hi = Zo(max);
    ZoDebugDrawBox(&lo, &hi, matrix, colour);
}

void EngineTriangle(const VuVec &a, const VuVec &b, const VuVec &c, uint32_t colour) {
    const ZoVec p0 = Zo(a), p1 = Zo(b), p2 = Zo(c);
    ZoDebugDrawTriangle(&p0, &p1, &p2, colour);
}

void EngineSphere(const VuMtx &matrix, uint32_t colour, int segments) {
    ZoDebugDrawSphere(&matrix, colour, segments, nullptr);
}

float Sin(int a) {
    return ZoSinTable[(a >> 1) & 0x7FFF];
}
float Cos(int a) {
    return ZoSinTable[((a + 0x4000) >> 1) & 0x7FFF];
}

// Eight latitude bands of a quarter turn's quarter each, pole to equator and
// mirrored below, the upper four lifted by lift and the lower four lowered
// by it; around each band, steps of the given angle draw the line along the
// band's circle and the one joining its two circles. Points are in the
// space of the matrix when one is given.
void Bands(const VuVec &centre, const VuMtx *matrix, uint32_t colour, float radius,
           float heightScale, float lift, int steps, int stepAngle) {
    constexpr int kBand = 4096;
    auto polar = [](int k) { return (k <= 4 ? k : 8 - k) * kBand; };
    auto line = [&](const VuVec &a, const VuVec &b) {
        if (matrix)
            DebugDrawSegmentMtx(a, b, colour, *matrix);
        else
            DebugDrawSegment(a, b, colour);
    };
    for (int k = 0; k < 8; ++k) {
        const bool upper = k < 4;
        float r[2], h[2];
        for (int e = 0; e < 2; ++e) {
            r[e] = radius * Sin(polar(k + e));
            const float d = radius * radius - r[e] * r[e];
            const float y = std::sqrt(d > 0 ? d : 0) * heightScale;
            h[e] = upper ? centre.y + lift + y : centre.y - lift - y;
        }
        for (int s = 0; s < steps; ++s) {
            const int a0 = s * stepAngle, a1 = a0 + stepAngle;
            const VuVec p = KovoVec(centre.x + Cos(a0) * r[0], h[0], centre.z + Sin(a0) * r[0]);
            const VuVec around =
                KovoVec(centre.x + Cos(a1) * r[0], h[0], centre.z + Sin(a1) * r[0]);
            const VuVec across =
                KovoVec(centre.x + Cos(a0) * r[1], h[1], centre.z + Sin(a0) * r[1]);
            line(p, around);
            line(p, across);
        }
    }
}

} // namespace

const KovoDrawOps KovoDrawEngine = {EngineLine, EngineBox, EngineTriangle, EngineSphere};
KovoDrawOps KovoDraw = KovoDrawEngine;

void KovoDrawReset() {
    KovoDraw = KovoDrawEngine;
}

void DebugDrawSegment(const VuVec &from, const VuVec &to, uint32_t colour) {
    KovoDraw.line(from, to, colour, nullptr);
}

void DebugDrawSegmentMtx(const VuVec &from, const VuVec &to, uint32_t colour, const VuMtx &matrix) {
    KovoDraw.line(from, to, colour, &matrix);
}

void DebugDrawTriangle(const VuVec &a, const VuVec &b, const VuVec &c, uint32_t colour) {
    KovoDraw.triangle(a, b, c, colour);
}

void DebugDrawTriangleWithNormal(const VuVec &p0, const VuVec &p1, const VuVec &p2,
                                 uint32_t colour) {
    const VuVec centroid = (p0 + p1 + p2) * 0.33333334f;
    VuVec n = KovoCross(p1 - p0, p2 - p0);
    const float len = std::sqrt(KovoLengthSq(n));
    if (len > 0)
        n = n * (1.0f / len);
    VuVec tip = centroid + n;
    tip.w = 1.0f;
    DebugDrawSegment(centroid, tip, 0x0FFFFFFF);
    DebugDrawTriangle(p0, p1, p2, colour);
}

void DebugDrawCube(const VuVec &centre, uint32_t colour, float halfSize) {
    const VuVec h = KovoVec(halfSize, halfSize, halfSize);
    KovoDraw.box(centre - h, centre + h, nullptr, colour);
}

void DebugDrawCube(const VuVec &centre, const VuMtx &matrix, uint32_t colour, float halfSize) {
    const VuVec h = KovoVec(halfSize, halfSize, halfSize);
    KovoDraw.box(centre - h, centre + h, &matrix, colour);
}

void DebugDrawAABB(const VuVec &min, const VuVec &max, uint32_t colour) {
    KovoDraw.box(min, max, nullptr, colour);
}

void DebugDrawOBB(const VuMtx &matrix, const VuVec &halfExtents, uint32_t colour) {
    KovoDraw.box(-halfExtents, halfExtents, &matrix, colour);
}

void DebugDrawSphere(const VuVec &centre, uint32_t colour, float radius) {
    VuMtx m = ZoMtxIdentityConst;
    for (int i = 0; i < 3; ++i)
        m.m[i][i] = radius;
    KovoSetRow(&m, 3, centre, 1);
    KovoDraw.sphere(m, colour, KOVODRAW_SPHERE_SEGMENTS);
}

void DebugDrawSphereMtx(const VuMtx *matrix, uint32_t colour, float radius) {
    if (!matrix)
        return;
    VuMtx m = *matrix;
    for (int i = 0; i < 3; ++i)
        KovoSetRow(&m, i, KovoRow(m, i) * radius, 0);
    KovoAffineColumn(&m);
    KovoDraw.sphere(m, colour, KOVODRAW_SPHERE_SEGMENTS);
}

void DebugDrawEllipsoid(const VuVec &centre, uint32_t colour, float radius, float heightScale) {
    Bands(centre, nullptr, colour, radius, heightScale, 0, 16, 4096);
}

void DebugDrawCapsule(const VuMtx &matrix, uint32_t colour, float halfLength, float radius) {
    const VuVec origin = KovoVec(0, 0, 0);
    Bands(origin, &matrix, colour, radius, 1, halfLength, 4, 16384);
    for (int s = 0; s < 4; ++s) { // the sides joining the two hemispheres' equators
        const VuVec p = KovoVec(Cos(s * 16384) * radius, 0, Sin(s * 16384) * radius);
        DebugDrawSegmentMtx(p + KovoVec(0, halfLength, 0), p - KovoVec(0, halfLength, 0), colour,
                            matrix);
    }
}
