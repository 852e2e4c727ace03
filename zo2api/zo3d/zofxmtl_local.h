#pragma once
// Effect materials' state: the time their offsets are drawn with and the
// per-frame cache of offset blocks.

// The offset blocks made this frame for one frequency and amplitude: the
// draw callback REFs the records, the display lists CALL a RET packet, so
// each kind keeps its own address (null until made).
struct ZoFxMtlCacheEntry {
    const void *records; // the first of the 32 offset records
    const void *packet;  // a RET tag followed by the records
    float p0, p3;
};
constexpr int ZOFXMTL_CACHE_SIZE = 16;

struct ZoFxMtlState {
    int screenTexture = 0;   // the renderer's screen copy, once made
    float effectTime = 0.7f; // advanced by the time step every frame
    float timeStep = 0.0f;
    int cacheEnabled = 0; // from the first frame begin on
    int cacheCount = 0;
    ZoFxMtlCacheEntry cache[ZOFXMTL_CACHE_SIZE] = {};
};
extern ZoFxMtlState ZoFxMtlData;
void ZoFxMtlModuleReset(); // the start state: no screen texture, time 0.7, no cache
