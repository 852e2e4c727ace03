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

constexpr int ZORTFX_STRIP_TEXTURES = 4;
struct ZoRtFxStripTexture {
    ZoMtl *material;      // null: unset
    float uA, vA, uB, vB; // the rectangle every piece uses
};
// Sets one of the 4 strip texture slots; other slot numbers are ignored.
void ZoRtFxSetStripTexture(int slot, ZoMtl *material, float uA, float vA, float uB, float vB);
const ZoRtFxStripTexture *ZoRtFxGetStripTexture(int slot); // null outside 0..3

constexpr int ZORTFX_ARCS = 16;
// One curved strip between two points, bowed out along the bulge direction.
struct ZoRtFxArc {
    ZoVec start, end;
    ZoVec bulgeDir; // only its direction counts
    float width;    // half-width in world units
    float pieceLength;
    float jitter;
    float bulge; // how far the middle bows out
    uint8_t kind;
    uint32_t colour; // RGBA, red in the low byte
    int32_t group;   // strip texture slot
    uint32_t seed;   // 16 bits of jitter seed
};
struct ZoRtFxArcQueue {
    ZoRtFxArc arcs[ZORTFX_ARCS];
    int32_t count;
    int32_t savedCount;    // drawn by the last pass
    uint32_t frameCounter; // unpaused arc passes
};
// Queues an arc for this view's arc pass; dropped when 16 are queued.
void ZoRtFxArcAdd(uint8_t kind, const ZoVec *start, const ZoVec *end, const ZoVec *bulgeDir,
                  float width, float pieceLength, float jitter, float bulge, uint32_t colour,
                  int32_t group);
const ZoRtFxArcQueue *ZoRtFxGetArcs();
