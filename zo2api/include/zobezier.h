#pragma once
// Bezier patches and curves. A patch net is 16 control points, row-major:
// point (j, i) is net[4j + i], u along a row (i), v down the rows (j).
// Per-corner routines write the corners (u, v) = (0,0), (0,1), (1,0), (1,1)
// to out1..out4 in that order.
#include "zomath.h"

// Sum of the order-du u basis times the order-dv v basis over the net; orders 0..3.
void ZoPatchPointDeriv(ZoVec *out, const ZoVec *net, int du, int dv, float u, float v);
void ZoPatchPoint(ZoVec *out, const ZoVec *net, float u, float v);
void ZoPatchCornersU(const ZoVec *net, ZoVec *out1, ZoVec *out2, ZoVec *out3, ZoVec *out4);
void ZoPatchCornersV(const ZoVec *net, ZoVec *out1, ZoVec *out2, ZoVec *out3, ZoVec *out4);
void ZoPatchCornersUU(const ZoVec *net, ZoVec *out1, ZoVec *out2, ZoVec *out3, ZoVec *out4);
void ZoPatchCornersVV(const ZoVec *net, ZoVec *out1, ZoVec *out2, ZoVec *out3, ZoVec *out4);
void ZoPatchCornersUUU(const ZoVec *net, ZoVec *out1, ZoVec *out2, ZoVec *out3, ZoVec *out4);
void ZoPatchCornersVVV(const ZoVec *net, ZoVec *out1, ZoVec *out2, ZoVec *out3, ZoVec *out4);
void ZoPatchCornersUUV(const ZoVec *net, ZoVec *out1, ZoVec *out2, ZoVec *out3, ZoVec *out4);
void ZoPatchCornersUVV(const ZoVec *net, ZoVec *out1, ZoVec *out2, ZoVec *out3, ZoVec *out4);
void ZoPatchCornersUUVV(const ZoVec *net, ZoVec *out1, ZoVec *out2, ZoVec *out3, ZoVec *out4);
void ZoPatchCornersUUVVV(const ZoVec *net, ZoVec *out1, ZoVec *out2, ZoVec *out3, ZoVec *out4);

// Quadratic triangle: P0 u corner, P1 u-v edge, P2 u-w edge, P3 v corner, P4 v-w edge, P5 w corner.
void ZoTriPatchPoint(ZoVec *out, const ZoVec *p, float u, float v, float w);
void ZoTriPatchPointUV(ZoVec *out, const ZoVec *p, float a, float b); // u = b, v = 1 - a - b, w = a
void ZoTriPatchEdgeUV(ZoVec *out, const ZoVec *p);
void ZoTriPatchEdgeUW(ZoVec *out, const ZoVec *p);
void ZoTriPatchEdgeVW(ZoVec *out, const ZoVec *p);

float ZoBezierCubic(const float g[4], float t);
