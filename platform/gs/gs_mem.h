#pragma once
// The graphics synthesiser's 4 MB local memory and its pixel arrangement.
//
// Memory is 512 pages of 8 KB; a page is 32 blocks of 256 bytes; a block is
// 4 columns of 64 bytes. Each storage format lays its pixels out over a page
// in its own way (block order, and pixel order inside a column); a buffer
// base (in blocks) and width (in 64 pixels) place pages in rows. Because
// every format addresses the same bytes, memory written in one format can be
// read in another. The arrangement is held in one table per format giving
// the offset inside a page of every pixel of the page, in the format's own
// unit (word, halfword, byte or nibble), so an address costs a table load, a
// multiply and an add.
#include <cstdint>
#include <memory>

#include "platform/gs/gs_regs.h"

namespace hw {

constexpr uint32_t kGsMemSize = 4u << 20;
constexpr uint32_t kGsPageBytes = 8192;
constexpr uint32_t kGsBlockBytes = 256;

// Offset inside a page of each pixel of the page, row-major over the page.
struct GsSwizzle {
    uint16_t ct32[32 * 64];  // words, 64 x 32 pixel page
    uint16_t z32[32 * 64];   // words
    uint16_t ct16[64 * 64];  // halfwords, 64 x 64 pixel page
    uint16_t ct16s[64 * 64]; // halfwords
    uint16_t z16[64 * 64];   // halfwords
    uint16_t z16s[64 * 64];  // halfwords
    uint16_t t8[64 * 128];   // bytes, 128 x 64 texel page
    uint16_t t4[128 * 128];  // nibbles, 128 x 128 texel page
};
extern const GsSwizzle kGsSwizzle; // built at compile time

// Documented block order in a page (row-major over the page's blocks) of the
// four block arrangements; exposed for tests.
extern const uint8_t kGsBlockOrder32[4][8]; // PSMCT32, PSMCT24, PSMT8 (4 x 8 blocks)
extern const uint8_t kGsBlockOrder16[8][4]; // PSMCT16, PSMT4 (8 x 4 blocks)
extern const uint8_t kGsBlockOrder16s[8][4];

// Bits per pixel of a storage format (0 for unknown formats).
uint32_t GsPsmBits(uint32_t psm);
bool GsPsmValid(uint32_t psm);

class GsMemory {
  public:
    void Init();
    void Reset(); // zeroes the memory
    uint8_t *Bytes() { return reinterpret_cast<uint8_t *>(mem_.get()); }
    uint32_t *Words() { return mem_.get(); }
    uint16_t *Halves() { return reinterpret_cast<uint16_t *>(mem_.get()); }

    // Element addresses (index of the format's unit in memory) of pixel (x, y)
    // of the buffer at block bp, width bw x 64 pixels. x, y below 2048.
    static uint32_t Addr32(const uint16_t *tbl, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
        const uint32_t page = (x >> 6) + (y >> 5) * bw;
        return (bp * 64 + page * 2048 + tbl[((y & 31) << 6) | (x & 63)]) & 0xFFFFF;
    }
    static uint32_t Addr16(const uint16_t *tbl, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
        const uint32_t page = (x >> 6) + (y >> 6) * bw;
        return (bp * 128 + page * 4096 + tbl[((y & 63) << 6) | (x & 63)]) & 0x1FFFFF;
    }
    static uint32_t Addr8(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
        const uint32_t page = (x >> 7) + (y >> 6) * PagesAcross8(bw);
        return (bp * 256 + page * 8192 + kGsSwizzle.t8[((y & 63) << 7) | (x & 127)]) & 0x3FFFFF;
    }
    static uint32_t Addr4(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
        const uint32_t page = (x >> 7) + (y >> 7) * PagesAcross8(bw);
        return (bp * 512 + page * 16384 + kGsSwizzle.t4[((y & 127) << 7) | (x & 127)]) & 0x7FFFFF;
    }
    // 128-wide pages: the buffer width counts 64 texels, so two per page.
    static uint32_t PagesAcross8(uint32_t bw) { return bw > 1 ? bw >> 1 : 1; }
    // The page table of a 32 or 16-bit format (null for 8 and 4-bit ones).
    static const uint16_t *TableOf(uint32_t psm);

    // One pixel in any format, as the format's value (24-bit colour, 16-bit
    // colour, index...). Writes of the packed formats keep the other bits.
    uint32_t ReadPixel(uint32_t psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) const;
    void WritePixel(uint32_t psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t v);

    uint32_t Word(uint32_t a) const { return mem_[a]; }
    uint16_t Half(uint32_t a) const { return reinterpret_cast<const uint16_t *>(mem_.get())[a]; }
    uint8_t Byte(uint32_t a) const { return reinterpret_cast<const uint8_t *>(mem_.get())[a]; }
    uint32_t Nibble(uint32_t a) const { return (Byte(a >> 1) >> ((a & 1) * 4)) & 15; }

  private:
    std::unique_ptr<uint32_t[]> mem_;
};

} // namespace hw
