#pragma once
// Rain around the camera: its strength, the drops' update and drawing, the
// texture they are drawn with, and the GIF tag writer its packets use.
#include <cstdint>

void ZoRainStateReset();
void ZoRainSetLevel(float level); // clamped to [0, 1]
float ZoRainGetLevel();
// Drops spawned by one update at a level.
int ZoRainDropsPerFrame(float level);
// The drops' debris key, -1 while there is none.
int ZoRainKey();

// Once a frame from the overlay pass; suppress (the editor is on) spawns
// nothing but keeps the key and its drops.
void ZoRainUpdate(int suppress);
// From the debris target pass, with the video memory of the rain texture.
void ZoRainDraw(int vram);
// Redraws the rain texture on the main stream (called by the draw).
void ZoRainDrawTexture(float cosTilt);
// Appends one droplet (x, y in sixteenths of a texture pixel, alpha 0-128)
// to the open GIF packet of the texture drawing; nothing when none is open.
void ZoRainDrawDroplet(int x, int y, int alpha, float scale, float stretch);

// A standard GIF tag of nreg registers (the numbers follow as ints),
// remembered as the open GIF tag; returns the position after it.
void *ZoGifTagWrite(void *p, int nloop, int eop, int pre, int prim, int flg, int nreg, ...);
