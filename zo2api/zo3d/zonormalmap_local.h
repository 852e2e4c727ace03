#pragma once
// Normal maps' state: the palette texture and its video-memory block.
#include <cstdint>

struct ZoMtl;

struct ZoNormalMapState {
    int initialised = 0;
    int paletteTexture = 0;
    uint32_t paletteBlock = 0; // reserved once, never returned
    ZoMtl *source = nullptr;   // kept when that material is released
};
extern ZoNormalMapState ZoNormalMapData;
void ZoNormalMapModuleReset(); // the start state: not made
