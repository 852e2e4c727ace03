#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "fatal_trap.h"
#include "mem_fixture.h"
#include "zoheap.h"
#include "zosysheap_ps2.h"

namespace {

using zotest::Addr;
using zotest::HeapSound;
using zotest::Said;

uint32_t Word(const ZoHeap *heap, uint32_t offset) {
    uint32_t w;
    std::memcpy(&w, reinterpret_cast<const uint8_t *>(heap) + offset, 4);
    return w;
}

// Payload bytes of a handed-out block, from its size word.
uint32_t PayloadOf(const void *p) {
    uint32_t w;
    std::memcpy(&w, static_cast<const uint8_t *>(p) - 12, 4);
    return w & ~ZOHEAP_INUSE;
}

TEST(Heap, CreateLaysTheFixedBlocksAndAdvancesTheCursor) {
    constexpr uint32_t size = 256;
    void *memory = ZoSysAlloc(size);
    uint32_t base = Addr(memory), cursor = base;
    ZoHeap *heap = ZoHeapCreate(&cursor, 0, size);
    ASSERT_EQ(Addr(heap), base);
    EXPECT_EQ(cursor, base + size);
    EXPECT_EQ(heap->base, base);
    EXPECT_EQ(heap->size, size);
    EXPECT_EQ(heap->usedCount, 0u);
    EXPECT_EQ(heap->usedBytes, 0u);
    struct Fixed {
        uint32_t offset, sizeWord, tagOffset;
    } fixed[] = {{16, 0, 28},
                 {32, ZOHEAP_INUSE, 44},
                 {48, size - 80, size - 20},
                 {size - 16, ZOHEAP_INUSE, size - 4}};
    for (const Fixed &f : fixed) {
        EXPECT_EQ(Word(heap, f.offset), f.sizeWord) << f.offset;
        EXPECT_EQ(Word(heap, f.tagOffset), base + f.offset) << f.offset;
    }
    EXPECT_EQ(Word(heap, 16 + 4), base + 48); // the free list holds the whole usable space
    EXPECT_EQ(Word(heap, 48 + 8), base + 16);
    EXPECT_EQ(ZoHeapFreeBytes(heap), size - 80);
    EXPECT_EQ(ZoHeapFreeCount(heap), 2u);
    EXPECT_TRUE(HeapSound(heap));
    ZoSysFree(memory);
}

TEST(Heap, EightyBytesHoldNothingAndSeventyNineAreRefused) {
    void *memory = ZoSysAlloc(80);
    uint32_t cursor = Addr(memory);
    EXPECT_EQ(ZoHeapCreate(&cursor, 0, 79), nullptr);
    EXPECT_EQ(cursor, Addr(memory));
    ZoHeap *heap = ZoHeapCreate(&cursor, 0, 80);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(ZoHeapFreeBytes(heap), 0u);
    EXPECT_TRUE(HeapSound(heap));
    for (uint32_t size : {1u, 4u, 100u}) {
        zotest::ConsoleCapture out;
        EXPECT_EQ(ZoHeapAlloc(heap, size), nullptr);
        EXPECT_TRUE(Said(out.text(), "ZoHeap: Out of memory\n")) << out.text();
        EXPECT_TRUE(HeapSound(heap));
    }
    ZoSysFree(memory);
}

TEST(Heap, FitIsStrict) {
    zotest::SysHeapRegion r(1024);
    const uint32_t p = ZoHeapFreeBytes(r.heap()); // one free block
    {
        zotest::ConsoleCapture out;
        EXPECT_EQ(ZoHeapAllocAligned(r.heap(), p - 16, 0), nullptr);
        EXPECT_TRUE(Said(out.text(), "ZoHeap: Out of memory\n"));
    }
    void *a = ZoHeapAllocAligned(r.heap(), p - 17, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(PayloadOf(a), p - 17);
    EXPECT_EQ(ZoHeapFreeBytes(r.heap()), 1u); // the remainder keeps one byte
    EXPECT_TRUE(HeapSound(r.heap()));
    ZoHeapFree(r.heap(), a);
    EXPECT_EQ(ZoHeapFreeBytes(r.heap()), p);
    EXPECT_TRUE(HeapSound(r.heap()));
}

TEST(Heap, BlocksAreCutFromTheTopAndCounted) {
    zotest::SysHeapRegion r(1024);
    ZoHeap *heap = r.heap();
    uint8_t *a = static_cast<uint8_t *>(ZoHeapAlloc(heap, 100));
    ASSERT_NE(a, nullptr);
    // need = 100 + 4: the block's end is the high end marker.
    EXPECT_EQ(Addr(a) - 12 + PayloadOf(a) + 16, heap->base + heap->size - 16);
    EXPECT_EQ(PayloadOf(a), 104u);
    EXPECT_EQ(ZoHeapUsedCount(heap), 1u);
    EXPECT_EQ(ZoHeapUsedBytes(heap), 104u + 16);
    EXPECT_EQ(ZoHeapFreeBytes(heap), 1024u - 80 - 104 - 16);
    EXPECT_TRUE(HeapSound(heap));
    EXPECT_EQ(ZoHeapAllocEx(heap, 0, 7), nullptr); // a size of 0 gives nothing
    ZoHeapFree(heap, a);
    EXPECT_EQ(ZoHeapUsedCount(heap), 0u);
    EXPECT_EQ(ZoHeapUsedBytes(heap), 0u);
    EXPECT_TRUE(HeapSound(heap));
}

TEST(Heap, FreedNeighboursMergeBackInEveryOrder) {
    zotest::SysHeapRegion r(4096);
    ZoHeap *heap = r.heap();
    const uint32_t whole = ZoHeapFreeBytes(heap);
    std::array<int, 3> order = {0, 1, 2};
    do {
        void *blocks[3];
        for (void *&b : blocks) {
            ASSERT_NE(b = ZoHeapAlloc(heap, 200), nullptr);
            EXPECT_TRUE(HeapSound(heap));
        }
        for (int i : order) {
            ZoHeapFree(heap, blocks[i]);
            EXPECT_TRUE(HeapSound(heap)) << order[0] << order[1] << order[2];
        }
        EXPECT_EQ(ZoHeapFreeCount(heap), 2u) << order[0] << order[1] << order[2];
        EXPECT_EQ(ZoHeapFreeBytes(heap), whole);
        EXPECT_EQ(ZoHeapUsedBytes(heap), 0u);
    } while (std::next_permutation(order.begin(), order.end()));
    // The one free block is the whole usable space again.
    void *all = ZoHeapAllocAligned(heap, whole - 17, 0);
    EXPECT_NE(all, nullptr);
    EXPECT_TRUE(HeapSound(heap));
}

TEST(Heap, AlignedAllocationsAreAlignedAndLargeEnough) {
    zotest::SysHeapRegion r(8192);
    ZoHeap *heap = r.heap();
    for (uint32_t alignment : {0u, 4u, 16u, 64u, 128u}) {
        for (uint32_t size : {1u, 13u, 16u, 100u}) {
            uint8_t *p = static_cast<uint8_t *>(ZoHeapAllocAligned(heap, size, alignment));
            ASSERT_NE(p, nullptr);
            if (alignment) {
                EXPECT_EQ(Addr(p) % alignment, 0u) << size << "/" << alignment;
            }
            EXPECT_GE(PayloadOf(p), size);
            std::memset(p, 0xAB, size);
            EXPECT_TRUE(HeapSound(heap)) << size << "/" << alignment;
        }
    }
    EXPECT_EQ(ZoHeapUsedCount(heap), 20u);
}

TEST(Heap, BadReleasesAndHugeRequestsChangeNothing) {
    zotest::SysHeapRegion r(1024);
    ZoHeap *heap = r.heap();
    void *a = ZoHeapAlloc(heap, 64);
    const uint32_t used = ZoHeapUsedBytes(heap), freeBytes = ZoHeapFreeBytes(heap);
    uint8_t *base = reinterpret_cast<uint8_t *>(heap);
    int elsewhere = 0;
    // Null, outside the region, the fixed blocks, a block already free.
    for (void *p :
         {static_cast<void *>(nullptr), static_cast<void *>(&elsewhere),
          static_cast<void *>(base + 16 + 12), static_cast<void *>(base + 32 + 12),
          static_cast<void *>(base + 1024 - 16 + 12), static_cast<void *>(base + 48 + 12)}) {
        ZoHeapFree(heap, p);
        EXPECT_TRUE(HeapSound(heap));
    }
    EXPECT_EQ(ZoHeapUsedBytes(heap), used);
    EXPECT_EQ(ZoHeapFreeBytes(heap), freeBytes);
    EXPECT_EQ(ZoHeapFreeCount(heap), 2u);
    {
        zotest::ConsoleCapture out;
        EXPECT_EQ(ZoHeapAllocAligned(heap, 0xFFFFFFF0u, 16), nullptr); // need would wrap
        EXPECT_TRUE(Said(out.text(), "ZoHeap: Out of memory\n"));
    }
    ZoHeapFree(heap, a);
    ZoHeapFree(heap, a); // twice: ignored
    EXPECT_TRUE(HeapSound(heap));
    EXPECT_EQ(ZoHeapFreeCount(heap), 2u);
    EXPECT_EQ(ZoHeapFreeBytes(heap), 1024u - 80);
}

// A run of allocations and releases in a mixed order keeps every invariant
// after each step.
TEST(Heap, MixedTrafficKeepsTheHeapSound) {
    zotest::SysHeapRegion r(16384);
    ZoHeap *heap = r.heap();
    std::array<void *, 24> live{};
    uint32_t seed = 12345;
    for (int step = 0; step < 400; step++) {
        seed = seed * 1103515245u + 12345u;
        void *&slot = live[(seed >> 8) % live.size()];
        if (slot) {
            ZoHeapFree(heap, slot);
            slot = nullptr;
        } else {
            slot = ZoHeapAllocAligned(heap, 1 + (seed >> 16) % 300, (seed >> 12) & 1 ? 16 : 0);
        }
        ASSERT_TRUE(HeapSound(heap)) << "step " << step;
    }
    for (void *p : live)
        ZoHeapFree(heap, p);
    EXPECT_TRUE(HeapSound(heap));
    EXPECT_EQ(ZoHeapFreeCount(heap), 2u);
}

// Each kind of damage is what the check stops at.
TEST(Heap, CheckFindsEachKindOfDamage) {
    struct Case {
        const char *fault;
        void (*damage)(ZoHeap *heap, uint8_t *a, uint8_t *b);
    } cases[] = {
        {"block tag does not point to its head",
         [](ZoHeap *, uint8_t *a, uint8_t *) {
             uint8_t *h = a - 12;
             *reinterpret_cast<uint32_t *>(h + 12 +
                                           (*reinterpret_cast<uint32_t *>(h) & ~ZOHEAP_INUSE)) += 4;
         }},
        {"block size does not touch the next block",
         [](ZoHeap *, uint8_t *, uint8_t *b) { *reinterpret_cast<uint32_t *>(b - 12) += 64; }},
        {"two consecutive free blocks",
         [](ZoHeap *, uint8_t *a, uint8_t *) {
             *reinterpret_cast<uint32_t *>(a - 12) &= ~ZOHEAP_INUSE;
         }},
        {"used count does not match the blocks in use",
         [](ZoHeap *heap, uint8_t *, uint8_t *) { heap->usedCount++; }},
        {"used count does not match the blocks in use",
         [](ZoHeap *heap, uint8_t *, uint8_t *) { heap->usedBytes -= 16; }},
        {"free list does not match the free blocks",
         [](ZoHeap *heap, uint8_t *, uint8_t *) {
             // The list head lets go of the only free block.
             *reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(heap) + 16 + 4) = 0;
         }},
        {"end marker damaged",
         [](ZoHeap *heap, uint8_t *, uint8_t *) {
             *reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(heap) + heap->size - 16) = 0;
         }},
        {"heap head damaged", [](ZoHeap *heap, uint8_t *, uint8_t *) { heap->base += 16; }},
    };
    for (const Case &c : cases) {
        zotest::SysHeapRegion r(1024);
        ZoHeap *heap = r.heap();
        // Two blocks in use at the top, the free rest below them.
        uint8_t *b = static_cast<uint8_t *>(ZoHeapAllocAligned(heap, 40, 0));
        uint8_t *a = static_cast<uint8_t *>(ZoHeapAllocAligned(heap, 40, 0));
        ASSERT_TRUE(HeapSound(heap));
        c.damage(heap, a, b);
        EXPECT_STREQ(ZoHeapCheck(heap), c.fault);
    }
}

} // namespace
