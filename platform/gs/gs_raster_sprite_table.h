#pragma once
// The rows of the sprites whose texels come from tables (gs_raster_sprite_table),
// built by texel format in sources of their own (gs_raster_sprite_table*),
// so that they compile side by side.
#include "platform/gs/gs_raster_pipe.h"

#include <utility>

namespace hw::raster {

// TableSpriteRows of a texel format (kHigh as there), nearest or bilinear.
template <TexFmt kFmt, TexFmt kHigh>
void TableSpriteRowsFor(const Ctx &c, GsSpriteScratch &s, int x0, int y0, int x1, const GsVertex &b,
                        int level, bool linear);
template <>
void TableSpriteRowsFor<TexFmt::k32, TexFmt::kNone>(const Ctx &c, GsSpriteScratch &s, int x0,
                                                    int y0, int x1, const GsVertex &b, int level,
                                                    bool linear);
template <>
void TableSpriteRowsFor<TexFmt::k24, TexFmt::kNone>(const Ctx &c, GsSpriteScratch &s, int x0,
                                                    int y0, int x1, const GsVertex &b, int level,
                                                    bool linear);
template <>
void TableSpriteRowsFor<TexFmt::k16, TexFmt::kNone>(const Ctx &c, GsSpriteScratch &s, int x0,
                                                    int y0, int x1, const GsVertex &b, int level,
                                                    bool linear);
template <>
void TableSpriteRowsFor<TexFmt::k8, TexFmt::kNone>(const Ctx &c, GsSpriteScratch &s, int x0, int y0,
                                                   int x1, const GsVertex &b, int level,
                                                   bool linear);
template <>
void TableSpriteRowsFor<TexFmt::k4, TexFmt::kNone>(const Ctx &c, GsSpriteScratch &s, int x0, int y0,
                                                   int x1, const GsVertex &b, int level,
                                                   bool linear);
template <>
void TableSpriteRowsFor<TexFmt::k32, TexFmt::k8h>(const Ctx &c, GsSpriteScratch &s, int x0, int y0,
                                                  int x1, const GsVertex &b, int level,
                                                  bool linear);
template <>
void TableSpriteRowsFor<TexFmt::k32, TexFmt::k4hl>(const Ctx &c, GsSpriteScratch &s, int x0, int y0,
                                                   int x1, const GsVertex &b, int level,
                                                   bool linear);
template <>
void TableSpriteRowsFor<TexFmt::k32, TexFmt::k4hh>(const Ctx &c, GsSpriteScratch &s, int x0, int y0,
                                                   int x1, const GsVertex &b, int level,
                                                   bool linear);

namespace {

// The rest of the pipeline (Shade) for sprite rows, four pixels at a time:
// for states without fog or depth write, and a depth test (if any) of a
// 32 or 24-bit buffer against depth z. k16: a 16-bit frame (with its
// dither). The state's constants are found once a sprite, as its rows are
// often only 8 to 32 pixels long. The lanes of a group are distinct pixels
// of one row, so their reads and writes do not meet.
bool PlainTail(const Ctx &c) {
    return !c.fge && !c.zwrite && (c.ztst == DepthTest::kAlways || !c.z16);
}
template <bool k16> struct RowShader4 {
    const Ctx &c;
    __m128i zv, zmax, aref;
    __m128i fba, keep, keepRgb, abit, datm;
    // The dither a pair of pixels takes (RGB halfwords) by the row and the
    // column phase of the first of four.
    __m128i dlo[4][4], dhi[4][4];

    using Row8Fn = int (RowShader4::*)(uint32_t, const uint32_t *, uint32_t, const uint32_t *, int,
                                       const uint32_t *) const;
    // The blends Row8Of is built for: none, any (from the state's masks),
    // and the screen passes' own, (Cs - 0) C + Cd, (Cs - Cd) C + Cd and
    // (0 - Cs) C + Cd.
    enum : int { kNoBlend, kAnyBlend, kAddBlend, kMixBlend, kSubBlend, kBlends };
    static int BlendOf(const Ctx &c) {
        // (X - X) C + Cs is the source as it is.
        if (!c.abe || (c.ba == c.bb && c.bd == BlendColour::kSource))
            return kNoBlend;
        if (c.bd != BlendColour::kDest)
            return kAnyBlend;
        if (c.ba == BlendColour::kSource && c.bb == BlendColour::kZero)
            return kAddBlend;
        if (c.ba == BlendColour::kSource && c.bb == BlendColour::kDest)
            return kMixBlend;
        if (c.ba == BlendColour::kZero && c.bb == BlendColour::kSource)
            return kSubBlend;
        return kAnyBlend;
    }
    // Row8Of of the state (bits: depth test, alpha test, destination alpha
    // test, then the blend), or none.
    template <int kBits> static constexpr Row8Fn Row8At() {
        return &RowShader4::Row8Of<(kBits & 1) != 0, (kBits & 2) != 0, (kBits & 4) != 0,
                                   (kBits >> 3)>;
    }
    template <int... kI> static Row8Fn Row8Pick(int bits, std::integer_sequence<int, kI...>) {
        static constexpr Row8Fn kTable[] = {Row8At<kI>()...};
        return kTable[bits];
    }
    Row8Fn row8 = nullptr;

    // Whether a pixel's new value depends on the stored one (blending, the
    // destination alpha test, bits kept): if not, the frame is only written,
    // and no row waits for its pixels to be read.
    bool readDest;

    RowShader4(const Ctx &ctx, uint32_t z) : c(ctx) {
        readDest = c.abe || c.date || c.fkeep != 0 ||
                   (c.ate && c.afail == AlphaFail::kRgbOnly && c.akeep != 0);
        if (!k16 && c.ztst != DepthTest::kNever)
            row8 = Row8Pick((c.ztst != DepthTest::kAlways) | c.ate << 1 | c.date << 2 |
                                BlendOf(c) << 3,
                            std::make_integer_sequence<int, 8 * kBlends>());
        zv = _mm_set1_epi32(static_cast<int>(std::min(z, c.zmax)));
        zmax = _mm_set1_epi32(static_cast<int>(c.zmax));
        aref = _mm_set1_epi32(static_cast<int>(c.aref));
        fba = _mm_set1_epi32(c.fba ? static_cast<int>(0x80000000u) : 0);
        keep = _mm_set1_epi32(static_cast<int>(c.fkeep));
        keepRgb = _mm_set1_epi32(static_cast<int>(c.fkeep | c.akeep));
        abit = _mm_set1_epi32(k16 ? 0x8000 : static_cast<int>(0x80000000u));
        datm = c.datm ? abit : _mm_setzero_si128();
        for (int ry = 0; ry < (k16 ? 4 : 0); ry++)
            for (int ph = 0; ph < 4; ph++) {
                int16_t d[4];
                for (int k = 0; k < 4; k++)
                    d[k] = static_cast<int16_t>(k16 && c.dither ? c.dm[ry][(ph + k) & 3] : 0);
                dlo[ry][ph] = _mm_setr_epi16(d[0], d[0], d[0], 0, d[1], d[1], d[1], 0);
                dhi[ry][ph] = _mm_setr_epi16(d[2], d[2], d[2], 0, d[3], d[3], d[3], 0);
            }
    }

    // The lanes of alphas a that pass the alpha test (all bits set).
    __m128i AlphaPass4(__m128i a) const __attribute__((always_inline)) {
        const __m128i ones = _mm_set1_epi32(-1);
        switch (c.atst) {
        case AlphaTest::kNever:
            return _mm_setzero_si128();
        case AlphaTest::kAlways:
            return ones;
        case AlphaTest::kLess:
            return _mm_cmpgt_epi32(aref, a);
        case AlphaTest::kLEqual:
            return _mm_xor_si128(_mm_cmpgt_epi32(a, aref), ones);
        case AlphaTest::kEqual:
            return _mm_cmpeq_epi32(a, aref);
        case AlphaTest::kGEqual:
            return _mm_xor_si128(_mm_cmpgt_epi32(aref, a), ones);
        case AlphaTest::kGreater:
            return _mm_cmpgt_epi32(a, aref);
        default: // kNotEqual
            return _mm_xor_si128(_mm_cmpeq_epi32(a, aref), ones);
        }
    }

    // A blend input: the source's halfwords where s is set, the
    // destination's where d is.
    ZO_AVX2 static __m256i Pick8(__m256i cs, __m256i cd, __m128i s, __m128i d) {
        return _mm256_or_si256(_mm256_and_si256(cs, Wide(s)), _mm256_and_si256(cd, Wide(d)));
    }
    // Blend2 of four pixels in each half (the same steps within each).
    // kBlend: the blend, where known at build time (A, B and D picked then).
    template <int kBlend = kAnyBlend> ZO_AVX2 __m256i Blend8(__m256i cs, __m256i cd) const {
        const LaneBlend &l = c.blend;
        __m256i diff;
        if constexpr (kBlend == kAddBlend)
            diff = cs;
        else if constexpr (kBlend == kMixBlend)
            diff = _mm256_sub_epi16(cs, cd);
        else if constexpr (kBlend == kSubBlend)
            diff = _mm256_sub_epi16(_mm256_setzero_si256(), cs);
        else
            diff = _mm256_sub_epi16(Pick8(cs, cd, l.aS, l.aD), Pick8(cs, cd, l.bS, l.bD));
        __m256i cc;
        if (c.bc == BlendAlpha::kSource)
            cc = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(cs, 0xFF), 0xFF);
        else if (c.bc == BlendAlpha::kDest)
            cc = c.f24 ? _mm256_set1_epi16(0x80)
                       : _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(cd, 0xFF), 0xFF);
        else
            cc = Wide(l.fix);
        const __m256i lo = _mm256_mullo_epi16(diff, cc), hi = _mm256_mulhi_epi16(diff, cc);
        const __m256i p0 = _mm256_srai_epi32(_mm256_unpacklo_epi16(lo, hi), 7);
        const __m256i p1 = _mm256_srai_epi32(_mm256_unpackhi_epi16(lo, hi), 7);
        const __m256i v = _mm256_add_epi16(_mm256_packs_epi32(p0, p1),
                                           kBlend == kAnyBlend ? Pick8(cs, cd, l.dS, l.dD) : cd);
        const __m256i alpha = _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
        return _mm256_or_si256(_mm256_and_si256(alpha, cs), _mm256_andnot_si256(alpha, v));
    }

    // Eight addresses: row + cols[0 .. 8), wrapped by mask.
    ZO_AVX2 static __m256i Addrs8(__m256i row, const uint32_t *cols, __m256i mask) {
        return _mm256_and_si256(
            _mm256_add_epi32(row, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(cols))),
            mask);
    }
    // Eight pixels' blended halfwords (halves lo and hi) clamped or wrapped
    // and packed, FBA's alpha bit set.
    ZO_AVX2 __m256i Pack8(__m256i lo, __m256i hi) const {
        if (!c.clamp) {
            const __m256i low8 = _mm256_set1_epi16(255);
            lo = _mm256_and_si256(lo, low8);
            hi = _mm256_and_si256(hi, low8);
        }
        return _mm256_or_si256(_mm256_packus_epi16(lo, hi), Wide(fba));
    }
    // Eight new pixels out with the bits the write masks keep taken from
    // the stored ones d (RGB only where rgbOnly is set).
    ZO_AVX2 __m256i Kept8(__m256i d, __m256i out, __m256i rgbOnly) const {
        const __m256i k = _mm256_or_si256(_mm256_and_si256(rgbOnly, Wide(keepRgb)),
                                          _mm256_andnot_si256(rgbOnly, Wide(keep)));
        return _mm256_or_si256(_mm256_and_si256(d, k), _mm256_andnot_si256(k, out));
    }
    // Eight pixels' alpha and destination alpha tests (alphas a, stored
    // pixels d): the lanes drawn, and those of which only RGB is written.
    // kAte, kDate false: the state has no such test.
    template <bool kAte = true, bool kDate = true>
    ZO_AVX2 void Tests8(__m256i a, __m256i d, __m256i &live, __m256i &rgbOnly) const {
        const __m256i ones = _mm256_set1_epi32(-1);
        live = ones;
        rgbOnly = _mm256_setzero_si256();
        if (kAte && c.ate) {
            const __m256i pass = _mm256_inserti128_si256(
                _mm256_castsi128_si256(AlphaPass4(_mm256_castsi256_si128(a))),
                AlphaPass4(_mm256_extracti128_si256(a, 1)), 1);
            if (c.afail == AlphaFail::kKeep || c.afail == AlphaFail::kZbOnly)
                live = pass;
            else if (c.afail == AlphaFail::kRgbOnly)
                rgbOnly = _mm256_xor_si256(pass, ones);
        }
        if (kDate && c.date)
            live = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_and_si256(d, Wide(abit)), Wide(datm)),
                                    live);
    }
    // Blend8 of eight pixels (their halfwords' halves lo and hi, alphas a,
    // the destination as RGBA words dw), alphas below 0x80 left unblended
    // under PABE.
    template <int kBlend = kAnyBlend>
    ZO_AVX2 void BlendBoth8(__m256i a, __m256i dw, __m256i &lo, __m256i &hi) const {
        const __m256i zero = _mm256_setzero_si256();
        __m256i blo = Blend8<kBlend>(lo, _mm256_unpacklo_epi8(dw, zero)),
                bhi = Blend8<kBlend>(hi, _mm256_unpackhi_epi8(dw, zero));
        if (c.pabe) {
            const __m256i below = _mm256_cmpgt_epi32(_mm256_set1_epi32(0x80), a);
            const __m256i h = _mm256_packs_epi32(below, below);
            const __m256i dd = _mm256_unpacklo_epi16(h, h);
            const __m256i plo = _mm256_unpacklo_epi32(dd, dd), phi = _mm256_unpackhi_epi32(dd, dd);
            blo = _mm256_or_si256(_mm256_and_si256(plo, lo), _mm256_andnot_si256(plo, blo));
            bhi = _mm256_or_si256(_mm256_and_si256(phi, hi), _mm256_andnot_si256(phi, bhi));
        }
        lo = blo;
        hi = bhi;
    }

    // Row's first groups of eight 32-bit pixels on AVX2, while each group's
    // pixels lie in pairs side by side (depths, where tested, 32-bit words
    // at zrow + zcol[i], read before the group's colours are written as
    // Row reads four); the pixels done. Built for each set of the state's
    // depth test, alpha test, destination alpha test and blending (picked
    // once a sprite, as row8), so that a group runs none of the others' code.
    template <bool kDepth, bool kAte, bool kDate, int kBlend>
    ZO_AVX2 int Row8Of(uint32_t frow, const uint32_t *fcol, uint32_t zrow, const uint32_t *zcol,
                       int n, const uint32_t *px) const {
        uint32_t *w = c.words;
        const __m256i rowv = _mm256_set1_epi32(static_cast<int>(frow)),
                      maskv = _mm256_set1_epi32(0xFFFFF), one = _mm256_set1_epi32(1);
        const __m256i zero = _mm256_setzero_si256();
        // Unsigned order as signed: both sides' top bits flipped.
        const __m256i flip = _mm256_set1_epi32(static_cast<int>(0x80000000u));
        const __m256i zmax8 = Wide(zmax), zvs = _mm256_xor_si256(Wide(zv), flip),
                      zrowv = _mm256_set1_epi32(static_cast<int>(zrow));
        // Lanes not drawn write back the stored pixels, so those are read
        // wherever a test may leave lanes out.
        const bool load = readDest || kDepth || kAte;
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m256i f = Addrs8(rowv, fcol + i, maskv);
            const __m256i step = _mm256_sub_epi32(_mm256_srli_si256(f, 4), f);
            if ((_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(step, one))) & 0x55) !=
                0x55)
                break;
            alignas(32) uint32_t fa[8];
            _mm256_store_si256(reinterpret_cast<__m256i *>(fa), f);
            auto two = [&](int k) {
                return _mm_unpacklo_epi64(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i *>(w + fa[k])),
                    _mm_loadl_epi64(reinterpret_cast<const __m128i *>(w + fa[k + 2])));
            };
            const __m256i d =
                load ? _mm256_inserti128_si256(_mm256_castsi128_si256(two(0)), two(4), 1) : zero;
            const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(px + i));
            const __m256i a = _mm256_srli_epi32(src, 24);
            __m256i live, rgbOnly;
            Tests8<kAte, kDate>(a, d, live, rgbOnly);
            if constexpr (kDepth) {
                const __m256i za = Addrs8(zrowv, zcol + i, maskv);
                alignas(32) uint32_t zi[8];
                _mm256_store_si256(reinterpret_cast<__m256i *>(zi), za);
                auto depth8 = [&](int k) { return static_cast<int>(w[zi[k]]); };
                // Depths in pairs side by side too (as a 32-bit page row keeps
                // them): four loads.
                const __m256i zstep = _mm256_sub_epi32(_mm256_srli_si256(za, 4), za);
                __m256i zw;
                if ((_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(zstep, one))) &
                     0x55) == 0x55) {
                    auto zpair = [&](int k) {
                        return _mm_unpacklo_epi64(
                            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(w + zi[k])),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(w + zi[k + 2])));
                    };
                    zw = _mm256_inserti128_si256(_mm256_castsi128_si256(zpair(0)), zpair(4), 1);
                } else {
                    zw = _mm256_setr_epi32(depth8(0), depth8(1), depth8(2), depth8(3), depth8(4),
                                           depth8(5), depth8(6), depth8(7));
                }
                const __m256i zd = _mm256_xor_si256(_mm256_and_si256(zw, zmax8), flip);
                live = c.ztst == DepthTest::kGEqual
                           ? _mm256_andnot_si256(_mm256_cmpgt_epi32(zd, zvs), live)
                           : _mm256_and_si256(_mm256_cmpgt_epi32(zvs, zd), live);
            }
            __m256i lo = _mm256_unpacklo_epi8(src, zero), hi = _mm256_unpackhi_epi8(src, zero);
            if constexpr (kBlend != kNoBlend)
                BlendBoth8<kBlend>(a, d, lo, hi);
            __m256i out = Kept8(d, Pack8(lo, hi), rgbOnly);
            // Lanes not drawn write back what they read.
            out = _mm256_or_si256(_mm256_and_si256(live, out), _mm256_andnot_si256(live, d));
            const __m128i o0 = _mm256_castsi256_si128(out), o1 = _mm256_extracti128_si256(out, 1);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(w + fa[0]), o0);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(w + fa[2]), _mm_unpackhi_epi64(o0, o0));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(w + fa[4]), o1);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(w + fa[6]), _mm_unpackhi_epi64(o1, o1));
        }
        return i;
    }

    // Eight 16-bit pixels as RGBA words (alpha bit 0x80), and back.
    ZO_AVX2 static __m256i Widen16x8(__m256i d) {
        const __m256i r = _mm256_slli_epi32(_mm256_and_si256(d, _mm256_set1_epi32(0x1F)), 3),
                      g = _mm256_slli_epi32(_mm256_and_si256(d, _mm256_set1_epi32(0x3E0)), 6),
                      b = _mm256_slli_epi32(_mm256_and_si256(d, _mm256_set1_epi32(0x7C00)), 9),
                      a = _mm256_slli_epi32(_mm256_and_si256(d, _mm256_set1_epi32(0x8000)), 16);
        return _mm256_or_si256(_mm256_or_si256(r, g), _mm256_or_si256(b, a));
    }
    ZO_AVX2 static __m256i Narrow16x8(__m256i v) {
        const __m256i r = _mm256_and_si256(_mm256_srli_epi32(v, 3), _mm256_set1_epi32(0x1F)),
                      g = _mm256_and_si256(_mm256_srli_epi32(v, 6), _mm256_set1_epi32(0x3E0)),
                      b = _mm256_and_si256(_mm256_srli_epi32(v, 9), _mm256_set1_epi32(0x7C00)),
                      a = _mm256_and_si256(_mm256_srli_epi32(v, 16), _mm256_set1_epi32(0x8000));
        return _mm256_or_si256(_mm256_or_si256(r, g), _mm256_or_si256(b, a));
    }
    // Row's first groups of eight 16-bit pixels on AVX2 where no depth is
    // tested: each group's halfwords read, its pixels widened, blended,
    // dithered and packed as Row does four, then the drawn ones written;
    // the pixels done.
    ZO_AVX2 int Row8Halves(int x0, int y, uint32_t frow, const uint32_t *fcol, int n,
                           const uint32_t *px) const {
        if (!k16 || c.ztst != DepthTest::kAlways)
            return 0;
        uint16_t *h = c.halves;
        const __m256i rowv = _mm256_set1_epi32(static_cast<int>(frow)),
                      maskv = _mm256_set1_epi32(0x1FFFFF);
        const __m256i zero = _mm256_setzero_si256();
        const __m128i *dl = dlo[y & 3], *dh = dhi[y & 3];
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m256i f = Addrs8(rowv, fcol + i, maskv);
            alignas(32) uint32_t fa[8];
            _mm256_store_si256(reinterpret_cast<__m256i *>(fa), f);
            const __m256i d = readDest ? _mm256_setr_epi32(h[fa[0]], h[fa[1]], h[fa[2]], h[fa[3]],
                                                           h[fa[4]], h[fa[5]], h[fa[6]], h[fa[7]])
                                       : zero;
            const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(px + i));
            const __m256i a = _mm256_srli_epi32(src, 24);
            __m256i live, rgbOnly;
            Tests8(a, d, live, rgbOnly);
            const __m256i dw = Widen16x8(d);
            __m256i lo = _mm256_unpacklo_epi8(src, zero), hi = _mm256_unpackhi_epi8(src, zero);
            if (c.abe)
                BlendBoth8(a, dw, lo, hi);
            // Pixels 4 to 7 take the dither of 0 to 3: the phase repeats every four.
            const int ph = (x0 + i) & 3;
            lo = _mm256_add_epi16(lo, Wide(dl[ph]));
            hi = _mm256_add_epi16(hi, Wide(dh[ph]));
            const __m256i out = Kept8(d, Narrow16x8(Pack8(lo, hi)), rgbOnly);
            alignas(32) uint32_t o[8];
            _mm256_store_si256(reinterpret_cast<__m256i *>(o), out);
            const unsigned mask =
                static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(live)));
            if (mask == 0xFF) {
                for (int e = 0; e < 8; e++)
                    h[fa[e]] = static_cast<uint16_t>(o[e]);
                continue;
            }
            for (int e = 0; e < 8; e++)
                if (mask >> e & 1)
                    h[fa[e]] = static_cast<uint16_t>(o[e]);
        }
        return i;
    }

    // The n pixels of row y from x0 at frame addresses frow + fcol[i] (depths
    // at zrow + zcol[i]), their colours in px.
    void Row(int x0, int y, uint32_t frow, const uint32_t *fcol, uint32_t zrow,
             const uint32_t *zcol, int n, const uint32_t *px) const {
        const int done = !c.avx2 ? 0
                         : k16   ? Row8Halves(x0, y, frow, fcol, n, px)
                         : row8  ? (this->*row8)(frow, fcol, zrow, zcol, n, px)
                                 : 0;
        fcol += done;
        zcol += done;
        px += done;
        x0 += done;
        n -= done;
        if (n <= 0) // the eight-pixel groups did the whole row
            return;
        uint32_t *w = c.words;
        uint16_t *h = c.halves;
        const uint32_t fmask = k16 ? 0x1FFFFF : 0xFFFFF;
        const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
        const __m128i low8 = _mm_set1_epi16(255);
        const __m128i *dl = dlo[y & 3], *dh = dhi[y & 3];
        const __m128i rowv = _mm_set1_epi32(static_cast<int>(frow)),
                      maskv = _mm_set1_epi32(static_cast<int>(fmask));
        for (int i = 0; i < n; i += 4) {
            const int count = std::min(4, n - i);
            alignas(16) uint32_t fa[4], dst[4];
            // 32-bit pixels stored in pairs (as a page's columns keep
            // them): two loads and two stores a group.
            bool pairs = false;
            __m128i d;
            if (!k16 && count == 4) {
                const __m128i f = _mm_and_si128(
                    _mm_add_epi32(rowv,
                                  _mm_loadu_si128(reinterpret_cast<const __m128i *>(fcol + i))),
                    maskv);
                const __m128i step = _mm_sub_epi32(_mm_srli_si128(f, 4), f);
                pairs =
                    (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(step, _mm_set1_epi32(1)))) &
                     5) == 5;
                _mm_store_si128(reinterpret_cast<__m128i *>(fa), f);
            }
            if (pairs) {
                d = _mm_unpacklo_epi64(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i *>(w + fa[0])),
                    _mm_loadl_epi64(reinterpret_cast<const __m128i *>(w + fa[2])));
            } else {
                for (int k = 0; k < 4; k++) {
                    fa[k] = (frow + fcol[i + std::min(k, count - 1)]) & fmask;
                    dst[k] = k16 ? h[fa[k]] : w[fa[k]];
                }
                d = _mm_load_si128(reinterpret_cast<const __m128i *>(dst));
            }
            const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i *>(px + i));
            const __m128i a = _mm_srli_epi32(src, 24);
            // Lanes drawn, and those of which only RGB is written.
            __m128i live = ones, rgbOnly = zero;
            if (c.ate) {
                const __m128i pass = AlphaPass4(a);
                if (c.afail == AlphaFail::kKeep || c.afail == AlphaFail::kZbOnly)
                    live = pass;
                else if (c.afail == AlphaFail::kRgbOnly)
                    rgbOnly = _mm_xor_si128(pass, ones);
            }
            if (c.date)
                live = _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(d, abit), datm), live);
            if (c.ztst == DepthTest::kNever) {
                live = zero;
            } else if (c.ztst != DepthTest::kAlways) {
                auto depth = [&](int k) {
                    return static_cast<int>(w[(zrow + zcol[i + std::min(k, count - 1)]) & 0xFFFFF]);
                };
                const __m128i zd =
                    _mm_and_si128(_mm_setr_epi32(depth(0), depth(1), depth(2), depth(3)), zmax);
                live = c.ztst == DepthTest::kGEqual ? _mm_andnot_si128(GreaterU(zd, zv), live)
                                                    : _mm_and_si128(GreaterU(zv, zd), live);
            }
            // The destination as RGBA words (a 16-bit pixel's channels widened,
            // its alpha bit 0x80).
            __m128i dw = d;
            if (k16) {
                auto field = [&](int mask, int shift) {
                    return _mm_slli_epi32(_mm_and_si128(d, _mm_set1_epi32(mask)), shift);
                };
                dw = _mm_or_si128(_mm_or_si128(field(0x1F, 3), field(0x3E0, 6)),
                                  _mm_or_si128(field(0x7C00, 9), field(0x8000, 16)));
            }
            __m128i lo = _mm_unpacklo_epi8(src, zero), hi = _mm_unpackhi_epi8(src, zero);
            if (c.abe) {
                __m128i blo = Blend2(c, lo, _mm_unpacklo_epi8(dw, zero)),
                        bhi = Blend2(c, hi, _mm_unpackhi_epi8(dw, zero));
                if (c.pabe) { // alpha below 0x80 left unblended
                    __m128i plo, phi;
                    Spread4(_mm_cmpgt_epi32(_mm_set1_epi32(0x80), a), plo, phi);
                    blo = Select(plo, lo, blo);
                    bhi = Select(phi, hi, bhi);
                }
                lo = blo;
                hi = bhi;
            }
            if (k16) {
                const int ph = (x0 + i) & 3;
                lo = _mm_add_epi16(lo, dl[ph]);
                hi = _mm_add_epi16(hi, dh[ph]);
            }
            if (!c.clamp) {
                lo = _mm_and_si128(lo, low8);
                hi = _mm_and_si128(hi, low8);
            }
            __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), fba);
            if (k16) {
                auto field = [&](int shift, int mask) {
                    return _mm_and_si128(_mm_srli_epi32(out, shift), _mm_set1_epi32(mask));
                };
                out = _mm_or_si128(_mm_or_si128(field(3, 0x1F), field(6, 0x3E0)),
                                   _mm_or_si128(field(9, 0x7C00), field(16, 0x8000)));
            }
            const __m128i k = Select(rgbOnly, keepRgb, keep);
            out = _mm_or_si128(_mm_and_si128(d, k), _mm_andnot_si128(k, out));
            if (pairs) { // lanes not drawn write back what they read
                out = Select(live, out, d);
                _mm_storel_epi64(reinterpret_cast<__m128i *>(w + fa[0]), out);
                _mm_storel_epi64(reinterpret_cast<__m128i *>(w + fa[2]),
                                 _mm_unpackhi_epi64(out, out));
                continue;
            }
            alignas(16) uint32_t o[4];
            _mm_store_si128(reinterpret_cast<__m128i *>(o), out);
            const unsigned mask = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(live)));
            for (int e = 0; e < count; e++)
                if (mask >> e & 1) {
                    if (k16)
                        h[fa[e]] = static_cast<uint16_t>(o[e]);
                    else
                        w[fa[e]] = o[e];
                }
        }
    }
};

// Pixels [0, n & ~3) of a filtered row from its two texel rows' mixes h0
// and h1 (taken down by fv) combined by m into out, four at a time; the
// pixels done. The mixed channels go on to the combine as they are, not
// packed to bytes between.
ZO_AVX2 int FilteredDown4(const uint64_t *h0, const uint64_t *h1, int fv, int n, const Modulator &m,
                          uint32_t *out) {
    const __m256i wv1 = _mm256_set1_epi16(static_cast<int16_t>(fv)),
                  wv0 = _mm256_set1_epi16(static_cast<int16_t>(16 - fv));
    const __m256i mul = Wide(m.mul), add = Wide(m.add);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(h0 + i)),
                      b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(h1 + i));
        const __m256i v = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(a, wv0), _mm256_mullo_epi16(b, wv1)), 8);
        const __m256i t = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(v, mul), 7), add);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i),
                         _mm_or_si128(_mm_packus_epi16(_mm256_castsi256_si128(t),
                                                       _mm256_extracti128_si256(t, 1)),
                                      m.orv));
    }
    return i;
}

// Eight 16-bit texels v to the frame's halfwords as Copy16Rows finds them
// (dither d of their row and columns).
struct Copy16Convert {
    __m128i bitTop, bitLow, fbav;
    bool aemZero, clamp;
    __attribute__((always_inline)) __m128i operator()(__m128i v, __m128i d) const {
        const __m128i zero = _mm_setzero_si128(), low5 = _mm_set1_epi16(31),
                      byte = _mm_set1_epi16(255), low15 = _mm_set1_epi16(0x7FFF);
        __m128i r = zero;
        for (int sh = 0; sh < 15; sh += 5) {
            const __m128i ch = _mm_and_si128(_mm_srli_epi16(v, sh), low5);
            __m128i x = _mm_add_epi16(_mm_slli_epi16(ch, 3), d);
            x = clamp ? _mm_max_epi16(x, zero) : _mm_and_si128(x, byte);
            r = _mm_or_si128(r, _mm_slli_epi16(_mm_srli_epi16(x, 3), sh));
        }
        const __m128i top = _mm_srai_epi16(v, 15);
        __m128i low = bitLow;
        if (aemZero) // black below the top bit has no alpha
            low = _mm_andnot_si128(_mm_cmpeq_epi16(_mm_and_si128(v, low15), zero), low);
        const __m128i abit = _mm_or_si128(_mm_and_si128(top, bitTop), _mm_andnot_si128(top, low));
        return _mm_or_si128(_mm_or_si128(r, abit), fbav);
    }
};

// Where eight pixels of a row from a multiple of eight lie in a 16-bit
// page (and eight texels of a 16-bit texture so read), in halfwords from
// the first: in pairs of words, every other halfword.
constexpr uint32_t kPaired16[8] = {0, 2, 8, 10, 16, 18, 24, 26};

// Copy16Rows's rows where every group of eight texels and of eight pixels
// lies as kPaired16 (a screen pass copying a 16-bit buffer by 8-pixel
// strips): a group's texels read as four quadwords and packed, its pixels
// written at fixed offsets, no address found a pixel. A group whose
// halfwords would pass the end of memory goes lane by lane.
ZO_AVX2 void Copy16PairedRows(const Ctx &c, const GsSpriteScratch &s, int y0, int n,
                              const Copy16Convert &conv, const __m128i *dith) {
    uint16_t *h = c.halves;
    constexpr uint32_t kMask = 0x1FFFFF, kLast = kMask - 27; // the last base whose group fits
    constexpr int kAhead = 8;
    for (int q = 0; q < s.rowCount; q++) {
        const int j = s.js[q], y = y0 + j;
        if (RowMasked(c, y))
            continue;
        const uint32_t trow = s.trow[j], frow = s.frow[j];
        const __m128i d = dith[y & 3];
        // A strip walks down its columns a line a row, in an order the
        // hardware's prefetch does not follow: the lines some rows on are
        // fetched ahead.
        const bool ahead = q + kAhead < s.rowCount;
        const uint32_t tnext = ahead ? s.trow[s.js[q + kAhead]] : 0,
                       fnext = ahead ? s.frow[s.js[q + kAhead]] : 0;
        for (int i = 0; i < n; i += 8) {
            if (ahead) {
                _mm_prefetch(reinterpret_cast<const char *>(h + ((tnext + s.tcol[i]) & kMask)),
                             _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char *>(h + ((fnext + s.fcol[i]) & kMask)),
                             _MM_HINT_T0);
            }
            const uint32_t tb = (trow + s.tcol[i]) & kMask, fb = (frow + s.fcol[i]) & kMask;
            __m128i v;
            if (tb <= kLast) {
                const uint16_t *p = h + tb;
                auto quads = [p](int a, int b) {
                    return _mm_and_si128(
                        _mm_unpacklo_epi64(
                            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + a)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + b))),
                        _mm_set1_epi32(0xFFFF));
                };
                v = _mm_packus_epi32(quads(0, 8), quads(16, 24));
            } else {
                alignas(16) uint16_t in[8];
                for (int k = 0; k < 8; k++)
                    in[k] = h[(tb + kPaired16[k]) & kMask];
                v = _mm_load_si128(reinterpret_cast<const __m128i *>(in));
            }
            const __m128i o = conv(v, d);
            if (fb <= kLast) {
                uint16_t *f = h + fb;
                f[0] = static_cast<uint16_t>(_mm_extract_epi16(o, 0));
                f[2] = static_cast<uint16_t>(_mm_extract_epi16(o, 1));
                f[8] = static_cast<uint16_t>(_mm_extract_epi16(o, 2));
                f[10] = static_cast<uint16_t>(_mm_extract_epi16(o, 3));
                f[16] = static_cast<uint16_t>(_mm_extract_epi16(o, 4));
                f[18] = static_cast<uint16_t>(_mm_extract_epi16(o, 5));
                f[24] = static_cast<uint16_t>(_mm_extract_epi16(o, 6));
                f[26] = static_cast<uint16_t>(_mm_extract_epi16(o, 7));
                continue;
            }
            alignas(16) uint16_t out[8];
            _mm_store_si128(reinterpret_cast<__m128i *>(out), o);
            for (int k = 0; k < 8; k++)
                h[(fb + kPaired16[k]) & kMask] = out[k];
        }
    }
}

// The rows of a nearest 16-bit texture over a 16-bit frame where a pixel is
// its texel's colour, dithered (a screen pass copying a 16-bit buffer):
// nothing read from the frame, no test, and a texture function that passes
// the texel's colour and its alpha (or the colour's). Each pixel is then
// found in its own halfword, eight at a time, without widening to RGBA
// words and back: a channel c of five bits becomes (8c + dither) saturated
// (or wrapped) to a byte, taken back to five bits; the alpha bit is the
// texel's alpha's top bit (or the colour's) and FBA's. False, drawing
// nothing, for other states.
bool Copy16Rows(const Ctx &c, const Tex &t, const Modulator &m, const GsSpriteScratch &s, int x0,
                int y0, int n) {
    if (c.abe || c.date || c.fkeep != 0 || c.ate || c.fge || c.ztst != DepthTest::kAlways)
        return false;
    alignas(16) int16_t mul[8], add[8];
    _mm_store_si128(reinterpret_cast<__m128i *>(mul), m.mul);
    _mm_store_si128(reinterpret_cast<__m128i *>(add), m.add);
    for (int k = 0; k < 3; k++)
        if (mul[k] != 128 || add[k] != 0)
            return false;
    const int ma = mul[3], aa = add[3];
    const bool texAlpha = ma == 128 && aa == 0;
    if (!texAlpha && ma != 0)
        return false;
    Copy16Convert conv;
    conv.fbav = _mm_set1_epi16(static_cast<int16_t>(c.fba ? 0x8000 : 0));
    // The alpha bit of texels with the top bit set and of those without.
    conv.bitTop = _mm_set1_epi16(
        static_cast<int16_t>((texAlpha ? (t.ta1 & 0x80) : (aa & 0x80)) ? 0x8000 : 0));
    conv.bitLow = _mm_set1_epi16(
        static_cast<int16_t>((texAlpha ? (t.ta0 & 0x80) : (aa & 0x80)) ? 0x8000 : 0));
    conv.aemZero = texAlpha && t.aem && (t.ta0 & 0x80) != 0;
    conv.clamp = c.clamp;
    // The dither of eight pixels from x0 by the row (the phase repeats every four).
    __m128i dith[4];
    for (int ry = 0; ry < 4; ry++) {
        int16_t d[8];
        for (int k = 0; k < 8; k++)
            d[k] = static_cast<int16_t>(c.dither ? c.dm[ry][(x0 + k) & 3] : 0);
        dith[ry] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d));
    }
    // Texels and pixels in the groups a 16-bit page keeps (the columns'
    // parts tell, the same for every row).
    bool paired = c.avx2 && n % 8 == 0;
    for (int i = 0; paired && i < n; i += 8)
        for (int k = 1; k < 8; k++)
            paired = paired && s.tcol[i + k] - s.tcol[i] == kPaired16[k] &&
                     s.fcol[i + k] - s.fcol[i] == kPaired16[k];
    if (paired) {
        Copy16PairedRows(c, s, y0, n, conv, dith);
        return true;
    }
    uint16_t *h = c.halves;
    for (int q = 0; q < s.rowCount; q++) {
        const int j = s.js[q], y = y0 + j;
        if (RowMasked(c, y))
            continue;
        const uint32_t trow = s.trow[j], frow = s.frow[j];
        const __m128i d = dith[y & 3];
        for (int i = 0; i < n; i += 8) {
            const int count = std::min(8, n - i);
            const uint32_t *tc = s.tcol + i, *fc = s.fcol + i;
            auto at = [&](int k) { return h[(trow + tc[k]) & 0x1FFFFF]; };
            __m128i v;
            alignas(16) uint16_t in[8] = {}, out[8];
            if (count == 8) { // lane by lane, as eight stores read back as one would stall
                v = _mm_cvtsi32_si128(at(0));
                v = _mm_insert_epi16(v, at(1), 1);
                v = _mm_insert_epi16(v, at(2), 2);
                v = _mm_insert_epi16(v, at(3), 3);
                v = _mm_insert_epi16(v, at(4), 4);
                v = _mm_insert_epi16(v, at(5), 5);
                v = _mm_insert_epi16(v, at(6), 6);
                v = _mm_insert_epi16(v, at(7), 7);
            } else {
                for (int k = 0; k < count; k++)
                    in[k] = at(k);
                v = _mm_load_si128(reinterpret_cast<const __m128i *>(in));
            }
            const __m128i o = conv(v, d);
            auto put = [&](int k, int e) {
                h[(frow + fc[k]) & 0x1FFFFF] = static_cast<uint16_t>(e);
            };
            if (count == 8) {
                put(0, _mm_extract_epi16(o, 0));
                put(1, _mm_extract_epi16(o, 1));
                put(2, _mm_extract_epi16(o, 2));
                put(3, _mm_extract_epi16(o, 3));
                put(4, _mm_extract_epi16(o, 4));
                put(5, _mm_extract_epi16(o, 5));
                put(6, _mm_extract_epi16(o, 6));
                put(7, _mm_extract_epi16(o, 7));
                continue;
            }
            _mm_store_si128(reinterpret_cast<__m128i *>(out), o);
            for (int k = 0; k < count; k++)
                put(k, out[k]);
        }
    }
    return true;
}

// Pixels [0, n & ~3) of a texel row r of 32 or 24-bit words (k24) mixed
// across by the columns' weights into h, as TableSpriteRows's HMixRow
// mixes them, four at a time: the pixels done. Each texel's address found
// here from the row and its column parts.
template <bool k24>
ZO_AVX2 int HMixWords(const uint32_t *words, const Tex &t, uint32_t r, const GsSpriteScratch &s,
                      int n, uint64_t *h) {
    const uint32_t *c0 = s.tcol, *c1 = s.tcol1;
    const __m256i sixteen = _mm256_set1_epi16(16);
    const __m128i rgb = _mm_set1_epi32(0xFFFFFF),
                  ta0 = _mm_set1_epi32(static_cast<int>(t.ta0 << 24));
    const bool aem = t.aem;
    // Four texels as Texel24 finds them (or the words as they are).
    auto four = [&](const uint32_t *cols, int i) __attribute__((always_inline)) {
        auto at = [&](int k) { return static_cast<int>(words[(r + cols[i + k]) & 0xFFFFF]); };
        __m128i v = _mm_setr_epi32(at(0), at(1), at(2), at(3));
        if constexpr (k24) {
            v = _mm_and_si128(v, rgb);
            const __m128i a =
                aem ? _mm_andnot_si128(_mm_cmpeq_epi32(v, _mm_setzero_si128()), ta0) : ta0;
            v = _mm_or_si128(v, a);
        }
        return v;
    };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256i wu1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s.fuw + i));
        const __m256i wu0 = _mm256_sub_epi16(sixteen, wu1);
        const __m256i v =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(four(c0, i)), wu0),
                             _mm256_mullo_epi16(_mm256_cvtepu8_epi16(four(c1, i)), wu1));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(h + i), v);
    }
    return i;
}

// The rows of a sprite through the general pipeline in its order, the
// texels found from tables (kNone: untextured): U of the level drawn
// depends on the column only, V on the row only, and the level of detail
// on neither, so each column's and row's texel coordinates, filter
// weights and address parts are found once. s.u16 and s.v16 hold U and V
// of level 0 in 1/16 texel; s.js holds the rows drawn (from y0). kHigh:
// the 8 or 4-bit format kept in the high bits of 32-bit words (kFmt then
// k32, for the words' addresses), or kNone.
template <TexFmt kFmt, bool kBilinear, TexFmt kHigh = TexFmt::kNone>
void TableSpriteRows(const Ctx &c, GsSpriteScratch &s, int x0, int y0, int x1, const GsVertex &b,
                     int level) {
    constexpr bool kTex = kFmt != TexFmt::kNone;
    constexpr bool kWords = kFmt == TexFmt::k32 || kFmt == TexFmt::k24;
    const Tex &t = c.lv[level];
    constexpr bool kHalves = kFmt == TexFmt::k16;
    // Texel addresses split into row and column parts (words, or halfwords
    // of the 16-bit formats).
    const bool tsplit = (kWords && Split32(t.tbl)) || (kHalves && Split16(t.tbl));
    const int n = x1 - x0;
    const int32_t *js = s.js, rowCount = s.rowCount; // the rows drawn
    SplitBuffer fb;
    fb.Init(c.ftbl, c.f16, c.fbp, c.fbw);
    SplitBuffer zb;
    zb.Init(c.ztbl, c.z16, c.zbp, c.fbw);
    if (kTex) {
        // Entries of the tables at idx[0 .. count) (idx nullptr: 0 .. count).
        auto axis = [&](const int32_t *c16, const int32_t *idx, int count, TexWrap mode, int size,
                        int mn, int mx, int32_t *i0, int32_t *i1, int32_t *f) {
            for (int q = 0; q < count; q++) {
                const int i = idx ? idx[q] : q;
                const int k = c16[i] >> level;
                if (kBilinear) {
                    const int kk = k - 8;
                    f[i] = kk & 15;
                    i0[i] = Wrap(kk >> 4, mode, size, mn, mx);
                    i1[i] = Wrap((kk >> 4) + 1, mode, size, mn, mx);
                } else {
                    i0[i] = Wrap(k >> 4, mode, size, mn, mx);
                }
            }
        };
        axis(s.u16, nullptr, n, t.wms, t.w, t.minu, t.maxu, s.tu, s.tu1, s.fu);
        axis(s.v16, js, rowCount, t.wmt, t.h, t.minv, t.maxv, s.tv, s.tv1, s.fv);
        if (tsplit) {
            auto col = [&t](int32_t u) {
                return kHalves ? ColPart16(t.tbl, static_cast<uint32_t>(u))
                               : ColPart32(t.tbl, static_cast<uint32_t>(u));
            };
            auto row = [&t](int32_t v) {
                return kHalves ? RowPart16(t.tbl, t.tbp, t.tbw, static_cast<uint32_t>(v))
                               : RowPart32(t.tbl, t.tbp, t.tbw, static_cast<uint32_t>(v));
            };
            for (int i = 0; i < n; i++) {
                s.tcol[i] = col(s.tu[i]);
                if (kBilinear)
                    s.tcol1[i] = col(s.tu1[i]);
            }
            for (int q = 0; q < rowCount; q++) {
                const int j = js[q];
                s.trow[j] = row(s.tv[j]);
                if (kBilinear)
                    s.trow1[j] = row(s.tv1[j]);
            }
        }
    }
    if (fb.on)
        for (int i = 0; i < n; i++)
            s.fcol[i] = fb.Col(static_cast<uint32_t>(x0 + i));
    // The rows' frame and depth address parts, found once (the depth's where
    // it is tested or written): a screen pass's strips have rows of only 8 to
    // 16 pixels.
    const bool zrows = zb.on && (c.zwrite || c.ztst != DepthTest::kAlways);
    for (int q = 0; q < rowCount; q++) {
        const int j = js[q];
        if (fb.on)
            s.frow[j] = fb.Row(static_cast<uint32_t>(y0 + j));
        if (zrows)
            s.zrow[j] = zb.Row(static_cast<uint32_t>(y0 + j));
    }
    // Texels apart from the pixels written (and every address inside
    // memory): a row's texels are then sampled and combined four at a time
    // before its pixels are drawn, reading nothing a pixel of the row
    // writes.
    bool rowFirst = false;
    if (kTex && tsplit && fb.on) {
        auto widen = [](auto *r, auto v) {
            r[0] = std::min(r[0], v);
            r[1] = std::max(r[1], v);
        };
        // Word (or halfword) ranges of rows (unsigned) and columns (signed),
        // in 32 bits as they are found, then bytes.
        uint32_t tr[2] = {UINT32_MAX, 0}, fr[2] = {UINT32_MAX, 0}, zr[2] = {UINT32_MAX, 0};
        int32_t tc[2] = {INT32_MAX, INT32_MIN}, fc[2] = {INT32_MAX, INT32_MIN},
                zc[2] = {INT32_MAX, INT32_MIN};
        for (int q = 0; q < rowCount; q++) {
            const int j = js[q];
            widen(tr, s.trow[j]);
            if (kBilinear)
                widen(tr, s.trow1[j]);
            widen(fr, s.frow[j]);
            if (c.zwrite && zb.on)
                widen(zr, s.zrow[j]);
        }
        for (int i = 0; i < n; i++) {
            widen(tc, static_cast<int32_t>(s.tcol[i]));
            if (kBilinear)
                widen(tc, static_cast<int32_t>(s.tcol1[i]));
            widen(fc, static_cast<int32_t>(s.fcol[i]));
            if (c.zwrite && zb.on)
                widen(zc, static_cast<int32_t>(zb.Col(static_cast<uint32_t>(x0 + i))));
        }
        auto bytes = [](const uint32_t *r, const int32_t *cc, int64_t unit, int64_t *out) {
            out[0] = (static_cast<int64_t>(r[0]) + cc[0]) * unit;
            out[1] = (static_cast<int64_t>(r[1]) + cc[1]) * unit + unit - 1;
            return out[0] >= 0 && out[1] < kGsMemSize;
        };
        auto apart = [](const int64_t *p, const int64_t *q) { return p[1] < q[0] || q[1] < p[0]; };
        int64_t tb[2], fbb[2], zbb[2];
        rowFirst = bytes(tr, tc, kHalves ? 2 : 4, tb) && bytes(fr, fc, fb.h16 ? 2 : 4, fbb) &&
                   apart(tb, fbb) &&
                   (!c.zwrite || (zb.on && bytes(zr, zc, zb.h16 ? 2 : 4, zbb) && apart(tb, zbb)));
        if (kBilinear)
            for (int i = 0; i < n; i++)
                s.fuw[i] = static_cast<uint64_t>(s.fu[i]) * 0x0001000100010001ull;
    }
    if (kTex && s.apartOnly && !rowFirst) {
        s.refused = true;
        return;
    }
    const Modulator mod = ModulatorOf(t, b.r, b.g, b.b, b.a, false);
    const bool plainTail =
        (rowFirst || (!kTex && fb.on)) && PlainTail(c) && (c.ztst == DepthTest::kAlways || zb.on);
    if constexpr (kHalves && !kBilinear)
        if (rowFirst && plainTail && fb.h16 && Copy16Rows(c, t, mod, s, x0, y0, n))
            return;
    // Only one of the two is used; neither reads the state until then.
    std::optional<RowShader4<true>> shade16;
    std::optional<RowShader4<false>> shade32;
    if (plainTail) {
        if (fb.h16)
            shade16.emplace(c, b.z);
        else
            shade32.emplace(c, b.z);
    }
    auto tail = [&](int j, uint32_t frow, const uint32_t *px) {
        const int y = y0 + j;
        if (!plainTail) { // the general rest of the pipeline, a pixel at a time
            for (int i = 0; i < n; i++)
                Shade(c, x0 + i, y, (frow + s.fcol[i]) & fb.mask, b.z, px[i] & 255,
                      (px[i] >> 8) & 255, (px[i] >> 16) & 255, static_cast<int>(px[i] >> 24), b.f);
            return;
        }
        const uint32_t zrow = zrows ? s.zrow[j] : 0;
        if (fb.h16)
            shade16->Row(x0, y, frow, s.fcol, zrow, s.zcol, n, px);
        else
            shade32->Row(x0, y, frow, s.fcol, zrow, s.zcol, n, px);
    };
    if (!kTex && plainTail) {
        const uint32_t flat = static_cast<uint32_t>(b.r) | (b.g << 8) | (b.b << 16) |
                              (static_cast<uint32_t>(b.a) << 24);
        std::fill(s.tmp, s.tmp + n, flat);
    }
    if (plainTail && c.ztst != DepthTest::kAlways)
        for (int i = 0; i < n; i++)
            s.zcol[i] = zb.Col(static_cast<uint32_t>(x0 + i));
    const GsMemory &m = *c.mem;
    constexpr TexFmt kRead = kHigh != TexFmt::kNone ? kHigh : kFmt; // the texels' own format
    // The texel of each index kept in the high bits (as HighTexel looks it
    // up), found once a sprite rather than once a texel.
    if constexpr (kHigh != TexFmt::kNone)
        if (tsplit)
            for (uint32_t i = 0; i < (kHigh == TexFmt::k8h ? 256u : 16u); i++)
                s.palette[i] = Lookup(t, i);
    auto texel = [&](uint32_t row, uint32_t col, int u, int v) __attribute__((always_inline)) {
        if (kHalves && tsplit)
            return Expand16(t, c.halves[(row + col) & 0x1FFFFF]);
        if (kWords && tsplit) {
            const uint32_t w = c.words[(row + col) & 0xFFFFF];
            if constexpr (kHigh != TexFmt::kNone)
                return s.palette[HighIndex<kHigh>(w)];
            else
                return kFmt == TexFmt::k24 ? Texel24(t, w) : w;
        }
        return TexelOf<kRead>(m, t, u, v);
    };
    // The bilinear rows by their two texel rows (rowFirst: nothing drawn
    // changes a texel): each texel row mixed across once, by the columns'
    // weights, and kept while the next pixel rows take it too, as the rows
    // of a magnified screen pass do.
    int hmixCount = 0;
    auto HMixRow = [&](uint32_t r, uint64_t *h) {
        const __m128i zero = _mm_setzero_si128();
        auto at = [&](uint32_t col) __attribute__((always_inline)) {
            return texel(r, col, 0, 0);
        };
        auto two = [zero](uint32_t p, uint32_t q) {
            return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p)),
                                                        _mm_cvtsi32_si128(static_cast<int>(q))),
                                     zero);
        };
        const __m128i sixteen = _mm_set1_epi16(16);
        int i = 0;
        if constexpr (kWords && kHigh == TexFmt::kNone)
            if (c.avx2)
                i = HMixWords<kFmt == TexFmt::k24>(c.words, t, r, s, n, h);
        for (; i + 2 <= n; i += 2) {
            const __m128i wu1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&s.fuw[i]));
            const __m128i wu0 = _mm_sub_epi16(sixteen, wu1);
            const __m128i v =
                _mm_add_epi16(_mm_mullo_epi16(two(at(s.tcol[i]), at(s.tcol[i + 1])), wu0),
                              _mm_mullo_epi16(two(at(s.tcol1[i]), at(s.tcol1[i + 1])), wu1));
            _mm_store_si128(reinterpret_cast<__m128i *>(h + i), v);
        }
        if (i < n) {
            const __m128i wu1 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&s.fuw[i]));
            const __m128i wu0 = _mm_sub_epi16(sixteen, wu1);
            const __m128i v = _mm_add_epi16(_mm_mullo_epi16(two(at(s.tcol[i]), 0), wu0),
                                            _mm_mullo_epi16(two(at(s.tcol1[i]), 0), wu1));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(h + i), v);
        }
    };
    // The frame's (and tested depth's) lines of the rows two on fetched
    // ahead: a 32-bit page keeps two rows' eight pixels in a line, in an
    // order the hardware's prefetch does not follow, and these rows mostly
    // wait on them.
    const bool ahead = plainTail && fb.on && !fb.h16;
    const bool aheadZ = ahead && zrows && c.ztst != DepthTest::kAlways && !zb.h16;
    for (int q = 0; q < rowCount; q++) {
        const int j = js[q], y = y0 + j;
        if (ahead && (y & 1) == 0 && q + 2 < rowCount) { // the next pair of rows
            const uint32_t fr = s.frow[js[q + 2]], zr = aheadZ ? s.zrow[js[q + 2]] : 0;
            for (int i = 0; i < n; i += 8) {
                _mm_prefetch(reinterpret_cast<const char *>(c.words + ((fr + s.fcol[i]) & 0xFFFFF)),
                             _MM_HINT_T0);
                if (aheadZ)
                    _mm_prefetch(
                        reinterpret_cast<const char *>(c.words + ((zr + s.zcol[i]) & 0xFFFFF)),
                        _MM_HINT_T0);
            }
        }
        if (RowMasked(c, y))
            continue;
        const uint32_t frow = fb.on ? s.frow[j] : 0;
        const uint32_t r0 = s.trow[j], r1 = s.trow1[j];
        const int v0 = s.tv[j], v1 = s.tv1[j], fv = s.fv[j];
        if (!kTex && plainTail) { // one colour: no texels to wait for
            tail(j, frow, s.tmp);
            continue;
        }
        if constexpr (kBilinear) {
            if (rowFirst) {
                const __m128i zero = _mm_setzero_si128();
                const __m128i wv1 = _mm_set1_epi16(static_cast<int16_t>(fv)),
                              wv0 = _mm_set1_epi16(static_cast<int16_t>(16 - fv));
                const uint64_t *h0 = nullptr, *h1 = nullptr;
                int k0 = -1, k1 = -1;
                for (int k = 0; k < hmixCount; k++) {
                    if (s.hmixRow[k] == r0)
                        k0 = k;
                    if (s.hmixRow[k] == r1)
                        k1 = k;
                }
                // A row not kept goes to the slot the other one does not use.
                if (k0 < 0) {
                    k0 = k1 == 0 ? 1 : 0;
                    HMixRow(r0, s.hmix[k0]);
                    s.hmixRow[k0] = r0;
                    hmixCount = std::max(hmixCount, k0 + 1);
                    if (r1 == r0)
                        k1 = k0;
                }
                if (k1 < 0) {
                    k1 = 1 - k0;
                    HMixRow(r1, s.hmix[k1]);
                    s.hmixRow[k1] = r1;
                    hmixCount = 2;
                }
                h0 = s.hmix[k0];
                h1 = s.hmix[k1];
                // Down: the two mixes weighted by fv, as Bilerp finishes them.
                auto down = [&](__m128i a, __m128i b) __attribute__((always_inline)) {
                    return _mm_srli_epi16(
                        _mm_add_epi16(_mm_mullo_epi16(a, wv0), _mm_mullo_epi16(b, wv1)), 8);
                };
                auto at = [](const uint64_t *h, int i) {
                    return _mm_load_si128(reinterpret_cast<const __m128i *>(h + i));
                };
                uint32_t *out = s.tmp;
                int i = c.avx2 ? FilteredDown4(h0, h1, fv, n, mod, out) : 0;
                for (; i + 4 <= n; i += 4) {
                    const __m128i tx = _mm_packus_epi16(down(at(h0, i), at(h1, i)),
                                                        down(at(h0, i + 2), at(h1, i + 2)));
                    _mm_store_si128(reinterpret_cast<__m128i *>(out + i), Modulate4(tx, mod));
                }
                for (; i < n; i++) {
                    const __m128i v =
                        down(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(h0 + i)),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i *>(h1 + i)));
                    const uint32_t tx =
                        static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, zero)));
                    out[i] = Combine(c, tx, b.r, b.g, b.b, b.a);
                }
                tail(j, frow, out);
                continue;
            }
        }
        if (rowFirst) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i wv1 = _mm_set1_epi16(static_cast<int16_t>(fv)),
                          wv0 = _mm_set1_epi16(static_cast<int16_t>(16 - fv));
            auto two = [zero](uint32_t p, uint32_t q) {
                return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p)),
                                                            _mm_cvtsi32_si128(static_cast<int>(q))),
                                         zero);
            };
            // Bilerp of pixels i and i + 1.
            auto pair = [&](int i) __attribute__((always_inline)) {
                const __m128i wu1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&s.fuw[i]));
                const __m128i wu0 = _mm_sub_epi16(_mm_set1_epi16(16), wu1);
                const uint32_t c0 = s.tcol[i], c1 = s.tcol1[i], d0 = s.tcol[i + 1],
                               d1 = s.tcol1[i + 1];
                const int u0 = s.tu[i], u1 = s.tu1[i], w0 = s.tu[i + 1], w1 = s.tu1[i + 1];
                const __m128i top = _mm_add_epi16(
                    _mm_mullo_epi16(two(texel(r0, c0, u0, v0), texel(r0, d0, w0, v0)), wu0),
                    _mm_mullo_epi16(two(texel(r0, c1, u1, v0), texel(r0, d1, w1, v0)), wu1));
                const __m128i bot = _mm_add_epi16(
                    _mm_mullo_epi16(two(texel(r1, c0, u0, v1), texel(r1, d0, w0, v1)), wu0),
                    _mm_mullo_epi16(two(texel(r1, c1, u1, v1), texel(r1, d1, w1, v1)), wu1));
                return _mm_srli_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(top, wv0), _mm_mullo_epi16(bot, wv1)), 8);
            };
            uint32_t *out = s.tmp;
            int i = 0;
            for (; i + 4 <= n; i += 4) {
                __m128i tx;
                if (kBilinear) {
                    tx = _mm_packus_epi16(pair(i), pair(i + 2));
                } else if (kHalves) {
                    auto half = [&](int k) {
                        return static_cast<int>(c.halves[(r0 + s.tcol[i + k]) & 0x1FFFFF]);
                    };
                    tx = Expand16x4(t, _mm_setr_epi32(half(0), half(1), half(2), half(3)));
                } else
                    tx =
                        _mm_setr_epi32(static_cast<int>(texel(r0, s.tcol[i], s.tu[i], v0)),
                                       static_cast<int>(texel(r0, s.tcol[i + 1], s.tu[i + 1], v0)),
                                       static_cast<int>(texel(r0, s.tcol[i + 2], s.tu[i + 2], v0)),
                                       static_cast<int>(texel(r0, s.tcol[i + 3], s.tu[i + 3], v0)));
                _mm_store_si128(reinterpret_cast<__m128i *>(out + i), Modulate4(tx, mod));
            }
            for (; i < n; i++) {
                const uint32_t tx = kBilinear
                                        ? Bilerp(texel(r0, s.tcol[i], s.tu[i], v0),
                                                 texel(r0, s.tcol1[i], s.tu1[i], v0),
                                                 texel(r1, s.tcol[i], s.tu[i], v1),
                                                 texel(r1, s.tcol1[i], s.tu1[i], v1), s.fu[i], fv)
                                        : texel(r0, s.tcol[i], s.tu[i], v0);
                out[i] = Combine(c, tx, b.r, b.g, b.b, b.a);
            }
            tail(j, frow, out);
            continue;
        }
        for (int i = 0; i < n; i++) {
            const int x = x0 + i;
            int r = b.r, g = b.g, bl = b.b, a = b.a;
            if constexpr (kTex) {
                uint32_t tx;
                if (kBilinear)
                    tx = Bilerp(texel(r0, s.tcol[i], s.tu[i], v0),
                                texel(r0, s.tcol1[i], s.tu1[i], v0),
                                texel(r1, s.tcol[i], s.tu[i], v1),
                                texel(r1, s.tcol1[i], s.tu1[i], v1), s.fu[i], fv);
                else
                    tx = texel(r0, s.tcol[i], s.tu[i], v0);
                const uint32_t px = Combine(c, tx, b.r, b.g, b.b, b.a);
                r = px & 255;
                g = (px >> 8) & 255;
                bl = (px >> 16) & 255;
                a = static_cast<int>(px >> 24);
            }
            const uint32_t fa = fb.on ? (frow + s.fcol[i]) & fb.mask : FrameAddr(c, x, y);
            Shade(c, x, y, fa, b.z, r, g, bl, a, b.f);
        }
    }
}

} // namespace

} // namespace hw::raster
