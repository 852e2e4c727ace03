#pragma once
// Debris particles: the random seed the level start resets, so that every
// run of a level throws the same debris.
#include <cstdint>

struct DebrisState {
    uint32_t seed;
};
extern DebrisState Debris;
void DebrisSetSeed(uint32_t seed);
void DebrisReset();
