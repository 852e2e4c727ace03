/*
 * Checks that the frame rate follows from the video and swap modes together, that unknown modes
 * are reported, and how time stamps subtract and convert. The mode tests share the global frame
 * state, so their fixture initialises it before and after each one. The time tests use stamps with
 * a low and a high word counting microseconds, and move the clock by spending ticks.
 */
#include "zoapi.h"

#include <gtest/gtest.h>

#include <string>

#include "fatal_trap.h"

namespace {

class VideoModes : public testing::Test {
  protected:
    void SetUp() override { ZoApiInit(); }
    void TearDown() override { ZoApiInit(); }
};

// In these cases video modes 2, 5 and 6 run at 60 a second and 3 and 4 at 50. Swap modes 3 and 4
// halve that, so video 3 with swap 4 gives 25.
TEST_F(VideoModes, SwapModeSetsTheRateOfTheModeFamily) {
    struct Case {
        int video, swap;
        float rate;
    } cases[] = {{2, 1, 60.0f}, {2, 4, 30.0f}, {3, 4, 25.0f}, {4, 2, 50.0f},
                 {5, 3, 30.0f}, {6, 5, 60.0f}, {3, 5, 50.0f}};
    for (const Case &c : cases) {
        ZoVideoSetMode(c.video);
        const int before = ZoFrame.swapMode;
        EXPECT_EQ(ZoVideoSetSwapMode(c.swap), before);
        EXPECT_FLOAT_EQ(ZoFrame.frameRate, c.rate) << c.video << " " << c.swap;
    }
}

TEST_F(VideoModes, TheRateWaitsForTheNextSwapMode) {
    ZoVideoSetSwapMode(2);
    ZoVideoSetMode(4);
    EXPECT_FLOAT_EQ(ZoFrame.frameRate, 60.0f);
    EXPECT_EQ(ZoVideoGetMode(), 4);
    ZoVideoSetSwapMode(2);
    EXPECT_FLOAT_EQ(ZoFrame.frameRate, 50.0f);
}

TEST_F(VideoModes, UnknownModesAreFatal) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    ZoVideoSetSwapMode(0);
    ZoVideoSetSwapMode(6);
    ZoVideoSetMode(7);
    EXPECT_EQ(trap.count(), 3);
    EXPECT_NE(out.text().find("Unknown video swap mode."), std::string::npos);
    EXPECT_NE(out.text().find("Unknown video mode."), std::string::npos);
    EXPECT_EQ(ZoVideoGetMode(), 7); // stored first
}

TEST(Time, DiffBorrowsFromTheHighWord) {
    const ZoTime a{5, 1}, b{10, 0};
    ZoTime d;
    ZoTimeDiff(&d, &a, &b);
    EXPECT_EQ(d.high, 0);
    // 5 - 10 wraps to 2^32 - 5 and takes one from the high word: 1 - 0 - 1 = 0.
    EXPECT_EQ(d.low, 0xFFFFFFFFu - 4);
    EXPECT_FLOAT_EQ(ZoTimeToSeconds(&d), 4294.967291f);
    const ZoTime m{1000000, 0};
    EXPECT_FLOAT_EQ(ZoTimeToSeconds(&m), 1.0f);
    EXPECT_FLOAT_EQ(ZoTimeToLines(&m), 16320.0f);
}

TEST(Time, StampsGrowWithTheClock) {
    ZoTimeInit();
    ZoTime a, b;
    ZoTimeGet(&a);
    hw::kernel::Spend(147456000 / 1000); // a millisecond
    ZoTimeGet(&b);
    ZoTime d;
    ZoTimeDiff(&d, &b, &a);
    EXPECT_GE(d.low, 1000u);
    EXPECT_LT(d.low, 1100u);
    const uint32_t mark = ZoTimeMarkMs();
    hw::kernel::Spend(147456000 / 100);
    EXPECT_EQ(ZoTimeSinceMarkMs(), 10);
    EXPECT_GE(ZoTimeGetMs(), mark + 10);
}

} // namespace
