// Buttons and lists driven by the pad: selection moves, skips and wraps,
// page jumps, dynamic entries, sliders and the menu sounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui_record.h"
#include "gui_test.h"
#include "zopad.h"
#include "zopadbuttons.h"

namespace {

using zotest::GuiLog;
using zotest::MenuSounds;

// Kept outside the fixture because the query lambda captures nothing and can reach it only as a
// global. SetUp resets it, so no count carries over between tests.
int dynamicCount;

// Fixture that opens windows from script text and drives them by writing a pad state and updating
// the manager. The script's log action and the recorded sounds show what a press did.
class GuiMenu : public zotest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        sounds_.Start();
        std::memset(&pad_, 0, sizeof pad_);
        pads_[0] = &pad_;
        // The manager reads the pads through this array; the second slot stays null, so there is a
        // single pad.
        GuiMaker.pads = pads_;
        dynamicCount = 0;
        m->AddQuery(&m->m_queries, "count",
                    [](GUIWindow *, intptr_t *out, int32_t) { *out = dynamicCount; });
    }
    void TearDown() override { GuiTest::TearDown(); }
    // A list window "menu" of n buttons 10 high (button i logs i + 1), opened.
    GUIWindow *Menu(int n, const std::string &flags, const std::string &dead = "",
                    float height = 30) {
        // The flags are script lines put in front of the buttons. With buttons 10 high and no
        // space between them, the height sets the rows: the default 30 shows three.
        std::string s = "Begin window\n Name menu\n Size 100 " + std::to_string(height) +
                        "\n Space 0\n" + flags;
        for (int i = 0; i < n; i++) {
            s += " Begin button\n  Size 100 10\n  Action log " + std::to_string(i + 1) + "\n";
            // Every digit in dead names a button to disable, so "1" disables the second. One
            // character per index means that this works for buttons 0 to 9.
            if (dead.find(char('0' + i)) != std::string::npos)
                s += "  State ? CanSliderMoveLeft\n"; // its list has no slider: always off
            s += " End\n";
        }
        GUIWindow *w = Load(s + "End\n").front();
        w->SetState(1);
        Idle();
        // Throws away the sounds made while the menu opened, so a test sees those of its own
        // presses.
        MenuSounds::Take();
        return w;
    }
    void Idle() { Frame(0, 0); }
    // Held and pressed are given separately here, so the caller decides what counts as a new
    // press.
    void Frame(uint32_t held, uint32_t pressed) {
        pad_.buttons = held;
        pad_.pressed = pressed;
        m->Update(0.02f);
    }
    // One press and its release.
    void Press(uint32_t button, uint32_t alsoHeld = 0) {
        // The extra buttons are down in both frames but never reported as pressed, as a shoulder
        // button held beforehand would be.
        Frame(button | alsoHeld, button);
        Frame(alsoHeld, 0);
    }
    static int Selected(GUIWindow *menu) { return menu->m_list->m_selected; }
    MenuSounds sounds_;
    ZoPad pad_;
    ZoPad *pads_[2] = {};
};

using Sounds = std::vector<std::string>;

TEST_F(GuiMenu, WithoutLoopTheLastEntryIgnoresDownWithLoopItWraps) {
    for (bool loop : {false, true}) {
        GUIWindow *menu = Menu(3, loop ? " Loop\n" : "");
        Press(ZOPAD_DOWN);
        Press(ZOPAD_DOWN);
        ASSERT_EQ(Selected(menu), 2) << loop;
        MenuSounds::Take();
        Press(ZOPAD_DOWN);
        EXPECT_EQ(Selected(menu), loop ? 0 : 2);
        EXPECT_EQ(MenuSounds::Take(), loop ? Sounds{"SFX_MENUMOVE"} : Sounds{});
        // Removes the first menu, so that the second round's menu is the one that gets the pad.
        m->ClearAll();
    }
}

TEST_F(GuiMenu, SkipDeadButtonsStepsOverADisabledEntry) {
    GUIWindow *menu = Menu(3, " SkipDeadButtons\n", "1");
    // State 2 marks an entry that is disabled and not selected.
    EXPECT_EQ(menu->m_list->Child(1)->m_interactState, 2);
    Press(ZOPAD_DOWN);
    EXPECT_EQ(Selected(menu), 2);
    Press(ZOPAD_UP);
    EXPECT_EQ(Selected(menu), 0);
    menu->m_list->Select(menu->m_list->Child(1)); // a dead entry passes the selection on
    EXPECT_EQ(Selected(menu), 2);
}

TEST_F(GuiMenu, PageScrollJumpsAPageOfRows) {
    // A height of 40 holds four rows of 10, so one press goes from entry 0 to entry 4, and the
    // view scrolls to start there.
    GUIWindow *menu = Menu(10, " PageScroll\n", "", 40);
    ASSERT_EQ(menu->m_list->m_rows, 4);
    Press(ZOPAD_DOWN);
    EXPECT_EQ(Selected(menu), 4);
    EXPECT_EQ(menu->m_list->m_firstVisible, 4);
}

TEST_F(GuiMenu, AGridMovesARowOfEntriesSideways) {
    // The window is 30 by 40 and its entries 10 by 10, which gives 3 columns of 4 rows. Entries
    // run down a column first, so one step to the right adds the 4 rows to the index: 0 becomes 4.
    std::string script = "Begin window\n Name grid\n Size 30 40\n Space 0\n";
    for (int i = 0; i < 12; i++)
        script += " Begin button\n  Size 10 10\n  Action log 1\n End\n";
    GUIWindow *grid = Load(script + "End\n").front();
    grid->SetState(1);
    Idle();
    ASSERT_EQ(grid->m_list->m_columns, 3);
    ASSERT_EQ(grid->m_list->m_rows, 4);
    Press(ZOPAD_RIGHT);
    EXPECT_EQ(Selected(grid), 4);
    Press(ZOPAD_LEFT);
    EXPECT_EQ(Selected(grid), 0);
    Press(ZOPAD_LEFT); // no entry lies a row before the first
    EXPECT_EQ(Selected(grid), 0);
    m->ClearAll();
    GUIWindow *column = Menu(3, "");
    Press(ZOPAD_RIGHT); // a single column ignores the sideways input
    EXPECT_EQ(Selected(column), 0);
}

TEST_F(GuiMenu, ADynamicListFollowsItsQuerysCount) {
    GUIWindow *menu = Load("Begin window\n Name menu\n Size 100 30\n Dynamic ? count\n"
                           " Begin button\n  Name entry\n  Size 100 10\n  Action log 7\n"
                           " End\nEnd\n")
                          .front();
    // Taken before the list opens, as the count to which the windows in use must return once the
    // entries are gone.
    const int idle = zotest::GuiWindowsInUse(m);
    dynamicCount = 3;
    menu->SetState(1);
    EXPECT_EQ(menu->m_list->Count(), 3);
    dynamicCount = 5;
    zotest::ConsoleCapture capture;
    Idle();
    // Going from 3 to 5 creates the two entries that are lacking and keeps the others.
    EXPECT_NE(capture.text().find("Allocating 2 GUIWindows..."), std::string::npos);
    ASSERT_EQ(menu->m_list->Count(), 5);
    EXPECT_NE(menu->m_list->Child(4)->m_state, 0);
    dynamicCount = 0;
    Idle();
    EXPECT_EQ(menu->m_list->Count(), 0);
    EXPECT_EQ(zotest::GuiWindowsInUse(m), idle);
}

TEST_F(GuiMenu, AFailedCloneStopsTheFilling) {
    GUIWindow *menu = Load("Begin window\n Name menu\n Size 100 30\n Dynamic ? count\n"
                           " Begin button\n  Size 100 10\n  Action log 7\n End\nEnd\n")
                          .front();
    GUIPool &windows = m->Bank(0)->m_pools[GUIPOOL_WINDOW];
    // Leaves room for two more windows, so the third of the four clones fails and the list keeps
    // the two it has.
    windows.limit = windows.taken + 2;
    dynamicCount = 4;
    zotest::ConsoleCapture capture;
    menu->SetState(1);
    EXPECT_EQ(menu->m_list->Count(), 2);
    EXPECT_NE(capture.text().find("Dynamic list only able to create 2/4 windows"),
              std::string::npos);
}

TEST_F(GuiMenu, ClosingADynamicListDeletesItsEntries) {
    GUIWindow *menu = Load("Begin window\n Name menu\n Size 100 30\n Dynamic ? count\n"
                           " Begin button\n  Size 100 10\n End\nEnd\n")
                          .front();
    dynamicCount = 2;
    menu->SetState(1);
    zotest::ConsoleCapture capture;
    // Closing at once also deletes the entries at once, with no update in between.
    menu->SetStateNow(0);
    EXPECT_EQ(menu->m_list->Count(), 0);
    EXPECT_NE(capture.text().find("menu: Deleting 2 dynamic entries"), std::string::npos);
}

TEST_F(GuiMenu, ASentencedTemplateLeavesItsList) {
    GUIWindow *menu = Load("Begin window\n Name menu\n Size 100 30\n Dynamic ? count\n"
                           " Begin button\n  Size 100 10\n  OnCreate GiveDeathSentence\n"
                           " End\nEnd\n")
                          .front();
    // The button in the script is held as the list's template, from which entries are made, and is
    // not itself counted as an entry.
    ASSERT_NE(menu->m_list->m_template, nullptr);
    Idle(); // the sentence runs
    EXPECT_EQ(menu->m_list->m_template, nullptr);
    const int idle = zotest::GuiWindowsInUse(m);
    dynamicCount = 2;
    menu->SetState(1);
    Idle();
    // With its template gone the list can make no entries, although the query asks for two, and no
    // window may be taken from the pool.
    EXPECT_EQ(menu->m_list->Count(), 0);
    EXPECT_EQ(zotest::GuiWindowsInUse(m), idle);
}

// Closing everything closes the list, which deletes its entries, a sentenced
// one among them: that one is neither closed again nor deleted again.
TEST_F(GuiMenu, ClosingAllPassesOverAnEntryItsListDeleted) {
    GUIWindow *menu = Load("Begin window\n Name menu\n Size 100 30\n Dynamic ? count\n"
                           " Begin button\n  Size 100 10\n End\nEnd\n")
                          .front();
    const int idle = zotest::GuiWindowsInUse(m);
    dynamicCount = 3;
    menu->SetState(1);
    Idle();
    ASSERT_EQ(menu->m_list->Count(), 3);
    // The entry is now due for deletion but still in the list, so both the list's closing and the
    // sentence would delete it.
    m->GiveDeathSentence(menu->m_list->Child(1));
    m->DeactivateAllExceptNow(nullptr);
    EXPECT_EQ(menu->m_list->Count(), 0);
    // The sentence must be withdrawn when the list deletes the entry, or the next update would
    // delete it a second time.
    EXPECT_EQ(m->m_numDoomed, 0);
    EXPECT_EQ(m->m_numOpenWindows, 0);
    Idle();
    EXPECT_EQ(zotest::GuiWindowsInUse(m), idle);
}

// Adds a lone slider running from 0 to 10 in steps of 3.
class GuiSlider : public GuiMenu {
  protected:
    GUIButton *Slider() {
        GUIWindow *w = Load("Begin window\n Name s\n Size 10 10\n Slider 0 10 3\nEnd\n").front();
        w->SetState(1);
        Idle();
        MenuSounds::Take();
        return w->m_button;
    }
};

TEST_F(GuiSlider, AStepPastTheEndStopsThereSilently) {
    GUIButton *b = Slider();
    const struct {
        uint32_t button, shoulder;
        int from, to;
        // From 9 a step right would reach 12, so the value stops at 10 without a sound; from 9 to
        // 6 and from 4 to 7 are whole steps and do sound. With L1 held the step is large enough to
        // pass 0 from 9, so it stops there silently.
        Sounds sounds;
    } cases[] = {{ZOPAD_RIGHT, 0, 9, 10, {}},
                 {ZOPAD_LEFT, 0, 9, 6, {"SFX_MENUMOVE"}},
                 {ZOPAD_LEFT, ZOPAD_L1, 9, 0, {}},
                 {ZOPAD_RIGHT, 0, 4, 7, {"SFX_MENUMOVE"}}};
    for (const auto &c : cases) {
        b->m_sliderValue = int16_t(c.from);
        Press(c.button, c.shoulder);
        EXPECT_EQ(b->m_sliderValue, c.to) << c.from << " " << c.button;
        EXPECT_EQ(MenuSounds::Take(), c.sounds) << c.from << " " << c.button;
    }
}

TEST_F(GuiSlider, AValueNearTheSixteenBitLimitDoesNotWrap) {
    GUIButton *b = Slider();
    // At 32766 a step of 3 gives 32769, which no longer fits in 16 bits. The sum has to be made in
    // a wider type and limited before it is stored, or it would come out negative.
    b->m_sliderMin = -32760;
    b->m_sliderMax = 32767;
    b->m_sliderValue = 32766;
    Press(ZOPAD_RIGHT);
    EXPECT_EQ(b->m_sliderValue, 32767);
    // A step down gives -32762, which still fits in 16 bits but lies below the minimum, so it is
    // raised to -32760.
    b->m_sliderValue = -32759;
    Press(ZOPAD_LEFT);
    EXPECT_EQ(b->m_sliderValue, -32760);
    EXPECT_EQ(MenuSounds::Take(), Sounds{});
}

TEST_F(GuiMenu, EntriesOfNoSizeMakeOneColumnAndRow) {
    // The button has no Size line. Dividing the window's size by an entry size of zero has no
    // usable result, so columns and rows must come out as 1.
    GUIWindow *w = Load("Begin window\n Name flat\n Size 50 50\n Space 0\n"
                        " Begin button\n  Action log 1\n End\nEnd\n")
                       .front();
    EXPECT_EQ(w->m_list->m_columns, 1);
    EXPECT_EQ(w->m_list->m_rows, 1);
    EXPECT_EQ(w->m_list->m_visibleCount, 1);
}

TEST_F(GuiSlider, AcceptOnASliderWithoutActionsIsRefused) {
    Slider();
    Press(ZOPAD_CROSS);
    EXPECT_EQ(MenuSounds::Take(), Sounds{"SFX_MENUNOENTRY"});
}

TEST_F(GuiMenu, AcceptOnADisabledSelectedButtonRunsNothing) {
    GUIWindow *w = Load("Begin window\n Name b\n Size 10 10\n Action log 1\n"
                        " State ? CanSliderMoveLeft\n OnUnselected log int 9\nEnd\n")
                       .front();
    w->SetState(1);
    Idle();
    // State 3 is a button both selected and disabled. Its State condition is false because the
    // window has no slider to move.
    EXPECT_EQ(w->m_interactState, 3);
    MenuSounds::Take();
    Press(ZOPAD_CROSS);
    // Accept leaves the button's own action alone, which would log 1, and runs its OnUnselected
    // action, which logs 9.
    EXPECT_EQ(GuiLog(), std::vector<int>{9});
    EXPECT_EQ(MenuSounds::Take(), Sounds{"SFX_MENUNOENTRY"});
}

TEST_F(GuiMenu, AcceptRunsTheActionsOfTheSelectedEntry) {
    Menu(3, "");
    Press(ZOPAD_DOWN);
    MenuSounds::Take();
    Press(ZOPAD_CROSS);
    // The selection moved to entry 1, and entry i logs i + 1.
    EXPECT_EQ(GuiLog(), std::vector<int>{2});
    EXPECT_EQ(MenuSounds::Take(), Sounds{"SFX_MENUSELECT"});
    EXPECT_EQ(m->GetListItemIndex(), 1);
}

TEST_F(GuiMenu, AButtonWaitsWhileItsPageAnimates) {
    GUIWindow *w = Load("Begin window\n Name page\n Size 50 50\n Animation linear 1\n"
                        " Begin window\n  Name b\n  Size 10 10\n  Action log 1\n End\nEnd\n")
                       .front();
    w->SetState(1);
    Idle();
    // The page's animation lasts one second, and only a few frames of 0.02 have passed, so this
    // press must be lost.
    Press(ZOPAD_CROSS);
    EXPECT_TRUE(GuiLog().empty());
    // Sixty frames of 0.02 make 1.2 seconds, enough for the animation to finish.
    for (int i = 0; i < 60; i++)
        Idle();
    Press(ZOPAD_CROSS);
    EXPECT_EQ(GuiLog(), std::vector<int>{1});
}

TEST_F(GuiMenu, BackOnAPageWithABackPageGoesBack) {
    GUIWindow *menu = Menu(2, "");
    GUIWindow *home = zotest::AddGuiWindow(m, 0, "home");
    menu->m_backPage = home;
    Press(ZOPAD_TRIANGLE);
    EXPECT_EQ(MenuSounds::Take(), Sounds{"SFX_MENUBACK"});
    EXPECT_EQ(menu->m_state, 0);
    EXPECT_NE(home->m_state, 0);
}

} // namespace
