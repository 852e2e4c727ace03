// The console side of the viewport: the viewport matrix and the two scale
// pairs (view volume and guard band) that the clip matrices use.
#include "zoviewport.h"

#include "../zoviewport_local.h"

namespace {
// One axis: full span gets the guard band (1800 pixels either side of the
// centre at screen scale 1), a part of the screen is widened to fill it.
void Scales(float lo, float hi, int32_t size, float screenScale, float otherGuard, float *clip,
            float *guard) {
    if (lo == 0.0f && hi == 1.0f) {
        *clip = 1.0f;
        *guard = screenScale == 1.0f ? float(size) / 57600.0f : otherGuard;
    } else {
        *clip = *guard = 1.0f / (hi - lo);
    }
}
} // namespace

void ZoViewportBuildMatrix() {
    const ZoViewport &v = ZoViewportData.current;
    VuMtx &m = ZoViewportData.matrix;
    m = ZoMtxZeroConst;
    const float w = float(v.xScale + 32), h = float(v.yScale + 32);
    m.m[0][0] = w / 2.0f;
    m.m[1][1] = -h / 2.0f;
    m.m[2][2] = v.depthEnd - v.depthOrigin;
    m.m[3][0] = float(v.xOffset - 16) + w * v.xCentre;
    m.m[3][1] = float(v.yOffset - 16) + h * v.yCentre;
    m.m[3][2] = v.depthOrigin;
    m.m[3][3] = 1.0f;
}

void ZoViewportUpdate() {
    if (!ZoViewportData.changed)
        return;
    ZoViewportData.changed = 0;
    ZoViewportBuildMatrix();
    ZoViewport &v = ZoViewportData.current;
    Scales(v.clipMinX, v.clipMaxX, v.xScale, ZoViewportWindow.scaleX, 0.81f, &v.clipScaleX,
           &v.guardScaleX);
    Scales(v.clipMinY, v.clipMaxY, v.yScale, ZoViewportWindow.scaleY, 0.7f, &v.clipScaleY,
           &v.guardScaleY);
}
