#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fatal_trap.h"
#include "zoscratch.h"

namespace {

constexpr uintptr_t kBase = 0x70000000;
constexpr uint32_t kSize = 0x4000;

TEST(Scratch, BlocksStackUpAlignedAndComeBackInReverse) {
    ASSERT_EQ(ScratchUsed(), 0u);
    char *a = static_cast<char *>(ScratchAlloc(5));
    char *b = static_cast<char *>(ScratchAlloc(12800));
    ASSERT_EQ(uintptr_t(a), kBase);
    ASSERT_EQ(uintptr_t(b), kBase + 8); // 8-byte aligned after the first
    b[12799] = 1;                       // the scratchpad is memory the program may write
    EXPECT_EQ(ScratchUsed(), 8u + 12800u);
    ScratchFree();
    EXPECT_EQ(ScratchUsed(), 5u);
    ScratchFree();
    EXPECT_EQ(ScratchUsed(), 0u);
    ScratchFree(); // nothing held: nothing happens
    EXPECT_EQ(ScratchUsed(), 0u);
}

TEST(Scratch, ABlockThatDoesNotFitIsRefused) {
    std::string text;
    {
        zotest::ConsoleCapture out;
        ASSERT_NE(ScratchAlloc(kSize - 8), nullptr);
        EXPECT_EQ(ScratchAlloc(16), nullptr);
        EXPECT_EQ(ScratchAlloc(0xFFFFFFFFu), nullptr);
        text = out.text();
    }
    EXPECT_NE(text.find("Scratchpad full"), std::string::npos);
    ScratchFree();
    EXPECT_EQ(ScratchUsed(), 0u);
    void *whole = ScratchAlloc(kSize);
    EXPECT_EQ(uintptr_t(whole), kBase);
    ScratchFree();
}

} // namespace
