// Sprites whose texture coordinates split into columns and rows: their
// texels found from tables, the rest of the pipeline four pixels at a time
// for the common states (the textured rows by texel format in sources of
// their own).
#include "platform/gs/gs_raster_sprite_table.h"

namespace hw::raster {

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
            TableSpriteRowsFor<TexFmt::k32, kHigh>(c, s, x0, y0, x1, b, level, linear);
        });
    return WithTexFmt(tpsm, [&](auto fmt) {
        constexpr TexFmt kFmt = decltype(fmt)::value;
        TableSpriteRowsFor<kFmt, TexFmt::kNone>(c, s, x0, y0, x1, b, level, linear);
    });
}

} // namespace hw::raster
