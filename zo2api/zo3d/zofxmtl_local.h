#pragma once
// Effect materials' state: the time their offsets are drawn with and the
// per-frame cache of offset blocks.

// An offset block made this frame, by its frequency and amplitude.
struct ZoFxMtlCacheEntry {
    const void *block;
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
