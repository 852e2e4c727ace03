// Every test program boots the console model and runs its tests on the main
// console thread, as the program itself runs.
#include <gtest/gtest.h>

#include "platform/machine.h"

namespace {
int RunTests(int, char **) { return RUN_ALL_TESTS(); }
} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    // Death tests re-run the program for the one test, so the child boots its
    // own machine on a clean address space.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    hw::Boot();
    return hw::RunOnMainThread(RunTests, argc, argv);
}
