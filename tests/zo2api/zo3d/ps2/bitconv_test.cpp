/*
 * Checks that an indexed texture, rewritten in place as a smaller 32-bit one, still holds the same
 * texels once uploaded. Texels makes a pattern, BitConvTexture rewrites its bytes and the
 * descriptor, and ExpectSameAsIndexed writes the result into the machine's GS memory as 32-bit
 * pixels and reads it back through the indexed format. The other tests cover textures that keep
 * their format, sizes a single level refuses, and a negative level count.
 */
#include "bitconv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/machine.h"

namespace {

// Texels of a w x h texture in row order (one byte each, any value).
std::vector<uint8_t> Texels(int w, int h, int bits) {
    std::vector<uint8_t> t(size_t(w) * size_t(h));
    // Without i / 97 the pattern would repeat every 256 texels (every 16 for 4 bits), and the rows
    // of a 256-wide texture would all be equal, hiding a swap of rows.
    for (size_t i = 0; i < t.size(); i++)
        t[i] = uint8_t((i * 37 + i / 97) & (bits == 4 ? 15 : 255));
    return t;
}

// Uploading the converted bytes as 32-bit pixels must put each texel where
// the indexed format reads it.
void ExpectSameAsIndexed(const std::vector<uint8_t> &texels, int w, int h, int bits,
                         const BitConvTextureDesc &t) {
    hw::GsMemory &m = hw::Current()->gs.memory();
    const uint32_t bp = 0x2000, bw = uint32_t(t.width + 63) / 64; // 32-bit width
    const uint32_t *px = reinterpret_cast<const uint32_t *>(t.data);
    for (int y = 0; y < t.height; y++)
        for (int x = 0; x < t.width; x++)
            m.WritePixel(0, bp, bw, uint32_t(x), uint32_t(y), px[y * t.width + x]);
    // PSMT4 is 0x14 and PSMT8 is 0x13. The buffer width now follows the indexed size: 128 x 64 in
    // 8 bits is written with bw 1 and read with tbw 2.
    const uint32_t psm = bits == 4 ? 0x14 : 0x13;
    const uint32_t tbw = uint32_t(w + 63) / 64;
    // Mismatches are counted, so a bad layout gives one failure and not one for each texel.
    int wrong = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            wrong += m.ReadPixel(psm, bp, tbw, uint32_t(x), uint32_t(y)) !=
                     texels[size_t(y) * size_t(w) + size_t(x)];
    EXPECT_EQ(wrong, 0) << w << " x " << h << " " << bits << "-bit";
}

TEST(BitConv, TexturesReadBackAsIndexed) {
    // The byte count is kept: 256 x 256 in 4 bits is 32768 bytes, as is 128 x 64 in 32 bits. A
    // level count of 0 still converts the base image.
    struct Case {
        int bits, w, h, levels, outW, outH;
    } cases[] = {{8, 128, 64, 1, 64, 32},   {8, 256, 128, 1, 128, 64}, {8, 128, 32, 1, 64, 16},
                 {4, 256, 256, 0, 128, 64}, {4, 128, 128, 1, 64, 32},  {4, 128, 256, 1, 64, 64}};
    for (const Case &c : cases) {
        const std::vector<uint8_t> texels = Texels(c.w, c.h, c.bits);
        std::vector<uint8_t> data = texels;
        if (c.bits == 4) { // two texels a byte, the first in the high nibble
            data.resize(texels.size() / 2);
            // Texels 2 and 3 of the pattern are 10 and 15, which gives byte 0xAF.
            for (size_t i = 0; i < data.size(); i++)
                data[i] = uint8_t(texels[2 * i] << 4 | texels[2 * i + 1]);
        }
        const int format = c.bits == 4 ? BITCONV_FORMAT_4 : BITCONV_FORMAT_8;
        BitConvTextureDesc t{format, c.w, c.h, int16_t(c.levels), data.data()};
        BitConvTexture(&t);
        EXPECT_EQ(t.format, c.bits == 4 ? BITCONV_FORMAT_4_AS_32 : BITCONV_FORMAT_8_AS_32);
        EXPECT_EQ(t.width, c.outW);
        EXPECT_EQ(t.height, c.outH);
        ExpectSameAsIndexed(texels, c.w, c.h, c.bits, t);
    }
}

TEST(BitConv, TexturesThatDoNotQualifyStayAsTheyAre) {
    struct Case {
        int format, w, h, levels;
    } cases[] = {{BITCONV_FORMAT_4, 64, 256, 1},
                 {BITCONV_FORMAT_4, 256, 64, 1},
                 {BITCONV_FORMAT_8, 64, 256, 1},
                 {BITCONV_FORMAT_8, 256, 256, 2},
                 {BITCONV_FORMAT_4, 256, 256, 3},
                 {BITCONV_FORMAT_8, 384, 64, 1}, // not a power of two
                 {0, 256, 256, 1}};
    for (const Case &c : cases) {
        std::vector<uint8_t> data(size_t(c.w) * size_t(c.h), 0x5A), before = data;
        // One odd byte, as a uniform fill would look the same after any shuffle.
        data[1] = 0x12;
        before[1] = 0x12;
        BitConvTextureDesc t{c.format, c.w, c.h, int16_t(c.levels), data.data()};
        BitConvTexture(&t);
        EXPECT_EQ(t.format, c.format);
        EXPECT_EQ(t.width, c.w);
        EXPECT_EQ(t.height, c.h);
        EXPECT_EQ(data, before);
    }
}

TEST(BitConv, LevelsRefuseSizesThatAreNoPowerOfTwo) {
    std::vector<uint8_t> a(4096), b(4096);
    EXPECT_EQ(BitConvLevel8(48, 64, a.data(), b.data()), -1);
    // 2048 is a power of two and is refused all the same; 64 x 2048 in 4 bits is 65536 bytes, far
    // more than these buffers hold.
    EXPECT_EQ(BitConvLevel4(64, 2048, a.data(), b.data()), -1);
    EXPECT_EQ(BitConvLevel8(64, 64, a.data(), b.data()), 0);
}

TEST(BitConv, ANegativeLevelCountOnlyRelabels) {
    std::vector<uint8_t> data(128 * 128 / 2, 0x21), before = data;
    // A count of -1 gives the same new format and 64 x 32 size that one level gives a 128 x 128
    // texture.
    BitConvTextureDesc t{BITCONV_FORMAT_4, 128, 128, -1, data.data()};
    BitConvTexture(&t);
    EXPECT_EQ(t.format, BITCONV_FORMAT_4_AS_32);
    EXPECT_EQ(t.width, 64);
    EXPECT_EQ(t.height, 32);
    EXPECT_EQ(data, before);
}

} // namespace
