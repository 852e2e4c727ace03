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

// One region for the whole program; each test starts from the engine's
// start state and gives high memory the whole region again.
uint8_t *Region() {
    static uint8_t *region = static_cast<uint8_t *>(ZoSysAlloc(kBytes));
    return region;
}

// Bytes that take exactly n units with the head.
int SizeOfUnits(int n) {
    return (n - 1) * 16;
}

// The circle's self-check, for after each operation.
testing::AssertionResult HighSound() {
    if (const char *fault = ZoAllocHighCheck())
        return testing::AssertionFailure() << "high memory check: " << fault;
    return testing::AssertionSuccess();
}

// The whole region is one free block again.
void ExpectWhole() {
    EXPECT_TRUE(HighSound());
    void *all = ZoAllocHigh(SizeOfUnits(kUnits));
    EXPECT_EQ(all, Region() + 16);
    EXPECT_EQ(ZoAllocHigh(1), nullptr);
    ZoFreeHigh(all);
}

class HighMemory : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(Region(), nullptr);
        ZoAllocHighInit(Region(), kBytes);
        ASSERT_TRUE(HighSound());
    }
};

TEST_F(HighMemory, OneByteTakesTwoUnitsFromTheTop) {
    uint8_t *r = Region();
    uint8_t *a = static_cast<uint8_t *>(ZoAllocHigh(1));
    EXPECT_EQ(a, r + kBytes - 32 + 16);
    EXPECT_TRUE(HighSound());
    uint8_t *b = static_cast<uint8_t *>(ZoAllocHigh(17)); // 2 units + head
    EXPECT_EQ(b, a - 48);
    EXPECT_TRUE(HighSound());
    ZoFreeHigh(a);
    EXPECT_TRUE(HighSound());
    ZoFreeHigh(b);
    ExpectWhole();
}

TEST_F(HighMemory, ReleasesMergeInEveryOrder) {
    const int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto &order : orders) {
        void *blocks[3];
        for (void *&b : blocks) {
            ASSERT_NE(b = ZoAllocHigh(100), nullptr);
            EXPECT_TRUE(HighSound());
        }
        for (int i : order) {
            ZoFreeHigh(blocks[i]);
            EXPECT_TRUE(HighSound()) << order[0] << order[1] << order[2];
        }
        ExpectWhole();
    }
}

TEST_F(HighMemory, ExactFitsUnlinkAndTheLastBlockIsFoundAgain) {
    uint8_t *r = Region();
    void *a = ZoAllocHigh(SizeOfUnits(56));  // units 200-255
    void *b = ZoAllocHigh(SizeOfUnits(100)); // units 100-199
    ZoFreeHigh(a);                           // free: 0-99 and 200-255
    EXPECT_TRUE(HighSound());
    void *c = ZoAllocHigh(SizeOfUnits(100)); // an exact fit: units 0-99
    EXPECT_EQ(c, r + 16);
    EXPECT_TRUE(HighSound());
    // Releasing b joins it to the only free block above it.
    ZoFreeHigh(b);
    EXPECT_TRUE(HighSound());
    void *d = ZoAllocHigh(SizeOfUnits(156));
    EXPECT_EQ(d, r + 100 * 16 + 16);
    EXPECT_EQ(ZoAllocHigh(1), nullptr); // nothing free at all now
    EXPECT_TRUE(HighSound());
    ZoFreeHigh(d);
    EXPECT_TRUE(HighSound());
    ZoFreeHigh(c);
    ExpectWhole();
}

TEST_F(HighMemory, ASecondReleaseIsIgnored) {
    void *x = ZoAllocHigh(16);
    void *y = ZoAllocHigh(16);
    void *z = ZoAllocHigh(16);
    ZoFreeHigh(y); // between two blocks in use: stays a block of its own
    EXPECT_TRUE(HighSound());
    ZoFreeHigh(y);
    EXPECT_TRUE(HighSound());
    ZoFreeHigh(x);
    EXPECT_TRUE(HighSound());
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

// Each kind of damage to the circle is what the check stops at; the circle
// is put back as it was.
TEST_F(HighMemory, CheckFindsEachKindOfDamage) {
    auto *x = static_cast<ZoHighBlock *>(ZoAllocHigh(SizeOfUnits(10))) - 1;
    auto *y = static_cast<ZoHighBlock *>(ZoAllocHigh(SizeOfUnits(10))) - 1;
    auto *z = static_cast<ZoHighBlock *>(ZoAllocHigh(SizeOfUnits(10))) - 1;
    ZoFreeHigh(y + 1); // free: the low rest, and y between z and x in use
    ASSERT_TRUE(HighSound());
    auto *rest = reinterpret_cast<ZoHighBlock *>(Region());
    const ZoHighBlock savedRest = *rest, savedY = *y;
    struct Case {
        const char *fault;
        void (*damage)(ZoHighBlock *rest, ZoHighBlock *y);
    } cases[] = {
        {"two consecutive free blocks",
         [](ZoHighBlock *rest, ZoHighBlock *) { rest->units += 10; }},
        {"free blocks overlap", [](ZoHighBlock *rest, ZoHighBlock *) { rest->units += 11; }},
        {"free block outside the region", [](ZoHighBlock *, ZoHighBlock *y) { y->units = 0; }},
        {"free circle out of address order", [](ZoHighBlock *, ZoHighBlock *y) { y->next = y; }},
    };
    for (const Case &c : cases) {
        c.damage(rest, y);
        EXPECT_STREQ(ZoAllocHighCheck(), c.fault);
        *rest = savedRest;
        *y = savedY;
        ASSERT_TRUE(HighSound());
    }
    ZoFreeHigh(x + 1);
    ZoFreeHigh(z + 1);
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
