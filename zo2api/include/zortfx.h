#pragma once
// The render-target screen effects' start-up, the coloured point-light
// requests the passes draw, and the strip materials of the beam queues.
#include <cstdint>

#include "zomath.h"

struct ZoMtl;

// Resets the effects' shared state.
void ZoRtFxResetState();
// Makes the effects' material set once.
void ZoRtFxInit();
int ZoRtFxMade();

constexpr int ZORTFX_LIGHT_REQUESTS = 16;
constexpr uint32_t ZORTFX_NEUTRAL_TINT = 0x80808080u;
constexpr int16_t ZORTFX_FULL_LEVEL = 0x4000;

// One coloured point-light request: a sphere of light the light pass draws
// into the finished scene. The requester's position pointer is its key.
struct ZoRtFxLightReq {
    ZoVec position;
    float radius;
    uint32_t colour; // RGBA, red in the low byte; alpha is the strength
    uint32_t value;  // the blending of the disc
    float scale;
    int16_t level; // 0x4000 full
    int16_t step;  // taken off the level by each ageing
    int16_t savedLevel;
    uint16_t savedInUse;
    uint8_t fade;
    uint8_t spare;
    uint8_t inUse;
    uint8_t refreshed;
    const ZoVec *key;
};
static_assert(sizeof(ZoRtFxLightReq) == 44);

// Raises a request, or renews the key's one when both steps are non-zero;
// a zero step gives the defaults (a new record living one frame). Dropped
// when all 16 are in use.
void ZoRtFxAddLight(const ZoVec *key, uint32_t colour, uint32_t value, int16_t levelStep,
                    int16_t decay, float radius);
void ZoRtFxSetTint(uint32_t tint);
const ZoRtFxLightReq *ZoRtFxGetLightRequests(); // the 16 records

constexpr int ZORTFX_STRIP_MATERIALS = 4;
struct ZoRtFxStripMtl {
    ZoMtl *material;
    float u0, v0, u1, v1; // texture rectangle
};
// Registers a strip material in one of 4 slots; other slot numbers are ignored.
void ZoRtFxSetStripMaterial(int slot, ZoMtl *material, float u0, float v0, float u1, float v1);
const ZoRtFxStripMtl *ZoRtFxGetStripMaterial(int slot); // null outside 0..3
