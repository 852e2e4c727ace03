#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/iop/hostfs.h"

namespace {

namespace fs = std::filesystem;

class HostFs : public testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hostfs-XXXXXX";
        base_ = mkdtemp(tmpl);
        fs::create_directories(base_ + "/root/Dir");
        std::ofstream(base_ + "/root/Dir/File.Txt") << "inside";
        std::ofstream(base_ + "/secret") << "outside";
        svc_.SetRoot(base_ + "/root");
    }
    void TearDown() override {
        svc_.Reset();
        fs::remove_all(base_);
    }
    std::string ReadAll(int fd) {
        char buf[64] = {};
        int n = svc_.Read(fd, buf, sizeof buf - 1);
        return n < 0 ? "" : std::string(buf, n);
    }
    std::string base_;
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
