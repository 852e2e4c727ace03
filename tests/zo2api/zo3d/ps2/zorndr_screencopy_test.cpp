// The screen copy as an effect material of type 132 takes it: a picture put
// into the draw buffer, copied in the material's first draw phase into the
// copy texture in its 16 strips.
#include <gtest/gtest.h>

#include <vector>

#include "frame_fixture.h"
#include "golden.h"
#include "platform/api.h"
#include "platform/display/display.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"
#include "platform/machine.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "zo2api/zo3d/zofxmtl_local.h"
#include "zo2api/zo3d/zortfx_local.h"
#include "zofxmtl.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zortfx.h"
#include "zotex.h"

namespace {

class CopyMaterial : public zotest::FrameSystem {
  protected:
    CopyMaterial() : FrameSystem(512, 256, false) {}
    void SetUp() override {
        FrameSystem::SetUp();
        RenewTable(64);
    }
    void TearDown() override {
        ZoFxMtlReset();
        ZoFxMtlModuleReset();
        FrameSystem::TearDown();
    }
};

// Bands of grey across, a red ramp down and a blue checker of 32-pixel
// squares: every strip of the copy and its stretch show.
uint32_t Pattern(uint32_t x, uint32_t y) {
    const uint32_t blue = ((x >> 5) ^ (y >> 5)) & 1 ? 0xC0 : 0x20;
    return (y & 0xFF) | ((x >> 1) & 0xFF) << 8 | blue << 16;
}

TEST_F(CopyMaterial, AType132MaterialCopiesTheScreenInItsFirstPhase) {
    ZoFxMtlInit();
    const int copy = ZoFxMtlScreenTexture();
    ASSERT_GT(copy, 0);
    ZoMtl *m = ZoMtlCreateOnPlane(1, 5);
    ASSERT_NE(m, nullptr);
    m->effectType = 132;
    ZoMtlUpdate(m);
    EXPECT_EQ(m->texture, copy);
    ASSERT_EQ(m->draw, ZoFxMtlDraw);
    uint64_t draw = 0;
    ZoVideoGetDrawFrameReg(&draw);
    hw::GsMemory &mem = hw::Current()->gs.memory();
    const uint32_t fbp = uint32_t(draw & 0x1FF) * 32;
    for (uint32_t y = 0; y < 256; y++)
        for (uint32_t x = 0; x < 512; x++)
            mem.Words()[hw::GsMemory::Addr32(hw::kGsSwizzle.ct32, fbp, 8, x, y)] = Pattern(x, y);
    ASSERT_TRUE(ZoRndrBeginScene(-1, -2, 0));
    ZoRndrStream *s = ZoRndrMainStream;
    ZoRtFxOpenStream(s);
    const int held = ZoTexReservations();
    m->draw(m, s, 1);
    m->draw(m, s, 1); // a second material of the pass: no second copy
    EXPECT_EQ(ZoTexReservations(), held + 1);
    ZoRtFxCloseScene(s);
    const uint32_t at = ZoTexGetVramAddress(copy);
    ASSERT_NE(at, 0u);
    ZoRndrFrameEnd(-1, nullptr);
    while (ZoDmaVif1Poll()) {
    }
    hw::gfx::WaitPaths();
    std::vector<uint32_t> px;
    for (uint32_t y = 0; y < 256; y++)
        for (uint32_t x = 0; x < 512; x++)
            px.push_back(mem.ReadPixel(hw::psm::kCt24, at, 8, x, y) & 0xFFFFFF);
    // The sprites sample at pixel corners with bilinear filtering over the
    // (W - 1) / W stretch: near the top left a pixel holds its neighbour's
    // texel up and to the left.
    EXPECT_EQ(px[size_t(100) * 512 + 40], Pattern(39, 99));
    const std::vector<uint8_t> bmp = hw::EncodeBmp(512, 256, px.data());
    EXPECT_GOLDEN("screen_copy_132.bmp", std::string(bmp.begin(), bmp.end()));
    ZoMtlRelease(m);
}

} // namespace
