#pragma once
// What the rasteriser's sources share besides the rows (gs_raster_local.h):
// the general pixel pipeline, the texel sampling and address helpers, the
// sprite routines' working rows and the walk over the bands a thread draws.
#include "platform/gs/gs_raster_local.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <type_traits>

#include <immintrin.h>

namespace hw {

// Working rows of the textured sprite routine: column and row address parts
// of texture and frame, and one row of texels.
struct GsSpriteScratch {
    static constexpr int kMax = 2048; // the widest span the scissor allows
    uint32_t tcol[kMax], fcol[kMax], trow[kMax], frow[kMax], zcol[kMax], zrow[kMax];
    int32_t tu[kMax], tv[kMax], u16[kMax], v16[kMax];
    // The bilinear filter's second texel column and row, and the weights.
    int32_t tu1[kMax], tv1[kMax], fu[kMax], fv[kMax];
    uint32_t tcol1[kMax], trow1[kMax];
    uint64_t fuw[kMax]; // fu in four halfwords
    // Two texel rows mixed across by fu (channels in halfwords, a pixel a
    // quadword), kept while the next pixel rows read them, and the texel
    // row parts they belong to.
    alignas(16) uint64_t hmix[2][kMax];
    uint32_t hmixRow[2];
    alignas(16) uint32_t tmp[kMax + 4];
    // The rows drawn, from the first: all of them, or those of the bands
    // the state draws.
    int32_t js[kMax];
    int rowCount;
    // Set by a run of strips drawn as one: the table rows refuse (refused
    // set, nothing drawn) where the texels may not lie apart from the pixels.
    bool apartOnly = false, refused = false;
    // The texels of the indices kept in a texture's high bits, by index.
    uint32_t palette[256];
};

namespace raster {
namespace {

// Each source takes what it needs of these (the others stay unused there).

// Texel (u, v), already wrapped, as RGBA8888 in memory order (R low).
[[maybe_unused]] uint32_t Texel(const GsMemory &m, const Tex &t, int u, int v) {
    uint32_t out = 0;
    auto texel = [&](auto fmt) { out = TexelOf<decltype(fmt)::value>(m, t, u, v); };
    return WithTexFmt(t.psm, texel) || WithHighTexFmt(t.psm, texel) ? out : 0;
}

// Texel at (u16, v16), in 1/16 texel of the level, nearest or bilinear.
[[maybe_unused]] uint32_t Sample(const Ctx &c, const Tex &t, int u16, int v16, bool bilinear) {
    const GsMemory &m = *c.mem;
    if (!bilinear) {
        const int u = Wrap(u16 >> 4, t.wms, t.w, t.minu, t.maxu);
        const int v = Wrap(v16 >> 4, t.wmt, t.h, t.minv, t.maxv);
        return Texel(m, t, u, v);
    }
    const int uu = u16 - 8, vv = v16 - 8;
    const int fu = uu & 15, fv = vv & 15;
    const int u0 = Wrap(uu >> 4, t.wms, t.w, t.minu, t.maxu);
    const int u1 = Wrap((uu >> 4) + 1, t.wms, t.w, t.minu, t.maxu);
    const int v0 = Wrap(vv >> 4, t.wmt, t.h, t.minv, t.maxv);
    const int v1 = Wrap((vv >> 4) + 1, t.wmt, t.h, t.minv, t.maxv);
    const uint32_t t00 = Texel(m, t, u0, v0), t10 = Texel(m, t, u1, v0);
    const uint32_t t01 = Texel(m, t, u0, v1), t11 = Texel(m, t, u1, v1);
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const int a = (t00 >> sh) & 255, b = (t10 >> sh) & 255;
        const int d = (t01 >> sh) & 255, e = (t11 >> sh) & 255;
        const int top = a * (16 - fu) + b * fu, bot = d * (16 - fu) + e * fu;
        out |= static_cast<uint32_t>((top * (16 - fv) + bot * fv) >> 8) << sh;
    }
    return out;
}

[[maybe_unused]] uint32_t Mix(uint32_t a, uint32_t b, int f16) { // f16: weight of b in sixteenths
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const int x = (a >> sh) & 255, y = (b >> sh) & 255;
        out |= static_cast<uint32_t>((x * (16 - f16) + y * f16) >> 4) << sh;
    }
    return out;
}

// Minification filters: texels taken within a level, and whether levels are
// used (the reserved values 6 and 7 filter as linear with linear levels).
constexpr bool LinearTexels(TexMin m) {
    return m == TexMin::kLinear || m >= TexMin::kLinearMipNearest;
}
constexpr bool Mipmapped(TexMin m) {
    return m >= TexMin::kNearestMipNearest;
}
constexpr bool NearestLevel(TexMin m) {
    return m == TexMin::kNearestMipNearest || m == TexMin::kLinearMipNearest;
}

// The level of detail picks magnification (level 0 with MMAG) at or below 0,
// else MMIN: level 0, the nearest level, or two levels mixed by the fraction.
[[maybe_unused]] uint32_t SampleLod(const Ctx &c, int u16, int v16, float lod) {
    if (lod <= 0.0f || c.mxl == 0 || !Mipmapped(c.mmin))
        return Sample(c, c.tex, u16, v16,
                      lod <= 0.0f ? c.mmag == TexMag::kLinear : LinearTexels(c.mmin));
    const bool linear = LinearTexels(c.mmin);
    if (NearestLevel(c.mmin)) {
        const int n = std::min(static_cast<int>(lod + 0.5f), c.mxl);
        return Sample(c, c.lv[n], u16 >> n, v16 >> n, linear);
    }
    const int n = std::min(static_cast<int>(lod), c.mxl);
    const uint32_t t0 = Sample(c, c.lv[n], u16 >> n, v16 >> n, linear);
    if (n == c.mxl)
        return t0;
    const uint32_t t1 = Sample(c, c.lv[n + 1], u16 >> (n + 1), v16 >> (n + 1), linear);
    return Mix(t0, t1, static_cast<int>((lod - static_cast<float>(n)) * 16.0f));
}

// One nearest level for every pixel: level 0 without filtering, whatever
// the level of detail.
[[maybe_unused]] bool NearestLevel0(const Ctx &c) {
    if (c.lodFixed)
        return !c.bilinear && (c.fixedLod <= 0.0f || c.mxl == 0 || !Mipmapped(c.mmin));
    // Any level: magnified and minified alike from level 0 without filtering.
    return (c.mxl == 0 || !Mipmapped(c.mmin)) && c.mmag == TexMag::kNearest &&
           !LinearTexels(c.mmin);
}

[[maybe_unused]] float FastLog2(float x);

// Level of detail: K, or log2(1/Q) scaled by 2^L plus K.
[[maybe_unused]] float Lod(const Ctx &c, float q) {
    if (c.lodFixed)
        return c.fixedLod;
    const float aq = std::fabs(q);
    if (aq == 0.0f)
        return static_cast<float>(c.mxl);
    return -FastLog2(aq) * static_cast<float>(1 << c.lodL) + c.lodK;
}

// log2 from the float's exponent and mantissa (linear between powers of two).
[[maybe_unused]] float FastLog2(float x) {
    uint32_t b;
    std::memcpy(&b, &x, 4);
    return static_cast<float>(static_cast<int>((b >> 23) & 255) - 127) +
           static_cast<float>(b & 0x7FFFFF) / 8388608.0f;
}

[[maybe_unused]] bool AlphaPass(AlphaTest atst, int a, int ref) {
    switch (atst) {
    case AlphaTest::kNever:
        return false;
    case AlphaTest::kAlways:
        return true;
    case AlphaTest::kLess:
        return a < ref;
    case AlphaTest::kLEqual:
        return a <= ref;
    case AlphaTest::kEqual:
        return a == ref;
    case AlphaTest::kGEqual:
        return a >= ref;
    case AlphaTest::kGreater:
        return a > ref;
    default: // kNotEqual
        return a != ref;
    }
}

[[maybe_unused]] uint32_t Mask16(uint32_t m) {
    return ((m >> 3) & 0x1F) | ((m >> 6) & 0x3E0) | ((m >> 9) & 0x7C00) | ((m >> 16) & 0x8000);
}

[[maybe_unused]] uint32_t FrameAddr(const Ctx &c, int x, int y) {
    return c.f16 ? GsMemory::Addr16(c.ftbl, c.fbp, c.fbw, x, y)
                 : GsMemory::Addr32(c.ftbl, c.fbp, c.fbw, x, y);
}

// The end of the pipeline for a colour at frame address fa: dither, colour
// clamp, FBA and the write masks.
__attribute__((always_inline)) inline void WriteColour(const Ctx &c, int x, int y, uint32_t fa,
                                                       int r, int g, int b, int a, bool rgbOnly) {
    if (c.dither) {
        const int d = c.dm[y & 3][x & 3];
        r += d;
        g += d;
        b += d;
    }
    if (c.clamp) {
        r = Clamp255(r);
        g = Clamp255(g);
        b = Clamp255(b);
    } else {
        r &= 255;
        g &= 255;
        b &= 255;
    }
    if (c.fba)
        a |= 0x80;
    const uint32_t keep = rgbOnly ? (c.fkeep | c.akeep) : c.fkeep;
    if (c.f16) {
        const uint32_t v = (r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10) | ((a >> 7) << 15);
        c.halves[fa] = static_cast<uint16_t>((c.halves[fa] & keep) | (v & ~keep));
    } else {
        const uint32_t v = static_cast<uint32_t>(r) | (g << 8) | (b << 16) |
                           (static_cast<uint32_t>(a & 255) << 24);
        StoreKept(c.words[fa], v, keep);
    }
}

inline uint32_t DepthAddr(const Ctx &c, int x, int y) {
    return c.z16 ? GsMemory::Addr16(c.ztbl, c.zbp, c.fbw, x, y)
                 : GsMemory::Addr32(c.ztbl, c.zbp, c.fbw, x, y);
}
// A depth (at most zmax) written in the buffer's format.
inline void StoreDepth(const Ctx &c, uint32_t za, uint32_t z) {
    if (c.z16)
        c.halves[za] = static_cast<uint16_t>(z);
    else if (c.zmax == 0xFFFFFF)
        c.words[za] = (c.words[za] & 0xFF000000) | z;
    else
        c.words[za] = z;
}

// A fragment past the texture stage through the rest of the pipeline: fa
// is its frame address (FrameAddr), colours 0-255.
__attribute__((always_inline)) inline void Shade(const Ctx &c, int x, int y, uint32_t fa,
                                                 uint32_t z, int r, int g, int b, int a, int f) {
    if (c.fge)
        Fog(c, f, r, g, b);
    bool fbw = true, zbw = c.zwrite, rgbOnly = false;
    if (c.ate && !AlphaPass(c.atst, a, static_cast<int>(c.aref))) {
        switch (c.afail) {
        case AlphaFail::kKeep:
            return;
        case AlphaFail::kFbOnly:
            zbw = false;
            break;
        case AlphaFail::kZbOnly:
            fbw = false;
            break;
        default: // kRgbOnly
            zbw = false;
            rgbOnly = true;
            break;
        }
    }
    uint32_t dst = 0;
    bool haveDst = false;
    if (c.date) {
        dst = c.f16 ? c.halves[fa] : c.words[fa];
        haveDst = true;
        const bool bit = c.f16 ? (dst & 0x8000) : (dst & 0x80000000);
        if (bit != c.datm)
            return;
    }
    if (c.ztst != DepthTest::kAlways || zbw) {
        const uint32_t za = DepthAddr(c, x, y);
        z = std::min(z, c.zmax);
        if (c.ztst != DepthTest::kAlways) {
            const uint32_t zd = c.z16 ? c.halves[za] : (c.words[za] & c.zmax);
            if (c.ztst == DepthTest::kNever || (c.ztst == DepthTest::kGEqual && z < zd) ||
                (c.ztst == DepthTest::kGreater && z <= zd))
                return;
        }
        if (zbw)
            StoreDepth(c, za, z);
    }
    if (!fbw)
        return;
    if (c.abe && !(c.pabe && !(a & 0x80))) {
        if (!haveDst)
            dst = c.f16 ? c.halves[fa] : c.words[fa];
        int dr, dg, db, da;
        if (c.f16) {
            dr = (dst & 31) << 3;
            dg = ((dst >> 5) & 31) << 3;
            db = ((dst >> 10) & 31) << 3;
            da = (dst & 0x8000) ? 0x80 : 0;
        } else {
            dr = dst & 255;
            dg = (dst >> 8) & 255;
            db = (dst >> 16) & 255;
            da = c.f24 ? 0x80 : static_cast<int>(dst >> 24);
        }
        const int cs[3] = {r, g, b}, cd[3] = {dr, dg, db};
        const int cc = c.bc == BlendAlpha::kSource ? a : (c.bc == BlendAlpha::kDest ? da : c.bfix);
        int out[3];
        for (int i = 0; i < 3; i++) {
            const int va =
                c.ba == BlendColour::kSource ? cs[i] : (c.ba == BlendColour::kDest ? cd[i] : 0);
            const int vb =
                c.bb == BlendColour::kSource ? cs[i] : (c.bb == BlendColour::kDest ? cd[i] : 0);
            const int vd =
                c.bd == BlendColour::kSource ? cs[i] : (c.bd == BlendColour::kDest ? cd[i] : 0);
            out[i] = (((va - vb) * cc) >> 7) + vd;
        }
        r = out[0];
        g = out[1];
        b = out[2];
    }
    WriteColour(c, x, y, fa, r, g, b, a, rgbOnly);
}

// One fragment through the pipeline. Colours 0-255, u16/v16 in 1/16 texel.
__attribute__((always_inline)) inline void Plot(const Ctx &c, int x, int y, uint32_t z, int r,
                                                int g, int b, int a, int f, int u16, int v16,
                                                float lod) {
    if (c.tme) {
        const uint32_t t = Combine(c, SampleLod(c, u16, v16, lod), r, g, b, a);
        r = t & 255;
        g = (t >> 8) & 255;
        b = (t >> 16) & 255;
        a = static_cast<int>(t >> 24);
    }
    Shade(c, x, y, FrameAddr(c, x, y), z, r, g, b, a, f);
}

// Sample's bilinear mix of four texels, the channels side by side in
// halfwords: every sum stays below 2^16, so the products wrap nowhere.
inline uint32_t Bilerp(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, int fu, int fv) {
    const __m128i zero = _mm_setzero_si128();
    auto pair = [zero](uint32_t p, uint32_t q) {
        return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p)),
                                                    _mm_cvtsi32_si128(static_cast<int>(q))),
                                 zero);
    };
    auto weights = [](int f) {
        const auto k = static_cast<int16_t>(16 - f), w = static_cast<int16_t>(f);
        return _mm_setr_epi16(k, k, k, k, w, w, w, w);
    };
    const __m128i wu = weights(fu);
    __m128i top = _mm_mullo_epi16(pair(t00, t10), wu), bot = _mm_mullo_epi16(pair(t01, t11), wu);
    top = _mm_add_epi16(top, _mm_srli_si128(top, 8));
    bot = _mm_add_epi16(bot, _mm_srli_si128(bot, 8));
    __m128i v = _mm_mullo_epi16(_mm_unpacklo_epi64(top, bot), weights(fv));
    v = _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_si128(v, 8)), 8);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}

// Sample with the texel format and the filter known.
template <TexFmt kFmt, bool kBilinear>
__attribute__((always_inline)) inline uint32_t SampleOf(const Ctx &c, const Tex &t, int u16,
                                                        int v16) {
    const GsMemory &m = *c.mem;
    if (!kBilinear) {
        const int u = Wrap(u16 >> 4, t.wms, t.w, t.minu, t.maxu);
        const int v = Wrap(v16 >> 4, t.wmt, t.h, t.minv, t.maxv);
        return TexelOf<kFmt>(m, t, u, v);
    }
    const int uu = u16 - 8, vv = v16 - 8;
    const int u0 = Wrap(uu >> 4, t.wms, t.w, t.minu, t.maxu);
    const int u1 = Wrap((uu >> 4) + 1, t.wms, t.w, t.minu, t.maxu);
    const int v0 = Wrap(vv >> 4, t.wmt, t.h, t.minv, t.maxv);
    const int v1 = Wrap((vv >> 4) + 1, t.wmt, t.h, t.minv, t.maxv);
    return Bilerp(TexelOf<kFmt>(m, t, u0, v0), TexelOf<kFmt>(m, t, u1, v0),
                  TexelOf<kFmt>(m, t, u0, v1), TexelOf<kFmt>(m, t, u1, v1), uu & 15, vv & 15);
}

// SampleLod with the texel format known.
template <TexFmt kFmt>
__attribute__((always_inline)) inline uint32_t SampleLodOf(const Ctx &c, int u16, int v16,
                                                           float lod) {
    auto level = [&](const Tex &t, int n, bool linear) __attribute__((always_inline)) {
        return linear ? SampleOf<kFmt, true>(c, t, u16 >> n, v16 >> n)
                      : SampleOf<kFmt, false>(c, t, u16 >> n, v16 >> n);
    };
    if (lod <= 0.0f || c.mxl == 0 || !Mipmapped(c.mmin))
        return level(c.tex, 0, lod <= 0.0f ? c.mmag == TexMag::kLinear : LinearTexels(c.mmin));
    const bool linear = LinearTexels(c.mmin);
    if (NearestLevel(c.mmin)) {
        const int n = std::min(static_cast<int>(lod + 0.5f), c.mxl);
        return level(c.lv[n], n, linear);
    }
    const int n = std::min(static_cast<int>(lod), c.mxl);
    const uint32_t t0 = level(c.lv[n], n, linear);
    if (n == c.mxl)
        return t0;
    return Mix(t0, level(c.lv[n + 1], n + 1, linear),
               static_cast<int>((lod - static_cast<float>(n)) * 16.0f));
}

// Depth through the signed conversion (a single instruction here), the
// colour's four bytes widened together; each group stored whole, as the
// set-up and the rows load it.
// rest: F, S, T and Q too (else 0).
__attribute__((always_inline)) inline Attr AttrOf(const GsVertex &v, bool fst, bool rest = true) {
    Attr o;
    o.z = static_cast<double>(static_cast<int32_t>(v.z ^ 0x80000000u)) + 2147483648.0;
    uint32_t rgba;
    std::memcpy(&rgba, &v.r, 4);
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_ps(&o.r,
                  _mm_cvtepi32_ps(_mm_unpacklo_epi16(
                      _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(rgba)), zero), zero)));
    _mm_storeu_ps(&o.f,
                  !rest ? _mm_setzero_ps()
                  : fst ? _mm_setr_ps(v.f, static_cast<float>(v.u), static_cast<float>(v.v), 1.0f)
                        : _mm_setr_ps(v.f, v.s, v.t, v.q));
    return o;
}

[[maybe_unused]] Attr Lerp(const Attr &a, const Attr &b, double k) {
    Attr o;
    const float kf = static_cast<float>(k);
    o.z = a.z + (b.z - a.z) * k;
    o.r = a.r + (b.r - a.r) * kf;
    o.g = a.g + (b.g - a.g) * kf;
    o.b = a.b + (b.b - a.b) * kf;
    o.a = a.a + (b.a - a.a) * kf;
    o.f = a.f + (b.f - a.f) * kf;
    o.s = a.s + (b.s - a.s) * kf;
    o.t = a.t + (b.t - a.t) * kf;
    o.q = a.q + (b.q - a.q) * kf;
    return o;
}

[[maybe_unused]] void Add(Attr &a, const Attr &d) {
    a.z += d.z;
    a.r += d.r;
    a.g += d.g;
    a.b += d.b;
    a.a += d.a;
    a.f += d.f;
    a.s += d.s;
    a.t += d.t;
    a.q += d.q;
}

[[maybe_unused]] Attr Scaled(const Attr &d, double k) {
    Attr o;
    const float kf = static_cast<float>(k);
    o.z = d.z * k;
    o.r = d.r * kf;
    o.g = d.g * kf;
    o.b = d.b * kf;
    o.a = d.a * kf;
    o.f = d.f * kf;
    o.s = d.s * kf;
    o.t = d.t * kf;
    o.q = d.q * kf;
    return o;
}

// Whether the vertices share the colour of v: Gouraud shading then gives
// that colour throughout (its gradients are zero, so every step adds zero),
// as flat shading does.
static_assert(offsetof(GsVertex, a) == offsetof(GsVertex, r) + 3, "RGBA as one word");
inline bool OneColour(const GsVertex &v, const GsVertex &a, const GsVertex &b, const GsVertex &c) {
    auto rgba = [](const GsVertex &x) {
        uint32_t w;
        std::memcpy(&w, reinterpret_cast<const char *>(&x) + offsetof(GsVertex, r), 4);
        return w;
    };
    return ((rgba(a) ^ rgba(v)) | (rgba(b) ^ rgba(v)) | (rgba(c) ^ rgba(v))) == 0;
}

// One pixel's step of the interpolants a span uses.
template <bool kGouraud, bool kTex, bool kFog> inline void Step(Attr &at, const Attr &dx) {
    at.z += dx.z;
    if (kGouraud) {
        at.r += dx.r;
        at.g += dx.g;
        at.b += dx.b;
        at.a += dx.a;
    }
    if (kFog)
        at.f += dx.f;
    if (kTex) {
        at.s += dx.s;
        at.t += dx.t;
        at.q += dx.q;
    }
}

// One span with the interpolants the primitive uses stepped, the rest left.
template <bool kGouraud, bool kTex, bool kFog>
[[maybe_unused]] void SpanOf(const Ctx &c, int y, int x0, int x1, Attr at, const Attr &dx,
                             const Flat &flat) {
    for (int x = x0; x <= x1; x++) {
        int u16 = 0, v16 = 0;
        float lod = 0.0f;
        if (kTex) {
            TexCoord(c, at, u16, v16);
            lod = Lod(c, c.fst ? c.primQ : at.q);
        }
        const int f = kFog ? ToColour(at.f) : 255;
        if (kGouraud)
            Plot(c, x, y, ToDepth(at.z), ToColour(at.r), ToColour(at.g), ToColour(at.b),
                 ToColour(at.a), f, u16, v16, lod);
        else
            Plot(c, x, y, ToDepth(at.z), flat.r, flat.g, flat.b, flat.a, f, u16, v16, lod);
        Step<kGouraud, kTex, kFog>(at, dx);
    }
}

[[maybe_unused]] void Span(const Ctx &c, int y, int x0, int x1, const Attr &at, const Attr &dx,
                           const Flat &flat) {
    using Fn = void (*)(const Ctx &, int, int, int, Attr, const Attr &, const Flat &);
    static constexpr Fn kSpans[8] = {SpanOf<false, false, false>, SpanOf<false, false, true>,
                                     SpanOf<false, true, false>,  SpanOf<false, true, true>,
                                     SpanOf<true, false, false>,  SpanOf<true, false, true>,
                                     SpanOf<true, true, false>,   SpanOf<true, true, true>};
    kSpans[(flat.on ? 0 : 4) | (c.tme ? 2 : 0) | (c.fge ? 1 : 0)](c, y, x0, x1, at, dx, flat);
}

[[maybe_unused]] int64_t FloorDiv(int64_t a, int64_t b) { // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// floor(a / b) and ceil(a / b) for b > 0 without a 64-bit division (a
// library call on this target): an estimate from the reciprocal of b, exact
// to within one, corrected with multiplications. Far outside the 2048-pixel
// coordinate space only the side matters, and callers clamp to the scissor.
constexpr int64_t kFar = 8000;
// a * inv truncated, within the range of 32 bits.
inline int64_t NearQuot(int64_t a, double inv) {
    const double q = static_cast<double>(a) * inv;
    return static_cast<int32_t>(std::max(-1.0e9, std::min(1.0e9, q)));
}
[[maybe_unused]] int64_t Estimate(int64_t a, double inv) {
    return std::clamp<int64_t>(NearQuot(a, inv), -8192, 8192);
}
[[maybe_unused]] int64_t FloorQuot(int64_t a, int64_t b, double inv) {
    int64_t q = Estimate(a, inv);
    if (q < -kFar || q > kFar)
        return q;
    while (q * b > a)
        q--;
    while ((q + 1) * b <= a)
        q++;
    return q;
}
[[maybe_unused]] int64_t CeilQuot(int64_t a, int64_t b, double inv) {
    int64_t q = Estimate(a, inv);
    if (q < -kFar || q > kFar)
        return q;
    while (q * b < a)
        q++;
    while ((q - 1) * b >= a)
        q--;
    return q;
}
[[maybe_unused]] int CeilDiv16(int32_t v) { // |v| < 2^31 - 15
    return (v + 15) >> 4;
}

// n pixels of one width set to value but for the bits of keep.
template <typename T> inline void FillRun(T *d, int n, T value, T keep) {
    if (keep == 0)
        for (int i = 0; i < n; i++)
            d[i] = value;
    else
        for (int i = 0; i < n; i++)
            d[i] = static_cast<T>((d[i] & keep) | (value & ~keep));
}

// Fills [x0, x1) x [y0, y1) of a buffer with one value, keeping the bits of
// keep; whole blocks are written as the 256 contiguous bytes they are.
[[maybe_unused]] void FillRect(GsMemory *mem, uint32_t p, uint32_t bp, uint32_t bw, int x0, int y0,
                               int x1, int y1, uint32_t value, uint32_t keep) {
    const bool h16 = GsPsmBits(p) == 16;
    const uint16_t *tbl = GsMemory::TableOf(p);
    const int bwid = h16 ? 16 : 8, bhgt = 8;
    uint32_t *words = mem->Words();
    uint16_t *halves = mem->Halves();
    const uint16_t hv = static_cast<uint16_t>(value), hk = static_cast<uint16_t>(keep);
    for (int by = y0 & ~(bhgt - 1); by < y1; by += bhgt) {
        const int ry0 = std::max(by, y0), ry1 = std::min(by + bhgt, y1);
        for (int bx = x0 & ~(bwid - 1); bx < x1; bx += bwid) {
            const int rx0 = std::max(bx, x0), rx1 = std::min(bx + bwid, x1);
            const bool whole = rx0 == bx && rx1 == bx + bwid && ry0 == by && ry1 == by + bhgt;
            if (whole && !h16) {
                FillRun(words + (GsMemory::Addr32(tbl, bp, bw, bx, by) & ~63u), 64, value, keep);
                continue;
            }
            if (whole) {
                FillRun(halves + (GsMemory::Addr16(tbl, bp, bw, bx, by) & ~127u), 128, hv, hk);
                continue;
            }
            for (int y = ry0; y < ry1; y++)
                for (int x = rx0; x < rx1; x++) {
                    if (h16)
                        FillRun(&halves[GsMemory::Addr16(tbl, bp, bw, x, y)], 1, hv, hk);
                    else
                        FillRun(&words[GsMemory::Addr32(tbl, bp, bw, x, y)], 1, value, keep);
                }
        }
    }
}

// A flat untextured sprite whose every pixel gets the same treatment.
[[maybe_unused]] bool FastSprite(const Ctx &c, int x0, int y0, int x1, int y1, const GsVertex &v) {
    if (c.tme || c.fge || c.date || c.dither || c.scanmsk >= ScanMask::kEven)
        return false;
    if (c.abe && !(c.pabe && !(v.a & 0x80)))
        return false;
    if (c.ztst != DepthTest::kNever && c.ztst != DepthTest::kAlways)
        return false;
    if (c.ztst == DepthTest::kNever)
        return true;
    bool fbw = true, zbw = c.zwrite;
    uint32_t keep = c.fkeep;
    if (c.ate && !AlphaPass(c.atst, v.a, static_cast<int>(c.aref))) {
        switch (c.afail) {
        case AlphaFail::kKeep:
            return true;
        case AlphaFail::kFbOnly:
            zbw = false;
            break;
        case AlphaFail::kZbOnly:
            fbw = false;
            break;
        default: // kRgbOnly
            zbw = false;
            keep |= c.akeep;
            break;
        }
    }
    if (zbw) {
        const uint32_t z = std::min(v.z, c.zmax);
        const uint32_t zkeep = c.zmax == 0xFFFFFF ? 0xFF000000 : 0;
        FillRect(c.mem, c.zpsm, c.zbp, c.fbw, x0, y0, x1, y1, z, zkeep);
    }
    if (fbw) {
        const uint32_t a = c.fba ? (v.a | 0x80u) : v.a;
        const uint32_t value =
            c.f16 ? ((v.r >> 3) | ((v.g >> 3) << 5) | ((v.b >> 3) << 10) | ((a >> 7) << 15))
                  : (v.r | (v.g << 8) | (v.b << 16) | ((a & 255) << 24));
        FillRect(c.mem, c.fpsm, c.fbp, c.fbw, x0, y0, x1, y1, value, keep);
    }
    return true;
}

// U and V of a UV sprite in 1/16 texel, 16.16 fixed point: U at the first
// pixel and per pixel, V per row.
struct SpriteSteps {
    int64_t dv, u0;
    int32_t dus;
};
[[maybe_unused]] SpriteSteps SpriteStepsOf(const GsVertex &a, const GsVertex &b, int x0) {
    const int64_t w = b.x - a.x, h = b.y - a.y;
    const int64_t du = w ? (static_cast<int64_t>(b.u - a.u) << 20) / w : 0;
    SpriteSteps st;
    st.dv = h ? (static_cast<int64_t>(b.v - a.v) << 20) / h : 0;
    st.u0 = (static_cast<int64_t>(a.u) << 16) + du * (x0 * 16 - a.x) / 16;
    st.dus = static_cast<int32_t>(du);
    return st;
}
// V of row y in 1/16 texel.
[[maybe_unused]] int SpriteV(const SpriteSteps &st, const GsVertex &a, int y) {
    return static_cast<int>(((static_cast<int64_t>(a.v) << 16) + st.dv * (y * 16 - a.y) / 16) >>
                            16);
}

// Every 32-bit page arrangement interleaves the bits of x and y, so the
// offset of a pixel is the sum of a part of its row and one of its column:
// a span then walks its addresses with one table load and one add a pixel.
[[maybe_unused]] bool Separable32(const uint16_t *tbl) {
    for (uint32_t y = 0; y < 32; y++)
        for (uint32_t x = 0; x < 64; x++)
            if (tbl[(y << 6) | x] != tbl[y << 6] + tbl[x] - tbl[0])
                return false;
    return true;
}
// And every 2 x 2 quad at even x and y is four contiguous words in order,
// and an 8 x 8 block starts at its top left pixel.
[[maybe_unused]] bool Quads32(const uint16_t *tbl) {
    for (uint32_t y = 0; y < 32; y += 2)
        for (uint32_t x = 0; x < 64; x += 2) {
            const uint32_t o = tbl[(y << 6) | x];
            if (o % 4 || (x % 8 == 0 && y % 8 == 0 && o % 64) || tbl[(y << 6) | (x + 1)] != o + 1 ||
                tbl[((y + 1) << 6) | x] != o + 2 || tbl[((y + 1) << 6) | (x + 1)] != o + 3)
                return false;
        }
    return true;
}
[[maybe_unused]] bool Split32(const uint16_t *tbl) {
    static const bool ct32 = Separable32(kGsSwizzle.ct32) && Quads32(kGsSwizzle.ct32),
                      z32 = Separable32(kGsSwizzle.z32) && Quads32(kGsSwizzle.z32);
    return (tbl == kGsSwizzle.ct32 && ct32) || (tbl == kGsSwizzle.z32 && z32);
}

// The same for the 64 x 64 pages of the 16-bit formats.
[[maybe_unused]] bool Separable16(const uint16_t *tbl) {
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++)
            if (tbl[(y << 6) | x] != tbl[y << 6] + tbl[x] - tbl[0])
                return false;
    return true;
}
[[maybe_unused]] bool Split16(const uint16_t *tbl) {
    static const bool ct16 = Separable16(kGsSwizzle.ct16), ct16s = Separable16(kGsSwizzle.ct16s),
                      z16 = Separable16(kGsSwizzle.z16), z16s = Separable16(kGsSwizzle.z16s);
    return (tbl == kGsSwizzle.ct16 && ct16) || (tbl == kGsSwizzle.ct16s && ct16s) ||
           (tbl == kGsSwizzle.z16 && z16) || (tbl == kGsSwizzle.z16s && z16s);
}
inline uint32_t RowPart16(const uint16_t *tbl, uint32_t bp, uint32_t bw, uint32_t y) {
    return bp * 128 + (y >> 6) * bw * 4096 + tbl[(y & 63) << 6];
}
inline uint32_t ColPart16(const uint16_t *tbl, uint32_t x) {
    return (x >> 6) * 4096 + tbl[x & 63] - tbl[0];
}
// A buffer's addresses as row and column parts, in its unit; on: the table
// splits.
struct SplitBuffer {
    bool on, h16;
    uint32_t mask;
    const uint16_t *tbl;
    uint32_t bp, bw;
    void Init(const uint16_t *t, bool half, uint32_t base, uint32_t width) {
        tbl = t;
        h16 = half;
        bp = base;
        bw = width;
        on = half ? Split16(t) : Split32(t);
        mask = half ? 0x1FFFFF : 0xFFFFF;
    }
    uint32_t Row(uint32_t y) const {
        return h16 ? RowPart16(tbl, bp, bw, y) : RowPart32(tbl, bp, bw, y);
    }
    uint32_t Col(uint32_t x) const { return h16 ? ColPart16(tbl, x) : ColPart32(tbl, x); }
};

// The texture function with a flat colour on four texels at once: each
// channel is (texel * mul) >> 7 plus add, saturated to 255, which covers
// every function (128 passes the texel, 0 drops it for the colour's alpha).
struct Modulator {
    __m128i mul, add, orv;
};
[[maybe_unused]] Modulator ModulatorOf(const Tex &t, int r, int g, int b, int a, bool fba) {
    int mr = r, mg = g, mb = b, ma = t.tcc ? 128 : 0, ar = 0, aa = t.tcc ? 0 : a;
    switch (t.tfx) {
    case TexFunction::kModulate:
        ma = t.tcc ? a : 0;
        break;
    case TexFunction::kDecal:
        mr = mg = mb = 128;
        break;
    case TexFunction::kHighlight:
        ar = a;
        aa = a;
        break;
    default: // kHighlight2
        ar = a;
        break;
    }
    Modulator m;
    m.mul =
        _mm_setr_epi16(static_cast<int16_t>(mr), static_cast<int16_t>(mg), static_cast<int16_t>(mb),
                       static_cast<int16_t>(ma), static_cast<int16_t>(mr), static_cast<int16_t>(mg),
                       static_cast<int16_t>(mb), static_cast<int16_t>(ma));
    m.add =
        _mm_setr_epi16(static_cast<int16_t>(ar), static_cast<int16_t>(ar), static_cast<int16_t>(ar),
                       static_cast<int16_t>(aa), static_cast<int16_t>(ar), static_cast<int16_t>(ar),
                       static_cast<int16_t>(ar), static_cast<int16_t>(aa));
    m.orv = _mm_set1_epi32(fba ? static_cast<int>(0x80000000u) : 0);
    return m;
}
inline __m128i Modulate4(__m128i t, const Modulator &m) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_unpacklo_epi8(t, zero), hi = _mm_unpackhi_epi8(t, zero);
    lo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(lo, m.mul), 7), m.add);
    hi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(hi, m.mul), 7), m.add);
    return _mm_or_si128(_mm_packus_epi16(lo, hi), m.orv);
}
// n texels (n a multiple of 4) from src to dst.
inline void ModulateRun(uint32_t *dst, const uint32_t *src, int n, const Modulator &m) {
    for (int i = 0; i < n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i),
                         Modulate4(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i)), m));
}

// The arrangement check of Bits32.
[[maybe_unused]] bool BitsOf32(const uint16_t *tbl) {
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 64; x += 4) {
            alignas(16) uint32_t o[4];
            const __m128i bits =
                PageBits32(_mm_setr_epi32(x, x + 1, x + 2, x + 3), _mm_set1_epi32(y));
            _mm_store_si128(reinterpret_cast<__m128i *>(o),
                            _mm_xor_si128(bits, _mm_set1_epi32(tbl[0])));
            for (int i = 0; i < 4; i++)
                if (o[i] != tbl[(y << 6) | (x + i)])
                    return false;
        }
    return true;
}

// Each lane's value in its pixel's four halfwords: lanes 0, 1 and 2, 3.
inline void Spread4(__m128i v, __m128i &lo, __m128i &hi) {
    const __m128i h = _mm_packs_epi32(v, v);
    const __m128i d = _mm_unpacklo_epi16(h, h);
    lo = _mm_unpacklo_epi32(d, d);
    hi = _mm_unpackhi_epi32(d, d);
}
// Expand16 of four texels.
inline __m128i Expand16x4(const Tex &t, __m128i h) {
    auto field = [&](int mask, int shift) {
        return _mm_slli_epi32(_mm_and_si128(h, _mm_set1_epi32(mask)), shift);
    };
    const __m128i rgb =
        _mm_or_si128(_mm_or_si128(field(0x1F, 3), field(0x3E0, 6)), field(0x7C00, 9));
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_cmpeq_epi32(_mm_and_si128(h, _mm_set1_epi32(0x8000)), zero);
    __m128i a0 = _mm_set1_epi32(static_cast<int>(t.ta0 << 24));
    if (t.aem) // black below the top bit has no alpha
        a0 = _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(h, _mm_set1_epi32(0x7FFF)), zero), a0);
    return _mm_or_si128(rgb, Select(top, a0, _mm_set1_epi32(static_cast<int>(t.ta1 << 24))));
}

// The rows [y0, y1) (y0 >= 0) of bands index, index + n, index + 2n... of
// rows each, a run [lo, hi) of rows at a time (all of them when n is 1).
// floor(x / n) for 0 <= x < 2^26 and 2 <= n < 64 by a multiply and a
// shift (m = ceil(2^32 / n) overshoots 2^32 / n by e / n, e < n: x e <
// 2^32 keeps the quotient's floor), as every triangle a worker draws finds
// its bands from it.
constexpr uint32_t kBandMagicN = 64;
constexpr std::array<uint32_t, kBandMagicN> BandMagics() {
    std::array<uint32_t, kBandMagicN> m{};
    for (uint32_t n = 2; n < kBandMagicN; n++)
        m[n] = static_cast<uint32_t>(((uint64_t{1} << 32) + n - 1) / n);
    return m;
}
constexpr std::array<uint32_t, kBandMagicN> kBandMagics = BandMagics();
inline uint32_t BandQuot(uint32_t x, uint32_t n) {
    return static_cast<uint32_t>((static_cast<uint64_t>(x) * kBandMagics[n]) >> 32);
}
template <typename Run>
inline void ForBandRows(int rows, int n, int index, int y0, int y1, Run run) {
    if (n == 1) {
        run(y0, y1);
        return;
    }
    int band;
    if ((rows & (rows - 1)) == 0 && n < static_cast<int>(kBandMagicN)) {
        // No division: band rows are a power of two, and n small.
        band = y0 >> __builtin_ctz(static_cast<unsigned>(rows));
        const int left =
            band -
            static_cast<int>(BandQuot(static_cast<uint32_t>(band), static_cast<uint32_t>(n))) * n;
        const int ahead = index - left; // in (-n, n)
        band += ahead < 0 ? ahead + n : ahead;
    } else {
        band = y0 / rows;
        band += ((index - band % n) + n) % n;
    }
    for (; band * rows < y1; band += n)
        run(std::max(band * rows, y0), std::min(band * rows + rows, y1));
}
// The same for the bands of a layout, rows [y0, y1) inside 0 to 2047: a
// block of 32 rows at a time, the first band of the lane's found in each
// as above.
template <typename Run>
inline void ForBandRows(const GsBandLayout &l, int n, int index, int y0, int y1, Run run) {
    if (n == 1) {
        run(y0, y1);
        return;
    }
    const int last = (y1 - 1) >> 5;
    for (int blk = y0 >> 5; blk <= last; blk++) {
        const int sh = l.shift[blk], top = blk << 5, f = l.first[blk];
        int band = f + ((std::max(y0, top) - top) >> sh);
        const uint32_t ub = static_cast<uint32_t>(band), un = static_cast<uint32_t>(n);
        const int left = static_cast<int>(
            n < static_cast<int>(kBandMagicN) ? ub - BandQuot(ub, un) * un : ub % un);
        const int ahead = index - left;
        band += ahead < 0 ? ahead + n : ahead;
        for (; band < l.first[blk + 1]; band += n) {
            const int from = top + ((band - f) << sh);
            if (from >= y1)
                return;
            run(std::max(from, y0), std::min(from + (1 << sh), y1));
        }
    }
}
// Those of the bands c draws.
template <typename Run> inline void ForBandRows(const Ctx &c, int y0, int y1, Run run) {
    if (c.bandLayout)
        ForBandRows(*c.bandLayout, c.bandN, c.bandIndex, y0, y1, run);
    else
        ForBandRows(c.bandRows, c.bandN, c.bandIndex, y0, y1, run);
}

} // namespace

// The parts of the rasteriser in sources of their own: the sprites
// (gs_raster_sprite, the rows of UV sprites in gs_raster_sprite_rows, the
// table-driven ones in gs_raster_sprite_table), the triangles' set-up
// (gs_raster_tri) and the choice of their rows (gs_raster_spans).
void DrawSprite(const Ctx &c, const GsPrimitive &p, GsSpriteScratch *fast);
bool TableSpriteInBands(const Ctx &c);
bool TableSpriteTakes(const Ctx &c);
bool DrawSpriteInBands(const Ctx &c, const GsPrimitive &p, GsSpriteScratch &s);
bool FastTexturedSprite(const Ctx &c, GsSpriteScratch &s, int x0, int y0, int x1, int y1,
                        const GsVertex &a, const GsVertex &b);
bool TableSprite(const Ctx &c, GsSpriteScratch &s, int x0, int y0, int x1, int y1,
                 const GsVertex &a, const GsVertex &b);
int DrawSpriteStrips(const Ctx &c, const GsPrimitive *prims, int n, GsSpriteScratch &s);
void PickSpans(const Ctx &c, SpanFn out[4], bool wide);
void PickShadeSpans(const Ctx &c, SpanFn out[4]);
bool LevelsApart(const Ctx &c);
using TriSetupFn = bool (*)(const Ctx &, const GsPrimitive &, const GsVertex &, const GsVertex &,
                            const GsVertex &, const SpanFn *);
bool HasAvx2();
TriSetupFn TriSetupOf(bool baseOnly, bool rest);
void DrawTriangle(const Ctx &c, const GsPrimitive &p, const GsVertex &v0, const GsVertex &v1in,
                  const GsVertex &v2in);

} // namespace raster
} // namespace hw
