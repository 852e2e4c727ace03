/*
 * Drives ZoIopLoadModules in child processes, one call sequence per child, and judges it by exit
 * status. A child writes the module files under the host root, makes the call and compares the
 * IOP's module list or the console text. hw::Exit(3) reports a match and hw::Exit(4) a mismatch,
 * because expectations recorded in a child would not reach the parent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "iop_modules.h"
#include "platform/machine.h"
#include "ps2api.h"
#include "zofile.h"

namespace {

// Each case runs in a program of its own, so that its call is the first.
TEST(IopLoadModules, FirstCallLoadsTheModulesInOrderThenNothingMore) {
    // The list is compared from its old size on, so modules present beforehand do not count. The
    // && chain sets the order: the second load runs after the first has passed, and must return 1
    // with the list still at before + 6.
    EXPECT_EXIT(
        {
            zotest::WriteIopModules();
            hw::Iop &iop = hw::Current()->iop;
            const size_t before = iop.Modules().size();
            testing::internal::CaptureStdout();
            const int first = ZoIopLoadModules();
            const std::string out = testing::internal::GetCapturedStdout();
            const std::vector<std::string> loaded(iop.Modules().begin() + long(before),
                                                  iop.Modules().end());
            const std::vector<std::string> expected(std::begin(zotest::kIopModules),
                                                    std::end(zotest::kIopModules));
            const bool ok = first == 0 && loaded == expected &&
                            out == "Loaded module libsd\nLoaded module sdrdrv\n" &&
                            ZoIopLoadModules() == 1 && iop.Modules().size() == before + 6;
            hw::Exit(ok ? 3 : 4);
        },
        testing::ExitedWithCode(3), "");
}

// With the file present, PROFILER.IRX is the first new module and ZoIopProfilerMissing is 0;
// without it the list starts at SIO2MAN.IRX and the flag is 1. The size test comes first, so
// Modules()[before] is not read past the end.
TEST(IopLoadModules, ProfilerIsOptional) {
    for (bool present : {false, true}) {
        EXPECT_EXIT(
            {
                zotest::WriteIopModules();
                if (present)
                    std::ofstream(std::filesystem::path(hw::Current()->hostfs.Root()) /
                                  "usr/local/sce/iop/modules/profiler.irx");
                hw::Iop &iop = hw::Current()->iop;
                const size_t before = iop.Modules().size();
                ZoIopProfiler = 1;
                testing::internal::CaptureStdout();
                ZoIopLoadModules();
                testing::internal::GetCapturedStdout();
                const bool first =
                    iop.Modules().size() > before &&
                    iop.Modules()[before] == (present ? "PROFILER.IRX" : "SIO2MAN.IRX");
                hw::Exit(first && ZoIopProfilerMissing == (present ? 0 : 1) ? 3 : 4);
            },
            testing::ExitedWithCode(3), "")
            << present;
    }
}

TEST(IopLoadModules, MissingModuleEndsTheProgram) {
    const char *const cases[][2] = {{"SIO2MAN.IRX", "Can't load module sio2man\n"},
                                    {"MCSERV.IRX", "Can't load module mcserv\n"},
                                    {"SDRDRV.IRX", "Can't load module sdrdrv\n"}};
    // Status 1 has to come from ZoIopLoadModules itself, since 5 is reached if it returns.
    // Flushing before dup2 sends text already buffered to the old stdout, so the pattern is
    // matched against what the load prints.
    for (const auto &c : cases) {
        EXPECT_EXIT(
            {
                zotest::WriteIopModules();
                std::filesystem::remove(std::filesystem::path(hw::Current()->hostfs.Root()) /
                                        "usr/local/sce/iop/modules" / c[0]);
                std::fflush(stdout);
                dup2(STDERR_FILENO, STDOUT_FILENO); // the console's lines where the check reads
                ZoIopLoadModules();
                hw::Exit(5);
            },
            testing::ExitedWithCode(1), c[1])
            << c[0];
    }
}

} // namespace
