#pragma once
// The render-target screen effects' state.
#include <cstdint>

#include "zortfx.h"

struct ZoRtFxState {
    int made = 0; // the effect set is made (by the hardware start-up)
    ZoRtFxLightReq lights[ZORTFX_LIGHT_REQUESTS] = {};
    uint32_t tint = ZORTFX_NEUTRAL_TINT;
    uint32_t savedTint = ZORTFX_NEUTRAL_TINT;
    ZoRtFxLightObj lightObjs[ZORTFX_LIGHT_OBJECTS] = {};
    ZoRtFxCacheSlot cache[ZORTFX_CACHE_SLOTS] = {};
    int32_t cacheStamp = 0;
    ZoRtFxFogValues fog = {};
    ZoRtFxStripTexture strips[ZORTFX_STRIP_TEXTURES] = {};
    ZoRtFxArcQueue arcQueue = {};
    uint16_t random = 12345; // the effects' shared generator
};
extern ZoRtFxState ZoRtFxData;
void ZoRtFxModuleReset(); // the start state: no set made, no requests
