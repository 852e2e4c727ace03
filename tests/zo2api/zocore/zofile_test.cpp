/*
 * Drives the file layer against a simulated host folder, disc and sound service, and checks
 * returned values, bytes and console text. The fixture starts each of its tests with a rebuilt
 * device table and the host device current, so a name without a device prefix resolves under the
 * host root. Tests put real files there, open them through the layer by names of another case or
 * slash style, and compare what comes back. Faults are injected through hw::Current() and modes
 * are set in globals such as ZoFileBufferedReads; both outlive a test, so teardown resets them.
 * FatalTrap counts fatal reports and ConsoleCapture collects the text, and both must exist before
 * the call they observe.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zomem.h"

namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, since an ofstream does not create them. Binary mode keeps the
// bytes as given, and the unnamed stream is closed at the end of its statement, so a test can open
// the file right after the call. An existing file is replaced, which the cache test relies on.
void WriteHostFile(const std::string &rel, const std::string &bytes) {
    fs::path p = fs::path(zotest::HostRoot()) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A text of n bytes whose every byte tells its offset and its file.
std::string Pattern(int n, char tag) {
    std::string s(static_cast<size_t>(n), 0);
    // The i % 7 part shows a read that is off by a few bytes, and the second part steps by 8 every
    // 1024 bytes to show a wrong block. For tag 'a' and offset 1030 it gives 'a' + 1 + 8 = 'j'.
    for (int i = 0; i < n; i++)
        s[i] = static_cast<char>(tag + (i % 7) + ((i / 1024) << 3));
    return s;
}

// Every test runs on a fresh device table with the host device current.
class ZoFile : public testing::Test {
  protected:
    // The pointer is saved before the table is rebuilt. Slot 0 is the host device, as
    // DeviceTableLookups confirms, and it is made current before the folder is cleared so that
    // relative names start at the host root.
    void SetUp() override {
        saved_ = ZoFileCurrentDevice;
        ZoFileInitDevicesPs2();
        ZoFileCurrentDevice = &ZoFileDevices[0];
        ZoFileSetCurrentDir("");
    }
    // Runs also after an ASSERT has left a test early, so the shared switches are reset here
    // rather than at the end of the tests. A test that changes other globals, such as
    // ZoFileWatchAddress, or that uses Faults(), has to undo that itself.
    void TearDown() override {
        ZoFileCurrentDevice = saved_;
        ZoFileBufferedReads = 0;
        ZoFileKeepCase = 0;
        ZoErrorStatus = 0;
        // Injected failures that a test did not use up would otherwise hit the first reads or
        // seeks of the next test.
        hw::Current()->hostfs.FailReads(0);
        hw::Current()->hostfs.FailSeeks(0);
        ZoFileSetSoundService(nullptr); // also when a test stopped early
    }
    // Gives a failed build a text that cannot be mistaken for a path, so one string comparison
    // covers both the result and the return value.
    static std::string Build(const char *name) {
        char out[256] = "untouched";
        return ZoFileBuildPath(out, name, sizeof out) ? out : "<failed>";
    }
    // The device that was current before the test; TearDown puts it back.
    ZoFileDevice *saved_ = nullptr;
};

TEST_F(ZoFile, BuildsDevicePaths) {
    // The current folder goes in front of a relative name, but a name that starts with a slash
    // after its device ignores it: "base" with host0:\abs/x gives host0:\ABS\X. Host and disc
    // paths come out with backslashes and card paths with forward slashes, and a disc path gains a
    // leading backslash when the name has none.
    struct Case {
        const char *currentDir, *name, *path;
    } cases[] = {
        {"", "HOST0:dir/file", "host0:DIR\\FILE"},
        {"base", "HOST0:dir/file", "host0:BASE\\DIR\\FILE"},
        {"base", "host0:\\abs/x", "host0:\\ABS\\X"},
        {"", "host0:a\\b\\..\\d", "host0:A\\D"},
        {"", "host0:B\\..\\X", "host0:X"},
        {"sub/", "x.txt", "host0:SUB\\X.TXT"},
        {"", "abcdefgh:x", "host0:ABCDEFGH:X"}, // ':' at index 8: no device
        {"", "cdrom0:\\data\\f.bin", "cdrom0:\\DATA\\F.BIN"},
        {"", "CDROM0:data/f.bin", "cdrom0:\\DATA\\F.BIN"},
        {"", "mc00:save\\game", "mc00:SAVE/GAME"},
        {"", "mc10:save/game", "mc00:MC10:SAVE/GAME"}, // "mc" picks the first card device
    };
    for (const Case &c : cases) {
        ZoFileSetCurrentDir(c.currentDir);
        ZoFileDevice *d = ZoFileFindDevice(c.name);
        // A null result means that the name has no known device prefix. The current device then
        // builds the path and treats the whole name as relative, which is how abcdefgh:x ends up
        // as host0:ABCDEFGH:X.
        if (!d)
            d = ZoFileCurrentDevice;
        char out[256] = "";
        ASSERT_TRUE(d->buildPath(d, out, c.name, sizeof out)) << c.name;
        EXPECT_STREQ(out, c.path) << c.name;
    }
    // With the case kept, slashes are still converted. The folder is cleared again so that the
    // result does not depend on the last row of the table.
    ZoFileKeepCase = 1;
    ZoFileSetCurrentDir("");
    EXPECT_EQ(Build("host0:Dir/File"), "host0:Dir\\File");
}

TEST_F(ZoFile, PathThatDoesNotFitLeavesTheOutTextAlone) {
    std::string longName(300, 'a');
    // The filler shows whether a refused build wrote anything. The length has to be known before
    // the first byte goes out, as a builder that noticed the lack of room while copying would
    // leave part of a path here.
    char out[256] = "untouched";
    EXPECT_FALSE(ZoFileBuildPath(out, longName.c_str(), sizeof out));
    EXPECT_STREQ(out, "untouched");
    EXPECT_FALSE(ZoFileBuildPath(out, "abc", 9)); // "host0:ABC" needs 10
    EXPECT_STREQ(out, "untouched");
}

TEST_F(ZoFile, ResolvesDotsAndStopsOnALeadingOne) {
    // Folder and parent pairs are taken out inside the given buffer. In A\B\C\..\..\X the first
    // parent step removes C and the second removes B, leaving A\X. The two dots count only as a
    // whole component, so ..X stays as an ordinary name.
    struct Case {
        const char *in, *out;
    } cases[] = {{"A\\B\\..\\X", "A\\X"},
                 {"A\\B\\C\\..\\..\\X", "A\\X"},
                 {"\\A\\..\\X", "\\X"},
                 {"A\\..X\\Y", "A\\..X\\Y"}};
    for (const Case &c : cases) {
        char path[64];
        std::strcpy(path, c.in);
        ZoFileResolveDots(nullptr, path);
        EXPECT_STREQ(path, c.out) << c.in;
    }
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    // Here the parent step has no folder before it to remove. That is one fatal report; the text
    // left in path is not checked, so callers have no promise about it.
    char path[] = "\\..\\X";
    ZoFileResolveDots(nullptr, path);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("\\..\\ without prior \\"), std::string::npos);
}

TEST_F(ZoFile, DirectorySettings) {
    char dir[128];
    // A folder name without a final separator gets a backslash, while one that ends in either kind
    // of slash is stored as it is. The stored text keeps its case; upper case and the device's own
    // separators appear when ZoFileGetCurrentPath builds the full path.
    ZoFileSetCurrentDir("levels");
    ZoFileGetCurrentDir(dir);
    EXPECT_STREQ(dir, "levels\\");
    ZoFileSetCurrentDir("levels/");
    ZoFileGetCurrentDir(dir);
    EXPECT_STREQ(dir, "levels/");
    ZoFileGetCurrentPath(dir);
    EXPECT_STREQ(dir, "host0:LEVELS\\");
    ZoFileSetCurrentDir("");
    ZoFileGetCurrentDir(dir);
    EXPECT_STREQ(dir, "");
    // An empty system folder selects the default name, unlike the current folder above, where
    // empty stays empty.
    ZoFileSetSystemDir("");
    EXPECT_STREQ(ZoFileCurrentDevice->systemDir, "SYS300\\");
    ZoFileSetAltDir("alt");
    ZoFileGetAltPath(dir);
    EXPECT_STREQ(dir, "host0:ALT\\");
    ZoFileSetAltDir("");
}

TEST_F(ZoFile, NameParts) {
    char out[64];
    // The result is the length of the joined text: one letter, the added backslash and five more
    // letters make 7. A folder that already ends in a backslash gets no second one.
    EXPECT_EQ(ZoFileJoinPath(out, "A", "b.txt"), 7);
    EXPECT_STREQ(out, "A\\b.txt");
    ZoFileJoinPath(out, "A\\", "b");
    EXPECT_STREQ(out, "A\\b");
    ZoFileGetDirPart(out, "A\\B\\c.txt");
    EXPECT_STREQ(out, "A\\B\\");
    ZoFileGetDirPart(out, "c.txt");
    EXPECT_STREQ(out, "");
    EXPECT_EQ(ZoFileGetNamePart(out, "A\\B\\c.txt"), 5);
    EXPECT_STREQ(out, "c.txt");
    // Only the last extension is cut, so c.tar.gz becomes c.tar. A name without a dot comes back
    // whole.
    ZoFileGetBaseName(out, "A\\B\\c.tar.gz");
    EXPECT_STREQ(out, "c.tar");
    ZoFileGetBaseName(out, "A\\noext");
    EXPECT_STREQ(out, "noext");
    EXPECT_EQ(ZoFileGetExtension(out, "A\\c.txt"), 3);
    EXPECT_STREQ(out, "txt");
}

TEST_F(ZoFile, DeviceTableLookups) {
    EXPECT_EQ(ZoFileDeviceCount, 8);
    EXPECT_EQ(ZoFileFindDevice("HOST0:x"), &ZoFileDevices[0]);
    EXPECT_EQ(ZoFileFindDevice("cdrom0:x")->type, ZOFILE_DEVICE_CD);
    // Both a colon too far into the name and a well-placed but unknown prefix give null. It is
    // left to the caller to fall back to the current device.
    EXPECT_EQ(ZoFileFindDevice("abcdefgh:x"), nullptr);
    EXPECT_EQ(ZoFileFindDevice("nodev:x"), nullptr);
    // Negative types are requests rather than device kinds: -3 gives the current device whatever
    // its kind, and -1 finds a CD device.
    EXPECT_EQ(ZoFileFindDeviceByType(-3, 0), ZoFileCurrentDevice);
    EXPECT_EQ(ZoFileFindDeviceByType(-1, -1)->type, ZOFILE_DEVICE_CD);
    ZoFileDevice *mc11 = ZoFileFindDeviceByType(ZOFILE_DEVICE_MC, 1 + 2 * 1);
    ASSERT_NE(mc11, nullptr);
    EXPECT_STREQ(mc11->name, "mc11:");
    EXPECT_STREQ(mc11->description, "Memory card port 1 slot 1");
    zotest::FatalTrap trap;
    // Fills the remaining slots so that the next add is exactly one too many. That add must report
    // once and return null. The extra entries do not reach the next test, because SetUp builds the
    // table again.
    for (int i = ZoFileDeviceCount; i < ZOFILE_MAXDEVICES; i++)
        ASSERT_NE(ZoFileAddDevice(&ZoFileHostDevice), nullptr);
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoFileAddDevice(&ZoFileHostDevice), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("Too Many Devices - increase ZOFILE_MAXDEVICES"), std::string::npos);
}

TEST_F(ZoFile, NativeFileOpenReadSeekClose) {
    WriteHostFile("Dir/Native.bin", "0123456789");
    ZoFileHandle h = ZoFileOpen("dir/native.bin", ZOFILE_MODE_READ);
    ASSERT_GE(h, 1);
    ASSERT_LE(h, 1023);
    EXPECT_EQ(ZoFileHandleSize(h), 10);
    char buf[8] = {};
    EXPECT_EQ(ZoFileRead(h, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(ZoFilePos(h), 4);
    // From offset 8 of 10, a request for 8 bytes delivers 2. A short count at the end is a normal
    // result, and the end of file shows after it.
    EXPECT_EQ(ZoFileSeek(h, 8, ZOFILE_SEEK_SET), 8);
    EXPECT_EQ(ZoFileRead(h, buf, 8), 2);
    EXPECT_TRUE(ZoFileEof(h));
    EXPECT_EQ(ZoFileIsBusy(h), 0);
    ZoFileClose(h);
    EXPECT_EQ(ZoFileRead(h, buf, 1), -1); // closed
    // These calls take names rather than handles and ignore the case of the file on the host. A
    // missing file gives -1, so it can be told from an empty one.
    EXPECT_EQ(ZoFileSize("dir/native.bin"), 10);
    EXPECT_TRUE(ZoFileExists("DIR\\NATIVE.BIN"));
    EXPECT_EQ(ZoFileSize("dir/missing.bin"), -1);
    EXPECT_EQ(ZoFileSize(""), -1);
}

TEST_F(ZoFile, NoWaitModeAndDescriptorLimit) {
    WriteHostFile("nowait.bin", "abc");
    ZoFileHandle h = ZoFileOpen("nowait.bin", ZOFILE_MODE_READ_NOWAIT);
    ASSERT_NE(h, 0);
    EXPECT_EQ(ZoFileHandleSize(h), 3);
    EXPECT_EQ(ZoFileIsBusy(h), 0);
    // This handle has to be closed before the loop, which needs all kMaxFiles descriptors for
    // itself.
    ZoFileClose(h);
    std::vector<ZoFileHandle> open;
    for (int i = 0; i < hw::HostFileService::kMaxFiles; i++) {
        open.push_back(ZoFileOpen("nowait.bin", ZOFILE_MODE_READ));
        ASSERT_NE(open.back(), 0);
    }
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    // One open beyond the limit yields handle 0 and a single fatal report. The handles opened
    // before it stay valid and are closed below.
    EXPECT_EQ(ZoFileOpen("nowait.bin", ZOFILE_MODE_READ), 0);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("To many SCE files open"), std::string::npos);
    for (ZoFileHandle x : open)
        ZoFileClose(x);
}

// A stand-in for the sound system's file service: one file, reads only into
// 64-byte aligned memory.
struct SoundFiles {
    // The layer receives the address of this flag, not its value, so a test can start or stop
    // sound without installing the service again.
    static inline int started = 1;
    static inline std::string bytes;
    static inline int pos = 0, misaligned = 0;
    // Rewinds the one file and returns descriptor 17. The layer's handle is the descriptor plus
    // one, which is why the test expects 18.
    static int Open(const char *) { return pos = 0, 17; }
    static int Read(int, void *dst, int count) {
        // A misaligned destination is refused and counted, so a direct read into such memory fails
        // the test twice: by its result and by the counter.
        if (reinterpret_cast<uintptr_t>(dst) % 64)
            return ++misaligned, -1;
        int n = std::min(count, static_cast<int>(bytes.size()) - pos);
        std::memcpy(dst, bytes.data() + pos, static_cast<size_t>(n));
        pos += n;
        return n;
    }
    // Origin 2 counts back from the end: with 300 bytes, offset 10 gives position 290. This is the
    // same direction as ZOFILE_SEEK_END in BufferedReadsMatchTheFile.
    static int Seek(int, int offset, int origin) {
        return pos = origin == 1   ? pos + offset
                     : origin == 2 ? static_cast<int>(bytes.size()) - offset
                                   : offset;
    }
    static int Size(int) { return static_cast<int>(bytes.size()); }
    static int Close(int) { return 1; }
};

TEST_F(ZoFile, ReadsGoToTheSoundServiceOnceSoundRuns) {
    SoundFiles::started = 1;
    SoundFiles::bytes = Pattern(300, 's');
    const ZoFileSoundService service = {&SoundFiles::started, SoundFiles::Open, SoundFiles::Read,
                                        SoundFiles::Seek,     SoundFiles::Size, SoundFiles::Close};
    ZoFileSetSoundService(&service);
    ZoFileHandle h = ZoFileOpen("anything.bin", ZOFILE_MODE_READ);
    EXPECT_EQ(h, 18);
    EXPECT_EQ(ZoFileHandleSize(h), 300);
    alignas(64) char buf[320];
    // buf is aligned, so buf + 5 lies 59 bytes before the next 64-byte boundary. The layer has to
    // bring the bytes in through aligned memory and copy them, without losing or repeating any
    // where the pieces meet.
    EXPECT_EQ(ZoFileRead(h, buf + 5, 200), 200); // an unaligned head through the bounce buffer
    EXPECT_EQ(std::string(buf + 5, 200), SoundFiles::bytes.substr(0, 200));
    EXPECT_EQ(SoundFiles::misaligned, 0);
    {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture out;
        // The service has no write function, so a write on its handle is a fatal report and moves
        // nothing. The block ends the trap before the opens below.
        EXPECT_EQ(ZoFileWrite(h, buf, 1), 0);
        EXPECT_EQ(trap.count(), 1);
        EXPECT_NE(out.text().find("Cannot write to a ZOSOUND file"), std::string::npos);
    }
    ZoFileClose(h);
    ZoFileHandle w = ZoFileOpen("written.bin", ZOFILE_MODE_WRITE); // writes stay on the console
    EXPECT_GE(w, 1);
    EXPECT_LE(w, 16);
    ZoFileClose(w);
    // Clearing the flag is enough to send the next read open back to the native service, even
    // though the sound service is still installed.
    SoundFiles::started = 0;
    h = ZoFileOpen("written.bin", ZOFILE_MODE_READ); // sound not running
    EXPECT_LE(h, 16);
    ZoFileClose(h);
    ZoFileSetSoundService(nullptr);
}

// Memory and archive handles go to their own layers; a handle with no open
// file there moves nothing.
TEST_F(ZoFile, MemoryAndArchiveRangesHoldNoFiles) {
    for (ZoFileHandle h : {ZOFILE_HANDLE_MEMORY, ZOFILE_HANDLE_ARCHIVE + 5}) {
        char buf[4];
        EXPECT_EQ(ZoFileRead(h, buf, 4), 0);
        EXPECT_EQ(ZoFileWrite(h, buf, 4), 0);
        EXPECT_EQ(ZoFileSeek(h, 0, ZOFILE_SEEK_SET), 0);
        EXPECT_EQ(ZoFileHandleSize(h), 0);
        ZoFileClose(h);
    }
}

// Each range's first and last handle, and the native descriptors each file
// service hands out.
TEST(ZoFileKind, HandleRangesGiveKindAndIndex) {
    // For native and sound handles the index is the handle minus one, as 0 is kept for "no file":
    // handle 18 is sound descriptor 17. The other ranges count from their own start, so 2047 is
    // memory slot 1023 and 2048 is archive slot 0. Numbers outside every range, such as 34 to
    // 1023, have kind none and index 0.
    struct Case {
        ZoFileHandle handle;
        ZoFileKind kind;
        int index;
    } cases[] = {
        {-5, ZOFILE_KIND_NONE, 0},         {0, ZOFILE_KIND_NONE, 0},
        {1, ZOFILE_KIND_NATIVE, 0},        {16, ZOFILE_KIND_NATIVE, 15},
        {17, ZOFILE_KIND_NATIVE, 16},      {18, ZOFILE_KIND_SOUND, 17},
        {33, ZOFILE_KIND_SOUND, 32},       {34, ZOFILE_KIND_NONE, 0},
        {1023, ZOFILE_KIND_NONE, 0},       {1024, ZOFILE_KIND_MEMORY, 0},
        {2047, ZOFILE_KIND_MEMORY, 1023},  {2048, ZOFILE_KIND_ARCHIVE, 0},
        {4095, ZOFILE_KIND_ARCHIVE, 2047}, {4096, ZOFILE_KIND_CARD, 0},
        {4099, ZOFILE_KIND_CARD, 3},
    };
    for (const Case &c : cases) {
        const ZoFileTarget t = ZoFileTargetOf(c.handle);
        EXPECT_EQ(t.kind, c.kind) << c.handle;
        EXPECT_EQ(t.index, c.index) << c.handle;
        // The short form has to agree with the full lookup, since either may be used to choose a
        // layer.
        EXPECT_EQ(ZoFileKindOf(c.handle), c.kind) << c.handle;
    }
}

// A handle of no open file, in any range, moves nothing: one just closed,
// descriptor 16 that no service hands out, and slots past every table.
TEST_F(ZoFile, ClosedHandlesMoveNothing) {
    WriteHostFile("closed.bin", "abc");
    const ZoFileHandle closed = ZoFileOpen("closed.bin", ZOFILE_MODE_READ);
    ASSERT_NE(closed, 0);
    ZoFileClose(closed);
    for (ZoFileHandle h :
         {0, closed, 17, 34, 1023, ZOFILE_HANDLE_MEMORY + 500, ZOFILE_HANDLE_ARCHIVE + 500}) {
        char buf[4] = {};
        // Reads and seeks are checked with "at most 0" because the ranges differ: a closed native
        // handle reads as -1, a memory or archive slot without a file as 0. Code that tests for
        // success should therefore compare with greater than 0.
        EXPECT_LE(ZoFileRead(h, buf, 4), 0) << h;
        EXPECT_EQ(ZoFileWrite(h, buf, 4), 0) << h;
        EXPECT_LE(ZoFileSeek(h, 0, ZOFILE_SEEK_SET), 0) << h;
        EXPECT_EQ(ZoFileHandleSize(h), 0) << h;
        EXPECT_EQ(ZoFileIsBusy(h), 0) << h;
        // Closing a handle that has no file must do nothing, which for the closed one means a
        // second close.
        ZoFileClose(h);
    }
}

// The retried read: each failed read is reported, then the file is sought
// back to the offset (each failed seek reported) and read again. Reports
// name the line that asked for the retries.
TEST_F(ZoFile, RetriedReadsReportEachFailureFromTheCallersLine) {
    WriteHostFile("retried.bin", "0123456789");
    const ZoFileHandle h = ZoFileOpen("retried.bin", ZOFILE_MODE_READ);
    ASSERT_NE(h, 0);
    // reads and seeks are the numbers of failures to inject. In the second row the read fails
    // once, the seek back fails twice and then works, and the second read delivers: three reports
    // in that order. In the last row the first seek fails and is repeated before the first read is
    // tried.
    struct Case {
        bool seekFirst;
        int reads, seeks;
        std::vector<std::string> reports;
    } cases[] = {
        {false, 0, 0, {}},
        {false, 1, 2, {"read failed -5", "seek failed -5", "seek failed -5"}},
        {false, 2, 0, {"read failed -5", "read failed -5"}},
        {true, 1, 1, {"seek failed -5", "read failed -5"}},
    };
    hw::HostFileService &host = hw::Current()->hostfs;
    for (const Case &c : cases) {
        // Offset 1 gives "1234" and offset 3 gives "3456", so the bytes show whether a seek took
        // place. This seek has to come before FailSeeks, or it would use up one of the failures
        // meant for the call under test.
        ZoFileSeek(h, 1, ZOFILE_SEEK_SET); // where a read without a first seek starts
        zotest::ConsoleCapture out;
        host.FailReads(c.reads);
        host.FailSeeks(c.seeks);
        char buf[8] = {};
        const ZoFileRetry retry = {"read failed %d", "seek failed %d", c.seekFirst};
        // The number is that of the very next line. Anything put between the two, even a comment,
        // makes the comparison with the reported line fail.
        const int line = __LINE__ + 1;
        const int n = ZoFileReadRetried(h, buf, 4, 3, retry);
        EXPECT_EQ(n, 4);
        // Without a failure and a first seek, the read starts where the file stood.
        const bool sought = c.seekFirst || c.reads > 0;
        EXPECT_EQ(std::string(buf, 4), sought ? "3456" : "1234");
        std::vector<std::string> said;
        std::istringstream lines(out.text());
        for (std::string l; std::getline(lines, l);) {
            // A report is a source position, " : " and the message. The first part must name the
            // line of the call above, and the second is collected for the comparison.
            const size_t at = l.find(" : ");
            if (at == std::string::npos)
                continue;
            EXPECT_NE(l.find("zofile_test.cpp(" + std::to_string(line) + ")"), std::string::npos)
                << l;
            said.push_back(l.substr(at + 3));
        }
        // Comparing the whole list checks the order as well as the number of reports, so an extra
        // one fails too.
        EXPECT_EQ(said, c.reports);
    }
    ZoFileClose(h);
}

TEST_F(ZoFile, MissingFileReportsItsPath) {
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoFileOpen("no/such.bin", ZOFILE_MODE_READ), 0);
    // The message shows the device path that was tried, not the name that was passed in.
    EXPECT_NE(
        out.text().find(
            "!!!!!!!!!!!!!!!!!!! opening file host0:NO\\SUCH.BIN failed!!!!!!!!!!!!!!!!!!!!1"),
        std::string::npos);
}

TEST_F(ZoFile, NamesStayInsideTheHostFolder) {
    fs::path outside = fs::path(zotest::HostRoot()).parent_path() / "x";
    std::ofstream(outside) << "outside";
    std::string absolute = "host0:" + outside.string();
    // The names reach for the neighbouring file by a parent step with either slash and by its full
    // host path. Reading must fail. A write may fail or may create a file inside the folder; both
    // are accepted as long as the neighbour's text is unchanged.
    for (const char *name : {"host0:../x", "host0:..\\x", absolute.c_str()}) {
        EXPECT_EQ(ZoFileOpen(name, ZOFILE_MODE_READ), 0) << name;
        if (ZoFileHandle h = ZoFileOpen(name, ZOFILE_MODE_WRITE)) {
            ZoFileWrite(h, "in", 2);
            ZoFileClose(h);
        }
    }
    std::ifstream in(outside);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "outside");
    fs::remove(outside);
}

// The watch covers [destination, destination + count], wherever in the
// address space the range lies. No file is open: only the check runs.
TEST_F(ZoFile, WatchAddressReportsReadsCoveringIt) {
    // The first rows pin both ends: 0x1000 + 0x10 = 0x1010 is still covered, 0x1011 and 0x0FFF are
    // not. The later ranges lie around and above 0x80000000, where a comparison of signed 32-bit
    // numbers would order the addresses wrongly.
    struct Case {
        uintptr_t watch, from;
        int count;
        bool reported;
    } cases[] = {
        {0x1010, 0x1000, 0x10, true},           {0x1011, 0x1000, 0x10, false},
        {0x0FFF, 0x1000, 0x10, false},          {0x80000010u, 0x7FFFFFF0u, 0x40, true},
        {0x7FFFFFF8u, 0x7FFFFFF0u, 0x40, true}, {0xFFFFFF00u, 0xFFFFFE00u, 0x100, true},
    };
    for (const Case &c : cases) {
        ZoFileWatchAddress = static_cast<intptr_t>(c.watch);
        zotest::ConsoleCapture out;
        // Handle 0 has no file, so nothing is written through these made-up addresses. With an
        // open file this call would write to them.
        ZoFileRead(0, reinterpret_cast<void *>(c.from), c.count);
        EXPECT_EQ(out.text().find("Overwriting ") != std::string::npos, c.reported)
            << std::hex << c.watch << " " << c.from;
    }
    ZoFileWatchAddress = -1;
}

TEST_F(ZoFile, FailedReadIsRetriedWithAMessage) {
    WriteHostFile("retry.bin", "payload");
    char buf[16] = {};
    zotest::ConsoleCapture out;
    // Two failures make the third read the good one. Each failure must have its own message, hence
    // the second search that starts just after the first hit.
    hw::Current()->hostfs.FailReads(2);
    EXPECT_EQ(ZoFileLoadBuffer("retry.bin", buf, sizeof buf), 7);
    EXPECT_EQ(std::string(buf, 7), "payload");
    size_t first = out.text().find("ZoFileLoadBuffer - recoverable read failure - retrying");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(out.text().find("ZoFileLoadBuffer - recoverable read failure - retrying", first + 1),
              std::string::npos);
    EXPECT_NE(out.text().find("ZoFileLoadBuffer \"retry.bin\" to "), std::string::npos);

    out.clear();
    // The failure is set before the open because the open itself seeks to learn the size. The old
    // text is cleared first so that only this open's messages are searched.
    hw::Current()->hostfs.FailSeeks(1);
    ZoFileHandle h = ZoFileOpen("retry.bin", ZOFILE_MODE_READ);
    EXPECT_EQ(ZoFileHandleSize(h), 7);
    ZoFileClose(h);
    EXPECT_NE(out.text().find("ZoFileOpen - size seek failed - retrying"), std::string::npos);
}

// A read that brings fewer bytes than the file holds loads nothing.
TEST_F(ZoFile, AShortReadIsNoLoad) {
    WriteHostFile("short.bin", "payload!");
    char buf[16] = {};
    zotest::ConsoleCapture out;
    // The fault hits one read and is then spent: the first load gets 4 of 8 bytes and returns 0,
    // not 4, and the second load succeeds. TearDown does not clear Faults(), so the test does.
    hw::Current()->hostfs.Faults().Aim({"short.bin", -1, 0, 1, hw::ReadFaultKind::kShort});
    EXPECT_EQ(ZoFileLoadBuffer("short.bin", buf, sizeof buf), 0);
    EXPECT_NE(out.text().find("ZoFileLoadBuffer \"short.bin\" - read 4 of 8 bytes"),
              std::string::npos)
        << out.text();
    EXPECT_EQ(ZoFileLoadBuffer("short.bin", buf, sizeof buf), 8);
    hw::Current()->hostfs.Faults().Clear();
}

TEST_F(ZoFile, LoadBufferTooSmallLeavesTheBufferAlone) {
    WriteHostFile("big.bin", std::string(100, 'b'));
    // One byte less than the file needs. The size has to be compared before any reading, so even a
    // partial fill would show against 0xAA, which is not the file's letter.
    std::vector<uint8_t> buf(99, 0xAA);
    EXPECT_EQ(ZoFileLoadBuffer("big.bin", buf.data(), static_cast<int>(buf.size())), 0);
    for (uint8_t b : buf)
        ASSERT_EQ(b, 0xAA);
    EXPECT_EQ(ZoFileLoadBuffer("missing.bin", buf.data(), 99), 0);
    uint8_t area[128];
    uint8_t *cursor = area, *end = area + sizeof area;
    // The cursor moves by the exact file size, 100, with no rounding up, so a following load would
    // start at that byte.
    ZoFileLoadAt("big.bin", &cursor, &end);
    EXPECT_EQ(cursor, area + 100);
}

TEST_F(ZoFile, LoadGivesATrackedCopy) {
    WriteHostFile("whole.bin", "whole file");
    ZoFileBufferedReads = 1;
    auto *p = static_cast<char *>(ZoFileLoad("whole.bin"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p, 10), "whole file");
    // The load has to leave the caller's buffering switch as it found it. The returned memory
    // belongs to the caller and goes back through ZO_FREE.
    EXPECT_EQ(ZoFileBufferedReads, 1);
    ZO_FREE(p);
    EXPECT_EQ(ZoFileLoad("absent.bin"), nullptr);
}

TEST_F(ZoFile, BufferedReadsMatchTheFile) {
    const std::string bytes = Pattern(3000, 'a');
    WriteHostFile("buffered.bin", bytes);
    ZoFileBufferedReads = 1;
    ZoFileHandle h = ZoFileOpen("buffered.bin", ZOFILE_MODE_READ);
    ASSERT_NE(h, 0);
    // The steps cross offset 1024, span a long stretch, go back to earlier data, run over the end
    // and start at the end. At 2990 a request for 50 gives 3000 - 2990 = 10 bytes, and at 3000 it
    // gives 0.
    struct Step {
        int seek, count;
    } steps[] = {{0, 10}, {1020, 10}, {1030, 2000}, {500, 700}, {2990, 50}, {3000, 5}};
    for (const Step &s : steps) {
        std::vector<char> buf(static_cast<size_t>(s.count));
        EXPECT_EQ(ZoFileSeek(h, s.seek, ZOFILE_SEEK_SET), s.seek);
        int n = ZoFileRead(h, buf.data(), s.count);
        int expect = std::max(0, std::min(s.count, 3000 - s.seek));
        ASSERT_EQ(n, expect) << s.seek;
        EXPECT_EQ(std::string(buf.data(), static_cast<size_t>(n)),
                  bytes.substr(static_cast<size_t>(s.seek), n));
        // The position follows the bytes handed out, not what the cache has fetched ahead from the
        // file.
        EXPECT_EQ(ZoFilePos(h), s.seek + n);
    }
    EXPECT_EQ(ZoFileSeek(h, 10, ZOFILE_SEEK_END), 2990);
    ZoFileClose(h);
}

TEST_F(ZoFile, FifthBufferedFileTakesTheOldestSlot) {
    ZoFileBufferedReads = 1;
    ZoFileHandle h[5];
    auto name = [](int i) { return "cache" + std::to_string(i) + ".bin"; };
    // What file i held before it was changed. Every read takes 10 bytes, so a file's second read
    // is compared from offset 10.
    auto old = [](int i, int at) {
        return Pattern(100, static_cast<char>('a' + i)).substr(at, 10);
    };
    for (int i = 0; i < 5; i++) {
        WriteHostFile(name(i), Pattern(100, static_cast<char>('a' + i)));
        h[i] = ZoFileOpen(name(i).c_str(), ZOFILE_MODE_READ);
        ASSERT_NE(h[i], 0);
    }
    char buf[10];
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(ZoFileRead(h[i], buf, 10), 10);
    // Change every file behind the cache: only a file that fetches its block
    // again sees the change.
    for (int i = 0; i < 5; i++)
        WriteHostFile(name(i), std::string(100, 'Z'));
    ASSERT_EQ(ZoFileRead(h[0], buf, 10), 10); // four files, four slots
    EXPECT_EQ(std::string(buf, 10), old(0, 10));
    // Slots go by the order in which they were lent, not by last use: file 0 was read just above
    // and still loses its slot.
    ASSERT_EQ(ZoFileRead(h[4], buf, 10), 10); // takes the slot lent first
    EXPECT_EQ(std::string(buf, 10), std::string(10, 'Z'));
    // Only one slot changed hands, so files 1 to 3 still show their old bytes. This has to run
    // before file 0 is read again, because that read needs a slot and would push one of them out.
    for (int i = 1; i < 4; i++) {
        ASSERT_EQ(ZoFileRead(h[i], buf, 10), 10);
        EXPECT_EQ(std::string(buf, 10), old(i, 10)) << i;
    }
    ASSERT_EQ(ZoFileRead(h[0], buf, 10), 10); // lost its slot: reads its block again
    EXPECT_EQ(std::string(buf, 10), std::string(10, 'Z'));
    for (ZoFileHandle x : h)
        ZoFileClose(x);
}

TEST_F(ZoFile, WritesAndCopies) {
    ZoFileHandle h = ZoFileOpen("out/copy_src.txt", ZOFILE_MODE_WRITE);
    EXPECT_EQ(h, 0); // no such folder
    // Opening for writing does not create folders, as the failed open above shows. ZoFileMakePath
    // creates all three levels, in upper case like any built path.
    ZoFileMakePath("host0:out/deep/er");
    EXPECT_TRUE(fs::is_directory(zotest::HostRoot() + "/OUT/DEEP/ER"));
    h = ZoFileOpen("out/copy_src.txt", ZOFILE_MODE_WRITE);
    ASSERT_NE(h, 0);
    std::string text = Pattern(2500, 'k');
    EXPECT_EQ(ZoFileWrite(h, text.data(), 2500), 2500);
    ZoFileClose(h);
    EXPECT_EQ(ZoFileCopyBuffered("out/copy_dst.txt", "out/copy_src.txt"), 2500);
    std::vector<char> back(2500);
    EXPECT_EQ(ZoFileLoadBuffer("out/copy_dst.txt", back.data(), 2500), 2500);
    EXPECT_EQ(std::string(back.data(), 2500), text);
    EXPECT_EQ(ZoFileCopyBuffered("out/x.txt", "out/none.txt"), 0);
}

TEST_F(ZoFile, HostDirectories) {
    EXPECT_TRUE(ZoFileMakeDir("host0:listing"));
    EXPECT_FALSE(ZoFileMakeDir("host0:listing")); // exists
    // The folder was created through the path builder and is therefore named LISTING on the host.
    // Written directly, the file keeps its lower-case name, whereas the folder made next is listed
    // as SUB.
    WriteHostFile("LISTING/one.txt", "1234");
    ZoFileMakeDir("listing/sub");
    int d = ZoFileOpenDir("host0:listing");
    ASSERT_GT(d, 0);
    ASSERT_LT(d, 4096);
    ZoDirEntry e;
    bool sawFile = false, sawDir = false;
    // Each call returns the length of the entry's name, and 0 ends the listing. The order is not
    // fixed and other entries may occur, so the loop just notes the two it knows.
    while (int n = ZoFileReadDir(d, &e)) {
        EXPECT_EQ(n, static_cast<int>(std::strlen(e.name)));
        if (!std::strcmp(e.name, "one.txt")) {
            sawFile = true;
            EXPECT_EQ(e.size, 4u);
            EXPECT_EQ(e.attributes & ZOFILE_ATTR_DIR, 0u);
            EXPECT_NE(e.attributes & ZOFILE_ATTR_READ, 0u);
            EXPECT_GE(e.modified.year, 2000);
        }
        if (!std::strcmp(e.name, "SUB")) {
            sawDir = true;
            EXPECT_NE(e.attributes & ZOFILE_ATTR_DIR, 0u);
        }
    }
    EXPECT_TRUE(sawFile);
    EXPECT_TRUE(sawDir);
    ZoFileCloseDir(d);
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoFileOpenDir("host0:nothere"), 0);
    EXPECT_NE(out.text().find("ZoFileOpenDir - failed to open dir host0:NOTHERE"),
              std::string::npos);
    // Asking by name fills in the size but leaves the name empty, so code that needs the name must
    // keep its own.
    ASSERT_TRUE(ZoFileGetInfo("listing/one.txt", &e));
    EXPECT_EQ(e.size, 4u);
    EXPECT_STREQ(e.name, "");
}

TEST_F(ZoFile, DiscFilesAndSectorReads) {
    hw::Machine *m = hw::Current();
    fs::path disc = m->cdvd.Root();
    fs::create_directories(disc / "Data");
    std::string bytes = Pattern(5000, 'd');
    std::ofstream(disc / "Data" / "Level.bin", std::ios::binary) << bytes;
    std::ofstream(disc / "aaa.bin", std::ios::binary) << "first";
    // Both files are put in the disc folder before the disc is inserted.
    m->cdvd.Insert();
    ZoFileHandle h = ZoFileOpen("cdrom0:\\data\\level.bin", ZOFILE_MODE_READ);
    ASSERT_NE(h, 0);
    EXPECT_EQ(ZoFileHandleSize(h), 5000);
    std::vector<char> buf(4096);
    // Offset and count are both multiples of 2048, which selects the direct sector read. The next
    // read, 100 bytes at 4900, is not aligned and takes the other route to the file's last bytes.
    EXPECT_EQ(ZoFileReadAt(h, buf.data(), 2048, 2048), 2048); // by sector
    EXPECT_EQ(std::string(buf.data(), 2048), bytes.substr(2048, 2048));
    EXPECT_EQ(ZoFileReadAt(h, buf.data(), 100, 4900), 100); // through the file service
    EXPECT_EQ(std::string(buf.data(), 100), bytes.substr(4900, 100));
    // Unlike ZoFileLoadBuffer, this call does not retry: the failed sector read returns 0, and it
    // is up to the caller to ask again, which then works.
    m->cdvd.FailReads(1);
    EXPECT_EQ(ZoFileReadAt(h, buf.data(), 2048, 0), 0);
    EXPECT_EQ(ZoFileReadAt(h, buf.data(), 2048, 0), 2048);
    // A negative count is a multiple of the sector size too, but no sector run:
    // it goes to the file service, which refuses it.
    EXPECT_LT(ZoFileReadAt(h, buf.data(), -2048, 2048), 0);
    ZoFileClose(h);
    EXPECT_EQ(ZoFileOpen("cdrom0:\\data\\level.bin", ZOFILE_MODE_WRITE), 0);
}

} // namespace
