#pragma once
// The blur unit's state: its materials, made once at start-up, and the
// counters of the chain being built.
#include <cstdint>

struct ZoMtl;
struct ZoRndrStream;

constexpr int ZORTBLUR_POOL = 16;
constexpr int ZORTBLUR_TRACE = 32;

struct ZoRtBlurState {
    int made = 0;
    ZoMtl *streamMtl = nullptr; // only its render stream is used
    ZoMtl *capture = nullptr;
    ZoMtl *pool[ZORTBLUR_POOL] = {};
    ZoMtl *composite = nullptr;
    ZoRndrStream *stream = nullptr;
    int32_t savedTarget = -1;
    uint32_t savedStreaming = 0;
    int32_t passIndex = 0;
    float offsetToggle = 0;
    uint64_t compositeAlpha = 0; // the ALPHA_1 value the last composite sent
    // What the last chain did, for the read-outs: the size of every target
    // it drew into and the offset of every resample, in order.
    int32_t targets = 0, resamples = 0;
    int16_t targetSize[ZORTBLUR_TRACE][2] = {};
    float resampleOffset[ZORTBLUR_TRACE] = {};
    float compositeV[2] = {}; // the composite's top and bottom v
};
extern ZoRtBlurState ZoRtBlurData;
void ZoRtBlurModuleReset();
