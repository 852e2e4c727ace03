#pragma once
// Shared by the rasteriser's sources: the decoded drawing state, the
// interpolants and the specialised triangle rows. The rows come in many
// instantiations, so the untextured ones and those of each texel format are
// built in sources of their own (gs_raster_plain, gs_raster_tex*) and
// compile side by side. The helpers keep internal linkage in every source,
// as they had when all were one: each source inlines them as before.
#include "platform/gs/gs_raster.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <immintrin.h>

// Routines built a second time for machines with AVX2, picked once at
// start-up. No fused multiply-adds: their results must be the base build's.
#define ZO_AVX2 __attribute__((target("avx2,no-fma")))

namespace hw::raster {

struct Tex {
    uint32_t psm, tbp, tbw;
    int w, h;
    TexWrap wms, wmt;
    int minu, maxu, minv, maxv;
    bool tcc;
    TexFunction tfx;
    uint32_t ta0, ta1;
    bool aem;
    const uint16_t *clut;
    bool clut32;
    uint32_t csa; // entry offset in the colour table
    const uint16_t *tbl;
};

// For the textured spans four pixels at a time: the texture function as (texel * mul) >> 7 plus add
// per channel (see Modulator), mul and add taken from the colour's channels, its alpha broadcast,
// or constants, as the function and TCC say.
struct LaneCombine {
    __m128i mulC, mulK, addA; // halfword masks and constants over two pixels
    __m128i fog, fogMask;     // the fog colour's channels; RGB halfwords
    __m128i fba;
};

// A blend's inputs in halfwords of two pixels: masks of each colour's
// source (the source colour, the destination's, or neither), and FIX.
struct LaneBlend {
    __m128i aS, aD, bS, bD, dS, dD, fix;
};

struct Ctx {
    GsMemory *mem;
    uint32_t *words;
    uint16_t *halves;
    bool avx2; // the routines for AVX2 may run
    // frame
    uint32_t fpsm, fbp, fbw;
    const uint16_t *ftbl;
    bool f16, f24;
    uint32_t fkeep; // bits of the stored pixel kept (write mask, in the frame's format)
    uint32_t akeep; // additionally kept when only RGB is written
    // depth
    bool zte;
    DepthTest ztst;
    bool zwrite;
    uint32_t zpsm, zbp;
    const uint16_t *ztbl;
    bool z16;
    uint32_t zmax;
    // tests
    bool ate;
    AlphaTest atst;
    uint32_t aref;
    AlphaFail afail;
    bool date, datm;
    // colour
    bool abe;
    BlendColour ba, bb, bd;
    BlendAlpha bc;
    int bfix;
    bool pabe, clamp, fba, dither;
    int dm[4][4];
    bool fge;
    int fogr, fogg, fogb;
    // texture
    bool tme, fst, bilinear;
    Tex tex;   // level 0
    Tex lv[7]; // every level (0 = tex)
    int mxl;   // last level
    TexMag mmag;
    TexMin mmin;
    bool lcm; // fixed level of detail K
    int lodL;
    float lodK;    // K in levels
    bool lodFixed; // one level of detail for the whole primitive
    float fixedLod;
    float primQ; // Q of the kick vertex (for UV coordinates)
    ScanMask scanmsk;
    int sx0, sx1, sy0, sy1;
    LaneCombine lanes;
    LaneBlend blend;
    // Every level's texels apart from the frame and depth buffer over the
    // scissor (32-bit buffers), so pixels may sample ahead of their drawing.
    bool levelsApart;
    // The bands of rows a triangle's specialised rows draw (SetBands).
    int bandRows, bandN, bandIndex;
    // The columns drawn (SetCols): a pixel's values are those the scissor
    // alone gives, the columns only leave pixels out.
    int cx0, cx1;
    // The bands' layout where they are not all of bandRows (last: the
    // fields before keep their places).
    const GsBandLayout *bandLayout = nullptr;
};

// The texel formats read without a switch by the specialised spans (kNone:
// untextured); the last three, indexes kept in the high bits of 32-bit words,
// by the triangle rows of states without specialised spans only.
enum class TexFmt { kNone, k32, k24, k16, k8, k4, k8h, k4hl, k4hh };

// Per-pixel interpolants of a primitive.
struct Attr {
    double z;
    float r, g, b, a, f, s, t, q;
};
// Rows set up R, G, B, A and F, S, T, Q four at a time.
static_assert(offsetof(Attr, a) == offsetof(Attr, r) + 12 &&
              offsetof(Attr, f) == offsetof(Attr, r) + 16 &&
              offsetof(Attr, q) == offsetof(Attr, f) + 12);

// The flat colour of a primitive replaces the interpolated one.
struct Flat {
    bool on;
    int r, g, b, a;
    // 1 / Q where Q is one power of two at every vertex: S / Q is then
    // exactly S * rq, and Q stays Q along every span.
    float rq = 0.0f;
};

// The rows of a triangle for a specialised span: at most two sloped edges
// bound a row on each side (an unused one never binds), level edges already
// taken into the rows. Each edge's bound is floor(k / d), d > 0, kept exact
// while k steps by a fixed amount a row: a quotient and a remainder. Over
// the rows of a triangle within the coordinate space (|dx|, |dy| < 2^17) |q|
// stays below 2^31. The four edges lie side by side (left, left, right,
// right) as they are stepped: -q, so that each row's bounds are the larger
// of each pair (lo the left one, -hi the right one), the remainder, d,
// -(the quotient's step) and the remainder's step.
struct TriRows {
    alignas(16) int32_t nq[4], r[4], d[4], nsq[4], sr[4];
    int y0, y1, bx0, bx1;
    double ox, oy; // the first vertex in pixels
};

using SpanFn = void (*)(const Ctx &, const TriRows &, const Attr &, const Attr &, const Attr &,
                        const Flat &);

// How a textured triangle's pixels run: by rows, or gathered in groups of
// four or eight (the areas apart).
enum class Groups { kRows, kFour, kEight };

// Whether a 32-bit table is the arrangement PageBits32 gives.
bool Bits32(const uint16_t *tbl);

// The specialised triangle rows of a decoded state (flat, Gouraud; then the
// same with S / Q as S * rq): untextured, and textured by texel format and
// depth test (by rows, or gathered in groups), each built in a source of its
// own (gs_raster_tex<format>_<test>), so that they compile side by side.
void PickPlainSpans(const Ctx &c, SpanFn out[4]);
template <TexFmt kFmt, DepthTest kTest>
void PickTestedSpans(const Ctx &c, Groups groups, SpanFn out[4]);
template <> void PickTestedSpans<TexFmt::k32, DepthTest::kAlways>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k32, DepthTest::kGEqual>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k32, DepthTest::kGreater>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k24, DepthTest::kAlways>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k24, DepthTest::kGEqual>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k24, DepthTest::kGreater>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k16, DepthTest::kAlways>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k16, DepthTest::kGEqual>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k16, DepthTest::kGreater>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k8, DepthTest::kAlways>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k8, DepthTest::kGEqual>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k8, DepthTest::kGreater>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k4, DepthTest::kAlways>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k4, DepthTest::kGEqual>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k4, DepthTest::kGreater>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k8h, DepthTest::kAlways>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k8h, DepthTest::kGEqual>(const Ctx &, Groups, SpanFn[4]);
template <> void PickTestedSpans<TexFmt::k8h, DepthTest::kGreater>(const Ctx &, Groups, SpanFn[4]);
template <TexFmt kFmt> void PickTexturedSpans(const Ctx &c, Groups groups, SpanFn out[4]) {
    switch (c.ztst) {
    case DepthTest::kAlways:
        PickTestedSpans<kFmt, DepthTest::kAlways>(c, groups, out);
        break;
    case DepthTest::kGEqual:
        PickTestedSpans<kFmt, DepthTest::kGEqual>(c, groups, out);
        break;
    default:
        PickTestedSpans<kFmt, DepthTest::kGreater>(c, groups, out);
        break;
    }
}

namespace {

// The colour-table and 16-bit texel expansions stay out of line: the spans
// call them as they did when the rasteriser was one source, whose size kept
// them from being inlined (the spans' code is the one measured). Sources
// whose formats read neither reach them only from uninstantiated templates.
[[maybe_unused]] __attribute__((noinline)) uint32_t Expand16(const Tex &t, uint32_t h) {
    const uint32_t rgb = ((h & 31) << 3) | (((h >> 5) & 31) << 11) | (((h >> 10) & 31) << 19);
    uint32_t a;
    if (h & 0x8000)
        a = t.ta1;
    else
        a = (t.aem && (h & 0x7FFF) == 0) ? 0 : t.ta0;
    return rgb | (a << 24);
}

[[maybe_unused]] __attribute__((noinline)) uint32_t Lookup(const Tex &t, uint32_t i) {
    if (t.clut32) {
        const uint32_t e = (t.csa + i) & 255;
        return t.clut[e] | (static_cast<uint32_t>(t.clut[e + 256]) << 16);
    }
    return Expand16(t, t.clut[(t.csa + i) & 511]);
}

constexpr TexFmt TexFmtOf(uint32_t p) {
    switch (p) {
    case psm::kCt32:
    case psm::kZ32:
        return TexFmt::k32;
    case psm::kCt24:
    case psm::kZ24:
        return TexFmt::k24;
    case psm::kCt16:
    case psm::kCt16s:
    case psm::kZ16:
    case psm::kZ16s:
        return TexFmt::k16;
    case psm::kT8:
        return TexFmt::k8;
    case psm::kT4:
        return TexFmt::k4;
    default:
        return TexFmt::kNone;
    }
}

// A 24-bit texel's word with the alpha TEXA gives it.
inline uint32_t Texel24(const Tex &t, uint32_t w) {
    const uint32_t rgb = w & 0xFFFFFF;
    return rgb | ((t.aem && rgb == 0) ? 0 : t.ta0 << 24);
}

// Calls f with the texel format of p as a type whose value it is; false for
// the formats read only through the general switch.
template <typename F> bool WithTexFmt(uint32_t p, F &&f) {
    switch (TexFmtOf(p)) {
    case TexFmt::k32:
        f(std::integral_constant<TexFmt, TexFmt::k32>());
        return true;
    case TexFmt::k24:
        f(std::integral_constant<TexFmt, TexFmt::k24>());
        return true;
    case TexFmt::k16:
        f(std::integral_constant<TexFmt, TexFmt::k16>());
        return true;
    case TexFmt::k8:
        f(std::integral_constant<TexFmt, TexFmt::k8>());
        return true;
    case TexFmt::k4:
        f(std::integral_constant<TexFmt, TexFmt::k4>());
        return true;
    default:
        return false;
    }
}

// The colour-table index of a format kept in the high bits of 32-bit
// words (k8h, k4hl, k4hh) from its word w, and the texel it gives.
template <TexFmt kFmt> constexpr uint32_t HighIndex(uint32_t w) {
    return kFmt == TexFmt::k8h ? w >> 24 : kFmt == TexFmt::k4hl ? (w >> 24) & 15 : w >> 28;
}
template <TexFmt kFmt> inline uint32_t HighTexel(const Tex &t, uint32_t w) {
    return Lookup(t, HighIndex<kFmt>(w));
}

// Texel (u, v) of a format kept apart above, already wrapped.
template <TexFmt kFmt> inline uint32_t TexelOf(const GsMemory &m, const Tex &t, int u, int v) {
    if constexpr (kFmt == TexFmt::k32) { // depth read as colour too
        return m.Word(GsMemory::Addr32(t.tbl, t.tbp, t.tbw, u, v));
    } else if constexpr (kFmt == TexFmt::k24) {
        return Texel24(t, m.Word(GsMemory::Addr32(t.tbl, t.tbp, t.tbw, u, v)));
    } else if constexpr (kFmt == TexFmt::k16) {
        return Expand16(t, m.Half(GsMemory::Addr16(t.tbl, t.tbp, t.tbw, u, v)));
    } else if constexpr (kFmt == TexFmt::k8) {
        return Lookup(t, m.Byte(GsMemory::Addr8(t.tbp, t.tbw, u, v)));
    } else if constexpr (kFmt == TexFmt::k4) {
        return Lookup(t, m.Nibble(GsMemory::Addr4(t.tbp, t.tbw, u, v)));
    } else {
        return HighTexel<kFmt>(t, m.Word(GsMemory::Addr32(t.tbl, t.tbp, t.tbw, u, v)));
    }
}

// Whether p is one of the indexed formats kept in the high bits of 32-bit
// words.
constexpr bool HighIndexed(uint32_t p) {
    return p == psm::kT8h || p == psm::kT4hl || p == psm::kT4hh;
}

// WithTexFmt for the indexed formats kept in the high bits of 32-bit words.
template <typename F> bool WithHighTexFmt(uint32_t p, F &&f) {
    switch (p) {
    case psm::kT8h:
        f(std::integral_constant<TexFmt, TexFmt::k8h>());
        return true;
    case psm::kT4hl:
        f(std::integral_constant<TexFmt, TexFmt::k4hl>());
        return true;
    case psm::kT4hh:
        f(std::integral_constant<TexFmt, TexFmt::k4hh>());
        return true;
    default:
        return false;
    }
}

__attribute__((always_inline)) inline int Wrap(int i, TexWrap mode, int size, int mn, int mx) {
    switch (mode) {
    case TexWrap::kRepeat:
        return i & (size - 1);
    case TexWrap::kClamp:
        return std::clamp(i, 0, size - 1);
    case TexWrap::kRegionClamp: // a minimum above the maximum gives the maximum
        return std::min(std::max(i, mn), mx);
    default: // kRegionRepeat: the minimum masks, the maximum sets
        return (i & mn) | mx;
    }
}

int Clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

inline bool RowMasked(const Ctx &c, int y) {
    return (c.scanmsk == ScanMask::kEven && (y & 1) == 0) ||
           (c.scanmsk == ScanMask::kOdd && (y & 1) == 1);
}

// Texture function of a texel with the flat colour.
__attribute__((always_inline)) inline uint32_t Combine(const Ctx &c, uint32_t t, int r, int g,
                                                       int b, int a) {
    const int tr = t & 255, tg = (t >> 8) & 255, tb = (t >> 16) & 255, ta = t >> 24;
    switch (c.tex.tfx) {
    case TexFunction::kModulate:
        r = std::min((r * tr) >> 7, 255);
        g = std::min((g * tg) >> 7, 255);
        b = std::min((b * tb) >> 7, 255);
        if (c.tex.tcc)
            a = std::min((a * ta) >> 7, 255);
        break;
    case TexFunction::kDecal:
        r = tr;
        g = tg;
        b = tb;
        if (c.tex.tcc)
            a = ta;
        break;
    default: // kHighlight, kHighlight2
        r = std::min(((r * tr) >> 7) + a, 255);
        g = std::min(((g * tg) >> 7) + a, 255);
        b = std::min(((b * tb) >> 7) + a, 255);
        if (c.tex.tcc)
            a = c.tex.tfx == TexFunction::kHighlight ? std::min(a + ta, 255) : ta;
        break;
    }
    return static_cast<uint32_t>(r) | (g << 8) | (b << 16) | (static_cast<uint32_t>(a) << 24);
}

// A 32-bit pixel written but for the bits of keep.
inline void StoreKept(uint32_t &d, uint32_t v, uint32_t keep) {
    d = keep ? ((d & keep) | (v & ~keep)) : v;
}

// The fog coefficient's mix of a colour with the fog colour.
inline void Fog(const Ctx &c, int f, int &r, int &g, int &b) {
    r = (f * r + (255 - f) * c.fogr) >> 8;
    g = (f * g + (255 - f) * c.fogg) >> 8;
    b = (f * b + (255 - f) * c.fogb) >> 8;
}

int ToColour(float v) {
    return Clamp255(static_cast<int>(v));
}

// Through signed 32-bit conversions, which are single instructions here.
uint32_t ToDepth(double z) {
    if (z <= 0)
        return 0;
    if (z >= 4294967295.0)
        return 0xFFFFFFFF;
    if (z < 2147483648.0)
        return static_cast<uint32_t>(static_cast<int32_t>(z));
    return static_cast<uint32_t>(static_cast<int32_t>(z - 2147483648.0)) + 0x80000000u;
}

// Floor without the library call; coordinates far outside the texture only
// need to stay far outside.
inline int FloorToInt(float v) {
    v = std::max(-1.0e9f, std::min(1.0e9f, v));
    const int i = static_cast<int>(v);
    return v < static_cast<float>(i) ? i - 1 : i;
}

// An ST coordinate st over Q in 1/16 texel of a level size texels across
// (Q 0 taken as 1).
inline int StCoord16(float st, float q, int size) {
    return FloorToInt(st / (q != 0.0f ? q : 1.0f) * static_cast<float>(size * 16));
}

// Texture coordinates of an interpolant in 1/16 texel.
inline void TexCoord(const Ctx &c, const Attr &at, int &u16, int &v16) {
    if (!c.tme) {
        u16 = v16 = 0;
        return;
    }
    if (c.fst) {
        u16 = static_cast<int>(at.s);
        v16 = static_cast<int>(at.t);
        return;
    }
    u16 = StCoord16(at.s, at.q, c.tex.w);
    v16 = StCoord16(at.t, at.q, c.tex.h);
}

// The flat colour as one RGBA word.
inline uint32_t FlatColour(const Flat &f) {
    return static_cast<uint32_t>(f.r) | (f.g << 8) | (f.b << 16) |
           (static_cast<uint32_t>(f.a) << 24);
}

// Addr32 = (RowPart32 + ColPart32) & 0xFFFFF; the column part may be below
// zero (as two's complement), the sum never is.
inline uint32_t RowPart32(const uint16_t *tbl, uint32_t bp, uint32_t bw, uint32_t y) {
    return bp * 64 + (y >> 5) * bw * 2048 + tbl[(y & 31) << 6];
}
inline uint32_t ColPart32(const uint16_t *tbl, uint32_t x) {
    return (x >> 6) * 2048 + tbl[x & 63] - tbl[0];
}

// FloorToInt of four lanes.
inline __m128i FloorToInt4(__m128 v) {
    v = _mm_max_ps(_mm_min_ps(v, _mm_set1_ps(1.0e9f)), _mm_set1_ps(-1.0e9f));
    const __m128i i = _mm_cvttps_epi32(v);
    return _mm_add_epi32(i, _mm_castps_si128(_mm_cmplt_ps(v, _mm_cvtepi32_ps(i))));
}
// a where m is set, else b.
inline __m128i Select(__m128i m, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
}
// A wrap mode for four texel coordinates at a time, taken once a triangle:
// the repeats mask and set, the clamps bound (a minimum above the maximum
// gives the maximum).
struct LaneWrap {
    __m128i mask, set, lo, hi;
    bool clamp;
};
inline LaneWrap LaneWrapOf(TexWrap mode, int size, int mn, int mx) {
    LaneWrap w;
    w.clamp = mode == TexWrap::kClamp || mode == TexWrap::kRegionClamp;
    w.mask = _mm_set1_epi32(mode == TexWrap::kRepeat ? size - 1 : mn);
    w.set = _mm_set1_epi32(mode == TexWrap::kRegionRepeat ? mx : 0);
    w.lo = _mm_set1_epi32(mode == TexWrap::kClamp ? 0 : mn);
    w.hi = _mm_set1_epi32(mode == TexWrap::kClamp ? size - 1 : mx);
    return w;
}
inline __m128i Wrap4(__m128i i, const LaneWrap &w) {
    if (!w.clamp)
        return _mm_or_si128(_mm_and_si128(i, w.mask), w.set);
    i = Select(_mm_cmpgt_epi32(w.lo, i), w.lo, i);
    return Select(_mm_cmpgt_epi32(i, w.hi), w.hi, i);
}

// Two pixels' texture function (colours and texels as halfwords), fogged
// by f (halfwords, each pixel's coefficient in its four).
template <bool kFog>
inline __m128i Combine2(__m128i col, __m128i tex, __m128i f, const LaneCombine &l) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(col, 0xFF), 0xFF);
    const __m128i mul = _mm_or_si128(_mm_and_si128(col, l.mulC), l.mulK);
    __m128i v =
        _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(tex, mul), 7), _mm_and_si128(alpha, l.addA));
    if (kFog) {
        v = _mm_min_epi16(v, _mm_set1_epi16(255));
        const __m128i nf = _mm_sub_epi16(_mm_set1_epi16(255), f);
        const __m128i fogged =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(f, v), _mm_mullo_epi16(nf, l.fog)), 8);
        v = Select(l.fogMask, fogged, v);
    }
    return v;
}

// Four pixels' texture function (colours and texels as bytes), fogged by
// f's lanes when fge, with FBA's bit: the colours to store.
inline __m128i Shade4(__m128i cv, __m128i tx, __m128 f, bool fge, const LaneCombine &l) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo, hi;
    if (fge) {
        // ToColour of the fog coefficients, each in its pixel's four halfwords.
        const __m128i f32 = _mm_cvttps_epi32(f), f16 = _mm_packs_epi32(f32, f32);
        const __m128i fw = _mm_unpacklo_epi8(_mm_packus_epi16(f16, f16), zero);
        const __m128i f2 = _mm_unpacklo_epi16(fw, fw);
        lo = Combine2<true>(_mm_unpacklo_epi8(cv, zero), _mm_unpacklo_epi8(tx, zero),
                            _mm_unpacklo_epi32(f2, f2), l);
        hi = Combine2<true>(_mm_unpackhi_epi8(cv, zero), _mm_unpackhi_epi8(tx, zero),
                            _mm_unpackhi_epi32(f2, f2), l);
    } else {
        lo = Combine2<false>(_mm_unpacklo_epi8(cv, zero), _mm_unpacklo_epi8(tx, zero), zero, l);
        hi = Combine2<false>(_mm_unpackhi_epi8(cv, zero), _mm_unpackhi_epi8(tx, zero), zero, l);
    }
    return _mm_or_si128(_mm_packus_epi16(lo, hi), l.fba);
}

// The four interpolated colours' ToColour as bytes (see DepthSpan).
inline __m128i Colours4(const __m128 *col) {
    const __m128i a = _mm_packs_epi32(_mm_cvttps_epi32(col[0]), _mm_cvttps_epi32(col[1]));
    const __m128i b = _mm_packs_epi32(_mm_cvttps_epi32(col[2]), _mm_cvttps_epi32(col[3]));
    return _mm_packus_epi16(a, b);
}

// Unsigned a > b of four lanes.
inline __m128i GreaterU(__m128i a, __m128i b) {
    const __m128i sign = _mm_set1_epi32(static_cast<int>(0x80000000u));
    return _mm_cmpgt_epi32(_mm_xor_si128(a, sign), _mm_xor_si128(b, sign));
}
// The 32-bit page arrangement as bit moves: x's bits 0, 1-2, 3, 4 and 5 go
// to bits 0, 2-3, 6, 8 and 10 of the word offset (x's pages follow from bit
// 11), y's bits 0, 1-2, 3 and 4 to bits 1, 4-5, 7 and 9. The depth
// arrangement differs by bits inverted, those of its entry 0. x and y below
// 2048; x may carry other bits from 16 up.
inline __m128i PageBits32(__m128i x, __m128i y) {
    auto move = [](__m128i v, int mask, int shift) {
        return _mm_slli_epi32(_mm_and_si128(v, _mm_set1_epi32(mask)), shift);
    };
    const __m128i a = _mm_or_si128(_mm_and_si128(x, _mm_set1_epi32(1)), move(x, 6, 1));
    const __m128i b = _mm_or_si128(move(x, 8, 3), move(x, 16, 4));
    const __m128i e = _mm_or_si128(move(x, 0x7E0, 5), move(y, 1, 1));
    const __m128i f = _mm_or_si128(move(y, 6, 3), move(y, 8, 4));
    return _mm_or_si128(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(e, f)), move(y, 16, 5));
}
// The word offset of y's row of pages in a buffer bw pages wide (below 64:
// the product fits a halfword).
inline __m128i PageRows32(__m128i y, __m128i bw) {
    return _mm_slli_epi32(_mm_mullo_epi16(_mm_srli_epi32(y, 5), bw), 11);
}
// Addr32 of four pixels from their word offsets in the arrangement with
// their pages (PageBits32 plus PageRows32), the table's entry 0 (k) and the
// buffer's base in words.
inline __m128i Addr32x4(__m128i p, __m128i k, __m128i base) {
    return _mm_and_si128(_mm_add_epi32(_mm_xor_si128(p, k), base), _mm_set1_epi32(0xFFFFF));
}
// Such offsets stepped along x: an add over x's bits, y's bits (kYBits)
// set so that they carry it on; k is the step with its bits moved as x's.
constexpr int kYBits = 0x2B2;
inline __m128i StepX(__m128i p, __m128i k) {
    const __m128i y = _mm_set1_epi32(kYBits);
    return _mm_or_si128(_mm_andnot_si128(y, _mm_add_epi32(_mm_or_si128(p, y), k)),
                        _mm_and_si128(p, y));
}
// PageBits32 in two parts, x's bits and y's: they take bits of their own
// (x's 0, 2, 3, 6, 8 and from 10, y's kYBits), so the offset is their sum.
// With each part's share of a table's entry 0 (below 2048) flipped, and the
// row of pages and the base added to y's, Addr32x4 of (x, y) is the sum of
// the parts, and 0xFFFFF.
constexpr int kXBits = 0x54D;
inline __m128i XPart32(__m128i x, __m128i kx) {
    auto move = [](__m128i v, int mask, int shift) {
        return _mm_slli_epi32(_mm_and_si128(v, _mm_set1_epi32(mask)), shift);
    };
    const __m128i a = _mm_or_si128(_mm_and_si128(x, _mm_set1_epi32(1)), move(x, 6, 1));
    const __m128i b = _mm_or_si128(move(x, 8, 3), move(x, 16, 4));
    return _mm_xor_si128(_mm_or_si128(_mm_or_si128(a, b), move(x, 0x7E0, 5)), kx);
}
inline __m128i YPart32(__m128i y, __m128i ky, __m128i bw, __m128i base) {
    auto move = [](__m128i v, int mask, int shift) {
        return _mm_slli_epi32(_mm_and_si128(v, _mm_set1_epi32(mask)), shift);
    };
    const __m128i a = _mm_or_si128(move(y, 1, 1), move(y, 6, 3));
    const __m128i b = _mm_or_si128(move(y, 8, 4), move(y, 16, 5));
    return _mm_add_epi32(_mm_xor_si128(_mm_or_si128(a, b), ky),
                         _mm_add_epi32(PageRows32(y, bw), base));
}
// The four texels of a 32 or 24-bit texture at word addresses a.
template <TexFmt kFmt>
__attribute__((always_inline)) inline __m128i Texels32At(const Ctx &c, const Tex &t, __m128i at) {
    alignas(16) uint32_t a[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(a), at);
    const uint32_t *w = c.words;
    const __m128i tx = _mm_setr_epi32(static_cast<int>(w[a[0]]), static_cast<int>(w[a[1]]),
                                      static_cast<int>(w[a[2]]), static_cast<int>(w[a[3]]));
    if constexpr (kFmt == TexFmt::k32)
        return tx;
    // Texel24: TEXA's alpha, none for black when AEM says so.
    const __m128i rgb = _mm_and_si128(tx, _mm_set1_epi32(0xFFFFFF));
    const __m128i a0 = _mm_set1_epi32(static_cast<int>(t.ta0 << 24));
    return _mm_or_si128(rgb, t.aem ? _mm_andnot_si128(_mm_cmpeq_epi32(rgb, _mm_setzero_si128()), a0)
                                   : a0);
}
// Four texels of a 32 or 24-bit texture at wrapped (u, v), its table one
// Bits32 accepts.
template <TexFmt kFmt>
__attribute__((always_inline)) inline __m128i Texels32x4(const Ctx &c, const Tex &t, __m128i u,
                                                         __m128i v) {
    return Texels32At<kFmt>(
        c, t,
        Addr32x4(
            _mm_add_epi32(PageBits32(u, v), PageRows32(v, _mm_set1_epi32(static_cast<int>(t.tbw)))),
            _mm_set1_epi32(t.tbl[0]), _mm_set1_epi32(static_cast<int>(t.tbp * 64))));
}

// A depth (at most zmax) against the buffer's word under a depth test.
template <DepthTest kTest> inline bool DepthPasses(uint32_t z, uint32_t word, uint32_t zmax) {
    if (kTest == DepthTest::kGEqual)
        return z >= (word & zmax);
    if (kTest == DepthTest::kGreater)
        return z > (word & zmax);
    return true;
}

// ToColour of the four channels as one RGBA word: truncation, then
// saturation to 0-255 (an out-of-range float truncates to INT_MIN, giving 0).
// (PackedColour: the word in every lane.)
inline __m128i PackedColour(__m128 col) {
    const __m128i i32 = _mm_cvttps_epi32(col), i16 = _mm_packs_epi32(i32, i32);
    return _mm_packus_epi16(i16, i16);
}
inline uint32_t PackColour(__m128 col) {
    return static_cast<uint32_t>(_mm_cvtsi128_si32(PackedColour(col)));
}

// A depth-tested span without alpha or destination tests, blending or dither
// into a 32-bit frame with a 32 or 24-bit depth buffer, untextured or with
// nearest texels of one level: the general pipeline's steps for that state,
// in its order and arithmetic, with the texel read only where the depth test
// passes (reads change nothing) and before the depth is written.
template <bool kGouraud, TexFmt kFmt, DepthTest kTest, bool kZWrite, bool kZ24, bool kAffine>
__attribute__((always_inline)) inline void DepthSpan(const Ctx &c, int y, int x0, int x1,
                                                     const Attr &start, const Attr &dx,
                                                     const Flat &flat) {
    Attr at = start;
    constexpr bool kTex = kFmt != TexFmt::kNone;
    uint32_t *w = c.words;
    const Tex &t = c.tex;
    const uint32_t frow = RowPart32(c.ftbl, c.fbp, c.fbw, static_cast<uint32_t>(y));
    const uint32_t zrow = RowPart32(c.ztbl, c.zbp, c.fbw, static_cast<uint32_t>(y));
    const uint32_t fba = c.fba ? 0x80000000u : 0, zmax = c.zmax, keep = c.fkeep;
    const bool fge = c.fge;
    const uint32_t flatv = FlatColour(flat);
    __m128 col = _mm_setr_ps(at.r, at.g, at.b, at.a);
    const __m128 dcol = _mm_setr_ps(dx.r, dx.g, dx.b, dx.a);
    for (int x = x0; x <= x1; x++) {
        const uint32_t z = std::min(ToDepth(at.z), zmax);
        const uint32_t za = (zrow + ColPart32(c.ztbl, static_cast<uint32_t>(x))) & 0xFFFFF;
        if (DepthPasses<kTest>(z, w[za], zmax)) {
            uint32_t v = kGouraud ? PackColour(col) : flatv;
            if (kTex || fge) {
                int r = v & 255, g = (v >> 8) & 255, b = (v >> 16) & 255,
                    a = static_cast<int>(v >> 24);
                if constexpr (kTex) {
                    int u16, v16;
                    if (kAffine && !c.fst) {
                        u16 = FloorToInt(at.s * flat.rq * static_cast<float>(t.w * 16));
                        v16 = FloorToInt(at.t * flat.rq * static_cast<float>(t.h * 16));
                    } else {
                        TexCoord(c, at, u16, v16);
                    }
                    const int tu = Wrap(u16 >> 4, t.wms, t.w, t.minu, t.maxu);
                    const int tv = Wrap(v16 >> 4, t.wmt, t.h, t.minv, t.maxv);
                    const uint32_t p = Combine(c, TexelOf<kFmt>(*c.mem, t, tu, tv), r, g, b, a);
                    r = p & 255;
                    g = (p >> 8) & 255;
                    b = (p >> 16) & 255;
                    a = static_cast<int>(p >> 24);
                }
                if (fge)
                    Fog(c, ToColour(at.f), r, g, b);
                v = static_cast<uint32_t>(r) | (g << 8) | (b << 16) |
                    (static_cast<uint32_t>(a) << 24);
            }
            if (kZWrite)
                w[za] = kZ24 ? ((w[za] & 0xFF000000) | z) : z;
            StoreKept(w[(frow + ColPart32(c.ftbl, static_cast<uint32_t>(x))) & 0xFFFFF], v | fba,
                      keep);
        }
        at.z += dx.z;
        if (kGouraud) // four single-precision adds, as the scalar steps
            col = _mm_add_ps(col, dcol);
        if (fge)
            at.f += dx.f;
        if (kTex) {
            at.s += dx.s;
            at.t += dx.t;
            at.q += dx.q;
        }
    }
}

// The edges' bounds (p: -q) and remainders a row on: q += sq, r += sr, then
// r past d (dm1: d - 1) carries one into q.
__attribute__((always_inline)) inline void StepEdges(__m128i &p, __m128i &r, __m128i nsq,
                                                     __m128i sr, __m128i d, __m128i dm1) {
    p = _mm_add_epi32(p, nsq);
    r = _mm_add_epi32(r, sr);
    const __m128i carry = _mm_cmpgt_epi32(r, dm1);
    p = _mm_add_epi32(p, carry);
    r = _mm_sub_epi32(r, _mm_and_si128(d, carry));
}

// The part of the run [lo, hi] in c's columns, at stepped to its first
// pixel one add a pixel, as the spans step every interpolant from lo, so
// that a pixel's values do not depend on where the columns cut the run;
// false when none of it is.
inline bool InColumns(const Ctx &c, int &lo, int &hi, Attr &at, const Attr &dx) {
    if (c.cx0 <= lo && hi <= c.cx1)
        return true;
    const int from = std::max(lo, c.cx0);
    hi = std::min(hi, c.cx1);
    if (from > hi)
        return false;
    __m128 col = _mm_loadu_ps(&at.r), rest = _mm_loadu_ps(&at.f);
    const __m128 dcol = _mm_loadu_ps(&dx.r), drest = _mm_loadu_ps(&dx.f);
    for (int x = lo; x < from; x++) {
        at.z += dx.z;
        col = _mm_add_ps(col, dcol);
        rest = _mm_add_ps(rest, drest);
    }
    _mm_storeu_ps(&at.r, col);
    _mm_storeu_ps(&at.f, rest);
    lo = from;
    return true;
}

// The rows of a triangle drawn by a specialised routine: each sloped edge's
// bound stepped exactly, the interpolants the routine uses set up per row as
// the general path's Add(Scaled(...)) does (kRest: F, S, T and Q too; kCol:
// the colour, which flat rows leave 0), and row(y, lo, hi, start) called for
// every row with pixels.
template <bool kRest, bool kCol = true, typename Row>
__attribute__((always_inline)) inline void WalkRows(const Ctx &c, const TriRows &t, const Attr &a0,
                                                    const Attr &dx, const Attr &dy, Row &&row) {
    auto lanes = [](const int32_t *v) {
        return _mm_load_si128(reinterpret_cast<const __m128i *>(v));
    };
    __m128i p = lanes(t.nq), r = lanes(t.r);
    const __m128i nsq = lanes(t.nsq), sr = lanes(t.sr), d = lanes(t.d);
    const __m128i dm1 = _mm_sub_epi32(d, _mm_set1_epi32(1));
    const __m128 ar = kCol ? _mm_loadu_ps(&a0.r) : _mm_setzero_ps(),
                 dxr = kCol ? _mm_loadu_ps(&dx.r) : _mm_setzero_ps(),
                 dyr = kCol ? _mm_loadu_ps(&dy.r) : _mm_setzero_ps();
    // What the rows read of the state and the triangle, taken once (as far
    // as the compiler knows, the rows' stores could change them): the rows
    // a scan mask leaves out by their lowest bit (none: -1), and whether
    // the columns cut the box at all.
    const int bx0 = t.bx0, bx1 = t.bx1, y1 = t.y1;
    const double ox = t.ox;
    const int skip = c.scanmsk == ScanMask::kEven ? 0 : c.scanmsk == ScanMask::kOdd ? 1 : -1;
    const bool cut = c.cx0 > bx0 || bx1 > c.cx1;
    // y - oy, whole sixteenths below 2^17: each row's one more is exact.
    double py = static_cast<double>(t.y0) - t.oy;
    for (int y = t.y0; y <= y1; y++, py += 1.0) {
        const __m128i other = _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 3, 0, 1));
        const __m128i more = _mm_cmpgt_epi32(p, other);
        const __m128i top = _mm_or_si128(_mm_and_si128(more, p), _mm_andnot_si128(more, other));
        int lo = std::max(bx0, _mm_cvtsi128_si32(top));
        int hi = std::min(bx1, -_mm_cvtsi128_si32(_mm_unpackhi_epi64(top, top)));
        StepEdges(p, r, nsq, sr, d, dm1);
        if ((y & 1) == skip || lo > hi)
            continue;
        const double px = static_cast<double>(lo) - ox;
        // Every channel as the scalar at + dx * fx, then + dy * fy (those
        // not used have no gradient and stay).
        const __m128 fx = _mm_set1_ps(static_cast<float>(px)),
                     fy = _mm_set1_ps(static_cast<float>(py));
        Attr at;
        at.z = a0.z + dx.z * px;
        at.z = at.z + dy.z * py;
        if (kCol)
            _mm_storeu_ps(&at.r,
                          _mm_add_ps(_mm_add_ps(ar, _mm_mul_ps(dxr, fx)), _mm_mul_ps(dyr, fy)));
        else
            _mm_storeu_ps(&at.r, _mm_setzero_ps());
        if (kRest)
            _mm_storeu_ps(&at.f, _mm_add_ps(_mm_add_ps(_mm_loadu_ps(&a0.f),
                                                       _mm_mul_ps(_mm_loadu_ps(&dx.f), fx)),
                                            _mm_mul_ps(_mm_loadu_ps(&dy.f), fy)));
        else
            at.f = at.s = at.t = at.q = 0.0f;
        if (cut && !InColumns(c, lo, hi, at, dx))
            continue;
        row(y, lo, hi, at);
    }
}
// The same with one span routine a state, inlined into the row loop.
template <void (*kSpan)(const Ctx &, int, int, int, const Attr &, const Attr &, const Flat &),
          bool kRest = true>
void StepRows(const Ctx &c, const TriRows &t, const Attr &a0, const Attr &dx, const Attr &dy,
              const Flat &flat) {
    WalkRows<kRest>(c, t, a0, dx, dy, [&](int y, int lo, int hi, const Attr &at) {
        kSpan(c, y, lo, hi, at, dx, flat);
    });
}

// The frame and depth buffers' constants for Addr32x4, and zmax in double.
struct BatchAddr {
    __m128i fk, fbase, zk, zbase;
    __m128d ztop;
};
inline BatchAddr BatchAddrOf(const Ctx &c) {
    return {_mm_set1_epi32(c.ftbl[0]), _mm_set1_epi32(static_cast<int>(c.fbp * 64)),
            _mm_set1_epi32(c.ztbl[0]), _mm_set1_epi32(static_cast<int>(c.zbp * 64)),
            _mm_set1_pd(c.zmax)};
}

// Pixel groups: a triangle's covered pixels are gathered in raster order, a
// chunk at a time, then run through the pipeline four (or eight) at a time
// across rows, so that short rows neither cut groups short nor keep the
// groups' long chains from overlapping. The chains the general path steps
// along a row (depth in double, colour and F, S, T, Q in single precision)
// are stepped as it steps them while gathering. A group reads depth before
// it writes: eight pixels in raster order lie on rows less than 32 apart,
// so no two share a word of one buffer, and groups are taken only with the
// frame and depth buffers (and the texture) apart.
constexpr int kBatch = 128; // a multiple of eight

// Gathered pixels: position (as Addr32x4 takes it, stepped along the row),
// depth, colour and F, S, T, Q. The slots after the last pixel up to the
// end of its group of eight repeat it.
struct PixelBatch {
    alignas(32) int32_t pos[kBatch + 7];
    alignas(32) double z[kBatch + 7];
    alignas(32) __m128 col[kBatch + 7];
    alignas(32) __m128 rest[kBatch + 7];
};

// Four values of a chain stepped one add at a time from v into out, v left
// at the next.
inline void Chain4(__m128 &v, __m128 d, __m128 *out) {
    for (int i = 0; i < 4; i++) {
        out[i] = v;
        v = _mm_add_ps(v, d);
    }
}

// The triangle's pixels handed to groups(batch, n) a chunk at a time (kCol:
// the colour stepped as well as F, S, T and Q; kDepth false: the state
// neither tests nor writes depth, so the batch's depths are left unset).
template <bool kCol, typename Groups, bool kDepth = true>
__attribute__((always_inline)) inline void BatchRows(const Ctx &c, const TriRows &t, const Attr &a0,
                                                     const Attr &dx, const Attr &dy,
                                                     Groups &&groups) {
    PixelBatch b;
    int n = 0;
    const uint32_t zk = c.ztbl[0], zbase = c.zbp * 64, fk = c.ftbl[0], fbase = c.fbp * 64;
    const bool depth = c.ztst != DepthTest::kAlways || c.zwrite; // depth lines touched
    const double dz = dx.z;
    const __m128 dcol = _mm_loadu_ps(&dx.r), drest = _mm_loadu_ps(&dx.f);
    auto flush = [&] {
        // The eight slots from n written whole (n below kBatch where the
        // group is short, so they lie within the arrays): no loop whose
        // varying count the branch predictor misses a triangle.
        if (n & 7) {
            const __m128i pos = _mm_set1_epi32(b.pos[n - 1]);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(&b.pos[n]), pos);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(&b.pos[n + 4]), pos);
            const __m128d z = _mm_set1_pd(b.z[n - 1]);
            const __m128 col = b.col[n - 1], rest = b.rest[n - 1];
            for (int i = n; i < n + 8; i += 2) {
                if (kDepth)
                    _mm_storeu_pd(&b.z[i], z);
                if (kCol)
                    b.col[i] = b.col[i + 1] = col;
                b.rest[i] = b.rest[i + 1] = rest;
            }
        }
        // The chunk's depth and frame lines asked for at once, so that
        // their misses overlap. A position read alone: a vector read of
        // the slots just stored across two stores would wait for both to
        // reach the cache.
        for (int i = 0; i < n; i += 4) {
            const uint32_t pos = static_cast<uint32_t>(b.pos[i]);
            if (depth)
                __builtin_prefetch(&c.words[((pos ^ zk) + zbase) & 0xFFFFF]);
            __builtin_prefetch(&c.words[((pos ^ fk) + fbase) & 0xFFFFF], 1);
        }
        groups(b, n);
        n = 0;
    };
    WalkRows<true, kCol>(c, t, a0, dx, dy, [&](int y, int lo, int hi, const Attr &at) {
        double z = at.z;
        __m128 col = _mm_loadu_ps(&at.r), rest = _mm_loadu_ps(&at.f);
        const auto ux = static_cast<uint32_t>(lo), uy = static_cast<uint32_t>(y);
        // The row's first offset from the colour table (its entry 0 taken
        // out, as PageBits32 gives it).
        const uint32_t p0 = (kGsSwizzle.ct32[((uy & 31) << 6) | (ux & 63)] ^ kGsSwizzle.ct32[0]) +
                            ((ux >> 6) + (uy >> 5) * c.fbw) * 2048;
        __m128i pos = StepX(_mm_set1_epi32(static_cast<int>(p0)), _mm_setr_epi32(0, 1, 4, 5));
        // Four pixels a step, up to three past the row's end written and
        // left to the next row: the loop's trip count varies less. The
        // chunk's end flushes outside the loop, which keeps the chains in
        // registers.
        for (int left = hi - lo + 1; left > 0;) {
            if (n == kBatch)
                flush();
            const int end = n + std::min(left, kBatch - n);
            left -= end - n;
            for (; n < end; n += 4) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(&b.pos[n]), pos);
                pos = StepX(pos, _mm_set1_epi32(8));
                if (kDepth) {
                    const double z1 = z + dz, z2 = z1 + dz, z3 = z2 + dz;
                    _mm_storeu_pd(&b.z[n], _mm_setr_pd(z, z1));
                    _mm_storeu_pd(&b.z[n + 2], _mm_setr_pd(z2, z3));
                    z = z3 + dz;
                }
                if (kCol)
                    Chain4(col, dcol, &b.col[n]);
                Chain4(rest, drest, &b.rest[n]);
            }
            if (left > 0 && n != end) { // the row goes on after the last real pixel
                pos = StepX(_mm_set1_epi32(b.pos[end - 1]), _mm_setr_epi32(1, 4, 5, 8));
                if (kDepth)
                    z = b.z[end - 1] + dz;
                if (kCol)
                    col = _mm_add_ps(b.col[end - 1], dcol);
                rest = _mm_add_ps(b.rest[end - 1], drest);
            }
            n = end;
        }
    });
    if (n)
        flush();
}

// min(ToDepth(z), zmax) of two lanes: ToDepth grows with z and keeps whole
// numbers, so z clamped to [0, zmax] first (NaN to 0, as ToDepth has it)
// leaves one conversion, of the part below 2^31.
inline __m128i DepthUpTo2(__m128d z, __m128d top) {
    const __m128d two31 = _mm_set1_pd(2147483648.0);
    z = _mm_min_pd(_mm_max_pd(z, _mm_setzero_pd()), top);
    const __m128d big = _mm_cmple_pd(two31, z);
    const __m128i i = _mm_cvttpd_epi32(_mm_sub_pd(z, _mm_and_pd(big, two31)));
    const __m128i high = _mm_shuffle_epi32(_mm_castpd_si128(big), 0x08);
    return _mm_xor_si128(i, _mm_and_si128(high, _mm_set1_epi32(static_cast<int>(0x80000000u))));
}

// Group i's frame and depth addresses and depths (ToDepth, at most zmax),
// and which of its pixels pass the depth test (of the n gathered).
template <DepthTest kTest>
__attribute__((always_inline)) inline unsigned
GroupDepths(const Ctx &c, const BatchAddr &ad, const PixelBatch &b, int i, int n, uint32_t za[4],
            uint32_t zv[4], uint32_t fa[4]) {
    const __m128i pos = _mm_load_si128(reinterpret_cast<const __m128i *>(&b.pos[i]));
    _mm_store_si128(reinterpret_cast<__m128i *>(za), Addr32x4(pos, ad.zk, ad.zbase));
    _mm_store_si128(reinterpret_cast<__m128i *>(fa), Addr32x4(pos, ad.fk, ad.fbase));
    const __m128i zs = _mm_unpacklo_epi64(DepthUpTo2(_mm_load_pd(&b.z[i]), ad.ztop),
                                          DepthUpTo2(_mm_load_pd(&b.z[i + 2]), ad.ztop));
    const __m128i zmax = _mm_set1_epi32(static_cast<int>(c.zmax));
    _mm_store_si128(reinterpret_cast<__m128i *>(zv), zs);
    unsigned live = n - i >= 4 ? 15u : (1u << (n - i)) - 1;
    if (kTest != DepthTest::kAlways) {
        const uint32_t *w = c.words;
        const __m128i zd =
            _mm_and_si128(_mm_setr_epi32(static_cast<int>(w[za[0]]), static_cast<int>(w[za[1]]),
                                         static_cast<int>(w[za[2]]), static_cast<int>(w[za[3]])),
                          zmax);
        const __m128i fail = kTest == DepthTest::kGEqual
                                 ? GreaterU(zd, zs)
                                 : _mm_xor_si128(GreaterU(zs, zd), _mm_set1_epi32(-1));
        live &= ~static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(fail)));
    }
    return live;
}

// A frame kept in part is read before it is written: the lines of a
// group's kN frame addresses are asked for while its texels are found.
template <int kN>
__attribute__((always_inline)) inline void PrefetchKeptFrame(const Ctx &c, const uint32_t *fa) {
    for (int e = 0; e < kN; e++)
        __builtin_prefetch(&c.words[fa[e]], 1);
}

// Two pixels' blend as Shade has it (colours as halfwords), the alpha the
// source's, not yet clamped.
__attribute__((always_inline)) inline __m128i Blend2(const Ctx &c, __m128i cs, __m128i cd) {
    const LaneBlend &l = c.blend;
    auto pick = [&](__m128i s, __m128i d) {
        return _mm_or_si128(_mm_and_si128(cs, s), _mm_and_si128(cd, d));
    };
    const __m128i diff = _mm_sub_epi16(pick(l.aS, l.aD), pick(l.bS, l.bD));
    __m128i cc;
    if (c.bc == BlendAlpha::kSource)
        cc = _mm_shufflehi_epi16(_mm_shufflelo_epi16(cs, 0xFF), 0xFF);
    else if (c.bc == BlendAlpha::kDest)
        cc =
            c.f24 ? _mm_set1_epi16(0x80) : _mm_shufflehi_epi16(_mm_shufflelo_epi16(cd, 0xFF), 0xFF);
    else
        cc = l.fix;
    // (diff * cc) >> 7 in 32 bits, back to halfwords (within +-512).
    const __m128i lo = _mm_mullo_epi16(diff, cc), hi = _mm_mulhi_epi16(diff, cc);
    const __m128i p0 = _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 7);
    const __m128i p1 = _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 7);
    const __m128i v = _mm_add_epi16(_mm_packs_epi32(p0, p1), pick(l.dS, l.dD));
    return Select(_mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1), cs, v);
}

// Four pixels' colours src blended over the 32-bit frame words dst without
// PABE and FBA, the channels clamped or wrapped as COLCLAMP says.
inline __m128i Blend4(const Ctx &c, __m128i src, __m128i dst) {
    const __m128i zero = _mm_setzero_si128();
    auto two = [&](__m128i cs, __m128i cd) {
        const __m128i v = Blend2(c, cs, cd);
        return c.clamp ? v : _mm_and_si128(v, _mm_set1_epi16(255));
    };
    return _mm_packus_epi16(two(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero)),
                            two(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero)));
}

// A group's depth and frame stores of the kN pixels live, blended over the
// frame first where the state blends.
template <int kN, bool kZWrite, bool kZ24>
__attribute__((always_inline)) inline void GroupStores(const Ctx &c, unsigned live,
                                                       const uint32_t *za, const uint32_t *zv,
                                                       const uint32_t *fa, const uint32_t *out) {
    uint32_t *w = c.words;
    const uint32_t keep = c.fkeep;
    alignas(16) uint32_t mixed[kN];
    if (c.abe) {
        for (int i = 0; i < kN; i += 4) {
            const __m128i d =
                _mm_setr_epi32(static_cast<int>(w[fa[i]]), static_cast<int>(w[fa[i + 1]]),
                               static_cast<int>(w[fa[i + 2]]), static_cast<int>(w[fa[i + 3]]));
            _mm_store_si128(
                reinterpret_cast<__m128i *>(mixed + i),
                Blend4(c, _mm_loadu_si128(reinterpret_cast<const __m128i *>(out + i)), d));
        }
        out = mixed;
    }
    if (live == (1u << kN) - 1) { // the common group: no tests a pixel
        if (!keep) {
#pragma GCC unroll 8
            for (int i = 0; i < kN; i++) {
                if (kZWrite)
                    w[za[i]] = kZ24 ? ((w[za[i]] & 0xFF000000) | zv[i]) : zv[i];
                w[fa[i]] = out[i];
            }
            return;
        }
        // The bits written taken out of the colours four at a time.
        alignas(16) uint32_t put[kN];
        const __m128i drop = _mm_set1_epi32(static_cast<int>(keep));
        for (int i = 0; i < kN; i += 4)
            _mm_store_si128(reinterpret_cast<__m128i *>(put + i),
                            _mm_andnot_si128(
                                drop, _mm_loadu_si128(reinterpret_cast<const __m128i *>(out + i))));
#pragma GCC unroll 8
        for (int i = 0; i < kN; i++) {
            if (kZWrite)
                w[za[i]] = kZ24 ? ((w[za[i]] & 0xFF000000) | zv[i]) : zv[i];
            w[fa[i]] = (w[fa[i]] & keep) | put[i];
        }
        return;
    }
#pragma GCC unroll 8
    for (int i = 0; i < kN; i++) {
        if (!(live >> i & 1))
            continue;
        if (kZWrite)
            w[za[i]] = kZ24 ? ((w[za[i]] & 0xFF000000) | zv[i]) : zv[i];
        StoreKept(w[fa[i]], out[i], keep);
    }
}

// A textured triangle's gathered pixels in groups of four (texture, frame
// and depth apart): the texel read only for groups with a pixel past the
// depth test; S / Q and T / Q, the wrap, the texture function and fog as
// DepthSpan has them.
template <bool kGouraud, TexFmt kFmt, DepthTest kTest, bool kZWrite, bool kZ24, bool kAffine>
__attribute__((always_inline)) inline void TexturedGroups4(const Ctx &c, const Flat &flat,
                                                           const PixelBatch &b, int n) {
    const BatchAddr ad = BatchAddrOf(c);
    const Tex &tex = c.tex;
    const LaneCombine &l = c.lanes;
    const LaneWrap wu = LaneWrapOf(tex.wms, tex.w, tex.minu, tex.maxu),
                   wv = LaneWrapOf(tex.wmt, tex.h, tex.minv, tex.maxv);
    const __m128 w16 = _mm_set1_ps(static_cast<float>(tex.w * 16)),
                 h16 = _mm_set1_ps(static_cast<float>(tex.h * 16));
    const __m128i flatv = _mm_set1_epi32(static_cast<int>(FlatColour(flat)));
    for (int i = 0; i < n; i += 4) {
        alignas(16) uint32_t za[4], zv[4], fa[4];
        const unsigned live = GroupDepths<kTest>(c, ad, b, i, n, za, zv, fa);
        if (!live)
            continue;
        __m128 f = b.rest[i], s = b.rest[i + 1], tt = b.rest[i + 2], q = b.rest[i + 3];
        _MM_TRANSPOSE4_PS(f, s, tt, q);
        __m128i u16, v16;
        if (kAffine && !c.fst) {
            const __m128 rq = _mm_set1_ps(flat.rq);
            u16 = FloorToInt4(_mm_mul_ps(_mm_mul_ps(s, rq), w16));
            v16 = FloorToInt4(_mm_mul_ps(_mm_mul_ps(tt, rq), h16));
        } else if (c.fst) {
            u16 = _mm_cvttps_epi32(s);
            v16 = _mm_cvttps_epi32(tt);
        } else {
            const __m128 one = _mm_set1_ps(1.0f), qz = _mm_cmpeq_ps(q, _mm_setzero_ps());
            q = _mm_or_ps(_mm_and_ps(qz, one), _mm_andnot_ps(qz, q));
            u16 = FloorToInt4(_mm_mul_ps(_mm_div_ps(s, q), w16));
            v16 = FloorToInt4(_mm_mul_ps(_mm_div_ps(tt, q), h16));
        }
        const __m128i uw = Wrap4(_mm_srai_epi32(u16, 4), wu);
        const __m128i vw = Wrap4(_mm_srai_epi32(v16, 4), wv);
        __m128i tx;
        if constexpr (kFmt == TexFmt::k32 || kFmt == TexFmt::k24) {
            tx = Texels32x4<kFmt>(c, tex, uw, vw);
        } else {
            alignas(16) int32_t tu[4], tv[4];
            _mm_store_si128(reinterpret_cast<__m128i *>(tu), uw);
            _mm_store_si128(reinterpret_cast<__m128i *>(tv), vw);
            auto texel = [&](int k) {
                return static_cast<int>(TexelOf<kFmt>(*c.mem, tex, tu[k], tv[k]));
            };
            tx = _mm_setr_epi32(texel(0), texel(1), texel(2), texel(3));
        }
        const __m128i cv = kGouraud ? Colours4(&b.col[i]) : flatv;
        alignas(16) uint32_t out[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(out), Shade4(cv, tx, f, c.fge, l));
        GroupStores<4, kZWrite, kZ24>(c, live, za, zv, fa, out);
    }
}

// The same groups eight pixels at a time, for machines with AVX2: each
// step is the four-lane one on eight lanes (no fused multiply-adds). The
// words of depth and texels are loaded one by one, which is faster here
// than the vector gather.

ZO_AVX2 inline __m256i Wide(__m128i v) {
    return _mm256_broadcastsi128_si256(v);
}
ZO_AVX2 inline __m256i Addr32x8(__m256i p, __m256i k, __m256i base) {
    return _mm256_and_si256(_mm256_add_epi32(_mm256_xor_si256(p, k), base),
                            _mm256_set1_epi32(0xFFFFF));
}
ZO_AVX2 inline __m256i Words8(const uint32_t *w, __m256i a) {
    alignas(32) uint32_t i[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(i), a);
    auto word = [w, &i](int k) { return static_cast<int>(w[i[k]]); };
    return _mm256_setr_epi32(word(0), word(1), word(2), word(3), word(4), word(5), word(6),
                             word(7));
}
ZO_AVX2 inline __m256i GreaterU8(__m256i a, __m256i b) {
    const __m256i sign = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    return _mm256_cmpgt_epi32(_mm256_xor_si256(a, sign), _mm256_xor_si256(b, sign));
}
// Four depths clamped to [0, top] (NaN to 0) and cut to whole numbers
// below 2^32, plus 2^52 so that each one's low word is that number.
ZO_AVX2 inline __m256 DepthWords4(__m256d z, __m256d top) {
    z = _mm256_min_pd(_mm256_max_pd(z, _mm256_setzero_pd()), top);
    return _mm256_castpd_ps(
        _mm256_add_pd(_mm256_round_pd(z, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC),
                      _mm256_set1_pd(4503599627370496.0)));
}
// DepthUpTo2 of eight depths from z: the low words of 0 .. 3 and 4 .. 7
// taken as 0, 1, 4, 5 | 2, 3, 6, 7, then put in order.
ZO_AVX2 inline __m256i DepthUpTo8(const double *z, __m256d top) {
    const __m256 w = _mm256_shuffle_ps(DepthWords4(_mm256_load_pd(z), top),
                                       DepthWords4(_mm256_load_pd(z + 4), top), 0x88);
    return _mm256_permute4x64_epi64(_mm256_castps_si256(w), 0xD8);
}
// FloorToInt of eight lanes: clamped (NaN to the top) and rounded down,
// which the conversion then keeps.
ZO_AVX2 inline __m256i FloorToInt8(__m256 v) {
    v = _mm256_max_ps(_mm256_min_ps(v, _mm256_set1_ps(1.0e9f)), _mm256_set1_ps(-1.0e9f));
    return _mm256_cvttps_epi32(_mm256_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}
// Wrap4 on eight lanes: the clamps as a maximum then a minimum.
struct LaneWrap8 {
    __m256i mask, set, lo, hi;
    bool clamp;
};
ZO_AVX2 inline LaneWrap8 LaneWrap8Of(const LaneWrap &w) {
    return {Wide(w.mask), Wide(w.set), Wide(w.lo), Wide(w.hi), w.clamp};
}
ZO_AVX2 inline __m256i Wrap8(__m256i i, const LaneWrap8 &w) {
    if (!w.clamp)
        return _mm256_or_si256(_mm256_and_si256(i, w.mask), w.set);
    return _mm256_min_epi32(_mm256_max_epi32(i, w.lo), w.hi);
}
// PageBits32 of eight lanes.
ZO_AVX2 inline __m256i Move8(__m256i v, int mask, int shift) {
    return _mm256_slli_epi32(_mm256_and_si256(v, _mm256_set1_epi32(mask)), shift);
}
// x's and y's bits of PageBits32 apart: the low four bits of each spread by
// a byte shuffle (a lane's other bytes index entry 0, which is 0), the rest
// moved whole.
ZO_AVX2 inline __m256i XBits8(__m256i x) {
    const __m256i spread =
        _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 64, 65, 68, 69, 72, 73, 76, 77, 0, 1, 4, 5, 8, 9,
                         12, 13, 64, 65, 68, 69, 72, 73, 76, 77);
    const __m256i lo = _mm256_shuffle_epi8(spread, _mm256_and_si256(x, _mm256_set1_epi32(15)));
    return _mm256_or_si256(lo, _mm256_or_si256(Move8(x, 16, 4), Move8(x, 0x7E0, 5)));
}
ZO_AVX2 inline __m256i YBits8(__m256i y) {
    const __m256i spread =
        _mm256_setr_epi8(0, 2, 16, 18, 32, 34, 48, 50, -128, -126, -112, -110, -96, -94, -80, -78,
                         0, 2, 16, 18, 32, 34, 48, 50, -128, -126, -112, -110, -96, -94, -80, -78);
    const __m256i lo = _mm256_shuffle_epi8(spread, _mm256_and_si256(y, _mm256_set1_epi32(15)));
    return _mm256_or_si256(lo, Move8(y, 16, 5));
}
ZO_AVX2 inline __m256i PageBits32x8(__m256i x, __m256i y) {
    return _mm256_or_si256(XBits8(x), YBits8(y));
}
// The texel words' addresses of eight lanes (as Texels32x4 has them), and
// the words as texels of the format.
ZO_AVX2 inline __m256i TexelAddr32x8(const Tex &t, __m256i u, __m256i v) {
    const __m256i rows = _mm256_slli_epi32(
        _mm256_mullo_epi16(_mm256_srli_epi32(v, 5), _mm256_set1_epi32(static_cast<int>(t.tbw))),
        11);
    return Addr32x8(_mm256_add_epi32(PageBits32x8(u, v), rows), _mm256_set1_epi32(t.tbl[0]),
                    _mm256_set1_epi32(static_cast<int>(t.tbp * 64)));
}
template <TexFmt kFmt> ZO_AVX2 inline __m256i Texels32x8(const Tex &t, __m256i tx) {
    if constexpr (kFmt == TexFmt::k32)
        return tx;
    const __m256i rgb = _mm256_and_si256(tx, _mm256_set1_epi32(0xFFFFFF));
    const __m256i a0 = _mm256_set1_epi32(static_cast<int>(t.ta0 << 24));
    return _mm256_or_si256(
        rgb, t.aem ? _mm256_andnot_si256(_mm256_cmpeq_epi32(rgb, _mm256_setzero_si256()), a0) : a0);
}
// Colours4 of eight pixels, in order.
ZO_AVX2 inline __m256i Ints2(const __m128 *p) {
    return _mm256_cvttps_epi32(_mm256_loadu_ps(reinterpret_cast<const float *>(p)));
}
ZO_AVX2 inline __m256i Colours8(const __m128 *col) {
    const __m256i a = _mm256_packs_epi32(Ints2(col), Ints2(col + 2));     // 0 2 | 1 3
    const __m256i b = _mm256_packs_epi32(Ints2(col + 4), Ints2(col + 6)); // 4 6 | 5 7
    return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b),
                                       _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}
// Combine2 of four pixels (two a half).
struct LaneCombine8 {
    __m256i mulC, mulK, addA, fog, fogMask, fba;
};
ZO_AVX2 inline LaneCombine8 LaneCombine8Of(const LaneCombine &l) {
    return {Wide(l.mulC), Wide(l.mulK), Wide(l.addA), Wide(l.fog), Wide(l.fogMask), Wide(l.fba)};
}
template <bool kFog>
ZO_AVX2 inline __m256i Combine4(__m256i col, __m256i tex, __m256i f, const LaneCombine8 &l) {
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(col, 0xFF), 0xFF);
    const __m256i mul = _mm256_or_si256(_mm256_and_si256(col, l.mulC), l.mulK);
    __m256i v = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(tex, mul), 7),
                                 _mm256_and_si256(alpha, l.addA));
    if (kFog) {
        v = _mm256_min_epi16(v, _mm256_set1_epi16(255));
        const __m256i nf = _mm256_sub_epi16(_mm256_set1_epi16(255), f);
        const __m256i fogged = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(f, v), _mm256_mullo_epi16(nf, l.fog)), 8);
        v = _mm256_blendv_epi8(v, fogged, l.fogMask);
    }
    return v;
}
// Eight pixels' colours cv and texels tx combined (fogged by the lanes' F
// where the state fogs), packed, FBA's bit set.
ZO_AVX2 __attribute__((always_inline)) inline void
Combine8(const Ctx &c, const LaneCombine8 &l, __m256i cv, __m256i tx, __m256 f, uint32_t out[8]) {
    const __m256i zero = _mm256_setzero_si256();
    // Pixels 0, 1 | 4, 5 and 2, 3 | 6, 7 as halfwords.
    __m256i lo, hi;
    if (c.fge) {
        const __m256i f32 = _mm256_cvttps_epi32(f), f16 = _mm256_packs_epi32(f32, f32);
        const __m256i fw = _mm256_unpacklo_epi8(_mm256_packus_epi16(f16, f16), zero);
        const __m256i f2 = _mm256_unpacklo_epi16(fw, fw);
        lo = Combine4<true>(_mm256_unpacklo_epi8(cv, zero), _mm256_unpacklo_epi8(tx, zero),
                            _mm256_unpacklo_epi32(f2, f2), l);
        hi = Combine4<true>(_mm256_unpackhi_epi8(cv, zero), _mm256_unpackhi_epi8(tx, zero),
                            _mm256_unpackhi_epi32(f2, f2), l);
    } else {
        lo = Combine4<false>(_mm256_unpacklo_epi8(cv, zero), _mm256_unpacklo_epi8(tx, zero), zero,
                             l);
        hi = Combine4<false>(_mm256_unpackhi_epi8(cv, zero), _mm256_unpackhi_epi8(tx, zero), zero,
                             l);
    }
    _mm256_store_si256(reinterpret_cast<__m256i *>(out),
                       _mm256_or_si256(_mm256_packus_epi16(lo, hi), l.fba));
}
// One value of four gathered records (the records i and i + 4 side by side).
ZO_AVX2 inline __m256 Records2(const __m128 *r, int i) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(r[i]), r[i + 4], 1);
}

// What the first pass over up to four groups of eight leaves the second:
// each pixel's depth and frame addresses, its depth and its texel's address
// (or U and V for the formats read one by one), and each group's pixels
// past the depth test.
constexpr int kPass = 32; // pixels a pass: they lie on rows less than 32 apart
struct GroupsOf8 {
    alignas(32) uint32_t za[kPass], zv[kPass], fa[kPass], ta[kPass], tv[kPass];
    uint8_t live[kPass / 8];
};

// TexturedGroups4 eight pixels at a time, in two passes over four groups:
// the depth test and texel addresses of each, then the texels, texture
// function and stores. A group's steps are one long chain, and a group is
// more than the processor looks ahead; each pass's steps are short, and
// its groups overlap. The four groups' depth words are all read before any
// is written, which holds as for one group: their pixels lie on rows less
// than 32 apart.
template <bool kGouraud, TexFmt kFmt, DepthTest kTest, bool kZWrite, bool kZ24, bool kAffine>
ZO_AVX2 __attribute__((noinline)) void TexturedGroups8(const Ctx &c, const Flat &flat,
                                                       const PixelBatch &b, int n) {
    constexpr bool kWords = kFmt == TexFmt::k32 || kFmt == TexFmt::k24;
    // Neither tested nor written: the batch carries no depths.
    constexpr bool kDepth = kTest != DepthTest::kAlways || kZWrite;
    const Tex &tex = c.tex;
    const LaneCombine8 l = LaneCombine8Of(c.lanes);
    const LaneWrap8 wu = LaneWrap8Of(LaneWrapOf(tex.wms, tex.w, tex.minu, tex.maxu)),
                    wv = LaneWrap8Of(LaneWrapOf(tex.wmt, tex.h, tex.minv, tex.maxv));
    const __m256i zk = _mm256_set1_epi32(c.ztbl[0]),
                  zbase = _mm256_set1_epi32(static_cast<int>(c.zbp * 64));
    const __m256i fk = _mm256_set1_epi32(c.ftbl[0]),
                  fbase = _mm256_set1_epi32(static_cast<int>(c.fbp * 64));
    const __m256i zmax = _mm256_set1_epi32(static_cast<int>(c.zmax));
    const __m256d ztop = _mm256_set1_pd(c.zmax);
    const __m256i zero = _mm256_setzero_si256();
    const __m256 w16 = _mm256_set1_ps(static_cast<float>(tex.w * 16)),
                 h16 = _mm256_set1_ps(static_cast<float>(tex.h * 16));
    const __m256i flatv = _mm256_set1_epi32(static_cast<int>(FlatColour(flat)));
    GroupsOf8 g;
    for (int j = 0; j < n; j += kPass) {
        const int m = std::min(n, j + kPass);
        for (int i = j; i < m; i += 8) {
            const int k = i - j;
            auto at = [k](uint32_t *a) { return reinterpret_cast<__m256i *>(a + k); };
            const __m256i pos = _mm256_load_si256(reinterpret_cast<const __m256i *>(&b.pos[i]));
            __m256i za = zero, zs = zero;
            if (kDepth) {
                za = Addr32x8(pos, zk, zbase);
                zs = DepthUpTo8(&b.z[i], ztop);
                _mm256_store_si256(at(g.za), za);
                _mm256_store_si256(at(g.zv), zs);
            }
            _mm256_store_si256(at(g.fa), Addr32x8(pos, fk, fbase));
            // The slots past the last pixel repeat it: they pass or fail as it
            // does and write what it writes, so a short group takes the
            // stores without a test a pixel.
            unsigned live = 0xFFu;
            if (kTest != DepthTest::kAlways) {
                const __m256i zd = _mm256_and_si256(Words8(c.words, za), zmax);
                const __m256i fail =
                    kTest == DepthTest::kGEqual
                        ? GreaterU8(zd, zs)
                        : _mm256_xor_si256(GreaterU8(zs, zd), _mm256_set1_epi32(-1));
                live &= ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(fail)));
            }
            g.live[k / 8] = static_cast<uint8_t>(live);
            if (!live)
                continue;
            // The records' S, T and Q as values of eight lanes.
            const __m256 r0 = Records2(b.rest, i), r1 = Records2(b.rest, i + 1),
                         r2 = Records2(b.rest, i + 2), r3 = Records2(b.rest, i + 3);
            const __m256 fs01 = _mm256_unpacklo_ps(r0, r1), tq01 = _mm256_unpackhi_ps(r0, r1);
            const __m256 fs23 = _mm256_unpacklo_ps(r2, r3), tq23 = _mm256_unpackhi_ps(r2, r3);
            const __m256 s = _mm256_shuffle_ps(fs01, fs23, 0xEE);
            const __m256 tt = _mm256_shuffle_ps(tq01, tq23, 0x44);
            __m256i u16, v16;
            if (kAffine && !c.fst) {
                const __m256 rq = _mm256_set1_ps(flat.rq);
                u16 = FloorToInt8(_mm256_mul_ps(_mm256_mul_ps(s, rq), w16));
                v16 = FloorToInt8(_mm256_mul_ps(_mm256_mul_ps(tt, rq), h16));
            } else if (c.fst) {
                u16 = _mm256_cvttps_epi32(s);
                v16 = _mm256_cvttps_epi32(tt);
            } else {
                __m256 q = _mm256_shuffle_ps(tq01, tq23, 0xEE);
                const __m256 qz = _mm256_cmp_ps(q, _mm256_setzero_ps(), _CMP_EQ_OQ);
                q = _mm256_blendv_ps(q, _mm256_set1_ps(1.0f), qz);
                u16 = FloorToInt8(_mm256_mul_ps(_mm256_div_ps(s, q), w16));
                v16 = FloorToInt8(_mm256_mul_ps(_mm256_div_ps(tt, q), h16));
            }
            const __m256i uw = Wrap8(_mm256_srai_epi32(u16, 4), wu);
            const __m256i vw = Wrap8(_mm256_srai_epi32(v16, 4), wv);
            if constexpr (kWords) {
                _mm256_store_si256(at(g.ta), TexelAddr32x8(tex, uw, vw));
            } else {
                _mm256_store_si256(at(g.ta), uw);
                _mm256_store_si256(at(g.tv), vw);
            }
        }
        for (int i = j; i < m; i += 8) {
            const int k = i - j;
            const unsigned live = g.live[k / 8];
            if (!live)
                continue;
            __m256i tx;
            if constexpr (kWords) {
                tx = Texels32x8<kFmt>(
                    tex, Words8(c.words,
                                _mm256_load_si256(reinterpret_cast<const __m256i *>(&g.ta[k]))));
            } else {
                alignas(32) int32_t texel[8];
#pragma GCC unroll 8
                for (int e = 0; e < 8; e++)
                    texel[e] = static_cast<int>(TexelOf<kFmt>(
                        *c.mem, tex, static_cast<int>(g.ta[k + e]), static_cast<int>(g.tv[k + e])));
                tx = _mm256_load_si256(reinterpret_cast<const __m256i *>(texel));
            }
            const __m256i cv = kGouraud ? Colours8(&b.col[i]) : flatv;
            // The records' F of eight lanes, read only where the state fogs.
            const __m256 f =
                c.fge ? _mm256_shuffle_ps(
                            _mm256_unpacklo_ps(Records2(b.rest, i), Records2(b.rest, i + 1)),
                            _mm256_unpacklo_ps(Records2(b.rest, i + 2), Records2(b.rest, i + 3)),
                            0x44)
                      : _mm256_setzero_ps();
            alignas(32) uint32_t out[8];
            Combine8(c, l, cv, tx, f, out);
            GroupStores<8, kZWrite, kZ24>(c, live, &g.za[k], &g.zv[k], &g.fa[k], out);
        }
    }
}

// The textured triangle's pixels gathered and run in groups, four at a
// time or (kWide) eight.
template <bool kGouraud, TexFmt kFmt, DepthTest kTest, bool kZWrite, bool kZ24, bool kAffine,
          bool kWide>
__attribute__((always_inline)) inline void TexturedRows(const Ctx &c, const TriRows &t,
                                                        const Attr &a0, const Attr &dx,
                                                        const Attr &dy, const Flat &flat) {
    // The groups of four read every depth (GroupDepths); those of eight
    // none where depth is neither tested nor written.
    constexpr bool kDepth = kTest != DepthTest::kAlways || kZWrite || !kWide;
    auto groups = [&](const PixelBatch &b, int n) {
        if constexpr (kWide)
            TexturedGroups8<kGouraud, kFmt, kTest, kZWrite, kZ24, kAffine>(c, flat, b, n);
        else
            TexturedGroups4<kGouraud, kFmt, kTest, kZWrite, kZ24, kAffine>(c, flat, b, n);
    };
    BatchRows<kGouraud, decltype(groups) &, kDepth>(c, t, a0, dx, dy, groups);
}
template <bool kGouraud, TexFmt kFmt, DepthTest kTest, bool kZWrite, bool kZ24, bool kAffine>
void TexturedBatch(const Ctx &c, const TriRows &t, const Attr &a0, const Attr &dx, const Attr &dy,
                   const Flat &flat) {
    TexturedRows<kGouraud, kFmt, kTest, kZWrite, kZ24, kAffine, false>(c, t, a0, dx, dy, flat);
}
// The same on machines with AVX2, the gathering built for it too.
template <bool kGouraud, TexFmt kFmt, DepthTest kTest, bool kZWrite, bool kZ24, bool kAffine>
ZO_AVX2 void TexturedBatchWide(const Ctx &c, const TriRows &t, const Attr &a0, const Attr &dx,
                               const Attr &dy, const Flat &flat) {
    TexturedRows<kGouraud, kFmt, kTest, kZWrite, kZ24, kAffine, true>(c, t, a0, dx, dy, flat);
}

template <TexFmt kFmt, DepthTest kTest, bool kZWrite, bool kZ24, bool kWide>
void PickGroups(SpanFn out[4]) {
    if constexpr (kWide) {
        out[0] = TexturedBatchWide<false, kFmt, kTest, kZWrite, kZ24, false>;
        out[1] = TexturedBatchWide<true, kFmt, kTest, kZWrite, kZ24, false>;
        out[2] = TexturedBatchWide<false, kFmt, kTest, kZWrite, kZ24, true>;
        out[3] = TexturedBatchWide<true, kFmt, kTest, kZWrite, kZ24, true>;
    } else {
        out[0] = TexturedBatch<false, kFmt, kTest, kZWrite, kZ24, false>;
        out[1] = TexturedBatch<true, kFmt, kTest, kZWrite, kZ24, false>;
        out[2] = TexturedBatch<false, kFmt, kTest, kZWrite, kZ24, true>;
        out[3] = TexturedBatch<true, kFmt, kTest, kZWrite, kZ24, true>;
    }
}
template <TexFmt kFmt, DepthTest kTest, bool kZWrite, bool kZ24>
void PickDepthSpan(SpanFn out[4], Groups groups) {
    constexpr bool kTex = kFmt != TexFmt::kNone;
    if constexpr (kTex) {
        if (groups != Groups::kRows) {
            groups == Groups::kEight ? PickGroups<kFmt, kTest, kZWrite, kZ24, true>(out)
                                     : PickGroups<kFmt, kTest, kZWrite, kZ24, false>(out);
            return;
        }
    }
    out[0] = StepRows<DepthSpan<false, kFmt, kTest, kZWrite, kZ24, false>>;
    out[1] = StepRows<DepthSpan<true, kFmt, kTest, kZWrite, kZ24, false>>;
    out[2] = StepRows<DepthSpan<false, kFmt, kTest, kZWrite, kZ24, kTex>>;
    out[3] = StepRows<DepthSpan<true, kFmt, kTest, kZWrite, kZ24, kTex>>;
}
template <TexFmt kFmt, DepthTest kTest>
void PickDepthSpan(const Ctx &c, SpanFn out[4], Groups groups) {
    const bool z24 = c.zmax == 0xFFFFFF;
    if (c.zwrite)
        z24 ? PickDepthSpan<kFmt, kTest, true, true>(out, groups)
            : PickDepthSpan<kFmt, kTest, true, false>(out, groups);
    else
        PickDepthSpan<kFmt, kTest, false, false>(out, groups);
}
template <TexFmt kFmt>
void PickDepthSpan(const Ctx &c, SpanFn out[4], Groups groups = Groups::kRows) {
    switch (c.ztst) {
    case DepthTest::kAlways:
        PickDepthSpan<kFmt, DepthTest::kAlways>(c, out, groups);
        break;
    case DepthTest::kGEqual:
        PickDepthSpan<kFmt, DepthTest::kGEqual>(c, out, groups);
        break;
    default:
        PickDepthSpan<kFmt, DepthTest::kGreater>(c, out, groups);
        break;
    }
}

} // namespace

} // namespace hw::raster
