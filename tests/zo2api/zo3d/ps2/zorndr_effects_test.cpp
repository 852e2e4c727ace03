// The renderer's joint shadows and underwater view: the shadow set-up over
// the stencil splines, the records and their strengths, the class passes,
// and when the underwater view draws what.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frame_fixture.h"
#include "golden.h"
#include "platform/display/display.h"
#include "zo2api/zo3d/ps2/zorndr_local.h"
#include "zo2api/zo3d/zortblur_local.h"
#include "zo2api/zo3d/zortfx_local.h"
#include "zocamera.h"
#include "zogscn.h"
#include "zorndr.h"
#include "zortfx.h"
#include "ps2video.h"

namespace {

class RndrEffects : public zotest::FrameSystem {
  protected:
    RndrEffects() : FrameSystem(512, 224, false) {}
    void SetUp() override {
        FrameSystem::SetUp();
        RenewTable(160);
        ZoRtFxInit();
        ZoRtBlurInit();
        ZoRtFxTargetsInit();
        ZoRtFxResetState();
    }
    void TearDown() override {
        zorndr::rndr.shadow.stencilCount = 0;
        ZoRtBlurModuleReset();
        ZoRtFxModuleReset();
        FrameSystem::TearDown();
    }
    // A stencil spline: the light at (x, 3, z), its axis point beside it and
    // an opening in front of the camera.
    void Stencil(float x, float z) {
        points_ = {x, 3, z, x + 1, 3, z, -1, 1, 5, 1, 1, 5, 1, -1, 5, -1, -1, 5};
        spline_ = {6, 12, "stencil", points_.data()};
        zorndr::rndr.shadow.stencils[0] = &spline_;
        zorndr::rndr.shadow.stencilCount = 1;
    }
    void Records(int n, uint32_t colour) {
        const float dir[3] = {0, -0.75f, -0.75f};
        ZoRndrSetShadowParams(dir, colour, 4.0f, 6.0f);
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 1};
        for (int i = 0; i < n; i++)
            ZoRndrShadowRecordAdd(m, nullptr, 0, nullptr, 0, nullptr, 0);
    }
    std::vector<float> points_;
    ZoGScnSpline spline_{};
    const ZoVec view_{0, 0, 0};
};

int Count() {
    int n = 0;
    ZoRndrShadowTable(&n);
    return n;
}

TEST_F(RndrEffects, AStencilFartherThanTwentyUnitsDropsTheShadows) {
    Records(3, 0x10808080u);
    Stencil(20.5f, 0);
    ZoRndrShadowSetup(0, &view_);
    EXPECT_EQ(Count(), 0);
    Records(3, 0x10808080u);
    Stencil(19.5f, 0);
    ZoRndrShadowSetup(0, &view_);
    EXPECT_EQ(Count(), 3);
    // The next records carry the light's direction, level at -0.2 and 2 long across.
    int n = 0;
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 1};
    ZoRndrShadowRecordAdd(m, nullptr, 0, nullptr, 0, nullptr, 0);
    const ZoRndrShadowRecord &r = ZoRndrShadowTable(&n)[n - 1];
    EXPECT_FLOAT_EQ(r.direction[1], -0.2f);
    EXPECT_NEAR(std::hypot(r.direction[0], r.direction[2]), 2.0f, 1e-5f);
    EXPECT_LT(ZoRndrShadowBox()[0], ZoRndrShadowBox()[2]);
}

TEST_F(RndrEffects, AFlatDirectionIsRaisedToFortyFiveDegrees) {
    alignas(16) uint32_t packet[4 * ZORNDR_SHADOW_PROJECTION_QW];
    float flat[3] = {2, -0.2f, 0}, steep[3] = {0, -2, 1};
    ZoRndrShadowProjection(flat, packet);
    EXPECT_NEAR(-flat[1], flat[0], 1e-4f); // as far down as across
    EXPECT_NEAR(std::hypot(flat[0], flat[1]), std::hypot(2.0f, 0.2f), 1e-4f);
    ZoRndrShadowProjection(steep, packet);
    EXPECT_NEAR(steep[1], -2.0f, 1e-4f);
}

TEST_F(RndrEffects, TheRecordsTheirStrengthsAndTheClassPasses) {
    Records(ZORNDR_SHADOW_MAX + 1, 0x10808080u); // stored as 0x20404040: strength 0x20
    EXPECT_EQ(Count(), ZORNDR_SHADOW_MAX);
    ZoRndrShadowPass(0, -1, 224);
    EXPECT_EQ(ZoRndrShadowClassesDrawn(), 1);
    EXPECT_EQ(Count(), 0);
    Records(2, 0xC0808080u); // the class bit: light patches, the second pass
    ZoRndrShadowPass(0, -1, 224);
    EXPECT_EQ(ZoRndrShadowClassesDrawn(), 2);
    struct Case {
        float distance;
        int strength;
    } cases[] = {{3.0f, 100}, {4.0f, 100}, {5.0f, 50}, {6.0f, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ZoRndrShadowStrength(100, c.distance, 4.0f, 6.0f), c.strength) << c.distance;
}

TEST_F(RndrEffects, TheUnderwaterViewDrawsOnlyWithAWaterLine) {
    ZoRndrUnderwaterPass(0);
    EXPECT_EQ(ZoRndrUnderwaterScenes(), 0); // no water level: no scene at all
    struct Case {
        float level;
        int scenes, mask;
    } cases[] = {
        {100.0f, 2, 0}, // the line above the picture: the whole screen wobbles
        {0.0f, 3, 1},   // both points on the horizon: no soft band
        {-5.0f, 0, 0},  // well above the water: the line is below the picture
    };
    for (const Case &c : cases) {
        ZoRndrSetWaterLevel(c.level, 0x80C08040u);
        ZoRndrUnderwaterPass(0);
        EXPECT_EQ(ZoRndrUnderwaterScenes(), c.scenes) << c.level;
        EXPECT_EQ(ZoRndrUnderwaterMask(), c.mask) << c.level;
    }
    // Paused, the level of the last running frame holds.
    ZoRndrSetWaterLevel(100.0f, 0);
    ZoRndrUnderwaterPass(1);
    EXPECT_EQ(ZoRndrUnderwaterScenes(), 0);
    ZoRndrSetWaterLevel(-10000.0f, 0);
}

} // namespace

namespace {
class UnderwaterPicture : public zotest::FrameSystem {
  protected:
    UnderwaterPicture() : FrameSystem(512, 224, false) {}
    void SetUp() override {
        FrameSystem::SetUp();
        RenewTable(160);
        ZoRtFxInit();
        ZoRtBlurInit();
        ZoRtFxTargetsInit();
        ZoRtFxResetState();
        ZoVideoGetDrawFrameReg(&draw_);
    }
    void TearDown() override {
        ZoRndrSetWaterLevel(-10000.0f, 0);
        ZoRndrUnderwaterPass(0);
        ZoRtBlurModuleReset();
        ZoRtFxModuleReset();
        FrameSystem::TearDown();
    }
    uint64_t draw_ = 0;
};

// Grey with lighter stripes every 64 pixels and a band across the middle,
// so that the wobble shows.
void StripedScreen() {
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x00404040, 0.5f);
    for (int i = 0; i < 8; i++) {
        ZoRndrSetScissor(uint32_t(i * 64), 0, uint32_t(i * 64 + 15), 223);
        ZoRndrClear(0xB00, 0x00A0A0A0, 0.5f);
    }
    ZoRndrSetScissor(0, 150, 511, 165);
    ZoRndrClear(0xB00, 0x0020C0E0, 0.5f);
    ZoRndrEndScene();
}

TEST_F(UnderwaterPicture, BelowTheLineTheCopyWobblesTinted) {
    StripedScreen();
    ZoRndrSetWaterLevel(0.0001f, 0x80C08040u); // just above the camera: the line at the middle
    ZoRndrUnderwaterPass(0);
    EXPECT_EQ(ZoRndrUnderwaterMask(), 2);
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw_);
    EXPECT_EQ(px[20 * 512 + 40], 0x404040u); // above the line: as drawn
    EXPECT_EQ(px[20 * 512 + 8], 0xA0A0A0u);
    EXPECT_EQ(px[200 * 512 + 40], 0x604020u); // below: red halved, blue up by half
    const std::vector<uint8_t> bmp = hw::EncodeBmp(512, 224, px.data());
    EXPECT_GOLDEN("underwater.bmp", std::string(bmp.begin(), bmp.end()));
}

} // namespace
