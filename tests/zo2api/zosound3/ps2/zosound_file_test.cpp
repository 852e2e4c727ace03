// Device files read through the sound module itself (the platform's model):
// the 32 KB read-ahead, direct reads with their short tail, reads after a
// failed one, the end of the file and the handle table's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datfile.h"
#include "fatal_trap.h"
#include "sound_fixture.h"
#include "zodat.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zomemfile.h"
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

// A read into memory off the DMA unit goes in two parts; when the second
// fails, the whole read fails and the file stands where the read began, so
// the same read again, without a seek, brings the same bytes: through the
// file layer and through an archive entry, whose reads seek only when their
// own position differs from the archive file's.
TEST_F(SoundFiles, AFailedUnalignedReadLeavesTheFileWhereTheReadBegan) {
    std::vector<uint8_t> other(5000, 0x5A);
    const std::vector<uint8_t> entry(data.begin() + 1000, data.begin() + 61000);
    const zotools::DatBuild dat =
        zotools::BuildDat({{"Other.bin", other, false}, {"Big.bin", entry, false}});
    ASSERT_TRUE(dat.error.empty()) << dat.error;
    const fs::path archive = fs::path(hw::Current()->hostfs.Root()) / "FILES.DAT";
    std::ofstream(archive, std::ios::binary)
        .write(reinterpret_cast<const char *>(dat.bytes.data()), std::streamsize(dat.bytes.size()));
    ZoDat *zd = ZoDatOpen("host0:FILES.DAT", nullptr, nullptr);
    ASSERT_NE(zd, nullptr);
    struct Case {
        bool archived;
        int skip; // module reads that succeed first (1: the head arrives, the rest fails)
        int count;
    } cases[] = {{false, 0, 40000}, {false, 1, 40000}, {false, 0, 200},
                 {true, 0, 40000},  {true, 1, 40000},  {true, 0, 200}};
    hw::ReadFaults &faults = hw::Current()->hostfs.Faults();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.archived) + " " + std::to_string(c.skip) + " " +
                     std::to_string(c.count));
        const ZoFileHandle h = c.archived ? ZoDatFileOpen(zd, "Big.bin", ZOFILE_MODE_READ)
                                          : ZoFileOpen("host0:SNDFILE.BIN", ZOFILE_MODE_READ);
        ASSERT_NE(h, 0);
        if (!c.archived) {
            ASSERT_EQ(ZoFileSeek(h, 1000, ZOFILE_SEEK_SET), 1000);
        }
        faults.Aim(
            {c.archived ? "FILES.DAT" : "SNDFILE.BIN", -1, c.skip, 1, hw::ReadFaultKind::kFail});
        EXPECT_EQ(ZoFileRead(h, buffer + 1, c.count), -1);
        EXPECT_EQ(faults.Hits(), 1);
        faults.Clear();
        EXPECT_EQ(ZoFilePos(h), c.archived ? 0 : 1000);
        ASSERT_EQ(ZoFileRead(h, buffer + 1, c.count), c.count);
        EXPECT_EQ(std::memcmp(buffer + 1, &data[1000], size_t(c.count)), 0);
        ZoFileClose(h);
    }
    ZoDatClose(zd);
    fs::remove(archive);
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

// Any file reads the same after a read that failed once and was read again,
// of a configuration before it or of its own first bytes: shorter than, as
// long as and longer than the read-ahead, in small and large pieces into
// memory of any alignment, and as blocks walked by their headers.
TEST_F(SoundFiles, AnyFileReadsTheSameAfterARetriedRead) {
    struct Case {
        int size;
        const char *faulted; // the file whose first module read fails once
        hw::ReadFaultKind kind;
    };
    const Case cases[] = {
        {5000, "CONFIG.TXT", hw::ReadFaultKind::kFail},
        {5000, "SNDFILE.BIN", hw::ReadFaultKind::kFail},
        {32768, "CONFIG.TXT", hw::ReadFaultKind::kFail},
        {32768, "SNDFILE.BIN", hw::ReadFaultKind::kShort},
        {32769, "SNDFILE.BIN", hw::ReadFaultKind::kFail},
        {40000, "CONFIG.TXT", hw::ReadFaultKind::kShort},
        {100000, "CONFIG.TXT", hw::ReadFaultKind::kFail},
        {100000, "SNDFILE.BIN", hw::ReadFaultKind::kShort},
    };
    hw::Machine *m = hw::Current();
    const fs::path config = fs::path(m->hostfs.Root()) / "CONFIG.TXT";
    std::string text;
    for (int i = 0; i < 300; i++)
        text += "LINE " + std::to_string(i) + "\n";
    std::ofstream(config, std::ios::binary) << text;
    hw::ReadFaults &faults = m->hostfs.Faults();
    // The configuration, read whole with the file layer's retry.
    auto readConfig = [&] {
        std::vector<char> cfg(text.size() + 64);
        EXPECT_EQ(ZoFileLoadBuffer("host0:CONFIG.TXT", cfg.data(), int(cfg.size())),
                  int(text.size()));
        EXPECT_EQ(std::memcmp(cfg.data(), text.data(), text.size()), 0);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " " + c.faulted + " " + std::to_string(int(c.kind)));
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char *>(data.data()), c.size);
        faults.Aim({c.faulted, -1, 0, 1, c.kind});
        readConfig();
        const ZoFileHandle h = ZoFileOpen("host0:SNDFILE.BIN", ZOFILE_MODE_READ);
        ASSERT_NE(h, 0);
        ASSERT_EQ(ZoFileHandleSize(h), c.size);
        const int pieces[] = {8, 100, 4000, 8, 40000, 13, 65536};
        int at = 0;
        for (int k = 0; at < c.size; k++) {
            const int want = std::min(pieces[k % 7], c.size - at);
            uint8_t *to = buffer + (k % 3) * 8;
            const int n = ZoFileReadRetried(h, to, want, at, {"read failed %d", "seek failed %d"});
            ASSERT_EQ(n, want) << at;
            ASSERT_EQ(std::memcmp(to, &data[size_t(at)], size_t(n)), 0) << at;
            at += n;
        }
        EXPECT_EQ(ZoFileRead(h, buffer, 64), 0);
        ZoFileClose(h);
        EXPECT_EQ(faults.Hits(), 1);
        faults.Clear();
    }
    // Blocks of 10000 bytes (id, size, then the id repeated) past the
    // read-ahead, walked after a retried configuration read.
    std::vector<int32_t> blocks;
    for (int32_t id = 1; id <= 5; id++) {
        blocks.push_back(id);
        blocks.push_back(10000);
        blocks.insert(blocks.end(), 10000 / 4 - 2, id);
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(blocks.data()), std::streamsize(blocks.size() * 4));
    faults.Aim({"CONFIG.TXT", -1, 0, 1, hw::ReadFaultKind::kFail});
    readConfig();
    EXPECT_EQ(faults.Hits(), 1);
    faults.Clear();
    zotest::FatalTrap trap;
    const ZoFileHandle h = ZoFileOpen("host0:SNDFILE.BIN", ZOFILE_MODE_READ);
    ASSERT_NE(h, 0);
    for (int32_t id = 1; id <= 5; id++) {
        ASSERT_EQ(ZoFileBeginBlkRead(h, id), id);
        int32_t body[3] = {};
        ASSERT_EQ(ZoFileRead(h, body, sizeof body), int(sizeof body));
        EXPECT_EQ(body[0], id);
        EXPECT_EQ(body[2], id);
        ZoFileendBlockRead(h);
    }
    EXPECT_EQ(ZoFileBeginBlkRead(h, 0), 0); // the end
    ZoFileClose(h);
    EXPECT_EQ(trap.count(), 0);
    fs::remove(config);
}

} // namespace
