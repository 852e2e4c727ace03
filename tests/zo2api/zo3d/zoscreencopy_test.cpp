#include "zoscreencopy.h"

#include <gtest/gtest.h>

#include "mtl_fixture.h"
#include "zo2api/zo3d/zoscreencopy_local.h"
#include "ps2txtr.h"
#include "zogobj.h"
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

namespace {

// Two parts, the second with a pass material chained to its material.
class Remap : public zotest::MtlSystem {};

TEST_F(Remap, EveryUnslottedMaterialGetsOneCopyAndOnlyOnce) {
    ZoMtl *a = ZoMtlCreate(1), *b = ZoMtlCreate(1), *pass = ZoMtlCreate(1);
    a->colour[0] = 0.25f;
    b->attr = (b->attr & ~0xFFFFFFFFull) | uint32_t(uintptr_t(pass));
    ZoGeom ga{}, gb{}, gc{};
    ga.mtl = a, ga.next = &gb, gb.mtl = b, gc.mtl = a; // a again in the next part
    ZoGobj first{}, second{};
    first.geom = &ga, first.nextObject = &second, second.geom = &gc;
    ZoMtl *table[8] = {};
    int count = 0;
    ZoRndrMakeObjectRemap(&first, table, &count, 8);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(a->remapSlot, 0);
    EXPECT_EQ(b->remapSlot, 1);
    EXPECT_EQ(pass->remapSlot, 2);
    EXPECT_FLOAT_EQ(table[0]->colour[0], 0.25f);
    ZoRndrMakeObjectRemap(&first, table, &count, 8);
    EXPECT_EQ(count, 3);
}

// The slot byte cannot name a 256th copy, and no copy goes past the table.
TEST_F(Remap, AFullTableStopsWithAWarning) {
    ZoMtl *a = ZoMtlCreate(1), *b = ZoMtlCreate(1);
    ZoGeom ga{}, gb{};
    ga.mtl = a, ga.next = &gb, gb.mtl = b;
    ZoGobj object{};
    object.geom = &ga;
    ZoMtl *table[2] = {};
    int count = 1; // one entry taken already
    ZoRndrMakeObjectRemap(&object, table, &count, 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(a->remapSlot, 1);
    EXPECT_EQ(b->remapSlot, 255);
    ZoMtl *big[300] = {};
    count = 255;
    ZoRndrMakeObjectRemap(&object, big, &count, 300);
    EXPECT_EQ(count, 255);
    EXPECT_EQ(b->remapSlot, 255);
}

} // namespace
