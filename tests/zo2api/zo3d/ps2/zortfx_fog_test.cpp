// The fog passes' palettes and windows, the fog selector, the volume fog's
// scroll, the effect steps after a view, and the screen copy's strips.
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "ps2txtr.h"
#include "zo2api/zo3d/ps2/zorndr_local.h"
#include "zo2api/zo3d/zortfx_local.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zortfx.h"
#include "zotex.h"

namespace {

TEST(FogPalette, AnEndBeyondTheFarPlaneFogsEveryEntryFully) {
    uint32_t p[256];
    ZoRtFxBuildFogPalette(p, 0x1000, -1, 0x40302010u, nullptr, 0);
    for (int b = 0; b < 256; b++)
        ASSERT_EQ(p[b], 0x80302010u) << b; // the colour's own alpha is not used
}

TEST(FogPalette, TheRampAndTheStrengthInTheRange) {
    uint32_t ramp[256], p[256];
    for (int i = 0; i < 256; i++)
        ramp[i] = uint32_t(i);
    ZoRtFxBuildFogPalette(p, 0xF080, 0x2000, 0xFF, ramp, 0);
    EXPECT_EQ(p[0xF1], 255u); // nearer than the start
    EXPECT_EQ(p[0x20], 255u); // at the end
    EXPECT_EQ(p[0xF0], 0u);   // within the first 1/256 of the range
    EXPECT_EQ(p[0xEF], 1u);
    ZoRtFxBuildFogPalette(p, 0xF000, 0x2000, 0xFF, nullptr, 0);
    EXPECT_EQ(p[0xF1], 0x400000FFu); // nearer than the start
    EXPECT_EQ(p[0x10], 0x800000FFu); // beyond the end
    EXPECT_EQ(p[0x80] >> 24, uint32_t(0x80 * int(float(0x7000) * (65536.0f / 0xD000)) >> 16));
    ZoRtFxBuildFogPalette(p, 0xF000, 0x2000, 0xFF, nullptr, 1);
    EXPECT_EQ(p[0xF1], 0x40808080u);
    EXPECT_EQ(p[0x10], 0x80808080u);
}

TEST(FogWindow, TheClampedPassChoosesItsStep) {
    struct Case {
        int32_t startZ, endZ, k, base;
    } cases[] = {{0x3710, 0x1000, 6, 0}, {0x12C0, 0x1200, 0, 0x1200}, {0x1300, 0x1234, 1, 0x1200}};
    for (const Case &c : cases) {
        const ZoRtFxFogWindow w = ZoRtFxClampedWindow(c.startZ, c.endZ);
        EXPECT_EQ(w.k, c.k) << c.startZ;
        EXPECT_EQ(w.base, c.base) << c.startZ;
    }
}

class FogPasses : public zotest::FrameSystem {
  protected:
    FogPasses() : FrameSystem(512, 256, false) {}
    void SetUp() override {
        FrameSystem::SetUp();
        RenewTable(160);
        ZoRtFxInit();
        ZoRtFxResetState();
        ZoRtFxLayoutPass(256);
    }
    void TearDown() override {
        ZoRtFxModuleReset();
        FrameSystem::TearDown();
    }
    static uint8_t *FramePalette(const ZoMtl *m) { return ZoTexTakeFramePalette(m->texture); }
};

TEST_F(FogPasses, AnEmptyRangeDrawsNothing) {
    ZoRtFxSetFog(10, 10, 0x80FFFFFFu, 0, 0);
    const uint8_t *cursor = ZoRndrPacketCursor;
    ZoRtFxFogPass(0, -1, 256);
    EXPECT_EQ(ZoRndrPacketCursor, cursor);
    EXPECT_EQ(ZoRtFxData.jitterPhase, 0);
}

TEST_F(FogPasses, TheVolumeWinsOverTheClampedAndTheClampedOverTheDepthFog) {
    const ZoRtFxMtls &m = *ZoRtFxGetMtls();
    ZoRtFxSetFog(10, 100, 0x80FFFFFFu, 0, 0);
    ZoRtFxFogPass(0, -1, 256);
    EXPECT_NE(FramePalette(m.mtl23), nullptr);
    EXPECT_EQ(FramePalette(m.mtl18), nullptr);
    ZoRtFxSetFogClamped(10, 100, 0x80FFFFFFu, 0, 0);
    ZoRtFxFogPass(0, -1, 256);
    EXPECT_NE(FramePalette(m.mtl18), nullptr);
    ZoRtFxSetVolumeFog(m.mtl01, 0.5f, nullptr);
    ZoRtFxFogPass(0, -1, 256);
    EXPECT_NE(FramePalette(m.mtl34), nullptr);
    EXPECT_EQ(FramePalette(m.mtl18), nullptr);
    EXPECT_EQ(ZoRtFxGetVolume()->start, 10.0f);
}

TEST_F(FogPasses, TheVolumeScrollHoldsWithoutColourAndWhilePaused) {
    const ZoVec dir{1, 1, 0};
    ZoRtFxSetVolumeFog(ZoRtFxGetMtls()->mtl01, 0.25f, &dir);
    ZoRtFxSetFog(10, 100, 0, 0, 0);
    ZoRtFxFogPass(0, -1, 256);
    EXPECT_EQ(ZoRtFxGetVolume()->scrollU, 0.0f);
    ZoRtFxSetFog(10, 100, 0x80FFFFFFu, 0, 0);
    ZoRtFxFogPass(1, -1, 256);
    EXPECT_EQ(ZoRtFxGetVolume()->scrollU, 0.0f);
    ZoRtFxFogPass(0, -1, 256);
    EXPECT_NE(ZoRtFxGetVolume()->scrollU, 0.0f);
}

TEST_F(FogPasses, TheFogDrawsNothingIntoTargetsNotPlacedForTheView) {
    ZoRtFxForgetAreas();
    ZoRtFxSetFog(10, 100, 0x80FFFFFFu, 0, 0);
    const uint8_t *cursor = ZoRndrPacketCursor;
    ZoRtFxFogPass(0, -1, 256);
    EXPECT_EQ(ZoRndrPacketCursor, cursor);
}

TEST_F(FogPasses, TheStepsAfterAViewRunWithOrWithoutQueuedEffects) {
    const ZoVec at{0, 0, 0};
    ZoRtFxSetStripTexture(0, ZoRtFxGetMtls()->mtl01, 0, 0, 1, 1);
    ZoRtFxAddLight(&at, 0x80FFFFFFu, 0, 0, 0, 1.0f);
    ZoRtFxArcAdd(0, &at, &at, &at, 1, 1, 0, 0, 0, 0);
    ZoRndrBeginScene(-1, -2, 1);
    ZoRndrEndScene();
    ZoRndrFrameEffects(0, &at);
    EXPECT_EQ(ZoRtFxGetArcs()->count, 0); // drawn and emptied
    EXPECT_EQ(ZoRtFxGetArcs()->savedCount, 1);
    EXPECT_EQ(ZoRtFxGetLightRequests()[0].inUse, 0); // aged once
    EXPECT_EQ(ZoRtFxAreasPlaced(), 0);               // the view's layout is over
    EXPECT_FALSE(ZoRndrInScene());
    EXPECT_EQ(ZoRtFxAnyQueued(), 0);
    ZoRndrFrameEffects(1, &at); // paused: the arcs drawn last are drawn again
    EXPECT_EQ(ZoRtFxGetArcs()->savedCount, 1);
}

// Nothing queued: step 1's passes do not run (the arc pass counts its
// unpaused calls), and the light, layout and fog steps run all the same;
// with the shadow switch off only the shadow pass itself is left out.
TEST_F(FogPasses, WithNothingQueuedStepOneOpensNoSceneAndTheOtherStepsRun) {
    const ZoVec at{0, 0, 0};
    const ZoRtFxMtls &m = *ZoRtFxGetMtls();
    const uint32_t arcFrames = ZoRtFxGetArcs()->frameCounter;
    for (int shadows : {1, 0}) {
        SCOPED_TRACE(shadows);
        ZoRndrSetShadowsEnabled(shadows);
        zorndr::rndr.hgobj.shadowCount = 3;
        ZoRtFxAddLight(&at, 0x80FFFFFFu, 0, 0, 0, 1.0f);
        ZoRtFxSetFog(10, 100, 0x80FFFFFFu, 0, 0);
        ZoRndrBeginScene(-1, -2, 1);
        ZoRndrEndScene();
        ZoRndrFrameEffects(0, &at);
        EXPECT_EQ(ZoRtFxGetArcs()->frameCounter, arcFrames);
        EXPECT_FALSE(ZoRndrInScene());
        EXPECT_EQ(ZoRtFxGetLightRequests()[0].inUse, 0);
        EXPECT_NE(FramePalette(m.mtl23), nullptr);
        EXPECT_EQ(zorndr::rndr.hgobj.shadowCount, shadows ? 0 : 3);
    }
    ZoRndrSetShadowsEnabled(1);
    zorndr::rndr.hgobj.shadowCount = 0;
}

// The clamped pass hands a window of step 6 to the depth fog.
TEST_F(FogPasses, AClampedWindowOfStepSixRunsTheDepthFog) {
    const ZoRtFxMtls &m = *ZoRtFxGetMtls();
    // Distances whose depth values are about 0x3710 and 0x1000.
    const float d1 = ZoRtFxDepthOf(1), d2 = ZoRtFxDepthOf(2);
    const float a = 2 * (d1 - d2), b = 2 * d2 - d1;
    const float start = a / (0x3710 + 0.5f - b), end = a / (0x1000 + 0.5f - b);
    ASSERT_EQ(ZoRtFxClampedWindow(0x3710, 0x1000).k, 6);
    ZoRtFxSetFogClamped(start, end, 0x80FFFFFFu, 0, 0);
    ZoRtFxFogPass(0, -1, 256);
    EXPECT_NE(FramePalette(m.mtl23), nullptr);
    EXPECT_EQ(FramePalette(m.mtl18), nullptr);
    // A narrow window keeps the clamped pass's own palette.
    ZoRtFxSetFogClamped(a / (0x12C0 + 0.5f - b), a / (0x1200 + 0.5f - b), 0x80FFFFFFu, 0, 0);
    ZoRtFxFogPass(0, -1, 256);
    EXPECT_NE(FramePalette(m.mtl18), nullptr);
    EXPECT_EQ(FramePalette(m.mtl23), nullptr);
}

// Two views in a frame: what the update queued is drawn by the first view's
// passes alone; the arcs queued in each view's late render are drawn in both.
TEST_F(FogPasses, TwoViewsDrawTheUpdatesRequestsOnceAndTheirOwnArcsEach) {
    const ZoVec at{0, 0, 0};
    ZoRtFxSetStripTexture(0, ZoRtFxGetMtls()->mtl01, 0, 0, 1, 1);
    auto arc = [&at] { ZoRtFxArcAdd(0, &at, &at, &at, 1, 1, 0, 0, 0, 0); };
    ZoRtFxAddLight(&at, 0x80FFFFFFu, 0, 0, 0, 1.0f); // the update's one-frame light
    arc();                                           // and an arc of the update
    int drawn[2] = {}, lit[2] = {};
    for (int view = 0; view < 2; view++) {
        lit[view] = ZoRtFxGetLightRequests()[0].inUse;
        arc(); // the view's late render
        ZoRndrBeginScene(-1, -2, 1);
        ZoRndrEndScene();
        ZoRndrFrameEffects(0, &at);
        drawn[view] = ZoRtFxGetArcs()->savedCount;
    }
    EXPECT_EQ(drawn[0], 2);
    EXPECT_EQ(drawn[1], 1);
    EXPECT_EQ(lit[0], 1);
    EXPECT_EQ(lit[1], 0); // the first view's light pass used it up
    EXPECT_EQ(ZoRtFxGetArcs()->count, 0);
}

TEST_F(FogPasses, TheScreenCopyIsMadeOnceAPass) {
    ZoRndrStream *s = ZoRndrMainStream;
    ZoRtFxOpenStream(s);
    const uint32_t *start = s->tail;
    ZoRndrScreenCopyUpdate(s); // before it is made: nothing
    EXPECT_EQ(s->tail, start);
    ZoRndrScreenCopyInit();
    ZoRndrScreenCopyUpdate(s);
    const uint32_t *after = s->tail;
    EXPECT_GT(after, start);
    ZoRndrScreenCopyUpdate(s);
    EXPECT_EQ(s->tail, after);
    ZoRndrStreamClose(s);
    ZoRndrReleaseScreenCopyVram();
    ZoRndrReleaseScreenCopy();
}

} // namespace
