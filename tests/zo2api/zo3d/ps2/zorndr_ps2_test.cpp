/*
 * Checks the renderer from its frame timing and tables up to whole frames sent to the GS model.
 * The first tests call single functions on the shared renderer state; those on FrameEnd start the
 * renderer on a memory pool first. A frame there begins a scene, clears, ends the scene and ends
 * the frame, which sends the packet chain and moves building to the other half of the packet
 * buffer. ZoVideo, ZoFrame and zorndr::rndr are global and outlive a test, so several tests put
 * back what they changed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mtl_fixture.h"
#include "platform/machine.h"
#include "ps2dma.h"
#include "ps2video.h"
#include "zo2api/zo3d/ps2/zorndr_local.h"
#include "zoapi.h"
#include "zomtl.h"
#include "zoqfnt.h"
#include "zorndr.h"

namespace {

// The budget is a line count for the frame rate less the lines gone. At 60 it starts from 255, so
// 100 lines leave 155, while 250 would leave 5 and is raised to 20. At 30 it starts from 480 and
// at 50 from 305. At 24 the result is 0, which the floor of 20 does not lift.
TEST(RendererSlice, TheFrameBudgetLessTheLinesSinceTheSwapAtLeast20) {
    struct Case {
        float rate;
        int lines, budget;
    };
    for (const Case c : {Case{60, 100, 155}, Case{60, 250, 20}, Case{30, 100, 380},
                         Case{50, 0, 305}, Case{25, 600, 20}, Case{24, 100, 0}}) {
        ZoApiInit();
        ZoFrame.frameRate = c.rate;
        EXPECT_EQ(zorndr::SliceBudget(c.lines), c.budget) << c.rate << " " << c.lines;
    }
    // The last case leaves a rate of 24 in the shared ZoFrame, so the API is set up afresh for
    // whichever test runs next.
    ZoApiInit();
}

// The counter has 16 bits, so a current value below the earlier one means it went past 65535: 100
// - 65500 + 65536 = 136. Without a wrap it is the plain difference, 300 - 200 = 100.
TEST(RendererSlice, AWrappedTimerIsCorrected) {
    EXPECT_EQ(zorndr::LinesSince(100, 65500), 136);
    EXPECT_EQ(zorndr::LinesSince(300, 200), 100);
}

TEST(RendererTables, WobbleRowsFollowTheScreenHeight) {
    const int oldHeight = ZoVideo.height;
    // Exactly what the tallest screen reads: 20 unused bytes, then two per
    // entry of both tables.
    std::vector<uint8_t> bytes(20 + 84 * 33);
    // Neighbouring bytes differ, so an entry read from the wrong offset gives another speed. Byte
    // 20 is 140, which makes the first speedX 256 + 5 * 140 = 956.
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = uint8_t(i * 7);
    struct Case {
        int height, rows;
    };
    // Both heights fit height / 14 + 1: 448 gives 33 rows and 224 gives 17.
    for (const Case c : {Case{448, 33}, Case{224, 17}}) {
        ZoVideo.height = c.height;
        ZoRndrInitTables(bytes.data());
        EXPECT_EQ(ZoRndrWobbleRows(), c.rows);
        // Column by column, rows within a column; the second table reads on.
        const ZoRndrWobble &first = ZoRndrWobbleGrid(0)[0];
        EXPECT_EQ(first.speedX, 256 + 5 * bytes[20]);
        EXPECT_EQ(first.speedY, 256 + 5 * bytes[21]);
        // The entry one row down takes bytes 22 and 23, right after the first entry's. The grid is
        // stored row by row although it is filled column by column, hence the step of a whole row
        // of columns.
        const ZoRndrWobble &below = ZoRndrWobbleGrid(0)[ZORNDR_WOBBLE_COLUMNS];
        EXPECT_EQ(below.speedX, 256 + 5 * bytes[22]);
        // A row costs 84 bytes over both tables, so the last pair starts at 20 + 84 * 33 - 2 =
        // 2790 on the tall screen, the end of the buffer, and at 1446 on the short one.
        const size_t last = 20 + 84 * size_t(c.rows) - 2;
        const ZoRndrWobble &end =
            ZoRndrWobbleGrid(1)[(c.rows - 1) * ZORNDR_WOBBLE_COLUMNS + ZORNDR_WOBBLE_COLUMNS - 1];
        EXPECT_EQ(end.speedX, 128 + 8 * bytes[last]);
        EXPECT_EQ(end.speedY, 128 + 8 * bytes[last + 1]);
        for (int t = 0; t < 2; t++)
            for (int k = 0; k < c.rows * ZORNDR_WOBBLE_COLUMNS; k++) {
                const ZoRndrWobble &e = ZoRndrWobbleGrid(t)[k];
                // The OR is zero only if both phases are zero.
                ASSERT_EQ(e.phaseX | e.phaseY, 0);
                // Each speed less its base must be a whole multiple of its table's step: base 256
                // and step 5 in the first, 128 and 8 in the second.
                ASSERT_EQ((e.speedX - (t ? 128 : 256)) % (t ? 8 : 5), 0);
            }
    }
    ZoVideo.height = oldHeight;
}

TEST(RendererTables, TheShadowTableIsEmptied) {
    std::vector<uint8_t> bytes(20 + 84 * 33);
    // A count left over from earlier use; the table setup has to clear it. The -1 below shows that
    // the getter really writes its result.
    zorndr::rndr.hgobj.shadowCount = 7;
    ZoRndrInitTables(bytes.data());
    int n = -1;
    ZoRndrShadowTable(&n);
    EXPECT_EQ(n, 0);
}

// With mode 0 the index stays 0 whatever is selected. With mode 1 a selection of 2 gives index 1,
// since there are two buffers. The mode and selection are global, so the test ends by setting both
// to 0.
TEST(RendererFrameBuffer, SelectionWithTheModeOffStaysAtZero) {
    ZoRndrFrameBufferInit(0);
    for (int n : {2, 1, 0}) {
        ZoRndrFrameBufferSelect(n);
        EXPECT_EQ(ZoRndrFrameBufferIndex(), 0);
        EXPECT_EQ(ZoRndrFrameBufferSwitch(), 0);
    }
    ZoRndrFrameBufferInit(1);
    ZoRndrFrameBufferSelect(2);
    EXPECT_EQ(ZoRndrFrameBufferIndex(), 1);
    EXPECT_EQ(ZoRndrFrameBufferSwitch(), 1);
    ZoRndrFrameBufferInit(0);
    ZoRndrFrameBufferSelect(0);
}

// The renderer started on a pool of console memory, with enough texture
// slots for its effect targets.
class FrameEnd : public zotest::MtlSystem {
  protected:
    static constexpr int kHalf = 64 * 1024;
    static constexpr int kPool = 2 * kHalf + 512 * 1024;
    void SetUp() override {
        MtlSystem::SetUp();
        RenewTable(32);
        ZoVideoSetSwapMode(2);
        rndrPool_ = ZO_MALLOC(kPool);
        // The pool's address is carried in 32 bits, so the pool has to lie in the low 4 GB.
        // ZoRndrInit moves top past what it takes, and start is kept to check that.
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(rndrPool_));
        const uint32_t start = top;
        ZoRndrInit(kHalf, &top, start + kPool);
        // The packet buffer at 256, then the default font.
        void *packets = nullptr;
        ZoRndrPacketBufferGet(&packets, nullptr);
        // Rounds start up to the next multiple of 256: 0x1010 would become 0x1100, and 0x1100
        // would stay.
        EXPECT_EQ(uint32_t(reinterpret_cast<uintptr_t>(packets)), (start + 255) & ~255u);
        EXPECT_NE(ZoQFntDefault, nullptr);
        EXPECT_GT(top, ((start + 255) & ~255u) + 2 * kHalf);
        EXPECT_LE(top, start + kPool);
    }
    // The renderer, font and materials are shut down before the base fixture, and the pool goes
    // last because the packet buffer lies in it.
    void TearDown() override {
        ZoRndrShutdown();
        ZoQFntShutdown();
        ZoMtlShutdown();
        MtlSystem::TearDown();
        ZO_FREE(rndrPool_);
    }
    static int calls;
    static void Count() { calls++; }
    void *rndrPool_ = nullptr;
};
int FrameEnd::calls;

TEST_F(FrameEnd, TheNextFrameIsBuiltInTheOtherHalf) {
    calls = 0;
    const uint32_t counter = ZoRndrFrameCounter();
    EXPECT_EQ(ZoRndrFrameStart(), ZoRndrPacketBufferHalf(0));
    for (int frame = 1; frame <= 3; frame++) {
        uint64_t draw = 0;
        // Read before the frame end: the swap there changes the draw buffer, and the check below
        // needs the one this frame was drawn in.
        ZoVideoGetDrawFrameReg(&draw);
        // Each frame has its own colour, 0x80102030 for the first and 0x80306090 for the third, so
        // a picture left from an earlier frame cannot pass.
        const uint32_t colour = 0x80000000u | uint32_t(frame) * 0x102030u;
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, colour, 1.0f);
        ZoRndrEndScene();
        const uint32_t swaps = ZoVideo.swapCounter;
        ZoRndrFrameEnd(-1, Count);
        EXPECT_EQ(ZoVideo.swapCounter, swaps + 1);
        // Building starts in half 0 and changes at each frame end, so the three frames expect
        // halves 1, 0 and 1.
        EXPECT_EQ(ZoRndrFrameStart(), ZoRndrPacketBufferHalf(frame % 2)) << frame;
        // The chain sent at the frame end cleared the buffer drawn in.
        while (ZoDmaVif1Poll()) {
        }
        // The FRAME register holds the base in units of 2048 words, while the memory model takes
        // blocks of 64 words, hence the factor 32 below. The width is in bits 16 to 21 and the
        // pixel format in bits 24 to 29.
        const uint32_t fbp = uint32_t(draw & 0x1FF), fbw = uint32_t(draw >> 16 & 0x3F);
        // Read through memory(): the GS model may still be drawing on its threads.
        EXPECT_EQ(
            hw::Current()->gs.memory().ReadPixel(uint32_t(draw >> 24 & 0x3F), fbp * 32, fbw, 5, 7) &
                0xFFFFFF,
            colour & 0xFFFFFF)
            << frame;
    }
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ZoRndrFrameCounter(), counter + 3);
}

TEST_F(FrameEnd, MinusThreeSendsTheChainButKeepsTheVideoBuffers) {
    for (int target : {-3, -1}) {
        const uint32_t swaps = ZoVideo.swapCounter;
        const void *half = ZoRndrFrameStart();
        ZoRndrFrameEndNoCallback(target);
        EXPECT_EQ(ZoVideo.swapCounter, swaps + (target == -3 ? 0 : 1)) << target;
        EXPECT_NE(ZoRndrFrameStart(), half) << target;
    }
    while (ZoDmaVif1Poll()) {
    }
}

TEST_F(FrameEnd, EffectTargetsAreOnPlaneFive) {
    // Of the 19 targets the first and the last have no texture; the second is 64 pixels wide and
    // the eighteenth 512.
    for (int k = 0; k < 19; k++) {
        ZoMtl *m = ZoRndrEffectTarget(k);
        ASSERT_NE(m, nullptr) << k;
        EXPECT_EQ(ZoMtlPlane(m), 5) << k;
        EXPECT_EQ(m->sortLevel, 128);
    }
    EXPECT_EQ(ZoRndrEffectTarget(0)->texture, -1);
    EXPECT_EQ(ZoRndrEffectTarget(18)->texture, -1);
    EXPECT_EQ(ZoTexGetWidth(ZoRndrEffectTarget(1)->texture), 64);
    EXPECT_EQ(ZoTexGetWidth(ZoRndrEffectTarget(17)->texture), 512);
    const uint32_t *blend = static_cast<const uint32_t *>(ZoRndrGetDefaultBlendPacket());
    // Three VIF codes: FLUSHA, STCYCL with a cycle of 1 by 1, and an UNPACK of one 32-bit word to
    // address 0x63.
    EXPECT_EQ(blend[2], 0x13000000u);
    EXPECT_EQ(blend[3], 0x01000101u);
    EXPECT_EQ(blend[4], 0x60010063u);
}

// The target texture follows the buffer selection: the screen's 16-bit
// buffer, or in a mode the 480 x 272 one at index 1; none while off.
TEST_F(FrameEnd, TargetTextureFollowsTheBufferSelection) {
    zorndr::rndr.frame.frameBuffer = {};
    EXPECT_EQ(ZoRndrGetTargetTexture(), -1); // no buffers
    struct Case {
        int mode, select, width, height;
    } const cases[] = {
        {0, 0, 64, 448}, {0, 2, 64, 448}, {1, 0, 64, 448}, {1, 1, 480, 272}, {1, 2, 480, 272}};
    for (const Case &c : cases) {
        ZoRndrFrameBufferInit(c.mode);
        ZoRndrFrameBufferSelect(c.select);
        const int id = ZoRndrGetTargetTexture();
        ASSERT_GT(id, 0) << c.mode << " " << c.select;
        EXPECT_EQ(ZoTexGetWidth(id), c.width) << c.mode << " " << c.select;
        EXPECT_EQ(ZoTexGetHeight(id), c.height) << c.mode << " " << c.select;
        auto &fb = zorndr::rndr.frame.frameBuffer;
        // Each case makes its own buffers, so the textures and materials are released before the
        // next initialisation overwrites their ids.
        for (int k = 0; k < 2; k++) {
            ZoTexRelease(fb.colour[k]);
            ZoTexRelease(fb.depth[k]);
        }
        for (ZoMtl *m : fb.mtl)
            ZoMtlRelease(m);
    }
    zorndr::rndr.frame.frameBuffer = {};
}

// A frame in the buffer: the scene begins on the current buffer with its
// depth buffer and ends on the display, open for the head-up display; the
// copy adds its clear and the strips through the two copy materials.
TEST_F(FrameEnd, FrameBufferScenesBeginInTheBufferAndEndOnTheScreen) {
    ZoRndrFrameBufferInit(0);
    ZoRndrFrameBufferSelect(0);
    auto &fb = zorndr::rndr.frame.frameBuffer;
    ASSERT_NE(fb.mtl[0], nullptr);
    EXPECT_EQ(ZoRndrFrameBufferDepthMtl(), fb.mtl[1]);
    EXPECT_EQ(fb.mtl[0]->drawKind, 10);
    ptrdiff_t grew[2] = {};
    for (int copy = 0; copy < 2; copy++) {
        ZoRndrFrameBufferBegin();
        EXPECT_EQ(ZoRndrInScene(), 1);
        EXPECT_EQ(ZoRndrGetColourTarget(), fb.colour[0]);
        EXPECT_EQ(ZoRndrGetDepthTarget(), fb.depth[0]);
        EXPECT_EQ(fb.mtl[0]->texture, fb.colour[0]);
        EXPECT_EQ(fb.mtl[1]->texture, fb.depth[0]);
        // Taken after the begin, so the growth covers just the packets of the two ways of ending
        // and they can be compared.
        const uint8_t *before = ZoRndrPacketCursor;
        if (copy)
            ZoRndrFrameBufferEndCopy();
        else
            ZoRndrFrameBufferEnd(0);
        grew[copy] = ZoRndrPacketCursor - before;
        EXPECT_EQ(ZoRndrInScene(), 1);
        EXPECT_EQ(ZoRndrGetColourTarget(), -1);
        // Closes the scene that the buffer's end left open on the display; without it the second
        // pass would begin inside a scene.
        ZoRndrEndScene();
    }
    EXPECT_GT(grew[1], grew[0] + 32 * 16); // 32 strips of at least a quadword
    for (int k = 0; k < 2; k++) {
        ZoTexRelease(fb.colour[k]);
        ZoTexRelease(fb.depth[k]);
    }
    for (ZoMtl *m : fb.mtl)
        ZoMtlRelease(m);
    fb = {};
}

} // namespace
