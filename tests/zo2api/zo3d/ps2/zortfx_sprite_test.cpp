// The rotating sprites and the radial streaks: the sprites' lives and fade,
// the tables' limits, far and near streak sources, and a picture of both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_fixture.h"
#include "golden.h"
#include "platform/display/display.h"
#include "ps2video.h"
#include "zo2api/zo3d/zortblur_local.h"
#include "zo2api/zo3d/zortfx_local.h"
#include "zocamera.h"
#include "zorndr.h"
#include "zortfx.h"

namespace {

// Each test starts from freshly initialised effect and blur modules with slot 0's strip texture
// set. Setup runs the base first, then effects, then blur, and teardown undoes them in the
// opposite order, so both modules are reset while the base frame system is still up.
class Sprites : public zotest::FrameSystem {
  protected:
    Sprites() : FrameSystem(512, 224, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        RenewTable(160);
        ZoRtFxInit();
        ZoRtBlurInit();
        ZoRtFxResetState();
        ZoRtFxSetStripTexture0(ZoRtFxGetMtls()->mtl01, 0, 0, 1, 1);
        ZoVideoGetDrawFrameReg(&draw_);
        ZoCameraSet(camera_); // the view matrices handed to the renderer
    }
    void TearDown() override {
        ZoRtBlurModuleReset();
        ZoRtFxModuleReset();
        FrameSystem::TearDown();
    }
    // A template rather than a function pointer, so that lambdas capturing the fixture can be
    // passed as well. The pass runs between the scene's begin and end calls.
    template <typename F> void InScene(F pass) {
        ZoRndrBeginScene(-1, -2, 0);
        pass();
        ZoRndrEndScenePlanes(0);
    }
    uint64_t draw_ = 0;
    const ZoVec at_{0, 0, 5};
};

TEST_F(Sprites, ALifeOfOneDrawsOnceWithItsBaseColour) {
    ZoRtFxSpriteAdd(&at_, 0, 0x80FFFFFFu, 1, 0, 1, 1);
    const uint8_t *before = ZoRndrPacketCursor;
    InScene([] { ZoRtFxSpritePass(0); });
    EXPECT_NE(ZoRndrPacketCursor, before);
    EXPECT_EQ(ZoRtFxGetSprites()[0].life, 0);
    // The pass that takes the life from 1 to 0 leaves the colour alone, so the sprite is drawn at
    // its full alpha of 0x80.
    EXPECT_EQ(ZoRtFxGetSprites()[0].colour, 0x80FFFFFFu);
    EXPECT_EQ(ZoRtFxAnyQueued(), 0);
}

TEST_F(Sprites, ALifeOfTenFadesInAndNeverShowsItsFullAlpha) {
    ZoRtFxSpriteAdd(&at_, 0x1000, 0xA0FFFFFFu, 10, 2, 1, 1);
    // The frame argument 2 is stored as 2 * 16 + 128 = 160.
    EXPECT_EQ(ZoRtFxGetSprites()[0].frameWord, 2 * 16 + 128);
    for (int pass = 1; pass <= 10; pass++) {
        InScene([] { ZoRtFxSpritePass(0); });
        const uint32_t a = ZoRtFxGetSprites()[0].colour >> 24;
        // After pass 1 the life is 9 and the alpha about 160 * 0.1 = 16; after pass 9 it is about
        // 144. Pass 10 ends the life without a new colour, so the full 160 is never reached.
        const int shown = pass < 10 ? pass : 9; // the tenth pass draws the ninth's colour
        // The same float steps and truncation as the expected fade, for an exact match; the next
        // check allows 1 either way around the plain value.
        EXPECT_EQ(a, uint32_t(float(0xA0) * (1.0f - float(10 - shown) / 10.0f))) << pass;
        EXPECT_NEAR(float(a), 0xA0 * shown / 10.0f, 1.0f);
    }
    EXPECT_EQ(ZoRtFxGetSprites()[0].life, 0);
    // Paused, a live sprite is drawn without counting down.
    ZoRtFxSpriteAdd(&at_, 0, 0x80FFFFFFu, 3, 0, 1, 1);
    InScene([] { ZoRtFxSpritePass(1); });
    // The sprite whose life ran out has freed entry 0, and the new one takes it.
    EXPECT_EQ(ZoRtFxGetSprites()[0].life, 3);
}

TEST_F(Sprites, TheSixtyFifthSpriteAndTheSeventeenthStreakAreDropped) {
    // Lives run from 1 to 65, so each sprite can be told apart: the last entry must still hold 64,
    // not the 65 of the dropped one.
    for (int i = 0; i < ZORTFX_SPRITES + 1; i++)
        ZoRtFxSpriteAdd(&at_, 0, 0x80FFFFFFu, int16_t(i + 1), 0, 1, 1);
    EXPECT_EQ(ZoRtFxGetSprites()[ZORTFX_SPRITES - 1].life, ZORTFX_SPRITES);
    for (int i = 0; i < ZORTFX_STREAKS + 1; i++)
        ZoRtFxStreakAddAuto(&at_, 0.2f, 0.5f, 0x80FFFFFFu, 0);
    EXPECT_EQ(ZoRtFxGetStreaks()->count, ZORTFX_STREAKS);
    // An automatic source is queued with depth -1, where ZoRtFxStreakAdd is given its depth.
    EXPECT_EQ(ZoRtFxGetStreaks()->sources[0].depth, -1);
}

TEST_F(Sprites, FarAndNearStreakSources) {
    ZoRtFxStreakAdd(&at_, 0.2f, 0.5f, 0x80FFFFFFu, 0, 0x8000000);
    InScene([this] { ZoRtFxStreakPass(0, &at_); });
    // The reference is taken once and read after each later pass, since every pass refills the
    // same trace.
    const ZoRtFxStreakTrace &t = *ZoRtFxGetStreakTrace();
    EXPECT_EQ(t.farSources, 1);
    EXPECT_EQ(t.lastDepth, 0u); // its low 24 bits
    EXPECT_EQ(t.flares, 0);
    EXPECT_EQ(ZoRtFxGetStreaks()->savedCount, 1);
    // A near source without a flare colour: its streaks but no flare.
    ZoRtFxStreakAddRect(&at_, 0xF0FFFFFFu, 0, 0.25f, 0.25f, 1.75f, 0.25f);
    InScene([this] { ZoRtFxStreakPass(0, &at_); });
    EXPECT_EQ(t.farSources, 0);
    EXPECT_EQ(t.flares, 0);
    EXPECT_EQ(t.masks, 1);
    EXPECT_FLOAT_EQ(t.copyWidth[0], 0.25f);
    EXPECT_FLOAT_EQ(t.copyWidth[7], 0.25f + 1.5f * 7 / 15); // seven fifteenths of the way
    EXPECT_EQ(t.copyAlpha[0], 0xF0u);
    // The width grows as the alpha falls: copy 7 has width 0.25 + 0.7 = 0.95 and alpha 240 * 8 /
    // 15 = 128.
    EXPECT_EQ(t.copyAlpha[7], 0xF0u * 8 / 15);
    ZoRtFxStreakAddAuto(&at_, 0.25f, 0.5f, 0x80FFFFFFu, 0x80808080u);
    InScene([this] { ZoRtFxStreakPass(0, &at_); });
    EXPECT_EQ(t.flares, 1);
}

TEST_F(Sprites, SpritesAndAStreakOverAView) {
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80100808, 1.0f);
    ZoRndrEndScene();
    const ZoVec left{-1.5f, 0, 5}, right{1.5f, 0.3f, 5};
    // By the fade above, one unpaused pass takes this sprite's alpha from 128 to 64, as its life
    // goes from 2 to 1. The right one has a life of 1 and keeps 128.
    ZoRtFxSpriteAdd(&left, 0x2000, 0x8040C0FFu, 2, 0, 0.5f, 1.0f);
    ZoRtFxSpriteAdd(&right, 0, 0x80FF8040u, 1, 0, 0.75f, 0.5f);
    ZoRtFxStreakAddAuto(&at_, 0.2f, 0.6f, 0x60FFFFFFu, 0x80808080u);
    // No pass is called directly here: the queued sprites and streak reach the picture through the
    // frame's own effect step, so they must be added before it.
    ZoRndrFrameEffects(0, &at_);
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw_);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(512, 224, px.data());
    EXPECT_GOLDEN("sprites_streaks.bmp", std::string(bmp.begin(), bmp.end()));
}

} // namespace
