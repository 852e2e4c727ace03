// The arc and beam passes: the queues' limits, the draw order by group, the
// records that are skipped, the jitter over passes and pauses, and a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_fixture.h"
#include "golden.h"
#include "platform/display/display.h"
#include "ps2video.h"
#include "zo2api/zo3d/zortblur_local.h"
#include "zo2api/zo3d/zortfx_local.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zortfx.h"

namespace {

class Strips : public zotest::FrameSystem {
  protected:
    Strips() : FrameSystem(512, 224, false) {}
    void SetUp() override {
        FrameSystem::SetUp();
        RenewTable(160);
        ZoRtFxInit();
        ZoRtBlurInit();
        ZoRtFxResetState();
        mtl_ = ZoRtFxGetMtls()->mtl01;
        ZoVideoGetDrawFrameReg(&draw_);
    }
    void TearDown() override {
        ZoRtBlurModuleReset();
        ZoRtFxModuleReset();
        FrameSystem::TearDown();
    }
    // An arc across the view at distance 5, x from x0 to x1.
    void Arc(float x0, float x1, int group, float jitter = 0.0f) {
        const ZoVec a{x0, 0, 5}, b{x1, 0, 5}, up{0, 1, 0};
        ZoRtFxArcAdd(0, &a, &b, &up, 0.1f, 0.5f, jitter, 0.5f, 0x80FFFFFFu, group);
    }
    void Beam(float x0, float x1) {
        const ZoVec a{x0, -0.5f, 5}, off{x1 - x0, 0, 0};
        ZoRtFxBeamAdd(0, &a, &off, 0x8040FF40u, 0.1f, 0.5f, 0.0f, 0.05f, 1.0f);
    }
    void InScene(void (*pass)(int), int paused) {
        ZoRndrBeginScene(-1, -2, 0);
        pass(paused);
        ZoRndrEndScenePlanes(0);
    }
    ZoMtl *mtl_ = nullptr;
    uint64_t draw_ = 0;
};

TEST_F(Strips, TheQueuesDropTheSeventeenthArcAndTheSixtyFifthBeam) {
    for (int i = 0; i < ZORTFX_ARCS + 1; i++)
        Arc(0, 1, 0);
    for (int i = 0; i < ZORTFX_BEAMS + 1; i++)
        Beam(0, 1);
    EXPECT_EQ(ZoRtFxGetArcs()->count, ZORTFX_ARCS);
    EXPECT_EQ(ZoRtFxGetBeams()->count, ZORTFX_BEAMS);
    EXPECT_EQ(ZoRtFxGetBeams()->beams[0].widthRatio, 0.5f);
    EXPECT_EQ(ZoRtFxGetBeams()->beams[0].end.x, 1.0f);
}

TEST_F(Strips, GroupsDrawInOrderAndStrangeGroupsAreSkipped) {
    for (int g = 0; g < 4; g++)
        ZoRtFxSetStripTexture(g, mtl_, 0, 0, 1, 1);
    Arc(0, 1, 2);
    Arc(0, 1, 0);
    Arc(0, 1, 7);  // no such slot
    Arc(0, 1, -1); // the weapons' "none"
    Arc(0, 1, 1);
    InScene(ZoRtFxArcPass, 0);
    ASSERT_EQ(ZoRtFxData.stripRecords, 3);
    EXPECT_EQ(ZoRtFxData.stripOrder[0], 1);
    EXPECT_EQ(ZoRtFxData.stripOrder[1], 4);
    EXPECT_EQ(ZoRtFxData.stripOrder[2], 0);
    EXPECT_EQ(ZoRtFxGetArcs()->savedCount, 5);
}

TEST_F(Strips, NoSlotZeroMaterialOrAStripOfNoLengthDrawsNothing) {
    ZoRtFxSetStripTexture(1, mtl_, 0, 0, 1, 1);
    Arc(0, 1, 1);
    InScene(ZoRtFxArcPass, 0);
    EXPECT_EQ(ZoRtFxData.stripRecords, 0);
    EXPECT_EQ(ZoRtFxGetArcs()->savedCount, 0);
    ZoRtFxSetStripTexture0(mtl_, 0, 0, 1, 1);
    Arc(0.5f, 0.5f, 0);
    InScene(ZoRtFxArcPass, 0);
    EXPECT_EQ(ZoRtFxData.stripRecords, 1);
    EXPECT_EQ(ZoRtFxData.stripQuads, 0);
    Arc(-1, 1, 0);
    InScene(ZoRtFxArcPass, 0);
    EXPECT_EQ(ZoRtFxData.stripQuads, 4); // pieces of 0.5 over 2 units
    // A piece length of 0 would never reach the end: the strip is skipped.
    const ZoVec a{-1, 0, 5}, b{1, 0, 5}, up{0, 1, 0};
    ZoRtFxArcAdd(0, &a, &b, &up, 0.1f, 0.0f, 0, 0, 0x80FFFFFFu, 0);
    InScene(ZoRtFxArcPass, 0);
    EXPECT_EQ(ZoRtFxData.stripRecords, 1);
    EXPECT_EQ(ZoRtFxData.stripQuads, 0);
}

TEST_F(Strips, TheOverlayPassDrawsOnceAView) {
    ZoRtFxSetStripTexture0(mtl_, 0, 0, 1, 1);
    Beam(-1, 1);
    InScene(ZoRtFxOverlayPass, 0); // the view loop's call
    EXPECT_EQ(ZoRtFxGetBeams()->savedCount, 1);
    EXPECT_GT(ZoRtFxData.stripQuads, 0);
    InScene(ZoRtFxOverlayPass, 0); // the effect steps' call finds it empty
    EXPECT_EQ(ZoRtFxGetBeams()->savedCount, 0);
    InScene(ZoRtFxOverlayPass, 1); // a pause after it redraws nothing
    EXPECT_EQ(ZoRtFxData.stripQuads, 0);
}

TEST_F(Strips, TheJitterHoldsWhilePausedAndChangesEverySecondPass) {
    ZoRtFxSetStripTexture0(mtl_, 0, 0, 1, 1);
    Arc(-1.5f, 1.5f, 0, 0.01f);
    InScene(ZoRtFxArcPass, 0);
    const uint32_t first = ZoRtFxData.stripSum;
    for (int i = 0; i < 3; i++) {
        InScene(ZoRtFxArcPass, 1);
        EXPECT_EQ(ZoRtFxData.stripSum, first) << i;
    }
    std::vector<uint32_t> sums;
    for (int i = 0; i < 4; i++) {
        Arc(-1.5f, 1.5f, 0, 0.01f);
        InScene(ZoRtFxArcPass, 0);
        sums.push_back(ZoRtFxData.stripSum);
    }
    // The pass count is odd after the first pass: the slot keeps its seed,
    // then takes a fresh one, keeps it, takes another.
    EXPECT_EQ(sums[0], first);
    EXPECT_NE(sums[1], sums[0]);
    EXPECT_EQ(sums[2], sums[1]);
    EXPECT_NE(sums[3], sums[2]);
}

TEST_F(Strips, ArcsAndBeamsOverAView) {
    ZoRtFxSetStripTexture0(mtl_, 0, 0, 1, 1);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80201008, 1.0f);
    ZoRndrEndScene();
    Arc(-1.5f, 1.5f, 0, 0.02f);
    Beam(-1.5f, 1.5f);
    const ZoVec at{0, 0, 0};
    ZoRndrFrameEffects(0, &at);
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw_);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(512, 224, px.data());
    EXPECT_GOLDEN("strips.bmp", std::string(bmp.begin(), bmp.end()));
}

} // namespace
