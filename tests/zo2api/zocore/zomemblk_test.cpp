#include <gtest/gtest.h>

#include <set>

#include "fatal_trap.h"
#include "mem_fixture.h"
#include "zomemblk.h"

namespace {

using zotest::Addr;
using zotest::Said;

TEST(BlockPool, SizesAndStrides) {
    struct Case {
        uint32_t blockSize, count, mask, stride, bytes;
    } cases[] = {{16, 64, 3, 16, 1040}, {2, 1, 3, 4, 20},   {0, 2, 3, 4, 24},
                 {17, 2, 3, 20, 56},    {5, 3, 15, 16, 64}, {48, 128, 15, 48, 16 + 48 * 128}};
    for (const Case &c : cases) {
        EXPECT_EQ(ZoMemBlkSize(c.blockSize, c.count, c.mask), c.bytes)
            << c.blockSize << "/" << c.mask;
        alignas(16) static uint8_t memory[8192];
        ZoMemBlk *pool = ZoMemBlkInit(c.blockSize, c.count, c.mask, memory);
        EXPECT_EQ(pool->stride, c.stride);
        EXPECT_EQ(pool->count, c.count);
        EXPECT_EQ(pool->blkfree, c.count);
        EXPECT_EQ(pool->flags, ZOMEMBLK_CALLER_MEMORY);
        EXPECT_EQ(pool->free, memory + 16);
    }
}

TEST(BlockPool, OneBlockIsFilledOnAllocAndRelease) {
    alignas(16) uint8_t memory[64];
    ZoMemBlk *pool = ZoMemBlkInit(12, 1, 15, memory);
    EXPECT_EQ(ZoMemBlkCheck(pool), 1);
    uint8_t *b = static_cast<uint8_t *>(ZoMemBlkAlloc(pool));
    ASSERT_EQ(b, memory + 16);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(b[i], 0xFF) << i;
    EXPECT_EQ(ZoMemBlkCheck(pool), 0);
    EXPECT_EQ(ZoMemBlkAlloc(pool), nullptr);
    EXPECT_EQ(pool->blkfree, 0);
    EXPECT_EQ(ZoMemBlkCheck(pool), 0);
    ZoMemBlkFree(pool, b);
    EXPECT_EQ(*reinterpret_cast<void **>(b), nullptr); // the list was empty
    for (int i = 4; i < 16; i++)
        EXPECT_EQ(b[i], 0xFE) << i;
    EXPECT_EQ(pool->blkfree, 1);
    EXPECT_EQ(ZoMemBlkCheck(pool), 1);
}

TEST(BlockPool, RunsOutExactlyAtItsCount) {
    constexpr uint32_t count = 5;
    alignas(8) uint8_t memory[16 + 24 * count];
    ZoMemBlk *pool = ZoMemBlkInit(20, count, 7, memory);
    std::set<uint8_t *> blocks;
    for (uint32_t i = 0; i < count; i++) {
        uint8_t *b = static_cast<uint8_t *>(ZoMemBlkAlloc(pool));
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ((b - memory - 16) % 24, 0);
        EXPECT_LE(b + 24, memory + sizeof memory);
        blocks.insert(b);
        EXPECT_EQ(ZoMemBlkCheck(pool), static_cast<int>(count - 1 - i));
    }
    EXPECT_EQ(blocks.size(), count);
    EXPECT_EQ(ZoMemBlkAlloc(pool), nullptr);
    EXPECT_EQ(ZoMemBlkCheck(pool), 0);
    int released = 0;
    for (uint8_t *b : blocks) {
        ZoMemBlkFree(pool, b);
        EXPECT_EQ(ZoMemBlkCheck(pool), ++released);
    }
    EXPECT_EQ(ZoMemBlkCheck(pool), static_cast<int>(count));
    EXPECT_NE(ZoMemBlkAlloc(pool), nullptr); // released blocks are handed out again
}

TEST(BlockPool, MisalignedMemoryIsFatal) {
    alignas(16) uint8_t memory[64];
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoMemBlkInit(4, 2, 15, memory + 4), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_TRUE(Said(out.text(), "Mem pointer not aligned")) << out.text();
}

TEST(BlockPool, FromBufferRoundsAndAdvancesTheCursor) {
    alignas(16) static uint8_t memory[256];
    uint32_t cursor = Addr(memory) + 1;
    ZoMemBlk *pool = ZoMemBlkInitFromBuffer(8, 4, 15, &cursor);
    EXPECT_EQ(Addr(pool), Addr(memory) + 16);
    EXPECT_EQ(cursor, Addr(memory) + 16 + ZoMemBlkSize(8, 4, 15));
    EXPECT_EQ(pool->flags, ZOMEMBLK_CALLER_MEMORY);
    ZoMemBlkDestroy(pool); // caller memory: left alone
    EXPECT_EQ(pool->count, 4u);
}

TEST(BlockPoolDeath, CheckAssertsOnAWrongFreeCount) {
    alignas(16) static uint8_t memory[64];
    ZoMemBlk *pool = ZoMemBlkInit(8, 2, 3, memory);
    pool->blkfree = 3;
    EXPECT_DEATH(ZoMemBlkCheck(pool), "i==memblk->blkfree");
}

// A free list that loops back on itself is counted to one past the pool and
// reported, not walked for ever.
TEST(BlockPoolDeath, CheckStopsAtAFreeListLoop) {
    alignas(16) static uint8_t memory[64];
    ZoMemBlk *pool = ZoMemBlkInit(8, 3, 3, memory);
    void *last = memory + 16 + 2 * pool->stride;
    *static_cast<void **>(last) = pool->free; // the last block links the first again
    EXPECT_DEATH(ZoMemBlkCheck(pool), "i==memblk->blkfree");
}

class TrackedBlockPool : public zotest::TrackedMemory {};

TEST_F(TrackedBlockPool, CreatedPoolsLiveInATrackedBlock) {
    const uint32_t heapUsed = ZoHeapUsedCount(heap());
    ZoMemBlk *pool = ZoMemBlkCreate(32, 8, 15);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->flags, 0);
    EXPECT_EQ(ZoMemCheckTail(), reinterpret_cast<char *>(pool) + ZoMemBlkSize(32, 8, 15));
    EXPECT_EQ(ZoHeapUsedCount(heap()), heapUsed + 1);
    for (int i = 0; i < 8; i++) {
        EXPECT_NE(ZoMemBlkAlloc(pool), nullptr);
        EXPECT_EQ(ZoMemBlkCheck(pool), 7 - i);
    }
    EXPECT_EQ(ZoMemBlkAlloc(pool), nullptr);
    EXPECT_TRUE(zotest::HeapSound(heap()));
    zotest::ConsoleCapture out;
    ZoMemBlkDestroy(pool);
    EXPECT_EQ(out.text(), ""); // the blocks stayed inside: guards intact
    EXPECT_EQ(ZoHeapUsedCount(heap()), heapUsed);
}

} // namespace
