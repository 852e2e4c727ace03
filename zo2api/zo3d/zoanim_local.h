#pragma once
// The animation start-up's state.
#include <cstdint>

struct ZoAnimState {
    uint8_t bitCount[256] = {}; // ZoAnimBitCount
    int started = 0;
    bool counted = false; // the bit-count table is filled
};
extern ZoAnimState ZoAnimData;
void ZoAnimModuleReset(); // the start state: nothing counted, not started
