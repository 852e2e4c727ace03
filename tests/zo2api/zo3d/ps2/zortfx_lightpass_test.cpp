// The coloured light pass: its depth window and palette, which requests it
// draws, the ageing it ends with, and a lit wall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_fixture.h"
#include "golden.h"
#include "platform/display/display.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "zo2api/zo3d/zortblur_local.h"
#include "zo2api/zo3d/zortfx_local.h"
#include "zocamera.h"
#include "zomtl.h"
#include "zoprim_ps2.h"
#include "zorndr.h"
#include "zortfx.h"
#include "zotex.h"

namespace {

TEST(LightWindow, TheShiftCoversTheSpan) {
    int32_t base = 0;
    EXPECT_EQ(ZoRtFxLightWindow(0x1200, 0x12C0, &base), 0);
    EXPECT_EQ(base, 0x1200);
    EXPECT_EQ(ZoRtFxLightWindow(0x1234, 0x1300, &base), 1);
    EXPECT_EQ(ZoRtFxLightWindow(0x1000, 0x3710, &base), 6);
}

TEST(LightPalette, FadeHalvesAndOutsideTheSphereIsDark) {
    ZoRtFxLightReq r{};
    r.colour = 0x80604020u;
    // Depth D stands for view depth 1000 / D; entry k for depth 70 + 255 - k.
    const float A = 0, B = 1000;
    uint32_t p[256], faded[256];
    ZoRtFxLightPalette(p, r, 10.0f, 1.25f, 0x80, 70, 0, A, B);
    r.fade = 64;
    ZoRtFxLightPalette(faded, r, 10.0f, 1.25f, 0x80, 70, 0, A, B);
    auto at = [](int depth) { return 255 - (depth - 70); };
    EXPECT_EQ(p[at(100)], 0x80604020u);               // view depth 10: the middle, full strength
    EXPECT_EQ(faded[at(100)] & 0xFFFFFFu, 0x302010u); // colour halved
    EXPECT_EQ(faded[at(100)] >> 24, 0x40u + 64);      // strength halved, the fade in alpha
    const uint32_t part = (0x80u * uint32_t((11.5f - 1000.0f / 95) * 65536.0f / 3.0f)) >> 15;
    EXPECT_EQ(p[at(95)], 0x604020u | part << 24); // 10.53: part way to the back
    EXPECT_EQ(p[at(80)], 0u);                     // 12.5: beyond the back
    EXPECT_EQ(p[at(120)], 0u);                    // 8.33: before the front
    EXPECT_EQ(p[0], 0u);
    EXPECT_EQ(p[255], 0u);
    EXPECT_EQ(faded[at(80)], 64u << 24); // empty entries carry the fade
}

class LightPass : public zotest::FrameSystem {
  protected:
    LightPass() : LightPass(false) {}
    explicit LightPass(bool lowerResident) : FrameSystem(512, 224, lowerResident) {}
    void SetUp() override {
        FrameSystem::SetUp();
        RenewTable(160);
        ZoRtFxInit();
        ZoRtBlurInit();
        ZoRtFxResetState();
        ZoVideoGetDrawFrameReg(&draw_);
    }
    void TearDown() override {
        ZoRtBlurModuleReset();
        ZoRtFxModuleReset();
        FrameSystem::TearDown();
    }
    // A grey wall across the view at distance 5.
    void Wall() {
        const float D = ZoRtFxDepthOf(5.0f);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80404040, 1.0f - D / float(ZoVideo.maxDepth));
        ZoRndrEndScene();
    }
    std::vector<uint32_t> Picture() {
        ZoRndrFrameEnd(-1, nullptr);
        return FinishedPicture(draw_);
    }
    uint64_t draw_ = 0;
    const ZoVec at_{0, 0, 5}, behind_{0, 0, -10}, far_{0, 0, 20};
};

TEST_F(LightPass, NoRequestReturnsAtOnce) {
    const uint8_t *cursor = ZoRndrPacketCursor;
    ZoRtFxLightPass(0);
    EXPECT_EQ(ZoRndrPacketCursor, cursor);
}

TEST_F(LightPass, WhichRequestsDrawAndTheAgeing) {
    struct Case {
        const ZoVec *at;
        float radius;
        uint32_t value;
        int discs;
    } cases[] = {{&at_, 1.0f, 0, 1}, {&behind_, 2.0f, 0, 0}, {&at_, 0.25f, 1, 1}};
    for (const Case &c : cases) {
        ZoRtFxAddLight(c.at, 0x80FF8040u, c.value, 0, 0, c.radius);
        ZoRtFxLightPass(0);
        EXPECT_EQ(ZoRtFxData.lightDiscs, c.discs) << c.at->z;
        EXPECT_EQ(ZoRtFxGetLightRequests()[0].inUse, 0); // aged out after its one frame
    }
    // Value 1: the whole half-size target, whatever the sphere's size.
    EXPECT_EQ(ZoRtFxData.lightSquare[0], 0);
    EXPECT_EQ(ZoRtFxData.lightSquare[1], 0);
    EXPECT_EQ(ZoRtFxData.lightSquare[2], 256);
    EXPECT_EQ(ZoRtFxData.lightSquare[3], 112);
    // Paused, the request drawn last is drawn again from its saved copy.
    ZoRtFxLightPass(1);
    EXPECT_EQ(ZoRtFxData.lightDiscs, 1);
    ZoRtFxLightPass(1);
    EXPECT_EQ(ZoRtFxData.lightDiscs, 1);
}

TEST_F(LightPass, ALightOnTheWallAndOneBeyondIt) {
    Wall();
    ZoRtFxAddLight(&at_, 0x80FF8040u, 2, 0, 0, 1.5f); // added to the scene
    ZoRtFxAddLight(&far_, 0x80FF8040u, 2, 0, 0, 1.0f);
    ZoRtFxLightPass(0);
    const std::vector<uint32_t> px = Picture();
    const uint32_t centre = px[112 * 512 + 256], corner = px[5 * 512 + 5];
    EXPECT_EQ(corner, 0x404040u); // beyond both spheres
    EXPECT_GT(centre & 0xFF, 0x40u);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(512, 224, px.data());
    EXPECT_GOLDEN("light_pass.bmp", std::string(bmp.begin(), bmp.end()));
}

TEST_F(LightPass, AWallOutsideTheSpheresDepthsGetsNoLight) {
    Wall();
    const ZoVec beyond{0, 0, 9};
    ZoRtFxAddLight(&beyond, 0x80FF8040u, 2, 0, 0, 2.0f); // depths 6.6 to 11.4
    ZoRtFxLightPass(0);
    EXPECT_EQ(ZoRtFxData.lightDiscs, 1); // its square is on the screen
    const std::vector<uint32_t> px = Picture();
    EXPECT_EQ(px[112 * 512 + 256], 0x404040u);
}

// A floor receding from the viewer: its depth changes down the picture, so
// every row reads its own palette entry.
class LightFloor : public LightPass {
  protected:
    LightFloor() : LightPass(true) {}
    void SetUp() override {
        LightPass::SetUp();
        ZoPrimResetCoordModes();
        floor_ = ZoMtlCreateOnPlane(1, 1);
        floor_->colour[0] = floor_->colour[1] = floor_->colour[2] = 1.0f;
        floor_->attr = ZoMtlSet(floor_->attr, ZOMTL_A_LIGHTING, 2); // unlit
        ZoMtlUpdate(floor_);
    }
    void TearDown() override {
        ZoMtlRelease(floor_);
        LightPass::TearDown();
    }
    void Floor() {
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80402010, 1.0f);
        ZoPrimBegin(ZOPRIM_TRISTRIP, floor_, nullptr);
        ZoPrimVertex(-12, -1, 1.5f, 0x80404040, 0, 0);
        ZoPrimVertex(12, -1, 1.5f, 0x80404040, 0, 0);
        ZoPrimVertex(-12, -1, 40, 0x80404040, 0, 0);
        ZoPrimVertex(12, -1, 40, 0x80404040, 0, 0);
        ZoPrimEnd();
        ZoRndrEndScene();
    }
    ZoMtl *floor_ = nullptr;
};

TEST_F(LightFloor, TheLightRisesAndFallsWithTheFloorsDepth) {
    Floor();
    const ZoVec at{0, -0.5f, 6}; // depths 2.4 to 9.6
    ZoRtFxAddLight(&at, 0x80FF8040u, 2, 0, 0, 3.0f);
    ZoRtFxLightPass(0);
    const std::vector<uint32_t> px = Picture();
    auto red = [&px](int y) { return px[y * 512 + 256] & 0xFF; };
    EXPECT_EQ(px[60 * 512 + 256], 0x402010u);  // the sky: nothing drawn there
    EXPECT_EQ(px[130 * 512 + 256], 0x404040u); // floor beyond the sphere
    // Down the picture the floor comes nearer: one rise to the middle depth
    // and one fall, no bands.
    int peak = 143;
    for (int y = 143; y < 223; y++)
        if (red(y) > red(peak))
            peak = y;
    EXPECT_GT(red(peak), 0x80u);
    for (int y = 143; y < peak; y++)
        EXPECT_LE(red(y), red(y + 1)) << y;
    for (int y = peak; y < 222; y++)
        EXPECT_GE(red(y), red(y + 1)) << y;
    const std::vector<uint8_t> bmp = hw::EncodeBmp(512, 224, px.data());
    EXPECT_GOLDEN("light_pass_floor.bmp", std::string(bmp.begin(), bmp.end()));
}

} // namespace
