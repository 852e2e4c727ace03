#include <gtest/gtest.h>

#include <cmath>

#include "zomath.h"
#include "zomath_expect.h"

namespace {

class Math : public testing::Test {
  protected:
    void SetUp() override { ZoTrigInit(); } // each test starts with no sine table
};

void ExpectMtxNear(const VuMtx &a, const VuMtx &b, float tol = 1e-5f) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << r << "," << c;
}

// A general affine matrix with scale, shear and translation.
VuMtx Sample() {
    return VuMtx{
        {{0.8f, 0.3f, -0.2f, 0}, {-0.1f, 1.2f, 0.4f, 0}, {0.25f, -0.35f, 0.9f, 0}, {3, -2, 5, 1}}};
}

TEST_F(Math, VectorBasics) {
    ZoVec zero{0, 0, 0}, out{9, 9, 9};
    EXPECT_EQ(ZoVecNormalise(&out, &zero), 0.0f);
    ExpectVec(out, 0, 0, 0, 0);
    ZoVec a{1, 2, 3}, b{-2, 0.5f, 4};
    ZoVecLerp(&out, &a, &b, 1.0f);
    ExpectVec(out, 1, 2, 3, 0);
    ZoVecLerp(&out, &a, &b, 0.0f);
    ExpectVec(out, -2, 0.5f, 4, 0);
    float a4[4] = {1, 2, 3, 4}, b4[4] = {-1, 5, 0, 2}, r4[4];
    ZoVec4Lerp(r4, a4, b4, 1.0f);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(r4[i], a4[i]);
    ZoVecCross(&out, &a, &b);
    ExpectVec(out, 2 * 4 - 3 * 0.5f, 3 * -2 - 1 * 4, 1 * 0.5f + 4, 0);
    ZoVec p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0};
    ZoTriNormal(&out, &p0, &p1, &p2);
    ExpectVec(out, 0, 0, 1, 0);
    ZoTriUnitNormal(&out, &p0, &p1, &p2);
    ExpectVec(out, 0, 0, -1, 0);
    ZoVec d;
    EXPECT_FLOAT_EQ(ZoVecDistSqXZ(&a, &b, &d), 9 + 1);
    ExpectVec(d, 3, 0, -1, 0);
    EXPECT_EQ(ZoVecWithinDist(&a, &a, 0.0f), 1);
}

TEST_F(Math, RotationSense) {
    ZoVec v{1, 0, 0}, out;
    ZoVecRotateZ(&out, &v, 16384); // X turns toward Y
    ExpectVec(out, 0, 1, 0);
    v = {0, 1, 0};
    ZoVecRotateX(&out, &v, 16384); // Y turns toward Z
    ExpectVec(out, 0, 0, 1);
    v = {0, 0, 1};
    ZoVecRotateY(&out, &v, 16384); // Z turns toward X
    ExpectVec(out, 1, 0, 0);
    // The vector and matrix forms agree.
    VuMtx m;
    ZoVec p{0.3f, -0.7f, 2.0f}, q;
    ZoMtxRotationY(&m, 5000);
    ZoVecRotateY(&out, &p, 5000);
    ZoVecMtxTransform(&q, &p, &m);
    ExpectVec(q, out.x, out.y, out.z);
}

TEST_F(Math, HalfFloatPacking) {
    struct Case {
        float in;
        uint16_t half;
        float out;
    };
    const Case cases[] = {
        {1.0f, 0x3C00, 1.0f},
        {0.0f, 0x0000, 0.0f},
        {-0.0f, 0x8000, -std::ldexp(1.0f, -15)}, // no negative zero
        {-2.5f, 0xC100, -2.5f},
        {std::ldexp(1.5f, 17), 0x7E00, std::ldexp(1.5f, 16)},     // exponent clamped to 31
        {std::ldexp(1.25f, -20), 0x0100, std::ldexp(1.25f, -15)}, // exponent 0 keeps the mantissa
    };
    for (const Case &c : cases) {
        float in[4] = {c.in, 0, 0, 0}, out[4];
        uint16_t h[4];
        ZoVec4ToHalf(in, h);
        EXPECT_EQ(h[0], c.half) << c.in;
        ZoHalfToVec4(h, out);
        EXPECT_EQ(out[0], c.out) << c.in;
    }
}

TEST_F(Math, Inv4x4) {
    VuMtx m = Sample(), r, p;
    m.m[0][3] = 0.5f; // not affine
    m.m[3][3] = 2.0f;
    ZoMtxInv4x4(&r, &m);
    ZoMtxMul4x4(&p, &m, &r);
    ExpectMtxNear(p, ZoMtxIdentityConst);
    // In place.
    VuMtx s = m;
    ZoMtxInv4x4(&s, &s);
    ExpectMtxNear(s, r, 0);
    // Needing a row exchange: zero on the diagonal.
    VuMtx perm = {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}}};
    ZoMtxInv4x4(&r, &perm);
    ZoMtxMul4x4(&p, &perm, &r);
    ExpectMtxNear(p, ZoMtxIdentityConst);
}

TEST_F(Math, Inv4x4SingularLeavesDestination) {
    VuMtx singular = Sample();
    for (int r = 0; r < 4; r++)
        singular.m[r][1] = 0.0f; // column 1 all zero
    VuMtx dst;
    for (int i = 0; i < 16; i++)
        dst.m[i / 4][i % 4] = 100.0f + i;
    VuMtx before = dst;
    ZoMtxInv4x4(&dst, &singular);
    ExpectMtxNear(dst, before, 0);
    // In place too: the source stays as it was.
    VuMtx self = singular;
    ZoMtxInv4x4(&self, &self);
    ExpectMtxNear(self, singular, 0);
}

TEST_F(Math, AffineAndRigidInverses) {
    VuMtx m = Sample(), r, p;
    ZoMtxInvAffine(&r, &m);
    ZoMtxMulAffine(&p, &m, &r);
    ExpectMtxNear(p, ZoMtxIdentityConst);
    ZoMtxInvRot(&r, &m);
    ZoMtxMulRot(&p, &m, &r);
    ExpectMtxNear(p, ZoMtxIdentityConst);
    const int angles[3] = {3000, -7000, 12000};
    VuMtx rigid;
    ZoMtxFromAnglesXYZ(&rigid, angles);
    rigid.m[3][0] = 4;
    rigid.m[3][1] = -1;
    rigid.m[3][2] = 2;
    ZoMtxInvRigid(&r, &rigid);
    ZoMtxMul4x4(&p, &rigid, &r);
    ExpectMtxNear(p, ZoMtxIdentityConst);
    ZoVec v{1, 2, 3}, w, back;
    ZoVecMtxTransform(&w, &v, &rigid);
    ZoVecMtxInvTransform(&back, &w, &rigid);
    ExpectVec(back, 1, 2, 3);
    EXPECT_NEAR(ZoMtxDet3(&rigid), 1.0f, 1e-5);
}

TEST_F(Math, ProductsTakeASourceAsDestination) {
    VuMtx a = Sample(), b, want;
    ZoMtxRotationX(&b, 4000);
    b.m[3][1] = 7;
    ZoMtxMul4x4(&want, &a, &b);
    VuMtx d = a;
    ZoMtxMul4x4(&d, &d, &b);
    ExpectMtxNear(d, want, 0);
    d = b;
    ZoMtxMul4x4(&d, &a, &d);
    ExpectMtxNear(d, want, 0);
    d = a;
    ZoMtxMulAffine(&d, &d, &b);
    ExpectMtxNear(d, want, 1e-6f);
}

TEST_F(Math, PreAndPostOperations) {
    // Post forms are M x R, pre forms R x M.
    VuMtx m = Sample(), r, want, got;
    struct Rot {
        void (*build)(VuMtx *, ZoAngle);
        void (*post)(VuMtx *, ZoAngle);
        void (*pre)(VuMtx *, ZoAngle);
    };
    const Rot rots[] = {{ZoMtxRotationX, ZoMtxRotateX, ZoMtxPreRotateX},
                        {ZoMtxRotationY, ZoMtxRotateY, ZoMtxPreRotateY},
                        {ZoMtxRotationZ, ZoMtxRotateZ, ZoMtxPreRotateZ}};
    for (const Rot &rot : rots) {
        rot.build(&r, 9000);
        ZoMtxMul4x4(&want, &m, &r);
        got = m;
        rot.post(&got, 9000);
        ExpectMtxNear(got, want);
        ZoMtxMul4x4(&want, &r, &m);
        got = m;
        rot.pre(&got, 9000);
        ExpectMtxNear(got, want);
    }
    ZoVec s{2, 3, 0.5f};
    ZoMtxScaling(&r, &s);
    ZoMtxMul4x4(&want, &m, &r);
    got = m;
    ZoMtxScale(&got, &s);
    ExpectMtxNear(got, want);
    ZoMtxMul4x4(&want, &r, &m);
    got = m;
    ZoMtxPreScale(&got, &s);
    ExpectMtxNear(got, want);
    ZoVec t{1, -2, 3};
    ZoMtxTranslation(&r, &t);
    ZoMtxMul4x4(&want, &r, &m);
    got = m;
    ZoMtxPreTranslate(&got, &t);
    ExpectMtxNear(got, want);
}

TEST_F(Math, EulerAngles) {
    const int quarterY[3] = {0, 16384, 0};
    VuMtx m;
    ZoMtxFromAnglesXYZ(&m, quarterY);
    EXPECT_NEAR(m.m[0][0], 0, 1e-6);
    EXPECT_NEAR(m.m[0][1], 0, 1e-6);
    EXPECT_NEAR(m.m[0][2], -1, 1e-6);
    // X first, then Y, then Z.
    const int angles[3] = {5000, -12000, -30000};
    VuMtx x, y, z, xy, want;
    ZoMtxRotationX(&x, angles[0]);
    ZoMtxRotationY(&y, angles[1]);
    ZoMtxRotationZ(&z, angles[2]);
    ZoMtxMul4x4(&xy, &x, &y);
    ZoMtxMul4x4(&want, &xy, &z);
    ZoMtxFromAnglesXYZ(&m, angles);
    ExpectMtxNear(m, want);
    int ax, ay, az;
    ZoMtxToAnglesXYZ(&m, &ax, &ay, &az);
    EXPECT_LE(std::abs(ZoAngleSub(ax, angles[0])), 20);
    EXPECT_LE(std::abs(ZoAngleSub(ay, angles[1])), 20);
    EXPECT_LE(std::abs(ZoAngleSub(az, angles[2])), 20);
}

TEST_F(Math, Quaternions) {
    ZoQuat q{0, 0, std::sin(0.5f), std::cos(0.5f)};
    VuMtx m;
    ZoQuatToMtx(&q, &m);
    ZoVec v{1, 0, 0}, out;
    ZoVecMtxTransform(&out, &v, &m);
    ExpectVec(out, std::cos(1.0f), std::sin(1.0f), 0);
    // About Z the quaternion and the rotation matrix agree, and back again.
    VuMtx rz;
    ZoMtxRotationZ(&rz, 10000);
    float half = 10000 * static_cast<float>(M_PI) / 65536;
    ZoQuat qz{0, 0, std::sin(half), std::cos(half)};
    ZoQuatToMtx(&qz, &m);
    ExpectMtxNear(m, rz, 1e-4f);
    ZoQuat back;
    ZoQuatFromMtx(&rz, &back);
    EXPECT_NEAR(back.z, qz.z, 1e-4);
    EXPECT_NEAR(back.w, qz.w, 1e-4);
    // The other branch: a half turn about X has trace -1.
    VuMtx rx;
    ZoMtxRotationX(&rx, 32768);
    ZoQuatFromMtx(&rx, &back);
    EXPECT_NEAR(std::fabs(back.x), 1.0f, 1e-5);
    ZoQuat zero{0, 0, 0, 0};
    ZoQuatNormalise(&back, &zero);
    EXPECT_EQ(back.w, 0.0f);
    ZoQuat big{0, 3, 0, 4};
    ZoQuatNormalise(&back, &big);
    EXPECT_FLOAT_EQ(back.y, 0.6f);
}

TEST_F(Math, Slerp) {
    ZoQuat a{0, 0, 0, 1}, neg{0, 0, 0, -1}, out;
    for (float t : {0.0f, 0.3f, 1.0f}) {
        ZoQuatSlerp(&out, &a, &a, t); // weights 1 - t and t
        EXPECT_FLOAT_EQ(out.w, 1.0f);
        ZoQuatSlerp(&out, &a, &neg, t);
        EXPECT_FLOAT_EQ(out.w, 1.0f);
    }
    float s = std::sin(static_cast<float>(M_PI) / 4);
    ZoQuat b{0, 0, s, s}; // a quarter turn about Z
    ZoQuatSlerp(&out, &a, &b, 0.5f);
    EXPECT_NEAR(out.z, std::sin(M_PI / 8), 2e-3);
    EXPECT_NEAR(out.w, std::cos(M_PI / 8), 2e-3);
    ZoQuatSlerp(&out, &a, &b, 0.0f);
    EXPECT_NEAR(out.w, 1.0f, 1e-5);
    // Nearly equal: the smallest angle the arccosine gives for c < 1 still has a sine.
    ZoQuat c{0, 0, 3.4e-4f, 0.99999994f};
    ZoQuatSlerp(&out, &a, &c, 0.5f);
    EXPECT_TRUE(std::isfinite(out.z));
    EXPECT_NEAR(out.z, 1.7e-4f, 1e-4);
}

TEST_F(Math, AlignAndAim) {
    VuMtx m = ZoMtxIdentityConst;
    m.m[3][0] = 1;
    ZoVec target{1, 0, 5};
    ZoMtxAimZAt(&m, &target);
    ExpectVec(ZoVec{m.m[2][0], m.m[2][1], m.m[2][2]}, 0, 0, 1);
    // A new Z close to the old Y rebuilds Y first; lengths are kept.
    VuMtx s = ZoMtxIdentityConst;
    ZoVec sc{2, 3, 4};
    ZoMtxPreScale(&s, &sc);
    ZoVec dir{0, 1, 0.1f};
    ZoMtxAlignZ(&s, &dir);
    ZoVec len;
    ZoMtxGetScale(&len, &s);
    ExpectVec(len, 2, 3, 4, 1e-5f);
    ZoVec x{s.m[0][0], s.m[0][1], s.m[0][2]}, z{s.m[2][0], s.m[2][1], s.m[2][2]};
    EXPECT_NEAR(ZoVecDot(&x, &z), 0, 1e-5);
    ExpectVec(x, 2, 0, 0, 1e-5f); // X survives: it was not the axis near Z
    VuMtx a = ZoMtxIdentityConst;
    ZoVec dx{0, 0, 1};
    ZoMtxAlignX(&a, &dx);
    ExpectVec(ZoVec{a.m[2][0], a.m[2][1], a.m[2][2]}, -1, 0, 0);
    ExpectVec(ZoVec{a.m[1][0], a.m[1][1], a.m[1][2]}, 0, 1, 0);
}

TEST_F(Math, LookAtAndProjection) {
    ZoVec eye{0, 0, -5}, target{0, 0, 0}, up{0, 1, 0}, p{0, 0, 3}, out;
    VuMtx v;
    ZoMtxLookAt(&v, &eye, &target, &up);
    ZoVecMtxTransform(&out, &p, &v);
    ExpectVec(out, 0, 0, 8);
    float n = 0.5f, f = 100.0f, fovRad = 1.0f, aspect = 1.5f;
    float cot = 1.0f / std::tan(fovRad / 2);
    VuMtx proj = {};
    proj.m[0][0] = cot / aspect;
    proj.m[1][1] = cot;
    proj.m[2][2] = f / (f - n);
    proj.m[3][2] = -n * f / (f - n);
    float gotFov, gotAspect, gotNear, gotFar;
    ZoMtxGetProjection(&proj, &gotFov, &gotAspect, &gotNear, &gotFar);
    EXPECT_NEAR(gotNear, n, 1e-5);
    EXPECT_NEAR(gotFar, f, 0.05);
    EXPECT_NEAR(gotAspect, aspect, 1e-5);
    EXPECT_NEAR(gotFov, 57.29578f, 0.25); // twice the arctangent table's step
    VuMtx sym = proj;
    sym.m[2][2] = (f + n) / (f - n);
    sym.m[3][2] = -2 * n * f / (f - n);
    ZoMtxGetProjectionSym(&sym, &gotFov, &gotAspect, &gotNear, &gotFar);
    EXPECT_NEAR(gotNear, n, 1e-5);
    EXPECT_NEAR(gotFar, f, 0.05);
}

TEST_F(Math, TransposesAndProjectionTransform) {
    VuMtx m = Sample(), t;
    ZoMtxTranspose(&t, &m);
    EXPECT_EQ(t.m[3][0], m.m[0][3]);
    EXPECT_EQ(t.m[0][3], m.m[3][0]);
    VuMtx keep;
    for (int i = 0; i < 16; i++)
        keep.m[i / 4][i % 4] = -1.0f;
    ZoMtxTransposeRot(&keep, &m);
    EXPECT_EQ(keep.m[0][3], -1.0f); // left as it was
    EXPECT_EQ(keep.m[1][0], m.m[0][1]);
    EXPECT_EQ(keep.m[3][0], m.m[3][0]);
    ZoMtxTransposeRotNoTrans(&keep, &m);
    EXPECT_EQ(keep.m[3][0], 0.0f);
    EXPECT_EQ(keep.m[3][3], 1.0f);
    VuMtx p = ZoMtxIdentityConst;
    p.m[2][3] = 1; // w = z
    p.m[3][3] = 0;
    ZoVec v{2, 4, 8}, out;
    EXPECT_FLOAT_EQ(ZoVecMtxTransformProject(&out, &v, &p), 0.125f);
    ExpectVec(out, 0.25f, 0.5f, 1.0f);
}

TEST_F(Math, FitQuantisedApproachesTheTarget) {
    VuMtx m = Sample(), f, p;
    ZoMtxFitQuantised(&f, &m);
    VuMtx q = m;
    ZoMtxMul4x4(&p, &f, &q);
    EXPECT_LT(ZoMtxDistSq(&p, &m), 1e-3f);
    EXPECT_EQ(ZoMtxDistSq(&m, &m), 0.0f);
}

TEST_F(Math, LinesAndPoints) {
    ZoVec p0{0, 0, 0}, d0{1, 0, 0}, p1{0, 1, 2}, d1{0, 0, 1}, d2{2, 0, 0};
    float t = -1, s = -1;
    EXPECT_EQ(ZoLineLineClosest(&p0, &d0, &p1, &d2, &t, &s), 0);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(ZoLineLineClosest(&p0, &d0, &p1, &d1, &t, &s), 1);
    EXPECT_NEAR(t, 0.0f, 1e-6);
    EXPECT_NEAR(s, -2.0f, 1e-6);
    ZoVec a{0, 0, 0}, b{1, 0, 0}, c{0, 2, 0}, d{0, 2, 1};
    EXPECT_FLOAT_EQ(std::fabs(ZoLineLineDist(&a, &b, &c, &d)), 2.0f);
    ZoVec e{4, 0, 0}, p{2, 3, 0}, out;
    EXPECT_FLOAT_EQ(ZoPointLineDistSq(&a, &e, &p), 9.0f);
    EXPECT_FLOAT_EQ(ZoPointLineClosest(&a, &e, &p, &out), 9.0f);
    ExpectVec(out, 2, 0, 0);
    ZoVec beyond{6, 1, 0};
    EXPECT_FLOAT_EQ(ZoPointSegClosest(&a, &e, &beyond, &out), 5.0f);
    ExpectVec(out, 4, 0, 0);
    ZoVec before{-1, 1, 0};
    EXPECT_FLOAT_EQ(ZoPointSegDistSq(&a, &e, &before), 2.0f);
    ZoVec at;
    float x = 3;
    ZoVec dir{1, 2, -1};
    ZoLinePointAtX(&at, &a, &dir, &x);
    ExpectVec(at, 3, 6, -3);
    ZoLinePointAtY(&at, &e, &dir, nullptr);
    ExpectVec(at, 4, 0, 0);
}

} // namespace
