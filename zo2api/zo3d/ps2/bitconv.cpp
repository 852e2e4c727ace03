// Texture bit conversion. A block of video memory holds the same 256 bytes
// whatever format views it, so converting means: find where each 4 or 8-bit
// block lies in the page, move it to the 32-bit position of that block
// number, and inside the block reorder the texels of each column as the
// 32-bit view reads them.
#include "bitconv.h"

#include <cstring>

#include "zodll.h"
#include "zomem.h"

namespace {

// Block number at each position of a page, row by row.
constexpr uint8_t kArrange32[32] = {0, 1, 4,  5,  16, 17, 20, 21, 2,  3,  6,  7,  18, 19, 22, 23,
                                    8, 9, 12, 13, 24, 25, 28, 29, 10, 11, 14, 15, 26, 27, 30, 31};
constexpr const uint8_t *kArrange8 = kArrange32; // 8 x 4 blocks, as the 32-bit page
constexpr uint8_t kArrange4[32] = {0,  2,  8,  10, 1,  3,  9,  11, 4,  6,  12, 14, 5,  7,  13, 15,
                                   16, 18, 24, 26, 17, 19, 25, 27, 20, 22, 28, 30, 21, 23, 29, 31};

// A column of 32-bit pixels: two rows of eight words.
constexpr uint8_t kColumnWord[2][8] = {{0, 1, 4, 5, 8, 9, 12, 13}, {2, 3, 6, 7, 10, 11, 14, 15}};

struct ColumnTables {
    uint8_t t8[2][64];  // output byte -> source byte of the 4-row group
    uint8_t t4[2][128]; // output nibble -> source texel of the group
};

// In a column of an even (odd) group, the 8 and 4-bit arrangements interleave
// four (eight) texels into each 32-bit word, the halves of a row swapped
// between the upper and lower pair of rows, in opposite senses in even and
// odd groups.
constexpr ColumnTables BuildTables() {
    ColumnTables t{};
    uint8_t byMemory8[2][64] = {}, byMemory4[2][128] = {};
    for (uint32_t half = 0; half < 2; half++)
        for (uint32_t r = 0; r < 4; r++) {
            const uint32_t swap = (((r >> 1) ^ half) & 1) * 4;
            for (uint32_t x = 0; x < 16; x++) {
                const uint32_t m =
                    kColumnWord[r & 1][(x & 7) ^ swap] * 4 + ((x >> 3) << 1) + (r >> 1);
                byMemory8[half][m] = static_cast<uint8_t>(r * 16 + x);
            }
            for (uint32_t x = 0; x < 32; x++) {
                const uint32_t n =
                    kColumnWord[r & 1][(x & 7) ^ swap] * 8 + ((x >> 3) << 1) + (r >> 1);
                byMemory4[half][n] = static_cast<uint8_t>(r * 32 + x);
            }
        }
    // The output is the column as 32-bit pixels read row by row: byte i is
    // byte i % 4 of the pixel (i % 32) / 4 of row i / 32.
    for (uint32_t half = 0; half < 2; half++)
        for (uint32_t i = 0; i < 64; i++) {
            const uint32_t m = kColumnWord[i / 32][(i % 32) / 4] * 4 + i % 4;
            t.t8[half][i] = byMemory8[half][m];
            t.t4[half][2 * i] = byMemory4[half][2 * m];
            t.t4[half][2 * i + 1] = byMemory4[half][2 * m + 1];
        }
    return t;
}
constexpr ColumnTables kTables = BuildTables();
static_assert(kTables.t8[0][8] == 2 && kTables.t8[1][1] == 32 && kTables.t4[0][1] == 68 &&
              kTables.t4[1][8] == 5);

// Row rb and column cb of a block number in the 32-bit page.
void Place32(int block, int *rb, int *cb) {
    for (int i = 0; i < 32; i++)
        if (kArrange32[i] == block) {
            *rb = i / 8;
            *cb = i % 8;
            return;
        }
}

void PutBlock(const uint8_t *converted, int block, uint8_t *page) {
    int rb = 0, cb = 0;
    Place32(block, &rb, &cb);
    uint8_t *d = page + rb * 2048 + cb * 32;
    for (int row = 0; row < 8; row++)
        std::memcpy(d + row * 256, converted + row * 32, 32);
}

bool PowerOfTwo(int v) {
    return v >= 1 && v <= 1024 && (v & (v - 1)) == 0;
}

struct Geometry {
    int pageW, pageH;            // texels of a page
    int (*rowBytes)(int texels); // bytes of a texel row
    void (*page)(int, int, const uint8_t *, uint8_t *);
};

int Bytes4(int texels) {
    return texels / 2;
}
int Bytes8(int texels) {
    return texels;
}

// Gathers each page into a zeroed work page, converts it and scatters the
// result; small levels fill only part of their page.
int Level(const Geometry &g, bool crossed, int w, int h, const uint8_t *src, uint8_t *dst) {
    if (!PowerOfTwo(w) || !PowerOfTwo(h))
        return -1;
    const int across = (w + g.pageW - 1) / g.pageW, down = (h + g.pageH - 1) / g.pageH;
    const int srcRow = g.rowBytes(w);
    const int gatherBytes = across == 1 ? srcRow : g.rowBytes(g.pageW);
    const int gatherRows = down == 1 ? h : g.pageH;
    // The converted part of a page: for 4-bit texels the texture's height
    // sets the width of the 32-bit part and its width the rows.
    int outBytes, outRows;
    if (crossed) {
        outBytes = down == 1 ? 2 * h : 256;
        outRows = across == 1 ? w / 4 : 32;
    } else {
        outBytes = across == 1 ? 2 * w : 256;
        outRows = down == 1 ? h / 2 : 32;
    }
    const int dstRow = across * outBytes;
    alignas(16) uint8_t work[8192];
    alignas(16) uint8_t out[8192];
    const int workRow = g.rowBytes(g.pageW);
    for (int py = 0; py < down; py++)
        for (int px = 0; px < across; px++) {
            std::memset(work, 0, sizeof work);
            for (int y = 0; y < gatherRows; y++)
                std::memcpy(work + y * workRow,
                            src + size_t(py * g.pageH + y) * size_t(srcRow) +
                                size_t(px * gatherBytes),
                            size_t(gatherBytes));
            g.page(g.pageW, g.pageH, work, out);
            for (int y = 0; y < outRows; y++)
                std::memcpy(dst + size_t(py * outRows + y) * size_t(dstRow) + size_t(px * outBytes),
                            out + y * 256, size_t(outBytes));
        }
    return 0;
}

} // namespace

void BitConvBlock8(const uint8_t *src, uint8_t *dst) {
    for (int g = 0; g < 4; g++)
        for (int i = 0; i < 64; i++)
            dst[g * 64 + i] = src[g * 64 + kTables.t8[g & 1][i]];
}

void BitConvBlock4(const uint8_t *src, uint8_t *dst) {
    for (int g = 0; g < 4; g++) {
        const uint8_t *s = src + g * 64;
        for (int i = 0; i < 64; i++) {
            const int lo = kTables.t4[g & 1][2 * i], hi = kTables.t4[g & 1][2 * i + 1];
            const int a = (s[lo >> 1] >> ((lo & 1) * 4)) & 15;
            const int b = (s[hi >> 1] >> ((hi & 1) * 4)) & 15;
            dst[g * 64 + i] = static_cast<uint8_t>(a | (b << 4));
        }
    }
}

namespace {

// Each block of a page (16 rows of 16 bytes in the source), converted and
// put at the 32-bit position of its block number.
void Page(const uint8_t *src, uint8_t *dst, int across, int down, int rowBytes,
          const uint8_t *arrangement, void (*block)(const uint8_t *, uint8_t *)) {
    uint8_t in[256], converted[256];
    for (int r = 0; r < down; r++)
        for (int c = 0; c < across; c++) {
            for (int row = 0; row < 16; row++)
                std::memcpy(in + row * 16, src + (r * 16 + row) * rowBytes + c * 16, 16);
            block(in, converted);
            PutBlock(converted, arrangement[r * across + c], dst);
        }
}

} // namespace

void BitConvPage8(int, int, const uint8_t *src, uint8_t *dst) {
    Page(src, dst, 8, 4, 128, kArrange8, BitConvBlock8);
}

void BitConvPage4(int, int, const uint8_t *src, uint8_t *dst) {
    Page(src, dst, 4, 8, 64, kArrange4, BitConvBlock4);
}

int BitConvLevel4(int w, int h, const uint8_t *src, uint8_t *dst) {
    static const Geometry g = {128, 128, Bytes4, BitConvPage4};
    return Level(g, true, w, h, src, dst);
}

int BitConvLevel8(int w, int h, const uint8_t *src, uint8_t *dst) {
    static const Geometry g = {128, 64, Bytes8, BitConvPage8};
    return Level(g, false, w, h, src, dst);
}

void BitConvTexture(BitConvTextureDesc *tex) {
    if (tex->levels >= 2)
        return;
    const bool four = tex->format == BITCONV_FORMAT_4;
    if (!four && tex->format != BITCONV_FORMAT_8)
        return;
    const int n = tex->levels > 0 ? tex->levels - 1 : 0;
    if ((tex->width >> n) < 128 || (four && (tex->height >> n) < 128))
        return;
    if (tex->levels >= 0) {
        // Every level is checked and the work buffer taken before any texel moves.
        const int w0 = tex->width, h0 = tex->height;
        for (int k = 0; k <= n; k++)
            if (!PowerOfTwo(w0 >> k) || !PowerOfTwo(h0 >> k))
                return;
        const int largest = four ? w0 * h0 / 2 : w0 * h0;
        uint8_t *work = static_cast<uint8_t *>(ZO_MALLOC(largest));
        if (!work)
            return;
        uint8_t *level = tex->data;
        for (int k = 0; k <= n; k++) {
            const int w = w0 >> k, h = h0 >> k;
            const int size = four ? w * h / 2 : w * h;
            if (four && w * h >= 2)
                for (int i = 0; i < size; i++) // the first texel goes to the low nibble
                    level[i] = static_cast<uint8_t>((level[i] >> 4) | (level[i] << 4));
            if (four)
                BitConvLevel4(w, h, level, work);
            else
                BitConvLevel8(w, h, level, work);
            ZoMemCopy(level, work, size);
            level += size;
        }
        ZO_FREE(work);
    }
    if (four) {
        tex->format = BITCONV_FORMAT_4_AS_32;
        tex->width /= 2;
        tex->height /= 4;
    } else {
        tex->format = BITCONV_FORMAT_8_AS_32;
        tex->width /= 2;
        tex->height /= 2;
    }
}
