// The specialised rows of untextured depth-tested triangles: without fog
// the plain spans (both buffers' addresses from the page arrangement's bits
// where the tables allow), with fog the general depth span.
#include "platform/gs/gs_raster_local.h"

namespace hw::raster {

namespace {

// The untextured depth-tested span without fog: DepthSpan's steps for it,
// with the row's addresses and registers held apart from the stores.
template <bool kGouraud, DepthTest kTest, bool kZWrite, bool kZ24>
__attribute__((always_inline)) inline void PlainDepthSpan(const Ctx &c, int y, int x0, int x1,
                                                          const Attr &start, const Attr &dx,
                                                          const Flat &flat) {
    uint32_t *const w = c.words;
    const uint16_t *const ft = c.ftbl, *const zt = c.ztbl;
    const uint32_t frow = RowPart32(ft, c.fbp, c.fbw, static_cast<uint32_t>(y)) - ft[0];
    const uint32_t zrow = RowPart32(zt, c.zbp, c.fbw, static_cast<uint32_t>(y)) - zt[0];
    const uint32_t fba = c.fba ? 0x80000000u : 0, zmax = c.zmax, keep = c.fkeep;
    const uint32_t flatv = FlatColour(flat) | fba;
    __m128 col = _mm_loadu_ps(&start.r);
    const __m128 dcol = _mm_loadu_ps(&dx.r);
    double z = start.z;
    const double dz = dx.z;
    for (int x = x0; x <= x1; x++) {
        const uint32_t d = std::min(ToDepth(z), zmax);
        const uint32_t xi = static_cast<uint32_t>(x), cx = (xi >> 6) * 2048;
        const uint32_t za = (zrow + cx + zt[xi & 63]) & 0xFFFFF;
        if (DepthPasses<kTest>(d, w[za], zmax)) {
            const uint32_t v = kGouraud ? PackColour(col) | fba : flatv;
            if (kZWrite)
                w[za] = kZ24 ? ((w[za] & 0xFF000000) | d) : d;
            StoreKept(w[(frow + cx + ft[xi & 63]) & 0xFFFFF], v, keep);
        }
        z += dz;
        if (kGouraud)
            col = _mm_add_ps(col, dcol);
    }
}

// min(ToDepth(z), kZMax) in a buffer of 24 or 32 bits, as DepthUpTo2 has
// it: z clamped to [0, kZMax] first (NaN to 0).
template <uint32_t kZMax> inline uint32_t DepthUpTo(double z) {
    const __m128d v = _mm_min_sd(_mm_max_sd(_mm_set_sd(z), _mm_setzero_pd()),
                                 _mm_set_sd(static_cast<double>(kZMax)));
    if (kZMax < 0x80000000u || _mm_comilt_sd(v, _mm_set_sd(2147483648.0)))
        return static_cast<uint32_t>(_mm_cvttsd_si32(v));
    return static_cast<uint32_t>(_mm_cvttsd_si32(_mm_sub_sd(v, _mm_set_sd(2147483648.0)))) +
           0x80000000u;
}

// What the plain depth rows read of the state, taken once a triangle (as
// far as the compiler knows, the stores could change the state).
struct PlainRegs {
    uint32_t *w;
    const uint16_t *ft;
    uint32_t fk; // the frame table's entry 0
    uint32_t fbw, keep, flatv;
    __m128i fzk;  // it with the depth table's (in the depth lane)
    __m128i base; // the depth and frame buffers' bases in words
    __m128i fba;
};

// PlainDepthSpan with both tables the arrangement PageBits32 gives: a row's
// offset in that arrangement (the frame's less its entry 0) steps along x,
// y's bits (kYBits) kept set so that the add carries over them (as StepX);
// the depth and frame addresses (two lanes) are then the offset with y's
// bits and each table's entry 0 put back, plus the base, as Addr32x4 has
// it. kKeep: the frame has a write mask.
template <bool kGouraud, DepthTest kTest, bool kZWrite, bool kZ24, bool kKeep>
__attribute__((always_inline)) inline void PlainBitsSpan(const PlainRegs &g, int y, int x0, int x1,
                                                         const Attr &start, __m128 dcol,
                                                         double dz) {
    constexpr uint32_t kZMax = kZ24 ? 0xFFFFFF : 0xFFFFFFFF;
    const auto uy = static_cast<uint32_t>(y), ux = static_cast<uint32_t>(x0);
    const uint32_t in = (uy & 31) << 6;
    // Offset of (x0, y), y's bits set; then what turns it into each address.
    const uint32_t s0 =
        ((g.ft[in | (ux & 63)] ^ g.fk) + (((ux >> 6) + (uy >> 5) * g.fbw) << 11)) | kYBits;
    const __m128i flip = _mm_xor_si128(_mm_set1_epi32(static_cast<int>(kYBits ^ g.ft[in])), g.fzk);
    __m128i s = _mm_set1_epi32(static_cast<int>(s0));
    uint32_t *const w = g.w;
    __m128 col = _mm_loadu_ps(&start.r);
    double z = start.z;
    for (int n = x1 - x0; n >= 0; n--) {
        const uint32_t d = DepthUpTo<kZMax>(z);
        const __m128i a =
            _mm_and_si128(_mm_add_epi32(_mm_xor_si128(s, flip), g.base), _mm_set1_epi32(0xFFFFF));
        const auto za = static_cast<uint32_t>(_mm_cvtsi128_si32(a));
        if (DepthPasses<kTest>(d, w[za], kZMax)) [[likely]] {
            const uint32_t v = kGouraud ? static_cast<uint32_t>(_mm_cvtsi128_si32(
                                              _mm_or_si128(PackedColour(col), g.fba)))
                                        : g.flatv;
            if (kZWrite)
                w[za] = kZ24 ? ((w[za] & 0xFF000000) | d) : d;
            uint32_t &fw = w[_mm_cvtsi128_si32(_mm_srli_epi64(a, 32))];
            if (kKeep)
                StoreKept(fw, v, g.keep);
            else
                fw = v;
        }
        s = _mm_or_si128(_mm_add_epi32(s, _mm_set1_epi32(1)), _mm_set1_epi32(kYBits));
        z += dz;
        if (kGouraud)
            col = _mm_add_ps(col, dcol);
    }
}
template <bool kGouraud, DepthTest kTest, bool kZWrite, bool kZ24>
void PlainBitsRows(const Ctx &c, const TriRows &t, const Attr &a0, const Attr &dx, const Attr &dy,
                   const Flat &flat) {
    const uint32_t fba = c.fba ? 0x80000000u : 0;
    const PlainRegs g{
        c.words,
        c.ftbl,
        c.ftbl[0],
        c.fbw,
        c.fkeep,
        FlatColour(flat) | fba,
        _mm_cvtsi32_si128(c.ftbl[0] ^ c.ztbl[0]),
        _mm_setr_epi32(static_cast<int>(c.zbp * 64), static_cast<int>(c.fbp * 64), 0, 0),
        _mm_cvtsi32_si128(static_cast<int>(fba))};
    const __m128 dcol = _mm_loadu_ps(&dx.r);
    const double dz = dx.z;
    WalkRows<false, kGouraud>(c, t, a0, dx, dy, [&](int y, int lo, int hi, const Attr &at) {
        if (g.keep) // StoreKept's test once a row
            PlainBitsSpan<kGouraud, kTest, kZWrite, kZ24, true>(g, y, lo, hi, at, dcol, dz);
        else
            PlainBitsSpan<kGouraud, kTest, kZWrite, kZ24, false>(g, y, lo, hi, at, dcol, dz);
    });
}

// The untextured unfogged triangle rows of a depth test (F, S, T and Q
// left alone): with both tables the arrangement PageBits32 gives, else from
// the tables.
template <DepthTest kTest, bool kZWrite, bool kZ24> void PickPlainBits(SpanFn out[4]) {
    out[0] = out[2] = PlainBitsRows<false, kTest, kZWrite, kZ24>;
    out[1] = out[3] = PlainBitsRows<true, kTest, kZWrite, kZ24>;
}
template <DepthTest kTest, bool kZWrite, bool kZ24> void PickPlainSpan(SpanFn out[4]) {
    out[0] = out[2] = StepRows<PlainDepthSpan<false, kTest, kZWrite, kZ24>, false>;
    out[1] = out[3] = StepRows<PlainDepthSpan<true, kTest, kZWrite, kZ24>, false>;
}
template <DepthTest kTest> void PickPlainSpan(const Ctx &c, SpanFn out[4]) {
    const bool z24 = c.zmax == 0xFFFFFF;
    if (Bits32(c.ftbl) && Bits32(c.ztbl)) { // the depth's width matters to its reads too
        if (c.zwrite)
            z24 ? PickPlainBits<kTest, true, true>(out) : PickPlainBits<kTest, true, false>(out);
        else
            z24 ? PickPlainBits<kTest, false, true>(out) : PickPlainBits<kTest, false, false>(out);
    } else if (!c.zwrite) {
        PickPlainSpan<kTest, false, false>(out);
    } else if (z24) {
        PickPlainSpan<kTest, true, true>(out);
    } else {
        PickPlainSpan<kTest, true, false>(out);
    }
}
void PickPlainSpan(const Ctx &c, SpanFn out[4]) {
    switch (c.ztst) {
    case DepthTest::kAlways:
        PickPlainSpan<DepthTest::kAlways>(c, out);
        break;
    case DepthTest::kGEqual:
        PickPlainSpan<DepthTest::kGEqual>(c, out);
        break;
    default:
        PickPlainSpan<DepthTest::kGreater>(c, out);
        break;
    }
}

} // namespace

void PickPlainSpans(const Ctx &c, SpanFn out[4]) {
    c.fge ? PickDepthSpan<TexFmt::kNone>(c, out) : PickPlainSpan(c, out);
}

} // namespace hw::raster
