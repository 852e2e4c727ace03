// The UV sprites without per-pixel depth test, blending or fog, their
// texels read by rows (by texel format), and the 16-bit frame's tiles.
#include "platform/gs/gs_raster_pipe.h"

namespace hw::raster {

namespace {

// What SpriteTo16 converts texels with: the modulator, the byte mask of
// wrapping, and TEXA's alpha of 24-bit texels.
struct To16Consts {
    Modulator m;
    __m128i low8, ta0;
    bool aem;
};

// SpriteTo16's quick groups of 16 pixels from column i on AVX2, while they
// last before end (quick: the groups' flags from the first's, g): a group's
// texels converted eight at a time, as convert does four (dither dl, dh
// of the row at phase 0). The column reached.
template <TexFmt kFmt, bool kKeep>
ZO_AVX2 int To16Quick(const uint32_t *texels, const uint32_t *tcol, uint16_t *halves, uint32_t fr,
                      const uint32_t *fcol, const bool *quick, int i, int end, const To16Consts &k,
                      __m128i dl4, __m128i dh4, uint16_t keep) {
    const __m256i zero = _mm256_setzero_si256(), mul = Wide(k.m.mul), add = Wide(k.m.add),
                  orv = Wide(k.m.orv), dl = Wide(dl4), dh = Wide(dh4), low8 = Wide(k.low8),
                  ta0 = Wide(k.ta0);
    const __m128i kv = _mm_set1_epi16(static_cast<int16_t>(keep));
    const __m256i rgbMask = _mm256_set1_epi32(0xFFFFFF), m5 = _mm256_set1_epi32(0x1F),
                  m10 = _mm256_set1_epi32(0x3E0), m15 = _mm256_set1_epi32(0x7C00),
                  m16 = _mm256_set1_epi32(0x8000);
    for (int g = 0; i + 16 <= end && quick[g]; i += 16, g++) {
        const uint32_t *tc = tcol + i;
        auto pair = [&](int j) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(texels + tc[j]));
        };
        // Pixels j to j + 3 in the low half, j + 4 to j + 7 in the high.
        __m256i v[2];
        for (int h = 0; h < 2; h++) {
            const int j = 8 * h;
            const __m128i lo = _mm_unpacklo_epi64(pair(j), pair(j + 2)),
                          hi = _mm_unpacklo_epi64(pair(j + 4), pair(j + 6));
            __m256i t = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
            if constexpr (kFmt == TexFmt::k24) {
                t = _mm256_and_si256(t, rgbMask);
                const __m256i a =
                    k.aem ? _mm256_andnot_si256(_mm256_cmpeq_epi32(t, zero), ta0) : ta0;
                t = _mm256_or_si256(t, a);
            }
            // Modulate4, then the dither and the clamp or wrap, as convert.
            __m256i l = _mm256_unpacklo_epi8(t, zero), u = _mm256_unpackhi_epi8(t, zero);
            l = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(l, mul), 7), add);
            u = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(u, mul), 7), add);
            t = _mm256_or_si256(_mm256_packus_epi16(l, u), orv);
            l = _mm256_and_si256(_mm256_add_epi16(_mm256_unpacklo_epi8(t, zero), dl), low8);
            u = _mm256_and_si256(_mm256_add_epi16(_mm256_unpackhi_epi8(t, zero), dh), low8);
            t = _mm256_packus_epi16(l, u);
            __m256i f =
                _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(t, 3), m5),
                                                _mm256_and_si256(_mm256_srli_epi32(t, 6), m10)),
                                _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(t, 9), m15),
                                                _mm256_and_si256(_mm256_srli_epi32(t, 16), m16)));
            f = _mm256_srai_epi32(_mm256_slli_epi32(f, 16), 16);
            v[h] = _mm256_packs_epi32(f, f);
        }
        // Pixels k and k + 8 side by side, as the frame keeps them: 0 to 3
        // in the low half, 4 to 7 in the high.
        const __m256i ab = _mm256_unpacklo_epi16(v[0], v[1]);
        const __m128i a = _mm256_castsi256_si128(ab), b = _mm256_extracti128_si256(ab, 1);
        auto put = [&](int j, __m128i w) {
            __m128i *d = reinterpret_cast<__m128i *>(halves + (fr + fcol[i + j]));
            if constexpr (kKeep)
                w = _mm_or_si128(_mm_and_si128(_mm_loadl_epi64(d), kv), _mm_andnot_si128(kv, w));
            _mm_storel_epi64(d, w);
        };
        put(0, a);
        put(2, _mm_unpackhi_epi64(a, a));
        put(4, b);
        put(6, _mm_unpackhi_epi64(b, b));
    }
    return i;
}

// The tiles of a UV sprite from a 32 or 24-bit texture into a 16-bit frame
// with neither blending nor alpha test, the areas apart (as TexturedSpriteRows
// checks): a tile row's texels are gathered and combined four at a time, then
// dithered and packed four at a time, and scattered to the frame. The
// depth, one value, is filled first (the areas being apart, order does not
// matter). kKeep: some frame bits are kept.
template <TexFmt kFmt, bool kKeep>
void SpriteTo16(const Ctx &c, GsSpriteScratch &s, int x0, int y0, int rows, int n,
                const GsVertex &b, uint32_t z) {
    const Tex &t = c.tex;
    if (c.zwrite)
        FillRect(c.mem, c.zpsm, c.zbp, c.fbw, x0, y0, x0 + n, y0 + rows, z,
                 c.zmax == 0xFFFFFF ? 0xFF000000 : 0);
    const Modulator m = ModulatorOf(t, b.r, b.g, b.b, b.a, c.fba);
    // The dither added to a pair of pixels (RGBA in 16-bit lanes) by row
    // (y & 3) and column phase (x & 3 of the first of four pixels).
    __m128i dlo[4][4], dhi[4][4];
    for (int dy = 0; dy < 4; dy++)
        for (int ph = 0; ph < 4; ph++) {
            int16_t d[4];
            for (int k = 0; k < 4; k++)
                d[k] = static_cast<int16_t>(c.dither ? c.dm[dy][(ph + k) & 3] : 0);
            dlo[dy][ph] = _mm_setr_epi16(d[0], d[0], d[0], 0, d[1], d[1], d[1], 0);
            dhi[dy][ph] = _mm_setr_epi16(d[2], d[2], d[2], 0, d[3], d[3], d[3], 0);
        }
    const __m128i low8 = _mm_set1_epi16(c.clamp ? -1 : 255), m5 = _mm_set1_epi32(0x1F),
                  m10 = _mm_set1_epi32(0x3E0), m15 = _mm_set1_epi32(0x7C00),
                  m16 = _mm_set1_epi32(0x8000);
    alignas(16) uint16_t px[72];
    const uint32_t keep = c.fkeep;
    const __m128i rgbMask = _mm_set1_epi32(0xFFFFFF),
                  ta0 = _mm_set1_epi32(static_cast<int>(t.ta0 << 24));
    const __m128i zero = _mm_setzero_si128();
    uint32_t *words = c.words;
    uint16_t *halves = c.halves;
    const To16Consts k16{m, low8, ta0, t.aem};
    // Four texels (32 or 24-bit words) in, four frame halfwords out (the low
    // quadword), with the dither dl, dh of their row and column phase.
    auto convert = [&](__m128i v, const __m128i dl, const __m128i dh)
        __attribute__((always_inline)) {
        if constexpr (kFmt == TexFmt::k24) {
            v = _mm_and_si128(v, rgbMask);
            const __m128i a = t.aem ? _mm_andnot_si128(_mm_cmpeq_epi32(v, zero), ta0) : ta0;
            v = _mm_or_si128(v, a);
        }
        v = Modulate4(v, m);
        // Dither, then clamp (saturation) or wrap (the low byte).
        const __m128i lo = _mm_and_si128(_mm_add_epi16(_mm_unpacklo_epi8(v, zero), dl), low8);
        const __m128i hi = _mm_and_si128(_mm_add_epi16(_mm_unpackhi_epi8(v, zero), dh), low8);
        v = _mm_packus_epi16(lo, hi);
        __m128i h = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 3), m5),
                                              _mm_and_si128(_mm_srli_epi32(v, 6), m10)),
                                 _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 9), m15),
                                              _mm_and_si128(_mm_srli_epi32(v, 16), m16)));
        h = _mm_srai_epi32(_mm_slli_epi32(h, 16), 16);
        return _mm_packs_epi32(h, h);
    };
    // Groups of 16 pixels from a column of 16 whose texels lie in pairs side
    // by side (a 32-bit page row keeps pixels 2k and 2k + 1 so) and whose
    // frame halfwords lie as a 16-bit page row keeps them (k, k + 8, k + 1,
    // k + 9 for even k, a quadword each): eight loads and four stores a group.
    // Found once a sprite, as both depend on the column only.
    bool quick[GsSpriteScratch::kMax / 16 + 1];
    for (int i = (16 - (x0 & 15)) & 15, g = 0; i + 16 <= n; i += 16, g++) {
        bool ok = true;
        for (int k = 0; k < 16; k += 2)
            ok = ok && s.tcol[i + k + 1] == s.tcol[i + k] + 1;
        for (int k = 0; k < 8; k += 2)
            ok = ok && s.fcol[i + k + 8] == s.fcol[i + k] + 1 &&
                 s.fcol[i + k + 1] == s.fcol[i + k] + 2 && s.fcol[i + k + 9] == s.fcol[i + k] + 3;
        quick[g] = ok;
    }
    for (int jb = 0; jb < rows;) {
        const int je = std::min(rows, jb + 32 - ((y0 + jb) & 31));
        for (int ib = 0; ib < n;) {
            const int ie = std::min(n, ib + 64 - ((x0 + ib) & 63));
            for (int j = jb; j < je; j++) {
                const uint32_t tr = s.trow[j], fr = s.frow[j];
                const int dy = (y0 + j) & 3;
                // Pixels [from, to) texel by texel.
                auto slow = [&](int from, int to) {
                    const int len = to - from, len4 = (len + 3) & ~3;
                    uint32_t *tmp = s.tmp;
                    for (int k = 0; k < len; k++)
                        tmp[k] = words[tr + s.tcol[from + k]];
                    const int ph = (x0 + from) & 3;
                    const __m128i dl = dlo[dy][ph], dh = dhi[dy][ph];
                    for (int k = 0; k < len4; k += 4)
                        _mm_storel_epi64(
                            reinterpret_cast<__m128i *>(px + k),
                            convert(_mm_load_si128(reinterpret_cast<const __m128i *>(tmp + k)), dl,
                                    dh));
                    for (int k = 0; k < len; k++) {
                        const uint32_t v = px[k];
                        uint16_t &d = halves[fr + s.fcol[from + k]];
                        d = static_cast<uint16_t>(kKeep ? (d & keep) | (v & ~keep) : v);
                    }
                };
                int i = ib;
                const int first = ib + ((16 - ((x0 + ib) & 15)) & 15);
                if (first + 16 <= ie) {
                    slow(ib, first);
                    // The column's phase of dither is 0 at every fourth pixel.
                    const __m128i dl = dlo[dy][0], dh = dhi[dy][0];
                    for (i = first; i + 16 <= ie; i += 16) {
                        int g = (i - ((16 - (x0 & 15)) & 15)) >> 4;
                        if (c.avx2) { // up to the next group that is not quick
                            i = To16Quick<kFmt, kKeep>(words + tr, s.tcol, halves, fr, s.fcol,
                                                       quick + g, i, ie, k16, dl, dh,
                                                       static_cast<uint16_t>(keep));
                            if (i + 16 > ie)
                                break;
                            g = (i - ((16 - (x0 & 15)) & 15)) >> 4;
                        }
                        if (!quick[g]) {
                            slow(i, i + 16);
                            continue;
                        }
                        auto pair = [&](int k) {
                            return _mm_loadl_epi64(
                                reinterpret_cast<const __m128i *>(words + (tr + s.tcol[i + k])));
                        };
                        auto four = [&](int k) {
                            return convert(_mm_unpacklo_epi64(pair(k), pair(k + 2)), dl, dh);
                        };
                        const __m128i p0 = four(0), p4 = four(4), p8 = four(8), p12 = four(12);
                        // Pixels k and k + 8 side by side, as the frame keeps them.
                        const __m128i a = _mm_unpacklo_epi16(p0, p8),
                                      b = _mm_unpacklo_epi16(p4, p12);
                        auto put = [&](int k, __m128i v) {
                            __m128i *d = reinterpret_cast<__m128i *>(halves + (fr + s.fcol[i + k]));
                            if constexpr (kKeep) {
                                const __m128i kv = _mm_set1_epi16(static_cast<int16_t>(keep));
                                v = _mm_or_si128(_mm_and_si128(_mm_loadl_epi64(d), kv),
                                                 _mm_andnot_si128(kv, v));
                            }
                            _mm_storel_epi64(d, v);
                        };
                        put(0, a);
                        put(2, _mm_unpackhi_epi64(a, a));
                        put(4, b);
                        put(6, _mm_unpackhi_epi64(b, b));
                    }
                }
                slow(i, ie);
            }
            ib = ie;
        }
        jb = je;
    }
}

// The rows of a UV-textured sprite with nearest texels of level 0 and no
// per-pixel depth test, blending or fog: U steps in fixed point, the texel
// columns are found once for every row, and texture, depth and frame
// addresses are split into row and column parts where their tables allow.
// kPlain: a 32-bit frame written whole. Pixels go in the general path's
// order, so texels may share memory with the frame.
template <TexFmt kFmt, bool kPlain>
void TexturedSpriteRows(const Ctx &c, GsSpriteScratch &s, int x0, int y0, int x1, int y1,
                        const GsVertex &a, const GsVertex &b) {
    const Tex &t = c.tex;
    const SpriteSteps st = SpriteStepsOf(a, b, x0);
    const uint32_t fba = c.fba ? 0x80000000u : 0, z = std::min(b.z, c.zmax);
    constexpr bool kTex32 = kFmt == TexFmt::k32 || kFmt == TexFmt::k24;
    const bool tsplit = kTex32 && Split32(t.tbl);
    SplitBuffer fb, zb;
    fb.Init(c.ftbl, c.f16, c.fbp, c.fbw);
    zb.Init(c.ztbl, c.z16, c.zbp, c.fbw);
    const int n = x1 - x0, rows = y1 - y0;
    // Byte ranges of texture, depth and frame (lowest and highest part sums).
    int64_t tr[2] = {INT64_MAX, INT64_MIN}, fr[2] = {INT64_MAX, INT64_MIN},
            zr[2] = {INT64_MAX, INT64_MIN}, tc[2] = {INT64_MAX, INT64_MIN},
            fc[2] = {INT64_MAX, INT64_MIN}, zc[2] = {INT64_MAX, INT64_MIN};
    auto widen = [](int64_t *r, int64_t v) {
        r[0] = std::min(r[0], v);
        r[1] = std::max(r[1], v);
    };
    uint32_t uu = static_cast<uint32_t>(st.u0);
    for (int i = 0; i < n; i++, uu += static_cast<uint32_t>(st.dus)) {
        const int ui = static_cast<int32_t>(uu) >> 20;
        const int tu =
            t.wms == TexWrap::kRepeat ? (ui & (t.w - 1)) : Wrap(ui, t.wms, t.w, t.minu, t.maxu);
        s.tu[i] = tu;
        s.u16[i] = static_cast<int32_t>(uu) >> 16;
        if (kTex32) // the 8 and 4-bit formats have no table
            s.tcol[i] = ColPart32(t.tbl, static_cast<uint32_t>(tu));
        s.fcol[i] = fb.Col(static_cast<uint32_t>(x0 + i));
        s.zcol[i] = zb.Col(static_cast<uint32_t>(x0 + i));
        widen(tc, static_cast<int32_t>(s.tcol[i]));
        widen(fc, static_cast<int32_t>(s.fcol[i]));
        widen(zc, static_cast<int32_t>(s.zcol[i]));
    }
    for (int j = 0; j < rows; j++) {
        const int y = y0 + j;
        s.v16[j] = SpriteV(st, a, y);
        s.tv[j] = Wrap(s.v16[j] >> 4, t.wmt, t.h, t.minv, t.maxv);
        s.trow[j] = kTex32 ? RowPart32(t.tbl, t.tbp, t.tbw, static_cast<uint32_t>(s.tv[j])) : 0;
        s.frow[j] = fb.Row(static_cast<uint32_t>(y));
        s.zrow[j] = zb.Row(static_cast<uint32_t>(y));
        widen(tr, s.trow[j]);
        widen(fr, s.frow[j]);
        widen(zr, s.zrow[j]);
    }
    // The three areas apart, inside memory (no address wraps), and the pixels
    // inside the buffer's width (past it they share pages with other rows):
    // then no pixel reads or writes what another one touches, and the
    // sprite may go a page-sized tile at a time.
    auto range = [](const int64_t *r, const int64_t *cc, int64_t unit, int64_t *out) {
        out[0] = (r[0] + cc[0]) * unit;
        out[1] = (r[1] + cc[1]) * unit + unit - 1;
        return out[0] >= 0 && out[1] < kGsMemSize;
    };
    auto apart = [](const int64_t *p, const int64_t *q) { return p[1] < q[0] || q[1] < p[0]; };
    int64_t tb[2] = {}, fbr[2] = {}, zbr[2] = {};
    const bool tiled = tsplit && fb.on && zb.on && static_cast<uint32_t>(x1) <= c.fbw * 64 &&
                       range(tr, tc, 4, tb) && range(fr, fc, fb.h16 ? 2 : 4, fbr) &&
                       range(zr, zc, zb.h16 ? 2 : 4, zbr) && apart(tb, fbr) &&
                       (!c.zwrite || (apart(tb, zbr) && apart(fbr, zbr)));
    if constexpr (kTex32) {
        if (tiled && c.f16 && !c.abe && !c.ate) {
            if (c.fkeep)
                SpriteTo16<kFmt, true>(c, s, x0, y0, rows, n, b, z);
            else
                SpriteTo16<kFmt, false>(c, s, x0, y0, rows, n, b, z);
            return;
        }
    }
    auto pixel = [&](int i, int j) __attribute__((always_inline)) {
        const int x = x0 + i, y = y0 + j;
        uint32_t texel;
        if (kTex32 && tsplit) {
            texel = c.words[(s.trow[j] + s.tcol[i]) & 0xFFFFF];
            if (kFmt == TexFmt::k24)
                texel = Texel24(t, texel);
        } else {
            texel = TexelOf<kFmt>(*c.mem, t, s.tu[i], s.tv[j]);
        }
        const uint32_t px = Combine(c, texel, b.r, b.g, b.b, b.a);
        if (c.abe && (px >> 31)) { // PABE lets only alpha below 0x80 through unblended
            Plot(c, x, y, b.z, b.r, b.g, b.b, b.a, b.f, s.u16[i], s.v16[j], c.fixedLod);
            return;
        }
        if (c.ate && !AlphaPass(c.atst, static_cast<int>(px >> 24), static_cast<int>(c.aref)))
            return;
        if (c.zwrite)
            StoreDepth(c, zb.on ? (s.zrow[j] + s.zcol[i]) & zb.mask : DepthAddr(c, x, y), z);
        const uint32_t fa = fb.on ? (s.frow[j] + s.fcol[i]) & fb.mask : FrameAddr(c, x, y);
        if (kPlain)
            c.words[fa] = px | fba;
        else
            WriteColour(c, x, y, fa, px & 255, (px >> 8) & 255, (px >> 16) & 255,
                        static_cast<int>(px >> 24), false);
    };
    if (!tiled) {
        for (int j = 0; j < rows; j++)
            for (int i = 0; i < n; i++)
                pixel(i, j);
        return;
    }
    // Tiles of 64 x 32 pixels on page boundaries, so each tile's texels,
    // depths and pixels stay in the cache while it is drawn.
    for (int jb = 0; jb < rows;) {
        const int je = std::min(rows, jb + 32 - ((y0 + jb) & 31));
        for (int ib = 0; ib < n;) {
            const int ie = std::min(n, ib + 64 - ((x0 + ib) & 63));
            for (int j = jb; j < je; j++)
                for (int i = ib; i < ie; i++)
                    pixel(i, j);
            ib = ie;
        }
        jb = je;
    }
}

template <TexFmt kFmt>
void TexturedSpriteRows(const Ctx &c, GsSpriteScratch &s, int x0, int y0, int x1, int y1,
                        const GsVertex &a, const GsVertex &b) {
    if (!c.f16 && !c.f24 && c.fkeep == 0)
        TexturedSpriteRows<kFmt, true>(c, s, x0, y0, x1, y1, a, b);
    else
        TexturedSpriteRows<kFmt, false>(c, s, x0, y0, x1, y1, a, b);
}

} // namespace

// A UV-textured sprite without per-pixel depth test, blending or fog.
bool FastTexturedSprite(const Ctx &c, GsSpriteScratch &s, int x0, int y0, int x1, int y1,
                        const GsVertex &a, const GsVertex &b) {
    if (!c.tme || !c.fst || !NearestLevel0(c) || c.fge || c.date || c.scanmsk >= ScanMask::kEven ||
        c.ztst != DepthTest::kAlways)
        return false;
    if (c.abe && !c.pabe)
        return false;
    if (c.ate && c.afail != AlphaFail::kKeep)
        return false;
    return WithTexFmt(c.tex.psm, [&](auto fmt) {
        TexturedSpriteRows<decltype(fmt)::value>(c, s, x0, y0, x1, y1, a, b);
    });
}

} // namespace hw::raster
