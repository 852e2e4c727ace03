// The editors' file I/O: block-sized writes, reads across the buffer's end,
// the one-file rule, packs, copies and short writes on a full card.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/edtools/edfile.h"
#include "pakfile.h"
#include "platform/machine.h"
#include "ps2mc.h"
#include "zofile.h"
#include "datfile.h"
#include "zodat.h"
#include "zofilepak.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

namespace fs = std::filesystem;

class Edfile : public testing::Test {
  protected:
    void SetUp() override {
        fwtest::ResetFramework();
        ZoMcFormat(0, 0);
    }
    void TearDown() override {
        fwtest::ResetFramework();
        hw::McService &mc = hw::Current()->mc;
        mc.SetPresent(0, 0, true);
        mc.SetFormatted(0, 0, true);
        mc.Fill(0, 0, 0);
    }
    // The size of a host file as it stands now (-1 when missing).
    static long HostSize(const std::string &upperName) {
        std::error_code ec;
        const auto n = fs::file_size(fs::path(zotest::HostRoot()) / upperName, ec);
        return ec ? -1 : long(n);
    }
    static std::vector<uint8_t> Ramp(int n) {
        std::vector<uint8_t> v(n);
        for (int i = 0; i < n; i++)
            v[i] = uint8_t(i * 7 + i / 256);
        return v;
    }
};

// The size of the new file (the save's, beside the old) after the writes and
// of the saved file after the close shows what went out when.
struct BlockCase {
    int size, beforeClose, afterClose;
};

TEST_F(Edfile, WritesGoOutInWholeBlocksAndTheRestAtClose) {
    const BlockCase cases[] = {{4095, 0, 4095}, {4096, 4096, 4096}, {4097, 4096, 4097}};
    for (const BlockCase &c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<uint8_t> data = Ramp(c.size);
        edfileSetDevice(EDFILE_DEVICE_FILE);
        ASSERT_EQ(edfileOpen("block.bin", 1), 1);
        EXPECT_EQ(edfileWrite(data.data(), c.size), 1);
        EXPECT_EQ(HostSize(std::string("BLOCK.BIN") + ZOFILE_SAVE_SUFFIX), c.beforeClose);
        EXPECT_EQ(edfileClose(), 1);
        EXPECT_EQ(HostSize("BLOCK.BIN"), c.afterClose);
        EXPECT_EQ(zotest::ReadHostFile("BLOCK.BIN"), std::string(data.begin(), data.end()));
    }
}

TEST_F(Edfile, ReadsArriveInOrderAcrossTheBufferEnd) {
    const std::vector<uint8_t> data = Ramp(5000);
    zotest::WriteHostFile("RAMP.BIN", std::string(data.begin(), data.end()));
    edfileSetDevice(EDFILE_DEVICE_FILE);
    ASSERT_EQ(edfileOpen("ramp.bin", 0), 1);
    std::vector<uint8_t> head(4090), ten(10);
    edfileRead(head.data(), 4090);
    edfileRead(ten.data(), 10); // 6 from this block, 4 from the next
    EXPECT_TRUE(std::equal(ten.begin(), ten.end(), data.begin() + 4090));
    EXPECT_EQ(edfileReadUByte(), data[4100]);
    EXPECT_EQ(edfileClose(), 1);
}

TEST_F(Edfile, TypedValuesRoundTripOnTheCard) {
    const float v[3] = {1.5f, -2.0f, 1e-3f};
    edfileSetDevice(EDFILE_DEVICE_CARD);
    ASSERT_EQ(edfileOpen("typed.bin", 1), 1);
    edfileWriteInt(-7);
    edfileWriteUInt(0xdeadbeef);
    edfileWriteFloat(0.25f);
    edfileWriteShort(-1);
    edfileWriteUShort(0xffff);
    edfileWriteByte(-2);
    edfileWriteUByte(200);
    edfileWriteVector(v);
    ASSERT_EQ(edfileClose(), 1);
    EXPECT_EQ(fs::file_size(fs::path(hw::Current()->mc.CardFolder(0, 0)) / "typed.bin"),
              4u + 4 + 4 + 2 + 2 + 1 + 1 + 12);

    edfileSetDevice(EDFILE_DEVICE_CARD);
    ASSERT_EQ(edfileOpen("typed.bin", 0), 1);
    EXPECT_EQ(edfileReadInt(), -7);
    EXPECT_EQ(edfileReadUInt(), 0xdeadbeefu);
    EXPECT_EQ(edfileReadFloat(), 0.25f);
    EXPECT_EQ(edfileReadShort(), -1);      // FF FF sign-extends
    EXPECT_EQ(edfileReadUShort(), 65535u); // FF FF
    EXPECT_EQ(edfileReadByte(), -2);
    EXPECT_EQ(edfileReadUByte(), 200u);
    float back[3] = {};
    edfileReadVector(back);
    EXPECT_EQ(std::memcmp(back, v, sizeof v), 0);
    EXPECT_EQ(edfileClose(), 1);
}

TEST_F(Edfile, ShortBytesFFFFReadSignedAndUnsigned) {
    zotest::WriteHostFile("FFFF.BIN", "\xff\xff\xff\xff");
    edfileSetDevice(EDFILE_DEVICE_FILE);
    ASSERT_EQ(edfileOpen("ffff.bin", 0), 1);
    EXPECT_EQ(edfileReadShort(), -1);
    EXPECT_EQ(edfileReadUShort(), 65535u);
    edfileClose();
}

TEST_F(Edfile, OneFileAtATimeAndEveryOpenSelectsItsDevice) {
    edfileSetDevice(EDFILE_DEVICE_FILE);
    ASSERT_EQ(edfileOpen("one.bin", 1), 1);
    edfileWriteInt(1);
    edfileSetDevice(EDFILE_DEVICE_FILE);
    EXPECT_EQ(edfileOpen("two.bin", 1), 0); // the open file stays untouched
    EXPECT_EQ(HostSize("TWO.BIN"), -1);
    edfileWriteInt(2);
    EXPECT_EQ(edfileClose(), 1);
    EXPECT_EQ(HostSize("ONE.BIN"), 8);
    EXPECT_EQ(edfileClose(), 0);            // nothing open
    EXPECT_EQ(edfileOpen("one.bin", 0), 0); // the close put the device back to 0
    edfileSetDevice(3);
    EXPECT_EQ(edfileOpen("one.bin", 0), 0);
    edfileSetDevice(EDFILE_DEVICE_FILE);
    EXPECT_EQ(edfileOpen("one.bin", 2), 0);
    EXPECT_EQ(edfileOpen("missing.bin", 0), 0);
    EXPECT_EQ(edfileClose(), 0);
}

TEST_F(Edfile, ReadOpenTakesThePackEntryElseTheFileSystem) {
    const std::vector<uint8_t> pak = zotools::WritePak(
        2, {{"inpack.bin", {'P', 'A', 'C', 'K'}}, {"both.bin", {'p', 'a', 'k', '!'}}});
    std::vector<uint32_t> words((pak.size() + 3) / 4);
    std::memcpy(words.data(), pak.data(), pak.size());
    const ZoFilePak *p = reinterpret_cast<const ZoFilePak *>(words.data());
    zotest::WriteHostFile("BOTH.BIN", "disk");
    zotest::WriteHostFile("LOOSE.BIN", "lose");
    struct Case {
        const char *name;
        bool withPak;
        const char *expect; // null: the open fails
    } cases[] = {
        {"INPACK.BIN", true, "PACK"}, {"both.bin", true, "pak!"},     {"both.bin", false, "disk"},
        {"loose.bin", true, "lose"},  {"inpack.bin", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        edfileSetDevice(EDFILE_DEVICE_FILE);
        edfileSetPak(c.withPak ? p : nullptr);
        if (!c.expect) {
            EXPECT_EQ(edfileOpen(c.name, 0), 0);
            continue;
        }
        ASSERT_EQ(edfileOpen(c.name, 0), 1);
        char got[5] = {};
        edfileRead(got, 4);
        EXPECT_STREQ(got, c.expect);
        EXPECT_EQ(edfileClose(), 1);
    }
    // A close clears the pack: the next open goes to the file system.
    edfileSetPak(p);
    edfileClose();
    edfileSetDevice(EDFILE_DEVICE_FILE);
    EXPECT_EQ(edfileOpen("inpack.bin", 0), 0);
}

TEST_F(Edfile, CopyMovesWholeFilesAndNothingForAMissingOne) {
    const std::vector<uint8_t> data = Ramp(8192);
    zotest::WriteHostFile("SRC.BIN", std::string(data.begin(), data.end()));
    EXPECT_EQ(edfileCopy("src.bin", "src.bin.bak"), 1);
    EXPECT_EQ(zotest::ReadHostFile("SRC.BIN.BAK"), std::string(data.begin(), data.end()));
    EXPECT_EQ(edfileCopy("none.bin", "none.bin.bak"), 0);
    EXPECT_EQ(HostSize("NONE.BIN.BAK"), -1);
    EXPECT_EQ(hw::Current()->hostfs.InUse(), 0);
}

TEST_F(Edfile, BlocksSaveAndLoadOnTheCard) {
    const std::vector<uint8_t> data = Ramp(6000);
    EXPECT_EQ(edfileSaveBlock("blk.dat", 6000, data.data()), 1);
    std::vector<uint8_t> back(6000);
    EXPECT_EQ(edfileLoadBlock("blk.dat", 6000, back.data()), 1);
    EXPECT_EQ(back, data);
    EXPECT_EQ(edfileLoadBlock("none.dat", 4, back.data()), 0);
}

// A full card takes only part of a save: the writers and the close say so.
TEST_F(Edfile, AShortWriteOnAFullCardFailsTheSave) {
    hw::Current()->mc.Fill(0, 0, hw::kMcClusters - 5); // room for a few KB
    const std::vector<uint8_t> data = Ramp(3 * 4096);
    edfileSetDevice(EDFILE_DEVICE_CARD);
    ASSERT_EQ(edfileOpen("big.dat", 1), 1);
    EXPECT_EQ(edfileWrite(data.data(), 4096), 1);
    EXPECT_EQ(edfileWrite(data.data(), 2 * 4096), 0);
    EXPECT_EQ(edfileWriteInt(5), 0);
    EXPECT_EQ(edfileClose(), 0);
    EXPECT_EQ(edfileSaveBlock("big2.dat", 3 * 4096, data.data()), 0);
    // The next file starts clean.
    hw::Current()->mc.Fill(0, 0, 0);
    EXPECT_EQ(edfileSaveBlock("small.dat", 4, data.data()), 1);
}

TEST_F(Edfile, ARemovedCardFailsTheClose) {
    edfileSetDevice(EDFILE_DEVICE_CARD);
    ASSERT_EQ(edfileOpen("gone.dat", 1), 1);
    edfileWriteInt(1);
    hw::Current()->mc.SetPresent(0, 0, false);
    EXPECT_EQ(edfileClose(), 0);
}

} // namespace

namespace {

// An archive entry stored packed reads as the file it stands for, and the
// unpacked copy goes with the close.
TEST_F(Edfile, APackedArchiveEntryReadsUnpacked) {
    ZoDatFileInit();
    std::vector<uint8_t> data(3000);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = uint8_t(i % 7 == 0 ? i : 0); // mostly zeros: packs well
    zotools::DatBuild build = zotools::BuildDat({{"Levels/packed.bin", data, true}});
    ASSERT_TRUE(build.error.empty());
    zotest::WriteHostFile("EDTEST.DAT", std::string(build.bytes.begin(), build.bytes.end()));
    ZoDat *dat = ZoDatOpen("edtest.dat", nullptr, nullptr);
    ASSERT_NE(dat, nullptr);
    ZoDatSetCurrent(dat);
    const int entry = ZoDatFindFile(dat, "Levels/packed.bin");
    ASSERT_GE(entry, 0);
    EXPECT_TRUE(dat->entries[entry].flags & ZODAT_ENTRY_PACKED);
    edfileSetDevice(EDFILE_DEVICE_FILE);
    ASSERT_EQ(edfileOpen("Levels/packed.bin", 0), 1);
    std::vector<uint8_t> back(data.size());
    edfileRead(back.data(), int(back.size()));
    EXPECT_EQ(edfileClose(), 1);
    EXPECT_EQ(back, data);
    ZoDatSetCurrent(nullptr);
    ZoDatClose(dat);
    std::filesystem::remove(std::filesystem::path(zotest::HostRoot()) / "EDTEST.DAT");
}

} // namespace

namespace {

// A save cut at any point leaves the old file whole; one that goes through
// leaves the new one. On the host and on the card.
TEST_F(Edfile, ACutSaveLeavesTheOldFileWhole) {
    const std::vector<uint8_t> old = Ramp(5000), next = Ramp(9000);
    const fs::path card = fs::path(hw::Current()->mc.CardFolder(0, 0)) / "cut.bin";
    struct Case {
        int device, nth, bytes; // nth 0: no cut
    } cases[] = {{EDFILE_DEVICE_FILE, 1, 0},   {EDFILE_DEVICE_FILE, 1, 100},
                 {EDFILE_DEVICE_FILE, 3, 808}, {EDFILE_DEVICE_FILE, 0, 0},
                 {EDFILE_DEVICE_CARD, 1, 0},   {EDFILE_DEVICE_CARD, 2, 4095},
                 {EDFILE_DEVICE_CARD, 3, 1},   {EDFILE_DEVICE_CARD, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " " << c.nth << " " << c.bytes);
        const bool onCard = c.device == EDFILE_DEVICE_CARD;
        const std::string oldText(old.begin(), old.end()), nextText(next.begin(), next.end());
        if (onCard)
            std::ofstream(card, std::ios::binary) << oldText;
        else
            zotest::WriteHostFile("CUT.BIN", oldText);
        edfileSetDevice(c.device);
        ASSERT_EQ(edfileOpen("cut.bin", 1), 1);
        if (onCard)
            hw::Current()->mc.CutWrite(c.nth, c.bytes);
        else
            hw::Current()->hostfs.CutWrite(c.nth, c.bytes);
        edfileWrite(next.data(), int(next.size()));
        const int closed = edfileClose();
        hw::Current()->hostfs.CutWrite(0, 0);
        hw::Current()->mc.ClearFaults();
        hw::Current()->mc.SetPresent(0, 0, true);
        EXPECT_EQ(closed, c.nth == 0 ? 1 : 0);
        std::ifstream in(onCard ? card : fs::path(zotest::HostRoot()) / "CUT.BIN",
                         std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
                  c.nth == 0 ? nextText : oldText);
        // What is there loads.
        edfileSetDevice(c.device);
        ASSERT_EQ(edfileOpen("cut.bin", 0), 1);
        EXPECT_EQ(edfileRemaining(), int64_t(c.nth == 0 ? next.size() : old.size()));
        edfileClose();
    }
}

// A refill whose read fails is read again, as every load is, and reports it.
TEST_F(Edfile, AFailedRefillIsReadAgain) {
    const std::vector<uint8_t> data = Ramp(6000);
    zotest::WriteHostFile("RETRY.BIN", std::string(data.begin(), data.end()));
    edfileSetDevice(EDFILE_DEVICE_FILE);
    ASSERT_EQ(edfileOpen("retry.bin", 0), 1);
    hw::Current()->hostfs.FailReads(2); // the refill's first two tries
    std::vector<uint8_t> back(6000);
    zotest::ConsoleCapture console;
    edfileRead(back.data(), 6000);
    EXPECT_EQ(back, data);
    EXPECT_NE(console.text().find("recoverable read failure"), std::string::npos);
    edfileClose();
}

// Reads stop at the file's end, on the card as on the file system: what
// lies beyond reads as zeros and the remaining count says where it is.
TEST_F(Edfile, ReadsStopAtTheFilesEnd) {
    const fs::path card = fs::path(hw::Current()->mc.CardFolder(0, 0)) / "short.bin";
    std::ofstream(card, std::ios::binary) << std::string("\x07\x00\x00\x00\x05\x00\x00\x00", 8);
    zotest::WriteHostFile("SHORT.BIN", std::string("\x07\x00\x00\x00\x05\x00\x00\x00", 8));
    for (int device : {EDFILE_DEVICE_FILE, EDFILE_DEVICE_CARD}) {
        SCOPED_TRACE(device);
        edfileSetDevice(device);
        ASSERT_EQ(edfileOpen("short.bin", 0), 1);
        EXPECT_EQ(edfileRemaining(), 8);
        EXPECT_EQ(edfileReadInt(), 7);
        EXPECT_EQ(edfileRemaining(), 4);
        EXPECT_EQ(edfileReadInt(), 5);
        EXPECT_EQ(edfileRemaining(), 0);
        std::vector<uint8_t> beyond(5000, 0xEE);
        edfileRead(beyond.data(), 5000);
        EXPECT_EQ(beyond, std::vector<uint8_t>(5000, 0));
        EXPECT_EQ(edfileRemaining(), 0);
        // Back to the start, for readers that check a file whole first.
        ASSERT_EQ(edfileRewind(), 1);
        EXPECT_EQ(edfileRemaining(), 8);
        EXPECT_EQ(edfileReadInt(), 7);
        EXPECT_EQ(edfileClose(), 1);
        EXPECT_EQ(edfileRewind(), 0);
    }
}

} // namespace

namespace {

// A card close that fails is issued again: after more failed closes than the
// card has descriptors, files still open.
TEST_F(Edfile, AFailedCardCloseIsIssuedAgain) {
    ASSERT_EQ(edfileSaveBlock("again.dat", 4, "data"), 1);
    for (int i = 0; i < hw::kMcMaxFiles + 2; i++) {
        SCOPED_TRACE(i);
        edfileSetDevice(EDFILE_DEVICE_CARD);
        ASSERT_EQ(edfileOpen("again.dat", 0), 1);
        hw::Current()->mc.FailRequest(1); // the close
        EXPECT_EQ(edfileClose(), 1);
        hw::Current()->mc.ClearFaults();
    }
    char back[4] = {};
    EXPECT_EQ(edfileLoadBlock("again.dat", 4, back), 1);
    EXPECT_EQ(std::string(back, 4), "data");
}

} // namespace
