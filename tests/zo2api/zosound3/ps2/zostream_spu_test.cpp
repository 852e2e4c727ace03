/*
 * Checks the library's SPU channel calls from both ends: the commands they queue for the sound
 * module, and the channel states that status blocks leave behind. Queued work is compared as plain
 * words, each command being its number, a count of data words and the data, so 2, 3, 2, 0x800,
 * 0x800 is command 2 with three words. Drain drops what the setup queued, so that a comparison
 * sees only the call under test. Refusals are checked by their code and, in several tests, by an
 * empty flush.
 */
#include <gtest/gtest.h>

#include "sound_fixture.h"

namespace {

using soundtest::Sound;
using soundtest::StatusBlock;
using soundtest::Words;

// The group sits in the upper half-word of a channel argument, so kGroup1 | 6 means channel 6 in
// group 1.
constexpr uint32_t kGroup1 = 0x10000;

TEST_F(Sound, GroupMasterScalesEveryVolumeSent) {
    ASSERT_EQ(SOUND_SetGroupMasterVolume(kGroup1, 0x800, 0x800), 0);
    // A master of 0x800 is half of 0x1000. Volumes from 0x4000 to 0x7FFF behave as 15-bit
    // negatives: 0x4000 stands for -0x4000, halves to -0x2000 and goes out as 0x6000, while 0x7FFF
    // stays at -1. A plain -3 halves towards zero, to -1.
    struct Case {
        int volume, sent;
    } cases[] = {{0x3FFF, 0x1FFF}, {0x4000, 0x6000}, {0x7FFF, 0x7FFF}, {-3, -1}, {0, 0}};
    for (const Case &c : cases) {
        SOUND_PlaySFX(0x1000, kGroup1 | 6, c.volume, c.volume, 4096, 0, 16);
        // The file id goes as two half-words, high first, the channel goes without its group bits,
        // and the last argument fills the high byte of the last word.
        const Words expect = {0,    7,       0, 0x1000, 6, uint16_t(c.sent), uint16_t(c.sent),
                              4096, 16 * 256};
        EXPECT_EQ(FlushSent(), expect) << c.volume;
        // The channel keeps the volume it was given, not the one sent.
        EXPECT_EQ(SOUND_GetChannelSPUVolume(6), uint32_t(uint16_t(c.volume)) * 0x10001);
    }
    SOUND_SetGroupMasterVolume(kGroup1, 0x1000, 0x1000);
}

TEST_F(Sound, RaisingAMasterResendsOnlyBusyChannelsOfItsGroup) {
    SOUND_PlaySFX(1, kGroup1 | 2, 0x1000, 0x2000, 0, 0, 0);
    SOUND_PlaySFX(1, kGroup1 | 3, 0x1000, 0x1000, 0, 0, 0);
    SOUND_PlaySFX(1, 0x20000 | 4, 0x1000, 0x1000, 0, 0, 0);
    StatusBlock b;
    b.SpuState(2, 1);
    Answer(b); // 3 lapses to 4, still busy; 2 reported playing
    Answer(StatusBlock());
    // Now 2 is free (reported 0 once), 3 is free too: nothing is busy.
    SOUND_PlaySFX(1, kGroup1 | 2, 0x1000, 0x2000, 0, 0, 0);
    Drain();
    EXPECT_EQ(SOUND_SetGroupMasterVolume(kGroup1, 0x800, 0x400), 0);
    // Only channel 2 is both busy and in group 1. Its stored volumes are scaled afresh: 0x1000 by
    // 0x800 / 0x1000 and 0x2000 by 0x400 / 0x1000 both give 0x800.
    EXPECT_EQ(FlushSent(), (Words{2, 3, 2, 0x800, 0x800}));
    SOUND_SetGroupMasterVolume(kGroup1, 0x1000, 0x1000);
}

TEST_F(Sound, MasterVolumeRefusalsChangeNothing) {
    Capture();
    EXPECT_EQ(SOUND_SetGroupMasterVolume(0x20000, 0x1001, 0), -2);
    EXPECT_EQ(SOUND_SetGroupMasterVolume(0x50000, 0, 0), -1);
    EXPECT_EQ(Release(), "SOUND_SetGroupMasterVolume\n"
                         "Left Volume (0x1001) out of range (must be 0-0x1000)\n"
                         "SOUND_SetGroupMasterVolume\n"
                         "Group 0x5 out of range\n");
    // Left and right share one word, a half each, and both still read 0x1000.
    EXPECT_EQ(SOUND_GetGroupMasterVolume(0x20000), 0x10001000);
    EXPECT_EQ(FlushSent(), Words());
}

TEST_F(Sound, ClaimedChannelLapsesAfterTwoBlocksWithoutAReport) {
    SOUND_PlaySFX(0x2000, 9, 100, 100, 4096, 0, 0);
    EXPECT_EQ(SOUND_SPUChannelState[9], 3);
    Answer(StatusBlock());
    EXPECT_EQ(SOUND_SPUChannelState[9], 4);
    Answer(StatusBlock());
    EXPECT_EQ(SOUND_SPUChannelState[9], 0);
    // A field the module reports always wins; channel 47 sits in the last word.
    StatusBlock b;
    b.SpuState(47, 2);
    Answer(b);
    EXPECT_EQ(SOUND_SPUChannelState[47], 2);
}

TEST_F(Sound, ChannelSearchClaimsTheLowestFreeUsableChannel) {
    SOUND_SetChannelMasks(0xFFFFFE, 0xFFFFFF); // channel 0 not usable
    EXPECT_EQ(SOUND_FindFreeChannelRange(0, 3), 1);
    // Channel 0 is masked out and channel 1 was claimed by the search before, so the range has
    // nothing left.
    EXPECT_EQ(SOUND_FindFreeChannelRange(0, 1), -1);
    EXPECT_EQ(SOUND_FindFreeChannelRange(48, 50), -2);
    EXPECT_EQ(SOUND_FindFreeChannelRange(5, 4), -3);
    SOUND_SetChannelMasks(0xFFFFFF, 0xFFFFFF);
}

TEST_F(Sound, OutOfRangeChannelsSendNothing) {
    EXPECT_EQ(SOUND_PlaySFX(0, 48, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(SOUND_SetChannelVolume(48, 0, 0), -1);
    EXPECT_EQ(SOUND_SetChannelPitch(48, 0), -1);
    EXPECT_EQ(SOUND_StopChannel(48), -1);
    EXPECT_EQ(SOUND_PlaySFXEx(0, 1, 0, 0, 0, 0, 0, 0x10000), -2);
    EXPECT_EQ(FlushSent(), Words());
}

TEST_F(Sound, EffectAreasTakeTheFirstFreeEndAddress) {
    Capture();
    EXPECT_EQ(SOUND_SetEffectBufferAddress(0x1FFFFF, 0x1FFFFF), -3);
    EXPECT_EQ(SOUND_SetEffectBufferAddress(0x1FFFFE, 0x1DFFFF), -1);
    Release();
    // A first address of 0 selects the two standard end addresses, 0x1FFFFF and 0x1DFFFF; the
    // 0x1234 is not sent.
    EXPECT_EQ(SOUND_SetEffectBufferAddress(0, 0x1234), 0);
    EXPECT_EQ(FlushSent(), (Words{103, 4, 0x1F, 0xFFFF, 0x1D, 0xFFFF}));
    uint32_t info[6];
    // Both orders are tried because the end address goes by who enables first, not by core number.
    for (int first : {0, 1}) {
        SOUND_EnableEffects(uint32_t(first), 1, 0, 0, 0, 0);
        SOUND_EnableEffects(uint32_t(first ^ 1), 2, 0, 0, 0, 0);
        SOUND_GetEffectInfo(info);
        EXPECT_EQ(info[first], 0x1FFFFFu);
        EXPECT_EQ(info[first ^ 1], 0x1DFFFFu);
        SOUND_DisableEffects(0);
        SOUND_DisableEffects(1);
    }
    // The last pass enabled core 1 first, with type 1, so its area starts 0x26C0 below 0x1FFFFF.
    EXPECT_EQ(info[2 + 1], 0x1FFFFFu - 0x26C0);
    Drain();
}

TEST_F(Sound, CoreParametersAreCheckedAndClampedByType) {
    EXPECT_EQ(SOUND_SetCoreParam(0, 12, 0), 0);
    EXPECT_EQ(SOUND_SetCoreParam(0, 19, 40000), 0);
    EXPECT_EQ(SOUND_SetCoreParam(3, 2, 7), 0);
    // Parameter 12 raises 0 to 1 and parameter 19 cuts 40000 to 0x7FFF, whereas 0 and 13 below
    // refuse a value that is too large. A first argument of 3 is sent as 20.
    EXPECT_EQ(FlushSent(), (Words{109, 3, 0, 12, 1, 109, 3, 0, 19, 0x7FFF, 109, 3, 20, 2, 7}));
    EXPECT_EQ(SOUND_SetCoreParam(8, 0, 0), -3);
    EXPECT_EQ(SOUND_SetCoreParam(0, 0, 513), -1);
    EXPECT_EQ(SOUND_SetCoreParam(0, 6, 0), -2);
    EXPECT_EQ(SOUND_SetCoreParam(0, 13, 33), -1);
    EXPECT_EQ(FlushSent(), Words());
}

TEST_F(Sound, MultiChannelPitchSendsBothMasks) {
    Capture();
    EXPECT_EQ(SOUND_SetMultiChannelPitch(), -1);
    Release();
    SOUND_InitMultiChannelPitch(1, 2048);
    SOUND_AddMultiChannelPitch(25);
    EXPECT_EQ(SOUND_SetMultiChannelPitch(), 0);
    // Each core has its own 24-bit mask, sent high half first. Channel 1 is bit 1 of the first
    // mask and channel 25 is bit 25 - 24 = 1 of the second, so both masks are 2.
    EXPECT_EQ(FlushSent(), (Words{97, 5, 2048, 0, 2, 0, 2}));
}

} // namespace
