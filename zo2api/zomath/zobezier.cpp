// Bezier patches: direct evaluation from the Bernstein basis and its
// derivatives, and fixed difference stencils at the four corners. A
// corner's stencil takes the rows and columns nearest it: counted from row
// or column 0 at a 0 end, ending at 3 at a 1 end.
#include "zobezier.h"

namespace {

// Cubic Bernstein basis of the given order at t.
void Basis(float b[4], int order, float t) {
    float s = 1.0f - t;
    switch (order) {
    case 0:
        b[0] = s * s * s, b[1] = 3 * t * s * s, b[2] = 3 * t * t * s, b[3] = t * t * t;
        break;
    case 1:
        b[0] = -3 * s * s, b[1] = 9 * t * t - 12 * t + 3, b[2] = 6 * t - 9 * t * t,
        b[3] = 3 * t * t;
        break;
    case 2:
        b[0] = 6 * s, b[1] = 18 * t - 12, b[2] = 6 - 18 * t, b[3] = 6 * t;
        break;
    default:
        b[0] = -6, b[1] = 18, b[2] = -18, b[3] = 6;
        break;
    }
}

// Difference weights: first, second and third order, lowest index first.
const float diff[4][4] = {{1, 0, 0, 0}, {-1, 1, 0, 0}, {1, -2, 1, 0}, {-1, 3, -3, 1}};

// scale x the sum over the du + 1 columns and dv + 1 rows nearest a corner
// of the difference weights times the points.
ZoVec Stencil(const ZoVec *net, int du, int dv, int uEnd, int vEnd, float scale) {
    int i0 = uEnd ? 3 - du : 0;
    int j0 = vEnd ? 3 - dv : 0;
    ZoVec sum{0, 0, 0};
    for (int j = 0; j <= dv; j++)
        for (int i = 0; i <= du; i++)
            ZoVecAddScaledInPlace(&sum, &net[4 * (j0 + j) + i0 + i], diff[du][i] * diff[dv][j]);
    ZoVecScale(&sum, &sum, scale);
    return sum;
}

void Corners(const ZoVec *net, int du, int dv, float scale, ZoVec *out1, ZoVec *out2, ZoVec *out3,
             ZoVec *out4) {
    *out1 = Stencil(net, du, dv, 0, 0, scale);
    *out2 = Stencil(net, du, dv, 0, 1, scale);
    *out3 = Stencil(net, du, dv, 1, 0, scale);
    *out4 = Stencil(net, du, dv, 1, 1, scale);
}

ZoVec Weighted3(const ZoVec &a, float wa, const ZoVec &b, float wb, const ZoVec &c, float wc) {
    return ZoVec{a.x * wa + b.x * wb + c.x * wc, a.y * wa + b.y * wb + c.y * wc,
                 a.z * wa + b.z * wb + c.z * wc};
}

} // namespace

void ZoPatchPointDeriv(ZoVec *out, const ZoVec *net, int du, int dv, float u, float v) {
    float bu[4], bv[4];
    Basis(bu, du, u);
    Basis(bv, dv, v);
    ZoVec sum{0, 0, 0};
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++)
            ZoVecAddScaledInPlace(&sum, &net[4 * j + i], bu[i] * bv[j]);
    *out = sum;
}

void ZoPatchPoint(ZoVec *out, const ZoVec *net, float u, float v) {
    ZoPatchPointDeriv(out, net, 0, 0, u, v);
}

void ZoPatchCornersU(const ZoVec *n, ZoVec *o1, ZoVec *o2, ZoVec *o3, ZoVec *o4) {
    Corners(n, 1, 0, 3, o1, o2, o3, o4);
}
void ZoPatchCornersV(const ZoVec *n, ZoVec *o1, ZoVec *o2, ZoVec *o3, ZoVec *o4) {
    Corners(n, 0, 1, 3, o1, o2, o3, o4);
}
void ZoPatchCornersUU(const ZoVec *n, ZoVec *o1, ZoVec *o2, ZoVec *o3, ZoVec *o4) {
    Corners(n, 2, 0, 6, o1, o2, o3, o4);
}
void ZoPatchCornersVV(const ZoVec *n, ZoVec *o1, ZoVec *o2, ZoVec *o3, ZoVec *o4) {
    Corners(n, 0, 2, 6, o1, o2, o3, o4);
}
void ZoPatchCornersUUU(const ZoVec *n, ZoVec *o1, ZoVec *o2, ZoVec *o3, ZoVec *o4) {
    Corners(n, 3, 0, 6, o1, o2, o3, o4);
}
void ZoPatchCornersVVV(const ZoVec *n, ZoVec *o1, ZoVec *o2, ZoVec *o3, ZoVec *o4) {
    Corners(n, 0, 3, 6, o1, o2, o3, o4);
}
void ZoPatchCornersUUV(const ZoVec *n, ZoVec *o1, ZoVec *o2, ZoVec *o3, ZoVec *o4) {
    Corners(n, 2, 1, 18, o1, o2, o3, o4);
}
void ZoPatchCornersUVV(const ZoVec *n, ZoVec *o1, ZoVec *o2, ZoVec *o3, ZoVec *o4) {
    Corners(n, 1, 2, 18, o1, o2, o3, o4);
}
void ZoPatchCornersUUVV(const ZoVec *n, ZoVec *o1, ZoVec *o2, ZoVec *o3, ZoVec *o4) {
    Corners(n, 2, 2, 36, o1, o2, o3, o4);
}
void ZoPatchCornersUUVVV(const ZoVec *n, ZoVec *o1, ZoVec *o2, ZoVec *o3, ZoVec *o4) {
    Corners(n, 2, 3, 36, o1, o2, o3, o4);
}

void ZoTriPatchPoint(ZoVec *out, const ZoVec *p, float u, float v, float w) {
    const float k[6] = {u * u, 2 * u * v, 2 * u * w, v * v, 2 * v * w, w * w};
    ZoVec sum{0, 0, 0};
    for (int i = 0; i < 6; i++)
        ZoVecAddScaledInPlace(&sum, &p[i], k[i]);
    *out = sum;
}

void ZoTriPatchPointUV(ZoVec *out, const ZoVec *p, float a, float b) {
    ZoTriPatchPoint(out, p, b, 1.0f - a - b, a);
}

void ZoTriPatchEdgeUV(ZoVec *out, const ZoVec *p) {
    *out = Weighted3(p[0], 2, p[1], -4, p[3], 2);
}
void ZoTriPatchEdgeUW(ZoVec *out, const ZoVec *p) {
    *out = Weighted3(p[0], 2, p[2], -4, p[5], 2);
}
void ZoTriPatchEdgeVW(ZoVec *out, const ZoVec *p) {
    *out = Weighted3(p[3], 2, p[4], -4, p[5], 2);
}

float ZoBezierCubic(const float g[4], float t) {
    static const float basis[4][4] = {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}};
    float c[4];
    for (int k = 0; k < 4; k++)
        c[k] = g[0] * basis[0][k] + g[1] * basis[1][k] + g[2] * basis[2][k] + g[3] * basis[3][k];
    return c[0] * t * t * t + c[1] * t * t + c[2] * t + c[3];
}
