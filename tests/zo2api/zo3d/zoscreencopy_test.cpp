#include "zoscreencopy.h"

#include <gtest/gtest.h>

#include "mtl_fixture.h"
#include "zo2api/zo3d/zoscreencopy_local.h"
#include "ps2txtr.h"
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

TEST_F(ScreenCopyHooks, OneCopyPerPassOverThePlanes) {
    ZoMtl m{};
    ZoRndrStream s{};
    ZoScreenCopyMtlDraw(&m, &s, 1); // before the texture is made: nothing
    EXPECT_EQ(ZoTexReservations(), 0);
    ZoScreenCopyInit();
    const int held = ZoTexReservations();
    for (int phase : {1, 2, 3})
        ZoScreenCopyMtlDraw(&m, &s, phase);
    ZoScreenCopyMtlDraw(&m, &s, 1); // a second material of the pass
    EXPECT_EQ(ZoTexReservations(), held + 1);
    ZoMtlRenderPlanes(0); // the pass's end gives the place back
    EXPECT_EQ(ZoTexReservations(), held);
    ZoScreenCopyMtlDraw(&m, &s, 1);
    EXPECT_EQ(ZoTexReservations(), held + 1);
    ZoRndrReleaseScreenCopyVram();
    EXPECT_EQ(ZoTexReservations(), held);
}

} // namespace
