#pragma once
// The triangle rows for states without specialised ones, and those of
// filtered or mipmapped textures, shared by their sources (one a texel
// format, gs_raster_shade* and gs_raster_filtered*, so that they compile
// side by side).
#include "platform/gs/gs_raster_pipe.h"

namespace hw::raster {

// The filtered rows of a texel format (32 and 24-bit), by the state's depth
// test.
template <TexFmt kFmt> void PickFilteredSpansFor(const Ctx &c, SpanFn out[4]);
template <> void PickFilteredSpansFor<TexFmt::k32>(const Ctx &c, SpanFn out[4]);
template <> void PickFilteredSpansFor<TexFmt::k24>(const Ctx &c, SpanFn out[4]);
// The same eight pixels at a time, for machines with AVX2.
template <TexFmt kFmt> void PickWideFilteredSpansFor(const Ctx &c, SpanFn out[4]);
template <> void PickWideFilteredSpansFor<TexFmt::k32>(const Ctx &c, SpanFn out[4]);
template <> void PickWideFilteredSpansFor<TexFmt::k24>(const Ctx &c, SpanFn out[4]);
// ShadeSpan's rows of a texel format (kNone: untextured), fogged or not.
template <TexFmt kFmt> void PickShadeSpansFor(bool fog, SpanFn out[4]);
template <> void PickShadeSpansFor<TexFmt::kNone>(bool fog, SpanFn out[4]);
template <> void PickShadeSpansFor<TexFmt::k32>(bool fog, SpanFn out[4]);
template <> void PickShadeSpansFor<TexFmt::k24>(bool fog, SpanFn out[4]);
template <> void PickShadeSpansFor<TexFmt::k16>(bool fog, SpanFn out[4]);
template <> void PickShadeSpansFor<TexFmt::k8>(bool fog, SpanFn out[4]);
template <> void PickShadeSpansFor<TexFmt::k4>(bool fog, SpanFn out[4]);
template <> void PickShadeSpansFor<TexFmt::k8h>(bool fog, SpanFn out[4]);
template <> void PickShadeSpansFor<TexFmt::k4hl>(bool fog, SpanFn out[4]);
template <> void PickShadeSpansFor<TexFmt::k4hh>(bool fog, SpanFn out[4]);

namespace {

// The texel words' addresses of TexelOf (32 and 24-bit formats) for four
// wrapped coordinates, or the texels themselves one by one (the others).
template <TexFmt kFmt>
__attribute__((always_inline)) inline __m128i Texels4(const Ctx &c, const Tex &t, __m128i u,
                                                      __m128i v) {
    if constexpr (kFmt == TexFmt::k32 || kFmt == TexFmt::k24) {
        return Texels32x4<kFmt>(c, t, u, v);
    } else {
        alignas(16) int32_t tu[4], tv[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(tu), u);
        _mm_store_si128(reinterpret_cast<__m128i *>(tv), v);
        auto one = [&](int k) { return static_cast<int>(TexelOf<kFmt>(*c.mem, t, tu[k], tv[k])); };
        return _mm_setr_epi32(one(0), one(1), one(2), one(3));
    }
}
// SampleOf of four lanes at level n (one for all).
template <TexFmt kFmt>
__attribute__((always_inline)) inline __m128i Level4(const Ctx &c, const Tex &t, int n, bool linear,
                                                     __m128i u16, __m128i v16) {
    const __m128i sh = _mm_cvtsi32_si128(n);
    const __m128i u = _mm_sra_epi32(u16, sh), v = _mm_sra_epi32(v16, sh);
    const LaneWrap wu = LaneWrapOf(t.wms, t.w, t.minu, t.maxu),
                   wv = LaneWrapOf(t.wmt, t.h, t.minv, t.maxv);
    if (!linear)
        return Texels4<kFmt>(c, t, Wrap4(_mm_srai_epi32(u, 4), wu),
                             Wrap4(_mm_srai_epi32(v, 4), wv));
    const __m128i eight = _mm_set1_epi32(8), one = _mm_set1_epi32(1), fifteen = _mm_set1_epi32(15);
    const __m128i uu = _mm_sub_epi32(u, eight), vv = _mm_sub_epi32(v, eight);
    const __m128i ui = _mm_srai_epi32(uu, 4), vi = _mm_srai_epi32(vv, 4);
    const __m128i u0 = Wrap4(ui, wu), u1 = Wrap4(_mm_add_epi32(ui, one), wu);
    const __m128i v0 = Wrap4(vi, wv), v1 = Wrap4(_mm_add_epi32(vi, one), wv);
    __m128i t00, t10, t01, t11;
    if constexpr (kFmt == TexFmt::k32 || kFmt == TexFmt::k24) {
        // The corners' addresses from two columns' parts and two rows'.
        const __m128i k = _mm_set1_epi32(t.tbl[0]);
        const __m128i kx = _mm_and_si128(k, _mm_set1_epi32(kXBits)),
                      ky = _mm_and_si128(k, _mm_set1_epi32(kYBits));
        const __m128i bw = _mm_set1_epi32(static_cast<int>(t.tbw)),
                      base = _mm_set1_epi32(static_cast<int>(t.tbp * 64));
        const __m128i x0 = XPart32(u0, kx), x1 = XPart32(u1, kx);
        const __m128i y0 = YPart32(v0, ky, bw, base), y1 = YPart32(v1, ky, bw, base);
        auto at = [&c, &t ](__m128i x, __m128i y) __attribute__((always_inline)) {
            return Texels32At<kFmt>(c, t,
                                    _mm_and_si128(_mm_add_epi32(x, y), _mm_set1_epi32(0xFFFFF)));
        };
        t00 = at(x0, y0);
        t10 = at(x1, y0);
        t01 = at(x0, y1);
        t11 = at(x1, y1);
    } else {
        t00 = Texels4<kFmt>(c, t, u0, v0);
        t10 = Texels4<kFmt>(c, t, u1, v0);
        t01 = Texels4<kFmt>(c, t, u0, v1);
        t11 = Texels4<kFmt>(c, t, u1, v1);
    }
    // Bilerp lane by lane, two pixels a register.
    __m128i fu[2], fv[2];
    Spread4(_mm_and_si128(uu, fifteen), fu[0], fu[1]);
    Spread4(_mm_and_si128(vv, fifteen), fv[0], fv[1]);
    const __m128i zero = _mm_setzero_si128(), sixteen = _mm_set1_epi16(16);
    __m128i half[2];
    for (int h = 0; h < 2; h++) {
        auto px = [&](__m128i t4) {
            return h ? _mm_unpackhi_epi8(t4, zero) : _mm_unpacklo_epi8(t4, zero);
        };
        const __m128i wu1 = fu[h], wu0 = _mm_sub_epi16(sixteen, wu1);
        const __m128i wv1 = fv[h], wv0 = _mm_sub_epi16(sixteen, wv1);
        const __m128i top =
            _mm_add_epi16(_mm_mullo_epi16(px(t00), wu0), _mm_mullo_epi16(px(t10), wu1));
        const __m128i bot =
            _mm_add_epi16(_mm_mullo_epi16(px(t01), wu0), _mm_mullo_epi16(px(t11), wu1));
        half[h] =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, wv0), _mm_mullo_epi16(bot, wv1)), 8);
    }
    return _mm_packus_epi16(half[0], half[1]);
}

// SampleLodOf of four pixels (their S, T, Q) into out, the coordinates
// and levels of detail as TexCoord and Lod find them, four at a time; the
// levels sampled four at a time where every lane takes the same.
template <TexFmt kFmt>
__attribute__((always_inline)) inline void SampleLod4Of(const Ctx &c, __m128 s, __m128 t, __m128 q,
                                                        uint32_t *out) {
    __m128i u16, v16;
    if (c.fst) {
        u16 = _mm_cvttps_epi32(s);
        v16 = _mm_cvttps_epi32(t);
    } else {
        const __m128 qz = _mm_cmpeq_ps(q, _mm_setzero_ps());
        const __m128 qq = _mm_or_ps(_mm_and_ps(qz, _mm_set1_ps(1.0f)), _mm_andnot_ps(qz, q));
        u16 = FloorToInt4(
            _mm_mul_ps(_mm_div_ps(s, qq), _mm_set1_ps(static_cast<float>(c.tex.w * 16))));
        v16 = FloorToInt4(
            _mm_mul_ps(_mm_div_ps(t, qq), _mm_set1_ps(static_cast<float>(c.tex.h * 16))));
    }
    alignas(16) float lod[4];
    if (c.lodFixed) {
        _mm_store_ps(lod, _mm_set1_ps(c.fixedLod));
    } else {
        // -log2 |Q| (FastLog2) scaled by 2^L plus K; Q 0 gives the last level.
        const __m128 aq = _mm_andnot_ps(_mm_set1_ps(-0.0f), c.fst ? _mm_set1_ps(c.primQ) : q);
        const __m128i bits = _mm_castps_si128(aq);
        const __m128 e = _mm_cvtepi32_ps(_mm_sub_epi32(
            _mm_and_si128(_mm_srli_epi32(bits, 23), _mm_set1_epi32(255)), _mm_set1_epi32(127)));
        const __m128 m = _mm_div_ps(_mm_cvtepi32_ps(_mm_and_si128(bits, _mm_set1_epi32(0x7FFFFF))),
                                    _mm_set1_ps(8388608.0f));
        const __m128 l = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_setzero_ps(), _mm_add_ps(e, m)),
                                               _mm_set1_ps(static_cast<float>(1 << c.lodL))),
                                    _mm_set1_ps(c.lodK));
        const __m128 z = _mm_cmpeq_ps(aq, _mm_setzero_ps());
        _mm_store_ps(lod, _mm_or_ps(_mm_and_ps(z, _mm_set1_ps(static_cast<float>(c.mxl))),
                                    _mm_andnot_ps(z, l)));
    }
    // SampleLodOf's choice a lane (level, filter, and the next level mixed),
    // as one key a lane: the level in the low byte, 256 linear, 512 mixed.
    const __m128 d = _mm_load_ps(lod);
    const bool magLinear = c.mmag == TexMag::kLinear, minLinear = LinearTexels(c.mmin);
    const __m128i le0 = _mm_castps_si128(_mm_cmple_ps(d, _mm_setzero_ps()));
    const __m128i magKey = _mm_set1_epi32(magLinear ? 256 : 0),
                  minKey = _mm_set1_epi32(minLinear ? 256 : 0);
    __m128i key;
    if (c.mxl == 0 || !Mipmapped(c.mmin)) {
        key = Select(le0, magKey, minKey);
    } else {
        const __m128i mxl = _mm_set1_epi32(c.mxl);
        const bool nearest = NearestLevel(c.mmin);
        __m128i lv = _mm_cvttps_epi32(nearest ? _mm_add_ps(d, _mm_set1_ps(0.5f)) : d);
        lv = Select(_mm_cmpgt_epi32(lv, mxl), mxl, lv);
        __m128i k = _mm_or_si128(lv, minKey);
        if (!nearest)
            k = _mm_or_si128(k, _mm_andnot_si128(_mm_cmpeq_epi32(lv, mxl), _mm_set1_epi32(512)));
        key = Select(le0, magKey, k);
    }
    const bool same = _mm_movemask_epi8(_mm_cmpeq_epi32(key, _mm_shuffle_epi32(key, 0))) == 0xFFFF;
    const int key0 = _mm_cvtsi128_si32(key);
    const int n = key0 & 255;
    const bool linear = (key0 & 256) != 0, mix = (key0 & 512) != 0;
    if (!same) {
        alignas(16) int32_t u[4], v[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(u), u16);
        _mm_store_si128(reinterpret_cast<__m128i *>(v), v16);
        for (int k = 0; k < 4; k++)
            out[k] = SampleLodOf<kFmt>(c, u[k], v[k], lod[k]);
        return;
    }
    const __m128i t0 = Level4<kFmt>(c, c.lv[n], n, linear, u16, v16);
    if (!mix) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), t0);
        return;
    }
    const __m128i t1 = Level4<kFmt>(c, c.lv[n + 1], n + 1, linear, u16, v16);
    // Mix lane by lane, its weight in sixteenths.
    const __m128i f = _mm_cvttps_epi32(_mm_mul_ps(
        _mm_sub_ps(_mm_load_ps(lod), _mm_set1_ps(static_cast<float>(n))), _mm_set1_ps(16.0f)));
    __m128i w[2];
    Spread4(f, w[0], w[1]);
    const __m128i zero = _mm_setzero_si128(), sixteen = _mm_set1_epi16(16);
    auto mix2 = [&](__m128i a, __m128i b, __m128i wb) {
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(sixteen, wb)), _mm_mullo_epi16(b, wb)),
            4);
    };
    const __m128i lo = mix2(_mm_unpacklo_epi8(t0, zero), _mm_unpacklo_epi8(t1, zero), w[0]);
    const __m128i hi = mix2(_mm_unpackhi_epi8(t0, zero), _mm_unpackhi_epi8(t1, zero), w[1]);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(lo, hi));
}

template <TexFmt kFmt>
__attribute__((always_inline)) inline void SampleLod4(const Ctx &c, const Attr *at, uint32_t *out) {
    SampleLod4Of<kFmt>(c, _mm_setr_ps(at[0].s, at[1].s, at[2].s, at[3].s),
                       _mm_setr_ps(at[0].t, at[1].t, at[2].t, at[3].t),
                       _mm_setr_ps(at[0].q, at[1].q, at[2].q, at[3].q), out);
}

// The gathered pixels of a triangle filtered or mipmapped (every level
// apart from the frame and depth buffer), four at a time: the texels as
// SampleLod4 finds them, read only for groups with a pixel past the depth
// test; the texture function and fog as TexturedGroups4 has them.
template <bool kGouraud, TexFmt kFmt, DepthTest kTest>
void FilteredGroups4(const Ctx &c, const Flat &flat, const PixelBatch &b, int n) {
    const BatchAddr ad = BatchAddrOf(c);
    const LaneCombine &l = c.lanes;
    const __m128i flatv = _mm_set1_epi32(static_cast<int>(FlatColour(flat)));
    const bool z24 = c.zmax == 0xFFFFFF, keep = c.fkeep != 0;
    for (int i = 0; i < n; i += 4) {
        alignas(16) uint32_t za[4], zv[4], fa[4];
        const unsigned live = GroupDepths<kTest>(c, ad, b, i, n, za, zv, fa);
        if (!live)
            continue;
        if (keep)
            PrefetchKeptFrame<4>(c, fa);
        __m128 f = b.rest[i], s = b.rest[i + 1], tt = b.rest[i + 2], q = b.rest[i + 3];
        _MM_TRANSPOSE4_PS(f, s, tt, q);
        alignas(16) uint32_t texel[4];
        SampleLod4Of<kFmt>(c, s, tt, q, texel);
        const __m128i tx = _mm_load_si128(reinterpret_cast<const __m128i *>(texel));
        const __m128i cv = kGouraud ? Colours4(&b.col[i]) : flatv;
        alignas(16) uint32_t out[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(out), Shade4(cv, tx, f, c.fge, l));
        if (!c.zwrite)
            GroupStores<4, false, false>(c, live, za, zv, fa, out);
        else if (z24)
            GroupStores<4, true, true>(c, live, za, zv, fa, out);
        else
            GroupStores<4, true, false>(c, live, za, zv, fa, out);
    }
}
template <bool kGouraud, TexFmt kFmt, DepthTest kTest>
void FilteredBatch(const Ctx &c, const TriRows &t, const Attr &a0, const Attr &dx, const Attr &dy,
                   const Flat &flat) {
    BatchRows<kGouraud>(c, t, a0, dx, dy, [&](const PixelBatch &b, int n) {
        FilteredGroups4<kGouraud, kFmt, kTest>(c, flat, b, n);
    });
}

// FilteredGroups4 eight pixels at a time, for machines with AVX2: each
// step is the four-lane one on eight lanes (no fused multiply-adds). A
// level's wrap and address constants are found once a chunk, when a group
// first takes the level; a group whose lanes take different levels or
// filters (few do) goes through SampleLod4Of a half at a time.

// XPart32 and YPart32 of eight lanes.
ZO_AVX2 inline __m256i XPart32x8(__m256i x, __m256i kx) {
    return _mm256_xor_si256(XBits8(x), kx);
}
ZO_AVX2 inline __m256i YPart32x8(__m256i y, __m256i ky, __m256i bw, __m256i base) {
    const __m256i rows = _mm256_slli_epi32(_mm256_mullo_epi16(_mm256_srli_epi32(y, 5), bw), 11);
    return _mm256_add_epi32(_mm256_xor_si256(YBits8(y), ky), _mm256_add_epi32(rows, base));
}
// Spread4 of eight lanes: pixels 0, 1 | 4, 5 and 2, 3 | 6, 7, as the
// bytes' unpacks into halfwords place them.
ZO_AVX2 inline void Spread8(__m256i v, __m256i &lo, __m256i &hi) {
    const __m256i h = _mm256_packs_epi32(v, v);
    const __m256i d = _mm256_unpacklo_epi16(h, h);
    lo = _mm256_unpacklo_epi32(d, d);
    hi = _mm256_unpackhi_epi32(d, d);
}
// A level's constants for eight lanes.
struct Level8 {
    LaneWrap8 wu, wv;
    __m256i kx, ky, bw, base;
};
ZO_AVX2 inline Level8 Level8Of(const Tex &t) {
    Level8 l;
    l.wu = LaneWrap8Of(LaneWrapOf(t.wms, t.w, t.minu, t.maxu));
    l.wv = LaneWrap8Of(LaneWrapOf(t.wmt, t.h, t.minv, t.maxv));
    l.kx = _mm256_set1_epi32(t.tbl[0] & kXBits);
    l.ky = _mm256_set1_epi32(t.tbl[0] & kYBits);
    l.bw = _mm256_set1_epi32(static_cast<int>(t.tbw));
    l.base = _mm256_set1_epi32(static_cast<int>(t.tbp * 64));
    return l;
}
// The words at eight addresses a[0 .. 8), by the vector gather: eight
// texels of four corners and two levels pay for it here.
ZO_AVX2 inline __m256i Gather8(const uint32_t *w, const uint32_t *a) {
    return _mm256_i32gather_epi32(reinterpret_cast<const int *>(w),
                                  _mm256_load_si256(reinterpret_cast<const __m256i *>(a)), 4);
}
// The records' F, S, T and Q of eight gathered pixels from i as values of
// eight lanes.
struct Rest8 {
    __m256 f, s, t, q;
};
ZO_AVX2 inline Rest8 Rest8Of(const PixelBatch &b, int i) {
    const __m256 r0 = Records2(b.rest, i), r1 = Records2(b.rest, i + 1),
                 r2 = Records2(b.rest, i + 2), r3 = Records2(b.rest, i + 3);
    const __m256 fs01 = _mm256_unpacklo_ps(r0, r1), tq01 = _mm256_unpackhi_ps(r0, r1);
    const __m256 fs23 = _mm256_unpacklo_ps(r2, r3), tq23 = _mm256_unpackhi_ps(r2, r3);
    return Rest8{_mm256_shuffle_ps(fs01, fs23, 0x44), _mm256_shuffle_ps(fs01, fs23, 0xEE),
                 _mm256_shuffle_ps(tq01, tq23, 0x44), _mm256_shuffle_ps(tq01, tq23, 0xEE)};
}
// The weights 16 - f and f (f 0 to 15) of each lane as byte pairs, one pair
// a channel, laid out as the bytes' unpacks of two texel vectors place
// their pixels: 0, 1 | 4, 5 in lo and 2, 3 | 6, 7 in hi.
ZO_AVX2 inline void PairWeights8(__m256i f, __m256i &lo, __m256i &hi) {
    __m256i w =
        _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(16), f), _mm256_slli_epi32(f, 8));
    w = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    lo = _mm256_unpacklo_epi32(w, w);
    hi = _mm256_unpackhi_epi32(w, w);
}
// Level k's constants, found the first time they are asked for.
ZO_AVX2 inline const Level8 &LevelOnce(Level8 *lv, unsigned &found, const Tex *levels, int k) {
    if (!(found >> k & 1)) {
        lv[k] = Level8Of(levels[k]);
        found |= 1u << k;
    }
    return lv[k];
}
// Level4 of eight lanes in two steps: the texel words' addresses (one
// vector, or the four corners' when linear) into a, then the texels read
// from them and filtered.
ZO_AVX2 __attribute__((always_inline)) inline void
LevelAddrs8(const Level8 &l, int n, bool linear, __m256i u16, __m256i v16, uint32_t *a) {
    const __m128i sh = _mm_cvtsi32_si128(n);
    const __m256i u = _mm256_sra_epi32(u16, sh), v = _mm256_sra_epi32(v16, sh);
    const __m256i mask = _mm256_set1_epi32(0xFFFFF);
    auto out = [a](int k) { return reinterpret_cast<__m256i *>(a + 8 * k); };
    if (!linear) {
        const __m256i x = XPart32x8(Wrap8(_mm256_srai_epi32(u, 4), l.wu), l.kx);
        const __m256i y = YPart32x8(Wrap8(_mm256_srai_epi32(v, 4), l.wv), l.ky, l.bw, l.base);
        _mm256_store_si256(out(0), _mm256_and_si256(_mm256_add_epi32(x, y), mask));
        return;
    }
    const __m256i eight = _mm256_set1_epi32(8), one = _mm256_set1_epi32(1);
    const __m256i ui = _mm256_srai_epi32(_mm256_sub_epi32(u, eight), 4),
                  vi = _mm256_srai_epi32(_mm256_sub_epi32(v, eight), 4);
    const __m256i x0 = XPart32x8(Wrap8(ui, l.wu), l.kx),
                  x1 = XPart32x8(Wrap8(_mm256_add_epi32(ui, one), l.wu), l.kx);
    const __m256i y0 = YPart32x8(Wrap8(vi, l.wv), l.ky, l.bw, l.base),
                  y1 = YPart32x8(Wrap8(_mm256_add_epi32(vi, one), l.wv), l.ky, l.bw, l.base);
    _mm256_store_si256(out(0), _mm256_and_si256(_mm256_add_epi32(x0, y0), mask));
    _mm256_store_si256(out(1), _mm256_and_si256(_mm256_add_epi32(x1, y0), mask));
    _mm256_store_si256(out(2), _mm256_and_si256(_mm256_add_epi32(x0, y1), mask));
    _mm256_store_si256(out(3), _mm256_and_si256(_mm256_add_epi32(x1, y1), mask));
}
template <TexFmt kFmt>
ZO_AVX2 __attribute__((always_inline)) inline __m256i LevelTexels8(const Ctx &c, const Tex &t,
                                                                   int n, bool linear, __m256i u16,
                                                                   __m256i v16, const uint32_t *a) {
    if (!linear)
        return Texels32x8<kFmt>(t, Gather8(c.words, a));
    const __m256i t00 = Texels32x8<kFmt>(t, Gather8(c.words, a)),
                  t10 = Texels32x8<kFmt>(t, Gather8(c.words, a + 8)),
                  t01 = Texels32x8<kFmt>(t, Gather8(c.words, a + 16)),
                  t11 = Texels32x8<kFmt>(t, Gather8(c.words, a + 24));
    const __m128i sh = _mm_cvtsi32_si128(n);
    const __m256i eight = _mm256_set1_epi32(8), fifteen = _mm256_set1_epi32(15);
    const __m256i uu = _mm256_sub_epi32(_mm256_sra_epi32(u16, sh), eight),
                  vv = _mm256_sub_epi32(_mm256_sra_epi32(v16, sh), eight);
    __m256i wu[2], fv[2];
    PairWeights8(_mm256_and_si256(uu, fifteen), wu[0], wu[1]);
    Spread8(_mm256_and_si256(vv, fifteen), fv[0], fv[1]);
    const __m256i sixteen = _mm256_set1_epi16(16);
    __m256i half[2];
    for (int h = 0; h < 2; h++) {
        // Each row's two texels side by side in bytes, so that one
        // multiply-add of bytes weighs and sums them (at most 255 * 16).
        const __m256i r0 = h ? _mm256_unpackhi_epi8(t00, t10) : _mm256_unpacklo_epi8(t00, t10);
        const __m256i r1 = h ? _mm256_unpackhi_epi8(t01, t11) : _mm256_unpacklo_epi8(t01, t11);
        const __m256i top = _mm256_maddubs_epi16(r0, wu[h]), bot = _mm256_maddubs_epi16(r1, wu[h]);
        const __m256i wv1 = fv[h], wv0 = _mm256_sub_epi16(sixteen, wv1);
        half[h] = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(top, wv0), _mm256_mullo_epi16(bot, wv1)), 8);
    }
    return _mm256_packus_epi16(half[0], half[1]);
}
// Two levels' texels mixed, the second's weight f (0 to 15) in sixteenths,
// as Mix: the pairs weighed and summed by one multiply-add of bytes.
ZO_AVX2 inline __m256i MixLevels8(__m256i a, __m256i b, __m256i f) {
    __m256i w[2];
    PairWeights8(f, w[0], w[1]);
    return _mm256_packus_epi16(
        _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), w[0]), 4),
        _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), w[1]), 4));
}

// The constants of a state's levels of detail and SampleLod4Of's key a
// lane (the level in the low byte, 256 linear, 512 mixed).
struct LodKeys8 {
    __m256 scale; // 2^L / 2^23, for the level of detail from Q's bits
    __m256i magKey, minKey, mxl;
    bool mipmapped, nearest;
};
ZO_AVX2 inline LodKeys8 LodKeys8Of(const Ctx &c) {
    // 2^L / 2^23 as one product of powers of two (exact; ldexp is a libm call).
    return {_mm256_set1_ps(static_cast<float>(1 << c.lodL) * 0x1p-23f),
            _mm256_set1_epi32(c.mmag == TexMag::kLinear ? 256 : 0),
            _mm256_set1_epi32(LinearTexels(c.mmin) ? 256 : 0),
            _mm256_set1_epi32(c.mxl),
            c.mxl != 0 && Mipmapped(c.mmin),
            NearestLevel(c.mmin)};
}
// Lod of eight lanes' Q.
ZO_AVX2 __attribute__((always_inline)) inline __m256 LodOf8(const Ctx &c, const LodKeys8 &k,
                                                            __m256 q) {
    if (c.lodFixed)
        return _mm256_set1_ps(c.fixedLod);
    const __m256 aq = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), q);
    // FastLog2 is exponent + mantissa / 2^23, rounded once: the same sum is
    // the float's bits less 127 * 2^23 as a whole number over 2^23, and one
    // conversion rounds it alike (the scalings by powers of two are exact).
    const __m256 lg =
        _mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_castps_si256(aq), _mm256_set1_epi32(127 << 23)));
    const __m256 lz = _mm256_sub_ps(_mm256_set1_ps(c.lodK), _mm256_mul_ps(lg, k.scale));
    const __m256 z = _mm256_cmp_ps(aq, _mm256_setzero_ps(), _CMP_EQ_OQ);
    return _mm256_blendv_ps(lz, _mm256_set1_ps(static_cast<float>(c.mxl)), z);
}
// The key the eight lanes of lod share, or -1.
ZO_AVX2 __attribute__((always_inline)) inline int KeyOf8(const LodKeys8 &k, __m256 lod) {
    const __m256i le0 = _mm256_castps_si256(_mm256_cmp_ps(lod, _mm256_setzero_ps(), _CMP_LE_OS));
    __m256i key;
    if (!k.mipmapped) {
        key = _mm256_blendv_epi8(k.minKey, k.magKey, le0);
    } else {
        __m256i lvl =
            _mm256_cvttps_epi32(k.nearest ? _mm256_add_ps(lod, _mm256_set1_ps(0.5f)) : lod);
        lvl = _mm256_blendv_epi8(lvl, k.mxl, _mm256_cmpgt_epi32(lvl, k.mxl));
        __m256i kk = _mm256_or_si256(lvl, k.minKey);
        if (!k.nearest)
            kk = _mm256_or_si256(
                kk, _mm256_andnot_si256(_mm256_cmpeq_epi32(lvl, k.mxl), _mm256_set1_epi32(512)));
        key = _mm256_blendv_epi8(kk, k.magKey, le0);
    }
    const bool one = _mm256_movemask_epi8(_mm256_cmpeq_epi32(
                         key, _mm256_permutevar8x32_epi32(key, _mm256_setzero_si256()))) == -1;
    return one ? _mm256_cvtsi256_si32(key) : -1;
}

// What the first pass over up to four groups of eight leaves the second
// (as GroupsOf8 for the textured groups): each pixel's depth and frame
// addresses, depth, texel coordinates, level of detail and texel words'
// addresses (four corners of two levels), and each group's pixels past the
// depth test and the key its lanes share (-1: not one key).
struct FilteredOf8 {
    alignas(32) uint32_t za[kPass], zv[kPass], fa[kPass];
    alignas(32) int32_t u16[kPass], v16[kPass];
    alignas(32) float lod[kPass];
    alignas(32) uint32_t ta[kPass / 8][8 * 8];
    uint8_t live[kPass / 8];
    int key[kPass / 8];
};

template <bool kGouraud, TexFmt kFmt, DepthTest kTest>
ZO_AVX2 __attribute__((noinline)) void FilteredGroups8(const Ctx &c, const Flat &flat,
                                                       const PixelBatch &b, int n) {
    const LaneCombine8 l = LaneCombine8Of(c.lanes);
    const __m256i zk = _mm256_set1_epi32(c.ztbl[0]),
                  zbase = _mm256_set1_epi32(static_cast<int>(c.zbp * 64));
    const __m256i fk = _mm256_set1_epi32(c.ftbl[0]),
                  fbase = _mm256_set1_epi32(static_cast<int>(c.fbp * 64));
    const __m256i zmax = _mm256_set1_epi32(static_cast<int>(c.zmax));
    const __m256d ztop = _mm256_set1_pd(c.zmax);
    const __m256i flatv = _mm256_set1_epi32(static_cast<int>(FlatColour(flat)));
    const bool z24 = c.zmax == 0xFFFFFF;
    const __m256 w16 = _mm256_set1_ps(static_cast<float>(c.tex.w * 16)),
                 h16 = _mm256_set1_ps(static_cast<float>(c.tex.h * 16));
    const LodKeys8 keys = LodKeys8Of(c);
    const bool flatLod = c.lodFixed || c.fst;
    const __m256 lod0 = LodOf8(c, keys, _mm256_set1_ps(c.primQ));
    const int key0 = flatLod ? KeyOf8(keys, lod0) : -1;
    // The levels' constants as groups first take them: small triangles take one or two.
    Level8 lv[7];
    unsigned found = 0;
    FilteredOf8 g;
    for (int j = 0; j < n; j += kPass) {
        const int m = std::min(n, j + kPass);
        for (int i = j; i < m; i += 8) {
            const int k = i - j;
            auto at = [k](auto *a) { return reinterpret_cast<__m256i *>(a + k); };
            const __m256i pos = _mm256_load_si256(reinterpret_cast<const __m256i *>(&b.pos[i]));
            const __m256i zav = Addr32x8(pos, zk, zbase);
            const __m256i zs = DepthUpTo8(&b.z[i], ztop);
            _mm256_store_si256(at(g.za), zav);
            _mm256_store_si256(at(g.zv), zs);
            _mm256_store_si256(at(g.fa), Addr32x8(pos, fk, fbase));
            // The slots past the last pixel repeat it: they pass or fail as it
            // does and write what it writes, so a short group takes the
            // stores without a test a pixel.
            unsigned live = 0xFFu;
            if (kTest != DepthTest::kAlways) {
                const __m256i zd = _mm256_and_si256(
                    _mm256_i32gather_epi32(reinterpret_cast<const int *>(c.words), zav, 4), zmax);
                const __m256i fail =
                    kTest == DepthTest::kGEqual
                        ? GreaterU8(zd, zs)
                        : _mm256_xor_si256(GreaterU8(zs, zd), _mm256_set1_epi32(-1));
                live &= ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(fail)));
            }
            g.live[k / 8] = static_cast<uint8_t>(live);
            if (!live)
                continue;
            const Rest8 r = Rest8Of(b, i);
            __m256i u16, v16;
            if (c.fst) {
                u16 = _mm256_cvttps_epi32(r.s);
                v16 = _mm256_cvttps_epi32(r.t);
            } else {
                const __m256 qz = _mm256_cmp_ps(r.q, _mm256_setzero_ps(), _CMP_EQ_OQ);
                const __m256 qq = _mm256_blendv_ps(r.q, _mm256_set1_ps(1.0f), qz);
                u16 = FloorToInt8(_mm256_mul_ps(_mm256_div_ps(r.s, qq), w16));
                v16 = FloorToInt8(_mm256_mul_ps(_mm256_div_ps(r.t, qq), h16));
            }
            // One level of detail for the primitive (K, or Q of the vertices
            // by S and T): its key found once.
            const __m256 lod = flatLod ? lod0 : LodOf8(c, keys, r.q);
            const int k0 = flatLod ? key0 : KeyOf8(keys, lod);
            g.key[k / 8] = k0;
            if (k0 < 0)
                continue;
            _mm256_store_si256(at(g.u16), u16);
            _mm256_store_si256(at(g.v16), v16);
            _mm256_store_ps(&g.lod[k], lod);
            const int lev = k0 & 255;
            const bool linear = (k0 & 256) != 0;
            LevelAddrs8(LevelOnce(lv, found, c.lv, lev), lev, linear, u16, v16, g.ta[k / 8]);
            if (k0 & 512)
                LevelAddrs8(LevelOnce(lv, found, c.lv, lev + 1), lev + 1, linear, u16, v16,
                            g.ta[k / 8] + 32);
        }
        for (int i = j; i < m; i += 8) {
            const int k = i - j;
            const unsigned live = g.live[k / 8];
            if (!live)
                continue;
            const int k0 = g.key[k / 8];
            const Rest8 r = Rest8Of(b, i);
            alignas(32) uint32_t texel[8];
            __m256i tx;
            if (k0 < 0) { // the lanes take different levels or filters
                SampleLod4Of<kFmt>(c, _mm256_castps256_ps128(r.s), _mm256_castps256_ps128(r.t),
                                   _mm256_castps256_ps128(r.q), texel);
                SampleLod4Of<kFmt>(c, _mm256_extractf128_ps(r.s, 1), _mm256_extractf128_ps(r.t, 1),
                                   _mm256_extractf128_ps(r.q, 1), texel + 4);
                tx = _mm256_load_si256(reinterpret_cast<const __m256i *>(texel));
            } else {
                const int lev = k0 & 255;
                const bool linear = (k0 & 256) != 0;
                const __m256i u16 = _mm256_load_si256(reinterpret_cast<const __m256i *>(&g.u16[k])),
                              v16 = _mm256_load_si256(reinterpret_cast<const __m256i *>(&g.v16[k]));
                tx = LevelTexels8<kFmt>(c, c.lv[lev], lev, linear, u16, v16, g.ta[k / 8]);
                if (k0 & 512) {
                    const __m256i t1 = LevelTexels8<kFmt>(c, c.lv[lev + 1], lev + 1, linear, u16,
                                                          v16, g.ta[k / 8] + 32);
                    const __m256i f = _mm256_cvttps_epi32(
                        _mm256_mul_ps(_mm256_sub_ps(_mm256_load_ps(&g.lod[k]),
                                                    _mm256_set1_ps(static_cast<float>(lev))),
                                      _mm256_set1_ps(16.0f)));
                    tx = MixLevels8(tx, t1, f);
                }
            }
            const __m256i cv = kGouraud ? Colours8(&b.col[i]) : flatv;
            alignas(32) uint32_t out[8];
            Combine8(c, l, cv, tx, r.f, out);
            if (!c.zwrite)
                GroupStores<8, false, false>(c, live, &g.za[k], &g.zv[k], &g.fa[k], out);
            else if (z24)
                GroupStores<8, true, true>(c, live, &g.za[k], &g.zv[k], &g.fa[k], out);
            else
                GroupStores<8, true, false>(c, live, &g.za[k], &g.zv[k], &g.fa[k], out);
        }
    }
}
template <bool kGouraud, TexFmt kFmt, DepthTest kTest>
ZO_AVX2 void FilteredBatchWide(const Ctx &c, const TriRows &t, const Attr &a0, const Attr &dx,
                               const Attr &dy, const Flat &flat) {
    BatchRows<kGouraud>(c, t, a0, dx, dy, [&](const PixelBatch &b, int n) {
        FilteredGroups8<kGouraud, kFmt, kTest>(c, flat, b, n);
    });
}

// SpanOf with the texel format known and the frame's addresses split
// (kNone: untextured): the same steps in the same order, with the
// branches of the texture stage taken once.
template <bool kGouraud, TexFmt kFmt, bool kFog>
void ShadeSpan(const Ctx &c, int y, int x0, int x1, const Attr &start, const Attr &dx,
               const Flat &flat) {
    constexpr bool kTex = kFmt != TexFmt::kNone;
    Attr at = start;
    const bool split = c.f16 ? Split16(c.ftbl) : Split32(c.ftbl);
    const uint32_t frow = c.f16 ? RowPart16(c.ftbl, c.fbp, c.fbw, static_cast<uint32_t>(y))
                                : RowPart32(c.ftbl, c.fbp, c.fbw, static_cast<uint32_t>(y));
    const uint32_t fmask = c.f16 ? 0x1FFFFF : 0xFFFFF;
    int x = x0;
    // Texels apart from what the pixels write: four pixels' texels sampled
    // before they are drawn.
    if (kTex && c.levelsApart) {
        for (; x + 3 <= x1; x += 4) {
            Attr a4[4];
            for (int k = 0; k < 4; k++) {
                a4[k] = at;
                Step<kGouraud, kTex, kFog>(at, dx);
            }
            alignas(16) uint32_t tex[4];
            SampleLod4<kFmt>(c, a4, tex);
            for (int k = 0; k < 4; k++) {
                const Attr &p = a4[k];
                int r = flat.r, g = flat.g, b = flat.b, a = flat.a;
                if (kGouraud) {
                    r = ToColour(p.r);
                    g = ToColour(p.g);
                    b = ToColour(p.b);
                    a = ToColour(p.a);
                }
                const uint32_t v = Combine(c, tex[k], r, g, b, a);
                const auto ux = static_cast<uint32_t>(x + k);
                const uint32_t fa =
                    split ? (frow + (c.f16 ? ColPart16(c.ftbl, ux) : ColPart32(c.ftbl, ux))) & fmask
                          : FrameAddr(c, x + k, y);
                Shade(c, x + k, y, fa, ToDepth(p.z), v & 255, (v >> 8) & 255, (v >> 16) & 255,
                      static_cast<int>(v >> 24), kFog ? ToColour(p.f) : 255);
            }
        }
    }
    for (; x <= x1; x++) {
        int r = flat.r, g = flat.g, b = flat.b, a = flat.a;
        if (kGouraud) {
            r = ToColour(at.r);
            g = ToColour(at.g);
            b = ToColour(at.b);
            a = ToColour(at.a);
        }
        if (kTex) {
            int u16, v16;
            TexCoord(c, at, u16, v16);
            const float lod = Lod(c, c.fst ? c.primQ : at.q);
            const uint32_t t = Combine(c, SampleLodOf<kFmt>(c, u16, v16, lod), r, g, b, a);
            r = t & 255;
            g = (t >> 8) & 255;
            b = (t >> 16) & 255;
            a = static_cast<int>(t >> 24);
        }
        const auto ux = static_cast<uint32_t>(x);
        const uint32_t fa =
            split ? (frow + (c.f16 ? ColPart16(c.ftbl, ux) : ColPart32(c.ftbl, ux))) & fmask
                  : FrameAddr(c, x, y);
        Shade(c, x, y, fa, ToDepth(at.z), r, g, b, a, kFog ? ToColour(at.f) : 255);
        Step<kGouraud, kTex, kFog>(at, dx);
    }
}

// ShadeSpan rows for a state without specialised spans (flat, Gouraud; S /
// Q as S * rq is not taken, so the last two are the first two), or none
// for the texel formats read only through the general switch.
template <TexFmt kFmt, bool kFog> void PickShadeSpansOf(SpanFn out[4]) {
    constexpr bool kRest = kFmt != TexFmt::kNone || kFog;
    out[0] = out[2] = StepRows<ShadeSpan<false, kFmt, kFog>, kRest>;
    out[1] = out[3] = StepRows<ShadeSpan<true, kFmt, kFog>, kRest>;
}
// Those rows (flat, Gouraud; S / Q as S * rq not taken) for 32 and 24-bit
// texels, or none (kWide: eight pixels at a time).
template <TexFmt kFmt, bool kWide = false> void PickFilteredSpansOf(const Ctx &c, SpanFn out[4]) {
    auto pick = [out](auto test) {
        constexpr DepthTest kTest = decltype(test)::value;
        if constexpr (kWide) {
            out[0] = out[2] = FilteredBatchWide<false, kFmt, kTest>;
            out[1] = out[3] = FilteredBatchWide<true, kFmt, kTest>;
        } else {
            out[0] = out[2] = FilteredBatch<false, kFmt, kTest>;
            out[1] = out[3] = FilteredBatch<true, kFmt, kTest>;
        }
    };
    switch (c.ztst) {
    case DepthTest::kAlways:
        pick(std::integral_constant<DepthTest, DepthTest::kAlways>());
        break;
    case DepthTest::kGEqual:
        pick(std::integral_constant<DepthTest, DepthTest::kGEqual>());
        break;
    default:
        pick(std::integral_constant<DepthTest, DepthTest::kGreater>());
        break;
    }
}

} // namespace

} // namespace hw::raster
