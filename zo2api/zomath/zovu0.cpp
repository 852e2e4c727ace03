// The vector-unit routines as host code on SSE registers: a matrix is four
// row registers, a row-vector product one multiply and three multiply-adds
// in the same order as the portable routines (no fused operations), so the
// twins agree bit for bit except where the unit takes a reciprocal.
#include "zovu0.h"
#include "zovu0_local.h"

#include <cmath>
#include <xmmintrin.h>

#include "zomath_local.h"

// Transforms, scales, inverts and blends matrices and vectors with row vectors on the left and the
// translation in row 3. The public routines mostly load into registers, call a few shared helpers
// and store at the end. The helpers differ in how they treat w: Mul4 uses the vector's own, Point
// takes it as 1, and Mul3 leaves it out. The one piece of lasting state is the depth factor, read
// by ZoTriDepthListVU0.
ZoVu0State zovu0;
float &ZoDepthFactor = zovu0.depthFactor;

void ZoVu0StateReset() {
    zovu0 = ZoVu0State{};
}

namespace {

struct Rows {
    __m128 r[4];
};

inline Rows Load(const VuMtx *m) {
    // The aligned loads need the matrix on a 16-byte boundary. The rows are copies, so a caller
    // may store over the matrix it loaded.
    return Rows{
        {_mm_load_ps(m->m[0]), _mm_load_ps(m->m[1]), _mm_load_ps(m->m[2]), _mm_load_ps(m->m[3])}};
}

inline void Store(VuMtx *m, const Rows &r) {
    for (int i = 0; i < 4; i++)
        _mm_store_ps(m->m[i], r.r[i]);
}

inline __m128 Splat(__m128 v, int i) {
    // The shuffle takes its pattern as a compile-time constant, so a variable i needs a case for
    // each lane.
    switch (i) {
    case 0:
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    case 1:
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    case 2:
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    default:
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
    }
}

// v x M over all four rows.
inline __m128 Mul4(__m128 v, const Rows &m) {
    // Float addition is not associative, so regrouping these sums would change the last bits.
    __m128 acc = _mm_mul_ps(Splat(v, 0), m.r[0]);
    acc = _mm_add_ps(acc, _mm_mul_ps(Splat(v, 1), m.r[1]));
    acc = _mm_add_ps(acc, _mm_mul_ps(Splat(v, 2), m.r[2]));
    return _mm_add_ps(acc, _mm_mul_ps(Splat(v, 3), m.r[3]));
}

// v.xyz x M3.
inline __m128 Mul3(__m128 v, const Rows &m) {
    __m128 acc = _mm_mul_ps(Splat(v, 0), m.r[0]);
    acc = _mm_add_ps(acc, _mm_mul_ps(Splat(v, 1), m.r[1]));
    return _mm_add_ps(acc, _mm_mul_ps(Splat(v, 2), m.r[2]));
}

// (v.xyz, 1) x M: the 1 is the constant register's, not the argument's w.
inline __m128 Point(__m128 v, const Rows &m) {
    return _mm_add_ps(Mul3(v, m), m.r[3]);
}

inline __m128 LoadVec(const ZoVec *v) {
    // The arguments run from the highest lane down, so x lands in lane 0. Reading three floats
    // singly asks no 16-byte alignment of ZoVec.
    return _mm_set_ps(0.0f, v->z, v->y, v->x);
}

inline void StoreVec(ZoVec *dst, __m128 v) {
    // Going through a buffer keeps the fourth lane from being written past z.
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    dst->x = f[0];
    dst->y = f[1];
    dst->z = f[2];
}

inline __m128 XyzMask() {
    return _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
}

// x, y, z of xyz with the w of w.
inline __m128 WithW(__m128 xyz, __m128 w) {
    return _mm_or_ps(_mm_and_ps(xyz, XyzMask()), _mm_andnot_ps(XyzMask(), w));
}

// The transposed 3 x 3 part, with w columns 0.
inline Rows Transpose3(const Rows &m) {
    Rows t = m;
    // Clearing row 3 first is what leaves zeros in the w column. Afterwards row 3 holds the old w
    // column, which Mul3 does not read.
    t.r[3] = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(t.r[0], t.r[1], t.r[2], t.r[3]);
    return t;
}

// ((v - row 3) . row 0, . row 1, . row 2).
inline __m128 InvTransform(__m128 v, const Rows &m) {
    // The transpose undoes the 3 x 3 part only when its rows are unit length and at right angles;
    // a scaled matrix is not inverted by this.
    return Mul3(_mm_sub_ps(v, m.r[3]), Transpose3(m));
}

} // namespace

void ZoMtxScaleVU0(VuMtx *m, const ZoVec *v) {
    Rows r = Load(m);
    __m128 s = _mm_set_ps(1.0f, v->z, v->y, v->x);
    // Scaling the columns applies the scale after m, so the translation in row 3 is scaled too.
    for (__m128 &row : r.r)
        row = _mm_mul_ps(row, s);
    Store(m, r);
}

void ZoMtxPreScaleVU0(VuMtx *m, const ZoVec *v) {
    Rows r = Load(m);
    const float s[3] = {v->x, v->y, v->z};
    // Scaling whole rows applies the scale before m; the translation stays as it was.
    for (int i = 0; i < 3; i++)
        r.r[i] = _mm_mul_ps(r.r[i], _mm_set_ps(1.0f, s[i], s[i], s[i]));
    Store(m, r);
}

void ZoMtxScaleRotScalarVU0(VuMtx *m, float s) {
    Rows r = Load(m);
    __m128 k = _mm_set_ps(1.0f, s, s, s);
    for (int i = 0; i < 3; i++)
        r.r[i] = _mm_mul_ps(r.r[i], k);
    Store(m, r);
}

void ZoMtxInvRigidVU0(VuMtx *dst, const VuMtx *src) {
    Rows s = Load(src);
    Rows t = Transpose3(s);
    // The inverse translation is -T times the transposed rotation. With no rotation, (1, 2, 3)
    // becomes (-1, -2, -3).
    __m128 negT = _mm_sub_ps(_mm_setzero_ps(), s.r[3]);
    __m128 trans = Mul3(negT, t);
    // The w column of rows 0..2 carries src's; row 3 ends in 1.
    for (int i = 0; i < 3; i++)
        t.r[i] = WithW(t.r[i], s.r[i]);
    t.r[3] = WithW(trans, _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f));
    Store(dst, t);
}

void ZoMtxFromAnglesXYZVU0(VuMtx *dst, const int angles[3]) {
    ZoMtxFromAnglesXYZ(dst, angles);
}

void ZoMtxMulVU0(VuMtx *dst, const VuMtx *a, const VuMtx *b) {
    Rows q = Load(b);
    __m128 r[4];
    // Each element of a is broadcast straight from memory: faster than
    // loading its row and shuffling.
    for (int i = 0; i < 4; i++) {
        const float *row = a->m[i];
        __m128 acc = _mm_mul_ps(_mm_set1_ps(row[0]), q.r[0]);
        acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(row[1]), q.r[1]));
        acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(row[2]), q.r[2]));
        r[i] = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(row[3]), q.r[3]));
    }
    // Stored after the last read of a, and b is already in registers, so dst may be either of
    // them.
    for (int i = 0; i < 4; i++)
        _mm_store_ps(dst->m[i], r[i]);
}

void ZoMtxMulArrayVU0(VuMtx *dst, const VuMtx *a, const VuMtx *b, int n) {
    // dst may be the same array as a or b. If it overlaps one shifted by an element, a finished
    // product is read as a later input.
    for (int i = 0; i < n; i++)
        ZoMtxMulVU0(&dst[i], &a[i], &b[i]);
}

void ZoMtxMulRotVU0(VuMtx *dst, const VuMtx *a, const VuMtx *b) {
    Rows p = Load(a), q = Load(b);
    Rows r;
    // The translations of both matrices are dropped: the w column is cleared and row 3 becomes 0,
    // 0, 0, 1.
    for (int i = 0; i < 3; i++)
        r.r[i] = _mm_and_ps(Mul3(p.r[i], q), XyzMask());
    r.r[3] = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
    Store(dst, r);
}

void ZoVecMtxTransformVU0(ZoVec *dst, const ZoVec *v, const VuMtx *m) {
    StoreVec(dst, Point(LoadVec(v), Load(m)));
}

void ZoVec4MtxTransformProjectVU0(VuVec *dst, const VuVec *v, const VuMtx *m) {
    __m128 p = Point(_mm_load_ps(&v->x), Load(m));
    __m128 w = Splat(p, 3);
    // A transformed point (2, 4, 6, 2) gives q = 0.5 and is stored as (1, 2, 3, 2). w is not
    // tested for 0.
    __m128 q = _mm_div_ps(_mm_set1_ps(1.0f), w);
    // The fourth component keeps the undivided w.
    _mm_store_ps(&dst->x, WithW(_mm_mul_ps(p, q), p));
}

void ZoVecMtxInvTransformVU0(ZoVec *dst, const ZoVec *v, const VuMtx *m) {
    StoreVec(dst, InvTransform(LoadVec(v), Load(m)));
}

int ZoVecMtxClipCode(const ZoVec *v, const VuMtx *m) {
    alignas(16) float p[4];
    _mm_store_ps(p, Point(LoadVec(v), Load(m)));
    // Bits 0 and 1 mark x above w and below -w, bits 2 and 3 do so for y, 4 and 5 for z. (3, 0,
    // -5) with w = 2 gives 1 + 32 = 33; a value equal to the limit counts as inside.
    float w = std::fabs(p[3]);
    int code = 0;
    for (int i = 0; i < 3; i++) {
        if (p[i] > w)
            code |= 1 << (2 * i);
        if (p[i] < -w)
            code |= 2 << (2 * i);
    }
    return code;
}

void ZoVecMtxRotateVU0(ZoVec *dst, const ZoVec *v, const VuMtx *m) {
    StoreVec(dst, Mul3(LoadVec(v), Load(m)));
}

void ZoVecNormaliseVU0(ZoVec *dst, const ZoVec *v) {
    __m128 a = LoadVec(v);
    __m128 sq = _mm_mul_ps(a, a);
    alignas(16) float f[4];
    _mm_store_ps(f, sq);
    // The vector must not be zero: q would be infinite and the components NaN.
    float q = 1.0f / std::sqrt(f[0] + f[1] + f[2]);
    StoreVec(dst, _mm_mul_ps(a, _mm_set1_ps(q)));
}

void ZoVecLerpVU0(ZoVec *dst, const ZoVec *a, const ZoVec *b, float t) {
    // t is the weight of a, so t = 1 gives a and t = 0 gives b.
    __m128 r = _mm_add_ps(_mm_mul_ps(LoadVec(a), _mm_set1_ps(t)),
                          _mm_mul_ps(LoadVec(b), _mm_set1_ps(1.0f - t)));
    StoreVec(dst, r);
}

void ZoVecToIntVU0(int dst[3], const ZoVec *v) {
    alignas(16) int32_t r[4];
    // Conversion truncates towards zero, so -1.7 gives -1; a value that does not fit gives the
    // lowest int.
    _mm_store_si128(reinterpret_cast<__m128i *>(r), _mm_cvttps_epi32(LoadVec(v)));
    dst[0] = r[0];
    dst[1] = r[1];
    dst[2] = r[2];
}

void ZoVec4MtxTransformVU0(VuVec *dst, const VuVec *v, const VuMtx *m) {
    _mm_store_ps(&dst->x, Mul4(_mm_load_ps(&v->x), Load(m)));
}

void ZoVec4MtxInvTransformVU0(VuVec *dst, const VuVec *v, const VuMtx *m) {
    __m128 a = _mm_load_ps(&v->x);
    // The inverse covers x, y and z; w is copied from v.
    _mm_store_ps(&dst->x, WithW(InvTransform(a, Load(m)), a));
}

void ZoVec4MtxRotateVU0(VuVec *dst, const VuVec *v, const VuMtx *m) {
    __m128 a = _mm_load_ps(&v->x);
    _mm_store_ps(&dst->x, WithW(Mul3(a, Load(m)), a));
}

void ZoVec4LerpVU0(VuVec *dst, const VuVec *a, const VuVec *b, const float *t) {
    // Same weighting as ZoVecLerpVU0, with w blended as well.
    __m128 r = _mm_add_ps(_mm_mul_ps(_mm_load_ps(&a->x), _mm_set1_ps(*t)),
                          _mm_mul_ps(_mm_load_ps(&b->x), _mm_set1_ps(1.0f - *t)));
    _mm_store_ps(&dst->x, r);
}

void ZoVec4ScaleVU0(VuVec *dst, const VuVec *v, float s) {
    _mm_store_ps(&dst->x, _mm_mul_ps(_mm_load_ps(&v->x), _mm_set1_ps(s)));
}

void ZoVec4ScaleXYZVU0(VuVec *dst, const VuVec *v, float s) {
    _mm_store_ps(&dst->x, _mm_mul_ps(_mm_load_ps(&v->x), _mm_set_ps(1.0f, s, s, s)));
}

float ZoTriDepthListVU0(float *lastDepth, const VuVec *lastRecord, const VuMtx *m, int n) {
    constexpr int RECORD_QWORDS = 10;
    Rows r = Load(m);
    float min = zomath::MAX_FLOAT;
    const VuVec *rec = lastRecord;
    float *depth = lastDepth;
    // Walks both arrays from their last element to the front, so depths line up with records. With
    // n = 0 nothing is written and MAX_FLOAT comes back.
    for (int i = 0; i < n; i++, rec -= RECORD_QWORDS, depth--) {
        alignas(16) float z0[4], z1[4], z2[4];
        _mm_store_ps(z0, Point(_mm_load_ps(&rec[1].x), r));
        _mm_store_ps(z1, Point(_mm_load_ps(&rec[4].x), r));
        _mm_store_ps(z2, Point(_mm_load_ps(&rec[7].x), r));
        // With the starting factor of 3, transformed z values of 1, 2 and 3 give 18.
        float d = (z0[2] + z1[2] + z2[2]) * ZoDepthFactor;
        *depth = d;
        if (d < min)
            min = d;
    }
    return min;
}
