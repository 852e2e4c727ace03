#pragma once
// Rain around the camera: its strength, and the GIF tag writer its texture
// packets use.
#include <cstdint>

void ZoRainStateReset();
void ZoRainSetLevel(float level); // clamped to [0, 1]
float ZoRainGetLevel();
// Drops spawned by one update at a level.
int ZoRainDropsPerFrame(float level);

// A standard GIF tag of nreg registers (the numbers follow as ints),
// remembered as the open GIF tag; returns the position after it.
void *ZoGifTagWrite(void *p, int nloop, int eop, int pre, int prim, int flg, int nreg, ...);
