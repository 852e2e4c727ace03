#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <sstream>
#include <string>

#include "platform/core/console.h"
#include "platform/core/log.h"

namespace {

std::string Slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string TempPath(const char *name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("console_test_") + std::to_string(getpid()) + "_" + name))
        .string();
}

// The debug reporter's lines go to the log, made afresh; the rest stays on
// standard output, and a progress line shows nowhere but on a terminal.
TEST(Console, DebugMessagesGoToTheLogTheRestToTheTerminal) {
    const std::string path = TempPath("DEBUG.LOG");
    {
        std::ofstream(path) << "an old run's lines\n";
        hw::Console console;
        console.SetDebugLog(path);
        testing::internal::CaptureStdout();
        console.Print("Bootstrap tarnevox\n");
        console.Print("00001 ZoDebugMsg - zofile.cpp(344) : Current directory set to: \n");
        console.Status("frame 1 of 9, level Water1");
        console.KernelPrint("00002 ZoDebugMsgTTY - zoerror.cpp(9) : on channel 0\n");
        console.Print("ZoWarning - a.cpp(1) : a warning\n");
        console.Print("1 ZoDebugMsg\n");
        console.Print("ZoDebugMsg - not one\n");
        console.ClearStatus();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Bootstrap tarnevox\nZoWarning - a.cpp(1) : a warning\nZoDebugMsg - not one\n");
    }
    EXPECT_EQ(Slurp(path), "00001 ZoDebugMsg - zofile.cpp(344) : Current directory set to: \n"
                           "00002 ZoDebugMsgTTY - zoerror.cpp(9) : on channel 0\n"
                           "1 ZoDebugMsg\n");
    std::filesystem::remove(path);
}

// A sink takes every line, the debug messages too; without a log they stay
// on standard output.
TEST(Console, ASinkOrNoLogKeepsTheDebugMessages) {
    const std::string path = TempPath("SINK.LOG");
    hw::Console console;
    console.SetDebugLog(path);
    std::string seen;
    console.SetSink([&](const char *text) { seen += text; });
    console.Print("00001 ZoDebugMsg - a.cpp(1) : x\n");
    console.SetSink(nullptr);
    EXPECT_EQ(seen, "00001 ZoDebugMsg - a.cpp(1) : x\n");
    EXPECT_FALSE(std::filesystem::exists(path));
    console.SetDebugLog("");
    testing::internal::CaptureStdout();
    console.Print("00002 ZoDebugMsg - a.cpp(2) : y\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "00002 ZoDebugMsg - a.cpp(2) : y\n");
}

// A log that cannot be made is reported once; the lines stay on the terminal.
TEST(Console, ALogThatCannotBeMadeIsReportedOnce) {
    hw::Console console;
    console.SetDebugLog(TempPath("no/such/folder/DEBUG.LOG"));
    const uint32_t reports = hw::LogCount(hw::LogKind::kHost);
    testing::internal::CaptureStdout();
    console.Print("00001 ZoDebugMsg - a.cpp(1) : x\n");
    console.Print("00002 ZoDebugMsg - a.cpp(2) : y\n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("00001 ZoDebugMsg - a.cpp(1) : x\n00002 ZoDebugMsg - a.cpp(2) : y\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(hw::LogCount(hw::LogKind::kHost), reports + 1);
}

} // namespace
