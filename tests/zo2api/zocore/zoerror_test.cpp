#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "zoerror.h"

namespace {

using zotest::ReadHostFile;

bool HostFileExists(const char *name) {
    return std::ifstream(zotest::HostRoot() + "/" + name).good();
}

// Each test starts after the first report (its empty line and the log's
// creation are done) and leaves the switches as it found them.
class Reporting : public testing::Test {
  protected:
    void SetUp() override {
        ZoErrorStatus = 0; // whatever reported before this test
        zotest::ConsoleCapture discard;
        ZoWarningProlog("setup", 0)("first report");
    }
    void TearDown() override {
        ZoDebugLogToFile = 0;
        ZoDebugConsoleOutput = 1;
        ZoDebugMsgDisabled = 0;
        ZoDebugMsgQuiet = 0;
        ZoDebugMsgSetFilter(nullptr);
        ZoErrorHook = ZoWarningHook = ZoDebugMsgHook = nullptr;
        ZoErrorStatus = 0;
        hw::Current()->dbgchan.AttachHost(nullptr);
    }
    static int Counter(const std::string &line) { return std::atoi(line.c_str()); }
};

// The first report of a run: in a child process of its own, so that nothing
// has reported before it. The child exits 0 only when every check holds.
TEST(ReportingFirst, CreatesAnEmptyLogAndCountsFromOne) {
    auto firstReport = [] {
        std::remove((zotest::HostRoot() + "/ZO2.ERR").c_str());
        bool ok = !HostFileExists("ZO2.ERR");
        std::string text;
        {
            zotest::ConsoleCapture out;
            ZoDebugMsgProlog("src/zo/zofile.cpp", 12)("hello %d", 5);
            text = out.text();
        }
        ok = ok && text == "\n00001 ZoDebugMsg - zofile.cpp(12) : hello 5\n";
        ok = ok && HostFileExists("ZO2.ERR") && ReadHostFile("ZO2.ERR").empty();
        std::fprintf(stderr, "%s", text.c_str());
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(firstReport(), testing::ExitedWithCode(0), "");
}

TEST_F(Reporting, HeadsUseTheBaseName) {
    struct Case {
        const char *file, *base;
    } cases[] = {{"a/b\\c", "b\\c"}, {"c:\\x\\y", "y"}, {"y", "y"}, {"/deep/dir/m.cpp", "m.cpp"}};
    for (const Case &c : cases) {
        zotest::ConsoleCapture out;
        ZoWarningProlog(c.file, -3)("w%s", "!");
        EXPECT_EQ(out.text(), std::string("ZoWarning - ") + c.base + "(-3) : w!\n") << c.file;
    }
}

TEST_F(Reporting, DroppedDebugMessagesDoNotAdvanceTheCounter) {
    zotest::ConsoleCapture out;
    ZoDebugMsgProlog("x.cpp", 1)("a");
    int first = Counter(out.text());
    out.clear();
    ZoDebugMsgDisabled = 1;
    ZoDebugMsgProlog("x.cpp", 2)("dropped");
    ZoDebugMsgDisabled = 0;
    ZoDebugMsgQuiet = 1;
    ZoDebugMsgProlog("x.cpp", 3)("dropped");
    ZoDebugMsgQuiet = 0;
    ZoDebugMsgSetFilter("pak");
    ZoDebugMsgProlog("dir/mem.cpp", 4)("filtered");
    EXPECT_EQ(out.text(), "");
    ZoDebugMsgProlog("dir/datapak.cpp", 5)("kept");
    EXPECT_EQ(Counter(out.text()), first + 1);
    EXPECT_NE(out.text().find("ZoDebugMsg - datapak.cpp(5) : kept\n"), std::string::npos);
}

TEST_F(Reporting, FilterKeepsAtMost31Characters) {
    ZoDebugMsgSetFilter("0123456789012345678901234567890123456789");
    EXPECT_EQ(std::strlen(ZoDebugMsgFilter), 31u);
}

TEST_F(Reporting, LogSwitchAppendsLinesInsteadOfPrinting) {
    zotest::ConsoleCapture out;
    ZoDebugLogToFile = 1;
    ZoDebugMsgProlog("log.cpp", 7)("one");
    ZoDebugMsgProlog("log.cpp", 8)("two");
    ZoDebugLogToFile = 0;
    EXPECT_EQ(out.text(), "");
    std::string log = ReadHostFile("ZO2.ERR");
    EXPECT_NE(log.find(" ZoDebugMsg - log.cpp(7) : one\n"), std::string::npos);
    EXPECT_NE(log.find(" ZoDebugMsg - log.cpp(8) : two\n"), std::string::npos);
    EXPECT_LT(log.find("one"), log.find("two"));
}

// The file layer reports its own opens and closes; while either debug level
// writes the log, those are dropped rather than logged or printed.
TEST_F(Reporting, LogHoldsOnlyTheReportedLinesOfEitherLevel) {
    std::remove((zotest::HostRoot() + "/ZO2.ERR").c_str());
    zotest::ConsoleCapture out;
    ZoDebugLogToFile = 1;
    ZoDebugMsgTTYProlog("tty.cpp", 3)(2, "over %s", "there");
    ZoDebugMsgProlog("log.cpp", 4)("here");
    ZoDebugMsgTTYProlog("tty.cpp", 5)(0, "again");
    ZoDebugLogToFile = 0;
    EXPECT_EQ(out.text(), "");
    std::istringstream log(ReadHostFile("ZO2.ERR"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(log, l);)
        lines.push_back(l.substr(l.find(' ') + 1)); // past the running count
    EXPECT_EQ(lines, (std::vector<std::string>{"ZoDebugMsgTTY - tty.cpp(3) : over there",
                                               "ZoDebugMsg - log.cpp(4) : here",
                                               "ZoDebugMsgTTY - tty.cpp(5) : again"}));
}

TEST_F(Reporting, ErrorSetsStatusAndTrapsEvenWhenSilent) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    ZoDebugConsoleOutput = 0;
    ZoErrorProlog("e.cpp", 9)("bad %s", "thing");
    EXPECT_EQ(trap.count(), 1);
    EXPECT_EQ(ZoErrorStatus, ZOERROR_STATUS_FATAL);
    EXPECT_EQ(out.text(), "");
}

TEST_F(Reporting, HooksReceivePrintedLines) {
    static std::vector<std::string> seen;
    seen.clear();
    ZoErrorHook = ZoWarningHook = [](const char *l) { seen.push_back(l); };
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    ZoErrorProlog("e.cpp", 1)("x");
    ZoWarningProlog("w.cpp", 2)("y");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "ZoError - e.cpp(1) : x\n");
    EXPECT_EQ(seen[1], "ZoWarning - w.cpp(2) : y\n");
}

TEST_F(Reporting, LongErrorTextIsCutToTheLineLimit) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    std::string longText(5000, 'q');
    ZoErrorProlog("e.cpp", 1)("%s", longText.c_str());
    EXPECT_EQ(out.text().size(), 255u);
    EXPECT_EQ(out.text().back(), '\n');
}

TEST_F(Reporting, AssertPrintsWholeFileAndSetsBitOne) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    ZoAssert("a/b/c.cpp", 4, "x==y");
    EXPECT_EQ(out.text(), "ZoAssert - a/b/c.cpp(4) : assert(x==y) failed!");
    EXPECT_EQ(ZoErrorStatus, ZOERROR_STATUS_ASSERT);
    EXPECT_EQ(trap.count(), 1);
}

TEST_F(Reporting, TTYWithoutHostFallsBackOnChannelZeroOnly) {
    static int hookCalls;
    hookCalls = 0;
    ZoDebugMsgHook = [](const char *) { hookCalls++; };
    zotest::ConsoleCapture out;
    // Numbers outside 0-9, negative ones too, are channel 0; no hook sees them.
    for (int channel : {12, -1}) {
        out.clear();
        ZoDebugMsgTTYProlog("t.cpp", 3)(channel, "to zero");
        EXPECT_NE(out.text().find(" ZoDebugMsgTTY - t.cpp(3) : to zero\n"), std::string::npos)
            << channel;
    }
    EXPECT_EQ(hookCalls, 0);
    out.clear();
    ZoDebugMsgTTYProlog("t.cpp", 4)(5, "lost");
    EXPECT_EQ(out.text(), "");
}

TEST_F(Reporting, TTYPacketReachesTheHostChannel) {
    struct Got {
        int protocol;
        std::vector<uint8_t> bytes;
    };
    static std::vector<Got> got;
    got.clear();
    hw::Current()->dbgchan.AttachHost([](int protocol, const uint8_t *d, int n) {
        got.push_back({protocol, {d, d + n}});
    });
    zotest::ConsoleCapture out;
    ZoTTYOpenChannels();
    ZoDebugMsgTTYProlog("t.cpp", 3)(3, "hi");
    ASSERT_EQ(got.size(), 1u);
    const std::vector<uint8_t> &b = got[0].bytes;
    EXPECT_EQ(got[0].protocol, 0x213);
    std::string text(reinterpret_cast<const char *>(b.data()) + 12);
    ASSERT_EQ(b.size(), 12 + text.size() + 1);
    EXPECT_EQ(b[0] | b[1] << 8, static_cast<int>(b.size()));
    EXPECT_EQ(b[4] | b[5] << 8, 0x213);
    EXPECT_EQ(b[6], 'E');
    EXPECT_EQ(b[7], 'H');
    EXPECT_NE(text.find(" ZoDebugMsgTTY - t.cpp(3) : hi\n"), std::string::npos);
    EXPECT_EQ(out.text(), "\n"); // only the open's empty line reaches the console
    hw::Current()->dbgchan.AttachHost(nullptr);
    hw::Current()->dbgchan.Reset();
    ZoTTYOpenChannels(); // back to no host
}

TEST(ReportingDeath, FatalErrorEndsTheProgramWithNonZeroStatus) {
    EXPECT_EXIT(ZoErrorProlog("f.cpp", 1)("stop"), testing::ExitedWithCode(hw::kTrapExitStatus),
                "");
}

TEST(ConsolePrint, PrintsTheTextAsFormattedWithoutHeadOrLineEnd) {
    zotest::ConsoleCapture out;
    ZoConsolePrintf("tarnevox: %d of %s", 2, "three");
    EXPECT_EQ(out.text(), "tarnevox: 2 of three");
    out.clear();
    const std::string longText(700, 'y');
    ZoConsolePrintf("%s", longText.c_str());
    EXPECT_EQ(out.text(), longText.substr(0, 511));
}

} // namespace
