// The interface's 2D drawing: virtual coordinates placed by the top of the
// display stack, mapped to the screen in sixteenths of a pixel and handed to
// the engine's 2D primitives and quick fonts. Text is laid out in one work
// buffer; nothing is allocated.
#include <cmath>

#include "gameapi/gui/guimaker/guimaker.h"
#include "zoqfnt.h"
#include "zorndr2d.h"
#include "zotrig.h"

namespace {

// A script's numbers may be anything: not-a-number draws at 0 and the rest
// is held within what an int carries.
int GuiInt(float v) {
    // Only not-a-number differs from itself.
    if (!(v == v))
        return 0;
    // Held before the cast, because converting a float beyond int's range is undefined; 1.0e9 fits
    // well below the limit of about 2.147e9.
    return v >= 1.0e9f ? 1000000000 : v <= -1.0e9f ? -1000000000 : int(v);
}

} // namespace

namespace {

constexpr uint32_t kOutlineColour = 0x80404040;
constexpr float kSqueeze = 0.95f;
constexpr int kTextMax = GUI_TEXT_MAX;

void EngineGlyphs(ZoQFnt *font, float x, float y, uint32_t colour, const uint16_t *glyphs) {
    ZoQFntSetColour(font, colour);
    ZoQFntSetPos(font, x, y, 0);
    ZoQFntPrintGlyphs(font, glyphs);
}

// The entries follow the member order of GUIDrawCalls; glyphs needs a wrapper because the engine
// takes colour, position and text in separate calls.
const GUIDrawCalls kEngine = {ZoRndr2DRect,   ZoRndr2DRectOutline, ZoRndr2DLine,
                              ZoRndr2DSprite, ZoRndr2DPolygon,     EngineGlyphs};

// The colour with its alpha times the transform's; 0 alpha draws nothing.
uint32_t ScaledAlpha(uint32_t colour, float alpha) {
    // Only the top byte changes: 0x80FFFFFF at alpha 0.5 gives 128 * 0.5 = 64, so 0x40FFFFFF. The
    // result is held to 0 to 255 so it can't spill into the colour.
    float a = float(colour >> 24) * alpha;
    const uint32_t byte = a <= 0 ? 0u : a >= 255 ? 255u : uint32_t(a);
    return (colour & 0xFFFFFFu) | byte << 24;
}

// 182.044 is about 65536 / 360, so a full turn is 65536 units, halved to index 32768 table
// entries. The mask wraps negative angles and those past a full turn.
float SinDeg(float degrees) {
    return ZoSinTable[(GuiInt(degrees * 182.044f) >> 1) & 0x7FFF];
}
// Cosine is sine a quarter turn ahead, and 0x4000 is a quarter of 65536: 0 degrees reads entry
// 8192.
float CosDeg(float degrees) {
    return ZoSinTable[((GuiInt(degrees * 182.044f) + 0x4000) >> 1) & 0x7FFF];
}

} // namespace

// A table set in GuiMaker.drawCalls takes the place of the engine's. Drawing code has to go
// through here for that to reach it.
const GUIDrawCalls &GUIDrawing() {
    return GuiMaker.drawCalls ? *GuiMaker.drawCalls : kEngine;
}

namespace {

// Virtual to screen sixteenths.
struct Mapper {
    const GUIMaker *m;
    // Positions include the screen offset and sizes don't. With no offset and a scale of 1, an x
    // of 10 becomes 160.
    int X(float x) const { return GuiInt((m->m_screenDisplay.x + x) * m->m_scaleX * 16.0f); }
    int Y(float y) const { return GuiInt((m->m_screenDisplay.y + y) * m->m_scaleY * 16.0f); }
    int W(float w) const { return GuiInt(w * m->m_scaleX * 16.0f); }
    int H(float h) const { return GuiInt(h * m->m_scaleY * 16.0f); }
};

// The four corners (x, y), (x, y + h), (x + w, y), (x + w, y + h) turned by
// the angle about (x + px, y + py), in screen sixteenths.
void TurnedCorners(const Mapper &map, float x, float y, float w, float h, float angle, float px,
                   float py, int *out) {
    const float s = SinDeg(angle), c = CosDeg(angle);
    const float cx[4] = {x, x, x + w, x + w}, cy[4] = {y, y + h, y, y + h};
    const float ox = x + px, oy = y + py;
    // The turn is done in virtual units and mapped afterwards, so unequal X and Y scales don't
    // alter the angle. Turning (10, 0) by 90 degrees about (0, 0) gives about (0, 10).
    for (int i = 0; i < 4; i++) {
        const float dx = cx[i] - ox, dy = cy[i] - oy;
        out[2 * i] = map.X(ox + dx * c - dy * s);
        out[2 * i + 1] = map.Y(oy + dx * s + dy * c);
    }
}

// The top display applied to a box: its offset on the corner, its scale on
// the size, its turn on the angle (when one is given) and its alpha on the
// colour. False with no display pushed, which asking the stack reports.
bool OnDisplay(GUIMaker *m, float &x, float &y, float &w, float &h, uint32_t &colour,
               float *angle) {
    if (m->m_displayStack.count == 0) {
        m->m_displayStack.Top();
        return false;
    }
    const GUIDisplay t = m->m_displayStack.Top();
    x += t.x;
    y += t.y;
    // The scale leaves the corner alone, so the box grows away from it: x 100 and width 50 under
    // offset 10 and scale 2 become 110 and 100.
    w *= t.scale;
    h *= t.scale;
    if (angle)
        *angle += t.angle;
    colour = ScaledAlpha(colour, t.alpha);
    return true;
}

} // namespace

void GUIMaker::DrawRect(uint32_t colour, ZoMtl *material, float x, float y, float w, float h,
                        float angle, float pivotX, float pivotY) {
    // No angle is passed, so the display's turn has no effect on rectangles; only the caller's
    // angle counts. DrawSprite adds the two.
    if (!OnDisplay(this, x, y, w, h, colour, nullptr))
        return;
    const Mapper map{this};
    const GUIDrawCalls &draw = GUIDrawing();
    if ((colour >> 24) && material) {
        if (angle == 0) {
            draw.rect(map.X(x), map.Y(y), map.W(w), map.H(h), colour, material);
        } else {
            int points[8];
            TurnedCorners(map, x, y, w, h, angle, pivotX, pivotY, points);
            draw.polygon(points, nullptr, 4, colour, material);
        }
    }
    // The edit outline is drawn even when the fill is skipped for zero alpha or no material, and
    // it shows the unturned box.
    if (m_flags & GUIF_EDITMODE)
        draw.rectOutline(map.X(x), map.Y(y), map.W(w), map.H(h), kOutlineColour, m_outlineMaterial);
}

void GUIMaker::DrawRectOutline(uint32_t colour, ZoMtl *material, float x, float y, float w,
                               float h) {
    if (!OnDisplay(this, x, y, w, h, colour, nullptr) || !(colour >> 24))
        return;
    const Mapper map{this};
    GUIDrawing().rectOutline(map.X(x), map.Y(y), map.W(w), map.H(h), colour, material);
}

void GUIMaker::DrawSprite(uint32_t colour, ZoMtl *material, float x, float y, float w, float h,
                          float s0, float t0, float s1, float t1, float angle, float pivotX,
                          float pivotY) {
    // OnDisplay has to run first, as it scales the alpha that the second test reads.
    if (!OnDisplay(this, x, y, w, h, colour, &angle) || !(colour >> 24))
        return;
    const Mapper map{this};
    const GUIDrawCalls &draw = GUIDrawing();
    const bool edit = (m_flags & GUIF_EDITMODE) != 0;
    // The angle now includes the display's turn, so 30 and -30 cancel out and take this plain
    // path.
    if (angle == 0) {
        draw.sprite(map.X(x), map.Y(y), map.W(w), map.H(h), colour, material, s0, t0, s1, t1);
        if (edit)
            draw.rectOutline(map.X(x), map.Y(y), map.W(w), map.H(h), kOutlineColour,
                             m_outlineMaterial);
        return;
    }
    int p[8];
    TurnedCorners(map, x, y, w, h, angle, pivotX, pivotY, p);
    // Texture pairs follow the corner order of TurnedCorners; changing one order without the other
    // would twist the picture.
    const float uvs[8] = {s0, t0, s0, t1, s1, t0, s1, t1};
    draw.polygon(p, uvs, 4, colour, material);
    if (edit) {
        // The quad's edges: corners 0-1 and 2-3 are the left and right sides.
        draw.line(p[0], p[1], p[2], p[3], kOutlineColour, m_outlineMaterial);
        draw.line(p[2], p[3], p[6], p[7], kOutlineColour, m_outlineMaterial);
        draw.line(p[6], p[7], p[4], p[5], kOutlineColour, m_outlineMaterial);
        draw.line(p[4], p[5], p[0], p[1], kOutlineColour, m_outlineMaterial);
    }
}

void GUIMaker::SetStyleFontScale(GUIStyle *style, float xSize, float ySize) {
    if (!style || !style->m_font || !style->m_font->m_qfnt)
        return;
    // The scale is set on the font itself, so styles sharing that font share it. DrawText sets its
    // own from m_fontSize instead.
    ZoQFntSetScale(style->m_font->m_qfnt, xSize * m_scaleX / 16.0f, ySize * m_scaleY / 8.0f);
}

void GUIMaker::DrawText(int align, uint32_t colour, const ZoWChar *text, GUIStyle *style,
                        float *outWidth, float x, float y, float boxWidth, float boxHeight) {
    if (m_displayStack.count == 0) {
        m_displayStack.Top();
        return;
    }
    const GUIDisplay t = m_displayStack.Top();
    // Text is drawn only at a display scale of exactly 1. On this and the other early returns
    // outWidth is not written, so the caller should set it beforehand.
    if (t.scale != 1)
        return;
    x += t.x;
    y += t.y;
    colour = ScaledAlpha(colour, t.alpha);
    if (!(colour >> 24) || !text || !style || !style->m_font || !style->m_font->m_qfnt)
        return;
    ZoQFnt *font = style->m_font->m_qfnt;
    int n = 0;
    for (; n < kTextMax && text[n]; n++)
        GuiMaker.textWork[n] = text[n];
    // The work buffer needs kTextMax + 1 units for this zero; longer text is cut. A copy is needed
    // because the next call converts the text in place.
    GuiMaker.textWork[n] = 0;
    ZoQFntStrToGlyphsW(font, GuiMaker.textWork);

    const float vw = m_virtualDisplay.width, vh = m_virtualDisplay.height;
    // Maps virtual coordinates to -1 to 1 with Y pointing up: on a width of 640, x 320 gives 0,
    // while y 0 gives 1 and y at full height gives -1.
    float X = 2.0f * x / vw - 1.0f, Y = 1.0f - 2.0f * y / vh;
    float sx = float(style->m_fontSize[0]) / 16.0f, sy = float(style->m_fontSize[1]) / 16.0f;
    // Both pushes are undone at the end, so there must be no return in between.
    ZoQFntPushMode(3);
    ZoQFntPushCoordMode(3);
    ZoQFntSetRenderState(font);
    ZoQFntSetScale(font, sx, sy);
    Y += ZoQFntGetBaseline(font) / 2.0f;
    float W = ZoQFntStrWidthW(font, GuiMaker.textWork);
    const float H = std::fabs(ZoQFntGetHeight(font));
    const float bw = 2.0f * boxWidth / vw, bh = 2.0f * boxHeight / vh;
    bool refit = false;
    // A box width of 0 or less means no limit. Text that is too wide is shrunk to 95% of the box:
    // box 0.5, text 1.0 and scale 1 give 0.475.
    if (bw > 0 && bw < W && W != 0) {
        sx = kSqueeze * sx * bw / W;
        refit = true;
    }
    // Height is fitted exactly and apart from width, so the letters' proportions may change.
    if (bh > 0 && bh < H) {
        sy = sy * bh / H;
        refit = true;
    }
    if (refit) {
        ZoQFntSetScale(font, sx, sy);
        // Measured again, since the alignment and the returned width must use the fitted text. Y
        // then shifts by half the height lost: from 0.2 to 0.1 it moves 0.05.
        W = ZoQFntStrWidthW(font, GuiMaker.textWork);
        Y += (H - std::fabs(ZoQFntGetHeight(font))) / 2.0f;
    }
    if (outWidth)
        *outWidth = W * vw / 2.0f;
    // 1 ends the text at x, 0 starts it there, and other values centre it on x.
    if (align == 1)
        X -= W;
    else if (align != 0)
        X -= W / 2.0f;
    const GUIDrawCalls &draw = GUIDrawing();
    // The outline is four copies shifted diagonally, drawn first so the text covers them. They
    // take the text's alpha, so both fade together.
    if (style->m_outline > 0) {
        const float ox = 2.0f * style->m_outline / vw, oy = 2.0f * style->m_outline / vh;
        const uint32_t oc = (style->m_outlineColour & 0xFFFFFFu) | (colour & 0xFF000000u);
        draw.glyphs(font, X + ox, Y + oy, oc, GuiMaker.textWork);
        draw.glyphs(font, X + ox, Y - oy, oc, GuiMaker.textWork);
        draw.glyphs(font, X - ox, Y + oy, oc, GuiMaker.textWork);
        draw.glyphs(font, X - ox, Y - oy, oc, GuiMaker.textWork);
    }
    draw.glyphs(font, X, Y, colour, GuiMaker.textWork);
    // Popped in the reverse order of the pushes.
    ZoQFntPopCoordMode();
    ZoQFntPopMode();
}

void GUIMaker::DrawBackdrop() {
    const Mapper map{this};
    // The size is the difference of two mapped corners, so the far edges land exactly where 640
    // and 480 map. The display stack is not consulted.
    const int x0 = map.X(0), y0 = map.Y(0);
    GUIDrawing().sprite(x0, y0, map.X(640) - x0, map.Y(480) - y0, m_backdropColour,
                        m_outlineMaterial, 0, 0, 1, 1);
}

void GUIMaker::DrawGrid() {
    const int n = int(m_flags >> GUIF_GRIDSHIFT & GUIF_GRIDMASK);
    if (n < 1)
        return;
    const Mapper map{this};
    const float vw = m_virtualDisplay.width, vh = m_virtualDisplay.height;
    const GUIDrawCalls &draw = GUIDrawing();
    // Lines start at the left and top edges and none is drawn on the far ones: 4 cells on a width
    // of 640 give x 0, 160, 320 and 480.
    for (int i = 0; i < n; i++) {
        const float gx = float(i) * vw / float(n), gy = float(i) * vh / float(n);
        draw.line(map.X(gx), map.Y(0), map.X(gx), map.Y(vh), m_gridColour, m_rectMaterial);
        draw.line(map.X(0), map.Y(gy), map.X(vw), map.Y(gy), m_gridColour, m_rectMaterial);
    }
}

// Fixed screen sixteenths that bypass the mapper: left 48, top 16.5, width 544 and height 190
// pixels, whatever the virtual display or its scale.
void GUIMaker::DrawSafeFrame() {
    GUIDrawing().rectOutline(768, 264, 8704, 3040, 0x0000FFFFu, nullptr);
}
