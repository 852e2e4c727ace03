// The tool's sample scene, loaded into a lent pool and drawn through its
// display lists with a camera in a scene: the picture in video memory.
#include <gtest/gtest.h>

#include <set>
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

    // The sample scene loaded, drawn after a clear and finished: the picture.
    std::vector<uint32_t> Draw(bool textured) {
        const std::vector<uint8_t> file = zotools::GscSampleScene(textured);
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(lent_)), end = top + kScenePool;
        ZoGScn *s = ZoGScnReadFromMem(&top, end, file.data(), int32_t(file.size()));
        EXPECT_NE(s, nullptr);
        if (!s || !s->displayScene)
            return {};
        uint64_t draw = 0;
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80301008, 1.0f);
        ZoDisplaySceneRender(s->displayScene);
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        const std::vector<uint32_t> px = FinishedPicture(draw);
        ZoGScnDestroy(s);
        return px;
    }
};

TEST_F(SceneDraw, TheSampleSceneDrawsThroughItsDisplayLists) {
    const std::vector<uint32_t> px = Draw(false);
    ASSERT_EQ(px.size(), size_t(kW * kH));
    EXPECT_EQ(px[2 * kW + 2], 0x301008u);                   // the clear outside the square
    EXPECT_NE(px[size_t(kH / 2 * kW + kW / 2)], 0x301008u); // the square at the centre
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("sample_scene.bmp", std::string(bmp.begin(), bmp.end()));
}

TEST_F(SceneDraw, TheTexturedSampleUploadsItsTextureThroughItsList) {
    const std::vector<uint32_t> px = Draw(true);
    ASSERT_EQ(px.size(), size_t(kW * kH));
    EXPECT_EQ(px[2 * kW + 2], 0x301008u);
    // The square's white corner texels and its checker colours.
    std::set<uint32_t> colours(px.begin(), px.end());
    EXPECT_TRUE(colours.count(0xFFFFFFu)) << colours.size();
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("sample_scene_textured.bmp", std::string(bmp.begin(), bmp.end()));
}

} // namespace
