/*
 * Exercises the memory pool, which hands out blocks from a moving top and keeps freed ones in
 * lists by size class. Class n holds blocks of (n + 1) * 16 bytes, so class 1 means 32.
 * AllocFromPool looks in its class's list first and falls back on the top; blocks beyond the
 * classes can go through a separate large list. The fixture owns top_ and end_, and the pool
 * advances top_ through a pointer, so tests can place it anywhere.
 */
#include <gtest/gtest.h>

#include "gameapi/KovoSDK/Engine/Memory.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::Has;
using kovotest::PoolTest;
using kovotest::Trapped;

using Pool = PoolTest;

TEST_F(Pool, BumpAllocationIsAlignedAndCounted) {
    // Misaligns the top on purpose, so the first request has to round up to 16.
    top_ += 3;
    void *a = KovoMemAlloc(20);
    EXPECT_EQ(uintptr_t(a) % 16, 0u);
    EXPECT_EQ(top_, uint32_t(uintptr_t(a)) + 20);
    void *b = KovoMemAlloc(16);
    // The first block ends at a + 20, and the next multiple of 16 is a + 32. The 12 bytes of
    // padding do not enter allocatedBytes, which is 20 + 16 = 36.
    EXPECT_EQ(uintptr_t(b), uintptr_t(a) + 32);
    EXPECT_EQ(KovoPool.allocatedBytes, 36u);
}

TEST_F(Pool, FreedBlockComesBackFromItsOwnClass) {
    void *a = AllocFromPool(1);
    FreeToPool(a, 1);
    EXPECT_EQ(KovoPool.counts[1], 1u);
    EXPECT_EQ(KovoPool.freeListBytes, 32u);
    EXPECT_EQ(AllocFromPool(1), a);
    EXPECT_EQ(KovoPool.counts[1], 0u);
    EXPECT_EQ(KovoPool.freeListBytes, 0u);
}

TEST_F(Pool, ARequestNeverTakesABlockOfAnotherClass) {
    void *b32 = AllocFromPool(1);
    void *b64 = AllocFromPool(3);
    FreeToPool(b32, 1);
    FreeToPool(b64, 3);
    void *b48 = AllocFromPool(2);
    EXPECT_NE(b48, b32);
    EXPECT_NE(b48, b64);
    EXPECT_EQ(KovoPool.counts[1], 1u);
    EXPECT_EQ(KovoPool.counts[3], 1u);
}

TEST_F(Pool, FreeListsAreLastInFirstOut) {
    void *a = AllocFromPool(0), *b = AllocFromPool(0);
    FreeToPool(a, 0);
    FreeToPool(b, 0);
    EXPECT_EQ(AllocFromPool(0), b);
    EXPECT_EQ(AllocFromPool(0), a);
}

TEST_F(Pool, ARequestThatFitsOnlyUnalignedIsRefused) {
    // Ten bytes remain, enough for 8, but aligning the top moves it to end_ and leaves none. A
    // refusal must not keep the aligned top.
    top_ = end_ - 10; // end is aligned, so the top is not
    const uint32_t before = top_;
    kovotest::Report r = Trapped([] { EXPECT_EQ(KovoMemAlloc(8), nullptr); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(Has(r.text, "ZoError - Memory.cpp(")) << r.text;
    EXPECT_TRUE(Has(r.text, "No More Memory")) << r.text;
    EXPECT_EQ(top_, before);
}

TEST_F(Pool, AHugeRequestDoesNotWrapPastTheEnd) {
    const uint32_t before = top_;
    // In 32 bits top + 0xFFFFFFF0 wraps to top - 16, which would pass a plain comparison with the
    // end.
    kovotest::Report r = Trapped([] { EXPECT_EQ(KovoMemAlloc(0xFFFFFFF0u), nullptr); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(Has(r.text, "No More Memory"));
    EXPECT_EQ(top_, before);
}

TEST_F(Pool, AllocationBeforeInitIsFatal) {
    KovoMemInit(nullptr, 0);
    kovotest::Report r = Trapped([] { EXPECT_EQ(KovoMemAlloc(16), nullptr); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(Has(r.text, "Uninitialised Memory Pool")) << r.text;
}

TEST_F(Pool, LargeBlocksAreTakenByBestFit) {
    void *big = KovoMemAlloc(3000);
    void *mid = KovoMemAlloc(2500);
    void *big2 = KovoMemAlloc(3000);
    KovoMemGiveLarge(big, 3000);
    KovoMemGiveLarge(mid, 2500);
    KovoMemGiveLarge(big2, 3000);
    // 2500 wastes less than 3000, so mid is taken although big2 was given back later.
    EXPECT_EQ(KovoMemTakeLarge(2400), mid);
    EXPECT_EQ(KovoMemTakeLarge(2400), big2); // of equal sizes the first found
    EXPECT_EQ(KovoMemTakeLarge(3000), big);
    // The large list is empty by now, so the request is served from the top.
    void *fresh = KovoMemTakeLarge(100);
    EXPECT_EQ(uint32_t(uintptr_t(fresh)) + 100, top_);
}

TEST_F(Pool, ReinitialisingForgetsEveryFreeList) {
    void *a = AllocFromPool(4);
    FreeToPool(a, 4);
    KovoMemGiveLarge(KovoMemAlloc(4096), 4096);
    // The same top_ is passed again without being rewound, so new blocks lie above the forgotten
    // ones.
    KovoMemInit(&top_, end_);
    EXPECT_EQ(KovoPool.counts[4], 0u);
    EXPECT_EQ(KovoPool.largeBlocks, nullptr);
    EXPECT_NE(AllocFromPool(4), a);
}

struct Small : KovoMem<Small> {
    uint8_t bytes[40]; // class of 48 bytes
};
struct Large : KovoMem<Large> {
    uint8_t bytes[64];
};

TEST_F(Pool, PooledClassesReuseBlocksPerClass) {
    // The 40 bytes round up to 48, which is class 2; Large fills its 64 exactly and gets class 3.
    EXPECT_EQ(KovoMemSizeClass(sizeof(Small)), 2);
    EXPECT_EQ(KovoMemSizeClass(24), 1); // a size between classes rounds up
    Small *s = new Small;
    delete s;
    EXPECT_EQ(KovoPool.counts[2], 1u);
    Large *l = new Large;
    EXPECT_NE(static_cast<void *>(l), static_cast<void *>(s));
    Small *again = new Small;
    EXPECT_EQ(again, s);
    delete again;
    delete l;
    EXPECT_EQ(KovoPool.counts[3], 1u);
}

TEST_F(Pool, ClassesBeyondTheListsUseTheTop) {
    void *big = AllocFromPool(KOVOMEM_CLASSES); // 2064 bytes
    EXPECT_EQ(uint32_t(uintptr_t(big)) + (KOVOMEM_CLASSES + 1) * 16, top_);
    FreeToPool(big, KOVOMEM_CLASSES); // kept out of every list
    EXPECT_EQ(KovoPool.freeListBytes, 0u);
    EXPECT_NE(AllocFromPool(KOVOMEM_CLASSES), big);
}

} // namespace
