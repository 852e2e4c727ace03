// Triangles: the set-up of the specialised rows with exact edge stepping,
// and the general pipeline's.
#include "platform/gs/gs_raster_pipe.h"

namespace hw::raster {

namespace {

// A triangle edge in 1/16 pixel from (ax, ay), with the top-left bias.
struct TriEdge {
    int32_t dx, dy, ax, ay, bias; // 32 bits: a 64-bit field built of halves stalls its load
    double inv;                   // 1 / (16 |dy|)
};

// 1 / Q when ST's Q is one power of two at the three vertices (of an
// exponent whose reciprocal is normal), else 0.
float AffineRq(const Ctx &c, const GsVertex &a, const GsVertex &b, const GsVertex &d) {
    if (!c.tme || c.fst || a.q != b.q || a.q != d.q)
        return 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &a.q, 4);
    const uint32_t exp = (bits >> 23) & 0xFF;
    if ((bits & 0x807FFFFF) != 0 || exp < 2 || exp > 252)
        return 0.0f;
    return 1.0f / a.q;
}

// Plane gradients of the interpolants per pixel from the vertices' values
// and positions relative to the first (in pixels), inv = 1 / (x10 y20 -
// x20 y10): depth in double, the colour (col) and F, S, T, Q (rest) two at
// a time in the scalar arithmetic (float differences, double products), the
// channels left out 0.
__attribute__((always_inline)) inline void Gradients(const Attr &a0, const Attr &a1, const Attr &a2,
                                                     double x10, double y10, double x20, double y20,
                                                     double inv, bool col, bool rest, Attr &dx,
                                                     Attr &dy) {
    const double z1 = a1.z - a0.z, z2 = a2.z - a0.z;
    dx.z = (z1 * y20 - z2 * y10) * inv;
    dy.z = (z2 * x10 - z1 * x20) * inv;
    const __m128d vx10 = _mm_set1_pd(x10), vy10 = _mm_set1_pd(y10), vx20 = _mm_set1_pd(x20),
                  vy20 = _mm_set1_pd(y20), vinv = _mm_set1_pd(inv);
    float *ox = &dx.r, *oy = &dy.r;
    const float *p0 = &a0.r, *p1 = &a1.r, *p2 = &a2.r;
    for (int i = 0; i < 8; i += 4) {
        if (!(i ? rest : col)) {
            _mm_storeu_ps(ox + i, _mm_setzero_ps());
            _mm_storeu_ps(oy + i, _mm_setzero_ps());
            continue;
        }
        const __m128 b0 = _mm_loadu_ps(p0 + i);
        const __m128 d1 = _mm_sub_ps(_mm_loadu_ps(p1 + i), b0),
                     d2 = _mm_sub_ps(_mm_loadu_ps(p2 + i), b0);
        __m128 half[2][2];
        for (int h = 0; h < 2; h++) {
            const __m128d e1 = _mm_cvtps_pd(h ? _mm_movehl_ps(d1, d1) : d1),
                          e2 = _mm_cvtps_pd(h ? _mm_movehl_ps(d2, d2) : d2);
            const __m128d gx =
                _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(e1, vy20), _mm_mul_pd(e2, vy10)), vinv);
            const __m128d gy =
                _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(e2, vx10), _mm_mul_pd(e1, vx20)), vinv);
            half[h][0] = _mm_cvtpd_ps(gx);
            half[h][1] = _mm_cvtpd_ps(gy);
        }
        _mm_storeu_ps(ox + i, _mm_movelh_ps(half[0][0], half[1][0]));
        _mm_storeu_ps(oy + i, _mm_movelh_ps(half[0][1], half[1][1]));
    }
}

// The rows and columns of a triangle's bounding box within the scissor.
struct TriBox {
    int y0, y1, x0, x1;
};
inline int Min3(int32_t a, int32_t b, int32_t c) {
    return std::min(std::min(a, b), c);
}
inline int Max3(int32_t a, int32_t b, int32_t c) {
    return std::max(std::max(a, b), c);
}
inline TriBox BoxOf(const Ctx &c, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
    return {std::max(CeilDiv16(ymin), c.sy0), std::min(ymax >> 4, c.sy1),
            std::max(CeilDiv16(xmin), c.sx0), std::min(xmax >> 4, c.sx1)};
}

// The low 32 bits of each lane's product.
inline __m128i MulLow(__m128i a, __m128i b) {
    const __m128i even = _mm_mul_epu32(a, b),
                  odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// floor(n / d) of four lanes from the quotients (the two halves), with the
// remainders (nlow: n's low 32 bits). |n| < 2^35 and 16 <= d < 2^22 (or n
// 0 and d 1): a quotient not whole lies at least 1 / d from the nearest
// whole number, farther than its rounding, so its floor is the exact one.
inline void Floor4(__m128d lo, __m128d hi, __m128i nlow, __m128i d, __m128i &q, __m128i &r) {
    const __m128i qlo = _mm_cvttpd_epi32(lo), qhi = _mm_cvttpd_epi32(hi);
    // Truncated towards zero: one less where that rounded up.
    const __m128d alo = _mm_cmpgt_pd(_mm_cvtepi32_pd(qlo), lo),
                  ahi = _mm_cmpgt_pd(_mm_cvtepi32_pd(qhi), hi);
    q = _mm_add_epi32(_mm_unpacklo_epi64(qlo, qhi),
                      _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(alo), _mm_castpd_ps(ahi),
                                                      _MM_SHUFFLE(2, 0, 2, 0))));
    r = _mm_sub_epi32(nlow, MulLow(q, d));
}

// The edges of each lane (3: none) by the kinds of the three edges, two
// bits each (1 going up, 2 going down, 0 level).
struct EdgeLanes {
    alignas(16) int32_t none[4]; // all ones where no edge
    uint8_t sel[4];
};
constexpr std::array<EdgeLanes, 64> EdgeLanesTable() {
    std::array<EdgeLanes, 64> t{};
    for (uint32_t k = 0; k < 64; k++) {
        int nl = 0, nr = 2;
        EdgeLanes &e = t[k];
        for (int j = 0; j < 4; j++)
            e.sel[j] = 3;
        for (uint8_t i = 0; i < 3; i++) {
            const uint32_t kind = (k >> (2 * i)) & 3;
            if (kind == 1 && nl < 2)
                e.sel[nl++] = i;
            else if (kind == 2 && nr < 4)
                e.sel[nr++] = i;
        }
        for (int j = 0; j < 4; j++)
            e.none[j] = e.sel[j] == 3 ? -1 : 0;
    }
    return t;
}
constexpr std::array<EdgeLanes, 64> kEdgeLanes = EdgeLanesTable();

// The bands' row numbers are below 2048: BandQuot's multiply gives their
// exact quotients for every lane count.
constexpr bool BandQuotsExact() {
    for (uint32_t n = 2; n < kBandMagicN; n++)
        for (uint32_t x = 0; x < 2048; x++)
            if (((static_cast<uint64_t>(x) * kBandMagics[n]) >> 32) != x / n)
                return false;
    return true;
}
static_assert(BandQuotsExact());

// Rows from which the edges step to a band's first row at once: below
// them, a step a row is quicker than the two divisions.
constexpr int kStepAtOnce = 12;

// StepEdges k times over (1 <= k < 2048): the remainders r + k sr (below
// (k + 1) d < 2^33, exact in double) carry their quotient by d into the
// bounds, found from a division a lane (see Floor4: exact, the quotient
// below 2^12 and not whole by at least 1 / d); the bounds and remainders
// wrap in 32 bits as the steps do, and the remainder left lies in [0, d).
inline void StepEdgesBy(__m128i &p, __m128i &r, __m128i nsq, __m128i sr, __m128i d, int k) {
    const __m128i vk = _mm_set1_epi32(k);
    const __m128i ksr = MulLow(vk, sr);
    auto high = [](__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 2, 3, 2)); };
    const __m128d kd = _mm_set1_pd(k);
    auto sum = [&kd](__m128i r, __m128i sr) {
        return _mm_add_pd(_mm_cvtepi32_pd(r), _mm_mul_pd(kd, _mm_cvtepi32_pd(sr)));
    };
    const __m128d lo = _mm_div_pd(sum(r, sr), _mm_cvtepi32_pd(d)),
                  hi = _mm_div_pd(sum(high(r), high(sr)), _mm_cvtepi32_pd(high(d)));
    // Whole and not negative: truncation is the floor.
    const __m128i carry = _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
    p = _mm_sub_epi32(_mm_add_epi32(p, MulLow(vk, nsq)), carry);
    r = _mm_sub_epi32(_mm_add_epi32(r, ksr), MulLow(carry, d));
}

// A triangle's rows in the bands c draws: each band's rows in a call of
// span of their own, the edges stepped to the band's first row (the bounds
// are exact, so they are those a set-up at that row finds).
inline void SpanBands(const Ctx &c, TriRows &t, SpanFn span, const Attr &a0, const Attr &dx,
                      const Attr &dy, const Flat &flat) {
    if (c.bandN == 1) {
        span(c, t, a0, dx, dy, flat);
        return;
    }
    auto lanes = [](const int32_t *v) {
        return _mm_load_si128(reinterpret_cast<const __m128i *>(v));
    };
    __m128i p = lanes(t.nq), r = lanes(t.r);
    const __m128i nsq = lanes(t.nsq), sr = lanes(t.sr), d = lanes(t.d);
    const __m128i dm1 = _mm_sub_epi32(d, _mm_set1_epi32(1));
    int y = t.y0;
    ForBandRows(c, t.y0, t.y1 + 1, [&](int lo, int hi) {
        if (lo - y >= kStepAtOnce) {
            StepEdgesBy(p, r, nsq, sr, d, lo - y);
            y = lo;
        }
        for (; y < lo; y++)
            StepEdges(p, r, nsq, sr, d, dm1);
        _mm_store_si128(reinterpret_cast<__m128i *>(t.nq), p);
        _mm_store_si128(reinterpret_cast<__m128i *>(t.r), r);
        t.y0 = lo;
        t.y1 = hi - 1;
        span(c, t, a0, dx, dy, flat);
    });
}

// A triangle set up for the specialised spans, its vertices in kick order.
// The gradients do not depend on the winding (the same products either
// way, the differences and the area only change sign), so only the edges
// turn with it: a clockwise triangle's edges are the counter-clockwise
// one's reversed (dx, dy and k negated, k still taken from the kicked
// start). The sloped edges go to their lanes first and are set up four at
// a time: each bound starts as the general path's floor(k / (16 |dy|)) at
// the first row, from one division a lane (see Floor4). Level
// edges narrow the rows. Coordinates lie within 2^16 of the origin (the
// window space less its offset), so k is exact in double and the quotients
// stay within 32 bits; false outside that space (for the general path).
// kRest: the spans step F, S, T and Q (textured or fogged), else they read
// neither those nor the texture.
// A triangle's colour where it is flat: the last vertex's, for flat
// shading or where the three vertices agree.
inline Flat FlatOf(const GsPrimitive &p, const GsVertex &v0, const GsVertex &v1,
                   const GsVertex &v2) {
    const GsVertex &last = p.v[p.count - 1];
    return Flat{!gsf::kPrimIip.Get(p.env.prim) || OneColour(last, v0, v1, v2), last.r, last.g,
                last.b, last.a};
}

// The edges' stepping values and the box the rows walk, as both set-ups
// leave them (nq: the lanes' negated first quotients, an unused lane's
// already one that never binds).
__attribute__((always_inline)) inline void KeepRows(TriRows &rows, __m128i nq, __m128i r, __m128i d,
                                                    __m128i sq, __m128i sr, const TriBox &box,
                                                    const GsVertex &v0) {
    auto store = [](int32_t *out, __m128i v) {
        _mm_store_si128(reinterpret_cast<__m128i *>(out), v);
    };
    store(rows.nq, nq);
    store(rows.r, r);
    store(rows.d, d);
    store(rows.nsq, _mm_sub_epi32(_mm_setzero_si128(), sq));
    store(rows.sr, sr);
    rows.y0 = box.y0;
    rows.y1 = box.y1;
    rows.bx0 = box.x0;
    rows.bx1 = box.x1;
    rows.ox = v0.x / 16.0;
    rows.oy = v0.y / 16.0;
}

template <bool kRest>
__attribute__((always_inline)) inline bool SpanTriangleOf(const Ctx &c, const GsPrimitive &p,
                                                          const GsVertex &v0, const GsVertex &v1,
                                                          const GsVertex &v2, const SpanFn *spans) {
    // Edge i runs from vertex i to the next; the fourth is none (all 0).
    const int32_t vx[4] = {v0.x, v1.x, v2.x, 0}, vy[4] = {v0.y, v1.y, v2.y, 0};
    const int32_t ex[4] = {vx[1] - vx[0], vx[2] - vx[1], vx[0] - vx[2], 0};
    const int32_t ey[4] = {vy[1] - vy[0], vy[2] - vy[1], vy[0] - vy[2], 0};
    // Twice the signed area: exact in double.
    const double area = static_cast<double>(ex[0]) * -ey[2] - static_cast<double>(-ex[2]) * ey[0];
    if (area == 0)
        return true;
    const double inv = 1.0 / (area * (1.0 / 256)); // in pixels
    const int32_t xmin = Min3(vx[0], vx[1], vx[2]), xmax = Max3(vx[0], vx[1], vx[2]);
    const int32_t ymin = Min3(vy[0], vy[1], vy[2]), ymax = Max3(vy[0], vy[1], vy[2]);
    TriBox box = BoxOf(c, xmin, xmax, ymin, ymax);
    if (box.y0 > box.y1 || box.x0 > box.x1 || box.x1 < c.cx0 || box.x0 > c.cx1)
        return true;
    if ((xmin <= -65536) | (ymin <= -65536) | (xmax >= 65536) | (ymax >= 65536))
        return false;
    const int32_t cw = area < 0 ? -1 : 0; // every edge reversed
    // inside: dx (Y - ay) - dy (X - ax) + bias >= 0, bias -1 but on top
    // and left edges; a level edge's rows are those with k >= 0 (a top
    // edge's are the bounding box's already, a bottom edge's end a row
    // above it when it lies on one). Edges going up bound rows on the left.
    uint32_t kinds = 0;
    for (int i = 0; i < 3; i++) {
        const int32_t dx = (ex[i] ^ cw) - cw, dy = (ey[i] ^ cw) - cw;
        box.y1 = dy == 0 && dx < 0 ? std::min(box.y1, CeilDiv16(vy[i]) - 1) : box.y1;
        kinds |= static_cast<uint32_t>((dy < 0) | (dy > 0) << 1) << (2 * i);
    }
    if (box.y0 > box.y1)
        return true;
    // The lanes (left, left, right, right), an unused one from edge none.
    const EdgeLanes &el = kEdgeLanes[kinds];
    auto lanes = [&el](const int32_t *v) {
        return _mm_setr_epi32(v[el.sel[0]], v[el.sel[1]], v[el.sel[2]], v[el.sel[3]]);
    };
    const __m128i s = _mm_set1_epi32(cw);
    const __m128i dx = _mm_sub_epi32(_mm_xor_si128(lanes(ex), s), s),
                  dy = _mm_sub_epi32(_mm_xor_si128(lanes(ey), s), s), ax = lanes(vx);
    const __m128i ry = _mm_sub_epi32(_mm_set1_epi32(box.y0 * 16), lanes(vy));
    const __m128i neg = _mm_srai_epi32(dy, 31), bias = _mm_xor_si128(neg, _mm_set1_epi32(-1));
    __m128i d = _mm_slli_epi32(_mm_sub_epi32(_mm_xor_si128(dy, neg), neg), 4);
    d = _mm_sub_epi32(d, _mm_cmpeq_epi32(d, _mm_setzero_si128())); // 1 for none
    // k = dx (16 y0 - ay) + dy ax + bias: exact in double, its low 32 bits
    // for the remainder; the quotients' step from 16 dx.
    auto high = [](__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 2, 3, 2)); };
    auto kOf = [](__m128i dx, __m128i ry, __m128i dy, __m128i ax, __m128i bias) {
        return _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(dx), _mm_cvtepi32_pd(ry)),
                                     _mm_mul_pd(_mm_cvtepi32_pd(dy), _mm_cvtepi32_pd(ax))),
                          _mm_cvtepi32_pd(bias));
    };
    const __m128d klo = kOf(dx, ry, dy, ax, bias),
                  khi = kOf(high(dx), high(ry), high(dy), high(ax), high(bias));
    const __m128i klow = _mm_add_epi32(_mm_add_epi32(MulLow(dx, ry), MulLow(dy, ax)), bias);
    const __m128i dx16 = _mm_slli_epi32(dx, 4);
    const __m128d dlo = _mm_cvtepi32_pd(d), dhi = _mm_cvtepi32_pd(high(d));
    __m128i q, r, sq, sr;
    Floor4(_mm_div_pd(klo, dlo), _mm_div_pd(khi, dhi), klow, d, q, r);
    Floor4(_mm_div_pd(_mm_cvtepi32_pd(dx16), dlo), _mm_div_pd(_mm_cvtepi32_pd(high(dx16)), dhi),
           dx16, d, sq, sr);
    TriRows rows;
    // An unused lane never binds.
    const __m128i none = _mm_load_si128(reinterpret_cast<const __m128i *>(el.none));
    const __m128i nq = _mm_sub_epi32(_mm_setzero_si128(), q);
    KeepRows(
        rows,
        _mm_or_si128(_mm_andnot_si128(none, nq), _mm_and_si128(none, _mm_set1_epi32(-INT32_MAX))),
        r, d, sq, sr, box, v0);
    // Plane gradients of the interpolants, per pixel; the specialised spans
    // step the colour only Gouraud shaded, F, S, T and Q only textured or
    // fogged (kRest).
    constexpr bool rest = kRest;
    const Attr a0 = AttrOf(v0, c.fst, rest), a1 = AttrOf(v1, c.fst, rest),
               a2 = AttrOf(v2, c.fst, rest);
    Flat flat = FlatOf(p, v0, v1, v2);
    Attr gx, gy;
    Gradients(a0, a1, a2, ex[0] / 16.0, ey[0] / 16.0, -ex[2] / 16.0, -ey[2] / 16.0, inv, !flat.on,
              rest, gx, gy);
    flat.rq = kRest ? AffineRq(c, v0, v1, v2) : 0.0f;
    SpanBands(c, rows, spans[(flat.on ? 0 : 1) + (flat.rq != 0.0f ? 2 : 0)], a0, gx, gy, flat);
    return true;
}

// The set-up built for the base instruction set.
template <bool kRest>
bool SpanTriangleBase(const Ctx &c, const GsPrimitive &p, const GsVertex &v0, const GsVertex &v1,
                      const GsVertex &v2, const SpanFn *spans) {
    return SpanTriangleOf<kRest>(c, p, v0, v1, v2, spans);
}

// SpanTriangleOf for machines with AVX2: the same arithmetic a lane (no
// fused multiply-adds), the four edges' doubles in one register and their
// lanes picked by a permute, so far fewer instructions a triangle.

// The edges' lane picks of kEdgeLanes as permute indices (3: the zero lane),
// by the edges going up (bits 0-2) and down (bits 3-5).
struct EdgePicks {
    alignas(16) int32_t sel[4];
    alignas(16) int32_t none[4];
};
constexpr std::array<EdgePicks, 64> EdgePicksTable() {
    std::array<EdgePicks, 64> t{};
    for (uint32_t m = 0; m < 64; m++) {
        uint32_t kinds = 0;
        for (uint32_t i = 0; i < 3; i++)
            kinds |= ((m >> i & 1) | (m >> (i + 3) & 1) << 1) << (2 * i);
        for (int j = 0; j < 4; j++) {
            t[m].sel[j] = kEdgeLanes[kinds].sel[j];
            t[m].none[j] = kEdgeLanes[kinds].none[j];
        }
    }
    return t;
}
constexpr std::array<EdgePicks, 64> kEdgePicks = EdgePicksTable();

ZO_AVX2 inline __m128i PickLanes(__m128i v, __m128i sel) {
    return _mm_castps_si128(_mm_permutevar_ps(_mm_castsi128_ps(v), sel));
}

// Gradients of four channels from p0, p1, p2 (as Gradients, a lane).
ZO_AVX2 inline void Gradients4Wide(const float *p0, const float *p1, const float *p2, __m256d x10,
                                   __m256d y10, __m256d x20, __m256d y20, __m256d inv, float *ox,
                                   float *oy) {
    const __m128 b0 = _mm_loadu_ps(p0);
    const __m256d e1 = _mm256_cvtps_pd(_mm_sub_ps(_mm_loadu_ps(p1), b0)),
                  e2 = _mm256_cvtps_pd(_mm_sub_ps(_mm_loadu_ps(p2), b0));
    _mm_storeu_ps(ox, _mm256_cvtpd_ps(_mm256_mul_pd(
                          _mm256_sub_pd(_mm256_mul_pd(e1, y20), _mm256_mul_pd(e2, y10)), inv)));
    _mm_storeu_ps(oy, _mm256_cvtpd_ps(_mm256_mul_pd(
                          _mm256_sub_pd(_mm256_mul_pd(e2, x10), _mm256_mul_pd(e1, x20)), inv)));
}

// floor(n / d) a lane (see Floor4: the quotient's floor is the exact one)
// and the remainder (nlow: n's low 32 bits).
ZO_AVX2 inline void FloorWide(__m256d n, __m256d d, __m128i nlow, __m128i di, __m128i &q,
                              __m128i &r) {
    q = _mm256_cvttpd_epi32(_mm256_floor_pd(_mm256_div_pd(n, d)));
    r = _mm_sub_epi32(nlow, _mm_mullo_epi32(q, di));
}

template <bool kRest>
ZO_AVX2 bool SpanTriangleAvx2(const Ctx &c, const GsPrimitive &p, const GsVertex &v0,
                              const GsVertex &v1, const GsVertex &v2, const SpanFn *spans) {
    // Edge i runs from vertex i to the next; the fourth is none (the first
    // vertex again: no edge, and one more lane for the bounds).
    const __m128i vx = _mm_setr_epi32(v0.x, v1.x, v2.x, v0.x),
                  vy = _mm_setr_epi32(v0.y, v1.y, v2.y, v0.y);
    auto next = [](__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 0, 2, 1)); };
    const __m128i ex = _mm_sub_epi32(next(vx), vx), ey = _mm_sub_epi32(next(vy), vy);
    const int32_t ex0 = v1.x - v0.x, ey0 = v1.y - v0.y, ex2 = v0.x - v2.x, ey2 = v0.y - v2.y;
    // Twice the signed area: exact in double.
    const double area = static_cast<double>(ex0) * -ey2 - static_cast<double>(-ex2) * ey0;
    if (area == 0)
        return true;
    const double inv = 1.0 / (area * (1.0 / 256)); // in pixels
    // BoxOf on two lanes: the least and greatest x and y (of x0 y0 x1 y1
    // against x2 y2 x0 y0, then the pairs swapped).
    const __m128i xy01 = _mm_unpacklo_epi32(vx, vy), xy20 = _mm_unpackhi_epi32(vx, vy);
    __m128i mn = _mm_min_epi32(xy01, xy20), mx = _mm_max_epi32(xy01, xy20);
    mn = _mm_min_epi32(mn, _mm_shuffle_epi32(mn, _MM_SHUFFLE(1, 0, 3, 2)));
    mx = _mm_max_epi32(mx, _mm_shuffle_epi32(mx, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128i scissor = _mm_shuffle_epi32(
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(&c.sx0)), _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i bounds = _mm_unpacklo_epi64(
        _mm_srai_epi32(_mm_add_epi32(mn, _mm_set1_epi32(15)), 4), _mm_srai_epi32(mx, 4));
    // x0 y0 x1 y1
    const __m128i bv =
        _mm_blend_epi32(_mm_max_epi32(bounds, scissor), _mm_min_epi32(bounds, scissor), 0xC);
    TriBox box{_mm_extract_epi32(bv, 1), _mm_extract_epi32(bv, 3), _mm_cvtsi128_si32(bv),
               _mm_extract_epi32(bv, 2)};
    if ((_mm_movemask_ps(_mm_castsi128_ps(
             _mm_cmpgt_epi32(bv, _mm_shuffle_epi32(bv, _MM_SHUFFLE(1, 0, 3, 2))))) &
         3) != 0 ||
        box.x1 < c.cx0 || box.x0 > c.cx1)
        return true;
    if ((_mm_movemask_ps(
             _mm_castsi128_ps(_mm_or_si128(_mm_cmpgt_epi32(_mm_set1_epi32(-65536 + 1), mn),
                                           _mm_cmpgt_epi32(mx, _mm_set1_epi32(65535))))) &
         3) != 0)
        return false;
    const __m128i s = _mm_set1_epi32(area < 0 ? -1 : 0); // every edge reversed
    const __m128i sdx = _mm_sub_epi32(_mm_xor_si128(ex, s), s),
                  sdy = _mm_sub_epi32(_mm_xor_si128(ey, s), s);
    // As SpanTriangleOf: a level edge going left ends the rows a row above
    // its own when it lies on one.
    const __m128i zero = _mm_setzero_si128();
    const __m128i level = _mm_and_si128(_mm_cmpeq_epi32(sdy, zero), _mm_cmpgt_epi32(zero, sdx));
    __m128i ends =
        _mm_sub_epi32(_mm_srai_epi32(_mm_add_epi32(vy, _mm_set1_epi32(15)), 4), _mm_set1_epi32(1));
    ends = _mm_or_si128(_mm_and_si128(level, ends),
                        _mm_andnot_si128(level, _mm_set1_epi32(INT32_MAX)));
    ends = _mm_min_epi32(ends, _mm_shuffle_epi32(ends, _MM_SHUFFLE(1, 0, 3, 2)));
    ends = _mm_min_epi32(ends, _mm_shuffle_epi32(ends, _MM_SHUFFLE(2, 3, 0, 1)));
    box.y1 = std::min(box.y1, _mm_cvtsi128_si32(ends));
    if (box.y0 > box.y1)
        return true;
    // The lanes (left, left, right, right), an unused one from edge none
    // (the fourth lane).
    const unsigned up = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(zero, sdy))) & 7,
                   down = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(sdy, zero))) & 7;
    const EdgePicks &el = kEdgePicks[up | down << 3];
    const __m128i sel = _mm_load_si128(reinterpret_cast<const __m128i *>(el.sel));
    const __m128i dx = PickLanes(sdx, sel), dy = PickLanes(sdy, sel), ax = PickLanes(vx, sel);
    const __m128i ry = _mm_sub_epi32(_mm_set1_epi32(box.y0 * 16), PickLanes(vy, sel));
    const __m128i neg = _mm_srai_epi32(dy, 31), bias = _mm_xor_si128(neg, _mm_set1_epi32(-1));
    __m128i d = _mm_slli_epi32(_mm_abs_epi32(dy), 4);
    d = _mm_sub_epi32(d, _mm_cmpeq_epi32(d, zero)); // 1 for none
    // k = dx (16 y0 - ay) + dy ax + bias: exact in double, its low 32 bits
    // for the remainder; the quotients' step from 16 dx.
    const __m256d k =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(dx), _mm256_cvtepi32_pd(ry)),
                                    _mm256_mul_pd(_mm256_cvtepi32_pd(dy), _mm256_cvtepi32_pd(ax))),
                      _mm256_cvtepi32_pd(bias));
    const __m128i klow =
        _mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(dx, ry), _mm_mullo_epi32(dy, ax)), bias);
    const __m128i dx16 = _mm_slli_epi32(dx, 4);
    const __m256d dd = _mm256_cvtepi32_pd(d);
    __m128i q, r, sq, sr;
    FloorWide(k, dd, klow, d, q, r);
    FloorWide(_mm256_cvtepi32_pd(dx16), dd, dx16, d, sq, sr);
    TriRows rows;
    // An unused lane never binds.
    const __m128i none = _mm_load_si128(reinterpret_cast<const __m128i *>(el.none));
    const __m128i nq = _mm_sub_epi32(zero, q);
    KeepRows(rows, _mm_blendv_epi8(nq, _mm_set1_epi32(-INT32_MAX), none), r, d, sq, sr, box, v0);
    // The gradients as SpanTriangleOf finds them, those the spans use.
    constexpr bool rest = kRest;
    const Attr a0 = AttrOf(v0, c.fst, rest), a1 = AttrOf(v1, c.fst, rest),
               a2 = AttrOf(v2, c.fst, rest);
    Flat flat = FlatOf(p, v0, v1, v2);
    const double x10 = ex0 / 16.0, y10 = ey0 / 16.0, x20 = -ex2 / 16.0, y20 = -ey2 / 16.0;
    Attr gx, gy;
    const double z1 = a1.z - a0.z, z2 = a2.z - a0.z;
    gx.z = (z1 * y20 - z2 * y10) * inv;
    gy.z = (z2 * x10 - z1 * x20) * inv;
    const __m256d wx10 = _mm256_set1_pd(x10), wy10 = _mm256_set1_pd(y10),
                  wx20 = _mm256_set1_pd(x20), wy20 = _mm256_set1_pd(y20),
                  winv = _mm256_set1_pd(inv);
    if (flat.on)
        _mm_storeu_ps(&gx.r, _mm_setzero_ps()), _mm_storeu_ps(&gy.r, _mm_setzero_ps());
    else
        Gradients4Wide(&a0.r, &a1.r, &a2.r, wx10, wy10, wx20, wy20, winv, &gx.r, &gy.r);
    if (rest)
        Gradients4Wide(&a0.f, &a1.f, &a2.f, wx10, wy10, wx20, wy20, winv, &gx.f, &gy.f);
    else
        _mm_storeu_ps(&gx.f, _mm_setzero_ps()), _mm_storeu_ps(&gy.f, _mm_setzero_ps());
    flat.rq = kRest ? AffineRq(c, v0, v1, v2) : 0.0f;
    SpanBands(c, rows, spans[(flat.on ? 0 : 1) + (flat.rq != 0.0f ? 2 : 0)], a0, gx, gy, flat);
    return true;
}
} // namespace

bool HasAvx2() {
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}

// rest: as kRest above, for the state's spans.
TriSetupFn TriSetupOf(bool baseOnly, bool rest) {
    if (HasAvx2() && !baseOnly)
        return rest ? SpanTriangleAvx2<true> : SpanTriangleAvx2<false>;
    return rest ? SpanTriangleBase<true> : SpanTriangleBase<false>;
}

// A triangle through the general pipeline.
void DrawTriangle(const Ctx &c, const GsPrimitive &p, const GsVertex &v0, const GsVertex &v1in,
                  const GsVertex &v2in) {
    const GsVertex *v1 = &v1in, *v2 = &v2in;
    // Twice the signed area: exact in double.
    const double area = static_cast<double>(v1->x - v0.x) * (v2->y - v0.y) -
                        static_cast<double>(v2->x - v0.x) * (v1->y - v0.y);
    if (area == 0)
        return;
    if (area < 0)
        std::swap(v1, v2);
    const GsVertex *vs[3] = {&v0, v1, v2};
    const TriBox box = BoxOf(c, Min3(v0.x, v1->x, v2->x), Max3(v0.x, v1->x, v2->x),
                             Min3(v0.y, v1->y, v2->y), Max3(v0.y, v1->y, v2->y));
    const int y0 = box.y0, y1 = box.y1, bx0 = box.x0, bx1 = box.x1;
    if (y0 > y1 || bx0 > bx1)
        return;
    // Plane gradients of the interpolants, per pixel.
    const Attr a0 = AttrOf(v0, c.fst), a1 = AttrOf(*v1, c.fst), a2 = AttrOf(*v2, c.fst);
    const GsVertex &last = p.v[p.count - 1];
    const Flat flat{!gsf::kPrimIip.Get(p.env.prim), last.r, last.g, last.b, last.a};
    const double x10 = (v1->x - v0.x) / 16.0, y10 = (v1->y - v0.y) / 16.0;
    const double x20 = (v2->x - v0.x) / 16.0, y20 = (v2->y - v0.y) / 16.0;
    Attr dx, dy;
    Gradients(a0, a1, a2, x10, y10, x20, y20, 1.0 / (x10 * y20 - x20 * y10), true, true, dx, dy);
    TriEdge e[3];
    for (int i = 0; i < 3; i++) {
        const GsVertex &a = *vs[i], &b = *vs[(i + 1) % 3];
        e[i].dx = b.x - a.x;
        e[i].dy = b.y - a.y;
        e[i].ax = a.x;
        e[i].ay = a.y;
        // Top and left edges own their pixels.
        e[i].bias = (e[i].dy < 0 || (e[i].dy == 0 && e[i].dx > 0)) ? 0 : -1;
    }
    // inside: dx * (Y - ay) - dy * (X - ax) + bias >= 0 with X = 16 x, that
    // is dy * 16 x <= k; k steps by 16 dx a row.
    int64_t ks[3];
    for (int i = 0; i < 3; i++)
        ks[i] = static_cast<int64_t>(e[i].dx) * (static_cast<int64_t>(y0) * 16 - e[i].ay) +
                static_cast<int64_t>(e[i].dy) * e[i].ax + e[i].bias;
    for (TriEdge &g : e)
        g.inv = g.dy ? 1.0 / (16.0 * static_cast<double>(std::abs(g.dy))) : 0.0;
    for (int y = y0; y <= y1; y++) {
        int64_t k3[3] = {ks[0], ks[1], ks[2]};
        for (int i = 0; i < 3; i++)
            ks[i] += e[i].dx * 16;
        int64_t lo = bx0, hi = bx1;
        for (int i = 0; i < 3; i++) {
            const TriEdge &g = e[i];
            const int64_t k = k3[i];
            if (g.dy < 0)
                lo = std::max(lo, CeilQuot(-k, -g.dy * 16, g.inv));
            else if (g.dy > 0)
                hi = std::min(hi, FloorQuot(k, g.dy * 16, g.inv));
            else if (k < 0)
                hi = lo - 1;
        }
        if (RowMasked(c, y))
            continue;
        if (lo > hi)
            continue;
        const double px = static_cast<double>(lo) - v0.x / 16.0,
                     py = static_cast<double>(y) - v0.y / 16.0;
        Attr at = a0;
        Add(at, Scaled(dx, px));
        Add(at, Scaled(dy, py));
        int from = static_cast<int>(lo), to = static_cast<int>(hi);
        if (InColumns(c, from, to, at, dx))
            Span(c, y, from, to, at, dx, flat);
    }
}

} // namespace hw::raster
