// The spare effect drawers' queues, the effect reset, and the stencil list
// emptied when the scene it points into is freed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame_fixture.h"
#include "gscfile.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zomem.h"
#include "zorndr.h"

namespace {

class Spare : public zotest::FrameSystem {
  protected:
    Spare() : FrameSystem(64, 32, true) {}
    void SetUp() override {
        ZoDisplayListsInit();
        FrameSystem::SetUp();
        ZoRndrBeginSceneTarget(-1);
    }
    void TearDown() override {
        ZoRndrEndScene();
        FrameSystem::TearDown();
        ZoDisplayListsInit();
    }
};

TEST_F(Spare, FadeSpritesShrinkAndFadeOverTheirLife) {
    float at[3] = {0, 0, 5};
    ZoRndrFadeSpriteAdd(at, 8, 0x80FFFFFF, 3, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(at[1], 0.01f); // the caller's position lifted
    const ZoRndrFadeSprite &f = ZoRndrFadeSprites()[0];
    EXPECT_EQ(f.value, 12);
    ZoRndrFadeSpriteUpdate(1); // t = 7/8: rising
    EXPECT_FLOAT_EQ(f.size, 1.875f);
    EXPECT_EQ(f.faded >> 24, uint32_t(128 * 4 * (1 - 0.875f)));
    ZoRndrFadeSpriteUpdate(3); // t = 1/2: falling
    EXPECT_EQ(f.faded >> 24, uint32_t(128 * 0.5f * 4 / 3));
    ZoRndrFadeSpriteDraw(0, 0, 0);
    EXPECT_NE(ZoRndrMainStream->head, nullptr);
    ZoRndrFadeSpriteUpdate(100);
    EXPECT_EQ(f.life, 0); // free again
    for (int i = 0; i < 40; i++)
        ZoRndrFadeSpriteAdd(at, 5, 0, 0, 1, 1);
    int used = 0;
    for (int i = 0; i < ZORNDR_FADE_SPRITES; i++)
        used += ZoRndrFadeSprites()[i].life != 0;
    EXPECT_EQ(used, 32);
}

TEST_F(Spare, QuadsQueueUpToTheirRoomAndRepeat) {
    const float c[4][3] = {{-1, -1, 4}, {-1, 1, 4}, {1, -1, 4}, {1, 1, 4}};
    for (int i = 0; i < 40; i++)
        ZoRndrQuadAdd(c, 0x80FFFFFF, 0);
    EXPECT_EQ(ZoRndrQuadCount(), 32);
    ZoRndrQuadDraw(0);
    EXPECT_EQ(ZoRndrQuadCount(), 0);
    ZoRndrQuadDraw(1); // the 32 again
    EXPECT_EQ(ZoRndrQuadCount(), 0);
    EXPECT_NE(ZoRndrMainStream->head, nullptr);
}

TEST_F(Spare, GroundQuadsAgeTheirNeighboursAndTheResetClearsThem) {
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 6, 1};
    for (int i = 0; i < 10; i++)
        ZoRndrGroundQuadAdd(m, 1, 2, 0x404040, 0.5f, 0.25f);
    const ZoRndrGroundQuad *g = ZoRndrGroundQuads();
    EXPECT_EQ(g[9].life, 16);
    EXPECT_EQ(g[9].byteB, 8);
    EXPECT_FLOAT_EQ(g[9].corners[0][0], 1.5f);
    EXPECT_FLOAT_EQ(g[9].corners[3][2], 6.25f);
    EXPECT_EQ(g[1].life, 16); // the ring's next eight are aged only once written
    ZoRndrGroundQuadAdd(m, 1, 2, 0x404040, 0.5f, 0.25f);
    EXPECT_EQ(g[10].life, 16);
    ZoRndrGroundQuadDraw();
    EXPECT_NE(ZoRndrMainStream->head, nullptr);
    ZoRndrEffectReset();
    for (int i = 0; i < ZORNDR_GROUND_QUADS; i++)
        EXPECT_EQ(g[i].life, 0);
}

TEST_F(Spare, FreeingAScenePutsItsStencilSplinesOutOfTheList) {
    zotools::GscWriter w;
    const int32_t name = w.Name("door_stencil");
    w.NameTable();
    w.SplineSet({{name, {{0, 0, 0}, {1, 0, 0}}}});
    const std::vector<uint8_t> file = w.Bytes();
    void *pool = ZO_MALLOC(64 * 1024);
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool));
    ZoGScn *s = ZoGScnReadFromMem(&top, top + 64 * 1024, file.data(), int32_t(file.size()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ZoRndrStencilSplineCount(), 1);
    ZoGScnDestroy(s);
    EXPECT_EQ(ZoRndrStencilSplineCount(), 0);
    EXPECT_EQ(ZoRndrStencilSpline(0), nullptr);
    ZO_FREE(pool);
}

} // namespace
