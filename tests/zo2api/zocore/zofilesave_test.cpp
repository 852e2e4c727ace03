// Saves: the new contents go to a file beside the old one and replace it
// only once they are whole and read back; a cut write, a failed close or a
// pulled card leaves the old file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fatal_trap.h"
#include "platform/machine.h"
#include "ps2mc.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofile_ps2.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
}

void WriteFile(const fs::path &p, const std::string &bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string Pattern(int n, char tag) {
    std::string s(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; i++)
        s[i] = static_cast<char>(tag + (i % 13));
    return s;
}

class ZoFileSave : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = ZoFileCurrentDevice;
        ZoFileInitDevicesPs2();
        ZoFileCurrentDevice = &ZoFileDevices[0];
        ZoFileSetCurrentDir("");
        Mc().ClearFaults();
        Mc().SetPresent(0, 0, true);
        ZoMcFormat(0, 0);
    }
    void TearDown() override {
        hw::Current()->hostfs.CutWrite(0, 0);
        Mc().ClearFaults();
        Mc().SetPresent(0, 0, true);
        Mc().Reset();
        for (const char *n : {"SAVE.BIN", "SAVE.BIN~"})
            fs::remove(Host(n));
        ZoFileCurrentDevice = saved_;
        ZoErrorStatus = 0;
    }
    static hw::McService &Mc() { return hw::Current()->mc; }
    static fs::path Host(const char *name) { return fs::path(zotest::HostRoot()) / name; }
    static fs::path Card(const char *name) { return fs::path(Mc().CardFolder(0, 0)) / name; }
    // Writes text in chunks of 1000 bytes; the close's result.
    static int Save(ZoFileHandle h, const std::string &text) {
        EXPECT_GT(h, 0);
        for (size_t at = 0; at < text.size(); at += 1000)
            ZoFileWrite(h, text.data() + at, int(std::min<size_t>(1000, text.size() - at)));
        return ZoFileSaveClose(h);
    }
    ZoFileDevice *saved_ = nullptr;
};

// Cut points: the nth write of the save (1000 bytes each) keeps only its
// first bytes. 0: no cut.
struct Cut {
    int nth, bytes;
};
const Cut kCuts[] = {{1, 0}, {1, 500}, {3, 10}, {6, 999}, {0, 0}};

TEST_F(ZoFileSave, OnTheHostTheOldFileStaysUntilTheNewOneIsWhole) {
    const std::string old = Pattern(5000, 'a'), next = Pattern(6000, 'A');
    for (const Cut &c : kCuts) {
        SCOPED_TRACE(testing::Message() << c.nth << " " << c.bytes);
        WriteFile(Host("SAVE.BIN"), old);
        const ZoFileHandle h = ZoFileSaveOpen("save.bin");
        hw::Current()->hostfs.CutWrite(c.nth, c.bytes);
        EXPECT_EQ(ReadFile(Host("SAVE.BIN")), old); // untouched while the save runs
        const int saved = Save(h, next);
        hw::Current()->hostfs.CutWrite(0, 0);
        EXPECT_EQ(saved, c.nth == 0 ? 1 : 0);
        EXPECT_EQ(ReadFile(Host("SAVE.BIN")), c.nth == 0 ? next : old);
        EXPECT_FALSE(fs::exists(Host("SAVE.BIN~")));
        EXPECT_EQ(hw::Current()->hostfs.InUse(), 0);
    }
}

TEST_F(ZoFileSave, OnTheCardTheOldFileStaysUntilTheNewOneIsWhole) {
    const std::string old = Pattern(3000, 'b'), next = Pattern(6000, 'B');
    for (const Cut &c : kCuts) {
        SCOPED_TRACE(testing::Message() << c.nth << " " << c.bytes);
        WriteFile(Card("game.dat"), old);
        const ZoFileHandle h = ZoFileSaveOpenCard(0, 0, "game.dat");
        Mc().CutWrite(c.nth, c.bytes); // the card leaves during that write
        const int saved = Save(h, next);
        Mc().ClearFaults();
        Mc().SetPresent(0, 0, true);
        EXPECT_EQ(saved, c.nth == 0 ? 1 : 0);
        EXPECT_EQ(ReadFile(Card("game.dat")), c.nth == 0 ? next : old);
        if (c.nth == 0) {
            EXPECT_FALSE(fs::exists(Card("game.dat~")));
        }
    }
    // Every descriptor came back: four saves open at once still can.
    ZoFileHandle open[4];
    for (ZoFileHandle &h : open)
        h = ZoFileSaveOpenCard(0, 0, "game.dat");
    for (ZoFileHandle h : open)
        EXPECT_GT(h, 0);
    for (ZoFileHandle h : open)
        ZoFileSaveCancel(h);
    EXPECT_EQ(ReadFile(Card("game.dat")), next);
}

// A close that fails on the card is issued again, so neither the save nor
// its descriptor is lost.
TEST_F(ZoFileSave, AFailedCardCloseIsIssuedAgain) {
    for (int round = 0; round < 6; round++) {
        const ZoFileHandle h = ZoFileSaveOpenCard(0, 0, "game.dat");
        ASSERT_GT(h, 0) << round;
        ZoFileWrite(h, "data", 4);
        Mc().FailRequest(1); // the close
        EXPECT_EQ(ZoFileSaveClose(h), 1);
        Mc().ClearFaults();
    }
    EXPECT_EQ(ReadFile(Card("game.dat")), "data");
}

// A writer that goes back to fill in a size still saves; its length is checked.
TEST_F(ZoFileSave, AWriterThatSeeksBackSaves) {
    WriteFile(Host("SAVE.BIN"), "old");
    const ZoFileHandle h = ZoFileSaveOpen("save.bin");
    ASSERT_GT(h, 0);
    ZoFileWrite(h, "xxxxpayload", 11);
    ZoFileSeek(h, 0, ZOFILE_SEEK_SET);
    ZoFileWrite(h, "SIZE", 4);
    ZoFileSeek(h, 0, ZOFILE_SEEK_END);
    EXPECT_EQ(ZoFileSaveClose(h), 1);
    EXPECT_EQ(ReadFile(Host("SAVE.BIN")), "SIZEpayload");
}

TEST_F(ZoFileSave, ACancelledSaveAndOneTooManyKeepTheOldFile) {
    WriteFile(Host("SAVE.BIN"), "old");
    ZoFileHandle h[ZOFILE_SAVE_MAX];
    for (ZoFileHandle &s : h) {
        s = ZoFileSaveOpen("save.bin");
        ASSERT_GT(s, 0);
    }
    EXPECT_EQ(ZoFileSaveOpen("save.bin"), 0);
    for (ZoFileHandle s : h) {
        ZoFileWrite(s, "new", 3);
        ZoFileSaveCancel(s);
    }
    EXPECT_EQ(ReadFile(Host("SAVE.BIN")), "old");
    EXPECT_FALSE(fs::exists(Host("SAVE.BIN~")));
    EXPECT_EQ(ZoFileSaveClose(0), 0);
}

} // namespace
