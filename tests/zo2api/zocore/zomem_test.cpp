#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fatal_trap.h"
#include "mem_fixture.h"
#include "zoerror.h"
#include "zomem.h"
#include "zosysheap_ps2.h"

namespace {

using zotest::Addr;
using zotest::Said;

std::string Hex(const void *p) {
    char s[16];
    std::snprintf(s, sizeof s, "%08x", Addr(p));
    return s;
}

ZoMemBlockHeader *HeaderOf(void *p) {
    return static_cast<ZoMemBlockHeader *>(p) - 1;
}

// The total of live tracked memory, as the block dump prints it.
int DumpedTotal() {
    zotest::ConsoleCapture out;
    ZoMemDumpBlocks(INT_MAX);
    size_t at = out.text().rfind("Total allocated memory ");
    return at == std::string::npos ? INT_MIN : std::atoi(out.text().c_str() + at + 23);
}

class Tracked : public zotest::TrackedMemory {};

// The same behaviour whether the engine heap or the system heap serves.
class TrackedBothSources : public zotest::TrackedMemory, public testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        TrackedMemory::SetUp();
        if (!GetParam())
            ZoMemSetHeap(nullptr);
    }
};

TEST_P(TrackedBothSources, BlockLayout) {
    uint32_t heapUsed = ZoHeapUsedCount(heap());
    uint8_t *p = static_cast<uint8_t *>(ZoMemAllocFileLine(10, "abc", 7));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Addr(p) % 16, 0u);
    EXPECT_EQ(std::memcmp(p - 12, "MEMBLKHEADER", 12), 0);
    EXPECT_EQ(std::memcmp(p + 10, "MEMBLKTAIL01", 12), 0);
    EXPECT_EQ(std::memcmp(p + 22, "abc", 4), 0);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(p[i], 0) << i;
    ZoMemBlockHeader *h = HeaderOf(p);
    EXPECT_EQ(h->size, 10);
    EXPECT_EQ(h->line, 7);
    EXPECT_EQ(h->prev, nullptr);
    EXPECT_EQ(ZoMemCheckTail(), reinterpret_cast<char *>(p + 10));
    EXPECT_EQ(ZoHeapUsedCount(heap()), heapUsed + (GetParam() ? 1 : 0));
    EXPECT_TRUE(zotest::HeapSound(heap()));
    {
        zotest::ConsoleCapture out;
        ZoMemFreeFileLine(p, "rel", 1);
        EXPECT_EQ(out.text(), "");
    }
    EXPECT_EQ(ZoHeapUsedCount(heap()), heapUsed);
}

TEST_P(TrackedBothSources, ResizeKeepsContentsAndSequence) {
    const int before = DumpedTotal();
    for (int newSize : {200, 5}) {
        uint8_t *p = static_cast<uint8_t *>(ZoMemAllocFileLine(40, "old.cpp", 3));
        for (int i = 0; i < 40; i++)
            p[i] = static_cast<uint8_t>(i + 1);
        int32_t sequence = HeaderOf(p)->sequence;
        uint32_t heapUsed = ZoHeapUsedCount(heap());
        uint8_t *q = static_cast<uint8_t *>(ZoMemReallocFileLine(p, newSize, "new_file.cpp", 9));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(Addr(q) % 16, 0u);
        for (int i = 0; i < std::min(40, newSize); i++)
            ASSERT_EQ(q[i], i + 1) << newSize << " " << i;
        for (int i = 40; i < newSize; i++)
            ASSERT_EQ(q[i], 0) << i;
        ZoMemBlockHeader *h = HeaderOf(q);
        EXPECT_EQ(h->size, newSize);
        EXPECT_EQ(h->line, 9);
        EXPECT_EQ(h->sequence, sequence);
        EXPECT_EQ(std::memcmp(q + newSize, "MEMBLKTAIL01", 12), 0);
        EXPECT_STREQ(reinterpret_cast<char *>(q + newSize + 12), "new_file.cpp");
        EXPECT_EQ(ZoMemCheckTail(), reinterpret_cast<char *>(q + newSize));
        EXPECT_EQ(ZoHeapUsedCount(heap()), heapUsed); // the old piece went back
        EXPECT_TRUE(zotest::HeapSound(heap()));
        EXPECT_EQ(DumpedTotal(), before + newSize);
        zotest::ConsoleCapture out;
        ZO_FREE(q);
        EXPECT_EQ(out.text(), "");
    }
    EXPECT_EQ(DumpedTotal(), before);
}

INSTANTIATE_TEST_SUITE_P(Source, TrackedBothSources, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &i) {
                             return i.param ? "EngineHeap" : "SystemHeap";
                         });

TEST_F(Tracked, SecondReleaseIsRefused) {
    void *p = ZoMemAllocFileLine(24, "t.cpp", 1);
    ZoMemFreeFileLine(p, "t.cpp", 8);
    const uint32_t freeBytes = ZoHeapFreeBytes(heap());
    zotest::ConsoleCapture out;
    ZoMemFreeFileLine(p, "t.cpp", 9);
    EXPECT_TRUE(Said(out.text(), "Attempted to free already free memory t.cpp (9)")) << out.text();
    EXPECT_EQ(ZoHeapFreeBytes(heap()), freeBytes);
    EXPECT_TRUE(zotest::HeapSound(heap()));
    EXPECT_EQ(ZoMemCheckTail(), newest_);
}

TEST_F(Tracked, DamagedGuardsAreReportedAndTheBlockStillReleased) {
    struct Case {
        int offset; // byte overwritten, from the data start
        const char *message;
    } cases[] = {{17, "Mem Block tail overwritten rel.cpp (42) [ADDR:%s]"},
                 {-1, "Mem Block header overwritten rel.cpp (42) [ADDR:%s]"}};
    for (const Case &c : cases) {
        const uint32_t heapUsed = ZoHeapUsedCount(heap());
        uint8_t *p = static_cast<uint8_t *>(ZoMemAllocFileLine(17, "own.cpp", 5));
        p[c.offset] = 'x';
        zotest::ConsoleCapture out;
        ZoMemFreeFileLine(p, "rel.cpp", 42);
        char message[128];
        std::snprintf(message, sizeof message, c.message,
                      Hex(c.offset < 0 ? p - 12 : p + 17).c_str());
        EXPECT_TRUE(Said(out.text(), message)) << out.text();
        EXPECT_EQ(ZoHeapUsedCount(heap()), heapUsed);
        EXPECT_TRUE(zotest::HeapSound(heap()));
        EXPECT_EQ(ZoMemCheckTail(), newest_);
    }
}

TEST_F(Tracked, CheckTailNamesTheNewestBlocksOwner) {
    uint8_t *p = static_cast<uint8_t *>(ZoMemAllocFileLine(3, "src/owner.cpp", 77));
    p[3] = 0;
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoMemCheckTail(), reinterpret_cast<char *>(p + 3));
    EXPECT_TRUE(Said(out.text(), "Mem Block tail overwritten (@" + std::to_string(Addr(p + 3)) +
                                     ") [src/owner.cpp(77)]"))
        << out.text();
    p[3] = 'M';
    ZO_FREE(p);
}

TEST_F(Tracked, NullReleaseIsReported) {
    zotest::ConsoleCapture out;
    ZoMemFreeFileLine(nullptr, "n.cpp", 4);
    EXPECT_TRUE(Said(out.text(), "Invalid Free attempted at : n.cpp (4)")) << out.text();
}

TEST_F(Tracked, SequenceNumbersAndDumpOrder) {
    const int before = DumpedTotal();
    void *older = ZoMemAllocFileLine(100, "older.cpp", 1);
    void *newer = ZoMemAllocFileLine(10, "newer.cpp", 2);
    const int n = HeaderOf(older)->sequence;
    EXPECT_EQ(HeaderOf(newer)->sequence, n + 1);
    {
        zotest::ConsoleCapture out;
        ZoMemDumpBlocks(0);
        const std::string &t = out.text();
        size_t a = t.find("Mem block not released newer.cpp(2)[CNT:" + std::to_string(n + 1) +
                          "] ->10 bytes\n");
        size_t b = t.find("Mem block not released older.cpp(1)[CNT:" + std::to_string(n) +
                          "] ->100 bytes\n");
        ASSERT_NE(a, std::string::npos) << t;
        ASSERT_NE(b, std::string::npos) << t;
        EXPECT_LT(a, b);
        EXPECT_TRUE(Said(t, "Total allocated memory " + std::to_string(before + 110))) << t;
    }
    {
        zotest::ConsoleCapture out;
        ZoMemDumpBlocks(11); // smaller blocks are not listed
        EXPECT_EQ(out.text().find("newer.cpp"), std::string::npos);
        EXPECT_NE(out.text().find("older.cpp"), std::string::npos);
    }
    ZO_FREE(newer);
    ZO_FREE(older);
}

TEST_F(Tracked, DumpStopsAtLinksIntoReleasedPoolMemory) {
    void *older = ZO_MALLOC(8);
    void *newer = ZO_MALLOC(8);
    ZoMemBlockHeader *saved = HeaderOf(older)->next;
    HeaderOf(older)->next = reinterpret_cast<ZoMemBlockHeader *>(ZOMEM_FREED_LINK);
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    ZoMemDumpBlocks(0);
    HeaderOf(older)->next = saved;
    EXPECT_EQ(trap.count(), 2);
    size_t a = out.text().find("Next but one memlist pointer is duff\n");
    size_t b = out.text().find("Next memlist pointer is duff\n");
    EXPECT_NE(a, std::string::npos);
    EXPECT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_NE(out.text().find("Total allocated memory"), std::string::npos);
    ZO_FREE(newer);
    ZO_FREE(older);
}

TEST_F(Tracked, FailuresAreFatalAndGiveZero) {
    struct Case {
        int size;
        const char *message;
    } cases[] = {{0, "Alloc failed 0 requested at : f.cpp (5)"},
                 {-8, "Alloc failed -8 requested at : f.cpp (5)"},
                 {0x20000, "Alloc failed 131072 requested at : f.cpp (5)"}}; // more than the heap
    for (const Case &c : cases) {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture out;
        EXPECT_EQ(ZoMemAllocFileLine(c.size, "f.cpp", 5), nullptr);
        EXPECT_EQ(trap.count(), 1) << c.size;
        EXPECT_NE(out.text().find(std::string("ZoError - zomem.cpp(")), std::string::npos);
        EXPECT_TRUE(Said(out.text(), c.message)) << out.text();
    }
}

TEST_F(Tracked, UntrackedBlocksAreZeroedAndOutsideTheList) {
    const uint32_t heapUsed = ZoHeapUsedCount(heap());
    const int before = DumpedTotal();
    uint8_t *p = static_cast<uint8_t *>(ZoMemAlloc(30));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Addr(p) % 4, 0u);
    for (int i = 0; i < 30; i++)
        EXPECT_EQ(p[i], 0);
    EXPECT_EQ(ZoMemCheckTail(), newest_);
    EXPECT_EQ(ZoHeapUsedCount(heap()), heapUsed + 1);
    EXPECT_EQ(DumpedTotal(), before + 30);
    ZoMemFree(p);
    EXPECT_EQ(ZoHeapUsedCount(heap()), heapUsed);
    EXPECT_EQ(DumpedTotal(), before + 30); // the total is not reduced
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoMemAlloc(0x20000), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_TRUE(Said(out.text(), "ZoMemAlloc : Failed to alloc 131072 bytes!")) << out.text();
}

TEST_F(Tracked, ExternalPoolExactFitAndOneByteOver) {
    alignas(16) static uint8_t buffer[256];
    uint32_t cursor = Addr(buffer) + 3; // rounded up in place
    uint32_t limit = Addr(buffer) + 16 + 100;
    ZoMemExternalSet(&cursor, &limit);
    EXPECT_EQ(ZoMemAllocFileLine(40, "x.cpp", 1), buffer + 16);
    EXPECT_EQ(cursor, Addr(buffer) + 56);
    // 116 - 64 = 52 bytes left after rounding to 64.
    EXPECT_EQ(ZoMemAllocFileLine(52, "x.cpp", 2), buffer + 64);
    EXPECT_EQ(cursor, limit);
    cursor = Addr(buffer) + 64;
    {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture out;
        EXPECT_EQ(ZoMemAllocFileLine(53, "x.cpp", 3), nullptr);
        EXPECT_EQ(trap.count(), 1);
        EXPECT_TRUE(Said(out.text(), "External memory alloc of 53 bytes failed at: x.cpp (3)."))
            << out.text();
        EXPECT_EQ(ZoMemAlloc(53), nullptr); // untracked: silently
        EXPECT_EQ(trap.count(), 1);
    }
    // A null limit keeps the previous one.
    cursor = Addr(buffer) + 64;
    ZoMemExternalSet(&cursor, nullptr);
    EXPECT_EQ(ZoMemAlloc(52), buffer + 64);
    // A cursor that rounding carries past the limit holds nothing.
    cursor = limit - 3;
    {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture out;
        EXPECT_EQ(ZoMemAllocFileLine(1, "x.cpp", 4), nullptr);
        EXPECT_EQ(trap.count(), 1);
    }
    struct Refused {
        void (*call)();
        const char *message;
    } refused[] = {{[] { ZoMemFreeFileLine(buffer + 16, "x.cpp", 5); },
                    "cannot free while memexternal active"},
                   {[] { EXPECT_EQ(ZoMemReallocFileLine(buffer + 16, 8, "x.cpp", 6), nullptr); },
                    "cannot realloc while memexternal active"}};
    for (const Refused &r : refused) {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture out;
        r.call();
        EXPECT_EQ(trap.count(), 1);
        EXPECT_TRUE(Said(out.text(), r.message)) << out.text();
    }
    ZoMemExternalSet(nullptr, nullptr);
    void *p = ZO_MALLOC(8); // off again: from the heap
    EXPECT_TRUE(p < buffer || p >= buffer + sizeof buffer);
    ZO_FREE(p);
}

TEST_F(Tracked, StackPool) {
    ZoMemStack *s = ZoMemStackCreate(64);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->capacity, 64u);
    EXPECT_EQ(s->remaining, 64u);
    EXPECT_EQ(s->next, reinterpret_cast<uint8_t *>(s + 1));
    ZoMemStackCurrent = s;
    {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture out;
        EXPECT_EQ(ZoMemAllocFileLine(49, "s.cpp", 1), nullptr); // 64 is all that remains: strict
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(ZoMemAlloc(64), nullptr);
        EXPECT_EQ(trap.count(), 1);
        EXPECT_TRUE(Said(out.text(), "ZoMemAlloc : Failed to alloc 64 bytes!")) << out.text();
    }
    uint8_t *a = static_cast<uint8_t *>(ZoMemAllocFileLine(5, "s.cpp", 2));
    EXPECT_EQ(a, reinterpret_cast<uint8_t *>(s + 1));
    EXPECT_EQ(s->remaining, 48u);
    std::memcpy(a, "hello", 5);
    // Resizing moves the contents into the new piece.
    uint8_t *b = static_cast<uint8_t *>(ZoMemReallocFileLine(a, 20, "s.cpp", 3));
    ASSERT_EQ(b, a + 16);
    EXPECT_EQ(std::memcmp(b, "hello", 5), 0);
    EXPECT_EQ(s->remaining, 16u);
    // A tracked block from before moves its own data only.
    ZoMemStackCurrent = nullptr;
    uint8_t *t = static_cast<uint8_t *>(ZoMemAllocFileLine(4, "s.cpp", 4));
    std::memcpy(t, "abcd", 4);
    ZoMemStackCurrent = s;
    s->remaining = 64;
    s->next = reinterpret_cast<uint8_t *>(s + 1);
    uint8_t *u = static_cast<uint8_t *>(ZoMemReallocFileLine(t, 8, "s.cpp", 5));
    ASSERT_EQ(u, reinterpret_cast<uint8_t *>(s + 1));
    EXPECT_EQ(std::memcmp(u, "abcd", 4), 0);
    EXPECT_NE(std::memcmp(u + 4, "MEMB", 4), 0); // not its tail guard
    ZoMemStackCurrent = nullptr;
    ZO_FREE(t);
    ZoMemStackCurrent = s;
    ZoMemStackDestroy(s);
    EXPECT_EQ(ZoMemStackCurrent, nullptr);
}

TEST_F(Tracked, ResizingNothingAllocates) {
    void *p = ZoMemReallocFileLine(nullptr, 12, "r.cpp", 6);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(HeaderOf(p)->size, 12);
    EXPECT_EQ(HeaderOf(p)->line, 6);
    EXPECT_STREQ(static_cast<char *>(p) + 24, "r.cpp");
    ZO_FREE(p);
}

TEST_F(Tracked, ResizeFailureKeepsTheBlock) {
    uint8_t *p = static_cast<uint8_t *>(ZoMemAllocFileLine(16, "k.cpp", 1));
    std::memcpy(p, "keep", 4);
    {
        zotest::ConsoleCapture out;
        EXPECT_EQ(ZoMemReallocFileLine(p, 0x20000, "k.cpp", 2), nullptr);
        EXPECT_TRUE(Said(out.text(), "Alloc failed 131072 requested at : k.cpp (2)")) << out.text();
    }
    EXPECT_EQ(std::memcmp(p, "keep", 4), 0);
    EXPECT_EQ(ZoMemCheckTail(), reinterpret_cast<char *>(p + 16));
    EXPECT_EQ(HeaderOf(p)->size, 16);
    ZO_FREE(p);
    // A block released already is not resized.
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoMemReallocFileLine(p, 32, "k.cpp", 3), nullptr);
    EXPECT_TRUE(Said(out.text(), "Alloc failed 32 requested at : k.cpp (3)")) << out.text();
    EXPECT_EQ(ZoMemCheckTail(), newest_);
}

// Freeing every live block would free the long-lived blocks of the modules
// other tests started (the background request pool ...), so the check runs
// in a child process that first empties the list for itself.
TEST_F(Tracked, FreeAllEmptiesTheList) {
    auto check = [this] {
        ZoMemFreeAll();
        const uint32_t heapUsed = ZoHeapUsedCount(heap());
        const int before = DumpedTotal();
        bool ok = ZoMemCheckTail() == nullptr;
        for (int i = 0; i < 3; i++) {
            ZO_MALLOC(100 + i);
            ok = ok && zotest::HeapSound(heap());
        }
        ok = ok && ZoMemCheckTail() != nullptr;
        ZoMemFreeAll();
        ok = ok && zotest::HeapSound(heap()) && ZoMemCheckTail() == nullptr &&
             ZoHeapUsedCount(heap()) == heapUsed && DumpedTotal() == before;
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(check(), testing::ExitedWithCode(0), "");
}

TEST(TrackedMemoryInit, OnlyWarns) {
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoMemInit(), 0);
    EXPECT_NE(out.text().find("ZoWarning - zomem.cpp("), std::string::npos);
    EXPECT_TRUE(Said(out.text(), "zomeminit is empty and someone just used it")) << out.text();
}

} // namespace
