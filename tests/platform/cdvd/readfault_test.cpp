// Read faults aimed at one read of one file, on the drive's sector and file
// reads and on the host file service.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cdvd/cdvd.h"
#include "platform/iop/hostfs.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using hw::ReadFault;
using hw::ReadFaultKind;

class ReadFaults : public zotest::TempFolderTest {
  protected:
    ReadFaults() : TempFolderTest("readfault") {}
    void SetUp() override {
        fs::create_directories(base_ + "/disc/Data");
        fs::create_directories(base_ + "/host");
        std::string bytes(5000, 0);
        for (size_t i = 0; i < bytes.size(); i++)
            bytes[i] = char('a' + i % 26);
        std::ofstream(base_ + "/disc/Data/Big.bin", std::ios::binary) << bytes;
        std::ofstream(base_ + "/disc/Other.bin", std::ios::binary) << bytes;
        std::ofstream(base_ + "/host/Big.bin", std::ios::binary) << bytes;
        drive_.SetRoot(base_ + "/disc");
        svc_.Init(base_ + "/host", &drive_);
        ASSERT_TRUE(drive_.Search("\\DATA\\BIG.BIN", &big_));
    }
    void TearDown() override { svc_.Reset(); }
    // A read of 100 bytes at offset through each service: the count, and
    // the first byte read (-1 when nothing arrived).
    struct Got {
        int n, first;
    };
    Got DiscFile(int offset) {
        std::vector<char> b(100, 0);
        const int n = drive_.ReadFile(big_, uint32_t(offset), b.data(), 100);
        return {n, n > 0 ? uint8_t(b[0]) : -1};
    }
    Got HostFile(const char *path, int offset) {
        std::vector<char> b(100, 0);
        const int fd = svc_.Open(path, hw::kFioRead);
        EXPECT_GE(fd, 0);
        svc_.Lseek(fd, offset, 0);
        const int n = svc_.Read(fd, b.data(), 100);
        svc_.Close(fd);
        return {n, n > 0 ? uint8_t(b[0]) : -1};
    }
    hw::Cdvd drive_;
    hw::HostFileService svc_;
    hw::CdFile big_{};
};

TEST_F(ReadFaults, TheChosenReadOfTheChosenFileFailsComesShortOrFlipped) {
    const int a = 'a';
    struct Case {
        ReadFault fault;
        std::vector<int> counts, firsts; // four reads at 0, 100, 0, 100
    } cases[] = {
        {{"big.bin", -1, 1, 1, ReadFaultKind::kFail}, {100, -1, 100, 100}, {a, -1, a, a + 22}},
        {{"BIG.BIN", -1, 0, ReadFault::kForEver, ReadFaultKind::kFail},
         {-1, -1, -1, -1},
         {-1, -1, -1, -1}},
        {{"big.bin", 100, 0, 1, ReadFaultKind::kShort},
         {100, 50, 100, 100},
         {a, a + 22, a, a + 22}},
        {{"big.bin", 150, 0, 2, ReadFaultKind::kFlip},
         {100, 100, 100, 100},
         {a, uint8_t(~(a + 22)), a, uint8_t(~(a + 22))}},
        {{"other.bin", -1, 0, ReadFault::kForEver, ReadFaultKind::kFail},
         {100, 100, 100, 100},
         {a, a + 22, a, a + 22}},
    };
    for (const Case &c : cases) {
        for (int service = 0; service < 3; service++) {
            // The drive's file reads, a disc file through the file service
            // (the drive's faults), a host file (the service's own).
            hw::ReadFaults &faults = service < 2 ? drive_.Faults() : svc_.Faults();
            faults.Aim(c.fault);
            for (int r = 0; r < 4; r++) {
                const int offset = r % 2 * 100;
                const Got got = service == 0   ? DiscFile(offset)
                                : service == 1 ? HostFile("cdrom0:\\DATA\\BIG.BIN;1", offset)
                                               : HostFile("host0:big.bin", offset);
                const int n =
                    c.counts[size_t(r)] < 0 && service > 0 ? hw::kFioErrIo : c.counts[size_t(r)];
                EXPECT_EQ(got.n, n) << c.fault.file << " service " << service << " read " << r;
                EXPECT_EQ(got.first, c.firsts[size_t(r)])
                    << c.fault.file << " service " << service << " read " << r;
            }
            faults.Clear();
        }
    }
}

TEST_F(ReadFaults, SectorReadsAreRefusedShortenedOrFlippedAndResetClears) {
    hw::CdReadMode mode{255, 0, 0, 0};
    std::vector<uint8_t> buf(3 * hw::kCdSectorSize, 0xEE);
    drive_.Faults().Aim({"big.bin", 2048, 0, 1, ReadFaultKind::kFail});
    ASSERT_TRUE(drive_.Read(big_.sector, 1, buf.data(), mode)); // does not cover byte 2048
    drive_.Sync(0);
    EXPECT_FALSE(drive_.Read(big_.sector, 2, buf.data(), mode));
    EXPECT_EQ(drive_.Error(), hw::kCdErrRead);
    EXPECT_EQ(drive_.Faults().Hits(), 1);
    drive_.Faults().Aim({"big.bin", -1, 0, 1, ReadFaultKind::kShort});
    ASSERT_TRUE(drive_.Read(big_.sector, 3, buf.data(), mode)); // 6144 bytes: the first 3072 read
    drive_.Sync(0);
    EXPECT_EQ(buf[3071], uint8_t('a' + 3071 % 26));
    EXPECT_EQ(buf[3072], 0);
    drive_.Faults().Aim({"big.bin", -1, 0, 1, ReadFaultKind::kFlip});
    ASSERT_TRUE(drive_.Read(big_.sector, 1, buf.data(), mode));
    drive_.Sync(0);
    EXPECT_EQ(buf[0], uint8_t(~'a'));
    drive_.Faults().Aim({"", -1, 0, ReadFault::kForEver, ReadFaultKind::kFail});
    svc_.Faults().Aim({"", -1, 0, ReadFault::kForEver, ReadFaultKind::kFail});
    drive_.Reset();
    svc_.Reset();
    EXPECT_EQ(DiscFile(0).n, 100);
    EXPECT_EQ(HostFile("host0:big.bin", 0).n, 100);
}

} // namespace
