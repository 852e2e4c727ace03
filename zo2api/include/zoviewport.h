#pragma once
#include <cstddef>
#include <cstdint>
#include "ps2video.h" // the screen window record

extern ZoScreenWindow &ZoViewportWindow;

void ZoViewportSetWindow(const ZoScreenWindow &window);
void ZoViewportResetWindow();

// The viewport record: where the 3D view lies on the render target, in the
// drawing area's 1/16-pixel units, its depth range and its clip window.
struct ZoViewport {
    int32_t xOffset, yOffset; // 1/16 pixel: left and top edge
    int32_t xScale, yScale;   // 1/16 pixel: width and height
    float depthOrigin;        // depth-buffer value at projected depth 0
    float depthEnd;           // depth-buffer value at projected depth 1
    float xCentre, yCentre;   // projection centre, fractions of the view
    float clipMinX, clipMinY; // clip window, fractions of the view (0..1)
    float clipMaxX, clipMaxY;
    float clipScaleX, clipScaleY;   // derived: view-volume scales
    float guardScaleX, guardScaleY; // derived: guard-band scales
};
static_assert(sizeof(ZoViewport) == 64);
static_assert(offsetof(ZoViewport, depthOrigin) == 16 && offsetof(ZoViewport, clipScaleX) == 48);

struct VuMtx;

constexpr float ZOVIEWPORT_VIRTUAL_W = 640.0f; // the virtual screen callers place views in
constexpr float ZOVIEWPORT_VIRTUAL_H = 224.0f;

// Fills the default record from the display set-up and makes it current.
void ZoViewportInit();
void ZoViewportReset(); // the default record over the current one
ZoViewport *ZoViewportGet();
void ZoViewportSetOffset(float x, float y);     // 1/16 pixel
void ZoViewportSetScale(float x, float y);      // 1/16 pixel
void ZoViewportSetFromRect(float x, float y);   // virtual screen units
ZoViewport *ZoViewportSet(const float rec[16]); // virtual units; words 4 and 5 kept
void ZoViewportSetArea(float x0, float y0, float x1, float y1);
void ZoViewportGetRect(float rec[16]);
float ZoViewportMapX(float x);
float ZoViewportMapY(float y);
float ZoViewportUnscaleX(float x);
float ZoViewportUnscaleY(float y);
void ZoViewportGetProjection(VuMtx *dst); // null: nothing
// Recomputes the scale pairs and the viewport matrix when the record changed.
void ZoViewportUpdate();
void ZoViewportBuildMatrix();
int ZoViewportChanged(); // set by every write of the current record

// Blends prelit colours between two stored sets: runs of {destination,
// count, count pairs of colours}, ended by a count of 0. Each destination's
// red, green and blue become (first w1 + second w0) >> 8, the fourth byte
// stays. A run is blended whole once started; the next unprocessed run goes
// to *resume and the budget left (may be negative) is returned.
int ZoColourBlendRuns(const void *runs, const uint32_t weights[2], int budget, const void **resume);
