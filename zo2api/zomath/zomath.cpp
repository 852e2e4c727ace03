// Portable vector, matrix and quaternion routines. Every routine reads its
// sources into locals before writing, so a destination may be one of its
// sources; the 4 x 4 products and inverses build their result in a
// temporary. Vectors are read with plain float accesses, so they may sit
// inside packed records.
#include "zomath.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "zomath_local.h"

using zomath::Cos;
using zomath::Sin;

const VuMtx ZoMtxIdentityConst = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
const VuMtx ZoMtxZeroConst = {};

namespace {

inline ZoVec V(float x, float y, float z) {
    return ZoVec{x, y, z};
}
inline ZoVec Row(const VuMtx *m, int r) {
    return V(m->m[r][0], m->m[r][1], m->m[r][2]);
}
inline void SetRow(VuMtx *m, int r, const ZoVec &v) {
    m->m[r][0] = v.x;
    m->m[r][1] = v.y;
    m->m[r][2] = v.z;
}
inline float Dot(const ZoVec &a, const ZoVec &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline ZoVec Sub(const ZoVec &a, const ZoVec &b) {
    return V(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline ZoVec Cross(const ZoVec &a, const ZoVec &b) {
    return V(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline ZoVec Scale(const ZoVec &v, float s) {
    return V(v.x * s, v.y * s, v.z * s);
}
inline ZoVec Normalised(const ZoVec &v) {
    ZoVec r;
    ZoVecNormalise(&r, &v);
    return r;
}

// Affine column 3: (0, 0, 0, 1).
inline void AffineColumn(VuMtx *m) {
    m->m[0][3] = 0.0f;
    m->m[1][3] = 0.0f;
    m->m[2][3] = 0.0f;
    m->m[3][3] = 1.0f;
}

// 3 x 3 inverse by cofactors into rows 0..2 of dst; the rest is zeroed.
void InvRot3(VuMtx *dst, const VuMtx *src) {
    const float(*a)[4] = src->m;
    float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    VuMtx r = {};
    r.m[0][0] = c00 / det;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    r.m[1][0] = c01 / det;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    r.m[2][0] = c02 / det;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    *dst = r;
}

// Rows 0..2 of dst's 3 x 3 part from src's columns; the rest of dst is kept.
void Transpose3(VuMtx *dst, const VuMtx &src) {
    for (int i = 0; i < 3; i++)
        for (int c = 0; c < 3; c++)
            dst->m[i][c] = src.m[c][i];
}

// Rotates the pair (p, q) of one row or column: p' = p c + q s, q' = q c - p s.
inline void Turn(float &p, float &q, float c, float s) {
    float np = p * c + q * s;
    float nq = q * c - p * s;
    p = np;
    q = nq;
}

// Row axis becomes dir; the row before it (cyclically) is rebuilt square to
// dir and the row after it, then the row after it from those two.
void AlignAxis(VuMtx *m, int axis, const ZoVec *dir) {
    const int next = (axis + 1) % 3, prev = (axis + 2) % 3;
    ZoVec a = *dir;
    ZoVec p = Normalised(Cross(a, Row(m, next)));
    SetRow(m, axis, a);
    SetRow(m, prev, p);
    SetRow(m, next, Cross(p, a));
}

} // namespace

void ZoVecAdd(ZoVec *dst, const ZoVec *a, const ZoVec *b) {
    *dst = V(a->x + b->x, a->y + b->y, a->z + b->z);
}
void ZoVecSub(ZoVec *dst, const ZoVec *a, const ZoVec *b) {
    *dst = Sub(*a, *b);
}
void ZoVecScale(ZoVec *dst, const ZoVec *v, float s) {
    *dst = Scale(*v, s);
}
void ZoVecAddScaled(ZoVec *dst, const ZoVec *a, const ZoVec *b, float s) {
    *dst = V(a->x + b->x * s, a->y + b->y * s, a->z + b->z * s);
}
void ZoVecAddScaledInPlace(ZoVec *dst, const ZoVec *v, float s) {
    *dst = V(dst->x + v->x * s, dst->y + v->y * s, dst->z + v->z * s);
}
void ZoVecCross(ZoVec *dst, const ZoVec *a, const ZoVec *b) {
    *dst = Cross(*a, *b);
}

void ZoTriNormal(ZoVec *dst, const ZoVec *p0, const ZoVec *p1, const ZoVec *p2) {
    *dst = Cross(Sub(*p1, *p0), Sub(*p2, *p0));
}

void ZoTriUnitNormal(ZoVec *dst, const ZoVec *p0, const ZoVec *p1, const ZoVec *p2) {
    ZoVec n = Cross(Sub(*p2, *p0), Sub(*p1, *p0));
    ZoVecNormalise(dst, &n);
}

float ZoVecDot(const ZoVec *a, const ZoVec *b) {
    return Dot(*a, *b);
}
void ZoVecMax(ZoVec *dst, const ZoVec *a, const ZoVec *b) {
    *dst = V(a->x > b->x ? a->x : b->x, a->y > b->y ? a->y : b->y, a->z > b->z ? a->z : b->z);
}
void ZoVecMin(ZoVec *dst, const ZoVec *a, const ZoVec *b) {
    *dst = V(a->x < b->x ? a->x : b->x, a->y < b->y ? a->y : b->y, a->z < b->z ? a->z : b->z);
}
float ZoVecLengthSq(const ZoVec *v) {
    return Dot(*v, *v);
}
float ZoVecLength(const ZoVec *v) {
    return std::sqrt(Dot(*v, *v));
}

float ZoVecNormalise(ZoVec *dst, const ZoVec *v) {
    float len = std::sqrt(Dot(*v, *v));
    if (len == 0.0f)
        *dst = V(0, 0, 0);
    else
        *dst = V(v->x / len, v->y / len, v->z / len);
    return len;
}

float ZoVecDistSq(const ZoVec *a, const ZoVec *b, ZoVec *out) {
    ZoVec d = Sub(*a, *b);
    if (out)
        *out = d;
    return Dot(d, d);
}
float ZoVecDist(const ZoVec *a, const ZoVec *b, ZoVec *out) {
    return std::sqrt(ZoVecDistSq(a, b, out));
}

float ZoVecDistSqXZ(const ZoVec *a, const ZoVec *b, ZoVec *out) {
    ZoVec d = V(a->x - b->x, 0.0f, a->z - b->z);
    if (out)
        *out = d;
    return d.x * d.x + d.z * d.z;
}
float ZoVecDistXZ(const ZoVec *a, const ZoVec *b, ZoVec *out) {
    return std::sqrt(ZoVecDistSqXZ(a, b, out));
}

int ZoVecWithinDist(const ZoVec *a, const ZoVec *b, float r) {
    return ZoVecDist(a, b, nullptr) <= r;
}

void ZoVecLerp(ZoVec *dst, const ZoVec *a, const ZoVec *b, float t) {
    float u = 1.0f - t;
    *dst = V(a->x * t + b->x * u, a->y * t + b->y * u, a->z * t + b->z * u);
}

void ZoVecRotateX(ZoVec *dst, const ZoVec *v, ZoAngle angle) {
    float c = Cos(angle), s = Sin(angle);
    *dst = V(v->x, v->y * c - v->z * s, v->y * s + v->z * c);
}
void ZoVecRotateY(ZoVec *dst, const ZoVec *v, ZoAngle angle) {
    float c = Cos(angle), s = Sin(angle);
    *dst = V(v->x * c + v->z * s, v->y, v->z * c - v->x * s);
}
void ZoVecRotateZ(ZoVec *dst, const ZoVec *v, ZoAngle angle) {
    float c = Cos(angle), s = Sin(angle);
    *dst = V(v->x * c - v->y * s, v->x * s + v->y * c, v->z);
}

void ZoVecMtxTransform(ZoVec *dst, const ZoVec *v, const VuMtx *m) {
    const float(*a)[4] = m->m;
    float x = v->x, y = v->y, z = v->z;
    *dst = V(x * a[0][0] + y * a[1][0] + z * a[2][0] + a[3][0],
             x * a[0][1] + y * a[1][1] + z * a[2][1] + a[3][1],
             x * a[0][2] + y * a[1][2] + z * a[2][2] + a[3][2]);
}

float ZoVecMtxTransformProject(ZoVec *dst, const ZoVec *v, const VuMtx *m) {
    float p[4];
    ZoVecMtxTransform4(p, v, m);
    float inv = 1.0f / p[3];
    *dst = V(p[0] * inv, p[1] * inv, p[2] * inv);
    return inv;
}

void ZoVecMtxRotate(ZoVec *dst, const ZoVec *v, const VuMtx *m) {
    const float(*a)[4] = m->m;
    float x = v->x, y = v->y, z = v->z;
    *dst = V(x * a[0][0] + y * a[1][0] + z * a[2][0], x * a[0][1] + y * a[1][1] + z * a[2][1],
             x * a[0][2] + y * a[1][2] + z * a[2][2]);
}

void ZoVecMtxInvTransform(ZoVec *dst, const ZoVec *v, const VuMtx *m) {
    ZoVec d = Sub(*v, Row(m, 3));
    ZoVecMtxInvRotate(dst, &d, m);
}

void ZoVecMtxInvRotate(ZoVec *dst, const ZoVec *v, const VuMtx *m) {
    ZoVec d = *v;
    *dst = V(Dot(d, Row(m, 0)), Dot(d, Row(m, 1)), Dot(d, Row(m, 2)));
}

void ZoVecMtxTransform4(float *dst, const ZoVec *v, const VuMtx *m) {
    float p[4] = {v->x, v->y, v->z, 1.0f};
    ZoVec4MtxTransform(dst, p, m);
}

void ZoVec4MtxTransform(float *dst, const float *v, const VuMtx *m) {
    const float(*a)[4] = m->m;
    float x = v[0], y = v[1], z = v[2], w = v[3];
    float r[4];
    for (int c = 0; c < 4; c++)
        r[c] = x * a[0][c] + y * a[1][c] + z * a[2][c] + w * a[3][c];
    std::memcpy(dst, r, sizeof r);
}

void ZoVec4Lerp(float *dst, const float *a, const float *b, float t) {
    for (int i = 0; i < 4; i++)
        dst[i] = b[i] + (a[i] - b[i]) * t;
}

float ZoVec4Dot(const float *a, const float *b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

void ZoVec4ToHalf(const float *src, uint16_t *dst) {
    for (int i = 0; i < 4; i++) {
        uint32_t bits = zomath::FloatBits(src[i]);
        int e = static_cast<int>((bits >> 23) & 0xFF) - 112;
        e = e < 0 ? 0 : e > 31 ? 31 : e;
        dst[i] =
            static_cast<uint16_t>(((bits >> 16) & 0x8000) | (e << 10) | ((bits >> 13) & 0x3FF));
    }
}

void ZoHalfToVec4(const uint16_t *src, float *dst) {
    for (int i = 0; i < 4; i++) {
        uint32_t h = src[i];
        if (h == 0) {
            dst[i] = 0.0f;
            continue;
        }
        uint32_t e = ((h >> 10) & 31) + 112;
        dst[i] = zomath::BitsFloat(((h & 0x8000) << 16) | (e << 23) | ((h & 0x3FF) << 13));
    }
}

void ZoLinePointAtX(ZoVec *out, const ZoVec *origin, const ZoVec *dir, const float *x) {
    ZoVec o = *origin, d = *dir;
    float px = x ? *x : 0.0f;
    *out = V(px, o.y + (px - o.x) * d.y / d.x, o.z + (px - o.x) * d.z / d.x);
}
void ZoLinePointAtY(ZoVec *out, const ZoVec *origin, const ZoVec *dir, const float *y) {
    ZoVec o = *origin, d = *dir;
    float py = y ? *y : 0.0f;
    *out = V(o.x + (py - o.y) * d.x / d.y, py, o.z + (py - o.y) * d.z / d.y);
}
void ZoLinePointAtZ(ZoVec *out, const ZoVec *origin, const ZoVec *dir, const float *z) {
    ZoVec o = *origin, d = *dir;
    float pz = z ? *z : 0.0f;
    *out = V(o.x + (pz - o.z) * d.x / d.z, o.y + (pz - o.z) * d.y / d.z, pz);
}

int ZoLineLineClosest(const ZoVec *p0, const ZoVec *d0, const ZoVec *p1, const ZoVec *d1, float *t,
                      float *s) {
    ZoVec n = Cross(*d0, *d1);
    float nn = Dot(n, n);
    if (nn == 0.0f) {
        *t = 0.0f;
        *s = 0.0f;
        return 0;
    }
    VuMtx m = {};
    SetRow(&m, 0, Sub(*p1, *p0));
    SetRow(&m, 1, *d1);
    SetRow(&m, 2, n);
    *t = ZoMtxDet3(&m) / nn;
    SetRow(&m, 1, *d0);
    *s = ZoMtxDet3(&m) / nn;
    return 1;
}

float ZoLineLineDist(const ZoVec *a, const ZoVec *b, const ZoVec *c, const ZoVec *d) {
    ZoVec n = Cross(Sub(*b, *a), Sub(*d, *c));
    return Dot(Sub(*c, *a), n) / std::sqrt(Dot(n, n));
}

float ZoPointLineClosest(const ZoVec *a, const ZoVec *b, const ZoVec *p, ZoVec *out) {
    ZoVec u = Normalised(Sub(*b, *a));
    ZoVec q = *a;
    ZoVecAddScaledInPlace(&q, &u, Dot(u, Sub(*p, *a)));
    if (out)
        *out = q;
    ZoVec d = Sub(q, *p);
    return Dot(d, d);
}
float ZoPointLineDistSq(const ZoVec *a, const ZoVec *b, const ZoVec *p) {
    return ZoPointLineClosest(a, b, p, nullptr);
}

float ZoPointSegClosest(const ZoVec *a, const ZoVec *b, const ZoVec *p, ZoVec *out) {
    ZoVec ab = Sub(*b, *a);
    ZoVec u;
    float len = ZoVecNormalise(&u, &ab);
    float t = Dot(u, Sub(*p, *a));
    ZoVec q;
    if (t <= 0.0f)
        q = *a;
    else if (len <= t)
        q = *b;
    else
        ZoVecAddScaled(&q, a, &u, t);
    if (out)
        *out = q;
    ZoVec d = Sub(q, *p);
    return Dot(d, d);
}
float ZoPointSegDistSq(const ZoVec *a, const ZoVec *b, const ZoVec *p) {
    return ZoPointSegClosest(a, b, p, nullptr);
}

void ZoMtxZero(VuMtx *dst) {
    *dst = ZoMtxZeroConst;
}
void ZoMtxIdentity(VuMtx *dst) {
    *dst = ZoMtxIdentityConst;
}

void ZoMtxTranslation(VuMtx *dst, const ZoVec *v) {
    ZoVec t = *v;
    *dst = ZoMtxIdentityConst;
    SetRow(dst, 3, t);
}

void ZoMtxScaling(VuMtx *dst, const ZoVec *v) {
    ZoVec s = *v;
    *dst = ZoMtxZeroConst;
    dst->m[0][0] = s.x;
    dst->m[1][1] = s.y;
    dst->m[2][2] = s.z;
    dst->m[3][3] = 1.0f;
}

void ZoMtxRotationX(VuMtx *dst, ZoAngle angle) {
    float c = Cos(angle), s = Sin(angle);
    *dst = ZoMtxIdentityConst;
    dst->m[1][1] = c;
    dst->m[1][2] = s;
    dst->m[2][1] = -s;
    dst->m[2][2] = c;
}

void ZoMtxRotationY(VuMtx *dst, ZoAngle angle) {
    float c = Cos(angle), s = Sin(angle);
    *dst = ZoMtxIdentityConst;
    dst->m[0][0] = c;
    dst->m[0][2] = -s;
    dst->m[2][0] = s;
    dst->m[2][2] = c;
}

void ZoMtxRotationZ(VuMtx *dst, ZoAngle angle) {
    float c = Cos(angle), s = Sin(angle);
    *dst = ZoMtxIdentityConst;
    dst->m[0][0] = c;
    dst->m[0][1] = s;
    dst->m[1][0] = -s;
    dst->m[1][1] = c;
}

void ZoMtxFromAnglesXYZ(VuMtx *dst, const int angles[3]) {
    float cx = Cos(angles[0]), sx = Sin(angles[0]);
    float cy = Cos(angles[1]), sy = Sin(angles[1]);
    float cz = Cos(angles[2]), sz = Sin(angles[2]);
    VuMtx r = ZoMtxIdentityConst;
    SetRow(&r, 0, V(cy * cz, cy * sz, -sy));
    SetRow(&r, 1, V(sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy));
    SetRow(&r, 2, V(cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy));
    *dst = r;
}

void ZoAxesToAnglesXYZ(const ZoVec *xrow, const ZoVec *zrow, int *ax, int *ay, int *az) {
    ZoVec X = *xrow, Z = *zrow;
    int z = ZoAtan2Angle(X.y, X.x);
    float s = Sin(-z), c = Sin(16384 - z); // turn by -z about Z
    float xx = X.x * c - X.y * s;
    float zx = Z.x * c - Z.y * s;
    float zy = Z.y * c + Z.x * s;
    int y = -ZoAtan2Angle(X.z, xx);
    int x = -ZoAtan2Angle(zy, zx * Sin(y) + Z.z * Cos(y));
    *ax = x;
    *ay = y;
    *az = z;
}

void ZoMtxToAnglesXYZ(const VuMtx *m, int *ax, int *ay, int *az) {
    ZoVec x = Row(m, 0), z = Row(m, 2);
    ZoAxesToAnglesXYZ(&x, &z, ax, ay, az);
}

void ZoMtxMulAffine(VuMtx *dst, const VuMtx *a, const VuMtx *b) {
    const float(*p)[4] = a->m;
    const float(*q)[4] = b->m;
    VuMtx r;
    for (int i = 0; i < 4; i++)
        for (int c = 0; c < 3; c++)
            r.m[i][c] = p[i][0] * q[0][c] + p[i][1] * q[1][c] + p[i][2] * q[2][c];
    for (int c = 0; c < 3; c++)
        r.m[3][c] += q[3][c];
    AffineColumn(&r);
    *dst = r;
}

void ZoMtxMul4x4(VuMtx *dst, const VuMtx *a, const VuMtx *b) {
    const float(*p)[4] = a->m;
    const float(*q)[4] = b->m;
    VuMtx r;
    for (int i = 0; i < 4; i++)
        for (int c = 0; c < 4; c++)
            r.m[i][c] =
                p[i][0] * q[0][c] + p[i][1] * q[1][c] + p[i][2] * q[2][c] + p[i][3] * q[3][c];
    *dst = r;
}

void ZoMtxMulRot(VuMtx *dst, const VuMtx *a, const VuMtx *b) {
    const float(*p)[4] = a->m;
    const float(*q)[4] = b->m;
    VuMtx r = ZoMtxZeroConst;
    for (int i = 0; i < 3; i++)
        for (int c = 0; c < 3; c++)
            r.m[i][c] = p[i][0] * q[0][c] + p[i][1] * q[1][c] + p[i][2] * q[2][c];
    r.m[3][3] = 1.0f;
    *dst = r;
}

void ZoMtxInvRot(VuMtx *dst, const VuMtx *src) {
    InvRot3(dst, src);
    dst->m[3][3] = 1.0f;
}

void ZoMtxInvAffine(VuMtx *dst, const VuMtx *src) {
    ZoVec t = Row(src, 3);
    VuMtx r;
    InvRot3(&r, src);
    for (int c = 0; c < 3; c++)
        r.m[3][c] = -(t.x * r.m[0][c] + t.y * r.m[1][c] + t.z * r.m[2][c]);
    r.m[3][3] = 1.0f;
    *dst = r;
}

void ZoMtxInv4x4(VuMtx *dst, const VuMtx *src) {
    float a[4][4];
    std::memcpy(a, src->m, sizeof a);
    int pivotRow[4];
    for (int k = 0; k < 4; k++) {
        int pivot = -1;
        float best = 0.0f;
        for (int r = k; r < 4; r++) {
            float sum = 0.0f;
            for (int c = k; c < 4; c++)
                sum += std::fabs(a[r][c]);
            if (sum == 0.0f)
                continue; // a row with nothing left is never the pivot
            float ratio = std::fabs(a[r][k]) / sum;
            if (ratio > best) {
                best = ratio;
                pivot = r;
            }
        }
        if (pivot < 0)
            return; // singular: dst keeps its contents
        if (pivot != k)
            for (int c = 0; c < 4; c++) {
                float t = a[k][c];
                a[k][c] = a[pivot][c];
                a[pivot][c] = t;
            }
        pivotRow[k] = pivot;
        float p = a[k][k];
        for (int i = 0; i < 4; i++) {
            if (i == k)
                continue;
            a[k][i] = -a[k][i] / p;
            for (int j = 0; j < 4; j++)
                if (j != k)
                    a[j][i] = a[j][i] + a[j][k] * a[k][i];
        }
        for (int j = 0; j < 4; j++)
            a[j][k] = a[j][k] / p;
        a[k][k] = 1.0f / p;
    }
    for (int k = 3; k >= 0; k--) {
        int r = pivotRow[k];
        if (r != k)
            for (int j = 0; j < 4; j++) {
                float t = a[j][k];
                a[j][k] = a[j][r];
                a[j][r] = t;
            }
    }
    std::memcpy(dst->m, a, sizeof a);
}

void ZoMtxInvRigid(VuMtx *dst, const VuMtx *src) {
    VuMtx s = *src;
    ZoVec t = Row(&s, 3);
    VuMtx r;
    Transpose3(&r, s);
    ZoVec n = V(-t.x, -t.y, -t.z);
    SetRow(&r, 3, V(Dot(n, Row(&s, 0)), Dot(n, Row(&s, 1)), Dot(n, Row(&s, 2))));
    AffineColumn(&r);
    *dst = r;
}

void ZoMtxTransposeRot(VuMtx *dst, const VuMtx *src) {
    VuMtx s = *src;
    Transpose3(dst, s);
    for (int c = 0; c < 4; c++)
        dst->m[3][c] = s.m[3][c];
}

void ZoMtxTransposeRotNoTrans(VuMtx *dst, const VuMtx *src) {
    VuMtx s = *src;
    VuMtx r = ZoMtxIdentityConst;
    Transpose3(&r, s);
    *dst = r;
}

void ZoMtxTranspose(VuMtx *dst, const VuMtx *src) {
    VuMtx s = *src;
    for (int i = 0; i < 4; i++)
        for (int c = 0; c < 4; c++)
            dst->m[i][c] = s.m[c][i];
}

float ZoMtxDet3(const VuMtx *m) {
    const float(*a)[4] = m->m;
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

void ZoMtxTranslate(VuMtx *m, const ZoVec *v) {
    m->m[3][0] += v->x;
    m->m[3][1] += v->y;
    m->m[3][2] += v->z;
}

void ZoMtxPreTranslate(VuMtx *m, const ZoVec *v) {
    ZoVec d;
    ZoVecMtxRotate(&d, v, m);
    ZoMtxTranslate(m, &d);
}

void ZoMtxScale(VuMtx *m, const ZoVec *v) {
    ZoVec s = *v;
    for (int r = 0; r < 4; r++) {
        m->m[r][0] *= s.x;
        m->m[r][1] *= s.y;
        m->m[r][2] *= s.z;
    }
}

void ZoMtxPreScale(VuMtx *m, const ZoVec *v) {
    float s[3] = {v->x, v->y, v->z};
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            m->m[r][c] *= s[r];
}

void ZoMtxScaleRotScalar(VuMtx *m, float s) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            m->m[r][c] *= s;
}

void ZoMtxGetScale(ZoVec *dst, const VuMtx *m) {
    ZoVec x = Row(m, 0), y = Row(m, 1), z = Row(m, 2);
    *dst = V(ZoVecLength(&x), ZoVecLength(&y), ZoVecLength(&z));
}

void ZoMtxGetTranslation(const VuMtx *m, ZoVec *dst) {
    *dst = Row(m, 3);
}

// Post-rotations turn a pair of columns of all four rows.
void ZoMtxRotateX(VuMtx *m, ZoAngle angle) {
    float c = Cos(angle), s = Sin(angle);
    for (int r = 0; r < 4; r++)
        Turn(m->m[r][1], m->m[r][2], c, -s);
}
void ZoMtxRotateY(VuMtx *m, ZoAngle angle) {
    float c = Cos(angle), s = Sin(angle);
    for (int r = 0; r < 4; r++)
        Turn(m->m[r][0], m->m[r][2], c, s);
}
void ZoMtxRotateZ(VuMtx *m, ZoAngle angle) {
    float c = Cos(angle), s = Sin(angle);
    for (int r = 0; r < 4; r++)
        Turn(m->m[r][0], m->m[r][1], c, -s);
}

// Pre-rotations turn a pair of rows of the 3 x 3 part.
void ZoMtxPreRotateX(VuMtx *m, ZoAngle angle) {
    float c = Cos(angle), s = Sin(angle);
    for (int k = 0; k < 3; k++)
        Turn(m->m[1][k], m->m[2][k], c, s);
}
void ZoMtxPreRotateY(VuMtx *m, ZoAngle angle) {
    float c = Cos(angle), s = Sin(angle);
    for (int k = 0; k < 3; k++)
        Turn(m->m[0][k], m->m[2][k], c, -s);
}
void ZoMtxPreRotateZ(VuMtx *m, ZoAngle angle) {
    float c = Cos(angle), s = Sin(angle);
    for (int k = 0; k < 3; k++)
        Turn(m->m[0][k], m->m[1][k], c, s);
}

void ZoMtxNegateXZ(VuMtx *m) {
    for (int k = 0; k < 3; k++) {
        m->m[0][k] = -m->m[0][k];
        m->m[2][k] = -m->m[2][k];
    }
}

void ZoMtxAlignX(VuMtx *m, const ZoVec *dir) {
    AlignAxis(m, 0, dir);
}

void ZoMtxAlignY(VuMtx *m, const ZoVec *dir) {
    AlignAxis(m, 1, dir);
}

void ZoMtxAlignZ(VuMtx *m, const ZoVec *dir) {
    ZoVec d = *dir;
    ZoVec r0 = Row(m, 0), r1 = Row(m, 1), r2 = Row(m, 2);
    float len0 = std::sqrt(Dot(r0, r0));
    float len1 = std::sqrt(Dot(r1, r1));
    ZoVec z = Scale(d, std::sqrt(Dot(r2, r2) / Dot(d, d)));
    // Rebuild first the old axis that is further from parallel to the new Z.
    if (std::fabs(Dot(r1, z)) > 0.8660254f) {
        r1 = Scale(Normalised(Cross(z, r0)), len1);
        r0 = Scale(Normalised(Cross(r1, z)), len0);
    } else {
        r0 = Scale(Normalised(Cross(r1, z)), len0);
        r1 = Scale(Normalised(Cross(z, r0)), len1);
    }
    SetRow(m, 0, r0);
    SetRow(m, 1, r1);
    SetRow(m, 2, z);
}

void ZoMtxAimXAt(VuMtx *m, const ZoVec *target) {
    ZoVec d = Normalised(Sub(*target, Row(m, 3)));
    ZoMtxAlignX(m, &d);
}
void ZoMtxAimYAt(VuMtx *m, const ZoVec *target) {
    ZoVec d = Normalised(Sub(*target, Row(m, 3)));
    ZoMtxAlignY(m, &d);
}
void ZoMtxAimZAt(VuMtx *m, const ZoVec *target) {
    ZoVec d = Normalised(Sub(*target, Row(m, 3)));
    ZoMtxAlignZ(m, &d);
}
void ZoMtxAimXAway(VuMtx *m, const ZoVec *target) {
    ZoVec d = Normalised(Sub(Row(m, 3), *target));
    ZoMtxAlignX(m, &d);
}
void ZoMtxAimYAway(VuMtx *m, const ZoVec *target) {
    ZoVec d = Normalised(Sub(Row(m, 3), *target));
    ZoMtxAlignY(m, &d);
}
void ZoMtxAimZAway(VuMtx *m, const ZoVec *target) {
    ZoVec d = Normalised(Sub(Row(m, 3), *target));
    ZoMtxAlignZ(m, &d);
}

void ZoMtxLookAt(VuMtx *dst, const ZoVec *eye, const ZoVec *target, const ZoVec *up) {
    ZoVec e = *eye;
    ZoVec z = Normalised(Sub(*target, e));
    ZoVec x = Normalised(Cross(*up, z));
    ZoVec y = Normalised(Cross(z, x));
    VuMtx r;
    const ZoVec axes[3] = {x, y, z};
    for (int c = 0; c < 3; c++) {
        r.m[0][c] = axes[c].x;
        r.m[1][c] = axes[c].y;
        r.m[2][c] = axes[c].z;
        r.m[c][3] = 0.0f;
    }
    ZoVec n = V(-e.x, -e.y, -e.z);
    SetRow(&r, 3, V(Dot(n, x), Dot(n, y), Dot(n, z)));
    r.m[3][3] = 1.0f;
    *dst = r;
}

namespace {
void ProjectionFrom(float m00, float m11, float m22, float m32, float *fov, float *aspect,
                    float *nearZ, float *farZ) {
    float n = -m32 / m22;
    *nearZ = n;
    *farZ = m22 * n / (m22 - 1.0f);
    *aspect = m11 / m00;
    *fov = ZoAtan2(1.0f / m11, 1.0f) * 114.59155f;
}
} // namespace

void ZoMtxGetProjection(const VuMtx *m, float *fov, float *aspect, float *nearZ, float *farZ) {
    ProjectionFrom(m->m[0][0], m->m[1][1], m->m[2][2], m->m[3][2], fov, aspect, nearZ, farZ);
}

void ZoMtxGetProjectionSym(const VuMtx *m, float *fov, float *aspect, float *nearZ, float *farZ) {
    ProjectionFrom(m->m[0][0], m->m[1][1], (m->m[2][2] + 1.0f) * 0.5f, m->m[3][2] * 0.5f, fov,
                   aspect, nearZ, farZ);
}

float ZoMtxDistSq(const VuMtx *a, const VuMtx *b) {
    float sum = 0.0f;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            float d = a->m[r][c] - b->m[r][c];
            sum += d * d;
        }
    return sum;
}

namespace {
inline float Quantise(float f) {
    return zomath::BitsFloat(zomath::FloatBits(f) & ~0xFFu);
}
} // namespace

void ZoMtxFitQuantised(VuMtx *f, const VuMtx *m) {
    VuMtx target = *m;
    VuMtx q;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            q.m[r][c] = Quantise(target.m[r][c]);
    VuMtx fit = ZoMtxIdentityConst;
    float best = zomath::MAX_FLOAT;
    float step = 1.0f;
    for (int sweep = 0; sweep < 100; sweep++) {
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 3; c++)
                for (float delta : {step, -step}) {
                    float old = fit.m[r][c];
                    fit.m[r][c] = Quantise(old + delta);
                    VuMtx p;
                    ZoMtxMul4x4(&p, &fit, &q);
                    float err = ZoMtxDistSq(&p, &target);
                    if (err < best)
                        best = err;
                    else
                        fit.m[r][c] = old;
                }
        step *= 0.9f;
    }
    *f = fit;
}

void ZoQuatFromMtx(const VuMtx *mtx, ZoQuat *q) {
    const float(*m)[4] = mtx->m;
    float trace = m[0][0] + m[1][1] + m[2][2];
    float r[4];
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f);
        r[3] = s * 0.5f;
        s = 0.5f / s;
        r[0] = (m[1][2] - m[2][1]) * s;
        r[1] = (m[2][0] - m[0][2]) * s;
        r[2] = (m[0][1] - m[1][0]) * s;
    } else {
        static const int next[3] = {1, 2, 0};
        int i = 0;
        if (m[0][0] < m[1][1])
            i = 1;
        if (m[i][i] < m[2][2])
            i = 2;
        int j = next[i], k = next[j];
        float s = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f);
        r[i] = s * 0.5f;
        if (s != 0.0f)
            s = 0.5f / s;
        r[3] = (m[j][k] - m[k][j]) * s;
        r[j] = (m[i][j] + m[j][i]) * s;
        r[k] = (m[i][k] + m[k][i]) * s;
    }
    *q = ZoQuat{r[0], r[1], r[2], r[3]};
}

void ZoQuatToMtx(const ZoQuat *quat, VuMtx *m) {
    float x = quat->x, y = quat->y, z = quat->z, w = quat->w;
    VuMtx r = ZoMtxZeroConst;
    r.m[0][0] = w * w + x * x - y * y - z * z;
    r.m[0][1] = 2 * x * y + 2 * z * w;
    r.m[0][2] = 2 * x * z - 2 * y * w;
    r.m[1][0] = 2 * x * y - 2 * z * w;
    r.m[1][1] = w * w - x * x + y * y - z * z;
    r.m[1][2] = 2 * y * z + 2 * x * w;
    r.m[2][0] = 2 * x * z + 2 * y * w;
    r.m[2][1] = 2 * y * z - 2 * x * w;
    r.m[2][2] = w * w - x * x - y * y + z * z;
    r.m[3][3] = 1.0f;
    *m = r;
}

void ZoQuatSlerp(ZoQuat *dst, const ZoQuat *a, const ZoQuat *b, float t) {
    ZoQuat p = *a, q = *b;
    float c = p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
    if (c < 0.0f) {
        q = ZoQuat{-q.x, -q.y, -q.z, -q.w};
        c = -c;
    }
    float wa = 1.0f - t, wb = t;
    if (1.0f - c > 0.0f) {
        float angle = static_cast<float>(ZoAcosAngle(c));
        float s = Sin(static_cast<int>(angle)); // c < 1 keeps the angle above 3 units
        wa = Sin(static_cast<int>((1.0f - t) * angle)) / s;
        wb = Sin(static_cast<int>(t * angle)) / s;
    }
    *dst =
        ZoQuat{wa * p.x + wb * q.x, wa * p.y + wb * q.y, wa * p.z + wb * q.z, wa * p.w + wb * q.w};
}

void ZoQuatNormalise(ZoQuat *dst, const ZoQuat *q) {
    ZoQuat r = *q;
    float n = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
    if (n > 0.0f) {
        float len = std::sqrt(n);
        r = ZoQuat{r.x / len, r.y / len, r.z / len, r.w / len};
    }
    *dst = r;
}
