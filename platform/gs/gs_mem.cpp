// The page tables are derived at compile time from the documented block
// order of each arrangement and the pixel order inside a column: a column of
// 32-bit pixels holds two rows of eight in the word order 0 1 4 5 8 9 12 13 /
// 2 3 6 7 10 11 14 15; the 16, 8 and 4-bit orders interleave two, four and
// eight pixels into each of those words, the 8 and 4-bit ones also swapping
// the halves of a row between the upper and lower pair of rows of a column,
// in opposite senses in even and odd columns.
#include "platform/gs/gs_mem.h"

#include <cstring>

namespace hw {

constexpr uint8_t kGsBlockOrder32[4][8] = {{0, 1, 4, 5, 16, 17, 20, 21},
                                           {2, 3, 6, 7, 18, 19, 22, 23},
                                           {8, 9, 12, 13, 24, 25, 28, 29},
                                           {10, 11, 14, 15, 26, 27, 30, 31}};
constexpr uint8_t kGsBlockOrder16[8][4] = {{0, 2, 8, 10},    {1, 3, 9, 11},    {4, 6, 12, 14},
                                           {5, 7, 13, 15},   {16, 18, 24, 26}, {17, 19, 25, 27},
                                           {20, 22, 28, 30}, {21, 23, 29, 31}};
constexpr uint8_t kGsBlockOrder16s[8][4] = {{0, 2, 16, 18},   {1, 3, 17, 19},  {8, 10, 24, 26},
                                            {9, 11, 25, 27},  {4, 6, 20, 22},  {5, 7, 21, 23},
                                            {12, 14, 28, 30}, {13, 15, 29, 31}};

namespace {

// Depth buffers use the colour block orders with the block number's bits 3
// and 4 inverted.
constexpr uint32_t kZFlip = 0x18;
constexpr uint8_t kColumnWord[2][8] = {{0, 1, 4, 5, 8, 9, 12, 13}, {2, 3, 6, 7, 10, 11, 14, 15}};

// Word of pixel (x, y) inside a 8 x 8 block of 32-bit pixels.
constexpr uint32_t InBlock32(uint32_t x, uint32_t y) {
    return (y >> 1) * 16 + kColumnWord[y & 1][x];
}
// Halfword inside a 16 x 8 block.
constexpr uint32_t InBlock16(uint32_t x, uint32_t y) {
    return (y >> 1) * 32 + kColumnWord[y & 1][x & 7] * 2 + (x >> 3);
}
// Byte inside a 16 x 16 block.
constexpr uint32_t InBlock8(uint32_t x, uint32_t y) {
    const uint32_t c = y >> 2, r = y & 3;
    const uint32_t xx = (x & 7) ^ ((((r >> 1) ^ c) & 1) * 4);
    return c * 64 + kColumnWord[r & 1][xx] * 4 + ((x >> 3) << 1) + (r >> 1);
}
// Nibble inside a 32 x 16 block.
constexpr uint32_t InBlock4(uint32_t x, uint32_t y) {
    const uint32_t c = y >> 2, r = y & 3;
    const uint32_t xx = (x & 7) ^ ((((r >> 1) ^ c) & 1) * 4);
    return c * 128 + kColumnWord[r & 1][xx] * 8 + ((x >> 3) << 1) + (r >> 1);
}

constexpr GsSwizzle Build() {
    GsSwizzle s{};
    for (uint32_t y = 0; y < 32; y++)
        for (uint32_t x = 0; x < 64; x++) {
            const uint32_t b = kGsBlockOrder32[y >> 3][x >> 3], in = InBlock32(x & 7, y & 7);
            s.ct32[y * 64 + x] = static_cast<uint16_t>(b * 64 + in);
            s.z32[y * 64 + x] = static_cast<uint16_t>((b ^ kZFlip) * 64 + in);
        }
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++) {
            const uint32_t in = InBlock16(x & 15, y & 7);
            const uint32_t b = kGsBlockOrder16[y >> 3][x >> 4],
                           bs = kGsBlockOrder16s[y >> 3][x >> 4];
            s.ct16[y * 64 + x] = static_cast<uint16_t>(b * 128 + in);
            s.ct16s[y * 64 + x] = static_cast<uint16_t>(bs * 128 + in);
            s.z16[y * 64 + x] = static_cast<uint16_t>((b ^ kZFlip) * 128 + in);
            s.z16s[y * 64 + x] = static_cast<uint16_t>((bs ^ kZFlip) * 128 + in);
        }
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 128; x++)
            s.t8[y * 128 + x] = static_cast<uint16_t>(kGsBlockOrder32[y >> 4][x >> 4] * 256 +
                                                      InBlock8(x & 15, y & 15));
    for (uint32_t y = 0; y < 128; y++)
        for (uint32_t x = 0; x < 128; x++)
            s.t4[y * 128 + x] = static_cast<uint16_t>(kGsBlockOrder16[y >> 4][x >> 5] * 512 +
                                                      InBlock4(x & 31, y & 15));
    return s;
}

} // namespace

constexpr GsSwizzle kGsSwizzle = Build();

uint32_t GsPsmBits(uint32_t p) {
    switch (p) {
    case psm::kCt32:
    case psm::kZ32:
        return 32;
    case psm::kCt24:
    case psm::kZ24:
        return 24;
    case psm::kCt16:
    case psm::kCt16s:
    case psm::kZ16:
    case psm::kZ16s:
        return 16;
    case psm::kT8:
    case psm::kT8h:
        return 8;
    case psm::kT4:
    case psm::kT4hl:
    case psm::kT4hh:
        return 4;
    default:
        return 0;
    }
}

bool GsPsmValid(uint32_t p) {
    return GsPsmBits(p) != 0;
}

const uint16_t *GsMemory::TableOf(uint32_t p) {
    switch (p) {
    case psm::kCt32:
    case psm::kCt24:
    case psm::kT8h:
    case psm::kT4hl:
    case psm::kT4hh:
        return kGsSwizzle.ct32;
    case psm::kZ32:
    case psm::kZ24:
        return kGsSwizzle.z32;
    case psm::kCt16:
        return kGsSwizzle.ct16;
    case psm::kCt16s:
        return kGsSwizzle.ct16s;
    case psm::kZ16:
        return kGsSwizzle.z16;
    case psm::kZ16s:
        return kGsSwizzle.z16s;
    default:
        return nullptr;
    }
}

void GsMemory::Init() {
    if (!mem_)
        mem_.reset(new uint32_t[kGsMemSize / 4]);
    Reset();
}

void GsMemory::Reset() {
    std::memset(mem_.get(), 0, kGsMemSize);
}

uint32_t GsMemory::ReadPixel(uint32_t p, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) const {
    x &= 2047;
    y &= 2047;
    switch (p) {
    case psm::kCt32:
    case psm::kZ32:
        return Word(Addr32(TableOf(p), bp, bw, x, y));
    case psm::kCt24:
    case psm::kZ24:
        return Word(Addr32(TableOf(p), bp, bw, x, y)) & 0xFFFFFF;
    case psm::kT8h:
        return Word(Addr32(kGsSwizzle.ct32, bp, bw, x, y)) >> 24;
    case psm::kT4hl:
        return (Word(Addr32(kGsSwizzle.ct32, bp, bw, x, y)) >> 24) & 15;
    case psm::kT4hh:
        return Word(Addr32(kGsSwizzle.ct32, bp, bw, x, y)) >> 28;
    case psm::kCt16:
    case psm::kCt16s:
    case psm::kZ16:
    case psm::kZ16s:
        return Half(Addr16(TableOf(p), bp, bw, x, y));
    case psm::kT8:
        return Byte(Addr8(bp, bw, x, y));
    case psm::kT4:
        return Nibble(Addr4(bp, bw, x, y));
    default:
        return 0;
    }
}

void GsMemory::WritePixel(uint32_t p, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y,
                          uint32_t v) {
    x &= 2047;
    y &= 2047;
    uint32_t *w = mem_.get();
    switch (p) {
    case psm::kCt32:
    case psm::kZ32:
        w[Addr32(TableOf(p), bp, bw, x, y)] = v;
        return;
    case psm::kCt24:
    case psm::kZ24: {
        uint32_t &d = w[Addr32(TableOf(p), bp, bw, x, y)];
        d = (d & 0xFF000000) | (v & 0xFFFFFF);
        return;
    }
    case psm::kT8h: {
        uint32_t &d = w[Addr32(kGsSwizzle.ct32, bp, bw, x, y)];
        d = (d & 0x00FFFFFF) | (v << 24);
        return;
    }
    case psm::kT4hl: {
        uint32_t &d = w[Addr32(kGsSwizzle.ct32, bp, bw, x, y)];
        d = (d & 0xF0FFFFFF) | ((v & 15) << 24);
        return;
    }
    case psm::kT4hh: {
        uint32_t &d = w[Addr32(kGsSwizzle.ct32, bp, bw, x, y)];
        d = (d & 0x0FFFFFFF) | ((v & 15) << 28);
        return;
    }
    case psm::kCt16:
    case psm::kCt16s:
    case psm::kZ16:
    case psm::kZ16s:
        Halves()[Addr16(TableOf(p), bp, bw, x, y)] = static_cast<uint16_t>(v);
        return;
    case psm::kT8:
        Bytes()[Addr8(bp, bw, x, y)] = static_cast<uint8_t>(v);
        return;
    case psm::kT4: {
        const uint32_t a = Addr4(bp, bw, x, y);
        uint8_t &d = Bytes()[a >> 1];
        d = (a & 1) ? static_cast<uint8_t>((d & 0x0F) | (v << 4))
                    : static_cast<uint8_t>((d & 0xF0) | (v & 15));
        return;
    }
    default:
        return;
    }
}

} // namespace hw
