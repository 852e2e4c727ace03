// The frame cycle: ZoFrameBegin and ZoFrameEnd bracket every frame; the end
// measures the frame on the processor clock and hands over to the renderer.
// The libraries above the foundation take part through the services they
// register: one table per library, kept in its slot, so the calls run in the
// slots' fixed order whatever order the program registered them in.
#include "zoapi.h"
#include "zoapi_local.h"

#include <cstring>

#include "zoerror.h"

ZoApiState zoapi;
ZoFrameState &ZoFrame = zoapi.frame;

void ZoApiStateReset() {
    zoapi = ZoApiState{};
}
// What the program wired at start (the libraries' tables and the hooks they
// lend): not module state, so the engine reset keeps it.
ZoPlatformHooks ZoPlatform;

namespace {

constexpr float kMaxFrameTime = 0.1f;

const ZoServices *registered[ZOLIB_COUNT]; // wired at start, kept by the engine reset

} // namespace

void ZoServicesRegister(const ZoServices *services) {
    if (!services || services->library < 0 || services->library >= ZOLIB_COUNT)
        return;
    registered[services->library] = services;
    if (services->attach)
        services->attach();
}

void ZoServicesHwStart(int stage, ZoHwStart *hw) {
    for (const ZoServices *s : registered)
        if (s && s->hwStart)
            s->hwStart(stage, hw);
}

void ZoServicesBgThreadStarted(int threadId) {
    for (const ZoServices *s : registered)
        if (s && s->bgThreadStarted)
            s->bgThreadStarted(threadId);
}

void ZoEngineReset() {
    for (int i = ZOLIB_COUNT - 1; i >= 0; i--)
        if (registered[i] && registered[i]->reset)
            registered[i]->reset();
}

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
    for (const ZoServices *s : registered)
        if (s && s->frameBegin)
            s->frameBegin();
}

float ZoFrameEnd() {
    if (ZoFrame.depth < 1)
        ZO_ERROR("ZoFrameEnd called without first calling ZoFrameBegin.");
    ZoFrame.depth--;
    ZoFrame.frameCount++;
    // The libraries' frame work runs a frame behind: it takes the time measured last frame.
    for (const ZoServices *s : registered)
        if (s && s->frameUpdate)
            s->frameUpdate(ZoFrame.frameTime);
    ZoTime now, elapsed;
    ZoTimeGet(&now);
    ZoTimeDiff(&elapsed, &now, &ZoFrame.lastEnd);
    ZoFrame.frameTime = ZoTimeToSeconds(&elapsed);
    ZoFrame.lastEnd = now;
    if (ZoFrame.frameTime > kMaxFrameTime)
        ZoFrame.frameTime = kMaxFrameTime;
    for (const ZoServices *s : registered)
        if (s && s->frameEnd)
            s->frameEnd(zoapi.frameEndCallback);
    ZoTimeGet(&ZoFrame.afterFrame);
    return ZoFrame.frameTime;
}

float ZoFrameGetDelta() {
    return ZoFrame.frameTime;
}

void ZoFrameSetEndCallback(ZoFrameEndFn fn) {
    zoapi.frameEndCallback = fn;
}

void ZoSetFrameEndHook(void (*fn)()) {
    ZoFrameSetEndCallback(fn);
}
