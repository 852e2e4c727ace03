// The engine's frame-mode present: a dithered textured sprite copies the
// 32-bit drawing buffer into the 16-bit display buffer, which the display
// then shows. Register values as the present packet carries them.
#include "gs_fixture.h"

#include "platform/display/display.h"

namespace {

using namespace gstest;

TEST_F(GsTest, PresentPacketCopiesTheDrawBufferIntoTheDitheredDisplayBuffer) {
    constexpr int kW = 32, kH = 16;
    // Buffer 0: 16-bit at page 0; buffer 1: 32-bit at page 1.
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
            gs->memory().WritePixel(psm::kCt32, 32, 1, x, y,
                                    (x * 8) | ((y * 16) << 8) | (200 << 16));
    W(gsreg::kFrame_1, Frame(0, 1, psm::kCt16));
    W(gsreg::kXyoffset_1,
      ((2048 - kW / 2) * 16) | (static_cast<uint64_t>((2048 - kH / 2) * 16) << 32));
    W(gsreg::kColclamp, 1);
    W(gsreg::kPrmodecont, 0);
    const uint64_t packet[][2] = {
        {gsreg::kDimx, 0x6071243571603524ull},
        {gsreg::kDthe, 1},
        {gsreg::kClamp_1, 0},
        {gsreg::kPabe, 0},
        {gsreg::kTexa, 0x8000000080ull},
        {gsreg::kTex0_1, Tex0(32, 1, psm::kCt24, 5, 4, true, 0)},
        {gsreg::kTex1_1, 0xFFFFFFFFFDD80004ull},
        {gsreg::kTest_1, 0x20000},
        {gsreg::kPrim, 0x116},
        {gsreg::kPrmode, 0x110},
        {gsreg::kRgbaq, 0x80808080},
        {gsreg::kUv, Uv(0, 0)},
        {gsreg::kXyz2, Xyz((2048 - kW / 2) * 16, (2048 - kH / 2) * 16, 0)},
        {gsreg::kRgbaq, 0x80808080},
        {gsreg::kUv, Uv(kW * 16, kH * 16)},
        {gsreg::kXyz2, Xyz((2048 + kW / 2) * 16 - 8, (2048 + kH / 2) * 16, 0)},
        {gsreg::kDimx, 0},
        {gsreg::kDthe, 0},
    };
    for (const auto &ad : packet)
        W(static_cast<uint32_t>(ad[0]), ad[1]);
    const int dm[4][4] = {{-4, 2, -3, 3}, {0, -2, 1, -1}, {-3, 3, -4, 2}, {1, -1, 0, -2}};
    auto five = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255) >> 3); };
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            const int d = dm[y & 3][x & 3];
            const uint32_t want =
                five(x * 8 + d) | (five(y * 16 + d) << 5) | (five(200 + d) << 10) | 0x8000;
            ASSERT_EQ(Px(x, y, psm::kCt16), want) << x << "," << y;
        }
    EXPECT_EQ(Px(kW, 0, psm::kCt16), 0u);

    Display display;
    display.Init(gs.get());
    gs->WritePrivileged(gspriv::kPmode, 2);
    gs->WritePrivileged(gspriv::kDispfb2, 0 | (1 << 9) | (psm::kCt16 << 15));
    gs->WritePrivileged(gspriv::kDisplay2, (static_cast<uint64_t>(kW * 4 - 1) << 32) | (3u << 23) |
                                               (static_cast<uint64_t>(kH - 1) << 44));
    display.Capture();
    ASSERT_EQ(display.width(), kW);
    ASSERT_EQ(display.height(), kH);
    const uint32_t p = Px(5, 7, psm::kCt16);
    EXPECT_EQ(display.Pixel(5, 7),
              ((p & 31) << 3) | (((p >> 5) & 31) << 11) | (((p >> 10) & 31) << 19));
}

} // namespace
