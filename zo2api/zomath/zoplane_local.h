#pragma once
// The random generators' global seeds, kept with the planes.
#include <cstdint>

struct ZoPlaneState {
    uint32_t rand16Seed = 4965;
    uint32_t rand32Seed = 0;
    int32_t minStdSeed = 1;
};
extern ZoPlaneState zoplane;

// Back to the start state: every seed at its start value.
void ZoPlaneStateReset();
