// Software rasteriser. Every primitive decodes its registers once into a
// pixel context; spans then run the pixel pipeline in the documented order:
// texture (with colour table and filter), texture function, fog, alpha test,
// destination alpha test, depth test and write, blending, dither, colour
// clamp, FBA, write masks. Pixel centres lie on integer positions; triangles
// take pixels on their top and left edges, sprites and spans cover
// [start, end). A flat untextured sprite without per-pixel tests is filled a
// block at a time (a block is contiguous memory in every format).
//
// The decoded state is kept until a register it depends on changes. Common
// states take specialised routines that give the same pixels as the general
// pipeline (the reference mode draws everything through the latter, and the
// tests hold the two together): 32-bit addresses split into row and column
// parts, UV sprites from 32-bit textures by blocks and 2 x 2 quads with the
// texture function four texels at a time, and depth-tested triangles,
// untextured or with nearest texels of one level, with exact edge stepping
// and spans without per-pixel switches (textured ones, the texture apart
// from the buffers, gathered and drawn four pixels at a time across rows).
// UV sprites step U and V in one fixed point on every path. States with
// no such routine still leave the general loop: triangles take its rows
// with the texel format fixed (four pixels' texels at a time where the
// texture lies apart from the buffers), and sprites whose coordinates
// split into columns and rows take their texels from tables, a row's four
// at a time, with the rest of the pipeline four pixels at a time for the
// common states. The triangle
// rows' many instantiations are built in sources of their own, untextured
// and by texel format (gs_raster_plain, gs_raster_tex*), so that they
// compile side by side; what they share is in gs_raster_local.h.
#include "platform/gs/gs_raster.h"

#include "platform/core/log.h"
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
namespace raster {

namespace {

constexpr LogCategory kLog{"gs"};

// Texel (u, v), already wrapped, as RGBA8888 in memory order (R low).
uint32_t Texel(const GsMemory &m, const Tex &t, int u, int v) {
    uint32_t out = 0;
    auto texel = [&](auto fmt) { out = TexelOf<decltype(fmt)::value>(m, t, u, v); };
    return WithTexFmt(t.psm, texel) || WithHighTexFmt(t.psm, texel) ? out : 0;
}

// Texel at (u16, v16), in 1/16 texel of the level, nearest or bilinear.
uint32_t Sample(const Ctx &c, const Tex &t, int u16, int v16, bool bilinear) {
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

uint32_t Mix(uint32_t a, uint32_t b, int f16) { // f16: weight of b in sixteenths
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
uint32_t SampleLod(const Ctx &c, int u16, int v16, float lod) {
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
bool NearestLevel0(const Ctx &c) {
    if (c.lodFixed)
        return !c.bilinear && (c.fixedLod <= 0.0f || c.mxl == 0 || !Mipmapped(c.mmin));
    // Any level: magnified and minified alike from level 0 without filtering.
    return (c.mxl == 0 || !Mipmapped(c.mmin)) && c.mmag == TexMag::kNearest &&
           !LinearTexels(c.mmin);
}

float FastLog2(float x);

// Level of detail: K, or log2(1/Q) scaled by 2^L plus K.
float Lod(const Ctx &c, float q) {
    if (c.lodFixed)
        return c.fixedLod;
    const float aq = std::fabs(q);
    if (aq == 0.0f)
        return static_cast<float>(c.mxl);
    return -FastLog2(aq) * static_cast<float>(1 << c.lodL) + c.lodK;
}

// log2 from the float's exponent and mantissa (linear between powers of two).
float FastLog2(float x) {
    uint32_t b;
    std::memcpy(&b, &x, 4);
    return static_cast<float>(static_cast<int>((b >> 23) & 255) - 127) +
           static_cast<float>(b & 0x7FFFFF) / 8388608.0f;
}

bool AlphaPass(AlphaTest atst, int a, int ref) {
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

uint32_t Mask16(uint32_t m) {
    return ((m >> 3) & 0x1F) | ((m >> 6) & 0x3E0) | ((m >> 9) & 0x7C00) | ((m >> 16) & 0x8000);
}

LaneCombine LaneCombineOf(const Ctx &c);
LaneBlend LaneBlendOf(const Ctx &c);

// Out of line, as before the specialised rows had sources of their own.
__attribute__((noinline)) void Decode(Ctx &c, GsMemory *mem, const GsDrawEnv &e) {
    c.mem = mem;
    c.words = mem->Words();
    c.halves = mem->Halves();
    const uint64_t prim = e.prim;
    c.fpsm = gsf::kFramePsm.Get(e.frame);
    if (c.fpsm != psm::kCt32 && c.fpsm != psm::kCt24 && c.fpsm != psm::kCt16 &&
        c.fpsm != psm::kCt16s && c.fpsm != psm::kZ32 && c.fpsm != psm::kZ24 &&
        c.fpsm != psm::kZ16 && c.fpsm != psm::kZ16s)
        c.fpsm = psm::kCt32;
    c.fbp = gsf::kFrameFbp.Get(e.frame) * 32;
    c.fbw = gsf::kFrameFbw.Get(e.frame);
    c.ftbl = GsMemory::TableOf(c.fpsm);
    c.f16 = GsPsmBits(c.fpsm) == 16;
    c.f24 = GsPsmBits(c.fpsm) == 24;
    const uint32_t fbmsk = gsf::kFrameFbmsk.Get(e.frame);
    c.fkeep = c.f16 ? Mask16(fbmsk) : (c.f24 ? (fbmsk | 0xFF000000) : fbmsk);
    c.akeep = c.f16 ? 0x8000 : 0xFF000000;

    c.zte = gsf::kTestZte.Get(e.test);
    c.ztst = c.zte ? gsf::kTestZtst.As<DepthTest>(e.test) : DepthTest::kAlways;
    c.zpsm = gsf::kZbufPsm.Get(e.zbuf) | gsf::kZbufPsmBase;
    if (!GsPsmValid(c.zpsm))
        c.zpsm = psm::kZ32;
    c.zbp = gsf::kZbufZbp.Get(e.zbuf) * 32;
    c.ztbl = GsMemory::TableOf(c.zpsm);
    c.z16 = GsPsmBits(c.zpsm) == 16;
    c.zmax = c.z16 ? 0xFFFF : (GsPsmBits(c.zpsm) == 24 ? 0xFFFFFF : 0xFFFFFFFF);
    c.zwrite = !gsf::kZbufZmsk.Get(e.zbuf);

    c.ate = gsf::kTestAte.Get(e.test);
    c.atst = gsf::kTestAtst.As<AlphaTest>(e.test);
    c.aref = gsf::kTestAref.Get(e.test);
    c.afail = gsf::kTestAfail.As<AlphaFail>(e.test);
    c.date = gsf::kTestDate.Get(e.test);
    c.datm = gsf::kTestDatm.Get(e.test);

    c.abe = gsf::kPrimAbe.Get(prim);
    c.ba = gsf::kAlphaA.As<BlendColour>(e.alpha);
    c.bb = gsf::kAlphaB.As<BlendColour>(e.alpha);
    c.bc = gsf::kAlphaC.As<BlendAlpha>(e.alpha);
    c.bd = gsf::kAlphaD.As<BlendColour>(e.alpha);
    c.bfix = static_cast<int>(gsf::kAlphaFix.Get(e.alpha));
    c.pabe = gsf::kPabe.Get(e.pabe);
    c.clamp = gsf::kColclampClamp.Get(e.colclamp);
    c.fba = gsf::kFbaFba.Get(e.fba);
    c.dither = gsf::kDtheDthe.Get(e.dthe) && c.f16;
    if (c.dither)
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++)
                c.dm[y][x] = gsf::DimxEntry(x, y).GetSigned(e.dimx);
    c.fge = gsf::kPrimFge.Get(prim);
    c.fogr = static_cast<int>(gsf::kFogcolR.Get(e.fogcol));
    c.fogg = static_cast<int>(gsf::kFogcolG.Get(e.fogcol));
    c.fogb = static_cast<int>(gsf::kFogcolB.Get(e.fogcol));

    c.tme = gsf::kPrimTme.Get(prim);
    c.fst = gsf::kPrimFst.Get(prim);
    if (c.tme) {
        Tex &t = c.tex;
        t.psm = gsf::kTex0Psm.Get(e.tex0);
        if (!GsPsmValid(t.psm))
            t.psm = psm::kCt32;
        t.tbp = gsf::kTex0Tbp0.Get(e.tex0);
        t.tbw = gsf::kTex0Tbw.Get(e.tex0);
        t.w = 1 << std::min<uint32_t>(gsf::kTex0Tw.Get(e.tex0), 10);
        t.h = 1 << std::min<uint32_t>(gsf::kTex0Th.Get(e.tex0), 10);
        t.wms = gsf::kClampWms.As<TexWrap>(e.clamp);
        t.wmt = gsf::kClampWmt.As<TexWrap>(e.clamp);
        t.minu = static_cast<int>(gsf::kClampMinu.Get(e.clamp));
        t.maxu = static_cast<int>(gsf::kClampMaxu.Get(e.clamp));
        t.minv = static_cast<int>(gsf::kClampMinv.Get(e.clamp));
        t.maxv = static_cast<int>(gsf::kClampMaxv.Get(e.clamp));
        t.tcc = gsf::kTex0Tcc.Get(e.tex0);
        t.tfx = gsf::kTex0Tfx.As<TexFunction>(e.tex0);
        t.ta0 = gsf::kTexaTa0.Get(e.texa);
        t.ta1 = gsf::kTexaTa1.Get(e.texa);
        t.aem = gsf::kTexaAem.Get(e.texa);
        t.clut = e.clut;
        t.clut32 = gsf::kTex0Cpsm.Get(e.tex0) == psm::kCt32;
        const bool four = GsPsmBits(t.psm) == 4;
        t.csa = four ? gsf::kTex0Csa.Get(e.tex0) * 16 : 0;
        t.tbl = GsMemory::TableOf(t.psm);
        c.mxl = static_cast<int>(std::min<uint32_t>(gsf::kTex1Mxl.Get(e.tex1), 6));
        c.mmag = gsf::kTex1Mmag.As<TexMag>(e.tex1);
        c.mmin = gsf::kTex1Mmin.As<TexMin>(e.tex1);
        c.lcm = gsf::kTex1Lcm.Get(e.tex1);
        c.lodL = static_cast<int>(gsf::kTex1L.Get(e.tex1));
        c.lodK = static_cast<float>(gsf::kTex1K.GetSigned(e.tex1)) / 16.0f;
        c.lv[0] = t;
        for (int n = 1; n <= c.mxl; n++) {
            Tex &l = c.lv[n];
            l = t;
            const uint64_t mip = n <= 3 ? e.miptbp1 : e.miptbp2;
            l.tbp = gsf::kMiptbpTbp[(n - 1) % 3].Get(mip);
            l.tbw = gsf::kMiptbpTbw[(n - 1) % 3].Get(mip);
            l.w = std::max(t.w >> n, 1);
            l.h = std::max(t.h >> n, 1);
            l.minu = t.minu >> n;
            l.maxu = t.maxu >> n;
            l.minv = t.minv >> n;
            l.maxv = t.maxv >> n;
        }
        // One filter for the whole primitive when the level is fixed or every
        // level filters alike.
        const bool linearMag = c.mmag == TexMag::kLinear;
        c.lodFixed = c.lcm || (c.mxl == 0 && linearMag == LinearTexels(c.mmin));
        c.fixedLod = c.lcm ? c.lodK : 0.0f;
        c.bilinear = c.fixedLod <= 0.0f ? linearMag : LinearTexels(c.mmin);
    } else {
        c.bilinear = false;
        c.lodFixed = true;
        c.fixedLod = 0.0f;
        c.mxl = 0;
    }
    c.scanmsk = gsf::kScanmskMsk.As<ScanMask>(e.scanmsk);
    c.sx0 = static_cast<int>(gsf::kScissorX0.Get(e.scissor));
    c.sx1 = static_cast<int>(gsf::kScissorX1.Get(e.scissor));
    c.sy0 = static_cast<int>(gsf::kScissorY0.Get(e.scissor));
    c.sy1 = static_cast<int>(gsf::kScissorY1.Get(e.scissor));
    c.lanes = LaneCombineOf(c);
    c.blend = LaneBlendOf(c);
}

uint32_t FrameAddr(const Ctx &c, int x, int y) {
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

Attr Lerp(const Attr &a, const Attr &b, double k) {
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

void Add(Attr &a, const Attr &d) {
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

Attr Scaled(const Attr &d, double k) {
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
void SpanOf(const Ctx &c, int y, int x0, int x1, Attr at, const Attr &dx, const Flat &flat) {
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

void Span(const Ctx &c, int y, int x0, int x1, const Attr &at, const Attr &dx, const Flat &flat) {
    using Fn = void (*)(const Ctx &, int, int, int, Attr, const Attr &, const Flat &);
    static constexpr Fn kSpans[8] = {SpanOf<false, false, false>, SpanOf<false, false, true>,
                                     SpanOf<false, true, false>,  SpanOf<false, true, true>,
                                     SpanOf<true, false, false>,  SpanOf<true, false, true>,
                                     SpanOf<true, true, false>,   SpanOf<true, true, true>};
    kSpans[(flat.on ? 0 : 4) | (c.tme ? 2 : 0) | (c.fge ? 1 : 0)](c, y, x0, x1, at, dx, flat);
}

int64_t FloorDiv(int64_t a, int64_t b) { // b > 0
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
int64_t Estimate(int64_t a, double inv) {
    return std::clamp<int64_t>(NearQuot(a, inv), -8192, 8192);
}
int64_t FloorQuot(int64_t a, int64_t b, double inv) {
    int64_t q = Estimate(a, inv);
    if (q < -kFar || q > kFar)
        return q;
    while (q * b > a)
        q--;
    while ((q + 1) * b <= a)
        q++;
    return q;
}
int64_t CeilQuot(int64_t a, int64_t b, double inv) {
    int64_t q = Estimate(a, inv);
    if (q < -kFar || q > kFar)
        return q;
    while (q * b < a)
        q++;
    while ((q - 1) * b >= a)
        q--;
    return q;
}
int CeilDiv16(int32_t v) { // |v| < 2^31 - 15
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
void FillRect(GsMemory *mem, uint32_t p, uint32_t bp, uint32_t bw, int x0, int y0, int x1, int y1,
              uint32_t value, uint32_t keep) {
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
bool FastSprite(const Ctx &c, int x0, int y0, int x1, int y1, const GsVertex &v) {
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
SpriteSteps SpriteStepsOf(const GsVertex &a, const GsVertex &b, int x0) {
    const int64_t w = b.x - a.x, h = b.y - a.y;
    const int64_t du = w ? (static_cast<int64_t>(b.u - a.u) << 20) / w : 0;
    SpriteSteps st;
    st.dv = h ? (static_cast<int64_t>(b.v - a.v) << 20) / h : 0;
    st.u0 = (static_cast<int64_t>(a.u) << 16) + du * (x0 * 16 - a.x) / 16;
    st.dus = static_cast<int32_t>(du);
    return st;
}
// V of row y in 1/16 texel.
int SpriteV(const SpriteSteps &st, const GsVertex &a, int y) {
    return static_cast<int>(((static_cast<int64_t>(a.v) << 16) + st.dv * (y * 16 - a.y) / 16) >>
                            16);
}

// Every 32-bit page arrangement interleaves the bits of x and y, so the
// offset of a pixel is the sum of a part of its row and one of its column:
// a span then walks its addresses with one table load and one add a pixel.
bool Separable32(const uint16_t *tbl) {
    for (uint32_t y = 0; y < 32; y++)
        for (uint32_t x = 0; x < 64; x++)
            if (tbl[(y << 6) | x] != tbl[y << 6] + tbl[x] - tbl[0])
                return false;
    return true;
}
// And every 2 x 2 quad at even x and y is four contiguous words in order,
// and an 8 x 8 block starts at its top left pixel.
bool Quads32(const uint16_t *tbl) {
    for (uint32_t y = 0; y < 32; y += 2)
        for (uint32_t x = 0; x < 64; x += 2) {
            const uint32_t o = tbl[(y << 6) | x];
            if (o % 4 || (x % 8 == 0 && y % 8 == 0 && o % 64) || tbl[(y << 6) | (x + 1)] != o + 1 ||
                tbl[((y + 1) << 6) | x] != o + 2 || tbl[((y + 1) << 6) | (x + 1)] != o + 3)
                return false;
        }
    return true;
}
bool Split32(const uint16_t *tbl) {
    static const bool ct32 = Separable32(kGsSwizzle.ct32) && Quads32(kGsSwizzle.ct32),
                      z32 = Separable32(kGsSwizzle.z32) && Quads32(kGsSwizzle.z32);
    return (tbl == kGsSwizzle.ct32 && ct32) || (tbl == kGsSwizzle.z32 && z32);
}

// The same for the 64 x 64 pages of the 16-bit formats.
bool Separable16(const uint16_t *tbl) {
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++)
            if (tbl[(y << 6) | x] != tbl[y << 6] + tbl[x] - tbl[0])
                return false;
    return true;
}
bool Split16(const uint16_t *tbl) {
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
Modulator ModulatorOf(const Tex &t, int r, int g, int b, int a, bool fba) {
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
bool BitsOf32(const uint16_t *tbl) {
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

} // namespace

bool Bits32(const uint16_t *tbl) {
    static const bool ct32 = BitsOf32(kGsSwizzle.ct32), z32 = BitsOf32(kGsSwizzle.z32);
    return (tbl == kGsSwizzle.ct32 && ct32) || (tbl == kGsSwizzle.z32 && z32);
}

} // namespace raster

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
    alignas(16) uint32_t tmp[kMax + 4];
    // The rows drawn, from the first: all of them, or those of the bands
    // the state draws.
    int32_t js[kMax];
    int rowCount;
};

namespace raster {
namespace {

// A UV-textured nearest sprite from a 32-bit texture into a 32-bit frame with
// no per-pixel tests or blending. Texture and frame addresses are split into
// row and column parts found once; where an 8 x 8 frame block maps its texels
// one to one (unscaled and aligned), the block's 64 contiguous texels are
// combined as a whole. Texels and pixels must not share memory, nor pixels
// one another, since rows and blocks are not drawn in pixel order.
bool SplitTexturedSprite(const Ctx &c, GsSpriteScratch &s, int x0, int y0, int x1, int y1,
                         const GsVertex &a, const GsVertex &b) {
    const Tex &t = c.tex;
    if (!c.tme || !c.fst || !NearestLevel0(c) || c.fge || c.date || c.dither ||
        c.scanmsk >= ScanMask::kEven || c.ztst != DepthTest::kAlways || c.zwrite || c.f16 ||
        c.f24 || c.fkeep != 0 || c.abe || c.ate || (t.psm != psm::kCt32 && t.psm != psm::kZ32) ||
        !Split32(t.tbl) || !Split32(c.ftbl))
        return false;
    // Pixels past the buffer's width share pages with the rows below, and
    // then the order of writes would matter.
    if (static_cast<uint32_t>(x1) > c.fbw * 64)
        return false;
    const int n = x1 - x0, rows = y1 - y0;
    const SpriteSteps st = SpriteStepsOf(a, b, x0);
    int32_t tcmin = INT32_MAX, tcmax = INT32_MIN, fcmin = INT32_MAX, fcmax = INT32_MIN;
    uint32_t u = static_cast<uint32_t>(st.u0);
    for (int i = 0; i < n; i++, u += static_cast<uint32_t>(st.dus)) {
        const int tu = Wrap(static_cast<int32_t>(u) >> 20, t.wms, t.w, t.minu, t.maxu);
        s.tcol[i] = ColPart32(t.tbl, static_cast<uint32_t>(tu));
        s.fcol[i] = ColPart32(c.ftbl, static_cast<uint32_t>(x0 + i));
        tcmin = std::min(tcmin, static_cast<int32_t>(s.tcol[i]));
        tcmax = std::max(tcmax, static_cast<int32_t>(s.tcol[i]));
        fcmin = std::min(fcmin, static_cast<int32_t>(s.fcol[i]));
        fcmax = std::max(fcmax, static_cast<int32_t>(s.fcol[i]));
    }
    uint32_t trmin = ~0u, trmax = 0, frmin = ~0u, frmax = 0;
    for (int j = 0; j < rows; j++) {
        const int v = Wrap(SpriteV(st, a, y0 + j) >> 4, t.wmt, t.h, t.minv, t.maxv);
        s.trow[j] = RowPart32(t.tbl, t.tbp, t.tbw, static_cast<uint32_t>(v));
        s.frow[j] = RowPart32(c.ftbl, c.fbp, c.fbw, static_cast<uint32_t>(y0 + j));
        trmin = std::min(trmin, s.trow[j]);
        trmax = std::max(trmax, s.trow[j]);
        frmin = std::min(frmin, s.frow[j]);
        frmax = std::max(frmax, s.frow[j]);
    }
    // Every address below the end of memory (so none wraps) and the two
    // areas apart.
    const int64_t tlo = static_cast<int64_t>(trmin) + tcmin,
                  thi = static_cast<int64_t>(trmax) + tcmax;
    const int64_t flo = static_cast<int64_t>(frmin) + fcmin,
                  fhi = static_cast<int64_t>(frmax) + fcmax;
    if (tlo < 0 || flo < 0 || thi >= kGsMemSize / 4 || fhi >= kGsMemSize / 4 ||
        !(thi < flo || fhi < tlo))
        return false;
    uint32_t *words = c.words;
    const Modulator m = ModulatorOf(t, b.r, b.g, b.b, b.a, c.fba);
    // Whole frame blocks whose texels follow the frame's own order
    // (unscaled and aligned) are read as the block they are; the rest of the
    // even-aligned interior goes by 2 x 2 quads, four contiguous pixels.
    auto follows = [](const uint32_t *tp, const uint32_t *fp) {
        for (int k = 1; k < 8; k++)
            if (tp[k] - tp[0] != fp[k] - fp[0])
                return false;
        return true;
    };
    auto quads = [&](int i0, int i1, int j0, int j1) {
        for (int j = j0; j < j1; j += 2) {
            const uint32_t r0 = s.trow[j], r1 = s.trow[j + 1], fr = s.frow[j];
            for (int i = i0; i < i1; i += 2) {
                const uint32_t c0 = s.tcol[i], c1 = s.tcol[i + 1];
                const __m128i t = _mm_setr_epi32(
                    static_cast<int>(words[r0 + c0]), static_cast<int>(words[r0 + c1]),
                    static_cast<int>(words[r1 + c0]), static_cast<int>(words[r1 + c1]));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(words + (fr + s.fcol[i])),
                                 Modulate4(t, m));
            }
        }
    };
    const int qi0 = (x0 & 1), qi1 = std::max(((x1 & ~1) - x0), qi0); // even columns
    const int qj0 = (y0 & 1), qj1 = std::max(((y1 & ~1) - y0), qj0); // even rows
    const int bi0 = std::min(((x0 + 7) & ~7) - x0, qi1), bi1 = std::max((x1 & ~7) - x0, bi0);
    const int bj0 = std::min(((y0 + 7) & ~7) - y0, qj1), bj1 = std::max((y1 & ~7) - y0, bj0);
    // Bands of four block rows, a page high, so that each page is finished
    // before the next is begun.
    for (int band = bj0; band < bj1; band += 32) {
        const int bandEnd = std::min(band + 32, bj1);
        for (int i = bi0; i < bi1; i += 8) {
            const bool colFollows = follows(s.tcol + i, s.fcol + i);
            for (int j = band; j < bandEnd; j += 8) {
                if (colFollows && follows(s.trow + j, s.frow + j))
                    ModulateRun(words + (s.fcol[i] + s.frow[j]), words + (s.tcol[i] + s.trow[j]),
                                64, m);
                else
                    quads(i, i + 8, j, j + 8);
            }
        }
    }
    quads(qi0, qi1, qj0, bj0);
    quads(qi0, bi0, bj0, bj1);
    quads(bi1, qi1, bj0, bj1);
    quads(qi0, qi1, bj1, qj1);
    // The odd row or column at an edge: texels gathered, combined four at a
    // time, and stored.
    auto rowRun = [&](int j, int i0, int i1) {
        const uint32_t tb = s.trow[j], fb = s.frow[j];
        for (int i = i0; i < i1; i++)
            s.tmp[i - i0] = words[tb + s.tcol[i]];
        ModulateRun(s.tmp, s.tmp, (i1 - i0 + 3) & ~3, m);
        for (int i = i0; i < i1; i++)
            words[fb + s.fcol[i]] = s.tmp[i - i0];
    };
    for (int j = 0; j < rows; j++) {
        if (j < qj0 || j >= qj1) {
            rowRun(j, 0, n);
            continue;
        }
        rowRun(j, 0, qi0);
        rowRun(j, qi1, n);
    }
    return true;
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
    for (int jb = 0; jb < rows;) {
        const int je = std::min(rows, jb + 32 - ((y0 + jb) & 31));
        for (int ib = 0; ib < n;) {
            const int ie = std::min(n, ib + 64 - ((x0 + ib) & 63));
            const int len = ie - ib, len4 = (len + 3) & ~3;
            for (int j = jb; j < je; j++) {
                const uint32_t tr = s.trow[j], fr = s.frow[j];
                uint32_t *tmp = s.tmp;
                for (int k = 0; k < len; k++)
                    tmp[k] = words[tr + s.tcol[ib + k]];
                const int dy = (y0 + j) & 3, ph = (x0 + ib) & 3;
                const __m128i dl = dlo[dy][ph], dh = dhi[dy][ph];
                for (int k = 0; k < len4; k += 4) {
                    __m128i v = _mm_load_si128(reinterpret_cast<const __m128i *>(tmp + k));
                    if constexpr (kFmt == TexFmt::k24) {
                        v = _mm_and_si128(v, rgbMask);
                        const __m128i a =
                            t.aem ? _mm_andnot_si128(_mm_cmpeq_epi32(v, zero), ta0) : ta0;
                        v = _mm_or_si128(v, a);
                    }
                    v = Modulate4(v, m);
                    // Dither, then clamp (saturation) or wrap (the low byte).
                    const __m128i lo =
                        _mm_and_si128(_mm_add_epi16(_mm_unpacklo_epi8(v, zero), dl), low8);
                    const __m128i hi =
                        _mm_and_si128(_mm_add_epi16(_mm_unpackhi_epi8(v, zero), dh), low8);
                    v = _mm_packus_epi16(lo, hi);
                    __m128i h =
                        _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 3), m5),
                                                  _mm_and_si128(_mm_srli_epi32(v, 6), m10)),
                                     _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 9), m15),
                                                  _mm_and_si128(_mm_srli_epi32(v, 16), m16)));
                    h = _mm_srai_epi32(_mm_slli_epi32(h, 16), 16);
                    _mm_storel_epi64(reinterpret_cast<__m128i *>(px + k), _mm_packs_epi32(h, h));
                }
                for (int k = 0; k < len; k++) {
                    const int i = ib + k;
                    const uint32_t v = px[k];
                    uint16_t &d = halves[fr + s.fcol[i]];
                    d = static_cast<uint16_t>(kKeep ? (d & keep) | (v & ~keep) : v);
                }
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

    RowShader4(const Ctx &ctx, uint32_t z) : c(ctx) {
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
    ZO_AVX2 __m256i Blend8(__m256i cs, __m256i cd) const {
        const LaneBlend &l = c.blend;
        const __m256i diff = _mm256_sub_epi16(Pick8(cs, cd, l.aS, l.aD), Pick8(cs, cd, l.bS, l.bD));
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
        const __m256i v = _mm256_add_epi16(_mm256_packs_epi32(p0, p1), Pick8(cs, cd, l.dS, l.dD));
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
    ZO_AVX2 void Tests8(__m256i a, __m256i d, __m256i &live, __m256i &rgbOnly) const {
        const __m256i ones = _mm256_set1_epi32(-1);
        live = ones;
        rgbOnly = _mm256_setzero_si256();
        if (c.ate) {
            const __m256i pass = _mm256_inserti128_si256(
                _mm256_castsi128_si256(AlphaPass4(_mm256_castsi256_si128(a))),
                AlphaPass4(_mm256_extracti128_si256(a, 1)), 1);
            if (c.afail == AlphaFail::kKeep || c.afail == AlphaFail::kZbOnly)
                live = pass;
            else if (c.afail == AlphaFail::kRgbOnly)
                rgbOnly = _mm256_xor_si256(pass, ones);
        }
        if (c.date)
            live = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_and_si256(d, Wide(abit)), Wide(datm)),
                                    live);
    }
    // Blend8 of eight pixels (their halfwords' halves lo and hi, alphas a,
    // the destination as RGBA words dw), alphas below 0x80 left unblended
    // under PABE.
    ZO_AVX2 void BlendBoth8(__m256i a, __m256i dw, __m256i &lo, __m256i &hi) const {
        const __m256i zero = _mm256_setzero_si256();
        __m256i blo = Blend8(lo, _mm256_unpacklo_epi8(dw, zero)),
                bhi = Blend8(hi, _mm256_unpackhi_epi8(dw, zero));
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
    // Row reads four); the pixels done.
    ZO_AVX2 int Row8(uint32_t frow, const uint32_t *fcol, uint32_t zrow, const uint32_t *zcol,
                     int n, const uint32_t *px) const {
        if (k16 || c.ztst == DepthTest::kNever)
            return 0;
        uint32_t *w = c.words;
        const __m256i rowv = _mm256_set1_epi32(static_cast<int>(frow)),
                      maskv = _mm256_set1_epi32(0xFFFFF), one = _mm256_set1_epi32(1);
        const __m256i zero = _mm256_setzero_si256();
        // Unsigned order as signed: both sides' top bits flipped.
        const __m256i flip = _mm256_set1_epi32(static_cast<int>(0x80000000u));
        const __m256i zmax8 = Wide(zmax), zvs = _mm256_xor_si256(Wide(zv), flip),
                      zrowv = _mm256_set1_epi32(static_cast<int>(zrow));
        const bool depth = c.ztst != DepthTest::kAlways;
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
            const __m256i d = _mm256_inserti128_si256(_mm256_castsi128_si256(two(0)), two(4), 1);
            const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(px + i));
            const __m256i a = _mm256_srli_epi32(src, 24);
            __m256i live, rgbOnly;
            Tests8(a, d, live, rgbOnly);
            if (depth) {
                const __m256i za = Addrs8(zrowv, zcol + i, maskv);
                alignas(32) uint32_t zi[8];
                _mm256_store_si256(reinterpret_cast<__m256i *>(zi), za);
                auto depth8 = [&](int k) { return static_cast<int>(w[zi[k]]); };
                const __m256i zd = _mm256_xor_si256(
                    _mm256_and_si256(_mm256_setr_epi32(depth8(0), depth8(1), depth8(2), depth8(3),
                                                       depth8(4), depth8(5), depth8(6), depth8(7)),
                                     zmax8),
                    flip);
                live = c.ztst == DepthTest::kGEqual
                           ? _mm256_andnot_si256(_mm256_cmpgt_epi32(zd, zvs), live)
                           : _mm256_and_si256(_mm256_cmpgt_epi32(zvs, zd), live);
            }
            __m256i lo = _mm256_unpacklo_epi8(src, zero), hi = _mm256_unpackhi_epi8(src, zero);
            if (c.abe)
                BlendBoth8(a, d, lo, hi);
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
            const __m256i d = _mm256_setr_epi32(h[fa[0]], h[fa[1]], h[fa[2]], h[fa[3]], h[fa[4]],
                                                h[fa[5]], h[fa[6]], h[fa[7]]);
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
                                 : Row8(frow, fcol, zrow, zcol, n, px);
        fcol += done;
        zcol += done;
        px += done;
        x0 += done;
        n -= done;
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
    // Texels apart from the pixels written (and every address inside
    // memory): a row's texels are then sampled and combined four at a time
    // before its pixels are drawn, reading nothing a pixel of the row
    // writes.
    bool rowFirst = false;
    if (kTex && tsplit && fb.on) {
        auto widen = [](int64_t *r, int64_t v) {
            r[0] = std::min(r[0], v);
            r[1] = std::max(r[1], v);
        };
        // Word (or halfword) ranges of rows and columns, then bytes.
        int64_t tr[2] = {INT64_MAX, INT64_MIN}, tc[2] = {INT64_MAX, INT64_MIN};
        int64_t fr[2] = {INT64_MAX, INT64_MIN}, fc[2] = {INT64_MAX, INT64_MIN};
        int64_t zr[2] = {INT64_MAX, INT64_MIN}, zc[2] = {INT64_MAX, INT64_MIN};
        for (int q = 0; q < rowCount; q++) {
            const int j = js[q];
            widen(tr, s.trow[j]);
            if (kBilinear)
                widen(tr, s.trow1[j]);
            widen(fr, fb.Row(static_cast<uint32_t>(y0 + j)));
            widen(zr, zb.Row(static_cast<uint32_t>(y0 + j)));
        }
        for (int i = 0; i < n; i++) {
            widen(tc, static_cast<int32_t>(s.tcol[i]));
            if (kBilinear)
                widen(tc, static_cast<int32_t>(s.tcol1[i]));
            widen(fc, static_cast<int32_t>(s.fcol[i]));
            widen(zc, static_cast<int32_t>(zb.Col(static_cast<uint32_t>(x0 + i))));
        }
        auto bytes = [](const int64_t *r, const int64_t *cc, int64_t unit, int64_t *out) {
            out[0] = (r[0] + cc[0]) * unit;
            out[1] = (r[1] + cc[1]) * unit + unit - 1;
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
    const Modulator mod = ModulatorOf(t, b.r, b.g, b.b, b.a, false);
    const bool plainTail =
        (rowFirst || (!kTex && fb.on)) && PlainTail(c) && (c.ztst == DepthTest::kAlways || zb.on);
    // Only one of the two is used; neither reads the state until then.
    std::optional<RowShader4<true>> shade16;
    std::optional<RowShader4<false>> shade32;
    if (plainTail) {
        if (fb.h16)
            shade16.emplace(c, b.z);
        else
            shade32.emplace(c, b.z);
    }
    auto tail = [&](int y, uint32_t frow, const uint32_t *px) {
        const uint32_t zrow = zb.on ? zb.Row(static_cast<uint32_t>(y)) : 0;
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
    auto texel = [&](uint32_t row, uint32_t col, int u, int v) __attribute__((always_inline)) {
        if (kHalves && tsplit)
            return Expand16(t, c.halves[(row + col) & 0x1FFFFF]);
        if (kWords && tsplit) {
            const uint32_t w = c.words[(row + col) & 0xFFFFF];
            if constexpr (kHigh != TexFmt::kNone)
                return HighTexel<kHigh>(t, w);
            else
                return kFmt == TexFmt::k24 ? Texel24(t, w) : w;
        }
        return TexelOf<kRead>(m, t, u, v);
    };
    for (int q = 0; q < rowCount; q++) {
        const int j = js[q], y = y0 + j;
        if (RowMasked(c, y))
            continue;
        const uint32_t frow = fb.on ? fb.Row(static_cast<uint32_t>(y)) : 0;
        const uint32_t r0 = s.trow[j], r1 = s.trow1[j];
        const int v0 = s.tv[j], v1 = s.tv1[j], fv = s.fv[j];
        if (!kTex && plainTail) { // one colour: no texels to wait for
            tail(y, frow, s.tmp);
            continue;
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
            if (plainTail) {
                tail(y, frow, out);
                continue;
            }
            for (i = 0; i < n; i++) {
                const uint32_t px = out[i];
                Shade(c, x0 + i, y, (frow + s.fcol[i]) & fb.mask, b.z, px & 255, (px >> 8) & 255,
                      (px >> 16) & 255, static_cast<int>(px >> 24), b.f);
            }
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

// The rows [y0, y1) (y0 >= 0) of bands index, index + n, index + 2n... of
// rows each, a run [lo, hi) of rows at a time (all of them when n is 1).
template <typename Run>
inline void ForBandRows(int rows, int n, int index, int y0, int y1, Run run) {
    if (n == 1) {
        run(y0, y1);
        return;
    }
    int band = y0 / rows;
    band += ((index - band % n) + n) % n;
    for (; band * rows < y1; band += n)
        run(std::max(band * rows, y0), std::min(band * rows + rows, y1));
}
// Those of the bands c draws.
template <typename Run> inline void ForBandRows(const Ctx &c, int y0, int y1, Run run) {
    ForBandRows(c.bandRows, c.bandN, c.bandIndex, y0, y1, run);
}

// A sprite whose texture coordinates split into columns and rows and whose
// level of detail picks one level (so not two mixed): the general path's
// coordinates (U and V stepped in fixed point, or S / Q and T / Q with Q
// the same along every row) found once a column and a row, then
// TableSpriteRows. False, drawing nothing, for other sprites.
bool TableSprite(const Ctx &c, GsSpriteScratch &s, int x0, int y0, int x1, int y1,
                 const GsVertex &a, const GsVertex &b) {
    const uint32_t tpsm = c.tex.psm;
    const bool high = HighIndexed(tpsm);
    if (c.tme && TexFmtOf(tpsm) == TexFmt::kNone && !high)
        return false;
    const int n = x1 - x0;
    s.rowCount = 0;
    ForBandRows(c, y0, y1, [&](int lo, int hi) {
        for (int y = lo; y < hi; y++)
            s.js[s.rowCount++] = y - y0;
    });
    const int32_t *js = s.js, m = s.rowCount;
    if (m == 0) // none of the bands drawn reaches it
        return true;
    float lod;
    if (c.fst) {
        const SpriteSteps st = SpriteStepsOf(a, b, x0);
        uint32_t u = static_cast<uint32_t>(st.u0);
        for (int i = 0; i < n; i++, u += static_cast<uint32_t>(st.dus))
            s.u16[i] = static_cast<int32_t>(u) >> 16;
        for (int q = 0; q < m; q++)
            s.v16[js[q]] = SpriteV(st, a, y0 + js[q]);
        lod = Lod(c, c.primQ);
    } else {
        // As DrawSprite steps them: S along the row, T a row, Q not at all.
        const Attr aa = AttrOf(a, false), ab = AttrOf(b, false);
        const double w = b.x - a.x, h = b.y - a.y;
        Attr dxa{}, dya{};
        if (w != 0) {
            dxa.s = static_cast<float>((ab.s - aa.s) * 16.0 / w);
            dxa.q = static_cast<float>((ab.q - aa.q) * 16.0 / w);
        }
        if (h != 0)
            dya.t = static_cast<float>((ab.t - aa.t) * 16.0 / h);
        if (dxa.q != 0.0f)
            return false;
        // S from the scissor's first column, stepped to x0 where the columns
        // drawn start later.
        const int first = std::max(CeilDiv16(std::min(a.x, b.x)), c.sx0);
        Attr at = ab;
        at.s = aa.s + dxa.s * static_cast<float>(first * 16 - a.x) / 16.0f;
        at.q = aa.q + dxa.q * static_cast<float>(first * 16 - a.x) / 16.0f;
        for (int x = first; x < x0; x++)
            at.s += dxa.s;
        lod = Lod(c, at.q);
        if (c.tme) {
            Attr px = at;
            for (int i = 0; i < n; i++) {
                int u16, v16;
                TexCoord(c, px, u16, v16);
                s.u16[i] = u16;
                px.s += dxa.s;
            }
            for (int q = 0; q < m; q++) {
                const int j = js[q];
                px = at;
                px.t = aa.t + dya.t * static_cast<float>((y0 + j) * 16 - a.y) / 16.0f;
                int u16, v16;
                TexCoord(c, px, u16, v16);
                s.v16[j] = v16;
            }
        }
    }
    if (!c.tme) {
        TableSpriteRows<TexFmt::kNone, false>(c, s, x0, y0, x1, b, 0);
        return true;
    }
    // SampleLod's choice of level and filter.
    int level = 0;
    bool linear;
    if (lod <= 0.0f || c.mxl == 0 || !Mipmapped(c.mmin)) {
        linear = lod <= 0.0f ? c.mmag == TexMag::kLinear : LinearTexels(c.mmin);
    } else {
        linear = LinearTexels(c.mmin);
        if (NearestLevel(c.mmin)) {
            level = std::min(static_cast<int>(lod + 0.5f), c.mxl);
        } else {
            level = std::min(static_cast<int>(lod), c.mxl);
            if (level != c.mxl)
                return false;
        }
    }
    if (high)
        return WithHighTexFmt(tpsm, [&](auto fmt) {
            constexpr TexFmt kHigh = decltype(fmt)::value;
            linear ? TableSpriteRows<TexFmt::k32, true, kHigh>(c, s, x0, y0, x1, b, level)
                   : TableSpriteRows<TexFmt::k32, false, kHigh>(c, s, x0, y0, x1, b, level);
        });
    return WithTexFmt(tpsm, [&](auto fmt) {
        constexpr TexFmt kFmt = decltype(fmt)::value;
        linear ? TableSpriteRows<kFmt, true>(c, s, x0, y0, x1, b, level)
               : TableSpriteRows<kFmt, false>(c, s, x0, y0, x1, b, level);
    });
}

// Textured depth-tested spans four pixels at a time, for states whose
// texture, frame and depth buffer lie apart (then the order of reads and
// writes between pixels does not matter). Every value is the per-pixel
// span's: the interpolants step one pixel at a time as there, and each
// vector operation is, lane by lane, the scalar one.

// The byte range [lo, hi) of the pages a buffer's pixels in [xmin, xmax] x
// [ymin, ymax] may use, false when it could reach past memory. Pages hold
// 8 KB in every format; pw x ph pixels a page.
bool PageRange(uint32_t bp, uint32_t bw, int pw, int ph, int xmin, int xmax, int ymin, int ymax,
               int64_t out[2]) {
    const int64_t base = static_cast<int64_t>(bp) * kGsBlockBytes;
    out[0] = base + (xmin / pw + static_cast<int64_t>(ymin / ph) * bw) * kGsPageBytes;
    out[1] = base + (xmax / pw + static_cast<int64_t>(ymax / ph) * bw + 1) * kGsPageBytes;
    return out[1] <= kGsMemSize;
}
// The largest texel coordinate a wrap mode gives.
int WrapMax(TexWrap mode, int size, int mn, int mx) {
    switch (mode) {
    case TexWrap::kRepeat:
    case TexWrap::kClamp:
        return size - 1;
    case TexWrap::kRegionClamp:
        return mx;
    default:
        return mn | mx;
    }
}
bool Apart(const int64_t *p, const int64_t *q) {
    return p[1] <= q[0] || q[1] <= p[0];
}
// The frame and depth buffers' ranges over the scissor (32-bit formats).
bool BufferRanges(const Ctx &c, int64_t fr[2], int64_t zr[2]) {
    return PageRange(c.fbp, c.fbw, 64, 32, c.sx0, c.sx1, c.sy0, c.sy1, fr) &&
           PageRange(c.zbp, c.fbw, 64, 32, c.sx0, c.sx1, c.sy0, c.sy1, zr);
}
// A texture's page in texels. Only the 8 and 4-bit layouts have 128-wide
// pages (two buffer widths each); the indexed formats kept in the high bits
// of 32-bit words are stored in the 32-bit layout.
struct TexPages {
    int pw, ph;
    bool wide;
};
TexPages TexPagesOf(uint32_t p) {
    if (p == psm::kT8)
        return {128, 64, true};
    if (p == psm::kT4)
        return {128, 128, true};
    return {64, GsPsmBits(p) == 16 ? 64 : 32, false};
}
// Texture, frame and depth buffer apart over the scissor (32-bit frame and
// depth, level 0 of the texture).
__attribute__((noinline)) bool TextureApart(const Ctx &c) {
    const Tex &t = c.tex;
    const TexPages g = TexPagesOf(t.psm);
    int64_t tr[2], fr[2], zr[2];
    const uint32_t tbw = g.wide ? GsMemory::PagesAcross8(t.tbw) : t.tbw;
    return PageRange(t.tbp, tbw, g.pw, g.ph, 0, WrapMax(t.wms, t.w, t.minu, t.maxu), 0,
                     WrapMax(t.wmt, t.h, t.minv, t.maxv), tr) &&
           BufferRanges(c, fr, zr) && Apart(tr, fr) && (!c.zwrite || Apart(tr, zr)) &&
           Apart(fr, zr);
}

// Every level a primitive may sample apart from the frame and depth
// buffer over the scissor (32-bit frame and depth; the 32 and 24-bit
// texture tables as Texels32x4 reads them).
__attribute__((noinline)) bool LevelsApart(const Ctx &c) {
    if (!c.tme || c.f16 || c.z16 ||
        (TexFmtOf(c.tex.psm) == TexFmt::kNone && !HighIndexed(c.tex.psm)) ||
        (GsPsmBits(c.tex.psm) >= 24 && !Bits32(c.tex.tbl)))
        return false;
    int64_t fr[2], zr[2];
    if (!BufferRanges(c, fr, zr) || !Apart(fr, zr))
        return false;
    const TexPages g = TexPagesOf(c.tex.psm);
    const int last = Mipmapped(c.mmin) ? c.mxl : 0;
    for (int n = 0; n <= last; n++) {
        const Tex &t = c.lv[n];
        const uint32_t tbw = g.wide ? GsMemory::PagesAcross8(t.tbw) : t.tbw;
        int64_t tr[2];
        if (!PageRange(t.tbp, tbw, g.pw, g.ph, 0, WrapMax(t.wms, t.w, t.minu, t.maxu), 0,
                       WrapMax(t.wmt, t.h, t.minv, t.maxv), tr) ||
            !Apart(tr, fr) || (c.zwrite && !Apart(tr, zr)))
            return false;
    }
    return true;
}

LaneBlend LaneBlendOf(const Ctx &c) {
    auto sel = [](BlendColour b, BlendColour want) {
        return _mm_set1_epi16(static_cast<int16_t>(b == want ? -1 : 0));
    };
    LaneBlend l;
    l.aS = sel(c.ba, BlendColour::kSource);
    l.aD = sel(c.ba, BlendColour::kDest);
    l.bS = sel(c.bb, BlendColour::kSource);
    l.bD = sel(c.bb, BlendColour::kDest);
    l.dS = sel(c.bd, BlendColour::kSource);
    l.dD = sel(c.bd, BlendColour::kDest);
    l.fix = _mm_set1_epi16(static_cast<int16_t>(c.bfix));
    return l;
}

LaneCombine LaneCombineOf(const Ctx &c) {
    const Tex &t = c.tex;
    const bool mod = t.tfx == TexFunction::kModulate, decal = t.tfx == TexFunction::kDecal;
    const bool high = t.tfx == TexFunction::kHighlight;
    const int16_t rgbC = decal ? 0 : -1, rgbK = decal ? 128 : 0, rgbA = mod || decal ? 0 : -1;
    const int16_t aC = t.tcc && mod ? -1 : 0, aK = t.tcc && !mod ? 128 : 0;
    const int16_t aA = !t.tcc || high ? -1 : 0;
    LaneCombine l;
    l.mulC = _mm_setr_epi16(rgbC, rgbC, rgbC, aC, rgbC, rgbC, rgbC, aC);
    l.mulK = _mm_setr_epi16(rgbK, rgbK, rgbK, aK, rgbK, rgbK, rgbK, aK);
    l.addA = _mm_setr_epi16(rgbA, rgbA, rgbA, aA, rgbA, rgbA, rgbA, aA);
    const auto r = static_cast<int16_t>(c.fogr), g = static_cast<int16_t>(c.fogg),
               b = static_cast<int16_t>(c.fogb);
    l.fog = _mm_setr_epi16(r, g, b, 0, r, g, b, 0);
    l.fogMask = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    l.fba = _mm_set1_epi32(c.fba ? static_cast<int>(0x80000000u) : 0);
    return l;
}

// A triangle edge in 1/16 pixel from (ax, ay), with the top-left bias.
struct TriEdge {
    int32_t dx, dy, ax, ay, bias; // 32 bits: a 64-bit field built of halves stalls its load
    double inv;                   // 1 / (16 |dy|)
};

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
// Those rows (flat, Gouraud; S / Q as S * rq not taken) for 32 and 24-bit
// texels, or none.
template <TexFmt kFmt> void PickFilteredSpans(const Ctx &c, SpanFn out[4]) {
    auto pick = [out](auto test) {
        constexpr DepthTest kTest = decltype(test)::value;
        out[0] = out[2] = FilteredBatch<false, kFmt, kTest>;
        out[1] = out[3] = FilteredBatch<true, kFmt, kTest>;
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
void PickFilteredSpans(const Ctx &c, SpanFn out[4]) {
    if (!Bits32(kGsSwizzle.ct32) || !Bits32(c.ftbl) || !Bits32(c.ztbl) || !LevelsApart(c))
        return;
    if (TexFmtOf(c.tex.psm) == TexFmt::k32)
        PickFilteredSpans<TexFmt::k32>(c, out);
    else if (TexFmtOf(c.tex.psm) == TexFmt::k24)
        PickFilteredSpans<TexFmt::k24>(c, out);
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
void PickShadeSpans(const Ctx &c, SpanFn out[4]) {
    out[0] = out[1] = out[2] = out[3] = nullptr;
    auto pick = [&](auto fmt) {
        constexpr TexFmt kFmt = decltype(fmt)::value;
        c.fge ? PickShadeSpansOf<kFmt, true>(out) : PickShadeSpansOf<kFmt, false>(out);
    };
    if (!c.tme)
        pick(std::integral_constant<TexFmt, TexFmt::kNone>());
    else if (!WithTexFmt(c.tex.psm, pick))
        WithHighTexFmt(c.tex.psm, pick);
}

// An alpha test that changes nothing: failing pixels would still write all
// that passing ones do.
bool AlphaTestInert(const Ctx &c) {
    return !c.ate || c.atst == AlphaTest::kAlways || (c.afail == AlphaFail::kFbOnly && !c.zwrite);
}

// The specialised triangle rows (flat, Gouraud; then the same with S / Q
// as S * rq) of a decoded state, or none (wide: eight-lane groups allowed).
void PickSpans(const Ctx &c, SpanFn out[4], bool wide) {
    out[0] = out[1] = out[2] = out[3] = nullptr;
    // Blending is done by the textured groups (GroupStores), without PABE,
    // and without FBA, whose bit they set in the alpha the blend reads.
    if (!AlphaTestInert(c) || c.date || (c.abe && (c.pabe || c.fba || !c.tme)) || c.dither ||
        c.f16 || c.f24 || c.z16 || c.ztst == DepthTest::kNever || !Split32(c.ftbl) ||
        !Split32(c.ztbl))
        return;
    if (!c.tme) {
        PickPlainSpans(c, out);
        return;
    }
    if (!NearestLevel0(c)) {
        PickFilteredSpans(c, out);
        return;
    }
    const bool lanes = Bits32(kGsSwizzle.ct32) && Bits32(c.ftbl) && Bits32(c.ztbl) &&
                       TextureApart(c) && (GsPsmBits(c.tex.psm) < 24 || Bits32(c.tex.tbl));
    const Groups groups = !lanes ? Groups::kRows : wide ? Groups::kEight : Groups::kFour;
    const bool high = c.tex.psm == psm::kT8h; // only in groups
    if ((c.abe || high) && !lanes)
        return;
    if (high)
        PickTexturedSpans<TexFmt::k8h>(c, groups, out);
    else
        WithTexFmt(c.tex.psm,
                   [&](auto fmt) { PickTexturedSpans<decltype(fmt)::value>(c, groups, out); });
}

// Sprites that none of the routines DrawSprite tries before TableSprite
// takes: drawn in every band of c at once, each column's values found once.
bool TableSpriteInBands(const Ctx &c) {
    if (c.tme)
        return !(c.fst && NearestLevel0(c));
    return c.fge || c.date || c.dither || c.scanmsk >= ScanMask::kEven || c.abe ||
           (c.ztst != DepthTest::kNever && c.ztst != DepthTest::kAlways);
}
// Such a sprite in the bands of c; false, drawing nothing, where TableSprite
// does not take it.
bool DrawSpriteInBands(const Ctx &c, const GsPrimitive &p, GsSpriteScratch &s) {
    const GsVertex &a = p.v[0], &b = p.v[1];
    int x0 = CeilDiv16(std::min(a.x, b.x)), x1 = CeilDiv16(std::max(a.x, b.x));
    int y0 = CeilDiv16(std::min(a.y, b.y)), y1 = CeilDiv16(std::max(a.y, b.y));
    x0 = std::max({x0, c.sx0, c.cx0});
    x1 = std::min({x1, c.sx1 + 1, c.cx1 + 1});
    y0 = std::max(y0, c.sy0);
    y1 = std::min(y1, c.sy1 + 1);
    if (x0 >= x1 || y0 >= y1)
        return true;
    return TableSprite(c, s, x0, y0, x1, y1, a, b);
}

void DrawSprite(const Ctx &c, const GsPrimitive &p, GsSpriteScratch *fast) {
    const GsVertex &a = p.v[0], &b = p.v[1];
    const int32_t xl = std::min(a.x, b.x), xr = std::max(a.x, b.x);
    const int32_t yt = std::min(a.y, b.y), yb = std::max(a.y, b.y);
    int x0 = CeilDiv16(xl), x1 = CeilDiv16(xr); // [x0, x1)
    int y0 = CeilDiv16(yt), y1 = CeilDiv16(yb);
    x0 = std::max(x0, c.sx0);
    x1 = std::min(x1, c.sx1 + 1);
    y0 = std::max(y0, c.sy0);
    y1 = std::min(y1, c.sy1 + 1);
    // The columns drawn: the specialised routines give a column the same
    // values whichever column they start from (fixed-point steps, S stepped
    // from the scissor's first column), the loops below step from that one.
    const int cx0 = std::max(x0, c.cx0), cx1 = std::min(x1, c.cx1 + 1);
    if (cx0 >= cx1 || y0 >= y1)
        return;
    if (fast && (FastSprite(c, cx0, y0, cx1, y1, b) ||
                 SplitTexturedSprite(c, *fast, cx0, y0, cx1, y1, a, b) ||
                 FastTexturedSprite(c, *fast, cx0, y0, cx1, y1, a, b) ||
                 TableSprite(c, *fast, cx0, y0, cx1, y1, a, b)))
        return;
    if (c.fst) { // U and V step in the fixed point the specialised routines use
        const SpriteSteps st = SpriteStepsOf(a, b, x0);
        const float lod = Lod(c, c.primQ);
        for (int y = y0; y < y1; y++) {
            if (RowMasked(c, y))
                continue;
            const int v16 = SpriteV(st, a, y);
            // Steps modulo 2^32: cx0 - x0 of them at once are the same.
            uint32_t u = static_cast<uint32_t>(st.u0) +
                         static_cast<uint32_t>(cx0 - x0) * static_cast<uint32_t>(st.dus);
            for (int x = cx0; x < cx1; x++, u += static_cast<uint32_t>(st.dus))
                Plot(c, x, y, b.z, b.r, b.g, b.b, b.a, b.f, static_cast<int32_t>(u) >> 16, v16,
                     lod);
        }
        return;
    }
    // Texture coordinates run from the first vertex to the second.
    const Attr aa = AttrOf(a, c.fst), ab = AttrOf(b, c.fst);
    const double w = b.x - a.x, h = b.y - a.y;
    Attr dxa{}, dya{};
    if (w != 0) {
        dxa.s = static_cast<float>((ab.s - aa.s) * 16.0 / w);
        dxa.q = static_cast<float>((ab.q - aa.q) * 16.0 / w);
    }
    if (h != 0) {
        dya.t = static_cast<float>((ab.t - aa.t) * 16.0 / h);
    }
    const Flat flat{true, b.r, b.g, b.b, b.a};
    // Depth and fog are the second vertex's; S and Q start alike on every row.
    Attr at = ab;
    at.s = aa.s + dxa.s * static_cast<float>(x0 * 16 - a.x) / 16.0f;
    at.q = aa.q + dxa.q * static_cast<float>(x0 * 16 - a.x) / 16.0f;
    for (int y = y0; y < y1; y++) {
        if (RowMasked(c, y))
            continue;
        at.t = aa.t + dya.t * static_cast<float>(y * 16 - a.y) / 16.0f;
        Attr from = at;
        int lo = x0, hi = x1 - 1;
        if (InColumns(c, lo, hi, from, dxa))
            Span(c, y, lo, hi, from, dxa, flat);
    }
}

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
// x20 y10): depth in double, the first n float channels (0, 4 or 8) two at
// a time in the scalar arithmetic (float differences, double products), the
// rest 0.
__attribute__((always_inline)) inline void Gradients(const Attr &a0, const Attr &a1, const Attr &a2,
                                                     double x10, double y10, double x20, double y20,
                                                     double inv, int n, Attr &dx, Attr &dy) {
    const double z1 = a1.z - a0.z, z2 = a2.z - a0.z;
    dx.z = (z1 * y20 - z2 * y10) * inv;
    dy.z = (z2 * x10 - z1 * x20) * inv;
    const __m128d vx10 = _mm_set1_pd(x10), vy10 = _mm_set1_pd(y10), vx20 = _mm_set1_pd(x20),
                  vy20 = _mm_set1_pd(y20), vinv = _mm_set1_pd(inv);
    float *ox = &dx.r, *oy = &dy.r;
    const float *p0 = &a0.r, *p1 = &a1.r, *p2 = &a2.r;
    for (int i = 0; i < 8; i += 4) {
        if (i >= n) {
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
    auto store = [](int32_t *out, __m128i v) {
        _mm_store_si128(reinterpret_cast<__m128i *>(out), v);
    };
    store(rows.nq, _mm_or_si128(_mm_andnot_si128(none, nq),
                                _mm_and_si128(none, _mm_set1_epi32(-INT32_MAX))));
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
    // Plane gradients of the interpolants, per pixel; the untextured
    // specialised spans without fog step depth and, Gouraud shaded, the
    // colour only.
    constexpr bool rest = kRest;
    const Attr a0 = AttrOf(v0, c.fst, rest), a1 = AttrOf(v1, c.fst, rest),
               a2 = AttrOf(v2, c.fst, rest);
    const GsVertex &last = p.v[p.count - 1];
    Flat flat{!gsf::kPrimIip.Get(p.env.prim) || OneColour(last, v0, v1, v2), last.r, last.g, last.b,
              last.a};
    const int used = rest ? 8 : (flat.on ? 0 : 4);
    Attr gx, gy;
    Gradients(a0, a1, a2, ex[0] / 16.0, ey[0] / 16.0, -ex[2] / 16.0, -ey[2] / 16.0, inv, used, gx,
              gy);
    flat.rq = kRest ? AffineRq(c, v0, v1, v2) : 0.0f;
    SpanBands(c, rows, spans[(flat.on ? 0 : 1) + (flat.rq != 0.0f ? 2 : 0)], a0, gx, gy, flat);
    return true;
}

// The set-up built for the base instruction set and for AVX2 (the same
// arithmetic in three-operand instructions, so fewer register copies; no
// fused multiply-adds), the latter where the machine has it.
using TriSetupFn = bool (*)(const Ctx &, const GsPrimitive &, const GsVertex &, const GsVertex &,
                            const GsVertex &, const SpanFn *);
template <bool kRest>
bool SpanTriangleBase(const Ctx &c, const GsPrimitive &p, const GsVertex &v0, const GsVertex &v1,
                      const GsVertex &v2, const SpanFn *spans) {
    return SpanTriangleOf<kRest>(c, p, v0, v1, v2, spans);
}
template <bool kRest>
ZO_AVX2 bool SpanTriangleAvx2(const Ctx &c, const GsPrimitive &p, const GsVertex &v0,
                              const GsVertex &v1, const GsVertex &v2, const SpanFn *spans) {
    return SpanTriangleOf<kRest>(c, p, v0, v1, v2, spans);
}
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
    Gradients(a0, a1, a2, x10, y10, x20, y20, 1.0 / (x10 * y20 - x20 * y10), 8, dx, dy);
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

bool InScissor(const Ctx &c, int x, int y) {
    return x >= std::max(c.sx0, c.cx0) && x <= std::min(c.sx1, c.cx1) && y >= c.sy0 && y <= c.sy1 &&
           !RowMasked(c, y);
}

int Round16(int32_t v) {
    return static_cast<int>(FloorDiv(static_cast<int64_t>(v) + 8, 16));
}

void Fragment(const Ctx &c, int x, int y, const Attr &at, const Flat &flat) {
    if (!InScissor(c, x, y))
        return;
    int u16, v16;
    TexCoord(c, at, u16, v16);
    if (flat.on)
        Plot(c, x, y, ToDepth(at.z), flat.r, flat.g, flat.b, flat.a, ToColour(at.f), u16, v16,
             Lod(c, c.fst ? c.primQ : at.q));
    else
        Plot(c, x, y, ToDepth(at.z), ToColour(at.r), ToColour(at.g), ToColour(at.b), ToColour(at.a),
             ToColour(at.f), u16, v16, Lod(c, c.fst ? c.primQ : at.q));
}

// Lines step along the major axis, one pixel per step, leaving out the end
// pixel so that strips draw their shared vertices once.
void DrawLine(const Ctx &c, const GsPrimitive &p) {
    const GsVertex &a = p.v[0], &b = p.v[1];
    const Attr aa = AttrOf(a, c.fst), ab = AttrOf(b, c.fst);
    const Flat flat{!gsf::kPrimIip.Get(p.env.prim), b.r, b.g, b.b, b.a};
    const int ax = Round16(a.x), ay = Round16(a.y), bx = Round16(b.x), by = Round16(b.y);
    const int n = std::max(std::abs(bx - ax), std::abs(by - ay));
    if (n == 0)
        return;
    for (int i = 0; i < n; i++) {
        const double k = static_cast<double>(i) / n;
        const int x = ax + static_cast<int>(std::lround((bx - ax) * k));
        const int y = ay + static_cast<int>(std::lround((by - ay) * k));
        Fragment(c, x, y, Lerp(aa, ab, k), flat);
    }
}

// A primitive within the rows c.sy0 to c.sy1, triangles through the
// general pipeline (fast: the sprites' specialised routines).
void DrawRows(const Ctx &c, const GsPrimitive &p, GsSpriteScratch *fast) {
    switch (p.type) {
    case GsPrimType::kPoint: {
        const Attr at = AttrOf(p.v[0], c.fst);
        const Flat flat{false, 0, 0, 0, 0};
        Fragment(c, Round16(p.v[0].x), Round16(p.v[0].y), at, flat);
        break;
    }
    case GsPrimType::kLine:
    case GsPrimType::kLineStrip:
        DrawLine(c, p);
        break;
    case GsPrimType::kTriangle:
    case GsPrimType::kTriStrip:
    case GsPrimType::kTriFan:
        DrawTriangle(c, p, p.v[0], p.v[1], p.v[2]);
        break;
    case GsPrimType::kSprite:
        DrawSprite(c, p, fast);
        break;
    default:
        break;
    }
}

} // namespace
} // namespace raster

// Lines of its own: the rasterisers of the threads are made together, and
// each writes its state at every primitive.
struct alignas(64) GsRasterState {
    bool valid = false;
    GsDrawEnv env{};
    raster::Ctx c;
    raster::SpanFn spans[4];
    bool baseOnly = false;
    raster::TriSetupFn setup = nullptr; // with the spans
    GsSpriteScratch scratch;
    int sy0 = 0, sy1 = 0; // the scissor's rows as decoded, before the band narrows them
};

GsRasterizer::GsRasterizer() : state_(std::make_unique<GsRasterState>()) {}

void GsRasterizer::SetBaseInstructions(bool on) {
    state_->baseOnly = on;
    state_->valid = false; // the set-up and spans are picked again
}
GsRasterizer::~GsRasterizer() = default;

void GsReportUnmodelled(const GsDrawEnv &env, GsUnmodelled &done) {
    // Primitives with these values are all drawn alike; each is reported once.
    if (gsf::kPrimTme.Get(env.prim) && gsf::kTex1Mtba.Get(env.tex1) && !done.mtba) {
        done.mtba = true;
        Log(raster::kLog, LogKind::kNotModelled, "automatic mipmap bases (MIPTBP1 is used)");
    }
    if (gsf::kPrimAa1.Get(env.prim) && !done.aa) {
        done.aa = true;
        Log(raster::kLog, LogKind::kNotModelled, "antialiased edges (drawn without)");
    }
}

namespace {
bool SameEnv(const GsDrawEnv &a, const GsDrawEnv &b) {
    return a.clut == b.clut && std::memcmp(&a, &b, offsetof(GsDrawEnv, clut)) == 0;
}
} // namespace

void GsRasterizer::Draw(const GsPrimitive &p) {
    using namespace raster;
    GsRasterState &s = *state_;
    Ctx &c = s.c;
    // The state is decoded again only when a register it depends on changed.
    if (reference_ || !s.valid || c.mem != mem_ ||
        ((p.env.serial == 0 || p.env.serial != s.env.serial) && !SameEnv(s.env, p.env))) {
        Decode(c, mem_, p.env);
        c.avx2 = HasAvx2() && !s.baseOnly;
        PickSpans(c, s.spans, c.avx2);
        c.levelsApart = false;
        if (!s.spans[0]) {
            PickShadeSpans(c, s.spans);
            c.levelsApart = LevelsApart(c);
        }
        s.setup = TriSetupOf(s.baseOnly, c.tme || c.fge);
        s.env = p.env;
        s.valid = true;
        s.sy0 = c.sy0;
        s.sy1 = c.sy1;
        if (!quiet_)
            GsReportUnmodelled(p.env, reported_);
    }
    s.env.serial = p.env.serial;
    // The rows and bands only narrow the rows drawn: every choice made from
    // the scissor at decoding stays the whole screen's.
    const int lo = std::max(s.sy0, rowLo_), hi = std::min(s.sy1, rowHi_);
    const bool fast = !reference_;
    c.cx0 = colLo_;
    c.cx1 = colHi_;
    if (std::max(c.sx0, c.cx0) > std::min(c.sx1, c.cx1))
        return;
    c.primQ = p.v[p.count ? p.count - 1 : 0].q;
    c.sy0 = lo;
    c.sy1 = hi;
    c.bandN = 1;
    const bool triangle = GsIsTriangle(p.type);
    // The specialised spans (flat, Gouraud) with exact edge stepping where
    // the state has them and the coordinates allow, set up once for every
    // band.
    if (triangle && fast && s.spans[0]) {
        c.bandRows = bandRows_;
        c.bandN = bandN_;
        c.bandIndex = bandIndex_;
        const bool done = s.setup(c, p, p.v[0], p.v[1], p.v[2], s.spans);
        c.bandN = 1;
        if (done)
            return;
    }
    if (bandN_ == 1) {
        DrawRows(c, p, fast ? &s.scratch : nullptr);
        return;
    }
    if (p.type == GsPrimType::kSprite && fast && TableSpriteInBands(c)) {
        c.bandRows = bandRows_;
        c.bandN = bandN_;
        c.bandIndex = bandIndex_;
        const bool done = DrawSpriteInBands(c, p, s.scratch);
        c.bandN = 1;
        if (done)
            return;
    }
    // Every band alone, within the rows the vertices reach.
    int32_t ymin = p.v[0].y, ymax = p.v[0].y;
    for (uint32_t i = 1; i < std::min<uint32_t>(p.count, 3); i++) {
        ymin = std::min(ymin, p.v[i].y);
        ymax = std::max(ymax, p.v[i].y);
    }
    const int yl = std::max(lo, (ymin >> 4) - 1), yh = std::min(hi, (ymax >> 4) + 1);
    if (yl > yh)
        return;
    ForBandRows(bandRows_, bandN_, bandIndex_, yl, yh + 1, [&](int from, int to) {
        c.sy0 = from;
        c.sy1 = to - 1;
        DrawRows(c, p, fast ? &s.scratch : nullptr);
    });
}

} // namespace hw
