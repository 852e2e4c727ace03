#pragma once
// The time module's state: the stamp of the last mark.
#include <cstdint>

struct ZoTimeState {
    uint32_t markMs = 0; // milliseconds at the last ZoTimeMarkMs
};
extern ZoTimeState zotime;

// Back to the start state.
void ZoTimeStateReset();
