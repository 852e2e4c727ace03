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
    ZoRtFxBeamQueue beamQueue = {};
    ZoRtFxTargetSet targets = {};
    using SpeedBlur = ZoRtFxSpeedBlurState;
    SpeedBlur speedBlur = {};
    float (*terrainProbe)(float x, float y, float z) = nullptr;
    uint32_t trailFix = 0; // the factor the last trail blended with
    ZoRtFxSprite sprites[ZORTFX_SPRITES] = {};
    ZoRtFxStreakQueue streakQueue = {};
    ZoRtFxStreakTrace streakTrace = {};
    // What the last strip pass drew: records in order, quads, and a sum of
    // the quads' corner positions.
    int32_t stripRecords = 0, stripQuads = 0;
    int32_t stripOrder[ZORTFX_BEAMS] = {};
    uint32_t stripSum = 0;
    int32_t lightDiscs = 0;      // discs the last light pass drew
    int32_t lightSquare[4] = {}; // the last disc's square in the half-size targets
    uint16_t random = 12345;     // the effects' shared generator

    ZoRtFxMtls mtls = {};
    alignas(16) uint8_t packets[6144] = {}; // the replayed packets, then the lists
    const void *packet[4] = {};
    uint8_t *cursor = nullptr;        // the unit's packet cursor
    uint32_t *listDirect = nullptr;   // the open list's DIRECT code
    int packetCx = -1, packetCy = -1; // the drawing centre the packets were built for
    uint32_t workVram = 0;
    int mtl04Cleared = 0; // the 272-line change to the work target, done once
    int areasPlaced = 0;
    ZoRtFxDomeVertex dome[ZORTFX_DOME_STRIPS * ZORTFX_DOME_STRIP] = {};

    int32_t jitterPhase = 0;
    uint32_t greyRequest = 0;
    const uint32_t *colourRamp = nullptr;
    ZoRtFxVolumeState volume = {};
    VuMtx viewMatrix = {};
    struct Wobble {
        ZoVec position;
        float size, height;
    } wobblePoints[ZORTFX_WOBBLE_POINTS] = {};
    int wobbleCount = 0;
    ZoMtl *wobbleMaterial = nullptr;
    float wobbleS[4] = {}, wobbleT[4] = {};
    struct Shape {
        ZoVec local, vectors[3];
        uint32_t mode;
        const VuMtx *matrix;
        float value;
        uint16_t heading;
    } shape = {};
    float blurZoom[2] = {3.0f, 3.0f}, blurCentre[2] = {320.0f, 240.0f};
};
extern ZoRtFxState ZoRtFxData;
void ZoRtFxModuleReset(); // the start state: no set made, no requests
// Makes the stream current for drawing: no material or texture yet, linked
// onto the chain, its attributes brought up to date.
void ZoRtFxOpenStream(ZoRndrStream *stream);
// Closes the stream with a NEXT tag and ends the scene without the planes.
void ZoRtFxCloseScene(ZoRndrStream *stream);
