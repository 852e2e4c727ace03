// The display's read circuits and merge, and the BMP picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/display/display.h"
#include "platform/gs/gs.h"

namespace {

using namespace hw;

uint64_t Dispfb(uint32_t fbp, uint32_t fbw, uint32_t psm, uint32_t dbx, uint32_t dby) {
    return fbp | (fbw << 9) | (psm << 15) | (static_cast<uint64_t>(dbx) << 32) |
           (static_cast<uint64_t>(dby) << 43);
}
uint64_t DisplayReg(uint32_t dx, uint32_t dy, uint32_t magh, uint32_t magv, uint32_t dw,
                    uint32_t dh) {
    return dx | (dy << 12) | (magh << 23) | (magv << 27) | (static_cast<uint64_t>(dw) << 32) |
           (static_cast<uint64_t>(dh) << 44);
}

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gs = std::make_unique<Gs>();
        gs->Init();
        display.Init(gs.get());
        // A 16 x 8 picture of distinct colours at page 0; another at page 4.
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 16; x++) {
                gs->memory().WritePixel(psm::kCt32, 0, 1, x, y, Colour(x, y));
                gs->memory().WritePixel(psm::kCt32, 4 * 32, 1, x, y, 0x40000000 | 0x00FF00);
            }
    }
    static uint32_t Colour(int x, int y) {
        return static_cast<uint32_t>(x * 16) | (static_cast<uint32_t>(y * 32) << 8) |
               (static_cast<uint32_t>(255 - x * 8) << 16) | 0xFF000000u;
    }
    void Circuit(int n, uint64_t fb, uint64_t disp) {
        gs->WritePrivileged(n == 1 ? gspriv::kDispfb1 : gspriv::kDispfb2, fb);
        gs->WritePrivileged(n == 1 ? gspriv::kDisplay1 : gspriv::kDisplay2, disp);
    }
    std::unique_ptr<Gs> gs;
    Display display;
};

TEST_F(DisplayTest, ReadCircuitShowsItsBufferAtItsMagnification) {
    gs->WritePrivileged(gspriv::kPmode, 2); // circuit 2 only
    Circuit(2, Dispfb(0, 1, psm::kCt32, 0, 0), DisplayReg(100, 20, 3, 0, 16 * 4 - 1, 7));
    display.Capture();
    ASSERT_EQ(display.width(), 16);
    ASSERT_EQ(display.height(), 8);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            ASSERT_EQ(display.Pixel(x, y), Colour(x, y) & 0xFFFFFF);
}

TEST_F(DisplayTest, FrameModeMixesEachLineWithTheNext) {
    // Circuit 1 reads one line lower and one line shorter, at fixed alpha 0x80.
    gs->WritePrivileged(gspriv::kPmode, 3 | (1 << 5) | (0x80 << 8));
    Circuit(2, Dispfb(0, 1, psm::kCt32, 0, 0), DisplayReg(0, 0, 0, 0, 15, 7));
    Circuit(1, Dispfb(0, 1, psm::kCt32, 0, 1), DisplayReg(0, 0, 0, 0, 15, 6));
    display.Capture();
    ASSERT_EQ(display.height(), 8);
    for (int y = 0; y < 7; y++) {
        const uint32_t g = display.Pixel(3, y) >> 8 & 255;
        EXPECT_NEAR(static_cast<int>(g), (y * 32 + (y + 1) * 32) / 2, 1) << y;
    }
    EXPECT_EQ(display.Pixel(3, 7), Colour(3, 7) & 0xFFFFFF);
}

TEST_F(DisplayTest, BackgroundColourAndPixelAlpha) {
    // Circuit 1 alone over BGCOLOR, weighted by the pixel's own alpha (0x40).
    gs->WritePrivileged(gspriv::kPmode, 1 | (1 << 7));
    gs->WritePrivileged(gspriv::kBgcolor, 0x0000FF);
    Circuit(1, Dispfb(4, 1, psm::kCt32, 0, 0), DisplayReg(0, 0, 0, 0, 3, 1));
    display.Capture();
    ASSERT_EQ(display.width(), 4);
    const uint32_t p = display.Pixel(0, 0);
    EXPECT_NEAR(static_cast<int>(p & 255), 255 * (255 - 0x40) / 255, 1);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 255), 255 * 0x40 / 255, 1);
}

TEST_F(DisplayTest, SixteenBitBufferAndFieldMode) {
    for (int y = 0; y < 4; y++)
        gs->memory().WritePixel(psm::kCt16, 64 * 32, 1, 0, y, 31 | ((y * 8) << 5));
    gs->WritePrivileged(gspriv::kPmode, 2);
    gs->WritePrivileged(gspriv::kSmode2, 3); // interlaced, field mode
    Circuit(2, Dispfb(64, 1, psm::kCt16, 0, 0), DisplayReg(0, 0, 0, 0, 0, 7));
    display.Capture();
    ASSERT_EQ(display.height(), 4); // eight raster lines make four lines of a field
    for (int y = 0; y < 4; y++)
        EXPECT_EQ(display.Pixel(0, y), 0xF8u | (static_cast<uint32_t>(y * 8 << 3) << 8));
    gs->WritePrivileged(gspriv::kSmode2, 1); // interlaced, frame mode: every line
    display.Capture();
    EXPECT_EQ(display.height(), 8);
}

TEST_F(DisplayTest, NothingEnabledGivesNoPicture) {
    display.Capture();
    EXPECT_EQ(display.width(), 0);
    EXPECT_EQ(display.height(), 0);
}

std::string GoldenPath(const char *name) {
    std::string f = __FILE__;
    return f.substr(0, f.rfind('/')) + "/golden/" + name;
}

// Set ZO_REBASELINE=1 to rewrite the golden pictures from this run.
TEST_F(DisplayTest, MergedPictureMatchesGoldenBmp) {
    gs->WritePrivileged(gspriv::kPmode, 3 | (1 << 5) | (0x60 << 8));
    gs->WritePrivileged(gspriv::kBgcolor, 0x202020);
    Circuit(2, Dispfb(0, 1, psm::kCt32, 0, 0), DisplayReg(0, 0, 0, 0, 15, 7));
    Circuit(1, Dispfb(4, 1, psm::kCt32, 2, 0), DisplayReg(8, 2, 0, 0, 11, 7));
    display.Capture();
    ASSERT_EQ(display.width(), 20);
    ASSERT_EQ(display.height(), 10);
    const std::string path = GoldenPath("display_merge.bmp");
    const std::vector<uint8_t> bmp =
        EncodeBmp(display.width(), display.height(), display.pixels().data());
    const char *rebase = std::getenv("ZO_REBASELINE");
    if (rebase && *rebase == '1') {
        ASSERT_TRUE(display.WriteBmp(path));
        GTEST_SKIP() << "rebaselined " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden " << path << " (run with ZO_REBASELINE=1)";
    const std::vector<uint8_t> golden((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(DecodeBmp(golden.data(), golden.size(), &w, &h, &px));
    ASSERT_EQ(w, display.width());
    ASSERT_EQ(h, display.height());
    EXPECT_EQ(px, display.pixels());
    EXPECT_EQ(golden, bmp);
}

TEST(Bmp, EncodesHeaderAndBottomUpRowsAndRejectsBadInput) {
    const uint32_t pic[2 * 2] = {0x0000FF, 0x00FF00, 0xFF0000, 0x123456};
    const std::vector<uint8_t> b = EncodeBmp(2, 2, pic);
    ASSERT_EQ(b.size(), 54u + 2 * 8);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[10], 54);
    EXPECT_EQ(b[28], 24);
    // Bottom row first, blue-green-red, rows padded to four bytes.
    EXPECT_EQ(b[54], 0xFF); // (0, 1) = 0xFF0000: blue byte first
    EXPECT_EQ(b[54 + 3], 0x12);
    EXPECT_EQ(b[54 + 8 + 2], 0xFF); // (0, 0) red
    int w, h;
    std::vector<uint32_t> px;
    ASSERT_TRUE(DecodeBmp(b.data(), b.size(), &w, &h, &px));
    EXPECT_EQ(px, std::vector<uint32_t>(pic, pic + 4));
    EXPECT_FALSE(DecodeBmp(b.data(), b.size() - 1, &w, &h, &px)); // truncated
    std::vector<uint8_t> bad = b;
    bad[0] = 'X';
    EXPECT_FALSE(DecodeBmp(bad.data(), bad.size(), &w, &h, &px));
    bad = b;
    bad[18] = 0xFF, bad[19] = 0xFF, bad[20] = 0xFF, bad[21] = 0x7F; // huge width
    EXPECT_FALSE(DecodeBmp(bad.data(), bad.size(), &w, &h, &px));
}

} // namespace
