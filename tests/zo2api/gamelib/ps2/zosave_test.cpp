// The card machine and the blocking slot operations against the console
// model's card in port 0, with its faults.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zosave.h"
#include "platform/api.h"
#include "ps2mc.h"
#include "savefile.h"
#include "tests/common/fatal_trap.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zorndr.h"

namespace {

namespace fs = std::filesystem;

class Save : public testing::Test {
  protected:
    // Starts each test from the same place: faults cleared, a card in port 0, freshly formatted,
    // and the save module reset after that, so its first Run finds an empty card. cardType is 2
    // for this card and -1 when the port is empty, as the pulled card test shows.
    void SetUp() override {
        saved_ = ZoFileCurrentDevice;
        ZoFileInitDevicesPs2();
        ZoFileCurrentDevice = &ZoFileDevices[0];
        Mc().ClearFaults();
        Mc().SetPresent(0, 0, true);
        Mc().Reset();
        ZoMcFormat(0, 0);
        ZoSaveReset();
        std::vector<uint8_t> icon = zotools::IconFile();
        zotest::WriteHostFile("null.ico", std::string(icon.begin(), icon.end()));
        ASSERT_EQ(ZoSaveLoadIcon("null.ico", icon_), static_cast<int>(icon.size()));
        Run();
        ASSERT_EQ(ZoSaveStatus.cardType, 2);
    }
    void TearDown() override {
        Mc().ClearFaults();
        Mc().SetPresent(0, 0, true);
        Mc().SetFormatted(0, 0, true);
        Mc().Fill(0, 0, 0);
        Mc().Reset();
        ZoSaveReset();
        ZoFileCurrentDevice = saved_;
    }
    static hw::McService &Mc() { return hw::Current()->mc; }
    static fs::path Dir() { return fs::path(Mc().CardFolder(0, 0)) / "VASTEK-00001"; }
    // Polls until the machine is idle.
    static int Run() {
        // The poll comes before the check, so an idle machine still gets one poll and the result
        // is at least 1. After 500 polls without idle state 1 the test fails and 0 comes back,
        // rather than hanging.
        for (int i = 0; i < 500; i++) {
            ZoSaveUpdate();
            if (ZoSaveStatus.state == 1)
                return i + 1;
        }
        ADD_FAILURE() << "the machine never came back to idle";
        return 0;
    }
    // The rfind with position 0 is a starts-with test. The error code keeps a missing directory
    // from throwing: the list is then simply empty. Host directory order is not defined, so
    // callers compare a single name, a size or emptiness.
    static std::vector<std::string> SlotFiles(const std::string &prefix) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto &e : fs::directory_iterator(Dir(), ec))
            if (e.path().filename().string().rfind(prefix, 0) == 0)
                names.push_back(e.path().filename().string());
        return names;
    }
    // Makes the machine read the card again. Needed after files are put in or taken out of the
    // host folder directly, so that the slot table and the damaged flag match the card.
    static void Rescan() {
        ZoSaveSetDirName(nullptr);
        Run();
    }
    static void WriteCardFile(const std::string &name, const std::vector<uint8_t> &bytes) {
        fs::create_directories(Dir());
        std::ofstream(Dir() / name, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // The start call only gets a raw pointer and the work runs in later polls, so the bytes move
    // into data_, where they stay valid until the machine is idle again.
    int SaveSlot(int slot, std::vector<uint8_t> data, uint32_t value) {
        data_ = std::move(data);
        ZoSaveStartSave(slot, data_.data(), static_cast<int>(data_.size()), value);
        Run();
        return ZoSaveStatus.result;
    }
    // Filling with 0xEE first means a load that writes nothing, or too little, cannot pass on
    // bytes left in the buffer by an earlier load.
    int LoadSlot(int slot, std::vector<uint8_t> *out, int size) {
        out->assign(static_cast<size_t>(size), 0xEE);
        ZoSaveStartLoad(slot, out->data(), size);
        Run();
        return ZoSaveStatus.result;
    }
    ZoFileDevice *saved_ = nullptr;
    uint8_t icon_[4096] = {};
    std::vector<uint8_t> data_;
};

// A pattern that wraps at 256: Bytes(40, 1) begins 1, 8, 15. Two buffers of one length with
// different seeds differ at every byte, so a load that mixes old and new data equals neither.
std::vector<uint8_t> Bytes(int n, uint8_t seed) {
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        v[static_cast<size_t>(i)] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

TEST_F(Save, NamesCarryTheValueAndTheGeneration) {
    EXPECT_EQ(SaveSlot(0, Bytes(40, 1), 0), ZOSAVE_OK);
    // Sixteen characters: the prefix, two slot digits, eleven value digits and a generation
    // letter. Value 8 gives 01000000000, which fits octal digits with the lowest first, 0 + 1 * 8.
    std::string first = "qf00" + std::string(11, '0') + "a";
    EXPECT_EQ(SlotFiles("qf00"), std::vector<std::string>{first});
    EXPECT_EQ(ZoSaveSlots[0].present, 1);
    EXPECT_EQ(ZoSaveSlots[0].value, 0u);
    EXPECT_EQ(ZoSaveStatus.lastSlot, 0);
    // A second save writes the next generation and removes the first.
    EXPECT_EQ(SaveSlot(0, Bytes(40, 2), 8), ZOSAVE_OK);
    EXPECT_EQ(SlotFiles("qf00"), std::vector<std::string>{"qf0001000000000b"});
    EXPECT_EQ(ZoSaveSlots[0].value, 8u);
    EXPECT_EQ(zotools::GameFileName(2, 8, 0), "qf0201000000000a");
    std::vector<uint8_t> back;
    EXPECT_EQ(LoadSlot(0, &back, 40), ZOSAVE_OK);
    EXPECT_EQ(back, Bytes(40, 2));
}

TEST_F(Save, ScanCountsTheDirectory) {
    std::vector<uint8_t> icon = zotools::IconFile();
    std::vector<uint8_t> game = zotools::CardFile(Bytes(2000, 3), 0);
    std::string name = zotools::GameFileName(3, 12345, 0);
    WriteCardFile(name, game);
    WriteCardFile("icon.sys", std::vector<uint8_t>(964));
    WriteCardFile("VASTEK-00001", std::vector<uint8_t>(4));
    WriteCardFile("null.ico", icon);
    Rescan();
    EXPECT_EQ(ZoSaveSlots[3].present, 1);
    EXPECT_EQ(ZoSaveSlots[3].value, 12345u);
    EXPECT_STREQ(ZoSaveSlots[3].name, name.c_str());
    EXPECT_EQ(ZoSaveStatus.damaged, 0);
    EXPECT_EQ(ZoSaveStatus.anyGameFile, 1);
    // Each file counts in whole kilobytes, rounded up: icon.sys with 964 bytes and the marker with
    // 4 are 1 each. The last term is 1 for four files, as (4 - 1) / 2 drops its half.
    int sum = (static_cast<int>(game.size()) + 1023) / 1024 + 1 + 1 +
              (static_cast<int>(icon.size()) + 1023) / 1024;
    EXPECT_EQ(ZoSaveStatus.usedKB, sum + (4 - 1) / 2);
    std::vector<uint8_t> back;
    EXPECT_EQ(LoadSlot(3, &back, 2000), ZOSAVE_OK);
    EXPECT_EQ(back, Bytes(2000, 3));

    fs::remove(Dir() / "icon.sys");
    Rescan();
    EXPECT_EQ(ZoSaveStatus.damaged, 1);
    // The directory is judged before the slot: slot 3, whose file is intact, and slot 0, which has
    // none, give the same answer.
    EXPECT_EQ(LoadSlot(3, &back, 2000), ZOSAVE_DAMAGED);
    EXPECT_EQ(LoadSlot(0, &back, 2000), ZOSAVE_DAMAGED);
    fs::remove_all(Dir());
    // No Rescan between: the load looks at the card itself and does not rely on the earlier scan.
    EXPECT_EQ(LoadSlot(3, &back, 2000), ZOSAVE_NO_DIRECTORY);
}

TEST_F(Save, SlotsOutsideTheTableDoNothing) {
    std::vector<uint8_t> buffer(16);
    // The first numbers past either end of the table, which runs from 0 to 5. State is read
    // straight after each start, with no poll between, because a start that is taken leaves idle
    // state 1 at once.
    for (int slot : {6, -1}) {
        ZoSaveStartLoad(slot, buffer.data(), 16);
        EXPECT_EQ(ZoSaveStatus.state, 1);
        ZoSaveStartSave(slot, buffer.data(), 16, 0);
        EXPECT_EQ(ZoSaveStatus.state, 1);
        EXPECT_EQ(ZoSaveStatus.saving, 0);
        ZoSaveStartDelete(slot);
        EXPECT_EQ(ZoSaveStatus.state, 1);
    }
}

TEST_F(Save, APulledCardIsNoticedWhileIdle) {
    ASSERT_EQ(SaveSlot(1, Bytes(16, 1), 5), ZOSAVE_OK);
    ASSERT_EQ(ZoSaveStatus.lastSlot, 1);
    Mc().SetPresent(0, 0, false);
    int seen = -1;
    for (int poll = 1; poll <= 8; poll++) {
        ZoSaveUpdate();
        if (ZoSaveStatus.changed) {
            EXPECT_EQ(seen, -1) << "changed stays up for one poll only";
            seen = poll;
            EXPECT_EQ(ZoSaveStatus.slotLost, 1);
            EXPECT_EQ(ZoSaveStatus.cardType, -1);
            EXPECT_EQ(ZoSaveStatus.lastSlot, -1);
        } else {
            EXPECT_EQ(ZoSaveStatus.slotLost, 0);
        }
    }
    // Five idle polls, then the poll that takes the check's answer.
    EXPECT_GE(seen, 1);
    EXPECT_LE(seen, 6);
    // The card back in: another card, noticed the same way, then scanned.
    Mc().SetPresent(0, 0, true);
    // Run would not do here: the machine may already be idle at the first poll, before it has
    // noticed the card. Twelve polls cover up to six for the notice and the rest for the scan.
    for (int poll = 0; poll < 12; poll++)
        ZoSaveUpdate();
    EXPECT_EQ(ZoSaveStatus.cardType, 2);
    EXPECT_EQ(ZoSaveSlots[1].present, 1);
}

TEST_F(Save, DeletingTheLastFileRemovesTheDirectory) {
    ASSERT_EQ(SaveSlot(0, Bytes(16, 1), 1), ZOSAVE_OK);
    ASSERT_EQ(SaveSlot(4, Bytes(16, 2), 2), ZOSAVE_OK);
    ZoSaveStartDelete(4);
    Run();
    EXPECT_EQ(ZoSaveStatus.result, ZOSAVE_OK);
    EXPECT_TRUE(SlotFiles("qf04").empty());
    EXPECT_TRUE(fs::exists(Dir() / "VASTEK-00001"));
    EXPECT_EQ(ZoSaveStatus.lastSlot, -1); // the deleted slot was the last one
    ZoSaveStartDelete(0);
    Run();
    EXPECT_EQ(ZoSaveStatus.result, ZOSAVE_OK);
    EXPECT_EQ(ZoSaveStatus.lastSlot, -1);
    EXPECT_FALSE(fs::exists(Dir()));
    EXPECT_EQ(ZoSaveStatus.anyGameFile, 0);
}

TEST_F(Save, AFailedDeleteOfTheGameFileIsReported) {
    ASSERT_EQ(SaveSlot(2, Bytes(16, 1), 1), ZOSAVE_OK);
    // Set after the good save, since requests are counted from this call.
    Mc().FailRequest(3); // directory, listing, then the game file's delete
    ZoSaveStartDelete(2);
    Run();
    EXPECT_EQ(ZoSaveStatus.result, ZOSAVE_DELETE_FAILED);
    EXPECT_EQ(SlotFiles("qf02").size(), 1u);
}

TEST_F(Save, CardCallsTakeTheirTime) {
    Mc().SetLatency(3);
    int polls = 0;
    std::vector<uint8_t> data = Bytes(600, 4);
    ZoSaveStartSave(5, data.data(), 600, 7);
    // Run gives up after 500 polls, which slow calls could pass, so this test polls by itself with
    // a higher limit. The start has already left idle state 1, otherwise the loop would end at 0
    // polls.
    for (; polls < 2000 && ZoSaveStatus.state != 1; polls++)
        ZoSaveUpdate();
    Mc().SetLatency(0);
    EXPECT_EQ(ZoSaveStatus.result, ZOSAVE_OK);
    EXPECT_GT(polls, 40); // every call waits its polls
    EXPECT_EQ(SlotFiles("qf05").size(), 1u);
}

// After a good save, a second save fails at every request in turn, is cut
// inside every write and loses its card after every request; each time the
// slot then loads the old or the new data, checked, and a clean save after
// it leaves one file.
TEST_F(Save, ACutSaveKeepsTheLastGoodOne) {
    const std::vector<uint8_t> oldData = Bytes(300, 1), newData = Bytes(300, 9);
    enum Kind { kFail, kCut, kPull };
    for (Kind kind : {kFail, kCut, kPull}) {
        for (int step = 1; step <= 24; step++) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " step " << step);
            // Each step starts from one good file in a new directory; leftovers from the step
            // before could otherwise change which request or write the fault hits.
            fs::remove_all(Dir());
            Rescan();
            ASSERT_EQ(SaveSlot(2, oldData, 1), ZOSAVE_OK);
            if (kind == kFail)
                Mc().FailRequest(step);
            else if (kind == kCut)
                Mc().CutWrite(1 + step / 8, (step % 8) * 40);
            else
                Mc().PullAfter(0, 0, step);
            // The result is not checked, because a late fault can leave the new file complete;
            // what counts is what the slot loads afterwards.
            SaveSlot(2, newData, 2);
            Mc().ClearFaults();
            Mc().SetPresent(0, 0, true);
            Rescan();
            std::vector<uint8_t> back;
            ASSERT_EQ(LoadSlot(2, &back, 300), ZOSAVE_OK);
            EXPECT_TRUE(back == oldData || back == newData);
            ASSERT_EQ(SaveSlot(2, Bytes(300, 5), 3), ZOSAVE_OK);
            EXPECT_EQ(SlotFiles("qf02").size(), 1u);
            ASSERT_EQ(LoadSlot(2, &back, 300), ZOSAVE_OK);
            EXPECT_EQ(back, Bytes(300, 5));
        }
    }
}

TEST_F(Save, AFirstSaveCutShortLeavesADamagedDirectory) {
    // A first save also has to build the directory, and this request falls before icon.sys is
    // written. The machine leaves the partial directory in place, and the scan then calls it
    // damaged; the blocking ZoSaveWriteSlot removes its cut layout instead.
    Mc().FailRequest(12);
    EXPECT_EQ(SaveSlot(0, Bytes(32, 1), 0), ZOSAVE_SAVE_FAILED);
    Rescan();
    EXPECT_FALSE(fs::exists(Dir() / "icon.sys"));
    EXPECT_EQ(ZoSaveStatus.damaged, 1);
    std::vector<uint8_t> back;
    EXPECT_EQ(LoadSlot(0, &back, 32), ZOSAVE_DAMAGED);
}

TEST_F(Save, ATornNewerFileFallsBackToTheOlder) {
    std::vector<uint8_t> good = Bytes(64, 3);
    ASSERT_EQ(SaveSlot(1, good, 4), ZOSAVE_OK);
    std::vector<uint8_t> torn = zotools::CardFile(Bytes(64, 8), 1);
    torn.resize(50);
    WriteCardFile(zotools::GameFileName(1, 4, 1), torn);
    Rescan();
    // The scan goes by name and lists the newer file even though it is torn. Only the load finds
    // it bad and turns to generation 0.
    EXPECT_STREQ(ZoSaveSlots[1].name, zotools::GameFileName(1, 4, 1).c_str());
    std::vector<uint8_t> back;
    EXPECT_EQ(LoadSlot(1, &back, 64), ZOSAVE_OK);
    EXPECT_EQ(back, good);
    // A wrong sum in the only file is a damaged save.
    fs::remove(Dir() / zotools::GameFileName(1, 4, 0));
    std::vector<uint8_t> bad = zotools::CardFile(Bytes(64, 8), 1);
    bad[3] ^= 1;
    WriteCardFile(zotools::GameFileName(1, 4, 1), bad);
    EXPECT_EQ(LoadSlot(1, &back, 64), ZOSAVE_DAMAGED);
}

TEST_F(Save, SetNamesChangesTheDirectoryAndIcon) {
    ASSERT_EQ(SaveSlot(0, Bytes(8, 1), 0), ZOSAVE_OK);
    // Changing the names also forgets the last slot, which was 0 after the save above. The final
    // argument 1 comes out as secondLine 2.
    EXPECT_EQ(ZoSaveSetNames(nullptr, nullptr, nullptr, "OTHERDIR", "x.ico", "AB", 1), -1);
    EXPECT_EQ(ZoSaveStatus.lastSlot, -1);
    EXPECT_STREQ(ZoSaveDirName(), "OTHERDIR");
    EXPECT_STREQ(ZoSaveIcon.copyIcon, "x.ico");
    EXPECT_EQ(ZoSaveIcon.secondLine, 2);
    EXPECT_EQ(ZoSaveIcon.title[0], 'A');
    char longName[80];
    std::memset(longName, 'D', sizeof longName - 1);
    longName[79] = 0;
    ZoSaveSetNames(nullptr, nullptr, nullptr, longName, nullptr, nullptr, 16);
    EXPECT_EQ(std::strlen(ZoSaveDirName()), 31u);
}

TEST_F(Save, AResaveUsesTheLastSlot) {
    std::vector<uint8_t> data = Bytes(24, 1);
    EXPECT_EQ(ZoSaveStartResave(data.data(), 24, 3), 0);
    ASSERT_EQ(SaveSlot(4, data, 1), ZOSAVE_OK);
    EXPECT_EQ(ZoSaveStartResave(data.data(), 24, 3), 1);
    Run();
    EXPECT_EQ(ZoSaveStatus.result, ZOSAVE_OK);
    EXPECT_EQ(ZoSaveSlots[4].value, 3u);
    EXPECT_EQ(SlotFiles("qf04").size(), 1u);
}

TEST_F(Save, FormatClearsTheCard) {
    ASSERT_EQ(SaveSlot(0, Bytes(8, 1), 0), ZOSAVE_OK);
    ZoSaveStartFormat();
    Run();
    EXPECT_EQ(ZoSaveStatus.result, ZOSAVE_OK);
    EXPECT_EQ(ZoSaveStatus.anyGameFile, 0);
    EXPECT_FALSE(fs::exists(Dir()));
}

// The blocking operations; the icon passes through a render stream buffer.
class SaveNow : public Save {
  protected:
    void SetUp() override {
        Save::SetUp();
        packets_.assign(64 * 1024 + 128, 0);
        // Moves the start up to the next multiple of 64: an address with remainder 16 skips 48
        // bytes, an aligned one skips 64. The 128 spare bytes cover the largest skip.
        uint8_t *top = packets_.data() + (64 - reinterpret_cast<uintptr_t>(packets_.data()) % 64);
        ZoRndrStreamInit(64 * 1024, &top);
    }
    std::vector<uint8_t> packets_;
};

TEST_F(SaveNow, WritingASlotMakesTheLayout) {
    std::vector<uint8_t> data = Bytes(100, 2), back(100);
    EXPECT_EQ(ZoSaveSlotsUsed(), 0);
    ASSERT_EQ(ZoSaveWriteSlot(3, data.data(), 100), 1);
    EXPECT_EQ(fs::file_size(Dir() / "VASTEK-00001"), 4u);
    EXPECT_EQ(fs::file_size(Dir() / "icon.sys"), 964u);
    EXPECT_EQ(fs::file_size(Dir() / "null.ico"), zotools::IconFile().size());
    // These names differ from the machine's qf names, but the generation letter works the same
    // way: the second write makes b and removes a.
    EXPECT_EQ(SlotFiles("VASTEK-00001slot03"), std::vector<std::string>{"VASTEK-00001slot03a"});
    EXPECT_EQ(ZoSaveSlotsUsed(), 1);
    ASSERT_EQ(ZoSaveWriteSlot(3, Bytes(100, 7).data(), 100), 1);
    EXPECT_EQ(SlotFiles("VASTEK-00001slot03"), std::vector<std::string>{"VASTEK-00001slot03b"});
    EXPECT_EQ(ZoSaveReadSlot(3, back.data(), 100), 1);
    EXPECT_EQ(back, Bytes(100, 7));
    back.resize(200);
    EXPECT_EQ(ZoSaveReadSlot(3, back.data(), 200), 0); // the file is shorter
    back.resize(100);
    ASSERT_EQ(ZoSaveWriteSlot(5, data.data(), 100), 1);
    EXPECT_EQ(ZoSaveSlotsUsed(), 2);
    EXPECT_EQ(ZoSaveDeleteSlot(3), 1);
    EXPECT_TRUE(fs::exists(Dir()));
    EXPECT_EQ(ZoSaveDeleteSlot(5), 1);
    EXPECT_FALSE(fs::exists(Dir()));
    for (int slot : {6, -1}) {
        EXPECT_EQ(ZoSaveWriteSlot(slot, data.data(), 100), 0);
        EXPECT_EQ(ZoSaveReadSlot(slot, back.data(), 100), 0);
        EXPECT_EQ(ZoSaveDeleteSlot(slot), 0);
    }
    EXPECT_FALSE(fs::exists(Dir()));
}

TEST_F(SaveNow, AnIconLargerThanTheScratchBufferFailsTheWrite) {
    ZoRndrPacketBufferSet(packets_.data() +
                              (64 - reinterpret_cast<uintptr_t>(packets_.data()) % 64),
                          128); // halves of 64 bytes
    // Guards the premise: the icon passes through one half of the packet buffer, now 64 bytes, and
    // must not fit.
    ASSERT_GT(static_cast<int>(zotools::IconFile().size()), ZoRndrPacketBufferHalfSize());
    std::vector<uint8_t> data = Bytes(16, 1);
    EXPECT_EQ(ZoSaveWriteSlot(0, data.data(), 16), 0);
    EXPECT_FALSE(fs::exists(Dir()));
}

TEST_F(SaveNow, CardQueries) {
    EXPECT_EQ(ZoSaveCardPresent(), 1);
    EXPECT_EQ(ZoSaveCardIsPs2(), 1);
    EXPECT_EQ(ZoSaveCardReady(), 1);
    EXPECT_EQ(ZoSaveCardFree(0), hw::kMcClusters);
    Mc().Fill(0, 0, hw::kMcClusters - 50);
    // With argument 0 the call returns the number of free clusters; with a count it answers
    // whether that many are free, 50 of 50 being enough.
    EXPECT_EQ(ZoSaveCardFree(0), 50);
    EXPECT_EQ(ZoSaveCardFree(100), 0);
    EXPECT_EQ(ZoSaveCardFree(50), 1);
    EXPECT_EQ(ZoSaveCardUnformat(), 1);
    EXPECT_EQ(ZoSaveCardReady(), 0);
    EXPECT_EQ(ZoSaveCardPresent(), 1);
    EXPECT_EQ(ZoSaveCardFree(0), 0);
    EXPECT_EQ(ZoSaveCardFormat(), 1);
    EXPECT_EQ(ZoSaveCardReady(), 1);
    Mc().SetPresent(0, 0, false);
    EXPECT_EQ(ZoSaveCardPresent(), 0);
    EXPECT_EQ(ZoSaveCardFormat(), 0);
}

TEST_F(SaveNow, ACutLayoutIsRemovedAndAMarkerlessDirectoryMended) {
    std::vector<uint8_t> data = Bytes(40, 2);
    Mc().FailRequest(9); // inside the layout's writes
    EXPECT_EQ(ZoSaveWriteSlot(1, data.data(), 40), 0);
    Mc().ClearFaults();
    EXPECT_FALSE(fs::exists(Dir()));
    // An empty directory without the marker, made by hand. The write completes it rather than
    // refusing it.
    fs::create_directories(Dir());
    EXPECT_EQ(ZoSaveWriteSlot(1, data.data(), 40), 1);
    EXPECT_EQ(fs::file_size(Dir() / "VASTEK-00001"), 4u);
    EXPECT_EQ(ZoSaveSlotsUsed(), 1);
}

TEST_F(SaveNow, ACutSlotWriteKeepsThePreviousFile) {
    std::vector<uint8_t> oldData = Bytes(80, 1), back(80);
    for (int step = 1; step <= 16; step++) {
        SCOPED_TRACE(step);
        fs::remove_all(Dir());
        ASSERT_EQ(ZoSaveWriteSlot(0, oldData.data(), 80), 1);
        Mc().PullAfter(0, 0, step);
        int wrote = ZoSaveWriteSlot(0, Bytes(80, 6).data(), 80);
        Mc().ClearFaults();
        Mc().SetPresent(0, 0, true);
        ASSERT_EQ(ZoSaveReadSlot(0, back.data(), 80), 1);
        EXPECT_TRUE(back == oldData || back == Bytes(80, 6));
        (void)wrote; // a write that lost its card after the check may still count
    }
}

} // namespace

namespace {

// A close the card refuses is issued again: with every step of the save
// failing in turn, three times over, no descriptor is lost, so the good save
// still loads and the next save works.
TEST_F(Save, FailedClosesAreIssuedAgain) {
    ASSERT_EQ(SaveSlot(2, Bytes(300, 1), 1), ZOSAVE_OK);
    // Unlike the cut save test, nothing is rebuilt between steps: a descriptor lost by one of the
    // 3 * 24 = 72 faulted saves would stay lost and add up until the saves at the end fail.
    for (int round = 0; round < 3; round++)
        for (int step = 1; step <= 24; step++) {
            Mc().FailRequest(step);
            SaveSlot(2, Bytes(300, 9), 2);
            Mc().ClearFaults();
        }
    Rescan();
    std::vector<uint8_t> back;
    ASSERT_EQ(LoadSlot(2, &back, 300), ZOSAVE_OK);
    EXPECT_TRUE(back == Bytes(300, 1) || back == Bytes(300, 9));
    ASSERT_EQ(SaveSlot(2, Bytes(300, 5), 3), ZOSAVE_OK);
    ASSERT_EQ(LoadSlot(2, &back, 300), ZOSAVE_OK);
    EXPECT_EQ(back, Bytes(300, 5));
}

} // namespace
