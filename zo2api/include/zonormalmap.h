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

struct ZoTexDesc;
struct ZoMtl;
struct ZoRndrStream;
// An 8-bit palettised height map into a normal map in place: two levels, the
// second all index 0, type 5. Returns 2.
int ZoNormalMapConvert(ZoTexDesc *desc);
// Slope levels (y << 4) | x, 8 flat, from the red bytes of the palette.
void ZoNormalMapFromHeights(int width, int height, const uint8_t *src, uint8_t *dst,
                            const uint8_t *palette);
// Bits 3 and 4 exchanged (the palette's storage order), then 0 stored as 1.
void ZoNormalMapSwizzle(ZoTexDesc *desc);
void ZoNormalMapSetSource(ZoMtl *mtl); // the material whose normal map borrowers share
ZoMtl *ZoNormalMapSource();
// The VU1 data packet of the plain kind: the palette sprite's GIF packet,
// the strip tag, the first corner's coordinates and the view matrix.
void ZoNormalMapPalettePacket(ZoRndrStream *stream, int vuAddress, ZoMtl *mtl);
void ZoNormalMapMtlDraw(ZoMtl *mtl, ZoRndrStream *stream, int phase);
void ZoNormalMapMtlDrawTinted(ZoMtl *mtl, ZoRndrStream *stream, int phase);
