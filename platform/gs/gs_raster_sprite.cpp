// Sprites: the flat fill, the textured sprites by blocks and quads and
// their rows, and the general loop for the rest.
#include "platform/gs/gs_raster_pipe.h"

namespace hw::raster {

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

} // namespace

// Sprites that none of the routines DrawSprite tries before TableSprite
// takes: drawn in every band of c at once, each column's values found once.
bool TableSpriteInBands(const Ctx &c) {
    if (c.tme)
        return !(c.fst && NearestLevel0(c));
    return c.fge || c.date || c.dither || c.scanmsk >= ScanMask::kEven || c.abe ||
           (c.ztst != DepthTest::kNever && c.ztst != DepthTest::kAlways);
}
// Sprites of the states DrawSprite leaves to TableSprite: those above, and
// UV sprites of nearest texels of level 0 whose state FastTexturedSprite
// refuses (and with it SplitTexturedSprite, which takes fewer).
bool TableSpriteTakes(const Ctx &c) {
    if (TableSpriteInBands(c))
        return true;
    return c.tme && c.fst && NearestLevel0(c) &&
           (c.fge || c.date || c.scanmsk >= ScanMask::kEven || c.ztst != DepthTest::kAlways ||
            (c.abe && !c.pabe) || (c.ate && c.afail != AlphaFail::kKeep));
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

} // namespace hw::raster
