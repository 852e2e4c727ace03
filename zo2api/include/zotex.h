#pragma once
// The texture table: a fixed array of slots named by texture id = slot + 1
// (0 = none; negative ids name the video buffers, see ps2txtr.h), the
// description a texture is created from, and the ".pnt" texture image.
#include <cstdint>

#include "ps2txtr.h" // the texture records

// Releases a table set up before, carves count slots from the pool at
// *cursor (16-aligned, cursor advanced) and resets the VRAM bookkeeping.
void ZoTexInit(uint32_t *cursor, int count);
void ZoTexInitDefault(); // 1024 slots from the heap, taken once and kept

// Creation: id or 0. ZoTexCreateLocked reports "Unable to allocate texture"
// (fatal) when no slot is free or the GS side cannot be built; with a cursor
// every buffer comes from the caller's memory, which the slot does not own.
int ZoTexCreateEmpty(const ZoTexDesc *desc);
int ZoTexCreateLocked(const ZoTexDesc *desc, uint32_t *cursor, uint32_t *limit);
int ZoTexCreateUnlocked(const ZoTexDesc *desc);
// From a ".pnt" image of size bytes that stays in place for the texture's
// life; 0 for a version other than 0 and 1 or an image whose levels or
// blocks do not fit in size.
int ZoTexCreateFromData(const void *image, uint32_t size);
// Loads name + ".pnt" at *cursor rounded up to 16 (below end) and creates
// the texture; the cursor passes the bytes loaded. 0 when nothing loaded.
int ZoTexReadPnt(const char *name, uint8_t **cursor, uint8_t *end);
// Loads the file of exactly that name into buffer (rounded up to 16); bytes
// used including the alignment go through outSize when given.
int ZoTexLoadPntBuffer(const char *name, void *buffer, int size, int *outSize);
// Writes the slot as a version-1 ".pnt" into buffer: bytes written, 0 for a
// free slot. Running past the buffer: "Recovery buffer overflow" (fatal).
// With relocate the slot's packets become the copies in the buffer (which the
// slot then does not own).
int ZoTexWriteImage(int id, void *buffer, int size, int header, int palette, int levels,
                    int relocate);
int ZoTexWriteImageAll(int id, void *buffer, int size, int *out);

void ZoTexRelease(int id); // ids below 1 and free slots are ignored
void ZoTexReleaseAll();
int ZoTexDecRef(int id); // the new count; 0 for ids below 1
int ZoTexGetWidth(int id);
int ZoTexGetHeight(int id);
// 1 for a slot in use with its records through the given pointers; else
// null through them and 0.
int ZoTexGetRecords(int id, ZoTex **tex, ZoTexGs **gs);

// Debug display: the textures in use as tiles, page by page (up to 64 a
// page), drawn with the alpha mode (types with alpha only) and the mipmap
// scale of ZoScreenRect; a negative page only sets up its materials.
void ZoTexBrowse(int page, int alphaMode, float scale);

int ZoTexBitsPerPixel(uint32_t type);
int ZoTexImageBytes(uint32_t type, int width, int height);
