// The graph item: a framed plot of one curve with a value grid, onion skins
// of other curves, a stick-driven cursor and a read-out band. Every change
// of control points rebuilds the graph's curve at once; the selection is the
// last draw's, so input acts on what was shown. Geometry is in cells, like
// the rest of the toolkit.
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/edui_local.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "zoerror.h"
#include "zograph.h"
#include "zopad.h"
#include "zopadbuttons.h"

namespace {

constexpr int kCurvePoints = 100;
constexpr int kScaleShown = 60; // frames
constexpr int kPressureFloor = 56;
// Full pressure, 255, changes a scale by 0.02 per input call, and a pressure of 51 by 0.004. The
// minimum keeps a shrinking scale above zero.
constexpr float kScaleRate = 0.02f / 255.0f, kMinScale = 0.01f;
constexpr uint32_t kPlot = 0x80100000, kGridMajor = 0x80340000, kGridMinor = 0x80260000,
                   kGrey = 0x80808080, kRed = 0x80000080, kCursorOn = 0x80707070,
                   kCursorOff = 0x80303030, kPoint = 0x80505050, kOnion = 0x80402000,
                   kCurve = 0x80800000;

EduiGraphItem *G(EduiItem *item) {
    return static_cast<EduiGraphItem *>(item);
}

// A cell is 16 units wide and 8 high, so cell (30, 30) becomes the point (480, 240).
void Line(int c1, int r1, int c2, int r2, uint32_t colour) {
    EduiLine(16 * c1, 8 * r1, 16 * c2, 8 * r2, colour);
}

int FontRows() {
    return int(EduiFontHeight()) >> 3;
}

// The x and y scales: 60 frames of read-out after each change. Returns true
// when a scale changed (the frame's input ends there).
bool ScaleInput(ZoGraph *g, const ZoPad *pad) {
    // L2 and R2 are looked at first, and L1 and R1 count only when those two have no effect, so
    // one call changes at most one axis.
    const int l2 = pad->raw[kEduiPressL2], r2 = pad->raw[kEduiPressR2];
    // Any pressure on both sides resets the scale to 1; a single button must reach kPressureFloor
    // before it counts.
    if (l2 > 0 && r2 > 0) {
        g->xScale = 1.0f;
    } else if (l2 >= kPressureFloor) {
        g->xScale = std::fmax(g->xScale - float(l2) * kScaleRate, kMinScale);
    } else if (r2 >= kPressureFloor) {
        g->xScale += float(r2) * kScaleRate;
    } else {
        const int l1 = pad->raw[kEduiPressL1], r1 = pad->raw[kEduiPressR1];
        if (l1 > 0 && r1 > 0)
            g->yScale = 1.0f;
        else if (l1 > 0)
            g->yScale = std::fmax(g->yScale - float(l1) * kScaleRate, kMinScale);
        else if (r1 > 0)
            g->yScale += float(r1) * kScaleRate;
        else
            return false;
        Edui.graphTimerY = kScaleShown;
        return true;
    }
    Edui.graphTimerX = kScaleShown;
    return true;
}

// Drags point i to the cursor, keeping the ends at 0 and 1 and the inner
// points strictly between their neighbours.
void Drag(EduiGraphItem *gi) {
    // The caller must have checked gi->selected against the graph's count. The y value needs no
    // limit here because input already holds the cursor within 0..1.
    ZoGraph *g = gi->graph;
    const int i = gi->selected, last = g->count - 1;
    g->x[i] = gi->cursorX;
    g->y[i] = gi->cursorY;
    // The ends are handled first, so the neighbours i - 1 and i + 1 read below exist. With the
    // left neighbour at 0.40, a cursor at 0.38 puts the point at 0.41.
    if (i == 0)
        g->x[i] = 0.0f;
    else if (i == last)
        g->x[i] = 1.0f;
    else if (g->x[i] <= g->x[i - 1])
        g->x[i] = float(double(g->x[i - 1]) + 0.01);
    else if (g->x[i] >= g->x[i + 1])
        g->x[i] = float(double(g->x[i + 1]) - 0.01);
}

void Grid(const ZoGraph *g, bool vertical, float step, int PL, int PT, int PW, int PH, int x) {
    // n is how many steps fit the visible range, with its fraction. Below 1 no line is drawn.
    const float n = vertical ? g->xScale * g->xRange / step : g->yScale * g->yRange / step;
    const int whole = int(n);
    // Every k-th line is major and gets a label, which thins the labels as lines crowd: 25 lines
    // give int(3.5) = 3, while 5 lines give 1, so each is labelled.
    const int k = int(float(int(float(whole) * 0.1f + 1.0f)));
    const int PB = PT + PH, PR = PL + PW;
    char text[32];
    for (int i = 1; i <= whole; i++) {
        const bool major = k > 0 && i % k == 0;
        const uint32_t c = major ? kGridMajor : kGridMinor;
        if (vertical) {
            // Dividing by n, not by whole, keeps lines at their true place: with n = 2.5 and PW =
            // 100 they fall 40 and 80 columns in, leaving half a step at the right.
            const int col = int(float(PL) + float(i) * float(PW) / n);
            Line(col, PT, col, PB - 1, c);
            if (major) {
                std::snprintf(text, sizeof text, "%1.01f", double(float(i) * step));
                EduiText(16 * col, PB - 6 + FontRows(), 2, kGrey, text);
            }
        } else {
            // Rows count downwards, so larger values are taken off the bottom row.
            const int row = int(float(PB) - float(i) * float(PH) / n);
            Line(PL, row, PR - 1, row, c);
            if (major) {
                std::snprintf(text, sizeof text, "%1.01f", double(float(i) * step));
                EduiText(16 * (x + 28), row + FontRows() / 2, 1, kGrey, text);
            }
        }
    }
}

} // namespace

void EduiGraphReset() {
    Edui.graphTimerX = Edui.graphTimerY = 0;
    Edui.graphCurve = 1;
    Edui.graphDiag1 = Edui.graphDiag2 = 0;
    Edui.graphArg1 = 10;
    Edui.graphArg2 = 3;
}

EduiItem *eduiItemCreateGraph(void *id, const EduiColourSet *colours, EduiCallback callback,
                              ZoGraph *graph, int width, int height) {
    // The item keeps the graph pointer and edits that graph in place, so the graph must outlive
    // the item.
    EduiGraphItem *g = G(EduiNewItem(sizeof(EduiGraphItem), EDUI_GRAPH, id, colours, nullptr,
                                     eduiGraphInput, eduiGraphDraw, eduiItemDestroy));
    if (!g)
        return nullptr;
    g->graph = graph;
    g->callback = callback;
    g->cursorX = g->cursorY = 0.5f;
    g->width = width;
    g->height = height;
    g->xStep = g->yStep = 1.0f;
    // Nothing is selected until the first draw has compared the cursor with the points.
    g->selected = -1;
    if (graph) {
        // A graph with too few points is initialised first, so the curve is built from a usable
        // set.
        if (graph->count < ZOGRAPH_MIN_POINTS)
            zographInit(graph);
        zographCalcCurve(graph, kCurvePoints);
    }
    return g;
}

void eduiGraphAddOnionSkin(EduiItem *item, ZoGraph *graph) {
    // The type is checked before the cast, since another item type's record has no onion skin
    // slots to write to.
    if (!item || item->type != EDUI_GRAPH)
        return;
    for (ZoGraph *&slot : G(item)->onionSkins)
        if (!slot) {
            slot = graph;
            return;
        }
    ZO_DEBUGMSG("Too many onionskin graphs!");
}

void eduiGraphSetLabels(EduiItem *item, const char *caption1, const char *caption2,
                        const char *caption3) {
    if (!item || item->type != EDUI_GRAPH)
        return;
    const char *in[3] = {caption1, caption2, caption3};
    // A null caption leaves the present one alone. Going through "%s" cuts long text to the field
    // and keeps percent signs literal.
    for (int i = 0; i < 3; i++)
        if (in[i])
            std::snprintf(G(item)->captions[i], sizeof G(item)->captions[i], "%s", in[i]);
}

int eduiGraphInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float) {
    EduiGraphItem *gi = G(item);
    // The timers run down before ScaleInput can set them, so a fresh scale change is drawn with
    // its full count. They are shared by all graph items.
    if (Edui.graphTimerX > 0)
        Edui.graphTimerX--;
    if (Edui.graphTimerY > 0)
        Edui.graphTimerY--;
    // A mapped stick value of 1024 moves the cursor by 0.125 of the plot per call. The cursor is
    // held in plot fractions, so its speed doesn't depend on the scales.
    gi->cursorX += float(EduiStick(pad->raw[ZOPAD_RAW_LEFT_X])) / 8192.0f;
    gi->cursorY -= float(EduiStick(pad->raw[ZOPAD_RAW_LEFT_Y])) / 8192.0f;
    gi->cursorX = std::fmin(std::fmax(gi->cursorX, 0.0f), 1.0f);
    gi->cursorY = std::fmin(std::fmax(gi->cursorY, 0.0f), 1.0f);
    ZoGraph *g = gi->graph;
    const uint32_t held = pad->buttons, pressed = pad->pressed;
    if (g) {
        if (ScaleInput(g, pad))
            return 1;
        // The selection dates from the last draw and points may have been removed since, so it is
        // checked against the present count before it is used as an index.
        const bool selected = gi->selected >= 0 && gi->selected < g->count;
        if ((pressed & ZOPAD_SQUARE) && selected) {
            zographRemovePoint(g, gi->selected);
            zographCalcCurve(g, kCurvePoints);
            return 1;
        }
        if (pressed & ZOPAD_CIRCLE) {
            zographAddPoint(g, gi->cursorX, gi->cursorY);
            zographCalcCurve(g, kCurvePoints);
            return 1;
        }
        // On the first frame the cursor jumps onto the point, and the held test below then drags
        // from there. Without this, grabbing a point at 0.50 with the cursor at 0.52 would shift
        // it by 0.02.
        if ((pressed & ZOPAD_CROSS) && selected) {
            gi->cursorX = g->x[gi->selected];
            gi->cursorY = g->y[gi->selected];
        }
        if ((held & ZOPAD_CROSS) && selected) {
            Drag(gi);
            zographCalcCurve(g, kCurvePoints);
            return 1;
        }
    }
    // Reached only when no scaling or point edit ended the input above; it also works for an item
    // without a graph.
    if ((pressed & ZOPAD_TRIANGLE) && gi->callback)
        gi->callback(menu, item, 0);
    return 0;
}

void eduiGraphDrawCurve(ZoGraph *g, int left, int top, int width, int height, uint32_t colour) {
    if (!g)
        return;
    const int bottom = top + height;
    if (Edui.graphCurve) {
        // The walk starts at the first control point's height, so the first segment has a valid
        // start.
        int pc = left, pr = bottom - int(g->y[0] * float(height));
        // The steps are summed as the walk goes, so the last lands where the sum does.
        for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
            // t is the fraction of the plot's width; range and scale turn it into the x to sample,
            // so a larger x scale fits more of the curve into the same columns.
            const float v = zographGetYatX(g, 2, t * g->xRange * g->xScale);
            const int c = left + int(t * float(width)), r = bottom - int(v * float(height));
            Line(pc, pr, c, r, colour);
            pc = c;
            pr = r;
        }
    }
    if (Edui.graphDiag1) {
        for (int i = 1; i <= 99; i++) {
            const float t = float(i) * 0.01f;
            const int c = left + int(t * float(width));
            const float a = zographGetYatX(g, Edui.graphArg2, t);
            // Each vertical line runs from the Arg2 value to the Arg1 value, or down to the plot's
            // bottom when graphDiag2 is off.
            const float b = Edui.graphDiag2 ? zographGetYatX(g, Edui.graphArg1, t) : 0.0f;
            Line(c, bottom - int(a * float(height)), c, bottom - int(b * float(height)), kRed);
        }
    }
}

int eduiGraphDraw(EduiMenu *, EduiItem *item, int x, int y, int, int highlight) {
    EduiGraphItem *gi = G(item);
    EduiPlace(item, x, y);
    const int W = gi->width, H = gi->height;
    EduiCellRect(x, y, W, H, kEduiBlack);
    const int PL = x + 30, PT = y + 30, PW = W - 60, PH = H - 60;
    const int PR = PL + PW, PB = PT + PH;
    EduiCellRect(PL, PT, PW, PH, kPlot);
    ZoGraph *g = gi->graph;
    if (!g) {
        // 8 * (2 * x + W) is the middle in 2D units without halving W first, so an odd width loses
        // nothing: x = 10 and W = 101 give 968, not 960.
        EduiText(8 * (2 * x + W), y + H / 2, 2, kRed, "Invalid Graph Pointer");
        return H;
    }
    // A step of zero or less switches that axis's grid off, which also keeps Grid from dividing by
    // zero.
    if (gi->xStep > 0)
        Grid(g, true, gi->xStep, PL, PT, PW, PH, x);
    if (gi->yStep > 0)
        Grid(g, false, gi->yStep, PL, PT, PW, PH, x);
    const int fr = FontRows();
    EduiText(16 * PR, y + fr, 1, kGrey, gi->captions[0]);
    EduiText(16 * (x + W - 3), y + H, 1, kGrey, gi->captions[1]);
    EduiText(16 * PL, y + fr, 0, kGrey, gi->captions[2]);
    // Grid starts at its first step, so the zero label is drawn here.
    EduiText(16 * (x + 28), PB - 6 + fr, 1, kGrey, "0.0");

    const uint32_t cursor = highlight ? kCursorOn : kCursorOff;
    // cursorY grows upwards but rows grow downwards: with PT = 60 and PH = 200, a cursorY of 0.25
    // lands on row 210.
    const int cr = int(float(PT) + (1.0f - gi->cursorY) * float(PH));
    const int cc = int(float(PL) + gi->cursorX * float(PW));
    Line(PL, cr, PR - 1, cr, cursor);
    Line(cc, PT, cc, PB - 1, cursor);

    // The pick is made afresh on each draw, and the next input call relies on it.
    gi->selected = -1;
    float best = 1.0f;
    for (int i = 0; i < g->count && i < ZOGRAPH_MAX_POINTS; i++) {
        const int px = PL + int(g->x[i] * float(PW)), py = PB - int(g->y[i] * float(PH));
        Line(px - 10, py, px + 10, py, kPoint);
        Line(px, py - 10, px, py + 10, kPoint);
        const float d = std::fabs(gi->cursorX - g->x[i]) + std::fabs(gi->cursorY - g->y[i]);
        // The distance is the x and y offsets added, in plot fractions: 0.02 and 0.02 select a
        // point, 0.03 and 0.03 don't. The nearest wins, and on a tie the earlier point.
        if (d < best && d < 0.05f) {
            gi->selected = i;
            best = d;
        }
    }
    // The skins go first, so the item's own curve is drawn over them.
    for (ZoGraph *skin : gi->onionSkins)
        if (skin)
            eduiGraphDrawCurve(skin, PL, PT, PW, PH, kOnion);
    eduiGraphDrawCurve(g, PL, PT, PW, PH, kCurve);
    if (gi->selected >= 0) {
        const int px = PL + int(g->x[gi->selected] * float(PW));
        const int py = PB - int(g->y[gi->selected] * float(PH));
        EduiOutline(16 * (px - 6), 8 * (py - 6), 16 * 12, 8 * 12, kEduiWhite);
    }
    char text[64];
    if (Edui.graphTimerX > 0 || Edui.graphTimerY > 0) {
        // If both timers are still running, the read-out shows the x axis.
        const bool xAxis = Edui.graphTimerX > 0;
        std::snprintf(text, sizeof text, "Scaling %c Axis", xAxis ? 'X' : 'Y');
        EduiText(16 * (PL + PW / 2), PT + fr, 2, kGrey, text);
        std::snprintf(text, sizeof text, "%1.03f", double(xAxis ? g->xScale : g->yScale));
        EduiText(16 * (PL + PW / 2), PT + 2 * fr, 2, kGrey, text);
    }
    // The band is an eighth taller than the font, cut to whole rows: a height of 32 gives 36 >> 3
    // = 4.
    const int R = int(EduiFontHeight() * 1.125f) >> 3;
    EduiCellRect(x, y + H, W, R, EduiBackColour(item));
    const int textRow = y + H + (R - fr) / 2;
    const uint32_t tc = EduiTextColour(item);
    if (gi->selected >= 0) {
        const int s = gi->selected;
        // Stored positions are fractions, so scale and range turn them into shown values: x = 0.5
        // with scale 1 and range 60 reads 30.00.
        std::snprintf(text, sizeof text, "Point %d = %1.02f, %1.02f", s,
                      double(g->x[s] * g->xScale * g->xRange),
                      double(g->y[s] * g->yScale * g->yRange));
        EduiText(16 * (x + 2), textRow, 0, tc, text);
    }
    std::snprintf(text, sizeof text, "Cursor pos = %1.02f, %1.02f",
                  double(gi->cursorX * g->xScale * g->xRange),
                  double(gi->cursorY * g->yScale * g->yRange));
    EduiText(16 * (x + W - 4), textRow, 1, tc, text);
    // The read-out band lies below the item's own height, so its rows are added to the count
    // returned.
    return H + R;
}
