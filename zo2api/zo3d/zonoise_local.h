#pragma once
// The noise tables, each with the seed it was made with (0: none yet).
#include <cstdint>

struct ZoNoiseState {
    float value[256] = {};
    uint32_t valueSeed = 0;
    bool valueMade = false;
    float gradient[256][3] = {};
    uint32_t gradientSeed = 0;
    bool gradientMade = false;
    uint16_t a = 0, b = 0; // the pair generator
};
extern ZoNoiseState ZoNoiseData;
void ZoNoiseModuleReset();
