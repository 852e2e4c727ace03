#pragma once
// The animation system's start-up.
#include <cstdint>

// Fills the bit-count table, marks the system started and carves the default
// joint buffer of count joints at *poolTop (advanced).
void ZoAnimInit(int count, uint32_t *poolTop, uint32_t poolEnd);
int ZoAnimStarted();
extern uint8_t ZoAnimBitCount[256]; // entry i: the set bits of i
