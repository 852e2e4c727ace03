#pragma once
// Vectors, matrices and quaternions: the portable routines. Destination
// first, then sources, then scalars, except ZoMtxGetTranslation,
// ZoQuatFromMtx and ZoQuatToMtx (source first) and the distance routines
// (a, b, optional difference out). Points are row vectors on the left:
// p' = (p, 1) x M, and A x B applies A first. Rotations by a ZoAngle take
// their sines from ZoSinTable (valid after ZoTrigInit).
#include <cstdint>

#include "zotrig.h"

struct ZoVec {
    float x, y, z;
};
static_assert(sizeof(ZoVec) == 12);

struct alignas(16) VuVec {
    float x, y, z, w;
};
static_assert(sizeof(VuVec) == 16 && alignof(VuVec) == 16);

// Row-major: m[r][c]; rows X, Y, Z axis and translation; column 3 is
// (0, 0, 0, 1) for affine matrices.
struct alignas(16) VuMtx {
    float m[4][4];
};
static_assert(sizeof(VuMtx) == 64 && alignof(VuMtx) == 16);

struct ZoQuat {
    float x, y, z, w;
};
static_assert(sizeof(ZoQuat) == 16);

extern const VuMtx ZoMtxIdentityConst;
extern const VuMtx ZoMtxZeroConst;

// Vectors. Optional pointers may be null. 4-float vectors need float alignment only.
void ZoVecAdd(ZoVec *dst, const ZoVec *a, const ZoVec *b);
void ZoVecSub(ZoVec *dst, const ZoVec *a, const ZoVec *b);
void ZoVecScale(ZoVec *dst, const ZoVec *v, float s);
void ZoVecAddScaled(ZoVec *dst, const ZoVec *a, const ZoVec *b, float s); // a + b s
void ZoVecAddScaledInPlace(ZoVec *dst, const ZoVec *v, float s);          // dst += v s
void ZoVecCross(ZoVec *dst, const ZoVec *a, const ZoVec *b);
void ZoTriNormal(ZoVec *dst, const ZoVec *p0, const ZoVec *p1,
                 const ZoVec *p2); // (p1-p0) x (p2-p0)
void ZoTriUnitNormal(ZoVec *dst, const ZoVec *p0, const ZoVec *p1,
                     const ZoVec *p2); // (p2-p0) x (p1-p0), unit
float ZoVecDot(const ZoVec *a, const ZoVec *b);
void ZoVecMax(ZoVec *dst, const ZoVec *a, const ZoVec *b);
void ZoVecMin(ZoVec *dst, const ZoVec *a, const ZoVec *b);
float ZoVecLengthSq(const ZoVec *v);
float ZoVecLength(const ZoVec *v);
float ZoVecNormalise(ZoVec *dst, const ZoVec *v); // returns the length; 0 gives (0, 0, 0)
float ZoVecDist(const ZoVec *a, const ZoVec *b, ZoVec *out);
float ZoVecDistSq(const ZoVec *a, const ZoVec *b, ZoVec *out);
float ZoVecDistXZ(const ZoVec *a, const ZoVec *b, ZoVec *out);
float ZoVecDistSqXZ(const ZoVec *a, const ZoVec *b, ZoVec *out);
int ZoVecWithinDist(const ZoVec *a, const ZoVec *b, float r);
void ZoVecLerp(ZoVec *dst, const ZoVec *a, const ZoVec *b, float t); // t = 1 gives a
void ZoVecRotateX(ZoVec *dst, const ZoVec *v, ZoAngle angle);
void ZoVecRotateY(ZoVec *dst, const ZoVec *v, ZoAngle angle);
void ZoVecRotateZ(ZoVec *dst, const ZoVec *v, ZoAngle angle);
void ZoVecMtxTransform(ZoVec *dst, const ZoVec *v, const VuMtx *m);
float ZoVecMtxTransformProject(ZoVec *dst, const ZoVec *v, const VuMtx *m); // returns 1/w
void ZoVecMtxRotate(ZoVec *dst, const ZoVec *v, const VuMtx *m);
void ZoVecMtxInvTransform(ZoVec *dst, const ZoVec *v,
                          const VuMtx *m); // inverse of a rigid transform
void ZoVecMtxInvRotate(ZoVec *dst, const ZoVec *v, const VuMtx *m);
void ZoVecMtxTransform4(float *dst, const ZoVec *v, const VuMtx *m);
void ZoVec4MtxTransform(float *dst, const float *v, const VuMtx *m);
void ZoVec4Lerp(float *dst, const float *a, const float *b, float t); // b + (a - b) t
float ZoVec4Dot(const float *a, const float *b);
void ZoVec4ToHalf(const float *src, uint16_t *dst);
void ZoHalfToVec4(const uint16_t *src, float *dst);

// Lines and points (preconditions: a != b, non-parallel lines).
void ZoLinePointAtX(ZoVec *out, const ZoVec *origin, const ZoVec *dir, const float *x); // null x: 0
void ZoLinePointAtY(ZoVec *out, const ZoVec *origin, const ZoVec *dir, const float *y);
void ZoLinePointAtZ(ZoVec *out, const ZoVec *origin, const ZoVec *dir, const float *z);
// Closest approach of p0 + t d0 and p1 + s d1; 0 (t = s = 0) for parallel lines.
int ZoLineLineClosest(const ZoVec *p0, const ZoVec *d0, const ZoVec *p1, const ZoVec *d1, float *t,
                      float *s);
float ZoLineLineDist(const ZoVec *a, const ZoVec *b, const ZoVec *c, const ZoVec *d); // signed
float ZoPointLineDistSq(const ZoVec *a, const ZoVec *b, const ZoVec *p);
float ZoPointLineClosest(const ZoVec *a, const ZoVec *b, const ZoVec *p, ZoVec *out);
float ZoPointSegDistSq(const ZoVec *a, const ZoVec *b, const ZoVec *p);
float ZoPointSegClosest(const ZoVec *a, const ZoVec *b, const ZoVec *p, ZoVec *out);

// Matrices. Products and inverses may write over one of their sources.
void ZoMtxZero(VuMtx *dst);
void ZoMtxIdentity(VuMtx *dst);
void ZoMtxTranslation(VuMtx *dst, const ZoVec *v);
void ZoMtxScaling(VuMtx *dst, const ZoVec *v);
void ZoMtxRotationX(VuMtx *dst, ZoAngle angle);
void ZoMtxRotationY(VuMtx *dst, ZoAngle angle);
void ZoMtxRotationZ(VuMtx *dst, ZoAngle angle);
void ZoMtxFromAnglesXYZ(VuMtx *dst, const int angles[3]); // turns about X first, then Y, then Z
void ZoMtxToAnglesXYZ(const VuMtx *m, int *ax, int *ay, int *az);
void ZoAxesToAnglesXYZ(const ZoVec *xrow, const ZoVec *zrow, int *ax, int *ay, int *az);
void ZoMtxMulAffine(VuMtx *dst, const VuMtx *a, const VuMtx *b);
void ZoMtxMul4x4(VuMtx *dst, const VuMtx *a, const VuMtx *b);
void ZoMtxMulRot(VuMtx *dst, const VuMtx *a, const VuMtx *b);
void ZoMtxInvRot(VuMtx *dst, const VuMtx *src);    // 3 x 3 part must be invertible
void ZoMtxInvAffine(VuMtx *dst, const VuMtx *src); // 3 x 3 part must be invertible
void ZoMtxInv4x4(VuMtx *dst, const VuMtx *src);    // singular: dst left unchanged
void ZoMtxInvRigid(VuMtx *dst, const VuMtx *src);
void ZoMtxTransposeRot(VuMtx *dst, const VuMtx *src); // row 3 copied; dst's m[0..2][3] kept
void ZoMtxTransposeRotNoTrans(VuMtx *dst, const VuMtx *src);
void ZoMtxTranspose(VuMtx *dst, const VuMtx *src);
float ZoMtxDet3(const VuMtx *m);
void ZoMtxTranslate(VuMtx *m, const ZoVec *v);    // in the parent's axes
void ZoMtxPreTranslate(VuMtx *m, const ZoVec *v); // in m's own axes
void ZoMtxScale(VuMtx *m, const ZoVec *v);        // m x S(v)
void ZoMtxPreScale(VuMtx *m, const ZoVec *v);     // S(v) x m
void ZoMtxScaleRotScalar(VuMtx *m, float s);
void ZoMtxGetScale(ZoVec *dst, const VuMtx *m);
void ZoMtxGetTranslation(const VuMtx *m, ZoVec *dst);
void ZoMtxRotateX(VuMtx *m, ZoAngle angle); // m x Rotation
void ZoMtxRotateY(VuMtx *m, ZoAngle angle);
void ZoMtxRotateZ(VuMtx *m, ZoAngle angle);
void ZoMtxPreRotateX(VuMtx *m, ZoAngle angle); // Rotation x m
void ZoMtxPreRotateY(VuMtx *m, ZoAngle angle);
void ZoMtxPreRotateZ(VuMtx *m, ZoAngle angle);
void ZoMtxNegateXZ(VuMtx *m);
void ZoMtxAlignX(VuMtx *m, const ZoVec *dir);
void ZoMtxAlignY(VuMtx *m, const ZoVec *dir);
void ZoMtxAlignZ(VuMtx *m, const ZoVec *dir); // keeps the three row lengths
void ZoMtxAimXAt(VuMtx *m, const ZoVec *target);
void ZoMtxAimYAt(VuMtx *m, const ZoVec *target);
void ZoMtxAimZAt(VuMtx *m, const ZoVec *target);
void ZoMtxAimXAway(VuMtx *m, const ZoVec *target);
void ZoMtxAimYAway(VuMtx *m, const ZoVec *target);
void ZoMtxAimZAway(VuMtx *m, const ZoVec *target);
void ZoMtxLookAt(VuMtx *dst, const ZoVec *eye, const ZoVec *target, const ZoVec *up);
// fov in degrees (full vertical angle); depth 0..1, or -1..1 for the Sym form.
void ZoMtxGetProjection(const VuMtx *m, float *fov, float *aspect, float *nearZ, float *farZ);
void ZoMtxGetProjectionSym(const VuMtx *m, float *fov, float *aspect, float *nearZ, float *farZ);
float ZoMtxDistSq(const VuMtx *a, const VuMtx *b);
void ZoMtxFitQuantised(VuMtx *f, const VuMtx *m);

// Quaternions (x, y, z, w).
void ZoQuatFromMtx(const VuMtx *m, ZoQuat *q);
void ZoQuatToMtx(const ZoQuat *q, VuMtx *m);
void ZoQuatSlerp(ZoQuat *dst, const ZoQuat *a, const ZoQuat *b, float t); // not renormalised
void ZoQuatNormalise(ZoQuat *dst, const ZoQuat *q);

// The math library's services: its state reset.
struct ZoServices;
extern const ZoServices ZoMathServices;
