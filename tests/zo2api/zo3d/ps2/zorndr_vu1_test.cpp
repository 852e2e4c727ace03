/*
 * Checks the VU1 program blocks as the DMA and the VIF would read them. A table gives the expected
 * size and load address of blocks 1 to 29, and each block's tag, first upload and mark are
 * compared with it. A walk over the VIF words then counts the instructions uploaded, which must
 * agree with the count the library reports. Numbers outside that range must give the values that
 * mean no block.
 */
#include "zorndr_vu1.h"

#include <gtest/gtest.h>

#include "zo2api/zo3d/ps2/zorndr_vu1_local.h"

namespace {

// Size is in quadwords without the leading DMA tag, and address is in VU1 instructions.
struct BlockCase {
    int block, size, address;
};
constexpr BlockCase kTable[] = {
    {1, 151, 768},  {2, 151, 768},  {3, 350, 0},    {4, 568, 768},  {5, 284, 768},  {6, 454, 768},
    {7, 594, 768},  {8, 51, 768},   {9, 468, 768},  {10, 468, 768}, {11, 563, 0},   {12, 576, 768},
    {13, 322, 768}, {14, 314, 768}, {15, 278, 768}, {16, 462, 768}, {17, 152, 768}, {18, 597, 768},
    {19, 609, 768}, {20, 229, 768}, {21, 326, 768}, {22, 339, 768}, {23, 327, 0},   {24, 312, 768},
    {25, 230, 768}, {26, 553, 768}, {27, 511, 768}, {28, 595, 768}, {29, 580, 768},
};

// Walks a block's VIF words as the VIF would: MPGs with their instructions,
// NOPs between them. Returns the instructions uploaded, -1 on any other word.
int WalkUploads(const uint32_t *w, int size, int address) {
    const int end = 4 * (size + 1);
    // Words 0 and 1 are the DMA tag proper. Its last two words are VIF codes already.
    int i = 2, done = 0;
    while (i < end) {
        const uint32_t code = w[i];
        if (code == 0) {
            i++;
            continue;
        }
        // Instructions are 64 bits and must start on an even word, so an MPG code has to sit at an
        // odd index. Each upload must also load right behind the one before.
        if (code >> 24 != 0x4A || (i & 1) == 0 || int(code & 0xFFFF) != address + done)
            return -1;
        // A count field of 0 means 256. 300 instructions from 768 would go as 256 at 768 and 44 at
        // 1024.
        const int n = (code >> 16 & 0xFF) ? int(code >> 16 & 0xFF) : 256;
        if (i + 1 + 2 * n > end)
            return -1;
        i += 1 + 2 * n;
        done += n;
    }
    return done;
}

TEST(ZoRndrProgramImage, BlocksHaveTheirSizeAddressAndMark) {
    for (const BlockCase &c : kTable) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(ZoRndrProgramBlockSize(c.block), c.size);
        EXPECT_EQ(ZoRndrProgramBlockAddress(c.block), c.address);
        const uint32_t *w = ZoRndrProgramBlock(c.block);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 16, 0u);
        EXPECT_EQ(w, ZoRndrProgramBlock(c.block)); // built once
        // The tag is a RET, so a chain can CALL the block and carry on behind the call.
        EXPECT_EQ(w[0], 0x60000000u | uint32_t(c.size));
        EXPECT_EQ(w[1], 0u);
        EXPECT_EQ(w[2], 0u);
        EXPECT_EQ(w[3] >> 24, 0x4Au);
        EXPECT_EQ(w[3] & 0xFFFF, uint32_t(c.address));
        // The mark and the block number take the first instruction slot and so land at the block's
        // load address.
        EXPECT_EQ(w[4], ZORNDR_PROGRAM_MARK);
        EXPECT_EQ(w[5], uint32_t(c.block));
        const int n = WalkUploads(w, c.size, c.address);
        EXPECT_EQ(n, ZoRndrProgramBlockCount(c.block));
        // The upload fills the block but for less than a quadword of padding.
        if (c.block != 8) {
            // For size 468 the right side is 1870, which takes at least 925 instructions in four
            // uploads: 1850 + 16 + 4.
            EXPECT_GE(2 * n + 4 * ((n + 255) / 256) + 4, 4 * c.size - 2);
        }
    }
}

TEST(ZoRndrProgramImage, SecondPlanesBlockUploadsOneHundredInstructions) {
    const uint32_t *w = ZoRndrProgramBlock(8);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w[3], 0x4A640000u | 768u);
    EXPECT_EQ(ZoRndrProgramBlockCount(8), 100);
}

TEST(ZoRndrProgramImage, NumbersOutsideTheImageHaveNoBlock) {
    EXPECT_EQ(ZoRndrProgramBlockSize(0), 0);
    EXPECT_EQ(ZoRndrProgramBlockSize(30), 0);
    // Here -1 means no block, because 0 is a real load address, used by block 3 among others.
    EXPECT_EQ(ZoRndrProgramBlockAddress(0), -1);
    EXPECT_EQ(ZoRndrProgramBlockCount(30), 0);
}

} // namespace
