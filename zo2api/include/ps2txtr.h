#pragma once
// The GS side of textures: the level and palette packets built once at
// creation, render-target formats, bitmaps read into descriptions, and the
// video memory (reservations, fixed addresses, the accommodation that
// uploads a texture again each time it is drawn) with the packets that
// upload and select textures. VRAM addresses and sizes are in 256-byte
// blocks; 16384 blocks in all.
#include <cstdint>

// The texture records (the table of slots itself is the texture module's, zotex.h).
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

struct ZoMtl;
struct ZoRndrStream;

// GS pixel storage modes.
constexpr uint8_t ZOTEX_PSMCT32 = 0x00, ZOTEX_PSMCT24 = 0x01, ZOTEX_PSMCT16 = 0x02,
                  ZOTEX_PSMCT16S = 0x0A, ZOTEX_PSMT8 = 0x13, ZOTEX_PSMT4 = 0x14,
                  ZOTEX_PSMT8H = 0x1B, ZOTEX_PSMZ32 = 0x30, ZOTEX_PSMZ24 = 0x31,
                  ZOTEX_PSMZ16 = 0x32;
constexpr uint32_t ZOTEX_VRAM_BLOCKS = 16384;
constexpr int ZOTEX_RESERVATIONS = 256;
constexpr uint32_t ZOTEX_CHUNK_BYTES = 512000; // IMAGE data per DMA chunk of a level packet

// Building (at creation). Each returns 1 on success, 0 when refused.
int ZoTexBuildGs(ZoTexDesc *desc, ZoTexGs *gs);
int ZoTexBuildLevel(ZoTexDesc *desc, ZoTexGs *gs); // the next level, 0 when too small or no room
int ZoTexBuildPalette(ZoTexDesc *desc, ZoTexGs *gs);
int ZoTexInitRenderTarget(ZoTexDesc *desc, ZoTexGs *gs);
void ZoTexFreeGs(ZoTexGs *gs); // the level packets and the palette packet, pointers cleared
// Bytes of a level packet's memory for a level of that many texel bytes.
uint32_t ZoTexLevelPacketBytes(uint32_t levelBytes);

// Bitmaps (".bmp") into descriptions. With a cursor, the description, the
// pixels and a row buffer come from the caller's buffer below end ("Buffer
// overflow", fatal); else from the heap (the caller frees pixels, then the
// description). Null when the file is missing or its sizes do not fit it.
ZoTexDesc *ZoTexLoadBitmap(const char *name, int extraLevels, uint8_t **cursor, uint8_t *end);
ZoTexDesc *ZoTexLoadBitmapDefault(const char *name);
ZoTexDesc *ZoTexLoadBitmapMip(const char *name, int levels);
ZoTexDesc *ZoTexLoadBitmapMem(const void *bitmap, uint32_t size);

// Video memory. Reset by ZoTexInit.
void ZoTexVramInit();
uint32_t ZoTexReserve(uint32_t bytes, int *number); // block address or 0 when it does not fit
void ZoTexUnReserve(const int *number);             // newest first; a stale number is fatal
int ZoTexReservations();
uint32_t ZoTexVramLowMark();
void ZoTexVramMark();
void ZoTexVramPlace(int id);
void ZoTexSetVramAddress(int id, uint32_t block);
void ZoTexShareVram(int a, int b);
void ZoTexUseDrawBuffer(int id);
void ZoTexUseDisplayBuffer(int id);
void ZoTexUseDepthBuffer(int id);
void ZoTexUseDepthBufferAt(int id, uint32_t blockOffset);
uint32_t ZoTexGetVramAddress(int id); // placed level 0, else fixed, else the low mark; 0 when free
int ZoTexGetReqSize(int id, int level);
// The accommodation: on by default; off, only palettes are uploaded.
int ZoTexSetAccommodation(int on); // previous setting
uint32_t ZoTexGetAccommodationLimit();
uint32_t ZoTexGetAccommodationCursor();
void ZoTexSetAccommodationCursor(uint32_t block);

// Packet writers: each writes at packet and returns the new write position.
void *ZoTexAccommodate(void *packet, int id, int skipLevels);
void ZoTexStreamAccommodate(ZoRndrStream *stream, int id, int skipLevels);
void *ZoTexLoadLevels(void *packet, ZoTexGs *gs, uint32_t high, int skipLevels);
void *ZoTexLoadPalette(void *packet, ZoTexGs *gs, uint32_t high, int skipLevels);
// Pieces of the uploads, shared with the display lists' upload chains.
// Places level n: below *top when it needs pages of its own (the first level
// placed, or 32 texels and more), else packed into the last level's pages;
// returns its block. A level of no pages is the assertion "ptex->offset[n]/256 > 0".
uint32_t ZoTexPlaceLevel(ZoTexGs *gs, int n, uint32_t *top, int *placed);
// A direct block (CNT, VIF NOP) of TEXFLUSH and BITBLTBUF to level n's block.
void *ZoTexWriteLevelBlit(void *packet, const ZoTexGs *gs, int n);
// The same to the palette's block (cbp) in the palette's format.
void *ZoTexWritePaletteBlit(void *packet, const ZoTexGs *gs, uint8_t mark);
// A direct block (VIF FLUSHA, kind TXTRSET) of ZoTexWriteTex0Regs under a tag
// of the given id (CNT to go on, RET to close a called chain).
void *ZoTexWriteSelectBlock(void *packet, const ZoTexGs *gs, const ZoTexGs *palette, int context,
                            uint32_t tagId);
void *ZoTexSet(void *packet, int id, int context);
void *ZoTexSetWithPalette(void *packet, int id, int paletteId, int context);
void *ZoTexWriteTex0Regs(void *packet, const ZoTexGs *gs, const ZoTexGs *palette, int context);
void *ZoTexWriteFrameTex0(void *packet, int id);
uint64_t ZoTexGetTex0(int id, int paletteId);
void *ZoTexWriteSamplerRegs(void *packet, const ZoMtl *mtl); // always three A+D pairs
void ZoTexSetTfx(int id, int tfx);
void ZoTexSetTrilinearMin(int value);
int ZoTexGetTrilinearMin();
void *ZoTexSetRenderTarget(void *packet, int id);
void *ZoTexUseAsDepthBuffer(void *packet, int id);

// Palettes (entries 32-bit R, G, B, A).
void ZoTexSetPalette(int id, const uint32_t *entries);
void ZoTexSetPaletteFrame(int id, const uint32_t *entries);
void ZoTexSetPaletteFrameTinted(int id, uint32_t add, uint32_t multiply);
void ZoTexScalePaletteFrame(ZoTexGs *gs, uint32_t multiply);
uint8_t *ZoTexTakeFramePalette(int id);
void ZoTexSetFramePalette(int id, uint8_t *packet);
