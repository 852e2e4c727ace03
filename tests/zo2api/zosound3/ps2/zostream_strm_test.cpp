/*
 * Follows streams from the play call to the end, and checks the buffer, chain and header calls
 * around them. A play call queues a command and marks the stream as starting; after that the
 * status blocks move the state on, depending on whether a record names the stream. The tests feed
 * such blocks with Answer and read the state back, or compare the queued command words with
 * FlushSent. The header tests at the end work on plain arrays in memory and involve no status
 * block.
 */
#include <gtest/gtest.h>

#include "sound_fixture.h"

namespace {

using soundtest::Sound;
using soundtest::StatusBlock;
using soundtest::Words;

class Streams : public Sound {
  protected:
    // Eight streams, 0 to 7, are allowed before each test, and the commands this queued are
    // dropped so that they don't show up in a later comparison.
    void SetUp() override {
        Sound::SetUp();
        SOUND_SetMaxStreamLimit(8);
        Drain();
    }
    // A block that reports stream on SPU channel spu.
    static StatusBlock Reporting(int stream, int spu) {
        StatusBlock b(1);
        b.Record(0, stream, spu);
        return b;
    }
};

TEST_F(Streams, StatusBlocksDriveStartAndStop) {
    EXPECT_EQ(SOUND_PlayStream(0x44, 3, 10, 0, 0, 4096, 0, 0, 0), 3);
    EXPECT_EQ(SOUND_GetStreamState(3), SOUND_STREAM_STARTING);
    // A block without a record for stream 3 still moves it on from starting to waiting; only a
    // record makes it playing.
    Answer(StatusBlock());
    EXPECT_EQ(SOUND_GetStreamState(3), SOUND_STREAM_WAITING);
    Answer(Reporting(3, 10));
    EXPECT_EQ(SOUND_GetStreamState(3), SOUND_STREAM_PLAYING);
    SOUND_StopStream(3);
    EXPECT_EQ(SOUND_GetStreamState(3), SOUND_STREAM_STOPPING);
    Answer(Reporting(3, 10)); // still reported: stays stopping (4 within the block)
    EXPECT_EQ(SOUND_GetStreamState(3), SOUND_STREAM_STOPPING);
    // A stopping stream isn't free yet, but the search starts at the lowest number and stream 0
    // was never used.
    EXPECT_EQ(SOUND_FindFreeStream(), 0);
    Answer(StatusBlock());
    EXPECT_EQ(SOUND_GetStreamState(3), SOUND_STREAM_FREE);
}

TEST_F(Streams, WaitingChannelIsGivenThreeBlocksAfterItPlayed) {
    SOUND_PlayStream(1, 2, 5, 0, 0, 0, 0, 0, 0);
    Answer(Reporting(2, 5)); // 2 -> 5 -> reported: 1
    Answer(StatusBlock());   // not reported: free at once
    EXPECT_EQ(SOUND_GetStreamState(2), SOUND_STREAM_FREE);
    SOUND_PlayStream(1, 2, 5, 0, 0, 0, 0, 0, 0);
    Answer(StatusBlock()); // 2 -> 5 with the count it kept from playing
    // The state is read before each block, so the stream must still be waiting after two further
    // blocks and be free after the third. A stream that was already playing gets no such grace, as
    // the first half shows.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(SOUND_GetStreamState(2), SOUND_STREAM_WAITING) << i;
        Answer(StatusBlock());
    }
    EXPECT_EQ(SOUND_GetStreamState(2), SOUND_STREAM_FREE);
}

TEST_F(Streams, StopBySpuChannelFindsTheStreamPlayingThereNow) {
    SOUND_PlayStream(1, 1, 4, 0, 0, 0, 0, 0, 0);
    SOUND_PlayStream(2, 2, 6, 0, 0, 0, 0, 0, 0);
    Answer(Reporting(1, 4));
    // Stream 1 moves to SPU channel 6 while stream 2 is not reported.
    Answer(Reporting(1, 6));
    // The lookup goes by the SPU channel last reported, not by the one asked for in the play call:
    // stream 2 asked for channel 6, yet stream 1 is found there.
    EXPECT_EQ(SOUND_FindStreamOnChannel(6), 1);
    EXPECT_EQ(SOUND_FindStreamOnChannel(4), -1);
    // Arguments from 64 up name an SPU channel instead of a stream. 64 + 6 resolves to stream 1,
    // and the command sent carries that stream number.
    EXPECT_EQ(SOUND_StopStream(64 + 6), 0);
    EXPECT_EQ(FlushSent(), (Words{5, 1, 1}));
    EXPECT_EQ(SOUND_StopStream(64 + 4), -1);
}

TEST_F(Streams, PlaySendsGroupScaledVolumesOnlyForPlayModes) {
    SOUND_SetGroupMasterVolume(0x10000, 0x800, 0x800);
    Drain();
    EXPECT_EQ(SOUND_PlayStream(0x12345678, 4, 0x10000 | 9, 0x2000, 0x1000, 4096, 1, 1, 2), 4);
    EXPECT_EQ(SOUND_PlayStream(0x9, 5, 0x10000 | 11, 0x2000, 0x1000, 4096, 2, 0, 0), 5);
    EXPECT_EQ(SOUND_SPUChannelState[9], 3);
    EXPECT_EQ(SOUND_SPUChannelState[11], 0);
    // Mode 1 is scaled, 0x2000 to 0x1000 and 0x1000 to 0x800, and claims its SPU channel. Mode 2
    // sends the volumes as given and leaves channel 11 unclaimed. The fifth word packs the SPU
    // channel in the low byte and the stream in the high byte, so 9 + 4 * 256 is channel 9 on
    // stream 4.
    EXPECT_EQ(FlushSent(),
              (Words{1, 8, 0x1234, 0x5678, 9 + 4 * 256,  0x1000, 0x800,  4096, 1, 1 + 2 * 256,
                     1, 8, 0,      9,      11 + 5 * 256, 0x2000, 0x1000, 4096, 2, 0}));
}

TEST_F(Streams, PlayRefusals) {
    SOUND_SetMaxStreamLimit(0);
    Drain();
    Capture();
    EXPECT_EQ(SOUND_PlayStream(1, 0, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(SOUND_PlayStream(1, SOUND_ANY_STREAM, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(Release(), ">>>>>ERROR: SOUND_PlayStream\nStream (0) out of range\n"
                         "Call SOUND_SetMaxStreamLimit to allow more\n"
                         "SOUND_FindFreeStream\nNo Spare streams free\n"
                         "SOUND_PlayStream\nNo free stream channels\n");
    SOUND_SetMaxStreamLimit(2);
    SOUND_AllocateStreamBuffer(0, 0, 0x1000);
    SOUND_AllocateStreamBuffer(1, 0, 0x1000);
    Drain();
    Capture();
    // Both buffers were allocated with 0 as their second argument, so a search for a stream of
    // kind 1 finds none, although both streams are idle.
    EXPECT_EQ(SOUND_PlayStream(1, SOUND_ANY_STREAM_KIND1, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(Release(), "SOUND_PlayStream\nNo free stream channels\n");
    EXPECT_EQ(SOUND_PlayStream(1, 1, 48, 0, 0, 0, 0, 0, 0), -1);
    // The SPU channel is checked after the stream has been marked, so stream 1 reads as starting
    // although no command was queued.
    EXPECT_EQ(SOUND_GetStreamState(1), SOUND_STREAM_STARTING);
    EXPECT_EQ(FlushSent(), Words());
}

TEST_F(Streams, SpuBufferSizesAreRoundedAndBounded) {
    SOUND_AllocateStreamBuffer(2, 1, 0x2000);
    Drain();
    Capture();
    // 0x401 is rounded up to the next multiple of 64, which is 0x440, and the rounded size is the
    // one sent.
    EXPECT_EQ(SOUND_ResizeSPUBuffer(2, 0x401), 0);
    EXPECT_EQ(Release(), ">>>>>WARNING: SOUND_ResizeSPUBuffer\n"
                         "Size (0x401) is not a multiple of 64\n"
                         "Setting size as 0x440\n");
    EXPECT_EQ(FlushSent(), (Words{82, 3, 2, 0, 0x440}));
    Capture();
    // The limits apply to the size as given: 0x3FF is refused although it would round up to 0x400.
    // The upper limit is the stream's own buffer of 0x2000 bytes, and stream 3 has no buffer at
    // all. A size of 0 passes, as the next call shows.
    EXPECT_EQ(SOUND_ResizeSPUBuffer(2, 0x3FF), -2);
    EXPECT_EQ(SOUND_ResizeSPUBuffer(2, 0x2001), -1);
    EXPECT_EQ(SOUND_ResizeSPUBuffer(3, 0x400), -1);
    Release();
    EXPECT_EQ(SOUND_ResizeSPUBuffer(2, 0), 0);
    EXPECT_EQ(FlushSent(), (Words{82, 3, 2, 0, 0}));
    // Interleaved buffers: spu x blocks x 2 must fit in the IOP buffer.
    EXPECT_EQ(SOUND_SetMIBBufferSizes(2, 0x800, 2), 0);
    EXPECT_EQ(FlushSent(), (Words{82, 3, 2, 0, 0x800}));
    Capture();
    // Two blocks need 0x800 x 2 x 2 = 0x2000 bytes and just fit; three need 0x3000.
    EXPECT_EQ(SOUND_SetMIBBufferSizes(2, 0x800, 3), -1);
    Release();
}

TEST_F(Streams, ChainSendsEachRecordInItsOwnOrder) {
    const SoundChainEntry e[2] = {{1, 2, 3}, {0x10000, 0x20000, 0x30000}};
    EXPECT_EQ(SOUND_ChainStreams(0, 2, e), 0);
    // Each entry goes out as its first, third and second field, high half first. The count of 14
    // is the stream and the number of entries plus two entries of six words.
    EXPECT_EQ(FlushSent(), (Words{27, 14, 0, 2, 0, 1, 0, 3, 0, 2, 1, 0, 3, 0, 2, 0}));
    Capture();
    EXPECT_EQ(SOUND_ChainStreams(0, 9, e), -2);
    EXPECT_EQ(SOUND_ChainStreams(8, 1, e), -1);
    Release();
}

TEST_F(Streams, InformationRecordReadsPlayTimeAndPlayState) {
    SOUND_PlayStream(0x77, 1, 3, 0, 0, 0, 0, 0, 0);
    SoundStreamInfo info;
    ASSERT_EQ(SOUND_GetStreamInfo(1, &info), 0);
    EXPECT_EQ(info.playState, 6);
    EXPECT_EQ(info.frames + info.seconds + info.minutes + info.hours, 0u);
    StatusBlock b = Reporting(1, 3);
    // Word 0 of the block is the record count, so the first record starts at word 1.
    uint32_t *rec = b.w + 1;
    rec[2] = 0x77;
    rec[7] = 0x0050FFFE; // priority 0x50, value -2
    // Play time is counted in frames at 60 a second: 216000 is one hour, 60 more is one second and
    // 1 is one frame, which reads as 1:00:01 and 1 frame.
    rec[8] = 216000 + 60 + 1;
    Answer(b);
    ASSERT_EQ(SOUND_GetStreamInfo(1, &info), 0);
    EXPECT_EQ(info.playState, 1);
    EXPECT_EQ(info.hours, 1u);
    EXPECT_EQ(info.minutes, 0);
    EXPECT_EQ(info.seconds, 1);
    EXPECT_EQ(info.frames, 1);
    EXPECT_EQ(info.playValue, -2);
    EXPECT_EQ(info.priority, 0x80); // the EE's own priority outlives one record
    // The search by file id returns stream 1, whose record carried 0x77. The block answered after
    // it brings the record's priority, 0x50, into the information.
    EXPECT_EQ(SOUND_SetFindStreamFile_ID(0, 3, 0x77), 1);
    Answer(b);
    SOUND_GetStreamInfo(1, &info);
    EXPECT_EQ(info.priority, 0x50);
}

TEST_F(Streams, MihHeaderWithShortEndOffsetIsCorrected) {
    // The second word holds 0x12 in its low byte and the end offset 0x700 above it. Half of the
    // track size 0x1000 is 0x800, so the offset is raised to that. File ids start at word 6, so
    // entry 1 is 101 and entry 2 is past the count of 2.
    const uint32_t header[8] = {0xA, 0x700 << 8 | 0x12, 2, 0xC, 0x1000, 0xD, 100, 101};
    uint32_t info[8];
    Capture();
    EXPECT_EQ(SOUND_GetMIHInfo(header, info, 1), 0);
    const std::string said = Release();
    EXPECT_NE(said.find("End offset (0x700)is not >= to half the track size (0x800)!!\n"),
              std::string::npos);
    EXPECT_NE(said.find("Forcing end offset to be 0x800\n"), std::string::npos);
    EXPECT_EQ(Words(info, info + 8), (Words{0xA, 0x12, 2, 101, 0x1000, 0xD, 0xC, 0x800}));
    Capture();
    EXPECT_EQ(SOUND_GetMIHInfo(header, info, 2), -1);
    EXPECT_EQ(SOUND_GetMIHFileID(2, header), -1);
    Release();
    EXPECT_EQ(SOUND_GetMIHFileID(0, header), 100);
}

TEST_F(Streams, HeaderEntriesPastTheHeaderBufferAreRefused) {
    std::vector<uint32_t> header(SOUND_HEADER_WORDS, 0);
    header[2] = 0xFFFFFFFFu; // a count no header holds
    header.back() = 0x55;
    uint32_t mih[8], msh[7];
    Capture();
    // With a useless count in the header, the buffer's length is the only bound. Ids start at word
    // 6, so entry SOUND_HEADER_WORDS - 7 is the last word, where 0x55 was put, and the next entry
    // is refused.
    EXPECT_EQ(SOUND_GetMIHInfo(header.data(), mih, SOUND_HEADER_WORDS - 7), 0);
    EXPECT_EQ(mih[3], 0x55u);
    EXPECT_EQ(SOUND_GetMIHInfo(header.data(), mih, SOUND_HEADER_WORDS - 6), -1);
    EXPECT_EQ(SOUND_GetMIHFileID(SOUND_HEADER_WORDS - 6, header.data()), -1);
    // These entries take four words each after three leading words; a partial one at the end
    // doesn't count.
    const uint32_t entries = (SOUND_HEADER_WORDS - 3) / 4;
    EXPECT_EQ(SOUND_GetMSHInfo(header.data(), msh, entries - 1), 0);
    EXPECT_EQ(SOUND_GetMSHInfo(header.data(), msh, entries), -1);
    EXPECT_EQ(SOUND_PatchMSH(entries, 1, header.data(), 0), -1);
    EXPECT_NE(Release().find("Header file contains -1 sample data packets"), std::string::npos);
}

} // namespace
