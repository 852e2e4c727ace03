#include <gtest/gtest.h>

#include <cstdlib>

#include "fatal_trap.h"
#include "mem_fixture.h"
#include "zomemhi.h"
#include "zosysheap_ps2.h"

namespace {

using zotest::Said;

constexpr int kUnits = 256;
constexpr int kBytes = kUnits * 16;

// High memory is set up once per program: every test gives back all it takes.
uint8_t *Region() {
    static uint8_t *region = [] {
        uint8_t *r = static_cast<uint8_t *>(ZoSysAlloc(kBytes));
        ZoAllocHighInit(r, kBytes);
        return r;
    }();
    return region;
}

// Bytes that take exactly n units with the head.
int SizeOfUnits(int n) {
    return (n - 1) * 16;
}

// The whole region is one free block again.
void ExpectWhole() {
    void *all = ZoAllocHigh(SizeOfUnits(kUnits));
    EXPECT_EQ(all, Region() + 16);
    EXPECT_EQ(ZoAllocHigh(1), nullptr);
    ZoFreeHigh(all);
}

class HighMemory : public testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(Region(), nullptr); }
};

TEST_F(HighMemory, OneByteTakesTwoUnitsFromTheTop) {
    uint8_t *r = Region();
    uint8_t *a = static_cast<uint8_t *>(ZoAllocHigh(1));
    EXPECT_EQ(a, r + kBytes - 32 + 16);
    uint8_t *b = static_cast<uint8_t *>(ZoAllocHigh(17)); // 2 units + head
    EXPECT_EQ(b, a - 48);
    ZoFreeHigh(a);
    ZoFreeHigh(b);
    ExpectWhole();
}

TEST_F(HighMemory, ReleasesMergeInEveryOrder) {
    const int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto &order : orders) {
        void *blocks[3];
        for (void *&b : blocks)
            ASSERT_NE(b = ZoAllocHigh(100), nullptr);
        for (int i : order)
            ZoFreeHigh(blocks[i]);
        ExpectWhole();
    }
}

TEST_F(HighMemory, ExactFitsUnlinkAndTheLastBlockIsFoundAgain) {
    uint8_t *r = Region();
    void *a = ZoAllocHigh(SizeOfUnits(56));  // units 200-255
    void *b = ZoAllocHigh(SizeOfUnits(100)); // units 100-199
    ZoFreeHigh(a);                           // free: 0-99 and 200-255
    void *c = ZoAllocHigh(SizeOfUnits(100)); // an exact fit: units 0-99
    EXPECT_EQ(c, r + 16);
    // Releasing b joins it to the only free block above it.
    ZoFreeHigh(b);
    void *d = ZoAllocHigh(SizeOfUnits(156));
    EXPECT_EQ(d, r + 100 * 16 + 16);
    EXPECT_EQ(ZoAllocHigh(1), nullptr); // nothing free at all now
    ZoFreeHigh(d);
    ZoFreeHigh(c);
    ExpectWhole();
}

TEST_F(HighMemory, ASecondReleaseIsIgnored) {
    void *x = ZoAllocHigh(16);
    void *y = ZoAllocHigh(16);
    void *z = ZoAllocHigh(16);
    ZoFreeHigh(y); // between two blocks in use: stays a block of its own
    ZoFreeHigh(y);
    ZoFreeHigh(x);
    ZoFreeHigh(z);
    ExpectWhole();
}

TEST_F(HighMemory, BadRequestsAreFatal) {
    uint8_t *r = Region();
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoAllocHigh(0), nullptr);
    EXPECT_TRUE(Said(out.text(), "ZoAllocHigh : request for 0 bytes of memory denied"))
        << out.text();
    ZoAllocHighInit(r, 64);
    EXPECT_EQ(trap.count(), 2);
    EXPECT_TRUE(Said(out.text(), "ZoAllocHighInit : Already initialised\n")) << out.text();
    EXPECT_EQ(ZoAllocHigh(kBytes), nullptr); // too large
    ExpectWhole();
}

// Rounding of an unaligned region, in a program of its own (set up once only).
TEST(HighMemoryDeath, UnalignedRegionIsRounded) {
    auto check = [] {
        uint8_t *r = static_cast<uint8_t *>(ZoSysAlloc(1024));
        ZoAllocHighInit(r + 8, 1000); // start r + 16; 985 bytes become 960
        uint8_t *a = static_cast<uint8_t *>(ZoAllocHigh(1));
        ZoFreeHigh(a);
        uint8_t *all = static_cast<uint8_t *>(ZoAllocHigh(SizeOfUnits(60)));
        bool ok = a == r + 16 + 960 - 16 && all == r + 32 && !ZoAllocHigh(1);
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(check(), testing::ExitedWithCode(0), "");
}

} // namespace
