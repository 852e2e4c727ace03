/*
 * Checks viewport mapping and projection and, in separate tests, the blending of colour runs and
 * the carving of animation buffers. Setting an offset raises the viewport's change flag, and an
 * update, which works out the scale pairs, leaves it cleared.
 */
#include "zoviewport.h"

#include <gtest/gtest.h>

#include "camera_fixture.h"
#include "zoanimbuf.h"

namespace {

using ViewportTest = zotest::CameraTest;

TEST_F(ViewportTest, OffsetsAndMapping) {
    ZoViewportSetOffset(0.0f, 0.0f);
    EXPECT_EQ(ZoViewportGet()->xOffset, 0);
    EXPECT_EQ(ZoViewportGet()->yOffset, 0);
    EXPECT_EQ(ZoViewportChanged(), 1);
    // The fraction of the offset is dropped, so mapping starts from 100. Unscaling leaves the
    // offset out: 4096 / 8192 gives 0.5.
    ZoViewportSetOffset(100.5f, 32.0f);
    ZoViewportSetScale(8192.0f, 7168.0f);
    EXPECT_FLOAT_EQ(ZoViewportMapX(0.0f), 100.0f);
    EXPECT_FLOAT_EQ(ZoViewportMapX(0.5f), 100.0f + 4096.0f);
    EXPECT_FLOAT_EQ(ZoViewportMapY(1.0f), 32.0f + 7168.0f);
    EXPECT_FLOAT_EQ(ZoViewportUnscaleX(4096.0f), 0.5f);
}

TEST_F(ViewportTest, RectRoundTripOnTheVirtualScreen) {
    SetDisplay(640, 224);
    const float rec[16] = {32, 16, 320, 112, 0, 0, 0.5f, 0.5f, 0, 0, 1, 1, 0, 0, 0, 0};
    ZoViewportSet(rec);
    // The view's left edge in drawing coordinates: the area centre less half the screen.
    EXPECT_EQ(ZoViewportGet()->xOffset, (32 + 2048 - 320) * 16);
    float back[16] = {};
    ZoViewportGetRect(back);
    for (int i = 0; i < 4; i++)
        EXPECT_FLOAT_EQ(back[i], rec[i]) << i;
    EXPECT_FLOAT_EQ(back[6], 0.5f);
}

TEST_F(ViewportTest, ScalePairsAndMatrix) {
    ZoViewportUpdate();
    EXPECT_FLOAT_EQ(ZoViewportGet()->clipScaleX, 1.0f);
    EXPECT_NEAR(ZoViewportGet()->guardScaleX, 8192.0f / 57600.0f, 1e-6); // 512 pixels
    EXPECT_EQ(ZoViewportChanged(), 0);
    // Written directly, past the setters; the offset call then raises the change flag before the
    // next update. The new clip scale is 1 / 0.5 = 2.
    ZoViewportGet()->clipMaxX = 0.5f;
    ZoViewportSetOffset(0, 0);
    ZoViewportUpdate();
    EXPECT_FLOAT_EQ(ZoViewportGet()->clipScaleX, 2.0f);
    EXPECT_FLOAT_EQ(ZoViewportGet()->guardScaleX, 2.0f);
    VuMtx m;
    ZoViewportGetProjection(&m);
    EXPECT_FLOAT_EQ(m.m[0][0], (8192.0f + 32.0f) / 2.0f);
    EXPECT_FLOAT_EQ(m.m[3][0], -16.0f + (8192.0f + 32.0f) * 0.5f);
    ZoViewportGetProjection(nullptr);
}

TEST(ColourRuns, BudgetsAndResume) {
    uint32_t dest[3] = {0x11223344, 0xAABBCCDD, 0x55667788};
    // Two runs, each an address, a count and two words per colour, closed by a zero address.
    uint32_t list[] = {
        uint32_t(uintptr_t(&dest[0])), 2, 0x000000FF, 0x00FF0000, 0x80808080, 0x80808080,
        uint32_t(uintptr_t(&dest[2])), 1, 0,          0,          0,          0};
    const uint32_t weights[2] = {0, 256};
    const void *resume = nullptr;
    // The budget is tested between runs, not inside one: the first run has 2 colours and is
    // finished on a budget of 1, leaving 1 - 2 = -1. The next call takes 1 from 5, and the last
    // meets the end with 5 unspent.
    EXPECT_EQ(ZoColourBlendRuns(list, weights, 1, &resume), -1);
    EXPECT_EQ(dest[0], 0x110000FFu); // fourth byte kept
    EXPECT_EQ(dest[1], 0xAA808080u);
    EXPECT_EQ(resume, &list[6]);
    EXPECT_EQ(ZoColourBlendRuns(resume, weights, 5, &resume), 4);
    EXPECT_EQ(dest[2], 0x55000000u);
    EXPECT_EQ(resume, &list[10]);
    EXPECT_EQ(ZoColourBlendRuns(resume, weights, 5, &resume), 5);
}

TEST(AnimBuffer, CarvedAtTheGivenSize) {
    alignas(16) uint8_t region[512];
    // From offset 3 the head rounds up to 16 and the joints start at 32; five joints of 36 bytes
    // end at 212 and five flags at 217.
    uintptr_t cursor = uintptr_t(region) + 3;
    ZoAnimBufferCreate(5, &cursor);
    ZoAnimBuffer *first = ZoAnimDefaultBuffer;
    EXPECT_EQ(uintptr_t(first), uintptr_t(region) + 16);
    EXPECT_EQ(uintptr_t(first->joints), uintptr_t(region) + 32);
    EXPECT_EQ(first->flags, reinterpret_cast<uint8_t *>(first->joints) + 36 * 5);
    EXPECT_EQ(cursor, uintptr_t(first->flags) + 5); // left unaligned
    EXPECT_EQ(first->capacity, 5);
    EXPECT_EQ(first->inUse, 0);
    ZoAnimBufferCreate(0, &cursor);
    EXPECT_NE(ZoAnimDefaultBuffer, first);
    EXPECT_EQ(ZoAnimDefaultBuffer->capacity, 0);
    EXPECT_EQ(cursor, uintptr_t(ZoAnimDefaultBuffer->joints));
    EXPECT_EQ(first->capacity, 5);
    // region is a local, so the global must not keep pointing into it.
    ZoAnimDefaultBuffer = nullptr;
}

} // namespace
