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
// common states. Such sprites handed over together side by side on the
// same rows (a screen pass's strips) are drawn as one, its rows across
// them all, where the order of their pixels cannot matter.
//
// The rasteriser is built in sources by primitive kind, so that they
// compile side by side: this one decodes the state, draws points and lines
// and hands the rest on; the sprites (gs_raster_sprite*), the triangles'
// set-up (gs_raster_tri) and the choice of their rows (gs_raster_spans)
// have sources of their own, and the rows' many instantiations are built by
// texel format (and depth test) in gs_raster_plain, gs_raster_tex*,
// gs_raster_shade* and gs_raster_filtered*. What they share is in
// gs_raster_local.h and gs_raster_pipe.h; every call between them is made
// once a primitive or a state, never a pixel.
#include "platform/gs/gs_raster.h"

#include "platform/core/log.h"
#include "platform/gs/gs_raster_pipe.h"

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

bool Bits32(const uint16_t *tbl) {
    static const bool ct32 = BitsOf32(kGsSwizzle.ct32), z32 = BitsOf32(kGsSwizzle.z32);
    return (tbl == kGsSwizzle.ct32 && ct32) || (tbl == kGsSwizzle.z32 && z32);
}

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

// The state is decoded again only when a register it depends on changed.
inline __attribute__((always_inline)) void GsRasterizer::DecodeFor(const GsPrimitive &p) {
    using namespace raster;
    GsRasterState &s = *state_;
    Ctx &c = s.c;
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
}

void GsRasterizer::Draw(const GsPrimitive &p) {
    using namespace raster;
    GsRasterState &s = *state_;
    Ctx &c = s.c;
    DecodeFor(p);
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
        c.bandLayout = bandLayout_;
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
        c.bandLayout = bandLayout_;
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
    auto band = [&](int from, int to) {
        c.sy0 = from;
        c.sy1 = to - 1;
        DrawRows(c, p, fast ? &s.scratch : nullptr);
    };
    if (bandLayout_)
        ForBandRows(*bandLayout_, bandN_, bandIndex_, yl, yh + 1, band);
    else
        ForBandRows(bandRows_, bandN_, bandIndex_, yl, yh + 1, band);
}

void GsRasterizer::DrawSprites(const GsPrimitive *prims, int n) {
    for (int i = 0; i < n;) {
        // Runs only where each strip would take the table sprites' rows.
        const int done = reference_ || n - i < 2 ? 0 : DrawSpriteRun(prims + i, n - i);
        if (done > 0) {
            i += done;
            continue;
        }
        // A run that must go strip by strip is not tried again at each.
        for (int k = std::max(-done, 1); k > 0; k--)
            Draw(prims[i++]);
    }
}

// The strips from the first drawn as one: DrawSpriteStrips's count.
int GsRasterizer::DrawSpriteRun(const GsPrimitive *prims, int n) {
    using namespace raster;
    const GsPrimitive &p = prims[0];
    if (p.type != GsPrimType::kSprite)
        return 0;
    GsRasterState &s = *state_;
    Ctx &c = s.c;
    // Strips of the same state, one after another (the register side gives
    // a packet's sprites one serial; others are compared).
    int m = 1;
    while (m < n && prims[m].type == GsPrimType::kSprite &&
           ((p.env.serial != 0 && prims[m].env.serial == p.env.serial) ||
            SameEnv(p.env, prims[m].env)))
        m++;
    DecodeFor(p);
    if (!TableSpriteTakes(c))
        return -m;
    c.cx0 = colLo_;
    c.cx1 = colHi_;
    if (std::max(c.sx0, c.cx0) > std::min(c.sx1, c.cx1))
        return -m;
    c.primQ = p.v[1].q;
    c.sy0 = std::max(s.sy0, rowLo_);
    c.sy1 = std::min(s.sy1, rowHi_);
    // The rows of the bands drawn, as DrawSpriteInBands takes them.
    c.bandRows = bandRows_;
    c.bandN = bandN_;
    c.bandIndex = bandIndex_;
    c.bandLayout = bandLayout_;
    const int done = DrawSpriteStrips(c, prims, m, s.scratch);
    c.bandN = 1;
    return done;
}

} // namespace hw
