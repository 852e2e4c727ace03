// Every unit's reports reach the booted machine's kernel print through the
// log, with the unit and the kind, and are counted.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "fatal_trap.h"
#include "platform/core/log.h"
#include "platform/machine.h"

namespace {

namespace k = hw::kernel;

struct ReportCase {
    const char *name;
    std::function<void()> action;
    hw::LogKind kind;
    const char *line; // the start of the report
};
void PrintTo(const ReportCase &c, std::ostream *os) {
    *os << c.name;
}

class MachineReports : public testing::TestWithParam<ReportCase> {};

TEST_P(MachineReports, GoThroughTheLogWithTheirKind) {
    const ReportCase &c = GetParam();
    uint32_t before = hw::LogCount(c.kind);
    zotest::ConsoleCapture capture;
    c.action();
    EXPECT_EQ(hw::LogCount(c.kind), before + 1);
    EXPECT_EQ(capture.text().rfind(c.line, 0), 0u) << capture.text();
}

alignas(16) char g_hostStack[0x4000];

INSTANTIATE_TEST_SUITE_P(
    Units, MachineReports,
    testing::Values(
        ReportCase{
            "KernelMisuse",
            [] { k::CreateThread([](void *) {}, g_hostStack, sizeof g_hostStack, 10, nullptr); },
            hw::LogKind::kMisuse,
            "hw kernel: engine misuse: CreateThread: the stack must be 16-byte aligned main "
            "memory"},
        ReportCase{"VideoModeNotModelled", [] { k::SetVideoMode(false, 0x50, false); },
                   hw::LogKind::kNotModelled,
                   "hw kernel: not modelled: SetVideoMode: only NTSC (2) and PAL (3) are "
                   "modelled\n"},
        ReportCase{"TimerMisuse", [] { hw::Current()->timers.ReadCount(7); }, hw::LogKind::kMisuse,
                   "hw timer: engine misuse: count read of timer 7, which does not exist\n"},
        ReportCase{"DisplayHostFailure",
                   [] { hw::Current()->display.WriteBmp("/nonexistent-folder/picture.bmp"); },
                   hw::LogKind::kHost,
                   "hw display: host failure: cannot write /nonexistent-folder/picture.bmp\n"},
        ReportCase{"BusMisuse",
                   [] {
                       hw::Current()->bus.Reset(); // each address is reported once
                       hw::IoRead32(0x10002FF0);
                   },
                   hw::LogKind::kMisuse,
                   "hw bus: engine misuse: read of unmapped register 0x10002ff0\n"}),
    [](const testing::TestParamInfo<ReportCase> &info) { return std::string(info.param.name); });

TEST(MachineReportsDeathTest, ATrapNoHookTakesIsReportedAsTheProgramsStop) {
    EXPECT_EXIT(hw::Breakpoint(), testing::ExitedWithCode(hw::kTrapExitStatus),
                "hw kernel: program stopped: breakpoint trap");
}

} // namespace
