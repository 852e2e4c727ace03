#include <gtest/gtest.h>

#include <ostream>

#include "fatal_trap.h"
#include "platform/core/log.h"
#include "platform/machine.h"

namespace {

namespace k = hw::kernel;

// Moves virtual time to a multiple of d, so that clock-source boundaries fall
// at known places (each register access then costs kCallCycles).
void Align(uint64_t d) {
    uint64_t now = hw::Current()->clock.Now();
    if (now % d)
        k::Spend(d - now % d);
}

struct CountCase {
    uint32_t mode, comp, start;
    uint64_t spend; // cycles
    uint32_t lines; // and horizontal lines
    uint32_t expected;
};
void PrintTo(const CountCase &c, std::ostream *os) {
    *os << "mode " << c.mode << " start " << c.start << " -> " << c.expected;
}

class TimerCount : public testing::TestWithParam<CountCase> {};

// Compare, mode, count are written one call apart; the read comes one call
// after the spend: the count runs for spend + kCallCycles.
TEST_P(TimerCount, CountsItsClockSource) {
    const CountCase &c = GetParam();
    hw::Timers &t = hw::Current()->timers;
    const uint32_t line = hw::Current()->clock.LineCycles();
    Align(static_cast<uint64_t>(line) * 256);
    t.WriteComp(3, c.comp);
    t.WriteMode(3, c.mode);
    t.WriteCount(3, c.start);
    k::Spend(c.spend + static_cast<uint64_t>(c.lines) * line);
    EXPECT_EQ(t.ReadCount(3), c.expected);
    t.WriteMode(3, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimerCount,
    testing::Values(CountCase{0x80, 0, 0, 1000, 0, 1064},      // bus clock
                    CountCase{0x81, 0, 0, 1600, 0, 104},       // bus / 16
                    CountCase{0x82, 0, 0, 25600, 0, 101},      // bus / 256
                    CountCase{0x83, 0, 0, 0, 10, 10},          // horizontal lines
                    CountCase{0x03, 0, 5, 1000, 0, 5},         // not counting
                    CountCase{0x80, 0, 0xFFF0, 0x20, 0, 0x50}, // wraps at 16 bits
                    CountCase{0xC0, 100, 0, 86, 0, 49},        // back to 0 after the compare
                    CountCase{0xC0, 100, 0xFFF0, 64, 0, 11})); // above it: wraps first

struct AlarmSeen {
    int sema = 0;
    int calls = 0;
    uint32_t countInHandler = 0;
    uint32_t modeInHandler = 0;
};

int Timer1Handler(int cause, void *p) {
    auto *a = static_cast<AlarmSeen *>(p);
    hw::Timers &t = hw::Current()->timers;
    EXPECT_EQ(cause, hw::kIntcTimer1);
    ++a->calls;
    a->countInHandler = t.ReadCount(1);
    a->modeInHandler = t.ReadMode(1);
    t.WriteMode(1, 0x83 | 0xC00); // one-shot: compare off, flags cleared
    k::SignalSemaIntr(a->sema);
    return 1;
}

TEST(Timers, CompareOnTheLineCounterRaisesTheTimerInterruptOnce) {
    hw::Timers &t = hw::Current()->timers;
    AlarmSeen seen;
    seen.sema = k::CreateSema(1, 0);
    int h = k::AddIntcHandler(hw::kIntcTimer1, Timer1Handler, &seen, false);
    k::EnableIntc(hw::kIntcTimer1);
    Align(hw::Current()->clock.LineCycles());
    t.WriteMode(1, 0x83 | 0xC00);
    uint32_t comp = (t.ReadCount(1) + 20) & 0xFFFF;
    t.WriteComp(1, comp);
    uint64_t t0 = k::SystemTime();
    t.WriteMode(1, 0x83 | 0x100);
    EXPECT_EQ(k::WaitSema(seen.sema), seen.sema);
    uint64_t lines = (k::SystemTime() - t0) / hw::Current()->clock.LineCycles();
    EXPECT_EQ(lines, 19u); // 20 line starts, counted from just after one
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.countInHandler, comp);
    EXPECT_TRUE(hw::kTimerEquf.Get(seen.modeInHandler));
    EXPECT_FALSE(hw::kTimerEquf.Get(t.ReadMode(1)));
    k::Spend(70000ull * hw::Current()->clock.LineCycles()); // past the next match
    EXPECT_EQ(seen.calls, 1);
    k::DisableIntc(hw::kIntcTimer1);
    k::RemoveIntcHandler(hw::kIntcTimer1, h);
    k::DeleteSema(seen.sema);
    t.WriteMode(1, 0);
}

TEST(Timers, OverflowRaisesOnlyWhenItsFlagWasClear) {
    hw::Timers &t = hw::Current()->timers;
    int calls = 0;
    int h = k::AddIntcHandler(
        hw::kIntcTimer2, [](int, void *p) { return ++*static_cast<int *>(p), 0; }, &calls, false);
    k::EnableIntc(hw::kIntcTimer2);
    t.WriteMode(2, 0x80 | 0x200 | 0xC00); // bus clock, overflow interrupt, flags cleared
    t.WriteCount(2, 0xFF00);
    k::Spend(0x100);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(hw::kTimerOvff.Get(t.ReadMode(2)));
    k::Spend(0x10000); // the flag is still set: no new interrupt
    EXPECT_EQ(calls, 1);
    t.WriteMode(2, 0x80 | 0x200 | 0x800); // clear it
    k::Spend(0x10000);
    EXPECT_EQ(calls, 2);
    t.WriteComp(2, 100); // returning at 100: it never wraps
    t.WriteMode(2, 0xC0 | 0x200 | 0xC00);
    t.WriteCount(2, 0);
    k::Spend(0x20000);
    EXPECT_EQ(calls, 2);
    EXPECT_LE(t.ReadCount(2), 100u);
    k::DisableIntc(hw::kIntcTimer2);
    k::RemoveIntcHandler(hw::kIntcTimer2, h);
    t.WriteMode(2, 0);
}

TEST(Timers, VerticalBlankRestartsAGatedTimer) {
    hw::Timers &t = hw::Current()->timers;
    const uint32_t line = hw::Current()->clock.LineCycles();
    Align(line);
    t.WriteMode(0, 0x9F); // horizontal blanks, restarted at each vertical blank
    t.WriteCount(0, 0);
    k::Spend(5ull * line);
    EXPECT_EQ(t.ReadCount(0), 5u);
    t.VblankStart();
    k::Spend(3ull * line);
    EXPECT_EQ(t.ReadCount(0), 3u);
    t.VblankEnd(); // gate mode 1: only the start restarts it
    EXPECT_EQ(t.ReadCount(0), 3u);
    t.WriteMode(0, 0);
}

TEST(Timers, RegistersAreReachedByConsoleAddress) {
    hw::Timers &t = hw::Current()->timers;
    t.IoWrite32(hw::kTimerBase + hw::kTimerStride + hw::kTimerCompReg, 0x12345);
    EXPECT_EQ(t.IoRead32(hw::kTimerBase + hw::kTimerStride + hw::kTimerCompReg), 0x2345u);
    EXPECT_EQ(t.ReadComp(1), 0x2345u);
    t.WriteComp(1, 0);
}

// Reports name the register: the read-only hold latch by name, an address
// between registers by its value. Neither changes a timer.
TEST(Timers, MisuseReportsNameTheRegister) {
    hw::Timers &t = hw::Current()->timers;
    zotest::ConsoleCapture capture;
    const uint32_t before = hw::LogCount(hw::LogKind::kMisuse);
    const uint32_t mode0 = t.ReadMode(0), mode1 = t.ReadMode(1), comp1 = t.ReadComp(1);
    t.IoWrite32(hw::kTimerBase + hw::kTimerHoldReg, 5);
    t.IoWrite32(hw::kTimerBase + hw::kTimerStride + 0x40, 5);
    EXPECT_EQ(t.IoRead32(hw::kTimerBase + hw::kTimerStride + 0x40), 0u);
    EXPECT_EQ(t.IoRead32(hw::kTimerBase + hw::kTimerHoldReg), 0u);
    EXPECT_EQ(hw::LogCount(hw::LogKind::kMisuse), before + 3);
    for (const char *line : {"hw timer: engine misuse: write of read-only T0_HOLD",
                             "hw timer: engine misuse: write of unknown timer register 0x10000840",
                             "hw timer: engine misuse: read of unknown timer register 0x10000840"})
        EXPECT_NE(capture.text().find(line), std::string::npos) << line;
    EXPECT_EQ(t.ReadMode(0), mode0);
    EXPECT_EQ(t.ReadMode(1), mode1);
    EXPECT_EQ(t.ReadComp(1), comp1);
}

} // namespace
