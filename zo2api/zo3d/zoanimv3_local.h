#pragma once
// The V3 decoder's state.
#include <cstdint>

struct ZoAnimV3State {
    uint8_t endJump = 0; // ZoAnimEndJumpFlag
};
extern ZoAnimV3State ZoAnimV3Local;
void ZoAnimV3ModuleReset(); // the start state: no end jump
