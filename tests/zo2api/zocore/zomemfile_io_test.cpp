#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fatal_trap.h"
#include "zomemfile.h"
#include "zoscoped.h"

namespace {

constexpr int Id(const char (&s)[5]) {
    return int(uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 |
               uint32_t(uint8_t(s[2])) << 16 | uint32_t(uint8_t(s[3])) << 24);
}

class TypedFiles : public testing::Test {
  protected:
    void SetUp() override {
        ZoMemFileInit();
        buffer.assign(256, 0xAA);
        h = ZoMemFileOpen(buffer.data(), int(buffer.size()), 1);
    }
    void TearDown() override {
        ZoFileWriteByteSwap = 0;
        ZoMemFileInit();
    }
    std::vector<uint8_t> buffer;
    ZoFileHandle h = 0;
    zotest::ConsoleCapture quiet;
};

TEST_F(TypedFiles, WritesAndReadsBack) {
    EXPECT_EQ(ZoFileWriteFloat(h, 1.5f), 4);
    EXPECT_EQ(ZoFileWriteInt(h, -2), 4);
    EXPECT_EQ(ZoFileWriteShort(h, -3), 2);
    EXPECT_EQ(ZoFileWriteChar(h, -4), 1);
    EXPECT_EQ(ZoFileWriteString(h, "abc"), 3);
    EXPECT_EQ(ZoFilePrintf(h, "%d-%s", 42, "x"), 4);
    EXPECT_EQ(ZoMemFilePos(h), 18);
    EXPECT_EQ(ZoFileAlign(h, 15), 14);
    EXPECT_EQ(buffer[18], 0xFE);
    EXPECT_EQ(buffer[31], 0xFE);
    EXPECT_EQ(ZoFileAlign(h, 15), 0);
    ZoMemFileSeek(h, 0, ZOFILE_SEEK_SET);
    EXPECT_EQ(ZoFileReadFloat(h), 1.5f);
    EXPECT_EQ(ZoFileReadInt(h), -2);
    EXPECT_EQ(ZoFileReadShort(h), -3);
    EXPECT_EQ(ZoFileReadChar(h), -4);
    EXPECT_EQ(std::memcmp(&buffer[11], "abc42-x", 7), 0);
    ZoMemFileSeek(h, 0, ZOFILE_SEEK_END);
    EXPECT_EQ(ZoFileReadChar(h), 0);
    EXPECT_EQ(ZoFileReadUShort(h), 0);
    EXPECT_EQ(ZoFileReadInt(h), 0);
}

TEST_F(TypedFiles, ByteSwapOnlyForWrites) {
    ZoFileWriteInt(h, 0x11223344);
    ZoFileWriteByteSwap = 1;
    ZoFileWriteInt(h, 0x11223344);
    ZoFileWriteShort(h, 0x5566);
    ZoFileWriteChar(h, 0x77);
    const uint8_t want[] = {0x44, 0x33, 0x22, 0x11, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    EXPECT_EQ(std::memcmp(buffer.data(), want, sizeof want), 0);
    ZoMemFileSeek(h, 4, ZOFILE_SEEK_SET);
    EXPECT_EQ(ZoFileReadInt(h), 0x44332211); // reads never swap
}

TEST_F(TypedFiles, BlocksPadToSixteenAndPatchTheirSize) {
    ZoFileBeginBlkWrite(h, Id("OUTR"), 0);
    ZoFileBeginBlkWrite(h, Id("DATA"), 0);
    for (int k = 0; k < 5; k++)
        ZoFileWriteInt(h, k); // 20 bytes of contents
    ZoFileEndBlkWrite(h);
    ZoFileBeginBlkWrite(h, Id("NEGS"), 1);
    ZoFileWriteInt(h, 9);
    ZoFileEndBlkWrite(h);
    ZoFileEndBlkWrite(h);
    int32_t size;
    std::memcpy(&size, &buffer[8 + 4], 4);
    EXPECT_EQ(size, 32);
    EXPECT_EQ(buffer[8 + 28], 0); // zero filler
    std::memcpy(&size, &buffer[8 + 32 + 4], 4);
    EXPECT_EQ(size, -16);
    std::memcpy(&size, &buffer[4], 4);
    EXPECT_EQ(size, 8 + 32 + 16 + 8); // 56 rounded up to 64
    EXPECT_EQ(ZoMemFilePos(h), 64);

    ZoMemFileSeek(h, 0, ZOFILE_SEEK_SET);
    EXPECT_EQ(ZoFileBeginBlkRead(h, Id("OUTR")), Id("OUTR"));
    EXPECT_EQ(ZoFileBeginBlkRead(h, 0), Id("DATA"));
    EXPECT_EQ(ZoFileReadInt(h), 0);
    ZoFileendBlockRead(h); // the rest skipped
    EXPECT_EQ(ZoMemFilePos(h), 40);
    EXPECT_EQ(ZoFileBeginBlkRead(h, 0), Id("NEGS"));
    EXPECT_EQ(ZoFileReadInt(h), 9);
    ZoFileendBlockRead(h);
    EXPECT_EQ(ZoFileBeginBlkRead(h, 0), 0); // the outer block is exhausted (its filler)
    EXPECT_EQ(ZoMemFilePos(h), 56);
    EXPECT_EQ(ZoFileBeginBlkRead(h, 0), 0); // and the depth stayed
    ZoFileendBlockRead(h);
    EXPECT_EQ(ZoMemFilePos(h), 64);
    EXPECT_EQ(quiet.text().find("read past end"), std::string::npos);

    ZoMemFileSeek(h, 0, ZOFILE_SEEK_SET);
    ZoFileBeginBlkRead(h, 0);
    ZoMemFileSeek(h, 70, ZOFILE_SEEK_SET);
    ZoFileendBlockRead(h);
    EXPECT_NE(quiet.text().find("ZoFileendBlockRead : read past end of block"), std::string::npos);
    EXPECT_EQ(ZoMemFilePos(h), 64);

    ZoMemFileSeek(h, 0, ZOFILE_SEEK_SET);
    zotest::FatalTrap trap;
    ZoFileBeginBlkRead(h, Id("NOPE"));
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(quiet.text().find("Block header mismatch!"), std::string::npos);
    ZoFileendBlockRead(h);
}

// A scoped block read ends, on the way out of its scope, every block opened
// since it began: a refused header's too, and none when no block was left.
TEST_F(TypedFiles, AScopedBlockReadLeavesTheDepthAsItFoundIt) {
    const int32_t words[] = {Id("OUTR"), 48, Id("INNR"), 32, Id("DEEP"), 16, 0, 0, 0, 0, 0, 0};
    std::memcpy(buffer.data(), words, sizeof words);
    const int depth = ZoFileBlockReadDepth();
    {
        zotest::FatalTrap trap;
        const ZoScopedBlockRead refused(h, Id("NOPE"));
        EXPECT_EQ(trap.count(), 1);
        EXPECT_EQ(refused.id(), Id("OUTR"));
        EXPECT_EQ(ZoFileBlockReadDepth(), depth + 1);
    }
    EXPECT_EQ(ZoFileBlockReadDepth(), depth);
    EXPECT_EQ(ZoMemFilePos(h), 48); // at the refused block's end
    ZoMemFileSeek(h, 0, ZOFILE_SEEK_SET);
    {
        const ZoScopedBlockRead outer(h, Id("OUTR"));
        {
            const ZoScopedBlockRead inner(h, 0);
            EXPECT_EQ(inner.id(), Id("INNR"));
            ZoFileBeginBlkRead(h, 0); // left open: the inner guard ends it too
            EXPECT_EQ(ZoFileBlockReadDepth(), depth + 3);
        }
        EXPECT_EQ(ZoFileBlockReadDepth(), depth + 1);
        EXPECT_EQ(ZoMemFilePos(h), 40);
        const ZoScopedBlockRead none(h, 0); // the filler: no block left
        EXPECT_EQ(none.id(), 0);
        EXPECT_EQ(ZoFileBlockReadDepth(), depth + 1);
    }
    EXPECT_EQ(ZoFileBlockReadDepth(), depth);
    EXPECT_EQ(ZoMemFilePos(h), 48);
}

// Sizes from the file below a header or beyond the enclosing block are cut
// to fit, so a loop over blocks always moves on and stays inside.
TEST_F(TypedFiles, BadBlockSizesAreCut) {
    const int32_t words[] = {Id("OUTR"), 32, Id("ZERO"), 0, Id("HUGE"), 0x7FFFFFF0, 0, 0};
    std::memcpy(buffer.data(), words, sizeof words);
    ZoMemFileSeek(h, 0, ZOFILE_SEEK_SET);
    ASSERT_EQ(ZoFileBeginBlkRead(h, 0), Id("OUTR"));
    int blocks = 0;
    while (ZoFileBeginBlkRead(h, 0) && blocks < 10) {
        blocks++;
        ZoFileendBlockRead(h);
    }
    EXPECT_EQ(blocks, 2);
    ZoFileendBlockRead(h);
    EXPECT_EQ(ZoMemFilePos(h), 32);
    EXPECT_NE(quiet.text().find("out of range"), std::string::npos);
}

// An outermost block not at the file's start ends where a position can count.
TEST_F(TypedFiles, OutermostBlockEndsInsideThePositionRange) {
    const int32_t words[] = {0, 0, Id("OUTR"), 0x7FFFFFFC, Id("INNR"), 16, 0, 0};
    std::memcpy(buffer.data(), words, sizeof words);
    ZoMemFileSeek(h, 8, ZOFILE_SEEK_SET);
    ASSERT_EQ(ZoFileBeginBlkRead(h, 0), Id("OUTR"));
    EXPECT_NE(quiet.text().find("out of range"), std::string::npos);
    ASSERT_EQ(ZoFileBeginBlkRead(h, 0), Id("INNR"));
    ZoFileendBlockRead(h);
    EXPECT_EQ(ZoMemFilePos(h), 32);
    ZoFileendBlockRead(h);
    EXPECT_EQ(ZoMemFilePos(h), 256); // the end, cut to the buffer
}

TEST_F(TypedFiles, AddressTablesTurnPointersIntoOffsets) {
    struct Node {
        Node *next;
        int32_t value;
    } a{nullptr, 1}, b{nullptr, 2};
    a.next = &b;
    b.next = &a;
    ZoFileAddressTableInit(8);
    EXPECT_EQ(MAX_FILE_ADDRESS, 8);
    for (Node *n : {&a, &b}) {
        ZoFileSetAddress(h, n);
        ZoFileWriteAddress(h, n->next);
        ZoFileWriteInt(h, n->value);
    }
    ZoFileWriteAddress(h, nullptr); // a null pointer keeps its zero word
    ZoFileFixAddresses(h);
    int32_t w[5];
    std::memcpy(w, buffer.data(), sizeof w);
    EXPECT_EQ(w[0], 8);  // a.next: b is 8 bytes on
    EXPECT_EQ(w[2], -8); // b.next: a is 8 bytes back
    EXPECT_EQ(w[4], 0);
    EXPECT_EQ(ZoMemFilePos(h), 256);

    ZoFileAddressTableInit(1);
    zotest::FatalTrap trap;
    ZoFileWriteAddress(h, &a);
    ZoFileWriteAddress(h, &b);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(quiet.text().find("ZoFileWriteAddress:- Need to expand MAX_FILE_ADDRESS"),
              std::string::npos);
    ZoFileSetAddress(h, &a);
    ZoFileSetAddress(h, &a); // the same object again: its row is reused
    ZoFileSetAddress(h, &b);
    EXPECT_EQ(trap.count(), 2);
    ZoFileAddressTableFree();
    EXPECT_EQ(MAX_FILE_ADDRESS, 0);
}

} // namespace
