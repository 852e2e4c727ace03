#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.h"

namespace {

std::string g_lines;
void Collect(const char *line) {
    g_lines += line;
}

// Sends the log's lines to g_lines while alive.
class LogCapture {
  public:
    LogCapture() : old_(hw::SetLogSink(Collect)) { g_lines.clear(); }
    ~LogCapture() { hw::SetLogSink(old_); }

  private:
    hw::LogSink old_;
};

constexpr hw::LogCategory kTestLog{"probe"};

struct KindCase {
    hw::LogKind kind;
    const char *line;
};

class LogKinds : public testing::TestWithParam<KindCase> {};

TEST_P(LogKinds, AReportIsOneLineNamingItsUnitAndKindAndIsCounted) {
    const KindCase &c = GetParam();
    uint32_t before = hw::LogCount(c.kind);
    {
        LogCapture capture;
        hw::Log(kTestLog, c.kind, "step %d of %s", 3, "four");
        EXPECT_EQ(g_lines, c.line);
    }
    EXPECT_EQ(hw::LogCount(c.kind), before + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Log, LogKinds,
    testing::Values(KindCase{hw::LogKind::kMisuse, "hw probe: engine misuse: step 3 of four\n"},
                    KindCase{hw::LogKind::kNotModelled, "hw probe: not modelled: step 3 of four\n"},
                    KindCase{hw::LogKind::kHost, "hw probe: host failure: step 3 of four\n"},
                    KindCase{hw::LogKind::kStop, "hw probe: program stopped: step 3 of four\n"}));

TEST(Log, ComposedTextsAreKeptWholeWithOneLineEnd) {
    const std::string text = std::string(900, 'x') + "\n  detail\n";
    LogCapture capture;
    hw::LogText(kTestLog, hw::LogKind::kMisuse, text.c_str());
    EXPECT_EQ(g_lines, "hw probe: engine misuse: " + text);
    g_lines.clear();
    hw::LogText(kTestLog, hw::LogKind::kMisuse, "no line end");
    EXPECT_EQ(g_lines, "hw probe: engine misuse: no line end\n");
}

TEST(Log, TheSinkIsReplacedAndRestored) {
    hw::LogSink machine = hw::SetLogSink(nullptr);
    EXPECT_NE(machine, nullptr); // the booted machine installed its own
    EXPECT_EQ(hw::SetLogSink(machine), nullptr);
}

TEST(LogDeathTest, AFatalReportGoesToStandardErrorAndEndsTheProcess) {
    EXPECT_EXIT(
        {
            LogCapture capture; // not where a fatal report goes
            hw::LogFatal(kTestLog, hw::LogKind::kHost, 9, "gone");
        },
        testing::ExitedWithCode(9), "hw probe: host failure: gone");
}

} // namespace
