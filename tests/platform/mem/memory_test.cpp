#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "fatal_trap.h"
#include "platform/machine.h"

namespace {

template <typename T> T *At(uint32_t a) {
    return reinterpret_cast<T *>(static_cast<uintptr_t>(a));
}

TEST(Memory, ProgramIs32BitAndBelowConsoleAliases) {
    static_assert(sizeof(void *) == 4);
    static int staticData;
    EXPECT_LT(reinterpret_cast<uintptr_t>(&staticData), 0x10000000u);
    EXPECT_GE(reinterpret_cast<uintptr_t>(&staticData), 0x08048000u);
}

TEST(Memory, WriteThroughOneAliasIsSeenThroughTheOthers) {
    hw::Machine *m = hw::Current();
    if (!m->mem.AliasesMapped())
        GTEST_SKIP() << "aliases are not mapped in this build";
    const uint32_t a = 0x00400010;
    *At<uint32_t>(a) = 0x11223344;
    EXPECT_EQ(*At<uint32_t>(hw::kUncachedAlias | a), 0x11223344u);
    *At<uint32_t>(hw::kUncachedAccelAlias | a) = 0xCAFEF00D;
    EXPECT_EQ(*At<uint32_t>(a), 0xCAFEF00Du);
    EXPECT_EQ(m->mem.Translate(hw::kUncachedAlias | a, 4), At<uint8_t>(a));
}

TEST(Memory, TranslateRefusesRangesOutsideTheMaps) {
    hw::Machine *m = hw::Current();
    EXPECT_EQ(m->mem.Translate(0x00000100, 4), nullptr); // kernel area
    EXPECT_EQ(m->mem.Translate(0x01FFFFFE, 4), nullptr); // runs off the end
    EXPECT_NE(m->mem.Translate(hw::kScratchpadBase + 0x3FFC, 4), nullptr);
    EXPECT_EQ(m->mem.Translate(hw::kScratchpadBase + 0x3FFC, 8), nullptr);
    EXPECT_EQ(m->mem.Translate(0x40000000, 4), nullptr);
}

TEST(Memory, MainThreadStackIsTheTop64KB) {
    // The frame, not a local: the address checker may keep locals elsewhere.
    uintptr_t sp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    EXPECT_GE(sp, hw::kMainStackBase);
    EXPECT_LT(sp, hw::kMainMemEnd);
}

TEST(SysHeap, ServesMainMemoryAndMergesOnFree) {
    hw::SysHeap &h = hw::Current()->sysheap;
    size_t before = h.FreeBytes();
    void *a = h.Alloc(100), *b = h.AllocAligned(64, 256), *c = h.Alloc(1);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(hw::IsConsoleAddress(a, 100));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 256, 0u);
    std::memset(a, 0x5A, 100);
    void *a2 = h.Realloc(a, 300);
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(static_cast<uint8_t *>(a2)[99], 0x5A);
    h.Free(b);
    h.Free(a2);
    h.Free(c);
    EXPECT_EQ(h.FreeBytes(), before);
    EXPECT_EQ(h.Alloc(h.FreeBytes() + 16), nullptr);
}

} // namespace
