// The requests the effect passes draw: coloured point lights, which game
// objects raise each frame they glow, and the arcs of the strip queue with
// the strip textures they use.
#include "zortfx.h"
#include "zortfx_local.h"
#include "zorndr.h"

namespace {
// Each colour byte about grey on its own, so a byte above 0x80 gives 0
// rather than borrowing from its neighbour; alpha kept.
uint32_t Mirror(uint32_t colour) {
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        // A byte of 0x30 becomes 0x50, while 0x80 and above becomes 0.
        const int v = 0x80 - int((colour >> shift) & 0xFFu);
        out |= uint32_t(v > 0 ? v : 0) << shift;
    }
    return out;
}

// The key must be set first, because the position is copied through it here. The light pass reads
// this copy, so a vector that moves later has no effect until the request is renewed.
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

// The address in key identifies a light, not the vector's contents. A caller that passes the same
// pointer each frame raises one request's level by levelStep, and ageing takes decay off again. A
// zero levelStep or decay asks for a one-frame light at full level, which skips the search and
// takes a slot of its own.
void ZoRtFxAddLight(const ZoVec *key, uint32_t colour, uint32_t value, int16_t levelStep,
                    int16_t decay, float radius) {
    if (!key)
        return;
    if (ZoRtFxData.tint != ZORTFX_NEUTRAL_TINT)
        colour = Mirror(colour);
    ZoRtFxLightReq *lights = ZoRtFxData.lights;
    if (levelStep == 0 || decay == 0) {
        levelStep = decay = ZORTFX_FULL_LEVEL;
    } else {
        for (int i = 0; i < ZORTFX_LIGHT_REQUESTS; i++) {
            ZoRtFxLightReq &r = lights[i];
            if (!r.inUse || r.key != key)
                continue;
            r.refreshed = 1;
            // The sum is compared as an unsigned value, so one above 32767 is clamped to full
            // level instead of turning negative.
            const uint32_t sum = uint32_t(uint16_t(r.level + levelStep));
            r.level = sum >= uint32_t(ZORTFX_FULL_LEVEL) ? ZORTFX_FULL_LEVEL : int16_t(sum);
            Fill(r, colour, value, radius);
            return;
        }
    }
    // The first free slot is taken. When all are in use the request is dropped without notice.
    for (int i = 0; i < ZORTFX_LIGHT_REQUESTS; i++) {
        ZoRtFxLightReq &r = lights[i];
        if (r.inUse)
            continue;
        r.key = key;
        r.inUse = 1;
        // Full level with full decay is left unmarked: the next ageing takes the level to 0 and
        // frees the slot.
        if (!(levelStep == ZORTFX_FULL_LEVEL && decay == ZORTFX_FULL_LEVEL))
            r.refreshed = 1;
        r.step = decay;
        r.level = levelStep;
        Fill(r, colour, value, radius);
        return;
    }
}

// The state before ageing is saved so that a paused light pass can draw the same lights again. A
// level of 100 with a step of 150 becomes -50, which frees the slot. Both callers here clear the
// refreshed marks first, so a request renewed this frame pays its step too.
void ZoRtFxAgeLightRequests() {
    for (ZoRtFxLightReq &r : ZoRtFxData.lights) {
        r.savedInUse = r.inUse;
        r.savedLevel = r.level;
        if (r.inUse && !r.refreshed) {
            r.level = int16_t(uint16_t(r.level) - uint16_t(r.step));
            if (r.level <= 0)
                r.inUse = 0;
        }
    }
}

void ZoRtFxEndLightFrame() {
    for (ZoRtFxLightReq &r : ZoRtFxData.lights)
        if (r.inUse)
            r.refreshed = 0;
    ZoRtFxAgeLightRequests();
    ZoRtFxData.tint = ZORTFX_NEUTRAL_TINT;
}

// Just inUse is set, so the matrix and colour may still hold a former user's values and must be
// filled in. Returns null when the pool is full.
ZoRtFxLightObj *ZoRtFxLightObjAlloc() {
    for (ZoRtFxLightObj &l : ZoRtFxData.lightObjs)
        if (!l.inUse) {
            l.inUse = 1;
            return &l;
        }
    return nullptr;
}

void ZoRtFxLightObjFree(ZoRtFxLightObj *light) {
    if (!light)
        return;
    light->inUse = 0;
    // The cache is matched by address, so an entry left behind would be taken for the next light
    // allocated in this place. Black is stored because ZoRtFxSetObjectLight sends the slots
    // whether they have an owner or not.
    for (ZoRtFxCacheSlot &slot : ZoRtFxData.cache)
        if (slot.owner == light) {
            slot.owner = nullptr;
            slot.colour = {0, 0, 0};
        }
}

ZoRtFxLightObj *ZoRtFxLightObjGet(int index) {
    return &ZoRtFxData.lightObjs[index];
}

// A light keeps the slot it already has; otherwise the one with the lowest stamp is replaced, so
// stamps 5, 3, 9 give up slot 1. The direction and colour are written again even on a hit, since
// the light may have changed. The light must not be null.
void ZoRtFxSetObjectLight(ZoRtFxLightObj *light) {
    ZoRtFxCacheSlot *cache = ZoRtFxData.cache;
    int slot = -1;
    for (int i = 0; i < ZORTFX_CACHE_SLOTS && slot < 0; i++)
        if (cache[i].owner == light)
            slot = i;
    if (slot < 0) {
        slot = 0;
        for (int i = 1; i < ZORTFX_CACHE_SLOTS; i++)
            if (cache[i].stamp < cache[slot].stamp)
                slot = i;
    }
    const ZoVec down{0, 0, -1};
    ZoVecMtxRotate(&cache[slot].direction, &down, &light->matrix);
    cache[slot].colour = light->colour;
    cache[slot].stamp = ++ZoRtFxData.cacheStamp;
    cache[slot].owner = light;
    ZoRndrSetDirLights(&cache[0].direction.x, &cache[0].colour.x, &cache[1].direction.x,
                       &cache[1].colour.x, &cache[2].direction.x, &cache[2].colour.x);
}

const ZoRtFxCacheSlot *ZoRtFxGetObjectLightCache() {
    return ZoRtFxData.cache;
}

// Affects requests added from now on, not those already queued.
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
        a.seed = ZoRtFxRandomStep();
    // These draws are thrown away, so two arcs that both take new seeds in a row get them seven
    // steps apart.
    for (int i = 0; i < 6; i++)
        ZoRtFxRandomStep();
    q.count++;
}

const ZoRtFxArcQueue *ZoRtFxGetArcs() {
    return &ZoRtFxData.arcQueue;
}
