// Coloured point-light requests: game objects raise one each frame they
// glow; the light pass draws and ages them. The beam queues' strip
// materials are registered here too.
#include "zortfx.h"
#include "zortfx_local.h"

namespace {
void Fill(ZoRtFxLightReq &r, uint32_t colour, uint32_t value, float radius) {
    r.position = *r.key;
    r.radius = radius;
    r.value = value;
    r.colour = colour;
    r.scale = 1.0f;
    r.fade = 0;
    r.spare = 0;
}
} // namespace

void ZoRtFxAddLight(const ZoVec *key, uint32_t colour, uint32_t value, int16_t levelStep,
                    int16_t decay, float radius) {
    if (!key)
        return;
    if (ZoRtFxData.tint != ZORTFX_NEUTRAL_TINT)
        colour = (colour & 0xFF000000u) + 0x808080u - (colour & 0xFFFFFFu);
    ZoRtFxLightReq *lights = ZoRtFxData.lights;
    if (levelStep == 0 || decay == 0) {
        levelStep = decay = ZORTFX_FULL_LEVEL;
    } else {
        for (int i = 0; i < ZORTFX_LIGHT_REQUESTS; i++) {
            ZoRtFxLightReq &r = lights[i];
            if (!r.inUse || r.key != key)
                continue;
            r.refreshed = 1;
            const uint32_t sum = uint32_t(uint16_t(r.level + levelStep));
            r.level = sum >= uint32_t(ZORTFX_FULL_LEVEL) ? ZORTFX_FULL_LEVEL : int16_t(sum);
            Fill(r, colour, value, radius);
            return;
        }
    }
    for (int i = 0; i < ZORTFX_LIGHT_REQUESTS; i++) {
        ZoRtFxLightReq &r = lights[i];
        if (r.inUse)
            continue;
        r.key = key;
        r.inUse = 1;
        if (!(levelStep == ZORTFX_FULL_LEVEL && decay == ZORTFX_FULL_LEVEL))
            r.refreshed = 1;
        r.step = decay;
        r.level = levelStep;
        Fill(r, colour, value, radius);
        return;
    }
}

void ZoRtFxSetTint(uint32_t tint) {
    ZoRtFxData.tint = tint;
}

const ZoRtFxLightReq *ZoRtFxGetLightRequests() {
    return ZoRtFxData.lights;
}

void ZoRtFxSetStripMaterial(int slot, ZoMtl *material, float u0, float v0, float u1, float v1) {
    if (slot < 0 || slot >= ZORTFX_STRIP_MATERIALS)
        return;
    ZoRtFxData.strips[slot] = {material, u0, v0, u1, v1};
}

const ZoRtFxStripMtl *ZoRtFxGetStripMaterial(int slot) {
    return slot >= 0 && slot < ZORTFX_STRIP_MATERIALS ? &ZoRtFxData.strips[slot] : nullptr;
}
