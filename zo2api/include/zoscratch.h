#pragma once
// The processor's scratchpad: 16 KB of fast on-chip memory handed out in
// stack order to the main thread outside vertical-blank code.
#include <cstdint>

// An 8-byte aligned block, or null with a message when it does not fit or
// the caller may not use the scratchpad.
void *ScratchAlloc(uint32_t size);
// Releases the most recent block.
void ScratchFree();
// Bytes in use.
uint32_t ScratchUsed();
