#pragma once
// The rain's render target: a 64 x 32 texture the rain redraws every frame,
// the material that samples it for the drops and the fill material used
// while drawing into it. The video memory is handed in by the caller each
// time (the debris pass reserves it).
struct ZoMtl;

constexpr int ZORTFX_RAIN_WIDTH = 64, ZORTFX_RAIN_HEIGHT = 32;

struct ZoRtFxRainMtls {
    ZoMtl *target; // its texture is the render target
    ZoMtl *draw;   // samples the same memory (texel coordinates)
    ZoMtl *fill;   // flat, unblended: clears the target
};

// Makes the three materials once (the effects' start-up calls it).
void ZoRtFxRainInit();
// Releases the three materials and their textures; the set is empty again.
void ZoRtFxRainRelease();
// The set; its pointers are null before the start-up.
const ZoRtFxRainMtls *ZoRtFxGetRainMtls();
