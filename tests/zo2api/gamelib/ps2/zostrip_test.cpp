/*
 * Checks strips of two to twenty-four sections, each with two edge points, as they are created,
 * pushed, put to rest and freed, and the packet that a rope of points is written as. Make takes a
 * record from a pool of eight and returns its index, Awake sets by hand what a test needs before
 * ZoStripUpdate, and the tests read the record back through ZoStripGet. The pool is shared state,
 * so the fixture resets it before and after each test; fixed indices such as 0 and 5 depend on
 * that.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fatal_trap.h"
#include "zostrip.h"
#include "line_fixture.h"
#include "zogscn.h"

namespace {

class Strip : public ::testing::Test {
  protected:
    void SetUp() override { ZoStripStateReset(); }
    void TearDown() override { ZoStripStateReset(); }
    // A straight strip of n sections along +x from the origin, 1 unit wide.
    int Make(int n, float gravity = 0.1f) {
        const ZoVec a{0, 0, 0}, b{float(n - 1), 0, 0};
        return ZoStripCreate(nullptr, nullptr, nullptr, &a, &b, 0, n, 2, 0xFF808080u, 1.0f, 0, 0,
                             gravity, 2.0f, 0.5f, 0.25f);
    }
    // A timer above 0 lets the pusher act, and an update takes 1 off; at 0 the strip still sags
    // under gravity.
    void Awake(int i, int16_t timer) {
        ZoStripInst *s = ZoStripGet(i);
        s->visible = s->drawn = 1;
        s->activeTimer = timer;
    }
};

TEST_F(Strip, SectionCountsOutsideTwoToTwentyFourAreRefused) {
    zotest::ConsoleCapture out;
    EXPECT_EQ(Make(25), -1);
    EXPECT_EQ(out.text().find("to many sections/n"), 0u);
    out.clear();
    EXPECT_EQ(Make(1), -1);
    EXPECT_EQ(Make(0), -1);
    EXPECT_EQ(out.text(), "");
    const int i = Make(24);
    ASSERT_EQ(i, 0);
    const ZoStripInst *s = ZoStripGet(i);
    EXPECT_EQ(s->sectionCount, 24);
    EXPECT_FLOAT_EQ(s->edges[23][1].x, 23);
    EXPECT_FLOAT_EQ(s->edges[23][1].z, 0.5f);
    EXPECT_FLOAT_EQ(s->edges[23][0].z, -0.5f);
    // Half the length squared, 11.5 * 11.5 = 132.25, plus 1: 133.25.
    EXPECT_FLOAT_EQ(s->boundRadiusSq, 23 * 23 / 4.0f + 1);
    EXPECT_EQ(s->platforms[0], -1); // no instance: no platform
}

TEST_F(Strip, EightRecordsAtMostAndDestroyFreesOne) {
    for (int i = 0; i < ZOSTRIP_MAX; i++)
        EXPECT_EQ(Make(3), i);
    EXPECT_EQ(Make(3), -1);
    // Neither index names a record, so nothing is freed and the pool is still full; 0xFFFFFFFF is
    // the -1 of a failed create seen as unsigned.
    ZoStripDestroy(8);
    ZoStripDestroy(0xFFFFFFFFu);
    EXPECT_EQ(Make(3), -1);
    ZoStripDestroy(5);
    EXPECT_EQ(ZoStripGet(5)->inUse, 0);
    EXPECT_EQ(Make(3), 5);
    ZoStripClearAll();
    for (int i = 0; i < ZOSTRIP_MAX; i++)
        EXPECT_EQ(ZoStripGet(i)->inUse, 0);
}

// The push of one update: the pushed strip's vertical velocities less those
// of an unpushed twin (no damping, so the rest of the step is the same).
std::vector<float> Pushed(const ZoVec &pusher) {
    // The reset makes the two strips records 0 and 1, which the subtraction below reads by fixed
    // index. Only the first has a timer, so only it is pushed.
    ZoStripStateReset();
    const ZoVec a{0, 0, 0}, b{4, 0, 0};
    for (int k = 0; k < 2; k++) {
        ZoStripCreate(nullptr, nullptr, nullptr, &a, &b, 0, 5, 1, 0, 1.0f, 0, 0, 0.1f, 2.0f, 0, 0);
        ZoStripInst *s = ZoStripGet(k);
        s->visible = s->drawn = 1;
        s->activeTimer = int16_t(k == 0);
    }
    ZoStripUpdate(&pusher);
    std::vector<float> d;
    for (int i = 0; i < 5; i++)
        d.push_back(ZoStripGet(0)->velocities[i][0].y - ZoStripGet(1)->velocities[i][0].y);
    return d;
}

TEST_F(Strip, PushersMoveOnlyInnerSections) {
    const float left = 0.1f * 3 / 4 * 2; // centred: side value 0
    struct Case {
        ZoVec pusher;
        std::vector<float> push;
    } cases[] = {
        {{-3, 0, 0}, {0, 0, 0, 0, 0}},                          // before the start
        {{9, 0, 0}, {0, 0, 0, 0, 0}},                           // beyond the end
        {{2, 0, 0}, {0, 0, left, 0, 0}},                        // on a boundary: one section
        {{1.25f, 0, 0}, {0, left * 0.75f, left * 0.25f, 0, 0}}, // shared by two
        {{3.5f, 0, 0}, {0, 0, 0, left * 0.5f, 0}},              // the last is never pushed
    };
    for (const Case &c : cases) {
        // left is 0.15. At x 1.25 sections 1 and 2 get 0.1125 and 0.0375; at 3.5 section 3 gets
        // 0.075 and the end section's half is dropped.
        const std::vector<float> got = Pushed(c.pusher);
        for (int i = 0; i < 5; i++)
            EXPECT_NEAR(got[size_t(i)], c.push[size_t(i)], 1e-6f) << c.pusher.x << " " << i;
    }
    // Off the centre line the side value shares the weight 2 : 4 (plus gravity).
    ZoStripStateReset();
    const ZoVec a{0, 0, 0}, b{4, 0, 0};
    ZoStripCreate(nullptr, nullptr, nullptr, &a, &b, 0, 5, 1, 0, 1.0f, 0, 0, 0.1f, 2.0f, 0, 0);
    Awake(0, 1);
    const ZoVec side{2, 0, -0.5f};
    ZoStripUpdate(&side);
    const ZoStripInst *s = ZoStripGet(0);
    // The pusher stands over edge 0, at z -0.5, and the far edge moves more: 0.1 + 0.1 = 0.2
    // against 0.1 + 0.2 = 0.3.
    EXPECT_NEAR(s->velocities[2][0].y, 0.1f + 0.1f * 2 / 4 * 2, 1e-6f);
    EXPECT_NEAR(s->velocities[2][1].y, 0.1f + 0.1f * 4 / 4 * 2, 1e-6f);
    EXPECT_EQ(s->activeTimer, 0);
}

TEST_F(Strip, AnUndisturbedStripSleepsAfterItsRestCount) {
    const int i = Make(4);
    Awake(i, 0);
    const ZoVec far{100, 0, 0};
    for (int k = 0; k < 179; k++)
        ZoStripUpdate(&far);
    const float sag = ZoStripGet(i)->edges[1][0].y;
    EXPECT_NE(sag, 0.0f);
    EXPECT_EQ(ZoStripGet(i)->restCount, 179);
    // With 179 counted, neither the next update nor the one after it moves the edge any more.
    ZoStripUpdate(&far);
    ZoStripUpdate(&far);
    EXPECT_EQ(ZoStripGet(i)->edges[1][0].y, sag);
    EXPECT_EQ(ZoStripGet(i)->edges[0][0].y, 0.0f); // the ends never move
}

class StripRope : public zotest::LineScene {};

TEST_F(StripRope, OneSegmentMakesTheGoldenPacket) {
    const float pts[2][3] = {{0, 0, 0}, {1, 0, 0}};
    const uint8_t *at = ZoRndrPacketCursor;
    ZoStripRopePacket(ZoRndrMainStream, pts, 2, 0x11223344u);
    const uint32_t *w = reinterpret_cast<const uint32_t *>(at);
    // One tag quadword and the 41 it announces, 16 bytes each.
    ASSERT_EQ(ZoRndrPacketCursor - at, 16 * 42);
    EXPECT_EQ(w[0] & 0xFFFF, 41u); // quadwords after the tag
    EXPECT_EQ(w[0] >> 16 & 0xFF, 18u);
    const std::vector<uint32_t> head(w + 4, w + 19);
    const std::vector<uint32_t> golden = {
        0x6C010056, 0x00008000, 0x3002C000, 0x512, 0, 0x6C0180D2, 0x00008010, 0x30024000,
        0x512,      0,          0x6D018002, 48,    0, 0x01000103, 0x6E10C005};
    EXPECT_EQ(head, golden);
    EXPECT_EQ(w[19], 0x11223344u);
    EXPECT_EQ(w[35], 0x01000203u);
    EXPECT_EQ(w[36], 0x6C208003u);
    // The first vertex: the first point plus the side offset (0, 0, -0.05).
    float v[3];
    std::memcpy(v, &w[37], 12);
    EXPECT_FLOAT_EQ(v[2], -0.05f);
    EXPECT_EQ(w[40], 0x8000u);
    EXPECT_EQ(w[41], 0x800u);
    EXPECT_EQ(w[42], 0x400u);
    // Sixteen vertices of eight words start at w[37], so the words after them begin at 37 + 128 =
    // 165.
    EXPECT_EQ(w[37 + 8 * 16], 0x01000101u);
    EXPECT_EQ(w[38 + 8 * 16], 0x14000306u);
}

} // namespace
