// The motion blur passes: the speed blur's strength over a resting and a
// moving camera and its picture, weighted by depth; the frame trail's blend
// factor and picture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "golden.h"
#include "platform/display/display.h"
#include "platform/machine.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "stream_tags.h"
#include "zorndr2d.h"
#include "zo2api/zo3d/zortblur_local.h"
#include "zo2api/zo3d/zortfx_local.h"
#include "zocamera.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zortfx.h"
#include "zotex.h"

namespace {

class Motion : public zotest::FrameSystem {
  protected:
    Motion() : Motion(224) {}
    explicit Motion(int height) : Motion(512, height) {}
    Motion(int width, int height) : FrameSystem(width, height, false) {}
    void SetUp() override {
        FrameSystem::SetUp();
        RenewTable(160);
        ZoRndrEffectTargetsInit(); // the renderer's targets in the larger table
        ZoRtFxInit();
        ZoRtBlurInit();
        ZoRtFxTargetsInit();
        ZoRtFxResetState();
    }
    void TearDown() override {
        ZoRtBlurModuleReset();
        ZoRtFxModuleReset();
        FrameSystem::TearDown();
    }
    // One unpaused update after the camera moved forward, the camera then
    // kept as the previous one, as the pass does at its end.
    void Step(float forward, float amount) {
        camera_->mtx.m[3][2] += forward;
        ZoCameraSet(camera_);
        ZoRtFxSpeedBlurUpdate(amount);
        ZoRtFxData.speedBlur.previous = *camera_;
    }
    // A dark wall at screen depth D with a grid of squares, blurred at full
    // strength.
    std::vector<uint32_t> BlurredGrid(float D) {
        std::memset(hw::Current()->gs.memory().Bytes(), 0, 4 * 1024 * 1024);
        ZoRtFxData.speedBlur.previous = *camera_;
        for (int i = 0; i < 40; i++)
            Step(1.0f, 1.0f);
        EXPECT_EQ(ZoRtFxGetSpeedBlur()->strength, 40);
        camera_->mtx.m[3][2] += 1.0f;
        ZoCameraSet(camera_);
        uint64_t draw = 0;
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80202020, 1.0f - D / float(ZoVideo.maxDepth));
        for (int y = 0; y < h_ / 44; y++)
            for (int x = 0; x < 8; x++)
                ZoRndr2DRectPx(16 * (26 + 64 * x), 16 * (14 + 44 * y), 16 * 12, 16 * 12,
                               (x + y) & 1 ? 0x8020C0FFu : 0x80FF8040u, nullptr, 0);
        ZoRndrEndScene();
        ZoRndrBeginScene(-1, -2, 0);
        ZoRtFxSpeedBlur(0, 1.0f);
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        return FinishedPicture(draw);
    }
    // The speed blur's half-size depth copy as its stream sends it: the
    // material called after the depth copy's target is set, whether the
    // dither matrix is cleared, and the texture the material reads.
    struct DepthCopy {
        uint32_t material = 0;
        bool ditherOff = false;
        uint64_t tex0 = 0;
    };
    DepthCopy SpeedBlurDepthCopy() {
        ZoRndrBeginScene(-1, -2, 0);
        ZoRtFxSpeedBlur(0, 1.0f);
        const ZoRtFxMtls &m = *ZoRtFxGetMtls();
        const uint32_t copy = ZoTexGetVramAddress(m.mtl60->texture) / 32;
        DepthCopy out;
        int stage = 0; // 1: inside the depth copy; 2: past it
        for (const ZoDmaTag *t : zotest::StreamTags(&m.mtl59->stream)) {
            if (stage == 1 && zotest::TagId(t) == ZODMA_CALL && !out.material)
                out.material = t->addr;
            if (zotest::TagId(t) != ZODMA_CNT || ZoVifCmdOf(t->vif[1]) != ZOVIF_DIRECT)
                continue;
            // A+D pairs of the packed GIF tags in the packet.
            const uint64_t *q = reinterpret_cast<const uint64_t *>(t + 1);
            const uint64_t *end = q + 2 * t->qwc;
            while (q < end && stage < 2) {
                const uint32_t nloop = uint32_t(q[0] & 0x7FFF), flg = uint32_t(q[0] >> 58) & 3;
                const uint32_t nreg = uint32_t(q[0] >> 60) ? uint32_t(q[0] >> 60) : 16;
                const uint64_t regs = q[1];
                q += 2;
                if (flg != 0) {
                    q += flg == 2 ? 2 * nloop : 0;
                    if (flg == 1)
                        q += (nloop * nreg + 1) / 2 * 2;
                    continue;
                }
                for (uint32_t i = 0; i < nloop * nreg && q < end; i++, q += 2) {
                    if ((regs >> (4 * (i % nreg)) & 0xF) != 0xE)
                        continue;
                    const uint64_t reg = q[1] & 0xFF, value = q[0];
                    if (reg == ZOGS_FRAME_1 && stage == 0 && (value & 0x1FF) == copy)
                        stage = 1;
                    else if (reg == ZOGS_FRAME_1 && stage == 1 && (value & 0x1FF) != copy)
                        stage = 2;
                    else if (stage == 1 && reg == ZOGS_DIMX && value == 0)
                        out.ditherOff = true;
                    else if (stage == 1 && reg == ZOGS_TEX0_1)
                        out.tex0 = value;
                }
            }
        }
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        return out;
    }
};

TEST_F(Motion, TheSpeedBlurStopsAtFortyAndDecaysAtRest) {
    ZoRtFxData.speedBlur.previous = *camera_;
    for (int i = 0; i < 40; i++)
        Step(1.0f, 1.0f);
    EXPECT_EQ(ZoRtFxGetSpeedBlur()->strength, 40); // it heads for 80
    int last = 40;
    for (int i = 0; i < 60; i++) {
        Step(0, 1.0f);
        const int now = ZoRtFxGetSpeedBlur()->strength;
        EXPECT_TRUE(now < last || now == 0) << i;
        last = now;
    }
    EXPECT_EQ(last, 0);
    // The pass itself keeps the camera it ran with.
    camera_->mtx.m[3][2] += 1.0f;
    ZoCameraSet(camera_);
    ZoRndrBeginScene(-1, -2, 1);
    ZoRtFxSpeedBlur(0, 1.0f);
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    EXPECT_EQ(ZoRtFxGetSpeedBlur()->previous.mtx.m[3][2], camera_->mtx.m[3][2]);
    EXPECT_EQ(ZoRtFxGetSpeedBlur()->strength, 10);
}

TEST_F(Motion, TheAuxiliaryMaterialReadsA512By512DepthTarget) {
    ZoMtl *aux = ZoRndrGetAuxMtl();
    ASSERT_NE(aux, nullptr);
    ZoTex *tex = nullptr;
    ZoTexGs *gs = nullptr;
    ASSERT_TRUE(ZoTexGetRecords(aux->texture, &tex, &gs));
    EXPECT_EQ(tex->desc.type, 18u); // 24-bit depth
    EXPECT_EQ(ZoTexGetWidth(aux->texture), 512);
    EXPECT_EQ(ZoTexGetHeight(aux->texture), 512);
    EXPECT_EQ(gs->psm, ZOTEX_PSMZ24);
    EXPECT_EQ(aux->drawKind, 10); // never dithered
}

// A 480 x 272 screen: the blur's 272-line layout.
class SpeedBlur272 : public Motion {
  protected:
    SpeedBlur272() : Motion(480, 272) {}
};

TEST_F(SpeedBlur272, TheDepthCopyReadsTheDepthBufferThroughTheAuxiliaryMaterial) {
    const DepthCopy c = SpeedBlurDepthCopy();
    EXPECT_EQ(c.material, uint32_t(uintptr_t(ZoMtlGetPacket(ZoRndrGetAuxMtl()))));
    EXPECT_TRUE(c.ditherOff);
    uint64_t zbuf = 0;
    ZoVideoGetDrawZbufReg(&zbuf);
    EXPECT_EQ(c.tex0 & 0x3FFF, (zbuf & 0x1FF) * 32); // the depth buffer itself
    EXPECT_EQ(c.tex0 >> 14 & 0x3F, 8u);              // 512 texels a row: 480 wide
    EXPECT_EQ(c.tex0 >> 20 & 0x3F, uint64_t(ZOTEX_PSMZ24));
}

TEST_F(Motion, TheTrailBlendsByItsAmount) {
    struct Case {
        float amount;
        uint32_t fix;
    } cases[] = {{1.0f, 128}, {0.5f, 64}};
    for (const Case &c : cases) {
        ZoRndrBeginScene(-1, -2, 1);
        ZoRndrCurrentStream = ZoRndrMainStream;
        ZoRtFxFrameTrail(0, c.amount);
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        EXPECT_EQ(ZoRtFxData.trailFix, c.fix) << c.amount; // 128: only the previous frame
    }
    ZoRtFxData.trailFix = 7;
    ZoRndrBeginScene(-1, -2, 1);
    ZoRndrCurrentStream = ZoRndrMainStream;
    ZoRtFxFrameTrail(0, 0.0f); // nothing at all
    ZoRndrEndScene();
    EXPECT_EQ(ZoRtFxData.trailFix, 7u);
}

TEST_F(Motion, TheTrailOfAMovingSquare) {
    // The copy starts as black, whatever video memory held before.
    std::memset(hw::Current()->gs.memory().Bytes(), 0, 4 * 1024 * 1024);
    uint64_t draw = 0;
    for (int frame = 0; frame < 2; frame++) {
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0x300, 0x00102030, 1.0f);
        ZoRndr2DRect(16 * (100 + 200 * frame), 16 * 60, 16 * 120, 16 * 100, 0x804080FF, nullptr);
        ZoRndrEndScene();
        ZoRndrBeginScene(-1, -2, 0); // no field offset: the same on either field
        ZoRndrCurrentStream = ZoRndrMainStream;
        ZoRtFxFrameTrail(0, 0.5f);
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
    }
    const std::vector<uint32_t> px = FinishedPicture(draw);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(512, 224, px.data());
    EXPECT_GOLDEN("frame_trail.bmp", std::string(bmp.begin(), bmp.end()));
}

// The game's screen: 448 lines, the blur's normal layout.
class SpeedBlurPicture : public Motion {
  protected:
    SpeedBlurPicture() : Motion(448) {}
};

TEST_F(SpeedBlurPicture, ANearSceneStreaksAwayFromTheCentre) {
    // Near pixels take all of the blur.
    const std::vector<uint32_t> px = BlurredGrid(ZoRtFxDepthOf(5.0f));
    const std::vector<uint8_t> bmp = hw::EncodeBmp(512, 448, px.data());
    EXPECT_GOLDEN("speed_blur.bmp", std::string(bmp.begin(), bmp.end()));
}

TEST_F(Motion, TheSpeedBlurLeavesAnEmptyDepthBufferSharp) {
    // The depth mask: pixels at the far end of the depth range (as nothing
    // drawn there) take none of the blur.
    const std::vector<uint32_t> px = BlurredGrid(0);
    int background = 0;
    for (uint32_t p : px) {
        EXPECT_TRUE(p == 0x202020u || p == 0xFF8040u || p == 0x20C0FFu) << std::hex << p;
        background += p == 0x202020u;
    }
    EXPECT_EQ(background, 512 * 224 - 5 * 8 * 12 * 12);
}

TEST_F(SpeedBlurPicture, OnATallScreenTheDepthCopyKeepsTheEffectsDepthMaterial) {
    const DepthCopy c = SpeedBlurDepthCopy();
    EXPECT_EQ(c.material, uint32_t(uintptr_t(ZoMtlGetPacket(ZoRtFxGetMtls()->mtl68))));
    EXPECT_FALSE(c.ditherOff);
}

} // namespace
