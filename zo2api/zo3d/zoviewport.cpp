// The viewport: the screen window (base offsets and scales of the display
// set-up) and the record of where the 3D view is drawn. Setters only mark the
// record changed; the console side rebuilds its matrix once on demand.
#include "zoviewport.h"

#include <cstring>

#include "ps2video.h"
#include "zo3d_state.h"
#include "zoviewport_local.h"

// Keeps the current viewport record, its defaults and the screen window, and converts between
// virtual screen coordinates and the record's sixteenths of a pixel. ZoViewportInit fills the
// defaults from the video state and must run before the mapping functions give useful results,
// since the record starts empty. Setters write through Cur, which raises the changed flag, and
// ZoViewportUpdate rebuilds the matrix that ZoViewportGetProjection copies out. A run-based colour
// blend, independent of this state, closes the code.
ZoViewportState ZoViewportData{};
ZoScreenWindow &ZoViewportWindow = ZoViewportData.window;

void ZoViewportModuleReset() {
    Zo3dStateRenew(ZoViewportData);
}

void ZoViewportSetWindow(const ZoScreenWindow &window) {
    ZoViewportWindow = window;
}

void ZoViewportResetWindow() {
    ZoViewportWindow = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
}

namespace {
ZoViewport &Cur() {
    // Marking happens on access, so anything that writes the record should get it here.
    // ZoViewportGet hands out the same record without raising the flag.
    ZoViewportData.changed = 1;
    return ZoViewportData.current;
}
float PixelsPerUnitX() {
    return float(ZoVideo.width) / ZOVIEWPORT_VIRTUAL_W;
}
float PixelsPerUnitY() {
    return float(ZoVideo.height) / ZOVIEWPORT_VIRTUAL_H;
}
} // namespace

void ZoViewportInit() {
    ZoViewport &d = ZoViewportData.defaults;
    ZoVideoFillViewport(&d);
    d.xCentre = d.yCentre = 0.5f;
    d.clipMinX = d.clipMinY = 0.0f;
    d.clipMaxX = d.clipMaxY = 1.0f;
    Cur() = d;
    ZoViewportUpdate();
}

void ZoViewportReset() {
    Cur() = ZoViewportData.defaults;
}

ZoViewport *ZoViewportGet() {
    return &ZoViewportData.current;
}

int ZoViewportChanged() {
    return ZoViewportData.changed;
}

void ZoViewportSetOffset(float x, float y) {
    ZoViewport &v = Cur();
    // The arguments are already in the record's units; only ZoViewportSetFromRect and
    // ZoViewportSet convert from virtual coordinates.
    v.xOffset = int32_t(x + ZoViewportWindow.offsetX);
    v.yOffset = int32_t(y + ZoViewportWindow.offsetY);
}

void ZoViewportSetScale(float x, float y) {
    ZoViewport &v = Cur();
    v.xScale = int32_t(x * ZoViewportWindow.scaleX);
    v.yScale = int32_t(y * ZoViewportWindow.scaleY);
}

void ZoViewportSetFromRect(float x, float y) {
    ZoViewport &v = Cur();
    const ZoVideoState &s = ZoVideo;
    // The left edge is the centre less half the width. With width 640, centre 2048 and one pixel
    // per unit, x = 10 gives (10 + 1728) * 16 = 27808, before the window's offset.
    v.xOffset = int32_t((x * PixelsPerUnitX() + float(s.centreX - (s.width >> 1))) * 16.0f) +
                int32_t(ZoViewportWindow.offsetX);
    v.yOffset = int32_t((y * PixelsPerUnitY() + float(s.centreY - (s.height >> 1))) * 16.0f) +
                int32_t(ZoViewportWindow.offsetY);
}

ZoViewport *ZoViewportSet(const float rec[16]) {
    ZoViewportSetFromRect(rec[0], rec[1]);
    ZoViewport &v = Cur();
    v.xScale = int32_t(rec[2] * float(ZoVideo.width) * ZoViewportWindow.scaleX /
                       ZOVIEWPORT_VIRTUAL_W * 16.0f);
    v.yScale = int32_t(rec[3] * float(ZoVideo.height) * ZoViewportWindow.scaleY /
                       ZOVIEWPORT_VIRTUAL_H * 16.0f);
    // Copies rec[6] to rec[15] over the ten floats that begin at xCentre, so those fields must
    // stay contiguous and in this order. rec[4] and rec[5] are not used.
    std::memcpy(&v.xCentre, &rec[6], 10 * sizeof(float));
    return &v;
}

void ZoViewportSetArea(float x0, float y0, float x1, float y1) {
    const float rec[16] = {x0,    y0,    x1 - x0, y1 - y0, 0.0f, 0.0f, 0.5f, 0.5f,
                           0.01f, 0.01f, 0.99f,   0.99f,   0.0f, 0.0f, 0.0f, 0.0f};
    ZoViewportSet(rec);
    ZoViewportUpdate();
}

void ZoViewportGetRect(float rec[16]) {
    const ZoViewport &v = ZoViewportData.current;
    const ZoVideoState &s = ZoVideo;
    // Inverts the conversion but leaves the window's offset and scale in the result. rec[4] and
    // rec[5] are not written.
    rec[0] = (float(v.xOffset) / 16.0f - float(s.centreX - (s.width >> 1))) / PixelsPerUnitX();
    rec[1] = (float(v.yOffset) / 16.0f - float(s.centreY - (s.height >> 1))) / PixelsPerUnitY();
    rec[2] = float(v.xScale) / 16.0f / PixelsPerUnitX();
    rec[3] = float(v.yScale) / 16.0f / PixelsPerUnitY();
    std::memcpy(&rec[6], &v.xCentre, 10 * sizeof(float));
}

float ZoViewportMapX(float x) {
    // Takes a fraction of the viewport: with scale 10240 and offset 27648, 0.5 maps to 32768. The
    // Unscale pair below divides by the scale alone and ignores the offset, so it suits lengths;
    // the scale must not be zero.
    return x * float(ZoViewportData.current.xScale) + float(ZoViewportData.current.xOffset);
}
float ZoViewportMapY(float y) {
    return y * float(ZoViewportData.current.yScale) + float(ZoViewportData.current.yOffset);
}
float ZoViewportUnscaleX(float x) {
    return x / float(ZoViewportData.current.xScale);
}
float ZoViewportUnscaleY(float y) {
    return y / float(ZoViewportData.current.yScale);
}

void ZoViewportGetProjection(VuMtx *dst) {
    if (dst)
        *dst = ZoViewportData.matrix;
}

int ZoColourBlendRuns(const void *runs, const uint32_t weights[2], int budget,
                      const void **resume) {
    const uint8_t *run = static_cast<const uint8_t *>(runs);
    const uint32_t w0 = weights[0], w1 = weights[1];
    for (;;) {
        uint32_t dest, n;
        std::memcpy(&dest, run, 4);
        std::memcpy(&n, run + 4, 4);
        // The budget is tested between runs and a run is never split, so the result can be
        // negative: a budget of 10 with two runs of 8 returns -6. A count of 0 ends the list, and
        // resume then points at that header.
        if (budget <= 0 || n == 0)
            break;
        budget -= int(n);
        uint8_t *d = reinterpret_cast<uint8_t *>(uintptr_t(dest));
        const uint8_t *pair = run + 8;
        for (uint32_t i = 0; i < n; i++, pair += 8, d += 4)
            for (int c = 0; c < 3; c++)
                d[c] = uint8_t(uint16_t(pair[c] * w1 + pair[4 + c] * w0) >> 8);
        run = pair;
    }
    if (resume)
        *resume = run;
    return budget;
}
