// Cut-scene keys: each running cut-scene of a VFX takes one block of the
// workspace, gives it back when it ends or the VFX stops, and a key finds
// no block once all of them are taken.
#include <gtest/gtest.h>

#include <string>

#include "fatal_trap.h"
#include "gameapi/vfx/vfx_ed_local.h"
#include "gameapi/vfx/vfx_local.h"
#include "gameapi/vfx/vfx_sys.h"
#include "parfile.h"
#include "tests/zo2api/gamelib/cutscene_fixture.h"
#include "zomemblk.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

ZoGCutSceneData *gImage;

int CutCount() {
    return 1;
}
void CutGet(int, char **name, void **data) {
    static char n[] = "Spin";
    *name = n;
    *data = gImage;
}

class VfxCutscene : public cuttest::CutScene {
  protected:
    void SetUp() override {
        CutScene::SetUp();
        fwtest::ResetFramework();
        vpool_ = static_cast<uint8_t *>(ZO_MALLOC(kVfxPool));
        top_ = (uint32_t(uintptr_t(vpool_)) + 15) & ~15u;
        end_ = top_ + kVfxPool - 16;
        VFX_Init(&top_, end_, 20, 4096);
        gImage = Load(cuttest::TwoCameras(30));
        ASSERT_NE(gImage, nullptr);
        VFX_SetHook(VFX_HOOK_CUTSCENE_COUNT, reinterpret_cast<VfxHookFn>(CutCount));
        VFX_SetHook(VFX_HOOK_CUTSCENE_GET, reinterpret_cast<VfxHookFn>(CutGet));
    }
    void TearDown() override {
        fwtest::ResetFramework();
        ZO_FREE(vpool_);
        gImage = nullptr;
        CutScene::TearDown();
    }
    static constexpr int kVfxPool = 1 << 20;
    uint8_t *vpool_ = nullptr;
    uint32_t top_ = 0, end_ = 0;
};

TEST_F(VfxCutscene, KeysTakeAndGiveBackWorkspaceBlocks) {
    zotools::VfxKeyDesc k;
    k.kind = zotools::VfxKeyDesc::Cutscene;
    k.name = "Spin";
    k.rate = 30;
    zotools::VfxDesc d{"Spins", {}};
    for (int i = 0; i < 12; i++)
        d.keys.push_back(k);
    zotest::WriteHostFile("VFX.CFG", zotools::WriteVfxCfg({d}));
    ASSERT_EQ(LoadVFXData("host0:VFX.CFG", &top_, end_, 0), 1);
    ASSERT_EQ(VFX_GetDescription(0)->numKeys, 12);
    EXPECT_EQ(VFX_GetDescription(0)->keys[0].ref.ptr, gImage);
    EXPECT_STREQ(VFX_GetCutsceneName(gImage), "Spin");
    ZoMemBlk *pool = VFX_GetSystem()->cutscenePool;
    const VuMtx m = ZoMtxIdentityConst;
    const int a = VFX_Trigger(0, &m), b = VFX_Trigger(0, &m);
    VFX_Update(0.1f);
    EXPECT_EQ(ZoMemBlkCheck(pool), 0); // 20 of the 24 keys found a block
    int running = 0;
    for (int s = 0; s < VFX_SLOTS; s++)
        running +=
            (VFX_GetCutsceneInstance(a, s) != nullptr) + (VFX_GetCutsceneInstance(b, s) != nullptr);
    EXPECT_EQ(running, 20);
    EXPECT_EQ(VFX_GetCutsceneInstance(a, 16), nullptr);
    EXPECT_EQ(VFX_GetCutsceneInstance(-1, 0), nullptr);
    VFX_Stop(b);
    EXPECT_EQ(ZoMemBlkCheck(pool), 8);
    VFX_StopAll();
    EXPECT_EQ(ZoMemBlkCheck(pool), 20);
}

// While the editor has a VFX open, each cut-scene key that starts is
// reported by the editor's check.
TEST_F(VfxCutscene, WhileEditingAStartedCutsceneIsChecked) {
    zotools::VfxKeyDesc k;
    k.kind = zotools::VfxKeyDesc::Cutscene;
    k.name = "Spin";
    zotest::WriteHostFile("VFX.CFG", zotools::WriteVfxCfg({{"Spins", {k}}}));
    ASSERT_EQ(LoadVFXData("host0:VFX.CFG", &top_, end_, 1), 1);
    const VuMtx m = ZoMtxIdentityConst;
    for (int editing : {0, 1}) {
        VfxEd.editing = editing;
        zotest::ConsoleCapture out;
        const int h = VFX_Trigger(0, &m);
        VFX_Update(0.1f);
        EXPECT_EQ(out.text().find("Cutscene check: Spin ------") != std::string::npos,
                  editing == 1);
        VFX_Stop(h);
    }
    VfxEd.editing = 0;
}

// A fading key starts its cut-scene at alpha 0, without hold-at-end, and
// each pass fades it in from the key's time and out over the end of the
// cut-scene, scaled by the key's alpha.
TEST_F(VfxCutscene, KeysFadeTheirCutsceneInAndOut) {
    zotools::VfxKeyDesc k;
    k.kind = zotools::VfxKeyDesc::Cutscene;
    k.name = "Spin";
    k.rate = 10; // 30 frames: frames 1 to 29 in 2.8 s
    k.fadeIn = 0.5f;
    k.fadeOut = 0.5f;
    k.alpha = 0.8f;
    zotest::WriteHostFile("VFX.CFG", zotools::WriteVfxCfg({{"Fades", {k}}}));
    ASSERT_EQ(LoadVFXData("host0:VFX.CFG", &top_, end_, 0), 1);
    VuMtx m = ZoMtxIdentityConst;

    const int fired = VFX_Trigger(0, &m);
    VfxFireCutscene(&VFX_GetSystem()->instances[fired], VFX_GetDescription(0)->keys[0], 0, &m);
    ZoGCutSceneInst *ci = VFX_GetCutsceneInstance(fired, 0);
    ASSERT_NE(ci, nullptr);
    EXPECT_EQ(ci->drawScale, 0.0f);
    EXPECT_EQ(ci->options & ZOGCUTO_HOLDEND, 0u);
    EXPECT_TRUE(ci->flags & ZOGCUTF_PLAYING);
    VFX_Stop(fired);

    // Pass n: the VFX at n / 10 s, the cut-scene at frame n - 1.
    const struct {
        int pass;
        float alpha;
    } cases[] = {{1, 0.16f}, {3, 0.48f},  {5, 0.8f},  {20, 0.8f},
                 {26, 0.8f}, {27, 0.64f}, {29, 0.32f}};
    const int h = VFX_Trigger(0, &m);
    int pass = 0;
    for (const auto &c : cases) {
        while (pass < c.pass) {
            VFX_Update(0.1f);
            ZoGCutSceneUpdateAll(0, 0, 0.1f);
            pass++;
        }
        ci = VFX_GetCutsceneInstance(h, 0);
        ASSERT_NE(ci, nullptr) << c.pass;
        EXPECT_NEAR(ci->drawScale, c.alpha, 1e-4f) << c.pass;
    }
    VFX_Update(0.1f); // finished: the slot is emptied
    EXPECT_EQ(VFX_GetCutsceneInstance(h, 0), nullptr);
    VFX_Stop(h);
}

} // namespace
