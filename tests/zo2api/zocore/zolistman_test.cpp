#include "zolistman.h"

#include <gtest/gtest.h>

#include <vector>

#include "zothread.h"

namespace {

std::vector<void *> Walk(ZoListMan *pool) {
    std::vector<void *> out;
    for (void *e = ZoListManGetNext(pool, nullptr); e; e = ZoListManGetNext(pool, e))
        out.push_back(e);
    return out;
}

struct Pool {
    Pool(int count, int size) : pool(ZoListManCreate(count, size)) {}
    ~Pool() { ZoListManDestroy(pool); }
    ZoListMan *pool;
};

TEST(ZoListMan, OneElementPoolRefusesTheSecondAndReturnsTheSameAfterFree) {
    Pool p(1, 8);
    ASSERT_NE(p.pool, nullptr);
    void *a = ZoListManAllocTail(p.pool);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ZoListManAllocTail(p.pool), nullptr);
    EXPECT_EQ(ZoListManAllocBefore(a), nullptr);
    ZoListManFree(a);
    EXPECT_EQ(p.pool->usedCount, 0);
    EXPECT_EQ(ZoListManAllocHead(p.pool), a);
}

TEST(ZoListMan, FreeListIsAQueue) {
    for (int count : {3, 5}) {
        Pool p(count, 4);
        void *e[3];
        for (auto &x : e)
            x = ZoListManAllocTail(p.pool);
        ZoListManFree(e[1]);
        EXPECT_EQ(Walk(p.pool), (std::vector<void *>{e[0], e[2]}));
        void *next = ZoListManAllocTail(p.pool);
        if (count > 3)
            EXPECT_EQ(next, ZoListManGetByIndex(p.pool, 3));
        else
            EXPECT_EQ(next, e[1]);
        EXPECT_EQ(p.pool->usedCount, 3);
    }
}

TEST(ZoListMan, HeadBeforeAndAfterPlaceTheNewElement) {
    Pool p(6, 4);
    void *a = ZoListManAllocTail(p.pool);
    void *b = ZoListManAllocTail(p.pool);
    void *h = ZoListManAllocHead(p.pool);
    EXPECT_EQ(Walk(p.pool), (std::vector<void *>{h, a, b}));
    void *after = ZoListManAllocAfter(b);
    EXPECT_EQ(p.pool->usedTail, reinterpret_cast<ZoListManLink *>(after) - 1);
    void *before = ZoListManAllocBefore(h);
    EXPECT_EQ(Walk(p.pool), (std::vector<void *>{before, h, a, b, after}));
    void *mid = ZoListManAllocAfter(a);
    EXPECT_EQ(Walk(p.pool), (std::vector<void *>{before, h, a, mid, b, after}));
    ZoListManFree(before);
    ZoListManFree(after);
    EXPECT_EQ(Walk(p.pool), (std::vector<void *>{h, a, mid, b}));
}

TEST(ZoListMan, IndexLookUpSeesInUseFlagOnly) {
    Pool p(4, 12);
    EXPECT_EQ(ZoListManGetByIndex(p.pool, 0), nullptr);
    void *a = ZoListManAllocTail(p.pool);
    ZoListManFree(a);
    EXPECT_EQ(ZoListManGetByIndex(p.pool, 0), nullptr);
    void *u = ZoListManAllocUnlinked(p.pool);
    EXPECT_EQ(ZoListManGetByIndex(p.pool, 1), u);
    EXPECT_TRUE(Walk(p.pool).empty());
    ZoListManLinkTail(p.pool, u);
    void *v = ZoListManAllocUnlinked(p.pool);
    ZoListManLinkHead(p.pool, v);
    EXPECT_EQ(Walk(p.pool), (std::vector<void *>{v, u}));
    EXPECT_EQ(p.pool->usedCount, 2);
}

TEST(ZoListMan, BufferPoolRefusesExactFitAndAligns) {
    alignas(16) static uint8_t buffer[1024];
    const int needed = 2 * 160 + 32;
    uint8_t *cursor = buffer + 1;
    EXPECT_EQ(ZoListManCreateInBuffer(2, 140, &cursor, buffer + 16 + needed, 16), nullptr);
    EXPECT_EQ(cursor, buffer + 16);
    cursor = buffer + 1;
    ZoListMan *pool = ZoListManCreateInBuffer(2, 140, &cursor, buffer + 16 + needed + 1, 16);
    ASSERT_EQ(pool, reinterpret_cast<ZoListMan *>(buffer + 16));
    EXPECT_EQ(pool->stride, 160);
    EXPECT_EQ(cursor, buffer + 16 + needed);
    void *a = ZoListManAllocTail(pool);
    EXPECT_EQ(a, buffer + 16 + 48);
    EXPECT_EQ(ZoListManAllocTail(pool), buffer + 16 + 48 + 160);
    cursor = buffer + 1000;
    EXPECT_EQ(ZoListManCreateInBuffer(1, 4, &cursor, buffer + 900, 1), nullptr);
}

int locks, unlocks;
void CountLock() {
    locks++;
}
void CountUnlock() {
    unlocks++;
}

class ZoListManOwner : public testing::Test {
  protected:
    void SetUp() override {
        oldLock_ = ZoLockHook;
        oldUnlock_ = ZoUnlockHook;
        ZoLockHook = CountLock;
        ZoUnlockHook = CountUnlock;
        locks = unlocks = 0;
    }
    void TearDown() override {
        ZoLockHook = oldLock_;
        ZoUnlockHook = oldUnlock_;
        bgSliceActive = 0;
    }
    ZoLockFn oldLock_, oldUnlock_;
};

TEST_F(ZoListManOwner, OtherThreadTakesTheHooksOncePerChange) {
    Pool p(1, 4);
    void *a = ZoListManAllocTail(p.pool);
    EXPECT_EQ(locks, 0);
    bgSliceActive = 1;
    EXPECT_EQ(ZoListManAllocTail(p.pool), nullptr); // empty: no hooks
    EXPECT_EQ(locks, 0);
    EXPECT_EQ(ZoListManAllocAfter(a), nullptr); // empty, but reached through the element
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(unlocks, 1);
    ZoListManFree(a);
    EXPECT_EQ(ZoListManAllocTail(p.pool), a);
    EXPECT_EQ(locks, 3);
    EXPECT_EQ(unlocks, 3);
    ZoListManGetNext(p.pool, nullptr);
    ZoListManGetByIndex(p.pool, 0);
    EXPECT_EQ(locks, 3);
}

TEST_F(ZoListManOwner, PoolMadeOnTheBackgroundThreadLocksFromTheMainThread) {
    bgSliceActive = 1;
    Pool p(2, 4);
    void *a = ZoListManAllocTail(p.pool);
    EXPECT_EQ(locks, 0);
    bgSliceActive = 0;
    ZoListManFree(a);
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(unlocks, 1);
}

} // namespace
