// The tool's sample scene, loaded into a lent pool and drawn through its
// display lists with a camera in a scene: the picture in video memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "gscsample.h"
#include "mtl_fixture.h"
#include "platform/display/display.h"
#include "platform/machine.h"
#include "ps2dma.h"
#include "ps2video.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zorndr.h"
#include "zorndr_vu1.h"
#include "zotex.h"
#include "zoviewport.h"

namespace {

constexpr int kW = 128, kH = 96;

class SceneDraw : public zotest::MtlSystem {
  protected:
    static constexpr int kHalf = 96 * 1024, kScenePool = 256 * 1024;
    void SetUp() override {
        MtlSystem::SetUp();
        ZoDisplayListsInit();
        ZoVideoInit(kW, kH, 0, 0x30, 2);
        slots_ = ZO_MALLOC(32 * int(sizeof(ZoTex)) + 16);
        uint32_t cursor = uint32_t(reinterpret_cast<uintptr_t>(slots_));
        ZoTexInit(&cursor, 32);
        ZoVideoSetSwapMode(2);
        pool_ = ZO_MALLOC(2 * kHalf + 512);
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        ZoRndrInit(kHalf, &top, top + 2 * kHalf + 512);
        ZoRndrVu1Register();
        // The matrix set-up program resident and VU1's double buffers, as
        // the console's start-up leaves them.
        alignas(16) static uint32_t base[12] = {ZODMA_CALL << 28, 0, 0,          0,
                                                ZODMA_CNT << 28,  0, 0x03000100, 0x02000180,
                                                ZODMA_END << 28,  0, 0,          0};
        base[1] = uint32_t(uintptr_t(ZoRndrProgramBlock(3)));
        ZoDmaVif1SendChainNoIrq(base, 1);
        while (ZoDmaVif1Busy())
            hw::kernel::Poll();
        ZoTrigInit();
        ZoCameraResetAll();
        ZoViewportInit();
        camera_ = ZoCameraCreate();
        ZoCameraSet(camera_);
        lent_ = ZO_MALLOC(kScenePool);
    }
    void TearDown() override {
        ZoCameraDestroy(camera_);
        ZoCameraResetAll();
        ZoViewportResetWindow();
        ZoRndrVu1Unregister();
        ZoRndrSceneReset();
        ZoRndrShutdown();
        ZoDisplayListsInit();
        ZoMtlShutdown();
        ZoTexReleaseAll();
        uint32_t none = 0;
        ZoTexInit(&none, 0);
        ZO_FREE(slots_);
        ZO_FREE(lent_);
        MtlSystem::TearDown();
        ZO_FREE(pool_);
        hw::gfx::ResetPath();
    }
    void *pool_ = nullptr, *slots_ = nullptr, *lent_ = nullptr;
    ZoCamera *camera_ = nullptr;
};

TEST_F(SceneDraw, TheSampleSceneDrawsThroughItsDisplayLists) {
    const std::vector<uint8_t> file = zotools::GscSampleScene();
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(lent_)), end = top + kScenePool;
    ZoGScn *s = ZoGScnReadFromMem(&top, end, file.data(), int32_t(file.size()));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->displayScene, nullptr);
    uint64_t draw = 0;
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80301008, 1.0f);
    ZoDisplaySceneRender(s->displayScene);
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    while (ZoDmaVif1Poll()) {
    }
    hw::gfx::WaitPaths();
    ZoGScnDestroy(s);

    hw::GsMemory &mem = hw::Current()->gs.memory();
    const uint32_t fbp = uint32_t(draw & 0x1FF), fbw = uint32_t(draw >> 16 & 0x3F);
    const uint32_t psm = uint32_t(draw >> 24 & 0x3F);
    std::vector<uint32_t> px;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
            px.push_back(mem.ReadPixel(psm, fbp * 32, fbw, uint32_t(x), uint32_t(y)) & 0xFFFFFF);
    EXPECT_EQ(px[2 * kW + 2], 0x301008u);                   // the clear outside the square
    EXPECT_NE(px[size_t(kH / 2 * kW + kW / 2)], 0x301008u); // the square at the centre
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("sample_scene.bmp", std::string(bmp.begin(), bmp.end()));
}

} // namespace
