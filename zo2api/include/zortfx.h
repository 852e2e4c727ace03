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

// Borrowed light objects: the owner fills its colour and matrix (the light
// shines along -Z) and hands it to the vertex lighting through the cache.
struct ZoRtFxLightObj {
    uint8_t owner0[20];
    ZoVec colour;
    uint8_t owner1[32];
    VuMtx matrix;
    uint8_t owner2[8];
    int32_t index; // 0 to 7
    int32_t inUse;
};
static_assert(sizeof(ZoRtFxLightObj) == 144);
constexpr int ZORTFX_LIGHT_OBJECTS = 8, ZORTFX_CACHE_SLOTS = 3;

ZoRtFxLightObj *ZoRtFxLightObjAlloc(); // the first free one; null when all are taken
void ZoRtFxLightObjFree(ZoRtFxLightObj *light);
ZoRtFxLightObj *ZoRtFxLightObjGet(int index); // 0 to 7, unchecked
// Puts the object's light in its cache slot (else the oldest one) and hands
// the three slots to the renderer's directional lights.
void ZoRtFxSetObjectLight(ZoRtFxLightObj *light);
struct ZoRtFxCacheSlot {
    ZoVec direction;
    ZoVec colour;
    const ZoRtFxLightObj *owner;
    int32_t stamp;
};
const ZoRtFxCacheSlot *ZoRtFxGetObjectLightCache(); // the three slots

// Ages every request one frame: a record not renewed this frame loses its
// step, and ends at a level of 0 or below. Copies of the level and in-use
// flag from before the step are kept for paused redraws.
void ZoRtFxAgeLightRequests();
// What the light pass does around its drawing, once a frame until it draws:
// clears the renewal mark of the live requests, ages them, tint back to neutral.
void ZoRtFxEndLightFrame();

// The fog the fog passes read, written by the game every view.
struct ZoRtFxFogValues {
    float fogStart, fogEnd;
    uint32_t fogColour; // red in the low byte; the top byte the density, 0x80 full
    uint32_t blur;      // the blur density in the top byte
    uint32_t haze;      // haze colour, its density in the top byte
    int32_t fogMode;    // 0: depth fog
};
// start, end, colour, blur density (0 to 128), haze colour with its density.
void ZoRtFxSetFog(float start, float end, uint32_t colour, uint32_t blurDensity, uint32_t haze);
void ZoRtFxResetFog(); // start, end, colour and blur back to 0
const ZoRtFxFogValues *ZoRtFxGetFog();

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
