// Sprites whose texture coordinates split into columns and rows: their
// texels found from tables, the rest of the pipeline four pixels at a time
// for the common states (the textured rows by texel format in sources of
// their own).
#include "platform/gs/gs_raster_sprite_table.h"

#include <bit>
#include <cstring>

namespace hw::raster {

namespace {

// The general path's U of the columns [x0, x1) of a sprite, into u16 (U
// stepped in fixed point, or S / Q with Q the same along every row), and
// the level of detail; false where Q changes along the row.
bool TableColumns(const Ctx &c, int x0, int x1, const GsVertex &a, const GsVertex &b, int32_t *u16,
                  float &lod) {
    const int n = x1 - x0;
    if (c.fst) {
        const SpriteSteps st = SpriteStepsOf(a, b, x0);
        uint32_t u = static_cast<uint32_t>(st.u0);
        for (int i = 0; i < n; i++, u += static_cast<uint32_t>(st.dus))
            u16[i] = static_cast<int32_t>(u) >> 16;
        lod = Lod(c, c.primQ);
        return true;
    }
    // As DrawSprite steps them: S along the row, Q not at all.
    const Attr aa = AttrOf(a, false), ab = AttrOf(b, false);
    const double w = b.x - a.x;
    Attr dxa{};
    if (w != 0) {
        dxa.s = static_cast<float>((ab.s - aa.s) * 16.0 / w);
        dxa.q = static_cast<float>((ab.q - aa.q) * 16.0 / w);
    }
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
            int u, v;
            TexCoord(c, px, u, v);
            u16[i] = u;
            px.s += dxa.s;
        }
    }
    return true;
}

// V of the rows drawn (s.js) of a sprite from y0, into s.v16, as the
// general path finds them (T stepped a row, Q as at the columns).
void TableRows(const Ctx &c, GsSpriteScratch &s, int x0, int y0, const GsVertex &a,
               const GsVertex &b) {
    const int32_t *js = s.js, m = s.rowCount;
    if (c.fst) {
        const SpriteSteps st = SpriteStepsOf(a, b, x0);
        for (int q = 0; q < m; q++)
            s.v16[js[q]] = SpriteV(st, a, y0 + js[q]);
        return;
    }
    if (!c.tme)
        return;
    const Attr aa = AttrOf(a, false), ab = AttrOf(b, false);
    const double h = b.y - a.y;
    Attr dya{};
    if (h != 0)
        dya.t = static_cast<float>((ab.t - aa.t) * 16.0 / h);
    // Q is the first vertex's (TableColumns takes only sprites whose Q is
    // the same across); V alone, as TexCoord finds it.
    for (int q = 0; q < m; q++) {
        const int j = js[q];
        const float t = aa.t + dya.t * static_cast<float>((y0 + j) * 16 - a.y) / 16.0f;
        s.v16[j] = StCoord16(t, aa.q, c.tex.h);
    }
}

// The rows drawn of [y0, y1), into s.js; false where none is.
bool TableRowsDrawn(const Ctx &c, GsSpriteScratch &s, int y0, int y1) {
    s.rowCount = 0;
    ForBandRows(c, y0, y1, [&](int lo, int hi) {
        for (int y = lo; y < hi; y++)
            s.js[s.rowCount++] = y - y0;
    });
    return s.rowCount != 0;
}

// TableSpriteRows of the level and filter the level of detail picks; false,
// drawing nothing, where it picks two levels mixed.
bool TableDraw(const Ctx &c, GsSpriteScratch &s, int x0, int y0, int x1, const GsVertex &b,
               float lod) {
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
    const uint32_t tpsm = c.tex.psm;
    if (HighIndexed(tpsm))
        return WithHighTexFmt(tpsm, [&](auto fmt) {
            constexpr TexFmt kHigh = decltype(fmt)::value;
            TableSpriteRowsFor<TexFmt::k32, kHigh>(c, s, x0, y0, x1, b, level, linear);
        });
    return WithTexFmt(tpsm, [&](auto fmt) {
        constexpr TexFmt kFmt = decltype(fmt)::value;
        TableSpriteRowsFor<kFmt, TexFmt::kNone>(c, s, x0, y0, x1, b, level, linear);
    });
}

bool TableFormat(const Ctx &c) {
    const uint32_t tpsm = c.tex.psm;
    return !c.tme || TexFmtOf(tpsm) != TexFmt::kNone || HighIndexed(tpsm);
}

// The columns [x0, x1) of a sprite as DrawSprite clips them (scissor and
// columns drawn), and its rows [y0, y1).
void SpriteArea(const Ctx &c, const GsVertex &a, const GsVertex &b, int &x0, int &y0, int &x1,
                int &y1) {
    x0 = std::max({CeilDiv16(std::min(a.x, b.x)), c.sx0, c.cx0});
    x1 = std::min({CeilDiv16(std::max(a.x, b.x)), c.sx1 + 1, c.cx1 + 1});
    y0 = std::max(CeilDiv16(std::min(a.y, b.y)), c.sy0);
    y1 = std::min(CeilDiv16(std::max(a.y, b.y)), c.sy1 + 1);
}

// Whether two sprites give every row the same texel row, weights and
// colour: the same vertical edges, V (or T and Q) and last vertex's values.
bool SameRows(const Ctx &c, const GsPrimitive &p, const GsPrimitive &q) {
    const GsVertex &a = p.v[0], &b = p.v[1], &e = q.v[0], &f = q.v[1];
    auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    if (a.y != e.y || b.y != f.y || b.z != f.z || b.f != f.f || bits(b.q) != bits(f.q) ||
        std::memcmp(&b.r, &f.r, 4) != 0)
        return false;
    if (!c.tme)
        return true;
    if (c.fst)
        return a.v == e.v && b.v == f.v;
    return bits(a.t) == bits(e.t) && bits(b.t) == bits(f.t) && bits(a.q) == bits(e.q);
}

// The pages from first (a buffer's base page) that rows [y0, y1) of a
// buffer fbw pages wide reach, rows of pages ph pixels tall: false where
// they pass the end of memory (and so wrap onto others).
bool PagesOf(uint32_t first, uint32_t fbw, uint32_t psm, int y0, int y1, uint32_t *out) {
    const int ph = GsPsmBits(psm) == 16 ? 64 : 32;
    out[0] = first + static_cast<uint32_t>(y0 / ph) * fbw;
    out[1] = first + static_cast<uint32_t>((y1 - 1) / ph + 1) * fbw - 1;
    return out[1] < kGsMemSize / kGsPageBytes;
}

// Whether the depths a state tests over its own frame stay as they were
// for every pixel whatever the order the pixels are drawn in: depth not
// written, 32-bit words both, and either the bits the frame writes are
// none of those compared (a pass writing the top byte over 24-bit depths,
// or single bits of a buffer read as depth elsewhere), or each pixel's
// depth word is its own frame word (same base and layout), which the
// pixel reads before it writes.
bool DepthUnmoved(const Ctx &c) {
    if (c.zwrite || c.f16 || c.z16)
        return false;
    return (~c.fkeep & c.zmax) == 0 ||
           (c.fbp == c.zbp && GsMemory::TableOf(c.fpsm) == GsMemory::TableOf(c.zpsm));
}

} // namespace

// A sprite whose texture coordinates split into columns and rows and whose
// level of detail picks one level (so not two mixed): the general path's
// coordinates found once a column and a row, then TableSpriteRows. False,
// drawing nothing, for other sprites.
bool TableSprite(const Ctx &c, GsSpriteScratch &s, int x0, int y0, int x1, int y1,
                 const GsVertex &a, const GsVertex &b) {
    if (!TableFormat(c))
        return false;
    if (!TableRowsDrawn(c, s, y0, y1)) // none of the bands drawn reaches it
        return true;
    float lod;
    if (!TableColumns(c, x0, x1, a, b, s.u16, lod))
        return false;
    TableRows(c, s, x0, y0, a, b);
    return TableDraw(c, s, x0, y0, x1, b, lod);
}

// Strips of one state that TableSprite takes, side by side on the same
// rows (a screen pass's), drawn as one sprite: each strip's columns found
// as for the strip alone and set side by side, the rows found once. The
// pixels are each strip's, and drawn in another order only where no pixel
// is written twice and nothing drawn reads what another strip writes. The
// strips drawn; 0 where the first starts no run, -m where the m strips of
// its run must be drawn one by one (nothing drawn then).
int DrawSpriteStrips(const Ctx &c, const GsPrimitive *prims, int n, GsSpriteScratch &s) {
    if (!TableFormat(c))
        return 0;
    int x0, y0, x1, y1;
    SpriteArea(c, prims[0].v[0], prims[0].v[1], x0, y0, x1, y1);
    if (x0 >= x1 || y0 >= y1)
        return 0;
    // Strips touching the one before (none out of order or over another).
    int m = 1, end = x1;
    for (; m < n; m++) {
        int sx0, sy0, sx1, sy1;
        SpriteArea(c, prims[m].v[0], prims[m].v[1], sx0, sy0, sx1, sy1);
        if (sx0 != end || sx1 <= sx0 || !SameRows(c, prims[0], prims[m]))
            break;
        end = sx1;
    }
    if (m < 2)
        return 0;
    // Each pixel's frame and depth words its own: inside the buffer's width
    // (past it pixels share pages with other rows) and memory, the frame
    // apart from the depth buffer where that is read or written, or the
    // depth only tested in a way no strip's writes can change.
    const bool depth = c.zwrite || (c.ztst != DepthTest::kAlways && c.ztst != DepthTest::kNever);
    uint32_t fp[2], zp[2] = {0, 0};
    if (static_cast<uint32_t>(end) > c.fbw * 64 ||
        !PagesOf(c.fbp / 32, c.fbw, c.fpsm, y0, y1, fp) ||
        (depth && (!PagesOf(c.zbp / 32, c.fbw, c.zpsm, y0, y1, zp) ||
                   (!(fp[1] < zp[0] || zp[1] < fp[0]) && !DepthUnmoved(c)))))
        return -m;
    if (!TableRowsDrawn(c, s, y0, y1))
        return m;
    float lod = 0.0f;
    for (int k = 0, at = x0; k < m; k++) {
        const GsVertex &a = prims[k].v[0], &b = prims[k].v[1];
        int sx0, sy0, sx1, sy1;
        SpriteArea(c, a, b, sx0, sy0, sx1, sy1);
        float l;
        if (!TableColumns(c, sx0, sx1, a, b, s.u16 + (at - x0), l) || (k && l != lod))
            return 0;
        lod = l;
        at = sx1;
    }
    TableRows(c, s, x0, y0, prims[0].v[0], prims[0].v[1]);
    // The texels must be read apart from the pixels written (the rows then
    // read nothing the strips write); TableSpriteRows refuses, drawing
    // nothing, where they may not be.
    s.apartOnly = true;
    s.refused = false;
    const bool drawn = TableDraw(c, s, x0, y0, end, prims[0].v[1], lod);
    s.apartOnly = false;
    return drawn && !s.refused ? m : -m;
}

} // namespace hw::raster
