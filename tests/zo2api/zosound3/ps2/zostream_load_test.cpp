// The module's start, thread priority, PCM playback set-up and WAV headers.
#include <gtest/gtest.h>

#include <cstring>

#include "sound_fixture.h"
#include "zostream.h"

namespace {

using soundtest::Words;

class SoundLoad : public soundtest::Sound {};

TEST_F(SoundLoad, ThreadPriorityIsStoredUntilTheModuleStarts) {
    Capture();
    EXPECT_EQ(SOUND_SetThreadPriority(127), -1);
    EXPECT_NE(Release().find("Thread priority (127) out of range"), std::string::npos);
    EXPECT_EQ(SOUND_SetThreadPriority(41), 0);
    EXPECT_EQ(FlushSent(), Words{});
    SOUND_IOPInit(0, 0, 0);
    EXPECT_EQ(FlushSent(), (Words{12, 4, 0, 0, 0, 41}));
    EXPECT_EQ(SOUND_SetThreadPriority(40), 0);
    EXPECT_EQ(FlushSent(), (Words{98, 1, 40}));
}

struct PcmCase {
    uint32_t size;
    int mode, result;
    const char *message; // null: command 77 sent
};

TEST_F(SoundLoad, PcmPlaybackChecksSizeAndMode) {
    const PcmCase cases[] = {
        {0x1000, 1, -1, "Mode (0x1) is neither SOUND_PCM or SOUND_BITSTREAM"},
        {0x900, 0, -1, "Size 0x900 is not a multiple of 2048"},
        {0x400, 0, -1, "Size 0x400 is too small. Must be 2048 or greater"},
        {0x1800, 0, 0, nullptr},
    };
    for (const PcmCase &c : cases) {
        Capture();
        EXPECT_EQ(SOUND_InitPCMPlayBackNoStream(c.size, c.mode), c.result);
        const std::string out = Release();
        if (c.message) {
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
            EXPECT_EQ(FlushSent(), Words{});
        } else {
            EXPECT_EQ(FlushSent(), (Words{77, 3, 0, 0x1800, 0}));
        }
    }
}

TEST_F(SoundLoad, WavHeaderGivesSizeOffsetAndChannels) {
    uint8_t header[44] = {};
    const uint32_t size = 0x12345;
    std::memcpy(header + 40, &size, 4);
    for (uint16_t channels : {1, 2, 6}) {
        std::memcpy(header + 22, &channels, 2);
        uint32_t info[3] = {};
        Capture();
        const int r = SOUND_GetWAVHeaderinfo(header, info);
        Release();
        EXPECT_EQ(info[0], size);
        EXPECT_EQ(info[1], 44u);
        EXPECT_EQ(r, channels == 6 ? 0x1234 : 2);
        EXPECT_EQ(info[2], channels == 6 ? 0x1234u : channels - 1u);
    }
}

TEST_F(SoundLoad, TheLoadCounterChangesOnlyWhenTheModuleWritesIt) {
    SOUND_LoadCounterSnapshot();
    EXPECT_EQ(SOUND_LoadCounterChanged(), 0);
    SOUND_EnableLoadCounter();
    const Words sent = FlushSent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], 73);
    const uint32_t address = uint32_t(sent[2]) << 16 | sent[3];
    uint8_t *word = hw::Current()->mem.Translate(address, 4);
    ASSERT_NE(word, nullptr); // in main memory, where the module's DMA reaches
    (*reinterpret_cast<uint32_t *>(word))++;
    EXPECT_EQ(SOUND_LoadCounterChanged(), 1);
    EXPECT_EQ(SOUND_LoadCounterChanged(), 0); // the snapshot was renewed
    SOUND_DisableLoadCounter();
    EXPECT_EQ(FlushSent(), (Words{73, 2, 0, 0}));
}

TEST_F(SoundLoad, WaitingOnAStoppedStreamEndsAfterOneFlush) {
    Capture();
    EXPECT_EQ(SOUND_WaitforFileToLoad(3, 0), -1); // no stream limit yet
    EXPECT_NE(Release().find("Stream channel 0x3 out of range"), std::string::npos);
    SOUND_SetMaxStreamLimit(4);
    Drain();
    EXPECT_EQ(SOUND_WaitforFileToLoad(3, 0), 0);
    ASSERT_EQ(calls.size(), 2u); // the enabling with the status request, then the disabling
    EXPECT_EQ(Commands()[0], 73);
    EXPECT_EQ(Sent(), (Words{73, 2, 0, 0}));
}

// Waiting on channel 0's load status: nothing loading ends it at once, with
// the final flush's result, or with the stream information's when the
// counter is kept (then nothing is disabled).
TEST_F(SoundLoad, WaitingOnTheLoadStatusEndsWhenNothingLoads) {
    SOUND_SetMaxStreamLimit(4);
    Drain();
    const int flushed = SOUND_WaitForLoadStatus(0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(Commands()[0], 73);
    EXPECT_EQ(Sent(), (Words{73, 2, 0, 0}));
    EXPECT_GT(flushed, 0);
    Drain();
    SoundStreamInfo info;
    const int expected = SOUND_GetStreamInfo(0, &info);
    EXPECT_EQ(info.loadStatus, 0);
    EXPECT_EQ(SOUND_WaitForLoadStatus(1), expected);
    ASSERT_EQ(calls.size(), 1u); // the status request only
}

} // namespace
