#pragma once
// Vector-unit twins of the hot math routines and the triangle depth list.
// VuMtx and VuVec arguments must be 16-byte aligned; ZoVec arguments need
// float alignment only. Each twin gives its portable routine's result.
#include "zomath.h"

extern float &ZoDepthFactor; // 3.0: scale of every depth sum of the depth list

void ZoMtxScaleVU0(VuMtx *m, const ZoVec *v);
void ZoMtxPreScaleVU0(VuMtx *m, const ZoVec *v);
void ZoMtxScaleRotScalarVU0(VuMtx *m, float s);
void ZoMtxInvRigidVU0(VuMtx *dst, const VuMtx *src); // m[0..2][3] copied from src
void ZoMtxFromAnglesXYZVU0(VuMtx *dst, const int angles[3]);
void ZoMtxMulVU0(VuMtx *dst, const VuMtx *a, const VuMtx *b);
void ZoMtxMulArrayVU0(VuMtx *dst, const VuMtx *a, const VuMtx *b, int n); // n >= 1
void ZoMtxMulRotVU0(VuMtx *dst, const VuMtx *a, const VuMtx *b);
void ZoVecMtxTransformVU0(ZoVec *dst, const ZoVec *v, const VuMtx *m);
void ZoVec4MtxTransformProjectVU0(VuVec *dst, const VuVec *v, const VuMtx *m); // keeps w undivided
void ZoVecMtxInvTransformVU0(ZoVec *dst, const ZoVec *v, const VuMtx *m);
int ZoVecMtxClipCode(const ZoVec *v, const VuMtx *m); // 0..63, bits as the clip test
void ZoVecMtxRotateVU0(ZoVec *dst, const ZoVec *v, const VuMtx *m);
void ZoVecNormaliseVU0(ZoVec *dst, const ZoVec *v); // no zero test
void ZoVecLerpVU0(ZoVec *dst, const ZoVec *a, const ZoVec *b, float t);
void ZoVecToIntVU0(int dst[3], const ZoVec *v); // truncated toward zero
void ZoVec4MtxTransformVU0(VuVec *dst, const VuVec *v, const VuMtx *m);
void ZoVec4MtxInvTransformVU0(VuVec *dst, const VuVec *v, const VuMtx *m);
void ZoVec4MtxRotateVU0(VuVec *dst, const VuVec *v, const VuMtx *m);
void ZoVec4LerpVU0(VuVec *dst, const VuVec *a, const VuVec *b, const float *t);
void ZoVec4ScaleVU0(VuVec *dst, const VuVec *v, float s);
void ZoVec4ScaleXYZVU0(VuVec *dst, const VuVec *v, float s);
// Triangle records are ten quad words each, vertex positions in quad words 1,
// 4 and 7; lastRecord and lastDepth are the arrays' last elements. Writes the
// scaled depth sum of each record and returns the smallest.
float ZoTriDepthListVU0(float *lastDepth, const VuVec *lastRecord, const VuMtx *m, int n);
