#pragma once
// Inside the renderer's VU1 programs: how an uploaded block names itself.
#include <cstdint>

// Instructions the block's MPGs upload (0 outside 1-29).
int ZoRndrProgramBlockCount(int block);
