#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fatal_trap.h"
#include "platform/machine.h"

namespace {

namespace k = hw::kernel;

class VideoTimingTest : public testing::Test {
  protected:
    void TearDown() override {
        timing().Stop();
        hw::Current()->clock.SetLineCycles(hw::kNtscLineCycles);
    }
    hw::VideoTiming &timing() { return hw::Current()->timing; }
};

struct Edges {
    std::string seen; // S / E per blank start / end, from the interrupt handlers
};
int OnStart(int, void *p) {
    static_cast<Edges *>(p)->seen += 'S';
    return 0;
}
int OnEnd(int, void *p) {
    static_cast<Edges *>(p)->seen += 'E';
    return 0;
}

TEST_F(VideoTimingTest, InterlacedNtscBlanksComeEveryHalfFrameWithAlternatingFields) {
    Edges edges;
    int hs = k::AddIntcHandler(hw::kIntcVblankStart, OnStart, &edges, false);
    int he = k::AddIntcHandler(hw::kIntcVblankEnd, OnEnd, &edges, false);
    k::EnableIntc(hw::kIntcVblankStart);
    k::EnableIntc(hw::kIntcVblankEnd);
    edges.seen.clear(); // blanks of earlier tests left pending while masked
    const uint64_t line = hw::kNtscLineCycles;
    timing().Start(hw::VideoStandard::kNtsc, true);
    uint64_t t0 = (hw::Current()->clock.Now() + line - 1) / line * line; // the first field
    EXPECT_EQ(timing().FieldCycles(), 525 * line / 2);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(timing().WaitVsync(), n & 1);
        uint64_t at = hw::Current()->clock.Now() - t0;
        uint64_t due = n * 525 * line / 2 + 240 * line;
        EXPECT_GE(at, due);
        EXPECT_LT(at, due + 8 * hw::kCallCycles);
        EXPECT_TRUE(timing().InBlank());
    }
    EXPECT_EQ(timing().BlankCount(), 4u);
    EXPECT_EQ(edges.seen, "SESESES");
    timing().Stop();
    k::DisableIntc(hw::kIntcVblankStart);
    k::DisableIntc(hw::kIntcVblankEnd);
    k::RemoveIntcHandler(hw::kIntcVblankStart, hs);
    k::RemoveIntcHandler(hw::kIntcVblankEnd, he);
}

TEST_F(VideoTimingTest, GatedTimerZeroCountsTheLineOfTheField) {
    hw::Timers &t = hw::Current()->timers;
    {
        zotest::ConsoleCapture capture;
        EXPECT_EQ(k::SetVideoMode(false, 0x50, false), hw::kErrArgument);
        EXPECT_NE(capture.text().find("modelled"), std::string::npos);
    }
    EXPECT_EQ(k::SetVideoMode(false, 3, false), hw::kKernelOk); // PAL, progressive
    EXPECT_TRUE(timing().Running());
    EXPECT_EQ(hw::Current()->clock.LineCycles(), hw::kPalLineCycles);
    t.WriteMode(0, 0x9F); // horizontal blanks, restarted at the blank's start
    timing().WaitVsync();
    k::Spend(10ull * hw::kPalLineCycles);
    EXPECT_EQ(t.ReadCount(0), 10u);
    k::WaitVsync(); // one whole field on: restarted again
    EXPECT_LE(t.ReadCount(0), 1u);
    t.WriteMode(0, 0);
}

TEST_F(VideoTimingTest, ListenersSeeBothEdgesAndStopEndsTheBlanks) {
    std::string seen;
    int id = timing().AddListener([&](bool start, int) { seen += start ? 'S' : 'E'; });
    timing().Start(hw::VideoStandard::kNtsc, true);
    timing().WaitVsync();
    timing().WaitVsync();
    EXPECT_EQ(seen, "SES");
    timing().Stop();
    EXPECT_EQ(hw::Current()->sched.Count(), 0u);
    EXPECT_EQ(timing().WaitVsync(), -1);
    k::Spend(10 * timing().FieldCycles());
    EXPECT_EQ(seen, "SES");
    timing().RemoveListener(id);
}

TEST_F(VideoTimingTest, ALateListenerStillKnowsTheBlanksOwnCycle) {
    // One long stretch of virtual time: the blanks inside it run late, at its end.
    std::vector<uint64_t> cycles, nows;
    int id = timing().AddListener([&](bool start, int) {
        if (!start)
            return;
        cycles.push_back(timing().BlankStartCycle());
        nows.push_back(hw::Current()->clock.Now());
    });
    const uint64_t line = hw::kNtscLineCycles;
    timing().Start(hw::VideoStandard::kNtsc, true);
    const uint64_t t0 = (hw::Current()->clock.Now() + line - 1) / line * line;
    k::Spend(3 * timing().FieldCycles());
    timing().Stop();
    timing().RemoveListener(id);
    ASSERT_GE(cycles.size(), 2u);
    for (size_t n = 0; n < cycles.size(); ++n) {
        EXPECT_EQ(cycles[n], t0 + n * 525 * line / 2 + 240 * line) << "blank " << n;
        EXPECT_GE(nows[n], cycles[n]);
    }
    EXPECT_GT(nows[0], cycles[0] + line) << "the first blank ran on time: nothing was late";
}

} // namespace
