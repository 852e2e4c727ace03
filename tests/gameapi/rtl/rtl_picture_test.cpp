// The lit sample creature under the sample set's warm light and its blue
// flicker light, drawn through the light record: the flicker light's high
// and low phases give two pictures that differ where it shines alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "frame_fixture.h"
#include "gameapi/rtl/rtl.h"
#include "ghgfile.h"
#include "golden.h"
#include "placement.h"
#include "platform/display/display.h"
#include "rtlfile.h"
#include "zoanim.h"
#include "zoanimbuf.h"
#include "zohgobj.h"
#include "zomem.h"
#include "zorndr.h"
#include "zotrig.h"
#include "ps2video.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

class RtlPicture : public zotest::FrameSystem {
  protected:
    static constexpr int kW = 128, kH = 96;
    RtlPicture() : FrameSystem(kW, kH, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        fwtest::ResetFramework();
        // In the machine's memory, where the DMA reads the object's packets.
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        ZoTrigInit();
        uint32_t anim = (zotest::Addr(pool_) + 63) & ~63u;
        ZoAnimInit(128, &anim, anim + 8192);
        top_ = anim + 8192;
        end_ = zotest::Addr(pool_) + kPool;
        const std::vector<uint8_t> ghg = zotools::GhgSampleFile(true);
        zotest::WriteHostFile("lit.ghg", std::string(ghg.begin(), ghg.end()));
        obj_ = ZoGHGRead("host0:lit.ghg", &top_, end_);
        // The sample's warm and flicker lights, moved beside the creature,
        // one above and one below.
        const std::vector<zotools::RtlFileLight> sample = zotools::RtlSampleLights();
        std::vector<zotools::RtlFileLight> lights = {sample[1], sample[2]};
        const float above[3] = {4.0f, 3.0f, 4.0f}, below[3] = {4.0f, -3.0f, 4.0f};
        for (int k = 0; k < 3; k++) {
            lights[0].position[k] = above[k];
            lights[1].position[k] = below[k];
        }
        const std::vector<uint8_t> rtl = zotools::RtlLightSetFile(5, lights, {});
        zotest::WriteHostFile("pic.rtl", std::string(rtl.begin(), rtl.end()));
        set_ = rtlLoadLightSet("host0:pic.rtl", &top_, end_);
        rtlClearLights(&rec_, 1);
    }
    void TearDown() override {
        if (obj_)
            ZoHGobjDestroy(obj_);
        std::remove((zotest::HostRoot() + "/lit.ghg").c_str());
        std::remove((zotest::HostRoot() + "/pic.rtl").c_str());
        fwtest::ResetFramework();
        ZoAnimDefaultBuffer = nullptr;
        ZO_FREE(pool_);
        FrameSystem::TearDown();
    }
    // One frame: animate the lights (step), light the creature and draw it.
    // The drawing offset alternates with the frame, so pictures compared
    // are taken two frames apart.
    std::string Frame(bool step) {
        uint64_t draw = 0;
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80201008, 1.0f);
        if (step)
            rtlUpdateLights(set_, 0.05f);
        const float centre[3] = {0.5f, 0.0f, 7.0f};
        rtlGetPointLights(set_, &rec_, centre, nullptr, -1, 1.0f);
        rtlSetRendererLights(&rec_);
        const VuMtx at = zotest::At(0, 0, 3.0f);
        const int16_t parts[2] = {0, 1};
        EXPECT_NE(ZoRndrHGobjRest(obj_, &at, 2, parts), 0);
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        px_ = FinishedPicture(draw);
        const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px_.data());
        return std::string(bmp.begin(), bmp.end());
    }
    uint32_t Px(int x, int y) const { return px_[size_t(y * kW + x)]; }
    static constexpr uint32_t kPool = 512 * 1024;
    uint8_t *pool_ = nullptr;
    uint32_t top_ = 0, end_ = 0;
    ZoHGobj *obj_ = nullptr;
    RtlLightSet *set_ = nullptr;
    ZoLightRec rec_{};
    std::vector<uint32_t> px_;
};

TEST_F(RtlPicture, TheCreatureUnderTheWarmAndTheFlickerLight) {
    ASSERT_NE(obj_, nullptr);
    ASSERT_NE(set_, nullptr);
    const std::string high = Frame(true); // the flicker light starts in its high phase
    EXPECT_EQ(set_->lights[1].current[2], set_->lights[1].colour[2]);
    const uint32_t warmHigh = Px(75, 38), blueHigh = Px(52, 60);
    Frame(false);
    const std::string low = Frame(true);
    EXPECT_EQ(set_->lights[1].current[2], set_->lights[1].low[2]);
    // The flicker light's triangle turns dark in its low phase; the warm
    // light's stays more red than blue.
    EXPECT_GT(blueHigh >> 16 & 0xFF, (Px(52, 60) >> 16 & 0xFF) + 0x20);
    EXPECT_GT(blueHigh >> 16 & 0xFF, blueHigh & 0xFF);
    EXPECT_GT(warmHigh & 0xFF, warmHigh >> 16 & 0xFF);
    EXPECT_GT(Px(75, 38) & 0xFF, Px(75, 38) >> 16 & 0xFF);
    EXPECT_GOLDEN("rtl_flicker_high.bmp", high);
    EXPECT_GOLDEN("rtl_flicker_low.bmp", low);
}

} // namespace
