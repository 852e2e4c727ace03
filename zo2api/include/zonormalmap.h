#pragma once
// Normal maps: the palette texture whose palette the normal-mapped materials
// paint with their lighting before drawing.
#include <cstdint>

// Creates the palette texture once; a second call without a close is fatal
// ("ZoNormalMapInit called without closing first").
void ZoNormalMapInit();
// Releases the palette texture; the reserved palette block stays reserved.
void ZoNormalMapClose();
int ZoNormalMapPaletteTexture();    // texture id, 0 while closed
uint32_t ZoNormalMapPaletteBlock(); // the palette's video-memory block
