// The burnout glow: the blur unit's chain (its levels, pool materials and
// resample offsets), the composite's factor and alpha mask, the full-size
// chain, the single-level glow's entry tests, and the glow on a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_fixture.h"
#include "golden.h"
#include "platform/display/display.h"
#include "platform/machine.h"
#include "ps2video.h"
#include "zo2api/zo3d/zortblur_local.h"
#include "zo2api/zo3d/zortfx_local.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zortfx.h"

namespace {

// Measures the glow through the trace the blur unit leaves behind, then through a finished
// picture. The fixture starts the renderer, enlarges the texture table, and brings up the effect
// set and the blur unit; TearDown undoes these in reverse. Pass wraps one burnout pass in its own
// scene, and the tests then read ZoRtBlurGetTrace, which describes the latest chain, so it has to
// be read before another pass runs. The later tests call the full-size chain and the single-level
// glow directly.
class Glow : public zotest::FrameSystem {
  protected:
    Glow() : Glow(512, 256) {}
    Glow(int w, int h) : FrameSystem(w, h, false) {}
    void SetUp() override {
        FrameSystem::SetUp();
        RenewTable(160);
        ZoRtFxInit();
        ZoRtBlurInit();
        ZoRtFxResetState();
    }
    void TearDown() override {
        ZoRtBlurModuleReset();
        ZoRtFxModuleReset();
        FrameSystem::TearDown();
    }
    void Pass(float intensity) {
        ZoRndrBeginScene(-1, -2, 1);
        ZoRtFxBurnoutPass(0, 0.5f, intensity, 0.25f);
        ZoRndrEndScene();
    }
};

// The display is 512 x 256, so the chain starts at 256 x 128 and is halved down to 64 x 32, where
// the remaining passes stay.
TEST_F(Glow, TheHalfSizeChainsLevelsAndOffsets) {
    for (int frame = 0; frame < 2; frame++) {
        Pass(1.0f);
        const ZoRtBlurTrace t = ZoRtBlurGetTrace();
        EXPECT_EQ(t.passIndex, 13); // thirteen pool materials a frame
        ASSERT_EQ(t.targets, 14);   // the capture and its 13 passes
        const int sizes[15][2] = {{256, 128}, {256, 128}, {128, 64}, {128, 64}, {64, 32},
                                  {64, 32},   {64, 32},   {64, 32},  {64, 32},  {64, 32},
                                  {64, 32},   {64, 32},   {64, 32},  {64, 32},  {64, 32}};
        for (int i = 0; i < 14; i++) {
            EXPECT_EQ(t.targetSize[i][0], sizes[i][0]) << i;
            EXPECT_EQ(t.targetSize[i][1], sizes[i][1]) << i;
        }
        // Eleven resamples is an odd number: if the alternation carried over between frames, the
        // second frame would begin at 1, which is why the loop runs twice.
        ASSERT_EQ(t.resamples, 11);
        for (int i = 0; i < 11; i++)
            EXPECT_EQ(t.resampleOffset[i], float(i & 1)) << frame << " " << i; // from 0 every frame
        // The low word selects the blend, source times the fixed factor added to the destination;
        // the high word is that factor, where 128 means 1.0.
        EXPECT_EQ(t.compositeAlpha, 0x68u | uint64_t(128) << 32);
    }
    EXPECT_EQ(ZoRndrGetFrameReg() >> 32, 0xFF000000u); // the alpha channel is left alone
}

TEST_F(Glow, TheCompositeFactorFollowsTheIntensityAndHoldsAtFull) {
    struct Case {
        float intensity;
        // The factor is intensity x 128, truncated and held at 255: 1.99 gives 254.72, so 254,
        // while 2.0 would give 256.
        uint32_t fix;
    } cases[] = {{1.0f, 128}, {0.5f, 64}, {0.0f, 0}, {1.99f, 254}, {2.0f, 255}, {3.5f, 255}};
    for (const Case &c : cases) {
        Pass(c.intensity);
        EXPECT_EQ(ZoRtBlurGetTrace().compositeAlpha >> 32, c.fix) << c.intensity;
        EXPECT_EQ(ZoRtFxGlowFix(c.intensity), c.fix) << c.intensity;
    }
}

TEST_F(Glow, TheFullSizeChainWorksOnPowerOfTwoSquares) {
    ZoRndrBeginScene(-1, -2, 1);
    ZoRtBlurChainFull(0, 1.0f);
    ZoRndrEndScene();
    const ZoRtBlurTrace t = ZoRtBlurGetTrace();
    // The 512 x 256 display is widened to a 512 square, and both sides then shrink together.
    const int sizes[] = {512, 256, 256, 128, 128, 64};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(t.targetSize[i][0], sizes[i]) << i;
        EXPECT_EQ(t.targetSize[i][1], sizes[i]) << i;
    }
    EXPECT_EQ(t.targetSize[14][0], 64);
}

TEST_F(Glow, TheSingleLevelGlowsEntryTests) {
    struct Case {
        float threshold, intensity;
        // Nothing is drawn from threshold 2.0 upwards, or at intensity 0 and below.
        bool draws;
    } cases[] = {{2.0f, 1.0f, false},
                 {2.5f, 1.0f, false},
                 {0.5f, 0.0f, false},
                 {0.5f, -1.0f, false},
                 {0.5f, 1.0f, true}};
    for (const Case &c : cases) {
        ZoRndrBeginScene(-1, -2, 1);
        ZoRndrStream *s = &ZoRtFxGetMtls()->mtl69->stream;
        ZoRndrCurrentStream = ZoRndrMainStream;
        // Taken after the scene has begun, so that only what the glow itself writes can move it.
        const uint8_t *cursor = ZoRndrPacketCursor;
        ZoRtFxBurnoutSingle(0, c.threshold, c.intensity, 0);
        EXPECT_EQ(ZoRndrPacketCursor != cursor, c.draws) << c.threshold << " " << c.intensity;
        (void)s;
        ZoRndrEndScene();
    }
}

class GlowPicture : public Glow {
  protected:
    // 224 lines is not a power of two, so the picture fills only part of its 256-line texture.
    GlowPicture() : Glow(512, 224) {}
};

TEST_F(GlowPicture, ABrightSquareBleedsIntoItsSurroundings) {
    uint64_t draw = 0;
    // Kept from before ZoRndrFrameEnd, because the picture and the alpha check both need the
    // buffer this frame drew into.
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x40101010, 1.0f);
    // Positions are in sixteenths of a pixel: the square covers x 280 to 360 and y 80 to 140.
    ZoRndr2DRect(16 * 280, 16 * 80, 16 * 80, 16 * 60, 0x80C0C0C0, nullptr);
    ZoRndrEndScene();
    Pass(1.0f);
    const ZoRtBlurTrace t = ZoRtBlurGetTrace();
    EXPECT_FLOAT_EQ(t.compositeV[1], 224.5f / 256); // the visible part of the power of two
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    const uint32_t corner = px[size_t(10 * 512 + 10)];
    const uint32_t near = px[size_t(110 * 512 + 272)]; // just left of the square
    EXPECT_GT(near & 0xFF, corner & 0xFF);
    // The alpha the clear wrote is still there.
    hw::GsMemory &mem = hw::Current()->gs.memory();
    // The frame register counts its base in pages of 32 blocks, hence the multiplication. Pixel
    // (10, 10) lies outside the square, whose own alpha is 0x80.
    EXPECT_EQ(mem.ReadPixel(uint32_t(draw >> 24 & 0x3F), uint32_t(draw & 0x1FF) * 32,
                            uint32_t(draw >> 16 & 0x3F), 10, 10) >>
                  24,
              0x40u);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(512, 224, px.data());
    EXPECT_GOLDEN("burnout_glow.bmp", std::string(bmp.begin(), bmp.end()));
}

} // namespace
