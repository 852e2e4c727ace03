#include <gtest/gtest.h>

#include <cmath>

#include "zovu0.h"

namespace {

class Vu0 : public testing::Test {
  protected:
    void SetUp() override { ZoTrigInit(); } // each test starts with no sine table
};

alignas(16) const VuMtx kA = {
    {{0.8f, 0.3f, -0.2f, 0}, {-0.1f, 1.2f, 0.4f, 0}, {0.25f, -0.35f, 0.9f, 0}, {3, -2, 5, 1}}};
alignas(16) const VuMtx kB = {{{0.5f, -1.5f, 0.7f, 0.1f},
                               {1.1f, 0.2f, -0.6f, 0.3f},
                               {-0.4f, 0.9f, 1.3f, -0.2f},
                               {7, 0.5f, -3, 1}}};

void ExpectSame(const VuMtx &a, const VuMtx &b) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(a.m[r][c], b.m[r][c]) << r << "," << c;
}

void ExpectSame(const ZoVec &a, const ZoVec &b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

TEST_F(Vu0, MatrixTwinsAgreeExactly) {
    const ZoVec s{2, -0.5f, 3};
    VuMtx p, v;
    p = v = kB;
    ZoMtxScale(&p, &s);
    ZoMtxScaleVU0(&v, &s);
    ExpectSame(p, v);
    p = v = kB;
    ZoMtxPreScale(&p, &s);
    ZoMtxPreScaleVU0(&v, &s);
    ExpectSame(p, v);
    p = v = kB;
    ZoMtxScaleRotScalar(&p, 1.7f);
    ZoMtxScaleRotScalarVU0(&v, 1.7f);
    ExpectSame(p, v);
    ZoMtxMul4x4(&p, &kA, &kB);
    ZoMtxMulVU0(&v, &kA, &kB);
    ExpectSame(p, v);
    ZoMtxMulRot(&p, &kA, &kB);
    ZoMtxMulRotVU0(&v, &kA, &kB);
    ExpectSame(p, v);
    const int angles[3] = {5000, -12000, 30000};
    ZoMtxFromAnglesXYZ(&p, angles);
    ZoMtxFromAnglesXYZVU0(&v, angles);
    ExpectSame(p, v);
    VuMtx rigid = p;
    rigid.m[3][0] = 4, rigid.m[3][1] = -6, rigid.m[3][2] = 0.5f;
    ZoMtxInvRigid(&p, &rigid);
    ZoMtxInvRigidVU0(&v, &rigid);
    ExpectSame(p, v);
    // The unit copies the source's w column where the portable form writes 0.
    VuMtx odd = rigid;
    odd.m[1][3] = 0.25f;
    ZoMtxInvRigidVU0(&v, &odd);
    EXPECT_EQ(v.m[1][3], 0.25f);
    EXPECT_EQ(v.m[3][3], 1.0f);
}

TEST_F(Vu0, MatrixArray) {
    alignas(16) VuMtx a[3] = {kA, kB, kA}, b[3] = {kB, kA, kA}, d[3];
    ZoMtxMulArrayVU0(d, a, b, 3);
    for (int i = 0; i < 3; i++) {
        VuMtx want;
        ZoMtxMul4x4(&want, &a[i], &b[i]);
        ExpectSame(d[i], want);
    }
}

TEST_F(Vu0, VectorTwins) {
    const ZoVec v{1.5f, -2.25f, 0.75f}, w{-3, 0.5f, 2};
    ZoVec p, q;
    ZoVecMtxTransform(&p, &v, &kB);
    ZoVecMtxTransformVU0(&q, &v, &kB);
    ExpectSame(p, q);
    ZoVecMtxRotate(&p, &v, &kB);
    ZoVecMtxRotateVU0(&q, &v, &kB);
    ExpectSame(p, q);
    ZoVecMtxInvTransform(&p, &v, &kB);
    ZoVecMtxInvTransformVU0(&q, &v, &kB);
    ExpectSame(p, q);
    ZoVecLerp(&p, &v, &w, 0.3f);
    ZoVecLerpVU0(&q, &v, &w, 0.3f);
    ExpectSame(p, q);
    // A reciprocal square root against a division: float precision.
    ZoVecNormalise(&p, &v);
    ZoVecNormaliseVU0(&q, &v);
    EXPECT_NEAR(p.x, q.x, 1e-6);
    EXPECT_NEAR(p.y, q.y, 1e-6);
    EXPECT_NEAR(p.z, q.z, 1e-6);
    alignas(16) VuVec a{1.5f, -2.25f, 0.75f, 2}, b{-3, 0.5f, 2, -1}, r;
    float want[4];
    ZoVec4MtxTransform(want, &a.x, &kB);
    ZoVec4MtxTransformVU0(&r, &a, &kB);
    EXPECT_EQ(r.x, want[0]);
    EXPECT_EQ(r.y, want[1]);
    EXPECT_EQ(r.z, want[2]);
    EXPECT_EQ(r.w, want[3]);
    const float t = 0.3f;
    ZoVec4Lerp(want, &a.x, &b.x, t);
    ZoVec4LerpVU0(&r, &a, &b, &t);
    EXPECT_NEAR(r.x, want[0], 1e-6);
    EXPECT_NEAR(r.w, want[3], 1e-6);
}

TEST_F(Vu0, FourFloatForms) {
    alignas(16) VuVec v{1, 2, 3, 9}, r;
    const ZoVec v3{1, 2, 3};
    ZoVec4MtxTransformProjectVU0(&r, &v, &kB);
    float p[4];
    ZoVecMtxTransform4(p, &v3, &kB);
    EXPECT_FLOAT_EQ(r.x, p[0] / p[3]);
    EXPECT_FLOAT_EQ(r.z, p[2] / p[3]);
    EXPECT_EQ(r.w, p[3]); // undivided
    ZoVec xyz;
    ZoVecMtxInvTransform(&xyz, &v3, &kA);
    ZoVec4MtxInvTransformVU0(&r, &v, &kA);
    EXPECT_EQ(r.x, xyz.x);
    EXPECT_EQ(r.y, xyz.y);
    EXPECT_EQ(r.z, xyz.z);
    EXPECT_EQ(r.w, 9.0f);
    ZoVecMtxRotate(&xyz, &v3, &kA);
    ZoVec4MtxRotateVU0(&r, &v, &kA);
    EXPECT_EQ(r.y, xyz.y);
    EXPECT_EQ(r.w, 9.0f);
    ZoVec4ScaleVU0(&r, &v, 2);
    EXPECT_EQ(r.w, 18.0f);
    ZoVec4ScaleXYZVU0(&r, &v, 2);
    EXPECT_EQ(r.z, 6.0f);
    EXPECT_EQ(r.w, 9.0f);
    const ZoVec f{-1.5f, 1.5f, 2.99f};
    int i[3];
    ZoVecToIntVU0(i, &f);
    EXPECT_EQ(i[0], -1);
    EXPECT_EQ(i[1], 1);
    EXPECT_EQ(i[2], 2);
}

TEST_F(Vu0, ClipCode) {
    struct Case {
        ZoVec v;
        int code;
    };
    const Case cases[] = {{{2, 0, 0}, 1},  {{-2, 0, 0}, 2},         {{0, 2, 0}, 4},
                          {{0, -2, 0}, 8}, {{0, 0, 2}, 16},         {{0, 0, -2}, 32},
                          {{1, 0, 0}, 0},  {{0.5f, 0.5f, 0.5f}, 0}, {{3, -3, 3}, 1 + 8 + 16}};
    for (const Case &c : cases)
        EXPECT_EQ(ZoVecMtxClipCode(&c.v, &ZoMtxIdentityConst), c.code)
            << c.v.x << "," << c.v.y << "," << c.v.z;
}

TEST_F(Vu0, DepthList) {
    alignas(16) VuVec records[3][10] = {};
    const float z[3][3] = {{0, 1, 2}, {10, 11, 12}, {20, 21, 22}};
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++)
            records[r][1 + 3 * k] = VuVec{1, 2, z[r][k], 0};
    float depth[3] = {};
    EXPECT_EQ(ZoTriDepthListVU0(&depth[2], records[2], &ZoMtxIdentityConst, 3), 9.0f);
    EXPECT_EQ(depth[0], 9.0f);
    EXPECT_EQ(depth[1], 99.0f);
    EXPECT_EQ(depth[2], 189.0f);
}

} // namespace
