#pragma once
// The texture table: a fixed array of slots named by texture id = slot + 1
// (0 = none; negative ids name the video buffers, see ps2txtr.h), the
// description a texture is created from, and the ".pnt" texture image.
#include <cstdint>

// Texture types: 0-7 images, 8-19, 21 and 22 render targets.
constexpr uint32_t ZOTEX_TYPE_IMAGE_LAST = 7;
constexpr int ZOTEX_LEVELS = 7; // mip levels a slot can hold

// What a texture is created from; also the head of every slot.
struct ZoTexDesc {
    uint32_t type;
    int32_t width, height; // texels; powers of two for images
    uint16_t levels; // description: mip levels in pixels (0 and 1: one); ".pnt" slot: count - 1
    uint16_t pad;
    uint8_t *pixels;  // level 0 first, each level after the previous; may be null
    uint8_t *palette; // 16 or 256 entries R, G, B, A; may be null
};
static_assert(sizeof(ZoTexDesc) == 24);
static_assert(__builtin_offsetof(ZoTexDesc, levels) == 12);
static_assert(__builtin_offsetof(ZoTexDesc, pixels) == 16);
static_assert(__builtin_offsetof(ZoTexDesc, palette) == 20);

// The GS side of a slot (VRAM addresses and sizes in 256-byte blocks).
struct ZoTexGs {
    uint16_t lowaddr;                   // lowest block of the last upload
    uint16_t highaddr;                  // block the last upload started below
    uint16_t req;                       // blocks one upload of every level and the palette needs
    uint16_t resident;                  // bit 0: uploaded by the accommodation
    uint16_t tw, th;                    // log2 of width and height (TEX0 TW, TH)
    uint8_t *levelPacket[ZOTEX_LEVELS]; // DMA-callable uploads ending in RET
    uint32_t levelSize[ZOTEX_LEVELS];   // bytes of each packet; targets: [0] = size in blocks
    uint32_t offset[ZOTEX_LEVELS];      // VRAM bytes in whole pages, or a block offset (packed)
    uint16_t tbp[ZOTEX_LEVELS];         // block address of each level; tbp[0] 0: not placed
    uint16_t tbw[ZOTEX_LEVELS];         // buffer width in 64 texels
    uint16_t xferWidth[ZOTEX_LEVELS];   // buffer width of the transfer (BITBLTBUF)
    uint8_t levels;                     // mip levels present (0-7)
    uint8_t psm;                        // sampling pixel storage mode
    uint8_t xferPsm;                    // transfer pixel storage mode
    uint8_t tcc;                        // 1: texels carry alpha
    uint8_t alphaExp;                   // 0 none, 1 TEXA TA0 0x80, 2 TEXA TA1 0x80
    uint8_t tfx;                        // GS texture function
    uint8_t *palettePacket;             // may be null
    uint8_t *framePalette;              // this frame's palette packet; may be null
    uint16_t cbp;                       // palette block address
    uint16_t clutWidth;                 // palette buffer width in 64 entries
    uint16_t cpsm;                      // palette storage mode (0: 32-bit)
    uint16_t paletteVram;               // bytes: one 8 KB page
    uint16_t paletteSize;               // bytes of the palette packet's memory
    uint32_t fixedAddr;                 // block address given from outside; 0: none
};
static_assert(sizeof(ZoTexGs) == 168);
static_assert(__builtin_offsetof(ZoTexGs, levelPacket) == 12);
static_assert(__builtin_offsetof(ZoTexGs, tbp) == 96);
static_assert(__builtin_offsetof(ZoTexGs, levels) == 138);
static_assert(__builtin_offsetof(ZoTexGs, palettePacket) == 144);
static_assert(__builtin_offsetof(ZoTexGs, cbp) == 152);
static_assert(__builtin_offsetof(ZoTexGs, fixedAddr) == 164);

constexpr uint64_t ZOTEX_COUNT_MASK = 0xFFFF;
constexpr uint64_t ZOTEX_IN_USE = 1u << 16;
constexpr uint64_t ZOTEX_NOT_OWNED =
    1u << 17; // pixels and packets belong to an image or caller memory

struct ZoTex {
    ZoTexDesc desc;
    uint64_t flags; // bits 0-15 count, ZOTEX_IN_USE, ZOTEX_NOT_OWNED
    ZoTexGs gs;
    uint8_t pad[24];
};
static_assert(sizeof(ZoTex) == 224);
static_assert(__builtin_offsetof(ZoTex, flags) == 24);
static_assert(__builtin_offsetof(ZoTex, gs) == 32);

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
