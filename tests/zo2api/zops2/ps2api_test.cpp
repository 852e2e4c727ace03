#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/machine.h"
#include "ps2api.h"
#include "zoheap.h"
#include "zomem.h"

namespace {

// In a child process: the heap it installs stays for the rest of the run.
TEST(HeapInitLargest, TakesNearlyAllOfTheSystemHeapOnce) {
    auto run = [] {
        hw::SysHeap &sys = hw::Current()->sysheap;
        size_t before = sys.FreeBytes();
        bool ok = ZoHeapInitLargest() == 1 && ZoHeapInitLargest() == 1;
        size_t left = sys.FreeBytes();
        ok = ok && left < 8192 && before - left > 0x1E00000;
        void *p = ZoMemAllocFileLine(1000, "t.cpp", 1);
        ok = ok && p && hw::IsConsoleAddress(p, 1000) && sys.SizeOf(p) == 0;
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

} // namespace
