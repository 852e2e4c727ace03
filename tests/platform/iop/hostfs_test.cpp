#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/iop/hostfs.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

class HostFs : public zotest::TempFolderTest {
  protected:
    HostFs() : TempFolderTest("hostfs") {}
    void SetUp() override {
        fs::create_directories(base_ + "/root/Dir");
        std::ofstream(base_ + "/root/Dir/File.Txt") << "inside";
        std::ofstream(base_ + "/secret") << "outside";
        svc_.SetRoot(base_ + "/root");
    }
    void TearDown() override { svc_.Reset(); }
    std::string ReadAll(int fd) {
        char buf[64] = {};
        int n = svc_.Read(fd, buf, sizeof buf - 1);
        return n < 0 ? "" : std::string(buf, n);
    }
    hw::HostFileService svc_;
};

TEST_F(HostFs, NamesMatchWithoutRegardToCase) {
    int fd = svc_.Open("host0:DIR\\FILE.TXT", hw::kFioRead);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadAll(fd), "inside");
    EXPECT_EQ(svc_.Close(fd), 0);
    EXPECT_LT(svc_.Close(fd), 0);
}

TEST_F(HostFs, NoNameReachesOutsideTheFolder) {
    fs::create_symlink(base_ + "/secret", base_ + "/root/link");
    const char *refused[] = {"host0:..\\secret", "host0:../secret", "host0:/" /* root itself */,
                             "host0:Dir\\..\\..\\secret", "host0:link"};
    for (const char *p : refused)
        EXPECT_LT(svc_.Open(p, hw::kFioRead), 0) << p;
    // An absolute host path is taken inside the folder.
    std::string abs = "host0:" + base_ + "/secret";
    EXPECT_LT(svc_.Open(abs.c_str(), hw::kFioRead), 0);
    int fd = svc_.Open((std::string("host0:") + base_ + "/x.txt").c_str(),
                       hw::kFioWrite | hw::kFioCreate);
    if (fd >= 0)
        svc_.Close(fd);
    EXPECT_FALSE(fs::exists(base_ + "/x.txt"));
    // Nor through the directory and status requests.
    fs::create_directory_symlink(base_, base_ + "/root/up");
    hw::FioStat st;
    for (const char *p : {"host0:link", "host0:up", "host0:up/secret", "host0:.."}) {
        EXPECT_LT(svc_.Dopen(p), 0) << p;
        EXPECT_LT(svc_.Getstat(p, &st), 0) << p;
    }
    EXPECT_LT(svc_.Mkdir("host0:up/made", 0777), 0);
    // Other devices are not the host's.
    EXPECT_EQ(svc_.Open("mc00:Dir/File.Txt", hw::kFioRead), hw::kFioErrNoDevice);
    EXPECT_EQ(svc_.Dopen("mc00:Dir"), hw::kFioErrNoDevice);
    EXPECT_FALSE(fs::exists(base_ + "/made"));
}

TEST_F(HostFs, WriteAppendSeekAndDescriptorLimit) {
    int fd = svc_.Open("host0:new.bin", hw::kFioWrite | hw::kFioCreate | hw::kFioTruncate);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(svc_.Write(fd, "abc", 3), 3);
    svc_.Close(fd);
    fd = svc_.Open("host0:NEW.BIN", hw::kFioReadWrite | hw::kFioAppend);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(svc_.Lseek(fd, 0, 2), 3);
    EXPECT_EQ(svc_.Write(fd, "de", 2), 2);
    EXPECT_EQ(svc_.Lseek(fd, 1, 0), 1);
    EXPECT_EQ(ReadAll(fd), "bcde");
    svc_.Close(fd);
    int fds[hw::HostFileService::kMaxFiles];
    for (int &f : fds)
        f = svc_.Open("host0:new.bin", hw::kFioRead);
    EXPECT_EQ(svc_.Open("host0:new.bin", hw::kFioRead), hw::kFioErrTooMany);
    for (int f : fds)
        EXPECT_GE(f, 0);
}

} // namespace

namespace {

TEST_F(HostFs, DirectoriesStatusAndDeviceControl) {
    EXPECT_EQ(svc_.Mkdir("host0:New", 0777), 0);
    EXPECT_LT(svc_.Mkdir("host0:new", 0777), 0); // exists, whatever its case
    EXPECT_LT(svc_.Mkdir("host0:..\\escape", 0777), 0);
    EXPECT_FALSE(fs::exists(base_ + "/escape"));
    int d = svc_.Dopen("host0:dir");
    ASSERT_GE(d, 0);
    hw::FioDirent e;
    bool found = false;
    int r;
    while ((r = svc_.Dread(d, &e)) > 0)
        if (std::string(e.name) == "File.Txt") {
            found = true;
            EXPECT_EQ(e.stat.size, 6u);
            EXPECT_NE(e.stat.mode & hw::kFioModeFile, 0u);
            EXPECT_NE(e.stat.mode & hw::kFioModeRead, 0u);
        }
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(found);
    EXPECT_LT(svc_.Read(d, &e, 1), 0); // a directory is no file
    EXPECT_EQ(svc_.Dclose(d), 0);
    EXPECT_LT(svc_.Dopen("host0:nope"), 0);
    hw::FioStat st;
    ASSERT_EQ(svc_.Getstat("host0:DIR", &st), 0);
    EXPECT_NE(st.mode & hw::kFioModeDir, 0u);
    EXPECT_GE(st.modified.year, 2000);
    EXPECT_LT(svc_.Getstat("host0:..\\secret", &st), 0);
    int fd = svc_.Open("host0:dir/file.txt", hw::kFioRead | hw::kFioNoWait);
    int32_t busy = 7;
    EXPECT_EQ(svc_.Ioctl(fd, hw::kFioCtlBusy, &busy), 0);
    EXPECT_EQ(busy, 0);
    svc_.FailReads(1);
    char buf[8];
    EXPECT_EQ(svc_.Read(fd, buf, 8), hw::kFioErrIo);
    EXPECT_EQ(svc_.Read(fd, buf, 8), 6);
    EXPECT_EQ(svc_.Lseek(fd, 2, 2), 8); // the end and two beyond
    svc_.Close(fd);
}

TEST_F(HostFs, DiscFilesReadOnly) {
    hw::Cdvd disc;
    fs::create_directories(base_ + "/disc/A");
    std::ofstream(base_ + "/disc/A/B.bin") << "discdata";
    disc.SetRoot(base_ + "/disc");
    svc_.Init(base_ + "/root", &disc);
    int fd = svc_.Open("cdrom0:\\A\\B.BIN;1", hw::kFioRead);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(svc_.Lseek(fd, 0, 2), 8);
    EXPECT_EQ(svc_.Lseek(fd, 4, 0), 4);
    EXPECT_EQ(ReadAll(fd), "data");
    svc_.Close(fd);
    EXPECT_LT(svc_.Open("cdrom0:\\A\\B.BIN;1", hw::kFioWrite), 0);
    EXPECT_LT(svc_.Open("cdrom0:\\A\\C.BIN;1", hw::kFioRead), 0);
    hw::FioStat st;
    ASSERT_EQ(svc_.Getstat("cdrom0:\\a\\b.bin;1", &st), 0);
    EXPECT_EQ(st.size, 8u);
}

struct DevctlCase {
    const char *device;
    int command;
    int result;
    bool dev9After;
};

TEST_F(HostFs, DeviceControlSwitchesTheExpansionDeviceOff) {
    using hw::HostFileService;
    const DevctlCase cases[] = {
        {"pfs:", HostFileService::kDevctlPfsCloseAll, 0, true},
        {"pfs:", HostFileService::kDevctlDev9Off, hw::kFioErrInvalid, true},
        {"host0:", HostFileService::kDevctlDev9Off, hw::kFioErrNoDevice, true},
        {nullptr, HostFileService::kDevctlDev9Off, hw::kFioErrNoDevice, true},
        {"dev9x:", HostFileService::kDevctlPfsCloseAll, hw::kFioErrInvalid, true},
        {"dev9x:", HostFileService::kDevctlDev9Off, 0, false},
    };
    for (const DevctlCase &c : cases) {
        EXPECT_EQ(svc_.Devctl(c.device, c.command), c.result) << (c.device ? c.device : "null");
        EXPECT_EQ(svc_.Dev9On(), c.dev9After) << (c.device ? c.device : "null");
    }
    svc_.Reset();
    EXPECT_TRUE(svc_.Dev9On());
}

} // namespace

namespace {

// A cut write stores only its first bytes and fails, and so does every later
// write of that file; another file writes on.
TEST_F(HostFs, ACutWriteStoresItsFirstBytesAndEndsTheFile) {
    struct Case {
        int nth, bytes;
        const char *kept;
    } cases[] = {{1, 0, ""}, {1, 2, "ab"}, {2, 1, "abcde"}, {3, 4, "abcdefghijkl"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kept);
        int fd = svc_.Open("host0:cut.bin", hw::kFioWrite | hw::kFioCreate | hw::kFioTruncate);
        ASSERT_GE(fd, 0);
        svc_.CutWrite(c.nth, c.bytes);
        int failed = 0;
        for (const char *part : {"abcd", "efgh", "ijkl", "mnop"})
            failed += svc_.Write(fd, part, 4) == hw::kFioErrIo;
        EXPECT_EQ(failed, 5 - c.nth);
        svc_.Close(fd);
        std::ifstream in(base_ + "/root/cut.bin", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.kept);
    }
    int fd = svc_.Open("host0:next.bin", hw::kFioWrite | hw::kFioCreate);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(svc_.Write(fd, "ok", 2), 2);
    svc_.Close(fd);
}

TEST_F(HostFs, RenameReplacesAndRemoveDeletes) {
    std::ofstream(base_ + "/root/new.txt") << "new";
    EXPECT_EQ(svc_.Rename("host0:NEW.TXT", "host0:Dir\\FILE.TXT"), 0);
    EXPECT_FALSE(fs::exists(base_ + "/root/new.txt"));
    std::ifstream in(base_ + "/root/Dir/File.Txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    EXPECT_EQ(svc_.Rename("host0:none.txt", "host0:other.txt"), hw::kFioErrNoEntry);
    EXPECT_LT(svc_.Rename("host0:Dir\\File.Txt", "host0:..\\secret"), 0);
    EXPECT_LT(svc_.Rename("host0:Dir", "host0:Dir2"), 0); // files only
    EXPECT_EQ(svc_.Remove("host0:dir\\file.txt"), 0);
    EXPECT_FALSE(fs::exists(base_ + "/root/Dir/File.Txt"));
    EXPECT_LT(svc_.Remove("host0:dir\\file.txt"), 0);
    EXPECT_LT(svc_.Remove("host0:..\\secret"), 0);
    EXPECT_TRUE(fs::exists(base_ + "/secret"));
}

} // namespace
