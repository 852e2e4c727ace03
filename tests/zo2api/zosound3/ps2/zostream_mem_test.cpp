/*
 * Checks the allocator for sound memory, the file definitions and loads sent as commands, and the
 * copying of data to the IOP. The allocator works on a table that SOUND_MemAllocInit creates with
 * a block capacity and an end address; it must be closed before another init or a change of hooks.
 * Blocks are known by their start address or by a tag, and failures come back as negative values
 * with a console message. Commands are compared as 16-bit words: the id, the count of words that
 * follow, then the arguments, with 32-bit values as high half first.
 */
#include <gtest/gtest.h>

#include "sound_fixture.h"

namespace {

using soundtest::Sound;
using soundtest::StatusBlock;
using soundtest::Words;

TEST_F(Sound, FirstBlockSitsRightAfterTheFixedArea) {
    ASSERT_EQ(SOUND_MemAllocInit(10, 0x200000), 0);
    // Sizes are rounded up to a multiple of 64: 100 bytes take 128, so the next block starts at
    // 0x5010 + 0x80 = 0x5090.
    EXPECT_EQ(SOUND_MemAllocate(100), 0x5010);
    EXPECT_EQ(SOUND_MemFindLargest(), 0x200000u - 0x5090);
    EXPECT_EQ(SOUND_MemAllocate(64), 0x5090);
    Capture();
    EXPECT_EQ(SOUND_MemAllocInit(10, 0x200000), -1);
    EXPECT_EQ(SOUND_MemFree(0x5011), -1);
    EXPECT_EQ(Release(), "Error: SOUND_MemAllocInit\n"
                         "Memory already allocated. Use SOUND_MemAllocClose to free Memory\n"
                         "SOUND_MemFree\nAddress 0x5011 not found\n");
    EXPECT_EQ(SOUND_MemAllocClose(), 0);
    Capture();
    // One byte past 2 MB is refused, and with no table made the allocation after it fails as well.
    EXPECT_EQ(SOUND_MemAllocInit(10, 0x200001), -1);
    EXPECT_EQ(SOUND_MemAllocate(1), -1);
    Release();
}

// Gaps of 0x400 and 0x1000 between blocks, the rest filled.
class Gaps : public Sound {
  protected:
    void SetUp() override {
        Sound::SetUp();
        ASSERT_EQ(SOUND_MemAllocInit(8, 0x7010), 0);
        a = SOUND_MemAllocate(0x400); // to be the 0x400 gap
        // This small block keeps the two gaps apart; without it they would touch and form a single
        // free range of 0x1400.
        SOUND_MemAllocate(0x100);
        b = SOUND_MemAllocate(0x1000); // to be the 0x1000 gap
        // The area is 0x2000 bytes long and 0x1500 are in use, so this block takes the last 0xB00
        // and leaves only the gaps freed below.
        SOUND_MemAllocate(0x7010 - 0x5010 - 0x1500);
        ASSERT_EQ(SOUND_MemFindLargest(), 0u);
        SOUND_MemFree(uint32_t(a));
        SOUND_MemFree(uint32_t(b));
    }
    int a = 0, b = 0;
};

TEST_F(Gaps, ExactFitBeatsTheLargestGap) {
    EXPECT_EQ(SOUND_MemAllocate(0x400), a);
    SOUND_MemFree(uint32_t(a));
    EXPECT_EQ(SOUND_MemAllocate(0x300), b); // no exact fit: the largest gap, at its low end
    EXPECT_EQ(SOUND_MemFindLargest(), 0x1000u - 0x300);
    Capture();
    // The large gap is down to 0xD00, so 0x1000 no longer fits. The result is -2 for a lack of
    // space, while a full table gives -1.
    EXPECT_EQ(SOUND_MemAllocate(0x1000), -2);
    EXPECT_EQ(Release(), ">>>>> Error: SOUND_MemAllocate\nSize too large\n");
}

TEST_F(Sound, CapacityCountsBlocksAndTagsFreeTheirBlock) {
    ASSERT_EQ(SOUND_MemAllocInit(2, 0x200000), 0);
    const int x = SOUND_MemAllocate(64);
    SOUND_MemAllocate(64);
    Capture();
    EXPECT_EQ(SOUND_MemAllocate(64), -1);
    EXPECT_EQ(Release(), ">>>>> Error: SOUND_MemAllocate\nNo spare slots\n");
    // Marking sends command 28 with tag and address, and also tags the block in the table, which
    // is why SOUND_MemFreeByTag finds it below. The second free fails because the tag went with
    // its block.
    EXPECT_EQ(SOUND_MarkSPUBlock(0xBEEF, uint32_t(x)), 0);
    EXPECT_EQ(FlushSent(), (Words{28, 4, 0, 0xBEEF, 0, uint16_t(x)}));
    EXPECT_EQ(SOUND_MemTagBlock(1, uint32_t(x) + 1), -1);
    EXPECT_EQ(SOUND_MemFreeByTag(0xBEEF), 0);
    EXPECT_EQ(SOUND_MemFreeByTag(0xBEEF), -1);
    EXPECT_EQ(SOUND_MemAllocate(64), x);
    EXPECT_EQ(SOUND_MemFreeAll(), 0);
    EXPECT_EQ(SOUND_MemFindLargest(), 0x200000u - 0x5010);
}

TEST_F(Sound, EffectAreaEndsOnTheLastByteOfA128KUnit) {
    ASSERT_EQ(SOUND_MemAllocInit(4, 0x200000), 0);
    // The area is placed so that it ends at the top of memory: type 1 needs 0x26C0 bytes and
    // starts at 0x1FD940. The next one has to end at 0x200000 - 0x20000 = 0x1E0000.
    EXPECT_EQ(SOUND_MemAllocateEffectBuffer(1), 0x200000 - 0x26C0);
    // With the top unit taken the next area ends a unit lower.
    EXPECT_EQ(SOUND_MemAllocateEffectBuffer(5), 0x1E0000 - 0xADE0);
    Capture();
    EXPECT_EQ(SOUND_MemAllocateEffectBuffer(10), -1);
    EXPECT_EQ(Release(), "SOUND_GetHardwareEffectSize\nInvalid type (0xa)\n"
                         ">>>> Error: SOUND_MemAlloc\nInvalid Hardware effect type\n");
}

TEST_F(Sound, MemoryHooksCannotChangeWhileTheTableLives) {
    ASSERT_EQ(SOUND_MemAllocInit(4, 0x200000), 0);
    Capture();
    EXPECT_EQ(SOUND_SetMemHooks(nullptr, nullptr), -1);
    Release();
    SOUND_MemAllocClose();
    EXPECT_EQ(SOUND_SetMemHooks(nullptr, nullptr), 0);
}

TEST_F(Sound, FileIdsAndDefinitions) {
    // The id 0xFFFFFFFF asks for the next unused one, here 0 and then 1, while an explicit id such
    // as 0x400 is returned unchanged.
    EXPECT_EQ(SOUND_DefineFileByName(0xFFFFFFFF, "A.VAG", 48), 0u);
    EXPECT_EQ(SOUND_DefineFile(0xFFFFFFFF, 1, 2, 3, 4), 1u);
    EXPECT_EQ(SOUND_DefineFile(0x400, 0x10000, 2, 1, 0), 0x400u);
    // The name is packed two characters to a word, the first in the low byte, so "A.VAG" fills
    // three words and the last one holds 'G' with the closing zero.
    EXPECT_EQ(FlushSent(), (Words{31,
                                  7,
                                  0,
                                  0,
                                  0,
                                  48,
                                  'A' | '.' << 8,
                                  'V' | 'A' << 8,
                                  'G',
                                  30,
                                  9,
                                  0,
                                  1,
                                  0,
                                  1,
                                  0,
                                  2,
                                  3,
                                  0,
                                  4,
                                  30,
                                  9,
                                  0,
                                  0x400,
                                  1,
                                  0,
                                  0,
                                  2,
                                  1,
                                  0,
                                  0}));
    SOUND_ResetFileIDs();
    EXPECT_EQ(SOUND_DefineFile(0xFFFFFFFF, 0, 0, 0, 0), 0u);
    Drain();
}

TEST_F(Sound, LoadAddressesSurviveOneBlockAfterTheEESetsThem) {
    SOUND_SetMaxStreamLimit(2);
    Drain();
    StatusBlock b;
    b.At(4) = 0x9000;
    b.At(56) = 0x123;
    // This block is the server's answer to the coming flush. It already reports 0x9000, but the
    // 0x8000 set by the load holds until the block after it; the EE address was not set, so 0x123
    // is taken at once.
    next = b;
    EXPECT_EQ(SOUND_LoadFile(SOUND_LOAD_SPU, 1, 7, 0x8000), 1);
    EXPECT_EQ(FlushSent(), (Words{14, 2, 0, 0x8000, 1, 8, 0, 7, 256, 0, 0, 0, 127, 0}));
    EXPECT_EQ(SOUND_GetSPULoadAddress(), 0x8000u);
    EXPECT_EQ(SOUND_GetEELoadAddress(), 0x123u);
    Answer(b);
    EXPECT_EQ(SOUND_GetSPULoadAddress(), 0x9000u);
    // A load without an address leaves the stored one alone.
    EXPECT_EQ(SOUND_LoadFile(SOUND_LOAD_EE, 0, 8, 0), 0);
    EXPECT_EQ(SOUND_GetEELoadAddress(), 0x123u);
    Capture();
    EXPECT_EQ(SOUND_LoadFile(124, 0, 8, 0), -2);
    EXPECT_EQ(Release(), "Error: SOUND_LoadFile\nDestination flag not found\n");
    Drain();
}

TEST_F(Sound, TransfersBelowOneMegabyteReachTheIop) {
    std::vector<uint8_t> bytes(0xFFFFF);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = uint8_t(i * 3);
    const uint8_t *data = bytes.data();
    const uint32_t iop = hw::Current()->iop.HeapAlloc(0x100000);
    ASSERT_NE(iop, 0u);
    Capture();
    EXPECT_EQ(SOUND_TransferDataToIOP(data, iop, 0x100000, SOUND_DMA_WAIT), -1);
    EXPECT_EQ(SOUND_TransferDataToIOP(data, iop, 64, 2), -1);
    Release();
    EXPECT_EQ(SOUND_TransferDataToIOP(data, iop, 64, SOUND_DMA_NO_WAIT), 0);
    EXPECT_EQ(SOUND_DMABusy(), 1);
    // 0xFFFFF is the largest size accepted, one byte under the refused 0x100000. Waiting here also
    // leaves the earlier transfer finished, so the IOP memory can be compared and then freed.
    EXPECT_EQ(SOUND_TransferDataToIOP(data, iop, 0xFFFFF, SOUND_DMA_WAIT), 0);
    EXPECT_EQ(SOUND_DMABusy(), 0);
    EXPECT_EQ(std::memcmp(hw::Current()->iop.Ram(iop, 64), data, 64), 0);
    hw::Current()->iop.HeapFree(iop);
}

} // namespace
