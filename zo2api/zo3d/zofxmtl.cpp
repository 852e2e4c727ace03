// Effect materials: the time their offsets are drawn with, and the per-frame
// cache of offset blocks.
#include "zofxmtl.h"

#include "zorndr.h"

namespace {
int screenTexture;
float effectTime = 0.7f;
float timeStep;
int cacheEnabled;
int cacheCount;
} // namespace

void ZoFxMtlInit() {
    screenTexture = ZoRndrScreenCopyInit();
}

int ZoFxMtlScreenTexture() {
    return screenTexture;
}

void ZoFxMtlSetTimeStep(float frameTime) {
    timeStep = frameTime * 0.1f;
}

void ZoFxMtlFrameBegin() {
    cacheEnabled = 1;
    cacheCount = 0;
    effectTime += timeStep;
}

float ZoFxMtlTime() {
    return effectTime;
}
int ZoFxMtlCacheEnabled() {
    return cacheEnabled;
}
int ZoFxMtlCacheCount() {
    return cacheCount;
}
