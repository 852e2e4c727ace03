/*
 * Checks the stepping of animated texture offsets, from the material's fields to its parameter
 * block. The fixture's helper makes a material on plane 2 and updates it, which puts it on the
 * module's animation list; a step then writes the offset as a float in words 0 and 1 and as a
 * 12-bit fraction from word 9 on.
 */
#include "zomtl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mtl_fixture.h"
#include "zo2api/zo3d/zomtl_local.h"
#include "zotrig.h"

namespace {

class UvAnimation : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        ZoTrigInit();
    }
    static ZoMtl *Animated(uint8_t kinds, float offset, float speed) {
        ZoMtl *m = ZoMtlCreateOnPlane(1, 2);
        // The low four bits choose the kind for U and the high four the kind for V, so 0x43 is 3
        // on U and 4 on V.
        m->uvAnim = kinds;
        m->uOffset = m->vOffset = offset;
        m->uSpeed = m->vSpeed = speed;
        ZoMtlUpdate(m);
        return m;
    }
    static float ParamWord(const ZoMtl *m, int k) {
        float f;
        std::memcpy(&f, &m->paramBlock[k], 4);
        return f;
    }
};

TEST_F(UvAnimation, ScrollingWritesTheFieldTheParameterAndTheRowWord) {
    ZoMtl *m = Animated(0x02, 0.9f, 0.25f);
    ZoMtlAnimStep(0x00FFFFFF, 0.5f);
    // 0.9 + 0.25 * 0.5 = 1.025 wraps to 0.025; the row word is 0.025 * 4096 = 102.4, cut to 102.
    EXPECT_NEAR(m->uOffset, 0.025f, 1e-6f);
    EXPECT_EQ(ParamWord(m, 0), m->uOffset);
    EXPECT_EQ(m->paramBlock[9], 102u);
    EXPECT_EQ(m->paramBlock[10], 0u); // V kind 0 writes nothing
    ZoMtlRelease(m);
}

TEST_F(UvAnimation, SwingsFollowThePlaneTimeAndNegativeRowsWrap) {
    // Kind 3 on U and 4 on V: a three-quarter turn gives sine -1 and cosine 0.
    ZoMtl *m = Animated(0x43, 0.25f, 1.0f);
    ZoMtlSetAnimTimeScale(0.5f);
    ZoMtlSetAnimPlaneMask(1u << 2);
    ZoMtlAnimate(1.5f);
    // Time 1.5 at scale 0.5 is 0.75 of a turn, so U is 0.25 * -1. The row word wraps -0.25 to
    // 0.75, and 0.75 * 4096 = 0xC00.
    EXPECT_EQ(ParamWord(m, 0), -0.25f);
    EXPECT_EQ(m->paramBlock[9], 0xC00u);
    EXPECT_NEAR(ParamWord(m, 1), 0.0f, 1e-6f);
    // The scale and mask are the module's, left as the reset made them.
    ZoMtlSetAnimTimeScale(1.0f);
    ZoMtlSetAnimPlaneMask(0x00FFFFFF);
    ZoMtlRelease(m);
}

TEST_F(UvAnimation, NotAnimatedFlagAndUnlistedKindsAreLeftAlone) {
    ZoMtl *flagged = Animated(0x02, 0.5f, 1.0f);
    // Set after the update has listed the material, so the step itself has to look at the flag.
    flagged->flags |= ZOMTL_F_NOT_ANIMATED;
    ZoMtl *none = Animated(0x60, 0.5f, 1.0f);
    EXPECT_EQ(none->animated, 0);
    ZoMtlAnimStep(0x00FFFFFF, 0.25f);
    EXPECT_EQ(flagged->uOffset, 0.5f);
    EXPECT_EQ(flagged->paramBlock[9], 0u);
    ZoMtlRelease(flagged);
    ZoMtlRelease(none);
}

TEST_F(UvAnimation, TheListHolds256AndThe257thStaysOut) {
    std::vector<ZoMtl *> made;
    for (int k = 0; k < 257; k++)
        made.push_back(Animated(0x01, 0.5f, 0.0f));
    EXPECT_EQ(ZoMtlData.animCount, 256);
    // The mark is set even though the full list had no room, so releasing this one must not lower
    // the count.
    EXPECT_EQ(made.back()->animated, 1);
    ZoMtlAnimStep(0x00FFFFFF, 0.1f);
    EXPECT_EQ(made.back()->paramBlock[9], 0u);
    EXPECT_EQ(made.front()->paramBlock[9], 0x800u);
    ZoMtlRelease(made.back());
    EXPECT_EQ(ZoMtlData.animCount, 256);
    made.pop_back();
    for (ZoMtl *m : made)
        ZoMtlRelease(m);
    EXPECT_EQ(ZoMtlData.animCount, 0);
}

} // namespace
