// The requests the effect passes draw: coloured point lights, which game
// objects raise each frame they glow, and the arcs of the strip queue with
// the strip textures they use.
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

void ZoRtFxSetStripTexture(int slot, ZoMtl *material, float uA, float vA, float uB, float vB) {
    if (slot < 0 || slot >= ZORTFX_STRIP_TEXTURES)
        return;
    ZoRtFxData.strips[slot] = {material, uA, vA, uB, vB};
}

const ZoRtFxStripTexture *ZoRtFxGetStripTexture(int slot) {
    return slot >= 0 && slot < ZORTFX_STRIP_TEXTURES ? &ZoRtFxData.strips[slot] : nullptr;
}

namespace {
uint16_t RandomStep() {
    ZoRtFxData.random = uint16_t(ZoRtFxData.random * 9421u + 1u);
    return ZoRtFxData.random;
}
} // namespace

void ZoRtFxArcAdd(uint8_t kind, const ZoVec *start, const ZoVec *end, const ZoVec *bulgeDir,
                  float width, float pieceLength, float jitter, float bulge, uint32_t colour,
                  int32_t group) {
    ZoRtFxArcQueue &q = ZoRtFxData.arcQueue;
    if (q.count >= ZORTFX_ARCS)
        return;
    ZoRtFxArc &a = q.arcs[q.count];
    a.start = *start;
    a.end = *end;
    a.bulgeDir = *bulgeDir;
    a.width = width;
    a.pieceLength = pieceLength;
    a.jitter = jitter;
    a.bulge = bulge;
    a.kind = kind;
    a.colour = colour;
    a.group = group;
    // Every other pass keeps a slot's seed, so a strip's jitter holds for two passes.
    if ((q.frameCounter & 1) == 0 || a.seed == 0)
        a.seed = RandomStep();
    for (int i = 0; i < 6; i++)
        RandomStep();
    q.count++;
}

const ZoRtFxArcQueue *ZoRtFxGetArcs() {
    return &ZoRtFxData.arcQueue;
}
