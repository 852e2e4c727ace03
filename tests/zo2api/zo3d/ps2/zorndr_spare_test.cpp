// The spare effect drawers' queues, the effect reset, and the stencil list
// emptied when the scene it points into is freed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frame_fixture.h"
#include "gscfile.h"
#include "ps2dma.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zomath.h"
#include "zomem.h"
#include "zorndr.h"

namespace {

// Keeps one screen scene open through the whole test, so the drawers can add their packets.
// Display lists are set up before the frame system and again after it is torn down.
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
    // A life of 8 makes t the life left over 8. The size runs from 2 to 1 with it: 1 + 7/8 = 1.875
    // after one step.
    ZoRndrFadeSpriteAdd(at, 8, 0x80FFFFFF, 3, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(at[1], 0.01f); // the caller's position lifted
    const ZoRndrFadeSprite &f = ZoRndrFadeSprites()[0];
    EXPECT_EQ(f.value, 12);
    ZoRndrFadeSpriteUpdate(1); // t = 7/8: rising
    EXPECT_FLOAT_EQ(f.size, 1.875f);
    // Alpha rises as 4 * (1 - t) until t is 3/4, then falls as 4 * t / 3; both are 1 at that
    // point. At 7/8 the 0x80 becomes 64, and at 1/2 it becomes 85.33, cut to 85.
    EXPECT_EQ(f.faded >> 24, uint32_t(128 * 4 * (1 - 0.875f)));
    ZoRndrFadeSpriteUpdate(3); // t = 1/2: falling
    EXPECT_EQ(f.faded >> 24, uint32_t(128 * 0.5f * 4 / 3));
    ZoRndrFadeSpriteDraw(0, 0, 0);
    EXPECT_NE(ZoRndrMainStream->head, nullptr);
    // Far more than the life left: it must stop at 0, which marks a free slot, and not go below.
    ZoRndrFadeSpriteUpdate(100);
    EXPECT_EQ(f.life, 0); // free again
    // There is room for 32 sprites; the eight adds beyond that are dropped.
    for (int i = 0; i < 40; i++)
        ZoRndrFadeSpriteAdd(at, 5, 0, 0, 1, 1);
    int used = 0;
    for (int i = 0; i < ZORNDR_FADE_SPRITES; i++)
        used += ZoRndrFadeSprites()[i].life != 0;
    EXPECT_EQ(used, 32);
}

TEST_F(Spare, QuadsQueueUpToTheirRoomAndRepeat) {
    const float c[4][3] = {{-1, -1, 4}, {-1, 1, 4}, {1, -1, 4}, {1, 1, 4}};
    // The last eight quads find the queue full and are dropped. Drawing sets the count back to 0,
    // and a draw with argument 1 leaves it there.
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
    // A matrix without rotation whose last row moves to (2, 0, 6).
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 6, 1};
    for (int i = 0; i < 10; i++)
        ZoRndrGroundQuadAdd(m, 1, 2, 0x404040, 0.5f, 0.25f);
    const ZoRndrGroundQuad *g = ZoRndrGroundQuads();
    EXPECT_EQ(g[9].life, 16);
    EXPECT_EQ(g[9].byteB, 8);
    // The sizes are half extents around the matrix position: 2 - 0.5 = 1.5 in x for the first
    // corner and 6 + 0.25 = 6.25 in z for the last.
    EXPECT_FLOAT_EQ(g[9].corners[0][0], 1.5f);
    EXPECT_FLOAT_EQ(g[9].corners[3][2], 6.25f);
    EXPECT_EQ(g[1].life, 16); // the ring's next eight are aged only once written
    ZoRndrGroundQuadAdd(m, 1, 2, 0x404040, 0.5f, 0.25f);
    EXPECT_EQ(g[10].life, 16);
    ZoRndrGroundQuadDraw();
    EXPECT_NE(ZoRndrMainStream->head, nullptr);
    // A life of 0 marks an unused quad, so the reset has to clear the whole ring, including the
    // quads just drawn.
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
    // The scene is built inside the pool, so the pool may be freed only after the scene is
    // destroyed. Reading puts the one spline in the list; destroying must take it out, or the list
    // would point into freed memory.
    ZoGScn *s = ZoGScnReadFromMem(&top, top + 64 * 1024, file.data(), int32_t(file.size()));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ZoRndrStencilSplineCount(), 1);
    ZoGScnDestroy(s);
    EXPECT_EQ(ZoRndrStencilSplineCount(), 0);
    EXPECT_EQ(ZoRndrStencilSpline(0), nullptr);
    ZO_FREE(pool);
}

// A projection packet's words and the ring it kept.
struct Projected {
    alignas(16) uint32_t words[64];
    float ring[8][3];
    size_t qw;
};

// Runs one of the two projection functions and keeps its results. The size is the distance from
// the start of the words to the returned end, in quadwords. The ring is copied because the next
// projection writes it anew. The direction d is changed in place by the plain function and not
// used with fromParams, so null will do there.
Projected Project(float d[3], bool fromParams) {
    Projected out = {};
    void *end = fromParams ? ZoRndrShadowProjectionFromParams(out.words)
                           : ZoRndrShadowProjection(d, out.words);
    out.qw = size_t(static_cast<uint8_t *>(end) - reinterpret_cast<uint8_t *>(out.words)) / 16;
    std::memcpy(out.ring, ZoRndrShadowRing(), sizeof out.ring);
    return out;
}

// A direction less steep than 45 degrees downwards gets a drop equal to its horizontal length and
// is then scaled back to its old length. (3, 0, 4) has horizontal length 5 and becomes (3, -5, 4)
// / sqrt 2, again of length 5. A rising one is treated alike: (0, 1, -1) turns into (0, -1, -1).
TEST_F(Spare, ShadowProjectionRaisesFlatDirectionsAndRingsThem) {
    struct {
        const char *what;
        float in[3], out[3];
    } const cases[] = {
        {"the start direction is kept", {0, -0.75f, -0.75f}, {0, -0.75f, -0.75f}},
        {"a steeper one is kept", {0, -2, 1}, {0, -2, 1}},
        {"a flat one is raised to 45 degrees",
         {3, 0, 4},
         {3 / std::sqrt(2.0f), -5 / std::sqrt(2.0f), 4 / std::sqrt(2.0f)}},
        {"a rising one is raised too", {0, 1, -1}, {0, -1, -1}},
    };
    for (const auto &c : cases) {
        float d[3] = {c.in[0], c.in[1], c.in[2]};
        const Projected p = Project(d, false);
        for (int a = 0; a < 3; a++)
            EXPECT_NEAR(d[a], c.out[a], 2e-3f) << c.what << " axis " << a;
        // RET-ended; the fan template absolute, the strip's relative.
        EXPECT_EQ(p.words[0] >> 28 & 7, uint32_t(ZODMA_RET)) << c.what;
        EXPECT_EQ(p.qw, size_t(ZORNDR_SHADOW_PROJECTION_QW)) << c.what;
        // The tag's count leaves out the quadword that holds the tag.
        EXPECT_EQ(p.words[0] & 0xFFFF, p.qw - 1) << c.what;
        EXPECT_EQ(p.words[2], 0x01000101u) << c.what;
        // An UNPACK of one quadword to address 0x56. In the later codes bit 15 is set, which makes
        // the address relative to the current VU1 buffer.
        EXPECT_EQ(p.words[3], 0x6C010056u) << c.what;
        EXPECT_EQ(p.words[4] & 0x7FFF, 0u) << c.what;
        // The primitive starts at bit 47 of a GIF tag, which is bit 15 of its second word.
        EXPECT_EQ(p.words[5] >> 15 & 7, uint32_t(ZOGS_PRIM_TRIFAN)) << c.what;
        EXPECT_EQ(p.words[6], 0x512u) << c.what;
        EXPECT_EQ(p.words[8], 0x6C0180D2u) << c.what;
        EXPECT_EQ(p.words[9] & 0x7FFF, 18u) << c.what;
        EXPECT_EQ(p.words[10] >> 15 & 7, uint32_t(ZOGS_PRIM_TRISTRIP)) << c.what;
        EXPECT_EQ(p.words[13], 0x600180AFu) << c.what;
        // Three times the strip's 18 loops, one for each of its registers.
        EXPECT_EQ(p.words[14], 54u) << c.what;
        EXPECT_EQ(p.words[15], 0x680880B0u) << c.what;
        float sent[8][3];
        std::memcpy(sent, &p.words[16], sizeof sent);
        // The dot product is divided by the length so that the tolerance means the same for short
        // and long directions. The ring must be a unit circle at right angles to the raised
        // direction.
        const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int k = 0; k < 8; k++) {
            const float *r = p.ring[k];
            EXPECT_EQ(std::memcmp(sent[k], r, 12), 0) << c.what << " point " << k;
            EXPECT_NEAR(r[0] * r[0] + r[1] * r[1] + r[2] * r[2], 1.0f, 1e-3f) << c.what;
            EXPECT_NEAR((r[0] * d[0] + r[1] * d[1] + r[2] * d[2]) / l, 0.0f, 1e-3f) << c.what;
        }
        // Opposite points of the ring.
        EXPECT_NEAR(p.ring[0][0] + p.ring[4][0], 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(p.ring[2][1] + p.ring[6][1], 0.0f, 1e-4f) << c.what;
    }
}

TEST_F(Spare, TheParamsVariantReadsTheShadowDirection) {
    const float flat[3] = {3, 0, 4};
    ZoRndrSetShadowParams(flat, 0x10808080, 4, 6);
    // A copy, because the projection raises the direction it is given. Both packets must then
    // match byte for byte.
    float copy[3] = {3, 0, 4};
    const Projected mine = Project(copy, false);
    const Projected theirs = Project(nullptr, true);
    EXPECT_EQ(theirs.qw, mine.qw);
    EXPECT_EQ(std::memcmp(theirs.words, mine.words, 16 * mine.qw), 0);
    // The vertical flag draws straight down.
    const float vertical[3] = {65536.0f, 5, 1};
    ZoRndrSetShadowParams(vertical, 0x10808080, 4, 6);
    float down[3] = {0, -1, 0};
    const Projected straight = Project(down, false);
    const Projected flagged = Project(nullptr, true);
    EXPECT_EQ(std::memcmp(flagged.words, straight.words, 16 * straight.qw), 0);
}

} // namespace
