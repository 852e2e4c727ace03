// The choice of a decoded state's triangle rows: the specialised ones, the
// filtered and mipmapped textures' four pixels at a time, or the general
// rows with the texel format fixed (built in sources of their own).
#include "platform/gs/gs_raster_spans.h"

namespace hw::raster {

namespace {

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

} // namespace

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

namespace {

void PickFilteredSpans(const Ctx &c, SpanFn out[4], bool wide) {
    if (!Bits32(kGsSwizzle.ct32) || !Bits32(c.ftbl) || !Bits32(c.ztbl) || !LevelsApart(c))
        return;
    if (TexFmtOf(c.tex.psm) == TexFmt::k32)
        wide ? PickWideFilteredSpansFor<TexFmt::k32>(c, out)
             : PickFilteredSpansFor<TexFmt::k32>(c, out);
    else if (TexFmtOf(c.tex.psm) == TexFmt::k24)
        wide ? PickWideFilteredSpansFor<TexFmt::k24>(c, out)
             : PickFilteredSpansFor<TexFmt::k24>(c, out);
}

} // namespace

void PickShadeSpans(const Ctx &c, SpanFn out[4]) {
    out[0] = out[1] = out[2] = out[3] = nullptr;
    auto pick = [&](auto fmt) {
        constexpr TexFmt kFmt = decltype(fmt)::value;
        PickShadeSpansFor<kFmt>(c.fge, out);
    };
    if (!c.tme)
        pick(std::integral_constant<TexFmt, TexFmt::kNone>());
    else if (!WithTexFmt(c.tex.psm, pick))
        WithHighTexFmt(c.tex.psm, pick);
}

namespace {

// An alpha test that changes nothing: failing pixels would still write all
// that passing ones do.
bool AlphaTestInert(const Ctx &c) {
    return !c.ate || c.atst == AlphaTest::kAlways || (c.afail == AlphaFail::kFbOnly && !c.zwrite);
}

} // namespace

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
        PickFilteredSpans(c, out, wide);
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

} // namespace hw::raster
