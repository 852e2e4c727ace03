#pragma once
// Inside the renderer's VU1 programs: how an uploaded block names itself.
#include <cstdint>

// The first instruction of every uploaded block: this word, then the block number.
constexpr uint32_t kZoRndrProgramMagic = 0x5A4F5631;

// Instructions the block's MPGs upload (0 outside 1-29).
int ZoRndrProgramBlockCount(int block);
