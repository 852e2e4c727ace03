// The card screens driven frame by frame over the card machine and the
// driver, as the game's loop would drive them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "frame_fixture.h"
#include "golden.h"
#include "platform/machine.h"
#include "zopadbuttons.h"
#include "zotrig.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// Holds the text of the latest drawn frame: Hook appends to it, and Step empties it just before
// drawing.
std::vector<std::string> printed;
void Hook(const char *text, float, float, uint32_t) {
    printed.push_back(text);
}

// The base decides what the screens run on: plain fonts for the text tests, or a frame system that
// yields pictures. The members are reached through this-> or a qualified name where they depend on
// that base.
template <class Base> class ScreensOn : public zotest::CardTestOn<Base> {
  protected:
    template <class... A> explicit ScreensOn(A... a) : zotest::CardTestOn<Base>(a...) {}
    void SetUp() override {
        zotest::CardTestOn<Base>::SetUp();
        ZoTrigInit();
        apimenuInit(nullptr, 0, 0, nullptr, 0, 0);
        apimenuReset(); // reset under test: the menu stack emptied
        // Three slots and a 64-byte game block filled with 0 to 63, so a load can be told from
        // untouched memory.
        apisaveInit(3, nullptr, game_, 64, 0, nullptr);
        apitextSetPrintHook(Hook);
        for (int i = 0; i < 64; i++)
            game_[i] = static_cast<uint8_t>(i);
    }
    // One frame of the loop: card work, input, drawing.
    static void Step(int pressed = 0) {
        apisaveUpdate();
        apimenuUpdate(pressed, pressed, 0, 0, 0, 0, ZOPAD_CROSS, ZOPAD_TRIANGLE, 0.1f);
        printed.clear();
        apimenuDraw(0);
    }
    static bool Shown(const char *part) {
        return std::any_of(printed.begin(), printed.end(),
                           [&](const std::string &s) { return s.find(part) != std::string::npos; });
    }
    // Presses after a quiet frame, so each counts once.
    static void Press(int button) {
        Step();
        Step(button);
    }
    // Frames until the top menu is id (or the stack is empty for 0).
    static bool Until(int id, int frames = 200) {
        for (int i = 0; i < frames; i++) {
            if (apimenuTopId() == id)
                return true;
            Step();
        }
        return apimenuTopId() == id;
    }
    // Saves by raising the request directly, without any menu, to give a test a filled slot to
    // start from.
    void SaveInto(int slot) {
        ApiSave.slot = slot;
        ApiSave.saveRequest = 1;
        this->Settle();
        ASSERT_EQ(ApiSave.saveFailed, 0);
    }
    uint8_t game_[64] = {};
};

using Screens = ScreensOn<zotest::Fonts>;

TEST_F(Screens, AFullCardRefusesEmptySlotsButOverwrites) {
    SaveInto(1);
    Rescan();
    // The save used up space, so the card is scanned again before the free size is read. Filling
    // all but 2 KB leaves too little for a new save, yet replacing slot 1 is still offered.
    Mc().Fill(0, 0, ZoSaveStatus.freeKB - 2);
    Rescan();
    ASSERT_EQ(ZoSaveStatus.freeKB, 2);
    apimenuOpen(1000, 0);
    Step();
    EXPECT_EQ(apimenuTopId(), 1000);
    EXPECT_TRUE(Shown("Insufficent space"));
    EXPECT_TRUE(Shown("No Space"));
    EXPECT_TRUE(Shown("Present"));
    Press(ZOPAD_CROSS); // slot 1 of the screen, empty
    EXPECT_EQ(apimenuTopId(), 1000);
    Press(ZOPAD_RIGHT);
    Press(ZOPAD_CROSS);
    EXPECT_EQ(apimenuTopId(), 1008);
    EXPECT_EQ(ApiSave.slot, 1);
    Step();
    EXPECT_TRUE(Shown("Do you wish to overwrite previous Save?"));
}

TEST_F(Screens, AGoodFormatReturnsToTheSaveScreenAndSavesSlot0) {
    Mc().SetFormatted(0, 0, false);
    Rescan();
    ASSERT_EQ(ZoSaveStatus.formatted, 0);
    apimenuOpen(1000, 0);
    ASSERT_EQ(apimenuTopId(), 1006);
    Step();
    EXPECT_TRUE(Shown("is unformatted"));
    // The confirmation does not open on its yes row, so UP comes before the accept here and in the
    // tests below.
    Press(ZOPAD_UP);
    Press(ZOPAD_CROSS);
    EXPECT_EQ(apimenuTopId(), 1007);
    ASSERT_TRUE(Until(1009));
    // The save screen is still under the saving screen, which shows that formatting came back to
    // it before the save began.
    EXPECT_EQ(apimenuIdBelow(), 1000);
    ASSERT_TRUE(Until(0));
    EXPECT_EQ(ApiSave.saveFailed, 0);
    EXPECT_EQ(ZoSaveSlots[0].present, 1);
    EXPECT_EQ(ZoSaveStatus.lastSlot, 0);
}

TEST_F(Screens, ACorruptLoadShowsItAndReturnsToTheSlots) {
    std::vector<uint8_t> framed = zotools::GameBlock(std::vector<uint8_t>(64, 3));
    // One changed bit in the framed block is enough for the load to be reported as corrupt.
    framed[64] ^= 1;
    WriteSaveDir({{zotools::GameFileName(1, 0, 0), zotools::CardFile(framed, 0)}});
    Rescan();
    apimenuOpen(1012, 0);
    EXPECT_EQ(apimenuTopId(), 1012);
    Press(ZOPAD_RIGHT);
    Press(ZOPAD_CROSS);
    ASSERT_EQ(apimenuTopId(), 1013);
    Press(ZOPAD_UP);
    Press(ZOPAD_CROSS);
    ASSERT_EQ(apimenuTopId(), 1014);
    // The message may show for some frames of the loop only, so the flags collect it over the
    // whole run.
    bool corrupt = false, failed = false;
    for (int i = 0; i < 100 && apimenuTopId() == 1014; i++) {
        Step();
        corrupt |= Shown("Load Corrupted");
        failed |= Shown("Failed to Load");
    }
    EXPECT_TRUE(corrupt);
    EXPECT_FALSE(failed);
    EXPECT_EQ(apimenuTopId(), 1012);
    EXPECT_EQ(game_[5], 5); // untouched
}

TEST_F(Screens, AGoodLoadCopiesTheGameBack) {
    SaveInto(2);
    // The block is wiped first, so the 63 checked at the end must have come from the card.
    std::fill(game_, game_ + 64, 0);
    Rescan();
    apimenuOpen(1012, 0);
    Press(ZOPAD_RIGHT);
    Press(ZOPAD_RIGHT);
    Press(ZOPAD_CROSS);
    Press(ZOPAD_UP);
    Press(ZOPAD_CROSS);
    ASSERT_EQ(apimenuTopId(), 1014);
    ASSERT_TRUE(Until(0));
    EXPECT_EQ(game_[63], 63);
}

TEST_F(Screens, PullingTheCardClosesTheConfirmation) {
    apimenuOpen(1000, 0);
    Press(ZOPAD_CROSS);
    ASSERT_EQ(apimenuTopId(), 1008);
    // With the card gone, the confirmation has to close by itself within ten frames, and the
    // screen for a missing card follows.
    Mc().SetPresent(0, 0, false);
    for (int i = 0; i < 10 && apimenuTopId() == 1008; i++)
        Step();
    EXPECT_NE(apimenuTopId(), 1008);
    ASSERT_TRUE(Until(1002));
    Step();
    EXPECT_TRUE(Shown("No memory card"));
    Press(ZOPAD_CROSS);
    EXPECT_EQ(apimenuTopId(), 1016);
    Press(ZOPAD_UP);
    Press(ZOPAD_CROSS); // yes, cancel the save
    EXPECT_EQ(apimenuTopId(), 0);
}

TEST_F(Screens, ADirectSaveTakesTheLastSlotElseTheFirstFree) {
    SaveInto(0);
    // With no last slot known, the save goes to the first free one: slot 0 is taken, so slot 1,
    // with nothing to overwrite. With a last slot of 0, that slot is used again and the overwrite
    // flag is set.
    ZoSaveStatus.lastSlot = -1;
    Rescan();
    apimenuOpen(1020, 0);
    EXPECT_EQ(apimenuTopId(), 1008);
    EXPECT_EQ(ApiSave.slot, 1);
    EXPECT_EQ(ApiScreens.overwrite, 0);
    apimenuReset(); // reset under test: the menu stack emptied
    ZoSaveStatus.lastSlot = 0;
    apimenuOpen(1020, 0);
    EXPECT_EQ(ApiSave.slot, 0);
    EXPECT_EQ(ApiScreens.overwrite, 1);
    Press(ZOPAD_UP);
    Press(ZOPAD_CROSS);
    EXPECT_EQ(apimenuTopId(), 1009);
    ASSERT_TRUE(Until(0));
    EXPECT_EQ(ApiSave.saveFailed, 0);
}

TEST_F(Screens, TheStartupCheckEndsOnYesOrAGoodCard) {
    Mc().SetPresent(0, 0, false);
    Frames(8);
    apimenuOpen(1018, 0);
    Step();
    Step();
    EXPECT_EQ(ApiScreens.startupState, 1);
    EXPECT_TRUE(Shown("No memory card"));
    Press(ZOPAD_DOWN);
    Press(ZOPAD_CROSS);
    EXPECT_EQ(apimenuTopId(), 0);
    // Opened a second time, the check ends without a button once the card is back.
    apimenuOpen(1018, 0);
    Step();
    Step();
    ASSERT_EQ(ApiScreens.startupState, 1);
    Mc().SetPresent(0, 0, true);
    EXPECT_TRUE(Until(0, 40));
}

TEST_F(Screens, AGoodSaveAnnouncesTheAutosaveSlot) {
    // The fifth argument is 1 here and 0 in SetUp, and a finished save now leads to screen 1010
    // instead of closing the stack.
    apisaveInit(3, nullptr, game_, 64, 1, nullptr);
    apimenuOpen(1000, 0);
    Press(ZOPAD_CROSS);
    ASSERT_EQ(apimenuTopId(), 1008);
    Step();
    EXPECT_TRUE(Shown("Confirm Save?"));
    Press(ZOPAD_UP);
    Press(ZOPAD_CROSS);
    ASSERT_EQ(apimenuTopId(), 1009);
    ASSERT_TRUE(Until(1010));
    EXPECT_EQ(apimenuDepth(), 1);
    Step();
    // Slots count from 0 but are shown from 1, so slot 0 reads as Game 1.
    EXPECT_TRUE(Shown("Autosave will now use Game 1"));
    Press(ZOPAD_CROSS);
    EXPECT_EQ(apimenuTopId(), 0);
}

TEST_F(Screens, TheCardRemovedNoticeReportsItsAcknowledgement) {
    ApiSave.autosaveDisabledNotice = 1;
    apimenuOpen(1011, 0);
    // Opening the screen clears the flag, so the notice is not raised twice.
    EXPECT_EQ(ApiSave.autosaveDisabledNotice, 0);
    Step();
    EXPECT_TRUE(Shown("has been removed"));
    // The update returns 1 in the frame that accepts the notice, and 0 once the stack is empty.
    EXPECT_EQ(apimenuUpdate(0, ZOPAD_CROSS, 0, 0, 0, 0, ZOPAD_CROSS, ZOPAD_TRIANGLE, 0.1f), 1);
    EXPECT_EQ(apimenuTopId(), 0);
    EXPECT_EQ(apimenuUpdate(0, ZOPAD_CROSS, 0, 0, 0, 0, ZOPAD_CROSS, ZOPAD_TRIANGLE, 0.1f), 0);
}

TEST_F(Screens, DeletingShowsItsProgressThenCloses) {
    SaveInto(1);
    Rescan();
    apimenuOpen(1012, 0);
    ApiSave.slot = 1;
    ApiSave.deleteRequest = 1;
    // The delete is requested before its progress screen opens, so the first frame already finds
    // it under way.
    apimenuOpen(1015, 0);
    Step();
    EXPECT_TRUE(Shown("Deleting..."));
    bool deleted = false;
    for (int i = 0; i < 100 && apimenuTopId() == 1015; i++) {
        Step();
        deleted |= Shown("Delete complete");
    }
    EXPECT_TRUE(deleted);
    EXPECT_EQ(ZoSaveSlots[1].present, 0);
}

// Menu 1012 with two slots, one saved and one empty, as a picture.
class ScreensPicture : public ScreensOn<zotest::FrameSystem> {
  protected:
    ScreensPicture() : ScreensOn<zotest::FrameSystem>(640, 224, true) {}
};

TEST_F(ScreensPicture, TheLoadScreenWithTwoSlots) {
    apisaveInit(2, nullptr, game_, 64, 0, nullptr);
    SaveInto(0);
    Rescan();
    // Without the hook the text goes to the renderer and becomes part of the picture.
    apitextSetPrintHook(nullptr);
    apimenuOpen(1012, 0);
    ASSERT_EQ(apimenuTopId(), 1012);
    // A menu opens at alpha 0, so one update is needed before it can be seen.
    apimenuUpdate(0, 0, 0, 0, 0, 0, ZOPAD_CROSS, ZOPAD_TRIANGLE, 0.1f);
    uint64_t draw = 0;
    // Read before the frame ends, while the register still describes the buffer being drawn.
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80100808, 1.0f);
    apitextBegin();
    apimenuDraw(0);
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(640, 224, px.data());
    EXPECT_GOLDEN("load_two_slots.bmp", std::string(bmp.begin(), bmp.end()));
}

TEST_F(ScreensPicture, APanelIsGreyInsideItsFadingEdges) {
    uint64_t draw = 0;
    ZoVideoGetDrawFrameReg(&draw);
    apitextDrawBox(0, 0.0f, 0.0f, 0.5f, 0.5f);
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    EXPECT_NE(px[112 * 640 + 320], px[5 * 640 + 5]); // the middle against a corner
}

} // namespace
