// The frame cycle: ZoFrameBegin and ZoFrameEnd bracket every frame; the end
// measures the frame on the processor clock and hands over to the renderer.
#include "zoapi.h"
#include "zoapi_local.h"

#include <cstring>

#include "zoerror.h"
#include "zofxmtl.h"
#include "zoportal.h"
#include "zorndr.h"
#include "zotexanm.h"
#include "zotimebar.h"

ZoApiState zoapi;
ZoFrameState &ZoFrame = zoapi.frame;

void ZoApiStateReset() {
    zoapi = ZoApiState{};
}

namespace {

constexpr float kMaxFrameTime = 0.1f;

} // namespace

void ZoApiInit() {
    std::memset(&ZoFrame, 0, sizeof ZoFrame);
    ZoFrame.videoMode = 2;
    ZoFrame.swapMode = 2;
    ZoFrame.frameRate = 60.0f;
    zoapi.frameEndCallback = nullptr;
}

void ZoFrameBegin() {
    if (ZoFrame.depth != 0)
        ZO_ERROR("ZoFrameBegin called twice without closing previous call with ZoFrameEnd.");
    ZoFrame.depth++;
    ZoPortalFrameReset();
    ZoFxMtlFrameBegin();
}

float ZoFrameEnd() {
    if (ZoFrame.depth < 1)
        ZO_ERROR("ZoFrameEnd called without first calling ZoFrameBegin.");
    ZoFrame.depth--;
    ZoFrame.frameCount++;
    // Texture animation runs a frame behind: it takes the time measured last frame.
    ZoTexAnimUpdate(ZoFrame.frameTime);
    ZoTime now, elapsed;
    ZoTimeGet(&now);
    ZoTimeDiff(&elapsed, &now, &ZoFrame.lastEnd);
    ZoFrame.frameTime = ZoTimeToSeconds(&elapsed);
    ZoFrame.lastEnd = now;
    if (ZoFrame.frameTime > kMaxFrameTime)
        ZoFrame.frameTime = kMaxFrameTime;
    ZoTimeBarDraw(-1);
    ZoRndrFrameEnd(-1, zoapi.frameEndCallback);
    ZoTimeGet(&ZoFrame.afterFrame);
    return ZoFrame.frameTime;
}

float ZoFrameGetDelta() {
    return ZoFrame.frameTime;
}

void ZoFrameSetEndCallback(ZoFrameEndFn fn) {
    zoapi.frameEndCallback = fn;
}
