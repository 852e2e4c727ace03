// A whole frame through the renderer: begin, clear, a 2D rectangle, a 3D
// line, text in the default font and the time bars, end and frame end; the
// picture the chain leaves in the synthesiser's video memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "mtl_fixture.h"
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

class Frame : public zotest::MtlSystem {
  protected:
    static constexpr int kHalf = 96 * 1024, kFontBytes = 128 * 1024;
    void SetUp() override {
        MtlSystem::SetUp();
        ZoVideoInit(kW, kH, 0, 0x30, 2);
        slots_ = ZO_MALLOC(32 * int(sizeof(ZoTex)) + 16);
        uint32_t cursor = uint32_t(reinterpret_cast<uintptr_t>(slots_));
        ZoTexInit(&cursor, 32);
        ZoVideoSetSwapMode(2);
        pool_ = ZO_MALLOC(2 * kHalf + 512);
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        ZoRndrInit(kHalf, &top, top + 2 * kHalf + 512);
        ZoRndrVu1Register();
        // VU1's double buffers, as the console's start-up leaves them.
        alignas(16) static uint32_t base[8] = {ZODMA_CNT << 28, 0, 0x03000100, 0x02000180,
                                               ZODMA_END << 28, 0, 0,          0};
        ZoDmaVif1SendChainNoIrq(base, 1);
        while (ZoDmaVif1Busy())
            hw::kernel::Poll();
        font_ = static_cast<uint8_t *>(ZO_MALLOC(kFontBytes));
        uint8_t *at = font_;
        ZoQFntInitDefault(&at, font_ + kFontBytes);
        ZoQFntSetCoordMode(1);
        ZoTrigInit();
        ZoCameraResetAll();
        ZoViewportInit();
        camera_ = ZoCameraCreate();
        ZoCameraSet(camera_);
        ZoTimeBarInit();
    }
    void TearDown() override {
        ZoTimeBarShutdown();
        ZoCameraDestroy(camera_);
        ZoCameraResetAll();
        ZoViewportResetWindow();
        ZoQFntShutdown();
        ZoRndrVu1Unregister();
        ZoRndrSceneReset();
        ZoRndrShutdown();
        ZoMtlShutdown();
        ZoTexReleaseAll();
        uint32_t none = 0;
        ZoTexInit(&none, 0);
        ZO_FREE(slots_);
        ZO_FREE(font_);
        MtlSystem::TearDown();
        ZO_FREE(pool_);
        hw::gfx::ResetPath();
    }
    void *pool_ = nullptr, *slots_ = nullptr;
    uint8_t *font_ = nullptr;
    ZoCamera *camera_ = nullptr;
};

TEST_F(Frame, AWholeFrameReachesVideoMemory) {
    uint64_t draw = 0;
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
    ZoTimeBarSetSlotTime(-1, 0, 9000);
    ZoTimeBarSlotFlip(-1, 0);
    ZoTimeBarDraw(-1);
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    while (ZoDmaVif1Poll()) {
    }
    hw::gfx::WaitPaths();

    hw::GsMemory &mem = hw::Current()->gs.memory();
    const uint32_t fbp = uint32_t(draw & 0x1FF), fbw = uint32_t(draw >> 16 & 0x3F);
    const uint32_t psm = uint32_t(draw >> 24 & 0x3F);
    std::vector<uint32_t> px;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
            px.push_back(mem.ReadPixel(psm, fbp * 32, fbw, uint32_t(x), uint32_t(y)) & 0xFFFFFF);
    EXPECT_EQ(px[2 * kW + 2], 0x301008u);               // the clear
    EXPECT_EQ(px[size_t(30 * kW / 2 + 60)], 0x206040u); // the rectangle
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("frame.bmp", std::string(bmp.begin(), bmp.end()));
}

} // namespace
