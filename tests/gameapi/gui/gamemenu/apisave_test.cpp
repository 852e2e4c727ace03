// The save driver over the card machine: requests, the checksum frame,
// autosave and the message timers.
#include <gtest/gtest.h>

#include <cstring>

#include "card_fixture.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// The block holds 1, 4, 7 and so on up to 190, so no byte is zero or repeated, and a load that
// clears, shifts or skips bytes shows up in a comparison.
class Driver : public zotest::CardTest {
  protected:
    void SetUp() override {
        CardTest::SetUp();
        for (int i = 0; i < 64; i++)
            game_[i] = static_cast<uint8_t>(i * 3 + 1);
    }
    uint8_t game_[64] = {};
};

// Passed to apisaveInit as its callback; the 8 is looked for in the slot's value after a save.
uint32_t Value() {
    return 8;
}

TEST_F(Driver, InitialisersLimitTheSlots) {
    apisaveInit(9, nullptr, game_, 64, 0, nullptr);
    EXPECT_EQ(ApiSave.slotCount, 6);
    apisaveInit(4, nullptr, game_, 64, 0, nullptr);
    EXPECT_EQ(ApiSave.slotCount, 4);
    // With the second buffer asked for, the limit drops from six slots to five. The result is 0
    // when the count had to be cut and 1 when it was taken as given.
    EXPECT_EQ(apisaveInitEx(9, nullptr, game_, 64, 1, 32, 0, nullptr), 0);
    EXPECT_EQ(ApiSave.slotCount, 5);
    EXPECT_NE(ApiSave.secondBuffer, nullptr);
    EXPECT_EQ(apisaveInitEx(5, nullptr, game_, 64, 1, 32, 0, nullptr), 1);
    EXPECT_EQ(apisaveInitEx(9, nullptr, game_, 64, 0, 32, 0, nullptr), 0);
    EXPECT_EQ(ApiSave.slotCount, 6);
}

TEST_F(Driver, NoDataFailsAtOnceWithoutTheCard) {
    // The number only picks the case: 0 initialises with an empty block, 64 leaves the driver as
    // the framework reset made it.
    for (int size : {0, 64}) {
        if (size)
            fwtest::ResetFramework(); // no initialiser: no buffer
        else
            apisaveInit(3, nullptr, game_, 0, 0, nullptr);
        ApiSave.slot = 1;
        ApiSave.saveRequest = 1;
        // A single update must both consume the request and report the failure. The state stays at
        // 1, the idle state Settle waits for, so no card operation was begun.
        apisaveUpdate();
        EXPECT_EQ(ApiSave.saveFailed, 1);
        EXPECT_EQ(ApiSave.saveRequest, 0);
        EXPECT_EQ(ZoSaveStatus.state, 1);
        ApiSave.loadRequest = 1;
        apisaveUpdate();
        EXPECT_EQ(ApiSave.loadFailed, 1);
        EXPECT_EQ(ZoSaveStatus.state, 1);
    }
    EXPECT_FALSE(std::filesystem::exists(Dir()));
}

TEST_F(Driver, SaveThenLoadRoundTrips) {
    apisaveInit(3, Value, game_, 64, 0, nullptr);
    ApiSave.slot = 2;
    ApiSave.saveRequest = 1;
    Settle();
    EXPECT_EQ(ApiSave.saveFailed, 0);
    EXPECT_EQ(ZoSaveStatus.lastSlot, 2);
    EXPECT_EQ(ZoSaveSlots[2].value, 8u);
    uint8_t saved[64];
    std::memcpy(saved, game_, 64);
    // Wiping the block makes the comparison below depend on the load having written all 64 bytes.
    std::memset(game_, 0, 64);
    ApiSave.slot = 2;
    ApiSave.loadRequest = 1;
    Settle();
    EXPECT_EQ(ApiSave.loadFailed, 0);
    EXPECT_EQ(ApiSave.loadCorrupt, 0);
    EXPECT_EQ(std::memcmp(game_, saved, 64), 0);
    // Slot -1 starts nothing and fails.
    ApiSave.slot = -1;
    ApiSave.saveRequest = 1;
    apisaveUpdate();
    EXPECT_EQ(ApiSave.saveFailed, 1);
    // The refused save also clears the last slot, which was 2 until now.
    EXPECT_EQ(ZoSaveStatus.lastSlot, -1);
}

TEST_F(Driver, AWrongChecksumIsCorruptAndLeavesTheData) {
    std::vector<uint8_t> block(64, 7);
    std::vector<uint8_t> framed = zotools::GameBlock(block);
    // The sum follows the 64 data bytes, so flipping a bit at byte 64 spoils the sum and leaves
    // the data itself intact.
    framed[64] ^= 0x10; // the last word is not the sum
    WriteSaveDir({{zotools::GameFileName(1, 0, 0), zotools::CardFile(framed, 0)}});
    Rescan();
    ASSERT_EQ(ZoSaveSlots[1].present, 1);
    apisaveInit(3, nullptr, game_, 64, 0, nullptr);
    // Set by hand so that the -1 expected at the end has to come from the corrupt load and not
    // from the starting value.
    ZoSaveStatus.lastSlot = 1;
    uint8_t before[64];
    std::memcpy(before, game_, 64);
    ApiSave.slot = 1;
    ApiSave.loadRequest = 1;
    Settle();
    // Corrupt and failed are separate results: the file could be read, but its content was
    // refused.
    EXPECT_EQ(ApiSave.loadCorrupt, 1);
    EXPECT_EQ(ApiSave.loadFailed, 0);
    EXPECT_EQ(std::memcmp(game_, before, 64), 0);
    EXPECT_EQ(ZoSaveStatus.lastSlot, -1);
}

TEST_F(Driver, AutosaveFollowsTheLastSlot) {
    apisaveInit(3, nullptr, game_, 64, 1, nullptr);
    // This test has not saved yet, so there is no slot to follow and the request is dropped
    // without becoming pending.
    ApiSave.autosaveRequest = 1;
    apisaveUpdate();
    EXPECT_EQ(ApiSave.autosaveRequest, 0);
    EXPECT_EQ(ApiSave.autosavePending, 0);
    ApiSave.slot = 2;
    ApiSave.saveRequest = 1;
    Settle();
    ASSERT_EQ(ZoSaveStatus.lastSlot, 2);
    ApiSave.autosaveRequest = 1;
    apisaveUpdate();
    EXPECT_EQ(ApiSave.autosavePending, 1);
    EXPECT_EQ(ApiSave.autosaveNoticeShown, 1);
    // 1.5 s at 0.1 s a frame: the save starts in the frame the delay runs out.
    int frames = 0;
    // 1.5 / 0.1 is 15 frames, with one frame either way for float rounding. The cap of 40 ends the
    // loop if no save ever starts, and the upper bound then fails.
    while (!ApiSave.saveInProgress && frames < 40) {
        apisaveUpdate();
        frames++;
    }
    EXPECT_GE(frames, 14);
    EXPECT_LE(frames, 16);
    EXPECT_EQ(ApiSave.slot, 2);
    Settle();
    EXPECT_EQ(ApiSave.saveFailed, 0);
    EXPECT_EQ(ApiSave.autosavePending, 0);
    EXPECT_FLOAT_EQ(ApiSave.autosaveNotice, 1.5f);
    // 16 frames are 1.6 s, just past the 1.5 s the notice still had when the save finished.
    Frames(16);
    EXPECT_EQ(ApiSave.autosaveNoticeShown, 0);
}

TEST_F(Driver, APulledCardStopsAWaitingAutosave) {
    apisaveInit(3, nullptr, game_, 64, 1, nullptr);
    ApiSave.slot = 0;
    ApiSave.saveRequest = 1;
    Settle();
    ApiSave.autosaveRequest = 1;
    apisaveUpdate();
    Mc().SetPresent(0, 0, false);
    // 8 frames are 0.8 s, inside the 1.5 s delay, so the autosave is cancelled while waiting and
    // not in the middle of writing.
    Frames(8);
    EXPECT_EQ(ApiSave.cardChanged, 1);
    EXPECT_EQ(ApiSave.autosavePending, 0);
    EXPECT_EQ(ApiSave.autosaveDisabledNotice, 1);
    EXPECT_GT(ApiSave.save.second, 0.0f);
}

TEST_F(Driver, FormatAndDelete) {
    apisaveInit(3, nullptr, game_, 64, 0, nullptr);
    ApiSave.slot = 1;
    ApiSave.saveRequest = 1;
    Settle();
    ApiSave.slot = 1;
    ApiSave.deleteRequest = 1;
    Settle();
    EXPECT_EQ(ApiSave.deleteFailed, 0);
    // Deleting the only save takes the whole directory with it, not just the game file.
    EXPECT_FALSE(std::filesystem::exists(Dir()));
    ApiSave.formatRequest = 1;
    Settle();
    EXPECT_EQ(ApiSave.formatDone, 1);
    EXPECT_EQ(ApiSave.formatFailed, 0);
}

} // namespace
