/*
 * Checks the time bars: sets of timed slots, reached by handles that start at -1. Start and stop
 * add time to a slot, a flip turns the sum into the value that is shown, and drawing prints it
 * with the label into the 2D stream. The sets are module-wide, so the fixtures make them in SetUp
 * and shut them down afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "fatal_trap.h"
#include "qfnt_fixture.h"
#include "zorndr.h"
#include "platform/kernel/kernel.h"
#include "zoapi.h"
#include "zotimebar.h"

namespace {

struct TimeBars : ::testing::Test {
    void SetUp() override {
        ZoTimeInit();
        ZoTimeBarInit();
    }
    void TearDown() override { ZoTimeBarShutdown(); }
};

// Runs without the fixture, so no set exists and the calls must do nothing and return null or
// zero.
TEST(TimeBarsOff, NothingIsTimedBeforeInit) {
    EXPECT_EQ(ZoTimeBarGetSet(-1), nullptr);
    ZoTimeBarSlotStart(0, 0, "x");
    EXPECT_EQ(ZoTimeBarSlotStop(0, 0), 0u);
    EXPECT_EQ(ZoTimeBarSlotLines(0, 0), 0.0f);
}

TEST_F(TimeBars, InitMakesTheFirstTwoSets) {
    ZoTimeBarSet *first = ZoTimeBarGetSet(-1), *second = ZoTimeBarGetSet(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->slotCount, 7);
    EXPECT_EQ(second->slotCount, 16);
    EXPECT_EQ(first->owner, 0u);
    EXPECT_EQ(first->autoFlip, 0u);
    EXPECT_EQ(second->autoFlip, 0u);
    EXPECT_EQ(first->colours[1], 0x7F00007Fu);
    EXPECT_EQ(second->colours[15], 0x88888840u);
    // Handles -1 and 0 are taken by init, so the first added set gets 1.
    const int h = ZoTimeBarAddSet(nullptr);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(ZoTimeBarGetSet(h)->autoFlip, 1u);
}

TEST_F(TimeBars, StartStopPairsAddUpAndShowAfterTheFlip) {
    for (int i = 0; i < 2; ++i) {
        ZoTimeBarSlotStart(0, 3, "WORK");
        // Each pass spends 147456 counts, which show up as about 1000 units, so two passes must
        // reach 2000. The bound of 2200 leaves room for time spent in the calls themselves.
        hw::kernel::Spend(147456000 / 1000);
        ZoTimeBarSlotStop(0, 3);
    }
    EXPECT_EQ(ZoTimeBarGetSlotTime(0, 3), 0u);
    ZoTimeBarSlotFlip(0, 3);
    const uint32_t shown = ZoTimeBarGetSlotTime(0, 3);
    EXPECT_GE(shown, 2000u);
    EXPECT_LT(shown, 2200u);
    EXPECT_STREQ(ZoTimeBarGetSet(0)->labels[3], "WORK");
    ZoTimeBarSetSlotTime(0, 3, 2000);
    ZoTimeBarSlotFlip(0, 3);
    EXPECT_EQ(ZoTimeBarGetSlotLength(0, 3), 31); // 31.5 lines, truncated
}

TEST_F(TimeBars, FirstSetSlotZeroFlipsEverySlot) {
    for (int s = 0; s < 7; ++s)
        ZoTimeBarSetSlotTime(-1, s, 100u + s);
    ZoTimeBarSlotFlip(-1, 0);
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ(ZoTimeBarGetSlotTime(-1, s), 100u + s);
}

TEST_F(TimeBars, BadSlotsAndFullTablesAreFatal) {
    zotest::FatalTrap trap;
    // The first set has slots 0 to 6, so 7 is the first number outside it.
    ZoTimeBarSlotStart(-1, 7, nullptr);
    EXPECT_EQ(trap.count(), 1);
    for (int h = 1; h < 15; ++h)
        EXPECT_EQ(ZoTimeBarAddSet(nullptr), h);
    // With the two from init, 14 added sets fill the table at 16. Failure returns 0, which is also
    // the second set's handle, so a caller has to test for 0 before using the result.
    EXPECT_EQ(ZoTimeBarAddSet(nullptr), 0);
    EXPECT_EQ(trap.count(), 2);
}

TEST_F(TimeBars, SetsCarvedFromABufferAdvanceTheCursor) {
    alignas(4) uint8_t buffer[1024];
    uint8_t *cursor = buffer;
    const uint32_t colours[16] = {0x11, 0x22};
    const int h = ZoTimeBarAddSet16(&cursor, 0, colours);
    ZoTimeBarSet *s = ZoTimeBarGetSet(h);
    EXPECT_EQ(static_cast<void *>(s), static_cast<void *>(buffer));
    EXPECT_EQ(s->owner, 1u);
    EXPECT_EQ(s->colours[1], 0x22u);
    // A 44-byte head and 16 slots of 36 bytes: 620 bytes in all.
    EXPECT_EQ(cursor - buffer, 44 + 16 * (4 * 7 + 8));
    ZoTimeBarSetDestroy(h);
    EXPECT_EQ(ZoTimeBarGetSet(h), nullptr);
}

} // namespace

namespace {

// Time bars drawn with the default font; text and bars in the 2D stream.
class TimeBarDrawing : public zotest::Fonts {
  protected:
    void SetUp() override {
        // The font comes up before the bars that print with it, and goes down after them.
        Fonts::SetUp();
        ZoTimeBarInit();
        ZoTimeBarSetDisplay(1);
    }
    void TearDown() override {
        ZoTimeBarShutdown();
        Fonts::TearDown();
    }
    static std::string Printed(const zotest::Handed &h) {
        std::string s;
        for (const auto &l : h.lines)
            for (uint16_t g : l.glyphs)
                s += char(g); // digits, letters and '%' keep their codes
        return s;
    }
};

TEST_F(TimeBarDrawing, ColumnsPrintTheirDigitsTopDownAndLabelsAsText) {
    ZoTimeBarSlotStart(-1, 0, "100%d");
    // 2000 units are 31.5 lines, so 318 make 318 * 31.5 / 2000 = 5.01, printed as 005.
    ZoTimeBarSetSlotTime(-1, 0, 318); // 5 scan lines
    ZoTimeBarSlotFlip(-1, 0);
    ZoTimeBarDraw(-1);
    const zotest::Handed h = zotest::Walk(ZoRndr2DStream);
    EXPECT_EQ(Printed(h), "0055100%d"); // digits, the peak, the label as written
    ASSERT_GE(h.positions.size(), 3u);
    EXPECT_LT(h.positions[0][1], h.positions[1][1]);
    EXPECT_LT(h.positions[1][1], h.positions[2][1]);
}

TEST_F(TimeBarDrawing, AnEmptyWindowDrawsNothing) {
    ZoTimeBarSlotStart(-1, 1, "IDLE");
    // The slot has a label but no flipped time, so not even the label is printed.
    ZoTimeBarDraw(-1);
    EXPECT_EQ(Printed(zotest::Walk(ZoRndr2DStream)), "");
    ZoTimeBarSetDisplay(0);
    ZoTimeBarSetSlotTime(-1, 1, 1000);
    ZoTimeBarSlotFlip(-1, 1);
    ZoTimeBarDraw(-1);
    EXPECT_EQ(Printed(zotest::Walk(ZoRndr2DStream)), ""); // display off
}

TEST_F(TimeBarDrawing, TheScaleGrowsAfterThirtyOneDrawsAbove) {
    ZoTimeBarStyle = 0;
    for (int i = 0; i < 31; i++) {
        // Read before the draw, so it is still 2 in all 31 rounds; the 31st draw is the one that
        // raises it.
        EXPECT_EQ(ZoTimeBarScaleFrames(), 2) << i;
        ZoTimeBarSetSlotTime(-1, 0, 27000); // 1.62 frames
        ZoTimeBarSlotFlip(-1, 0);
        ZoTimeBarDraw(-1);
    }
    EXPECT_EQ(ZoTimeBarScaleFrames(), 3);
}

} // namespace
