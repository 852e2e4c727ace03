#pragma once
// Texture images (".pnt", version 1 unless asked): a 16-byte header {u16
// width, u16 version, u16 height, u16 0, u32 req, u8 type, u8 sampling PSM,
// u8 transfer PSM, u8 level count | TCC << 7}, for types 4-7 a palette block
// {u32 size incl. 16, u16 VRAM bytes, u16 0, u16 CLUT width, u16 0, u16 CPSM,
// u16 0, packet}, then per level {u32 size incl. head, u32 offset, u32 TBW,
// u32 transfer width, u32 pad, pad zeros, packet}, each level packet placed
// at a multiple of 128 bytes from the file's start. Version 0 has a header
// {u32 width, u32 height, u16 req, u16 0, type, PSM, levels, TCC} and 16-byte
// level heads without the transfer width.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zotools {

struct PntLevel {
    uint32_t offset = 8192; // VRAM bytes (whole pages) or a packed block offset
    uint32_t tbw = 1, xferWidth = 1;
    std::vector<uint8_t> packet;
    int32_t pad = -1;       // -1: align the packet to 128
    int32_t blockSize = -1; // -1: packet size rounded up to 16 plus the head
};

struct PntImage {
    uint16_t version = 1;
    uint32_t width = 8, height = 8;
    uint32_t req = 32;
    uint8_t type = 3, psm = 0, xferPsm = 0, tcc = 1;
    int32_t levelCount = -1; // -1: the number of levels given
    // Types 4-7: the palette block.
    uint16_t paletteVram = 8192, clutWidth = 1, cpsm = 0;
    std::vector<uint8_t> palettePacket;
    std::vector<PntLevel> levels;
};

// levelAt, when given, gets each level packet's offset in the file.
std::vector<uint8_t> PntFile(const PntImage &image, std::vector<size_t> *levelAt = nullptr);

// A level packet as the engine sends it: CNT tag (NOP, DIRECT), TRXPOS,
// TRXREG (w x h), TRXDIR, an IMAGE tag and the texel bytes given in GS
// order, the tag turned into RET. One chunk: texels up to 512000 bytes.
std::vector<uint8_t> PntLevelPacket(uint32_t width, uint32_t height,
                                    const std::vector<uint8_t> &texels);
// Sets a 32-bit image of one level width x height texels to the VRAM it
// takes: whole 64-texel buffer widths, and whole pages of them (at least
// one page high), which the engine places it in and moves its cursor by.
void PntPlaceLevel32(PntImage *image, PntLevel *level, uint32_t width, uint32_t height);
// A palette packet of 16 or 256 entries (given in the GS order), sized as
// the engine sizes its own (entries x 4 + 128 bytes).
std::vector<uint8_t> PntPalettePacket(const std::vector<uint32_t> &entries);

} // namespace zotools
