/*
 * Checks the making of normal maps from height textures and the packets that draw with them. The
 * first tests run the pixel steps on small arrays: index swizzling, slopes from heights, and the
 * whole conversion with its extra level. The packet tests then write into a real material's stream
 * and compare single words with the expected DMA, VIF and GS values. They need a current camera,
 * because the packet carries its view matrix.
 */
#include "zonormalmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mtl_fixture.h"
#include "zocamera.h"
#include "zotrig.h"
#include "ps2dma.h"
#include "ps2txtr.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zomem.h"

namespace {

// A grey palette: entry i has red byte i.
std::vector<uint8_t> Greys() {
    std::vector<uint8_t> p(1024);
    for (int i = 0; i < 256; i++)
        p[4 * i] = uint8_t(i);
    return p;
}

// The swizzle works in place on the descriptor's pixels. Taking the vector by value gives it a
// copy to change, treated as one row.
std::vector<uint8_t> Swizzled(std::vector<uint8_t> pixels) {
    ZoTexDesc d{};
    d.width = int(pixels.size());
    d.height = 1;
    d.pixels = pixels.data();
    ZoNormalMapSwizzle(&d);
    return pixels;
}

TEST(NormalMap, IndicesSwapBitsThreeAndFourAndNeverUseZero) {
    // 0x2F has bit 3 set and bit 4 clear, and becomes 0x37; 0x18 has both and stays. 0 turns into
    // 1, which keeps entry 0 free for the tint painted there.
    EXPECT_EQ(Swizzled({0x08, 0x10, 0x18, 0x00, 0x88, 0x2F, 0x37}),
              (std::vector<uint8_t>{0x10, 0x08, 0x18, 0x01, 0x90, 0x37, 0x2F}));
}

TEST(NormalMap, SlopesQuantiseAgainstTheSteepestStepWithWrapAround) {
    const std::vector<uint8_t> palette = Greys();
    const uint8_t flat[4] = {7, 7, 7, 7};
    uint8_t out[8];
    ZoNormalMapFromHeights(2, 2, flat, out, palette.data());
    // The low nibble is the slope along the row and the high nibble the slope between rows; 8
    // means level, so a flat map is 0x88.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>(4, 0x88)));
    // Rising by the same step to the right; rows equal.
    const uint8_t ramp[8] = {0, 10, 20, 30, 0, 10, 20, 30};
    ZoNormalMapFromHeights(4, 2, ramp, out, palette.data());
    // Steps of +10 give a low nibble of F. The last column is compared with the first, 30 to 0,
    // and falls to 0. Equal rows keep the high nibble at 8.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8),
              (std::vector<uint8_t>{0x8F, 0x8F, 0x8F, 0x80, 0x8F, 0x8F, 0x8F, 0x80}));
}

TEST(NormalMap, ConversionAddsAClearedQuarterLevel) {
    std::vector<uint8_t> palette = Greys();
    ZoTexDesc d{};
    d.type = 3;
    d.width = d.height = 64;
    // The conversion needs room for 64 * 64 + 32 * 32 = 5120 bytes, so d.pixels may be a different
    // block afterwards. It therefore comes from the module's allocator, and the pointer freed at
    // the end is the one left in the descriptor.
    d.pixels = static_cast<uint8_t *>(ZO_MALLOC(4096));
    ASSERT_NE(d.pixels, nullptr);
    std::memset(d.pixels, 40, 4096);
    d.palette = palette.data();
    EXPECT_EQ(ZoNormalMapConvert(&d), 2);
    EXPECT_EQ(d.levels, 2);
    EXPECT_EQ(d.type, 5u);
    EXPECT_EQ(d.palette, palette.data());
    int flat = 0, cleared = 0;
    // A level slope is 0x88, and swapping bits 3 and 4 makes it 0x90.
    for (int k = 0; k < 4096; k++)
        flat += d.pixels[k] == 0x90;
    for (int k = 4096; k < 5120; k++)
        cleared += d.pixels[k] == 0;
    EXPECT_EQ(flat, 4096);
    EXPECT_EQ(cleared, 1024);
    ZO_FREE(d.pixels);
}

// Packets written into a material's stream in the frame packet memory, with
// a current camera.
class NormalMapPacket : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        ZoTrigInit();
        ZoCameraResetAll();
        camera_ = ZoCameraCreate();
        ZoCameraSet(camera_);
    }
    void TearDown() override {
        // The camera goes before the reset of the camera module and the base teardown, the reverse
        // of SetUp.
        ZoCameraDestroy(camera_);
        ZoCameraResetAll();
        MtlSystem::TearDown();
    }
    ZoCamera *camera_ = nullptr;
};

TEST_F(NormalMapPacket, ThePlainPacketCarriesTheSpriteTheStripTagAndTheView) {
    ZoMtl m{};
    ZoMtl *host = ZoMtlCreateOnPlane(1, 1);
    ZoRndrStream &s = host->stream;
    ZoPacketChainLink(&s);
    uint32_t *buffer_ = s.tail;
    ZoNormalMapPalettePacket(&s, 0x1c0, &m);
    // The packet is 20 quadwords: the DMA tag, one of VIF codes, and the 18 (0x12) that the UNPACK
    // in word 7 sends to address 0x1C0. The view matrix fills the last four, words 64 to 79.
    EXPECT_EQ(s.tail, buffer_ + 20 * 4);
    EXPECT_EQ(buffer_[0] & 0xFFFF, 19u);
    EXPECT_EQ(buffer_[6], 0x10000000u);
    EXPECT_EQ(buffer_[7], 0x6C1201C0u);
    // Sprite tag, NREG 12; then TEXFLUSH and PRMODE 0x218.
    EXPECT_EQ(buffer_[8], 0x8001u);
    EXPECT_EQ(buffer_[9] >> 28, 12u);
    EXPECT_EQ(buffer_[9] >> 15 & 0x7FF, 6u);
    EXPECT_EQ(buffer_[14], 0x3Fu);
    EXPECT_EQ(buffer_[16], 0x218u);
    float span;
    std::memcpy(&span, &buffer_[32], 4); // the second corner's s
    EXPECT_EQ(span, 0.0625f);
    // No texture: TEX0 0; then PRIM's data as a strip tag.
    EXPECT_EQ(buffer_[48], 0x58u);
    EXPECT_EQ(buffer_[52], 0u);
    EXPECT_EQ(buffer_[54], 0x06u);
    EXPECT_EQ(buffer_[56], 0x00008003u);
    EXPECT_EQ(buffer_[57], 0x30024000u);
    EXPECT_EQ(buffer_[58], 0x512u);
    EXPECT_EQ(std::memcmp(buffer_ + 64, ZoCameraGetViewMtx(), 64), 0);
    ZoRndrStreamClose(&s);
    ZoMtlRelease(host);
}

TEST_F(NormalMapPacket, ATintedBorrowerPaintsItsTintIntoEntryZero) {
    ZoMtl source{}, m{};
    source.texture = 9;
    // The module keeps this pointer to a local material, so the last line of the test has to clear
    // it.
    ZoNormalMapSetSource(&source);
    m.p[2] = 0x80102030; // the tint
    m.p[3] = 2;          // a borrower
    m.attr = ZoMtlSet(m.attr, ZOMTL_A_ALPHA, 1);
    ZoMtl *host = ZoMtlCreateOnPlane(1, 1);
    ZoRndrStream &s = host->stream;
    ZoPacketChainLink(&s);
    uint32_t *t = s.tail;
    // Pass 1 just borrows the source's texture and writes nothing; pass 2 writes 120 words; pass 3
    // appends after those.
    ZoNormalMapMtlDrawTinted(&m, &s, 1);
    EXPECT_EQ(m.texture, 9);
    EXPECT_EQ(s.tail, t);
    ZoNormalMapMtlDrawTinted(&m, &s, 2);
    EXPECT_EQ(s.tail, t + 120);
    EXPECT_EQ(t[10], 0x4Du);       // FRAME_2 into the palette block
    EXPECT_EQ(t[9], 0u);           // with every bit written
    EXPECT_EQ(t[12], 0x21001u);    // TEST_2: colour only
    EXPECT_EQ(t[19], 0x5000000Cu); // DIRECT 12
    EXPECT_EQ(t[28], 0x218u);
    // 0x218 with the texture bit 0x10 cleared.
    EXPECT_EQ(t[80], 0x208u);       // the untextured pixel
    EXPECT_EQ(t[88], 0x30u);        // the tint's red
    EXPECT_EQ(t[91], 0x80u);        // and alpha
    // GS coordinates count sixteenths of a pixel, so a width of 15 covers exactly one pixel.
    EXPECT_EQ(t[104] - t[92], 15u); // one pixel wide
    EXPECT_EQ(t[112], 0x58u);       // blended: the alpha mode is set
    ZoNormalMapMtlDrawTinted(&m, &s, 3);
    EXPECT_EQ(t[120 + 10], 0x4Du);
    EXPECT_EQ(t[120 + 12], 0x18u);
    EXPECT_EQ(t[120 + 14], 0x1Bu);
    ZoRndrStreamClose(&s);
    ZoMtlRelease(host);
    ZoNormalMapSetSource(nullptr);
}

} // namespace
