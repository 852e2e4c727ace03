// A whole frame through the renderer: begin, clear, a 2D rectangle, a 3D
// line, text in the default font and the time bars, end and frame end; the
// picture the chain leaves in the synthesiser's video memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "frame_fixture.h"
#include "platform/display/display.h"
#include "platform/machine.h"
#include "ps2dma.h"
#include "ps2video.h"
#include "zocamera.h"
#include "zomath.h"
#include "zoqfnt.h"
#include "zorndr2d.h"
#include "zorndr_vu1.h"
#include "zotex.h"
#include "zotimebar.h"
#include "zoviewport.h"

namespace {

constexpr int kW = 256, kH = 112;

// The font lives in a block the test owns, between FrameSystem's set-up and teardown; the time
// bars and the font are shut down before that block is freed.
class Frame : public zotest::FrameSystem {
  protected:
    static constexpr int kFontBytes = 128 * 1024;
    Frame() : FrameSystem(kW, kH, false) {}
    void SetUp() override {
        FrameSystem::SetUp();
        font_ = static_cast<uint8_t *>(ZO_MALLOC(kFontBytes));
        // The initialiser takes the cursor by address and may move it, so font_ keeps the block's
        // start for ZO_FREE.
        uint8_t *at = font_;
        ZoQFntInitDefault(&at, font_ + kFontBytes);
        ZoQFntSetCoordMode(1);
        ZoTimeBarInit();
    }
    void TearDown() override {
        ZoTimeBarShutdown();
        ZoQFntShutdown();
        ZO_FREE(font_);
        FrameSystem::TearDown();
    }
    uint8_t *font_ = nullptr;
};

TEST_F(Frame, AWholeFrameReachesVideoMemory) {
    uint64_t draw = 0;
    // Read before the scene begins, so that FinishedPicture is given the buffer this frame draws
    // to.
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80301008, 1.0f);
    ZoRndr2DRect(16 * 20, 16 * 20, 16 * 200, 16 * 60, 0x80206040, nullptr);
    ZoPrimVtx line[2] = {};
    line[0] = {-1.0f, -0.6f, 3.0f, 1, 0, 0, 0x800000FF, 0, 0};
    line[1] = {1.0f, 0.6f, 3.0f, 1, 0, 0, 0x8000FF00, 0, 0};
    EXPECT_EQ(ZoRndrLine3D(line, nullptr, nullptr), 1);
    ZoQFntSetRenderState(nullptr);
    ZoQFntSetScale(nullptr, 1.0f, 1.0f);
    ZoQFntSetColour(nullptr, 0x80808080);
    ZoQFntSetPos(nullptr, 16.0f * 40, 16.0f * 150, 0.0f);
    ZoQFntPrint(nullptr, "Hello, frame 17!");
    ZoTimeBarSetDisplay(1);
    ZoTimeBarSlotStart(-1, 0, "CPU");
    // A fixed time, since a measured one would change the bar, and with it the golden picture,
    // from run to run.
    ZoTimeBarSetSlotTime(-1, 0, 9000);
    ZoTimeBarSlotFlip(-1, 0);
    ZoTimeBarDraw(-1);
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    // Row 2, column 2. The top byte of the clear value, 0x80, is not part of the colour compared.
    EXPECT_EQ(px[2 * kW + 2], 0x301008u);               // the clear
    // 30 * 256 / 2 + 60 is 3900, column 60 of row 15: the rectangle's y of 30 (it spans 20 to 60)
    // is looked for at half its height.
    EXPECT_EQ(px[size_t(30 * kW / 2 + 60)], 0x206040u); // the rectangle
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("frame.bmp", std::string(bmp.begin(), bmp.end()));
}

} // namespace
