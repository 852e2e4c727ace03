#include "zoscreencopy.h"

#include <gtest/gtest.h>

#include "mtl_fixture.h"
#include "zo2api/zo3d/zoscreencopy_local.h"
#include "zomtl.h"
#include "zorndr.h"

namespace {

class ScreenCopyHooks : public zotest::MtlSystem {
  protected:
    void TearDown() override {
        ZoScreenCopyRelease();
        ZoScreenCopyModuleReset();
        MtlSystem::TearDown();
    }
};

TEST_F(ScreenCopyHooks, InitTwiceMakesOneTextureAndMaterialsGetIt) {
    ZoScreenCopyInit();
    const int id = ZoScreenCopyTexture();
    EXPECT_GT(id, 0);
    EXPECT_EQ(id, ZoRndrScreenCopyGetTexture());
    ZoScreenCopyInit();
    EXPECT_EQ(ZoScreenCopyTexture(), id);
    ZoMtl *m = ZoMtlCreateOnPlane(1, 5);
    m->effectType = 130;
    ZoMtlUpdate(m);
    EXPECT_EQ(m->texture, id);
    EXPECT_EQ(m->draw, ZoScreenCopyMtlDraw);
    ZoMtlRelease(m);
    // Released: the id stays stored, the renderer forgets its texture.
    ZoScreenCopyRelease();
    EXPECT_EQ(ZoScreenCopyTexture(), id);
    EXPECT_EQ(ZoRndrScreenCopyGetTexture(), -1);
}

} // namespace
