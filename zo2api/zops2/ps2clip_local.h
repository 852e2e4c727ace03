#pragma once
// The clipper's state: its two vertex buffers and the running outcode word.
#include <cstdint>

#include "ps2clip.h"

struct Ps2ClipBuffer {
    ZoClipVertex v[ZOCLIP_MAX_VERTICES];
    int count;
};

struct Ps2ClipState {
    Ps2ClipBuffer buffers[2] = {};
    int current = 0;       // the buffer a pass reads; the other takes its output
    uint32_t outcodes = 0; // 6 bits a vertex, the latest lowest
    void Reset() { *this = Ps2ClipState{}; }
};
extern Ps2ClipState ps2clip;
