// Device files read through the sound module itself (the platform's model):
// the 32 KB read-ahead, direct reads with their short tail, the end of the
// file and the handle table's bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "fatal_trap.h"
#include "sound_fixture.h"
#include "zofile_ps2.h"
#include "zosound.h"
#include "zostream.h"
#include "zostreamfile.h"
#include "zo2api/zosound3/ps2/zosound_local.h"

namespace {

namespace fs = std::filesystem;

class SoundFiles : public soundtest::RealModule {
  protected:
    void SetUp() override {
        RealModule::SetUp();
        hw::Machine *m = hw::Current();
        data.resize(100000);
        for (size_t i = 0; i < data.size(); i++)
            data[i] = uint8_t(i * 13 + (i >> 9));
        file = fs::path(m->hostfs.Root()) / "SNDFILE.BIN";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
        ZoSoundSetDataBufferSize(0x32000);
        ASSERT_EQ(ZoSoundInitV(nullptr, 0, 4, 2, 300, 5, 0, 0), 1);
        buffer = static_cast<uint8_t *>(m->sysheap.AllocAligned(70016, 64));
        ASSERT_NE(buffer, nullptr);
    }
    void TearDown() override {
        hw::Machine *m = hw::Current();
        m->sysheap.Free(buffer);
        fs::remove(file);
        RealModule::TearDown();
    }
    int Open() { return ZoSoundFileOpen("host0:SNDFILE.BIN"); }
    bool Same(int at, int n) const {
        return std::memcmp(buffer, &data[size_t(at)], size_t(n)) == 0;
    }

    std::vector<uint8_t> data;
    fs::path file;
    uint8_t *buffer = nullptr;
};

TEST_F(SoundFiles, SmallReadsComeFromTheReadAhead) {
    EXPECT_TRUE(ZoFileSoundRunning());
    const int h = Open();
    ASSERT_GE(h, 17);
    ASSERT_LE(h, 32);
    EXPECT_EQ(ZoSoundFileSize(h), 100000);
    ASSERT_EQ(ZoSoundFileRead(h, buffer, 100), 100);
    EXPECT_TRUE(Same(0, 100));
    EXPECT_EQ(zoSoundFile.cacheStart, 0);
    EXPECT_EQ(zoSoundFile.cacheEnd, 32768);
    const int before = zoSoundFile.requestId;
    for (int i = 1; i <= 326; i++) { // the last of them at 32600
        ASSERT_EQ(ZoSoundFileRead(h, buffer, 100), 100);
        ASSERT_TRUE(Same(100 * i, 100)) << i;
    }
    EXPECT_EQ(zoSoundFile.requestId, before); // no request to the module
    ASSERT_EQ(ZoSoundFileRead(h, buffer, 100), 100);
    EXPECT_TRUE(Same(32700, 100));
    EXPECT_EQ(zoSoundFile.cacheStart, 32700);
    EXPECT_EQ(ZoSoundFileClose(h), 1);
}

TEST_F(SoundFiles, LargeReadsGoStraightInAndTheTailThroughTheCache) {
    const int h = Open();
    ASSERT_GE(h, 17);
    ASSERT_EQ(ZoSoundFileRead(h, buffer, 65536), 65536);
    EXPECT_TRUE(Same(0, 65536));
    EXPECT_NE(zoSoundFile.cacheOwner, h); // straight in
    ASSERT_EQ(ZoSoundFileSeek(h, 0, 0), 0);
    ASSERT_EQ(ZoSoundFileRead(h, buffer, 65540), 65540);
    EXPECT_TRUE(Same(0, 65540));
    EXPECT_EQ(zoSoundFile.cacheOwner, h);
    EXPECT_EQ(zoSoundFile.cacheStart, 65536);
    EXPECT_EQ(zoSoundFile.cacheEnd, 65540);
    // The rest of the file, then the end.
    ASSERT_EQ(ZoSoundFileRead(h, buffer, 65536), 100000 - 65540);
    EXPECT_TRUE(Same(65540, 100000 - 65540));
    EXPECT_EQ(ZoSoundFileRead(h, buffer, 64), 0);
    EXPECT_EQ(ZoSoundFileSeek(h, 10, 2), 99990);
    EXPECT_EQ(ZoSoundFileSeek(h, 20, 1), 100010);
    EXPECT_EQ(ZoSoundFileRead(h, buffer, 64), 0); // beyond the size
    EXPECT_EQ(ZoSoundFileSeek(h, 0, 1), 100010);
    EXPECT_EQ(ZoSoundFileSeek(h, 200000, 2), -100000);
    EXPECT_EQ(ZoSoundFileRead(h, buffer, 64), 0); // before the start: nothing read
    ZoSoundFileClose(h);
}

// A read the module could not make whole is a failed read: nothing of it
// counts, and the same read again brings the file's bytes.
TEST_F(SoundFiles, AFailedOrShortReadIsReportedAndCanBeReadAgain) {
    struct Case {
        hw::ReadFaultKind kind;
        int at, count; // read
        int skip;      // module reads that succeed first (1: the short tail fails)
    } cases[] = {
        {hw::ReadFaultKind::kFail, 0, 100, 0},     {hw::ReadFaultKind::kShort, 0, 100, 0},
        {hw::ReadFaultKind::kFail, 0, 65536, 0},   {hw::ReadFaultKind::kShort, 0, 65536, 0},
        {hw::ReadFaultKind::kFail, 64, 65540, 0},  {hw::ReadFaultKind::kFail, 64, 65540, 1},
        {hw::ReadFaultKind::kShort, 128, 40000, 0}};
    hw::ReadFaults &faults = hw::Current()->hostfs.Faults();
    for (const Case &c : cases) {
        const int h = Open();
        ASSERT_GE(h, 17);
        ASSERT_EQ(ZoSoundFileSeek(h, c.at, 0), c.at);
        faults.Aim({"SNDFILE.BIN", -1, c.skip, 1, c.kind});
        EXPECT_EQ(ZoSoundFileRead(h, buffer, c.count), -1) << c.count;
        EXPECT_EQ(faults.Hits(), 1);
        EXPECT_EQ(ZoSoundFileSeek(h, 0, 1), c.at); // the position stays
        ASSERT_EQ(ZoSoundFileRead(h, buffer, c.count), c.count);
        EXPECT_TRUE(Same(c.at, c.count)) << c.count;
        faults.Clear();
        ZoSoundFileClose(h);
    }
}

// An unaligned read goes in two parts; a failing second part fails it all.
TEST_F(SoundFiles, AnUnalignedReadWhoseRestFailsFails) {
    hw::ReadFaults &faults = hw::Current()->hostfs.Faults();
    const int h = Open();
    ASSERT_GE(h, 17);
    faults.Aim({"SNDFILE.BIN", -1, 1, 1, hw::ReadFaultKind::kFail});
    EXPECT_EQ(ZoFileReadPs2(h, buffer + 1, 40000), -1);
    EXPECT_EQ(faults.Hits(), 1);
    faults.Clear();
    ZoSoundFileSeek(h, 0, 0);
    ASSERT_EQ(ZoFileReadPs2(h, buffer + 1, 40000), 40000);
    EXPECT_EQ(std::memcmp(buffer + 1, data.data(), 40000), 0);
    ZoSoundFileClose(h);
}

TEST_F(SoundFiles, MissingFilesClosedHandlesAndTheSeventeenthOpen) {
    EXPECT_EQ(ZoSoundFileOpen("host0:NOSUCH.BIN"), -1);
    zotest::FatalTrap trap;
    EXPECT_EQ(ZoSoundFileRead(5, buffer, 64), 0); // outside the table
    EXPECT_EQ(ZoSoundFileRead(40, buffer, 64), 0);
    EXPECT_EQ(ZoSoundFileSize(17), 0);
    EXPECT_EQ(trap.count(), 3);
    int handles[16];
    for (int &h : handles)
        ASSERT_GE(h = Open(), 17);
    EXPECT_EQ(ZoSoundFileRead(handles[3], buffer + 1, 64), 0); // unaligned
    EXPECT_EQ(trap.count(), 4);
    EXPECT_EQ(Open(), -1);
    EXPECT_EQ(trap.count(), 5);
    for (int h : handles)
        ZoSoundFileClose(h);
    EXPECT_EQ(ZoSoundFileClose(handles[0]), 1);
    EXPECT_EQ(trap.count(), 6);
}

TEST_F(SoundFiles, StreamFilesReadThroughTheDataStreamAndRestartAtTheEnd) {
    // 40000 bytes through a 64 KB double buffer, 16 KB at a time.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data.data()), 40000);
    uint8_t *ring = static_cast<uint8_t *>(hw::Current()->sysheap.AllocAligned(65536, 64));
    ASSERT_NE(ring, nullptr);
    const int h = StreamOpen("host0:SNDFILE.BIN", ring, 65536);
    ASSERT_EQ(h, STREAMFILE_HANDLE + 1);           // the records are tried after the last one taken
    EXPECT_EQ(StreamRead(h, buffer, 16384, 0), 0); // half 0 has not arrived yet
    EXPECT_NE(StreamWaitRead(h, 0), 0);
    EXPECT_EQ(StreamWaitRead(h, 1), 0);
    ASSERT_EQ(StreamRead(h, buffer, 16384, 1), 16384);
    EXPECT_TRUE(Same(0, 16384));
    ASSERT_EQ(StreamRead(h, buffer, 16384, 1), 16384);
    EXPECT_TRUE(Same(16384, 16384));
    ASSERT_EQ(StreamRead(h, buffer, 16384, 1), 40000 - 32768);
    EXPECT_TRUE(Same(32768, 40000 - 32768));
    std::memset(buffer, 0xAA, 16384);
    ASSERT_EQ(StreamRead(h, buffer, 16384, 1), 16384); // the end: zeros from now on
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[16383], 0);
    StreamClearEndFlag(h);
    ASSERT_EQ(StreamRead(h, buffer, 16384, 1), 16384); // from the start again
    EXPECT_TRUE(Same(0, 16384));
    StreamClose(h);
    EXPECT_EQ(StreamOpen("host0:NOSUCH.BIN", ring, 65536), 0);
    hw::Current()->sysheap.Free(ring);
}

TEST_F(SoundFiles, TheMemoryMapCoversSoundMemoryOnceAskedFor) {
    ZoSoundMapBlock blocks[64];
    ZoSoundUpdate();
    EXPECT_EQ(ZoSoundReadMemoryMap(SOUND_GetStatusBuffer(), SOUND_GetMapOffset(), blocks, 64), 0);
    ZoSoundDrawMemoryMap(); // the offset unknown: only asks
    ZoSoundUpdateV(8, 0);
    const int n = ZoSoundReadMemoryMap(SOUND_GetStatusBuffer(), SOUND_GetMapOffset(), blocks, 64);
    ASSERT_GE(n, 3);
    EXPECT_EQ(blocks[0].used, 1); // the processor's own area, rounded up to 128 bytes
    EXPECT_EQ(blocks[0].size, (0x5010 + 127) / 128 * 128);
    EXPECT_EQ(blocks[n - 1].used, 0);
    int total = 0, used = 0;
    for (int k = 0; k < n; k++) {
        total += blocks[k].size;
        used += blocks[k].used ? blocks[k].size : 0;
    }
    EXPECT_NEAR(total, 0x200000, 128 * n);
    EXPECT_GE(used, 0x5010 + 4 * 0x8000); // and the four music voices' buffers
    // Offsets outside a block read nothing.
    EXPECT_EQ(ZoSoundReadMemoryMap(SOUND_GetStatusBuffer(), SOUND_STATUS_WORDS, blocks, 64), 0);
    EXPECT_EQ(ZoSoundReadMemoryMap(SOUND_GetStatusBuffer(), -3, blocks, 64), 0);
}

} // namespace
