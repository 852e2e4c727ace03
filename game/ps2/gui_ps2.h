#pragma once
// The interface's console layer: the video-memory check over the loaded
// databanks and the faded draw of a special's object.
#include <cstdint>

#include "zomath.h"

class GUIMaker;
struct ZoHSpecial;
struct ZoRndrStream;

constexpr int GUIPS2_VRAM_TEXELS = 1048576;

// Makes every interface material current in the main stream (so its texture
// is uploaded) and warns when the images need more texels than video memory.
void GuiPs2CheckVram(GUIMaker *gui);
// The special's object through the fade program, its colour multiplied by
// alpha (0..1); the multiplier byte goes into byte 44 of the matrix.
int GuiPs2DrawSpecialFaded(const ZoHSpecial *special, VuMtx *matrix, float alpha);
// The per-draw callback: (1, 1, 1, multiplier / 128) to VU1 address 0x13.
void GuiPs2FadeColour(ZoRndrStream *stream, const VuMtx *matrix, int clip);
// The multiplier byte of an alpha: 0..127.
uint8_t GuiPs2FadeByte(float alpha);
