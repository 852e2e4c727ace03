// Every test program boots the console model and runs its tests on the main
// console thread, as the program itself runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/machine.h"

namespace {
int RunTests(int, char **) { return RUN_ALL_TESTS(); }
} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    // Death tests re-run the program for the one test, so the child boots its
    // own machine on a clean address space.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // "host0:", the disc and the cards are fresh folders per run, so nothing
    // touches the developer's disk.
    char dir[] = "/tmp/zotest-XXXXXX";
    if (!mkdtemp(dir))
        return 2;
    hw::Config config;
    config.hostRoot = std::string(dir) + "/host";
    config.discRoot = std::string(dir) + "/disc";
    config.cardRoot = std::string(dir) + "/mc";
    std::filesystem::create_directories(config.discRoot);
    hw::Boot(config);
    int status = hw::RunOnMainThread(RunTests, argc, argv);
    hw::Halt();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}
