#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fatal_trap.h"
#include "ps2mc.h"
#include "zofile.h"
#include "zofile_ps2.h"

namespace {

namespace fs = std::filesystem;

// Cards as the machine starts them: one formatted card in each port.
class ZoMc : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = ZoFileCurrentDevice;
        ZoFileInitDevicesPs2();
        ZoFileCurrentDevice = &ZoFileDevices[0];
        for (int port = 0; port < 2; port++) {
            ZoMcFormat(port, 0);
        }
    }
    void TearDown() override {
        hw::McService &mc = hw::Current()->mc;
        for (int port = 0; port < 2; port++) {
            mc.SetPresent(port, 0, true);
            mc.SetFormatted(port, 0, true);
            mc.Fill(port, 0, 0);
        }
        ZoFileCurrentDevice = saved_;
    }
    static fs::path Card(int port) { return hw::Current()->mc.CardFolder(port, 0); }
    ZoFileDevice *saved_ = nullptr;
};

TEST_F(ZoMc, PollsReportEachSlot) {
    hw::McService &mc = hw::Current()->mc;
    ZoFileDevice *mc00 = ZoFileFindDeviceByType(ZOFILE_DEVICE_MC, 0);
    ZoFileDevice *mc01 = ZoFileFindDeviceByType(ZOFILE_DEVICE_MC, 2);
    ZoFileDevice *mc10 = ZoFileFindDeviceByType(ZOFILE_DEVICE_MC, 1);
    ASSERT_TRUE(mc00 && mc01 && mc10);
    EXPECT_EQ(ZoFileMcPoll(mc00), 1);
    EXPECT_NE(mc00->flags & ZOFILE_DEVICE_CARD_READY, 0u);
    EXPECT_EQ(mc00->freeSpace, hw::kMcClusters);
    EXPECT_EQ(ZoFileMcPoll(mc01), 2); // beyond the port's one slot
    mc.SetFormatted(1, 0, false);
    EXPECT_EQ(ZoFileMcPoll(mc10), 0);
    EXPECT_EQ(mc10->flags & ZOFILE_DEVICE_CARD_READY, 0u);
    mc.SetPresent(1, 0, false);
    EXPECT_EQ(ZoFileMcPoll(mc10), 2);
    ZoFileDevice *table = nullptr;
    ZoFileDevice *available = nullptr;
    EXPECT_EQ(ZoFileGetAvailableDevices(&available), 3); // host, disc, mc00
    EXPECT_EQ(ZoFileGetDevices(&table), 8);
    EXPECT_EQ(table, ZoFileDevices);
    EXPECT_EQ(mc10->type, ZOFILE_DEVICE_MISSING);
    EXPECT_EQ(mc00->type, ZOFILE_DEVICE_MC);
    // A device marked missing is no card device any more: its names reach no files.
    mc.SetPresent(0, 0, false);
    ZoFileGetDevices(nullptr);
    EXPECT_EQ(mc00->type, ZOFILE_DEVICE_MISSING);
    EXPECT_EQ(ZoFileOpen("mc00:stray.bin", ZOFILE_MODE_WRITE), 0);
    EXPECT_FALSE(fs::exists(fs::path(zotest::HostRoot()) / "STRAY.BIN"));
}

TEST_F(ZoMc, QueriesPerCard) {
    hw::McService &mc = hw::Current()->mc;
    mc.Fill(1, 0, 100);
    EXPECT_EQ(ZoMcGetFree(1, 0), hw::kMcClusters - 100);
    EXPECT_EQ(ZoMcGetFree(0, 0), hw::kMcClusters);
    mc.SetFormatted(0, 0, false);
    EXPECT_TRUE(ZoMcIsPresent(0, 0));
    EXPECT_TRUE(ZoMcIsPs2Card(0, 0));
    EXPECT_FALSE(ZoMcIsFormatted(0, 0));
    EXPECT_EQ(ZoMcGetFree(0, 0), 0);
    EXPECT_TRUE(ZoFileFormat("mc00:"));
    EXPECT_TRUE(ZoMcIsFormatted(0, 0));
    EXPECT_FALSE(ZoFileFormat("host0:"));
    mc.SetPresent(0, 0, false);
    EXPECT_FALSE(ZoMcIsPresent(0, 0));
    EXPECT_EQ(ZoMcGetSlotMax(0), 1);
}

TEST_F(ZoMc, CardFileThroughTheFileLayer) {
    ZoFileHandle h = ZoFileOpen("mc00:save.bin", ZOFILE_MODE_WRITE);
    ASSERT_GE(h, ZOFILE_HANDLE_CARD);
    EXPECT_EQ(ZoFileWrite(h, "card data!", 10), 10);
    ZoFileClose(h);
    h = ZoFileOpen("mc00:SAVE.BIN", ZOFILE_MODE_READ);
    ASSERT_GE(h, ZOFILE_HANDLE_CARD);
    EXPECT_EQ(ZoFileHandleSize(h), 10);
    EXPECT_EQ(ZoFileMcSize(h), 10);
    char buf[16] = {};
    EXPECT_EQ(ZoFileSeek(h, 5, ZOFILE_SEEK_SET), 5);
    EXPECT_EQ(ZoFilePos(h), 5);
    EXPECT_EQ(ZoFilePos(h), 5);
    EXPECT_EQ(ZoFileRead(h, buf, 16), 5);
    EXPECT_EQ(std::string(buf, 5), "data!");
    EXPECT_TRUE(ZoFileEof(h));
    ZoFileClose(h);
    EXPECT_EQ(ZoFileOpen("mc00:none.bin", ZOFILE_MODE_READ), 0);
    EXPECT_EQ(ZoFileSize("mc00:save.bin"), 10);
}

TEST_F(ZoMc, TypedValuesAndAFailedReadGivesZero) {
    int fd = ZoMcOpen(0, 0, "typed.bin", ZOFILE_MODE_WRITE, 0);
    ASSERT_GE(fd, 0);
    ZoMcWriteInt(fd, -5, 0);
    ZoMcWriteFloat(fd, 1.5f, 0);
    ZoMcWriteShort(fd, -2, 0);
    ZoMcWriteChar(fd, -3, 0);
    ZoMcWriteWord(fd, 0xDEADBEEF, 0);
    ZoMcClose(fd, 0);
    fd = ZoMcOpen(0, 0, "typed.bin", ZOFILE_MODE_READ, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ZoMcGetSize(fd), 15);
    EXPECT_EQ(ZoMcReadInt(fd), -5);
    EXPECT_EQ(ZoMcReadFloat(fd), 1.5f);
    EXPECT_EQ(ZoMcReadShort(fd), -2);
    EXPECT_EQ(ZoMcReadChar(fd), -3);
    EXPECT_EQ(ZoMcReadWord(fd), 0xDEADBEEFu);
    EXPECT_EQ(ZoMcReadWord(fd), 0u); // at the end
    ZoMcClose(fd, 0);
    EXPECT_EQ(ZoMcReadInt(fd), 0); // closed
}

TEST_F(ZoMc, NoWaitLeavesTheResultForTheCaller) {
    int issued = ZoMcOpen(0, 0, "later.bin", ZOFILE_MODE_WRITE, 1);
    EXPECT_EQ(issued, 0);
    EXPECT_EQ(ZoMcOpen(0, 0, "other.bin", ZOFILE_MODE_WRITE, 0),
              hw::kMcErrBusy); // not collected yet
    int result = -1;
    EXPECT_EQ(hw::mc::Sync(false, &result), 1);
    EXPECT_GE(result, 0);
    EXPECT_EQ(ZoMcClose(result, 0), 0);
}

TEST_F(ZoMc, ListingsConvertAttributes) {
    ZoMcMkdir(0, 0, "SAVE");
    ZoMcMkdir(0, 0, "SAVE/SUB");
    int fd = ZoMcOpen(0, 0, "SAVE/GAME.DAT", ZOFILE_MODE_WRITE, 0);
    ZoMcWrite(fd, "123", 3, 0);
    ZoMcClose(fd, 0);
    int d = ZoFileOpenDir("mc00:save");
    ASSERT_GT(d, ZOFILE_HANDLE_CARD);
    ZoDirEntry e;
    ASSERT_EQ(ZoFileReadDir(d, &e), 8);
    EXPECT_STREQ(e.name, "GAME.DAT");
    EXPECT_EQ(e.attributes, unsigned(ZOFILE_ATTR_READ | ZOFILE_ATTR_WRITE));
    EXPECT_EQ(e.size, 3u);
    EXPECT_GE(e.created.year, 2000);
    ASSERT_EQ(ZoFileReadDir(d, &e), 3);
    EXPECT_STREQ(e.name, "SUB");
    EXPECT_EQ(e.attributes,
              unsigned(ZOFILE_ATTR_READ | ZOFILE_ATTR_WRITE | ZOFILE_ATTR_EXEC | ZOFILE_ATTR_DIR));
    EXPECT_EQ(ZoFileReadDir(d, &e), 0);
    EXPECT_EQ(ZoFileReadDir(d, &e), 0);
    ZoFileCloseDir(d);
    EXPECT_EQ(ZoMcDelete(0, 0, "SAVE/GAME.DAT", 0), 0);
    EXPECT_LT(ZoMcDelete(0, 0, "SAVE/GAME.DAT", 0), 0);
}

TEST_F(ZoMc, FourListingsAtOnceAndAtMostEighteenRecords) {
    fs::create_directories(Card(0) / "MANY");
    for (int i = 0; i < 20; i++)
        std::ofstream(Card(0) / "MANY" / ("F" + std::to_string(100 + i))) << i;
    int h[4];
    for (int &x : h) {
        x = ZoMcOpenDir(0, 0, "MANY");
        ASSERT_GE(x, 1);
    }
    EXPECT_EQ(ZoMcOpenDir(0, 0, "MANY"), -1);
    EXPECT_EQ(ZoFileOpenDir("mc00:many"), 0);
    ZoDirEntry e;
    for (int x : h) {
        int n = 0;
        while (ZoMcReadDir(x, &e))
            n++;
        EXPECT_EQ(n, 18);
    }
    for (int x : h)
        ZoMcCloseDir(x);
    zotest::ConsoleCapture out;
    ZoMcCloseDir(h[0]);
    EXPECT_NE(out.text().find("ZoMcCloseDir - invalid handle"), std::string::npos);
    EXPECT_EQ(ZoMcReadDir(h[0], &e), 0);
    EXPECT_NE(out.text().find("ZoMcReadDir - invalid handle"), std::string::npos);
    EXPECT_EQ(ZoMcOpenDir(0, 0, "NOPE"), -1);
    EXPECT_NE(out.text().find("ZoMcOpenDir - failed to open dir NOPE"), std::string::npos);
    // A path too long for the listing request is refused, not cut down to
    // the name of another directory.
    const std::string dir(253, 'D');
    fs::create_directories(Card(0) / dir);
    EXPECT_EQ(ZoMcOpenDir(0, 0, (dir + "XYZ").c_str()), -1);
    fs::remove(Card(0) / dir);
}

TEST_F(ZoMc, MakePathOnACardAndOnTheHost) {
    ZoFileMakePath("mc00:a/bc/d");
    EXPECT_TRUE(fs::is_directory(Card(0) / "A" / "BC" / "D"));
    EXPECT_TRUE(ZoFileMakeDir("mc00:a/e"));
    EXPECT_TRUE(fs::is_directory(Card(0) / "A" / "E"));
    ZoFileMakePath("host0:q\\r");
    EXPECT_TRUE(fs::is_directory(fs::path(zotest::HostRoot()) / "Q" / "R"));
}

TEST_F(ZoMc, FullCardRefusesWrites) {
    hw::Current()->mc.Fill(0, 0, hw::kMcClusters);
    int fd = ZoMcOpen(0, 0, "full.bin", ZOFILE_MODE_WRITE, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ZoMcWrite(fd, "x", 1, 0), hw::kMcErrFull);
    ZoMcClose(fd, 0);
    EXPECT_LT(ZoMcMkdir(0, 0, "DIR"), 0);
}

TEST_F(ZoMc, CardNamesStayOnTheCard) {
    fs::path outside = Card(0).parent_path() / "escape.bin";
    for (const char *name : {"../escape.bin", "/../escape.bin", "SAVE/../../escape.bin"})
        EXPECT_LT(ZoMcOpen(0, 0, name, ZOFILE_MODE_WRITE, 0), 0) << name;
    EXPECT_FALSE(fs::exists(outside));
}

} // namespace
