#include <gtest/gtest.h>

#include <cmath>

#include "zobezier.h"

namespace {

void ExpectVec(const ZoVec &v, const ZoVec &w, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, w.x, tol);
    EXPECT_NEAR(v.y, w.y, tol);
    EXPECT_NEAR(v.z, w.z, tol);
}

// Bernstein basis and its derivatives written out directly.
double Bern(int i, int order, double t) {
    auto b = [](int k, double x) {
        const double c[4] = {1, 3, 3, 1};
        return k < 0 || k > 3 ? 0.0 : c[k] * std::pow(x, k) * std::pow(1 - x, 3 - k);
    };
    if (order == 0)
        return b(i, t);
    auto lower = [](int k, int n, double x) {
        if (k < 0 || k > n)
            return 0.0;
        double c = 1;
        for (int m = 0; m < k; m++)
            c = c * (n - m) / (m + 1);
        return c * std::pow(x, k) * std::pow(1 - x, n - k);
    };
    // The order-th derivative of B(i, 3): 3!/(3-order)! sum_k (-1)^(order-k) C(order, k) B(i-k,
    // 3-order).
    double f = order == 1 ? 3 : 6;
    double sum = 0;
    for (int k = 0; k <= order; k++) {
        double c = 1;
        for (int m = 0; m < k; m++)
            c = c * (order - m) / (m + 1);
        sum += ((order - k) % 2 ? -1 : 1) * c * lower(i - k, 3 - order, t);
    }
    return f * sum;
}

ZoVec Direct(const ZoVec *net, int du, int dv, double u, double v) {
    double s[3] = {};
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) {
            double w = Bern(i, du, u) * Bern(j, dv, v);
            s[0] += w * net[4 * j + i].x;
            s[1] += w * net[4 * j + i].y;
            s[2] += w * net[4 * j + i].z;
        }
    return ZoVec{float(s[0]), float(s[1]), float(s[2])};
}

// A curved net with no symmetry.
void CurvedNet(ZoVec net[16]) {
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++)
            net[4 * j + i] =
                ZoVec{i + 0.1f * j * j, j - 0.2f * i * j, std::sin(i * 1.3f + j * 0.7f) * 2};
}

TEST(Bezier, FlatNetIsTheParameterPlane) {
    ZoVec net[16];
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++)
            net[4 * j + i] = ZoVec{i / 3.0f, j / 3.0f, 0};
    for (float u : {0.0f, 0.3f, 1.0f})
        for (float v : {0.0f, 0.6f, 1.0f}) {
            ZoVec p;
            ZoPatchPoint(&p, net, u, v);
            ExpectVec(p, ZoVec{u, v, 0}, 1e-6f);
            ZoPatchPointDeriv(&p, net, 1, 0, u, v);
            ExpectVec(p, ZoVec{1, 0, 0}, 1e-5f);
            ZoPatchPointDeriv(&p, net, 0, 1, u, v);
            ExpectVec(p, ZoVec{0, 1, 0}, 1e-5f);
            for (int du = 0; du <= 3; du++)
                for (int dv = 0; dv <= 3; dv++)
                    if (du + dv >= 2) {
                        ZoPatchPointDeriv(&p, net, du, dv, u, v);
                        ExpectVec(p, ZoVec{0, 0, 0}, 1e-5f);
                    }
        }
}

TEST(Bezier, PointAndDerivativesAgainstDirectEvaluation) {
    ZoVec net[16];
    CurvedNet(net);
    for (int du = 0; du <= 3; du++)
        for (int dv = 0; dv <= 3; dv++)
            for (float u : {0.0f, 0.25f, 0.8f, 1.0f})
                for (float v : {0.0f, 0.5f, 1.0f}) {
                    ZoVec p;
                    ZoPatchPointDeriv(&p, net, du, dv, u, v);
                    ExpectVec(p, Direct(net, du, dv, u, v), 2e-4f);
                }
}

TEST(Bezier, CornerStencilsMatchTheDerivatives) {
    ZoVec net[16];
    CurvedNet(net);
    typedef void (*CornerFn)(const ZoVec *, ZoVec *, ZoVec *, ZoVec *, ZoVec *);
    struct Case {
        CornerFn fn;
        int du, dv;
    };
    const Case cases[] = {{ZoPatchCornersU, 1, 0},    {ZoPatchCornersV, 0, 1},
                          {ZoPatchCornersUU, 2, 0},   {ZoPatchCornersVV, 0, 2},
                          {ZoPatchCornersUUU, 3, 0},  {ZoPatchCornersVVV, 0, 3},
                          {ZoPatchCornersUUV, 2, 1},  {ZoPatchCornersUVV, 1, 2},
                          {ZoPatchCornersUUVV, 2, 2}, {ZoPatchCornersUUVVV, 2, 3}};
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (const Case &c : cases) {
        ZoVec out[4];
        c.fn(net, &out[0], &out[1], &out[2], &out[3]);
        for (int k = 0; k < 4; k++) {
            ZoVec want;
            ZoPatchPointDeriv(&want, net, c.du, c.dv, corners[k][0], corners[k][1]);
            ExpectVec(out[k], want, 1e-3f);
        }
    }
}

TEST(Bezier, TrianglePatch) {
    ZoVec p[6] = {{1, 0, 0}, {0.5f, 0.5f, 1}, {0.5f, 0, 1}, {0, 1, 0}, {0, 0.5f, 1}, {0, 0, 0}};
    ZoVec out;
    ZoTriPatchPoint(&out, p, 1, 0, 0);
    ExpectVec(out, p[0], 0);
    ZoTriPatchPoint(&out, p, 0, 1, 0);
    ExpectVec(out, p[3], 0);
    ZoTriPatchPoint(&out, p, 0, 0, 1);
    ExpectVec(out, p[5], 0);
    ZoTriPatchPointUV(&out, p, 0.2f, 0.3f);
    ZoVec want;
    ZoTriPatchPoint(&want, p, 0.3f, 0.5f, 0.2f);
    ExpectVec(out, want, 0);
    ZoTriPatchEdgeUV(&out, p);
    ExpectVec(out, ZoVec{0, 0, -4}, 1e-6f);
    ZoTriPatchEdgeUW(&out, p);
    ExpectVec(out, ZoVec{0, 0, -4}, 1e-6f);
    ZoTriPatchEdgeVW(&out, p);
    ExpectVec(out, ZoVec{0, 0, -4}, 1e-6f);
}

TEST(Bezier, CubicCurve) {
    const float g[4] = {0, 1, 2, 3};
    EXPECT_FLOAT_EQ(ZoBezierCubic(g, 0.5f), 1.5f);
    EXPECT_EQ(ZoBezierCubic(g, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(ZoBezierCubic(g, 1.0f), 3.0f);
    const float h[4] = {2, -1, 4, 0.5f};
    for (float t : {0.1f, 0.37f, 0.9f}) {
        float s = 1 - t;
        EXPECT_NEAR(ZoBezierCubic(h, t),
                    s * s * s * h[0] + 3 * t * s * s * h[1] + 3 * t * t * s * h[2] +
                        t * t * t * h[3],
                    1e-5);
    }
}

} // namespace
