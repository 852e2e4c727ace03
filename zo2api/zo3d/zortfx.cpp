// The render-target screen effects: their state is reset and their set made
// once by the hardware start-up; the effect passes own their materials.
#include "zortfx.h"

#include "zo3d_state.h"
#include "zortfx_local.h"

constinit ZoRtFxState ZoRtFxData{};

void ZoRtFxResetState() {
    ZoRtFxState &d = ZoRtFxData;
    for (ZoRtFxCacheSlot &slot : d.cache) {
        slot.colour = {0, 0, 0};
        slot.owner = nullptr;
        slot.stamp = 0;
    }
    d.cacheStamp = 0;
    for (int i = 0; i < ZORTFX_LIGHT_OBJECTS; i++) {
        d.lightObjs[i].index = i;
        d.lightObjs[i].inUse = 0;
    }
    d.savedTint = ZORTFX_NEUTRAL_TINT;
    d.arcQueue.count = d.arcQueue.savedCount = 0;
}

void ZoRtFxInit() {
    ZoRtFxResetFog();
    ZoRtFxData.made = 1;
}

int ZoRtFxMade() {
    return ZoRtFxData.made;
}

void ZoRtFxModuleReset() {
    Zo3dStateRenew(ZoRtFxData);
}

void ZoRtFxSetFog(float start, float end, uint32_t colour, uint32_t blurDensity, uint32_t haze) {
    ZoRtFxFogValues &f = ZoRtFxData.fog;
    f.fogStart = start;
    f.fogEnd = end;
    f.fogColour = colour;
    f.blur = blurDensity << 24;
    f.haze = haze;
    f.fogMode = 0;
}

void ZoRtFxResetFog() {
    ZoRtFxFogValues &f = ZoRtFxData.fog;
    f.fogStart = f.fogEnd = 0;
    f.fogColour = f.blur = 0;
}

const ZoRtFxFogValues *ZoRtFxGetFog() {
    return &ZoRtFxData.fog;
}
