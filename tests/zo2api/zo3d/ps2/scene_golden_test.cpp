// The tool's sample scene, loaded into a lent pool and drawn through its
// display lists with a camera in a scene: the picture in video memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "golden.h"
#include "gscsample.h"
#include "frame_fixture.h"
#include "platform/display/display.h"
#include "platform/machine.h"
#include "ps2dma.h"
#include "ps2video.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr_vu1.h"
#include "zotex.h"
#include "zoviewport.h"

namespace {

constexpr int kW = 128, kH = 96;

class SceneDraw : public zotest::FrameSystem {
  protected:
    static constexpr int kScenePool = 256 * 1024;
    SceneDraw() : FrameSystem(kW, kH, true) {}
    void SetUp() override {
        ZoDisplayListsInit();
        FrameSystem::SetUp();
        lent_ = ZO_MALLOC(kScenePool);
    }
    void TearDown() override {
        ZO_FREE(lent_);
        FrameSystem::TearDown();
        ZoDisplayListsInit();
    }
    void *lent_ = nullptr;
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
    const std::vector<uint32_t> px = FinishedPicture(draw);
    ZoGScnDestroy(s);

    EXPECT_EQ(px[2 * kW + 2], 0x301008u);                   // the clear outside the square
    EXPECT_NE(px[size_t(kH / 2 * kW + kW / 2)], 0x301008u); // the square at the centre
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("sample_scene.bmp", std::string(bmp.begin(), bmp.end()));
}

TEST_F(SceneDraw, ACopyOfTheSampleSceneDrawsTheSamePictureAndLeavesTheOriginal) {
    const std::vector<uint8_t> file = zotools::GscSampleScene();
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(lent_)), end = top + kScenePool;
    ZoGScn *s = ZoGScnReadFromMem(&top, end, file.data(), int32_t(file.size()));
    ASSERT_NE(s, nullptr);
    ZoDisplayScene *original = s->displayScene;
    uint8_t *cursor = reinterpret_cast<uint8_t *>(uintptr_t(top));
    ZoDisplayScene *copy = ZoDisplaySceneCopy(original, &cursor);
    ASSERT_NE(copy, nullptr);
    ASSERT_LE(uintptr_t(cursor), end);
    const std::vector<ZoDmaTag> items(original->items, original->items + original->itemCount);
    uint64_t draw = 0;
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80301008, 1.0f);
    ZoDisplaySceneRender(copy);
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    EXPECT_EQ(std::memcmp(items.data(), original->items, items.size() * sizeof(ZoDmaTag)), 0);
    ZoDisplaySceneDestroy(copy);
    for (int k = 0; k < copy->blockCount; k++)
        ZoMtlRelease(copy->materials[k]);
    ZoGScnDestroy(s);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("sample_scene.bmp", std::string(bmp.begin(), bmp.end()));
}

} // namespace
