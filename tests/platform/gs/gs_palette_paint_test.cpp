// A colour table painted by drawing into its block: a 16 x 16 image drawn as
// a frame, read back by a TEX0 load in storage mode 1, gives entry i the
// pixel at the position with index bits 3 and 4 exchanged.
#include <gtest/gtest.h>

#include "gs_fixture.h"

namespace {

using namespace gstest;

class PalettePaint : public GsTest {};

TEST_F(PalettePaint, PaintedEntriesReadBackInStorageOrderWithoutTouchingDepth) {
    constexpr uint32_t kBlock = 0x800; // page 64
    auto colour = [](uint32_t x, uint32_t y) { return x * 16 | y << 12 | 0x40u << 24 | 0x800000; };
    W(gsreg::kZbuf_1, Zbuf(16, psm::kZ32, false));
    gs->memory().WritePixel(psm::kZ32, 16 * 32, 1, 3, 3, 0x1234);
    W(gsreg::kFrame_1, Frame(kBlock / 32, 1, psm::kCt32));
    // Alpha test never passing, the frame written anyway; depth test always, off.
    W(gsreg::kTest_1, 0x21001);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            Sprite(x, y, x + 1, y + 1, colour(x, y), 0x999);
    W(gsreg::kTex0_1, Tex0(0, 1, psm::kT8, 4, 4, true, 1, kBlock, psm::kCt32, 0, 0, 1));
    for (uint32_t y = 0; y < 16; y++)
        for (uint32_t x = 0; x < 16; x++) {
            const uint32_t pos = y << 4 | x;
            const uint32_t entry = (pos & 0xE7) | (pos & 8) << 1 | (pos & 0x10) >> 1;
            const uint32_t got = gs->Clut()[entry] | uint32_t(gs->Clut()[entry + 256]) << 16;
            ASSERT_EQ(got, colour(x, y)) << x << "," << y;
        }
    EXPECT_EQ(Zv(3, 3), 0x1234u);
}

} // namespace
