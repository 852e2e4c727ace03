#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cdvd/cdvd.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

class Cdvd : public zotest::TempFolderTest {
  protected:
    Cdvd() : TempFolderTest("cdvd") {}
    void SetUp() override {
        fs::create_directories(base_ + "/Data/Sub");
        std::ofstream(base_ + "/Data/Big.bin", std::ios::binary) << std::string(5000, 'b');
        std::ofstream(base_ + "/Data/Sub/Small.txt") << "small";
        std::ofstream(base_ + "/empty.bin");
        std::ofstream(base_ + "/Top.txt") << "top";
        drive_.SetRoot(base_);
    }
    hw::Cdvd drive_;
};

TEST_F(Cdvd, FilesGetFixedSectorRunsInPathOrder) {
    struct Case {
        const char *path;
        uint32_t sector, size;
    } cases[] = {
        // Sorted: \DATA\BIG.BIN, \DATA\SUB\SMALL.TXT, \EMPTY.BIN, \TOP.TXT
        {"\\DATA\\BIG.BIN;1", hw::kCdFirstFileSector, 5000},
        {"\\data\\sub\\small.txt", hw::kCdFirstFileSector + 3, 5},
        {"/EMPTY.BIN;1", hw::kCdFirstFileSector + 4, 0},
        {"top.txt", hw::kCdFirstFileSector + 5, 3},
    };
    for (const Case &c : cases) {
        hw::CdFile f{};
        ASSERT_TRUE(drive_.Search(c.path, &f)) << c.path;
        EXPECT_EQ(f.sector, c.sector) << c.path;
        EXPECT_EQ(f.size, c.size) << c.path;
    }
    EXPECT_FALSE(drive_.Search("\\DATA\\NONE.BIN;1", nullptr));
}

TEST_F(Cdvd, SectorReadsAndFailures) {
    hw::CdFile f{};
    ASSERT_TRUE(drive_.Search("\\DATA\\BIG.BIN;1", &f));
    std::vector<uint8_t> buf(3 * hw::kCdSectorSize, 0xEE);
    hw::CdReadMode mode{255, 0, 0, 0};
    ASSERT_TRUE(drive_.Read(f.sector + 2, 2, buf.data(), mode));
    EXPECT_TRUE(drive_.Busy());
    EXPECT_EQ(drive_.Ready(1), hw::kCdNotReady);
    EXPECT_FALSE(drive_.Read(f.sector, 1, buf.data(), mode)); // busy
    EXPECT_EQ(drive_.Sync(0), 0);
    EXPECT_EQ(drive_.Ready(1), hw::kCdReady);
    // Sector 2 of the file holds its last 904 bytes, then zeros; the next
    // sector is the next file's.
    EXPECT_EQ(buf[0], 'b');
    EXPECT_EQ(buf[903], 'b');
    EXPECT_EQ(buf[904], 0);
    EXPECT_EQ(buf[hw::kCdSectorSize], 's');
    drive_.FailReads(1);
    EXPECT_FALSE(drive_.Read(f.sector, 1, buf.data(), mode));
    EXPECT_EQ(drive_.Error(), hw::kCdErrRead);
    EXPECT_TRUE(drive_.Read(f.sector, 1, buf.data(), mode));
    drive_.Sync(0);
    char part[8] = {};
    EXPECT_EQ(drive_.ReadFile(f, 4998, part, 8), 2);
}

TEST_F(Cdvd, MediumTypeAndTray) {
    EXPECT_EQ(drive_.DiscType(), hw::kCdTypeDvd);
    drive_.SetDiscType(hw::kCdTypeCd);
    EXPECT_EQ(drive_.DiscType(), hw::kCdTypeCd);
    EXPECT_EQ(drive_.SetMedium(hw::kCdMediumCd), 1);
    EXPECT_EQ(drive_.Medium(), hw::kCdMediumCd);
    EXPECT_EQ(drive_.SetMedium(7), 0);
    uint32_t changes = 9;
    ASSERT_TRUE(drive_.Tray(hw::kCdTrayQuery, &changes));
    EXPECT_EQ(changes, 1u); // the insertion at start
    ASSERT_TRUE(drive_.Tray(hw::kCdTrayQuery, &changes));
    EXPECT_EQ(changes, 0u);
    ASSERT_TRUE(drive_.Tray(hw::kCdTrayOpen, &changes));
    EXPECT_EQ(changes, 1u);
    drive_.Remove();
    EXPECT_EQ(drive_.DiscType(), hw::kCdTypeNone);
    EXPECT_FALSE(drive_.Search("\\TOP.TXT", nullptr));
    uint8_t sector[hw::kCdSectorSize];
    EXPECT_FALSE(drive_.Read(hw::kCdFirstFileSector, 1, sector, hw::CdReadMode{}));
    EXPECT_EQ(drive_.Error(), hw::kCdErrNoDisc);
    drive_.Insert();
    EXPECT_TRUE(drive_.Search("\\TOP.TXT", nullptr));
}

} // namespace
