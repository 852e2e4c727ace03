#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datfile.h"
#include "platform/api.h"
#include "platform/machine.h"
#include "fatal_trap.h"
#include "zodat.h"
#include "zofile_ps2.h"
#include "zofilepak.h"
#include "zomemfile.h"

namespace {

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t k = 0; k < n; k++)
        v[k] = uint8_t(seed + (k / 7) * 3);
    return v;
}

const std::vector<zotools::DatFile> &Files() {
    static const std::vector<zotools::DatFile> files = {
        {"DATA/LEVEL1/MAP.GSC", Bytes(5000, 1), true},
        {"DATA\\HERO.GHG", Bytes(3000, 2), false},
        {"ROOT.TXT", Bytes(100, 4), false},
    };
    return files;
}

void WriteHostFile(const std::string &name, const std::vector<uint8_t> &bytes) {
    zotest::WriteHostFile(name, std::string(bytes.begin(), bytes.end()));
}

class Archive : public testing::Test {
  protected:
    void SetUp() override {
        ZoDatFileInit();
        auto build = zotools::BuildDat(Files());
        ASSERT_TRUE(build.error.empty());
        bytes = build.bytes;
        WriteHostFile("TEST.DAT", bytes);
        dat = ZoDatOpen("test.dat", nullptr, nullptr);
        ASSERT_NE(dat, nullptr) << out.text();
        ZoDatSetCurrent(dat);
    }
    void TearDown() override {
        ZoDatSetCurrent(nullptr);
        if (dat)
            ZoDatClose(dat);
        ZoFileDirectSectorReads = 1;
    }
    zotest::ConsoleCapture out;
    std::vector<uint8_t> bytes;
    ZoDat *dat = nullptr;
};

TEST_F(Archive, FileOpenServesNamesFromTheCurrentArchive) {
    const ZoFileHandle h = ZoFileOpen("data/hero.ghg", ZOFILE_MODE_READ);
    ASSERT_EQ(h, ZODAT_HANDLE_BASE);
    EXPECT_NE(out.text().find("ZoDatFileOpen - opened data/hero.ghg"), std::string::npos);
    EXPECT_EQ(ZoFileOpen("ROOT.TXT", ZOFILE_MODE_READ), 0); // one open entry per archive
    EXPECT_EQ(ZoFileHandleSize(h), 3000);
    std::vector<uint8_t> got(4000);
    EXPECT_EQ(ZoFileRead(h, got.data(), 4000), 3000);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 3000, Files()[1].data.begin()));
    EXPECT_EQ(ZoFileSeek(h, 0, ZOFILE_SEEK_END), 3000);
    EXPECT_EQ(ZoFileRead(h, got.data(), 10), 0);
    EXPECT_EQ(ZoFileSeek(h, 10, ZOFILE_SEEK_SET), 10);
    EXPECT_EQ(ZoDatFilePos(h), 10);
    EXPECT_EQ(ZoFileSeek(h, -50, ZOFILE_SEEK_SET), 0); // never before the entry
    EXPECT_EQ(ZoFileSeek(h, 99999, ZOFILE_SEEK_SET), 3000);
    ZoFileSeek(h, 2990, ZOFILE_SEEK_SET);
    EXPECT_EQ(ZoFileRead(h, got.data(), 100), 10); // never into the next entry
    ZoFileClose(h);
    EXPECT_EQ(ZoFileOpen("ROOT.TXT", ZOFILE_MODE_READ), ZODAT_HANDLE_BASE);
    ZoFileClose(ZODAT_HANDLE_BASE);
    EXPECT_EQ(ZoFileOpen("MISSING.TXT", ZOFILE_MODE_READ), 0);
    EXPECT_NE(out.text().find("ZoDatFileOpen - File MISSING.TXT not found in datfile"),
              std::string::npos);
    EXPECT_EQ(ZoDatFileOpen(dat, "ROOT.TXT", ZOFILE_MODE_READ_NOWAIT), 0);
}

TEST_F(Archive, PackedEntryUnpacksInPlace) {
    const int s = 5000;
    const int entry = ZoDatFindFile(dat, "DATA/LEVEL1/MAP.GSC");
    ASSERT_TRUE(dat->entries[entry].flags & ZODAT_ENTRY_PACKED);
    std::vector<uint8_t> buffer(s + 256 + 16, 0xCC);
    EXPECT_EQ(ZoDatFileLoadBuffer(dat, "DATA/LEVEL1/MAP.GSC", buffer.data(), s + 255), 0);
    for (uint8_t b : buffer)
        ASSERT_EQ(b, 0xCC);
    // Too small to unpack into, though the packed bytes would fit: nothing is loaded.
    EXPECT_EQ(ZoFileLoadBuffer("DATA/LEVEL1/MAP.GSC", buffer.data(), s + 255), 0);
    for (uint8_t b : buffer)
        ASSERT_EQ(b, 0xCC);
    EXPECT_EQ(ZoFileSize("DATA/LEVEL1/MAP.GSC"), s);
    EXPECT_EQ(ZoFileLoadBuffer("DATA/LEVEL1/MAP.GSC", buffer.data(), s + 256), s);
    EXPECT_TRUE(std::equal(Files()[0].data.begin(), Files()[0].data.end(), buffer.begin()));
    EXPECT_NE(out.text().find("ZoDatFileLoadBuffer \"DATA/LEVEL1/MAP.GSC\" - Unpacking"),
              std::string::npos);
    EXPECT_EQ(buffer[s + 256], 0xCC);
    EXPECT_EQ(dat->openEntry, 0); // the load closed its entry
}

TEST_F(Archive, EntryZeroAndLocations) {
    // Entries are numbered depth first: DATA's HERO.GHG comes first.
    EXPECT_EQ(ZoDatFindFile(dat, "DATA/HERO.GHG"), 0);
    std::vector<uint8_t> buffer(3000);
    EXPECT_EQ(ZoDatFileLoadBuffer(dat, "DATA/HERO.GHG", buffer.data(), 3000), 3000);
    EXPECT_EQ(ZoDatFileLoadBuffer(dat, "DATA/HERO.GHG", buffer.data(), 2999), 0);
    int location = -1, size = -1;
    EXPECT_EQ(ZoDatGetFileLocation(dat, "DATA/HERO.GHG", &location, &size), 0);
    EXPECT_EQ(location, 2048);
    EXPECT_EQ(size, 3000);
    dat->firstSector = 100;
    EXPECT_EQ(ZoDatGetFileLocation(dat, "DATA/HERO.GHG", &location, nullptr), 0);
    EXPECT_EQ(location, 101);
    dat->firstSector = 0;
}

// A buffer the sector path cannot use falls back to the entry path.
TEST_F(Archive, SectorReadsFallBack) {
    dat->firstSector = 100;
    std::vector<uint8_t> buffer(3000);
    EXPECT_EQ(ZoDatFileLoadSectors(dat, "DATA/HERO.GHG", buffer.data(), 3000), -1);
    EXPECT_EQ(ZoDatFileLoadBuffer(dat, "DATA/HERO.GHG", buffer.data(), 3000), 3000);
    EXPECT_NE(
        out.text().find(
            "ZoDatFileLoadBuffer \"DATA/HERO.GHG\"- LSN Buffer Overrun - falling back to HFS"),
        std::string::npos);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), Files()[1].data.begin()));
    EXPECT_EQ(ZoDatFileLoadSectors(dat, "DATA/HERO.GHG", buffer.data(), 2047), 0);
    ZoFileDirectSectorReads = 0;
    EXPECT_EQ(ZoDatFileLoadSectors(dat, "DATA/HERO.GHG", buffer.data(), 3000), 0);
    dat->firstSector = 0;
}

// An entry off a sector boundary cannot be read by sector: a failed
// assertion; resumed, the entry path serves.
TEST_F(Archive, SectorReadOffABoundaryAsserts) {
    dat->firstSector = 100;
    ZoDatEntry &e = dat->entries[ZoDatFindFile(dat, "DATA/HERO.GHG")];
    e.offset += 1;
    std::vector<uint8_t> buffer(4096);
    {
        zotest::FatalTrap trap;
        EXPECT_EQ(ZoDatFileLoadSectors(dat, "DATA/HERO.GHG", buffer.data(), 4096), -1);
        EXPECT_EQ(trap.count(), 1);
    }
    EXPECT_NE(out.text().find("assert((offset & 2047) == 0) failed!"), std::string::npos);
    e.offset -= 1;
    dat->firstSector = 0;
}

TEST_F(Archive, OpenAtACursor) {
    alignas(16) static uint8_t pool[16384];
    uint8_t *cursor = pool;
    int space = 0;
    ZoDatSetCurrent(nullptr); // else the name is looked for in the current archive
    ZoDat *atCursor = ZoDatOpen("test.dat", &cursor, &space);
    ASSERT_NE(atCursor, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(atCursor), pool);
    EXPECT_EQ(cursor, pool + space);
    EXPECT_EQ(atCursor->owned, 0);
    EXPECT_STREQ(atCursor->path, "host0:TEST.DAT");
    EXPECT_EQ(atCursor->entryCount, 3);
    ZoDatClose(atCursor);
}

TEST_F(Archive, BadArchivesAreRefused) {
    ZoDatSetCurrent(nullptr);
    struct Case {
        const char *what;
        size_t at;
        int32_t value;
    };
    const int32_t dirOffset = [&] {
        int32_t v;
        std::memcpy(&v, bytes.data(), 4);
        return v;
    }();
    const Case cases[] = {
        {"directory past the file", 0, 1 << 20},
        {"directory size past the file", 4, 1 << 20},
        {"directory inside the header", 0, 4},
        {"entry past the file", size_t(dirOffset) + 8, 1 << 20},
        {"entry count too large", size_t(dirOffset) + 4, 1000},
    };
    for (const Case &c : cases) {
        auto bad = bytes;
        std::memcpy(&bad[c.at], &c.value, 4);
        WriteHostFile("BAD.DAT", bad);
        EXPECT_EQ(ZoDatOpen("bad.dat", nullptr, nullptr), nullptr) << c.what;
    }
    WriteHostFile("BAD.DAT", {1, 2, 3});
    EXPECT_EQ(ZoDatOpen("bad.dat", nullptr, nullptr), nullptr);
    EXPECT_EQ(ZoDatOpen("missing.dat", nullptr, nullptr), nullptr);
}

// A packed entry whose header disagrees with its directory entry is refused.
TEST_F(Archive, PackedHeaderMustMatchItsEntry) {
    ZoDatSetCurrent(nullptr);
    const int entry = ZoDatFindFile(dat, "DATA/LEVEL1/MAP.GSC");
    auto bad = bytes;
    const size_t at = size_t(dat->entries[entry].offset);
    bad[at + 7] ^= 1; // the unpacked size
    WriteHostFile("BAD.DAT", bad);
    ZoDat *d = ZoDatOpen("bad.dat", nullptr, nullptr);
    ASSERT_NE(d, nullptr);
    std::vector<uint8_t> buffer(6000, 0xCC);
    EXPECT_EQ(ZoDatFileLoadBuffer(d, "DATA/LEVEL1/MAP.GSC", buffer.data(), 6000), 0);
    EXPECT_NE(out.text().find("packed entry does not match its directory"), std::string::npos);
    ZoDatClose(d);
}

// The archive on the disc device, opened through its sector-reading path.
class ArchiveOnDisc : public testing::Test {
  protected:
    void SetUp() override { saved = ZoFileCurrentDevice; }
    void TearDown() override {
        if (dat)
            ZoDatClose(dat);
        ZoFileCurrentDevice = saved;
    }
    // Puts bytes on the disc as name and opens them as the archive.
    void Open(const char *name, const std::vector<uint8_t> &bytes) {
        std::filesystem::create_directories(m->cdvd.Root());
        {
            std::ofstream f(m->cdvd.Root() + "/" + name, std::ios::binary);
            f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        }
        m->cdvd.Insert();
        ZoFileInitDevicesPs2();
        ZoFileCurrentDevice = ZoFileFindDeviceByType(ZOFILE_DEVICE_CD, -1);
        ZoDatFileInit();
        dat = ZoDatOpen(name, nullptr, nullptr);
        ASSERT_NE(dat, nullptr) << out.text();
    }
    hw::Machine *m = hw::Current();
    ZoFileDevice *saved = nullptr;
    zotest::ConsoleCapture out;
    ZoDat *dat = nullptr;
};

// On the disc device the archive gets its first sector, and whole entries
// come by sector reads straight into the buffer.
TEST_F(ArchiveOnDisc, EntriesLoadBySector) {
    ASSERT_NO_FATAL_FAILURE(Open("tarnevox.dat", zotools::BuildDat(Files()).bytes));
    EXPECT_GT(dat->firstSector, 0);
    EXPECT_STREQ(dat->path, "cdrom0:\\TARNEVOX.DAT");

    alignas(64) static uint8_t buffer[8192 + 512];
    EXPECT_EQ(ZoDatFileLoadBuffer(dat, "DATA/HERO.GHG", buffer, 4096), 3000);
    EXPECT_NE(out.text().find("ZoDatFileLoadBuffer - LSN Reading file DATA/HERO.GHG (3000)"),
              std::string::npos);
    EXPECT_TRUE(std::equal(Files()[1].data.begin(), Files()[1].data.end(), buffer));

    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(ZoDatFileLoadBuffer(dat, "DATA/LEVEL1/MAP.GSC", buffer, sizeof buffer), 5000);
    EXPECT_NE(out.text().find("ZoDatFileLoadBuffer - LSN Reading Packed file DATA/LEVEL1/MAP.GSC"),
              std::string::npos);
    EXPECT_TRUE(std::equal(Files()[0].data.begin(), Files()[0].data.end(), buffer));

    // Too small for whole sectors, big enough for the entry: the entry path serves.
    EXPECT_EQ(ZoDatFileLoadBuffer(dat, "DATA/HERO.GHG", buffer, 3000), 3000);
    EXPECT_NE(out.text().find("LSN Buffer Overrun - falling back to HFS"), std::string::npos);
    EXPECT_TRUE(std::equal(Files()[1].data.begin(), Files()[1].data.end(), buffer));

    // A command left running on the drive is waited for, not taken as a refusal.
    uint8_t sector[2048];
    ASSERT_TRUE(m->cdvd.Read(uint32_t(dat->firstSector), 1, sector, hw::CdReadMode{255, 0, 0, 0}));
    ASSERT_TRUE(m->cdvd.Busy());
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(ZoDatFileLoadSectors(dat, "DATA/HERO.GHG", buffer, 4096), 3000);
    EXPECT_TRUE(std::equal(Files()[1].data.begin(), Files()[1].data.end(), buffer));

    int location = 0;
    ZoDatGetFileLocation(dat, "DATA/HERO.GHG", &location, nullptr);
    EXPECT_EQ(location, dat->firstSector + 1);
}

// A packed entry with no stored bytes has no header to look at: the sector
// path refuses it without reading past the buffer, which here ends at a page
// that cannot be read.
TEST_F(ArchiveOnDisc, PackedEntryWithoutBytesIsRefused) {
    auto bytes = zotools::BuildDat(Files()).bytes;
    int32_t dirOffset;
    std::memcpy(&dirOffset, bytes.data(), 4);
    const int32_t zero = 0;
    std::memcpy(&bytes[size_t(dirOffset) + 8 + 16 * 1 + 4], &zero, 4); // MAP.GSC's stored size
    ASSERT_NO_FATAL_FAILURE(Open("zerostor.dat", bytes));
    const int entry = ZoDatFindFile(dat, "DATA/LEVEL1/MAP.GSC");
    ASSERT_EQ(entry, 1);
    ASSERT_TRUE(dat->entries[entry].flags & ZODAT_ENTRY_PACKED);
    ASSERT_EQ(dat->entries[entry].storedSize, 0);

    const size_t page = 4096;
    auto *pages = static_cast<uint8_t *>(
        mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + 2 * page, page, PROT_NONE), 0);
    const int gap = 5312; // 5000 - 0 + 256, up to a multiple of 64
    uint8_t *buffer = pages + 2 * page - gap;
    EXPECT_EQ(ZoDatFileLoadSectors(dat, "DATA/LEVEL1/MAP.GSC", buffer, gap), 0);
    EXPECT_NE(out.text().find("packed entry does not match its directory"), std::string::npos);
    munmap(pages, 3 * page);
}

bool Reported(const std::string &text, const char *msg) {
    return text.find(std::string(" : ") + msg + "\n") != std::string::npos;
}

// A failed read or seek of the archive file is reported and tried again; the
// entry still arrives whole.
TEST_F(Archive, EntryLoadRetriesFailedReadsAndSeeks) {
    struct Case {
        int reads, seeks;
        const char *report;
    } cases[] = {
        {1, 0, "ZoDatFileLoadBuffer - recoverable read error, retrying"},
        {3, 0, "ZoDatFileLoadBuffer - recoverable read error, retrying"},
        {0, 2, "ZoDatFileOpen - recoverable seek error - retrying"},
    };
    hw::HostFileService &host = hw::Current()->hostfs;
    for (const Case &c : cases) {
        out.clear();
        host.FailSeeks(c.seeks);
        host.FailReads(c.reads);
        std::vector<uint8_t> got(200);
        EXPECT_EQ(ZoFileLoadBuffer("root.txt", got.data(), int(got.size())), 100);
        EXPECT_TRUE(std::equal(Files()[2].data.begin(), Files()[2].data.end(), got.begin()));
        EXPECT_TRUE(Reported(out.text(), c.report)) << c.report << "\n" << out.text();
    }
    host.FailSeeks(0);
    host.FailReads(0);
}

// The header and directory of an archive being opened are read again after a
// failure, from where they start; so is an entry of it. An archive opened
// without waiting is let finish each request.
TEST_F(Archive, OpenRetriesFailedReads) {
    ZoDatSetCurrent(nullptr); // the name is the host's, not the current archive's
    hw::HostFileService &host = hw::Current()->hostfs;
    for (int mode : {ZOFILE_MODE_READ, ZOFILE_MODE_READ_NOWAIT})
        for (int failures : {1, 2}) {
            out.clear();
            host.FailReads(failures);
            ZoDat *again = ZoDatOpenEx("test.dat", nullptr, nullptr, mode);
            ASSERT_NE(again, nullptr) << out.text();
            EXPECT_EQ(again->entryCount, dat->entryCount);
            EXPECT_EQ(ZoDatFindFile(again, "ROOT.TXT"), ZoDatFindFile(dat, "ROOT.TXT"));
            EXPECT_TRUE(Reported(out.text(), "ZoDatOpenEx - recoverable read error, retrying"));
            host.FailReads(failures);
            std::vector<uint8_t> got(100);
            EXPECT_EQ(ZoDatFileLoadBuffer(again, "ROOT.TXT", got.data(), 100), 100);
            EXPECT_EQ(got, Files()[2].data);
            EXPECT_TRUE(
                Reported(out.text(), "ZoDatFileLoadBuffer - recoverable read error, retrying"));
            ZoDatClose(again);
        }
    host.FailReads(0);
}

// A stand-in for the sound system's file service holding one archive.
struct SoundArchive {
    static inline int started = 1;
    static inline std::vector<uint8_t> bytes;
    static inline int pos = 0, opens = 0;
    static int Open(const char *) { return ++opens, pos = 0, ZOFILE_SOUND_DESCRIPTOR_FIRST; }
    static int Read(int, void *dst, int count) {
        const int n = std::min(count, int(bytes.size()) - pos);
        std::memcpy(dst, bytes.data() + pos, size_t(n));
        pos += n;
        return n;
    }
    static int Seek(int, int offset, int origin) {
        return pos = origin == ZOFILE_SEEK_CUR   ? pos + offset
                     : origin == ZOFILE_SEEK_END ? int(bytes.size()) - offset
                                                 : offset;
    }
    static int Size(int) { return int(bytes.size()); }
    static int Close(int) { return 0; }
};

// An archive opened through the console's file service before sound started
// is opened again through the sound system's on its next entry open, once:
// the handle of the first sound-service file (descriptor 17) is 18.
TEST_F(Archive, OpenedBeforeSoundIsReopenedThroughTheSoundServiceOnce) {
    ASSERT_EQ(ZoFileKindOf(dat->file), ZOFILE_KIND_NATIVE);
    SoundArchive::bytes = bytes;
    SoundArchive::opens = 0;
    const ZoFileSoundService service = {&SoundArchive::started, SoundArchive::Open,
                                        SoundArchive::Read,     SoundArchive::Seek,
                                        SoundArchive::Size,     SoundArchive::Close};
    ZoFileSetSoundService(&service);
    const char *warning =
        "Warning: dat file was opened before sound was initialised - recreating file handles";
    for (int round = 0; round < 2; round++) {
        out.clear();
        const ZoFileHandle h = ZoFileOpen("root.txt", ZOFILE_MODE_READ);
        ASSERT_NE(h, 0) << out.text();
        EXPECT_EQ(Reported(out.text(), warning), round == 0) << round;
        EXPECT_EQ(dat->file, ZOFILE_SOUND_DESCRIPTOR_FIRST + 1);
        EXPECT_EQ(ZoFileKindOf(dat->file), ZOFILE_KIND_SOUND);
        EXPECT_EQ(ZoDatGetCurrent(), dat);
        std::vector<uint8_t> got(100);
        EXPECT_EQ(ZoFileRead(h, got.data(), 100), 100);
        EXPECT_EQ(got, Files()[2].data);
        ZoFileClose(h);
    }
    EXPECT_EQ(SoundArchive::opens, 1);
    // Closed while the sound service still serves its file.
    ZoDatSetCurrent(nullptr);
    ZoDatClose(dat);
    dat = nullptr;
    ZoFileSetSoundService(nullptr);
}

// A stand-in sound service that opens only what the host has at the given path.
struct HostPathArchive {
    static inline int started = 1;
    static inline std::string path;
    static int Open(const char *p) {
        path = p;
        const int fd = hw::fio::Open(p, hw::kFioRead);
        if (fd < 0)
            return -1;
        hw::fio::Close(fd);
        return ZOFILE_SOUND_DESCRIPTOR_FIRST;
    }
    static int Read(int, void *, int) { return 0; }
    static int Seek(int, int, int) { return 0; }
    static int Size(int) { return 0; }
    static int Close(int) { return 0; }
};

// An archive under the host device's current folder is stored by its whole
// device path; reopened for the sound service it is the same file, not one
// under the current folder once more.
TEST_F(Archive, ReopenedUnderTheCurrentHostFolderIsTheSameFile) {
    char dir[128];
    ZoFileGetCurrentDir(dir);
    ZoFileSetCurrentDir("SUB");
    std::filesystem::create_directories(zotest::HostRoot() + "/SUB");
    WriteHostFile("SUB/TEST.DAT", bytes);
    ZoDatSetCurrent(nullptr);
    ZoDat *sub = ZoDatOpen("test.dat", nullptr, nullptr);
    ZoFileSetCurrentDir(dir);
    ASSERT_NE(sub, nullptr) << out.text();
    EXPECT_STREQ(sub->path, "host0:SUB\\TEST.DAT");
    ZoDatSetCurrent(sub);
    const ZoFileSoundService service = {&HostPathArchive::started, HostPathArchive::Open,
                                        HostPathArchive::Read,     HostPathArchive::Seek,
                                        HostPathArchive::Size,     HostPathArchive::Close};
    ZoFileSetSoundService(&service);
    ZoFileSetCurrentDir("SUB");
    const ZoFileHandle h = ZoFileOpen("root.txt", ZOFILE_MODE_READ);
    ZoFileSetCurrentDir(dir);
    EXPECT_EQ(HostPathArchive::path, "host0:\\SUB\\TEST.DAT");
    EXPECT_NE(h, 0) << out.text();
    EXPECT_EQ(ZoFileKindOf(sub->file), ZOFILE_KIND_SOUND);
    EXPECT_FALSE(Reported(out.text(), "cannot be reopened")) << out.text();
    if (h)
        ZoFileClose(h);
    ZoDatSetCurrent(nullptr);
    ZoDatClose(sub);
    ZoFileSetSoundService(nullptr);
    std::filesystem::remove_all(zotest::HostRoot() + "/SUB");
}

} // namespace
