// Windows found and switched by name across databanks, the bulk closes,
// styles by index and windows under a point.
#include <gtest/gtest.h>

#include <string>

#include "gui_test.h"

namespace {

using zotest::GuiTest;

TEST_F(GuiTest, TheFirstDatabankWinsAName) {
    GUIWindow *a = zotest::AddGuiWindow(m, 0, "Radar");
    zotest::AddGuiWindow(m, 1, "radar");
    // Names match without regard to case, so both windows fit and the databank order decides.
    EXPECT_EQ(m->FindWindow("RADAR", false), a);
    // A databank that is loading is passed over unless the second argument asks for it, so the
    // window in databank 1 is found first, and with true the one in databank 0 again.
    m->Bank(0)->m_loading = 1;
    EXPECT_NE(m->FindWindow("Radar", false), a);
    EXPECT_EQ(m->FindWindow("Radar", true), a);
}

TEST_F(GuiTest, AChildIsFoundOnlyDeep) {
    Load("Begin window\n Name page\n Begin window\n  Name inner\n End\nEnd\n");
    zotest::ConsoleCapture capture;
    // Switching by name searches top-level windows, so a child gives false and a warning.
    EXPECT_FALSE(m->SetWindowState("inner", 1));
    EXPECT_NE(capture.text().find("WARNING: Failed to find window 'inner'"), std::string::npos);
    GUIWindow *inner = m->FindWindowDeep("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->m_parent, m->FindWindow("page", false));
}

TEST_F(GuiTest, StateWithBackSetsTheBackPageOrNone) {
    GUIWindow *w = zotest::AddGuiWindow(m, 0, "w"), *back = zotest::AddGuiWindow(m, 1, "back");
    m->Bank(1)->m_loading = 1; // a back page is looked up in loading databanks too
    EXPECT_TRUE(m->SetWindowStateWithBack("w", "back", 1));
    EXPECT_EQ(w->m_backPage, back);
    EXPECT_NE(w->m_state, 0);
    w->SetStateNow(0);
    // An unknown back page does not stop the window from opening; it clears the back page left
    // from the call before.
    EXPECT_TRUE(m->SetWindowStateWithBack("w", "nobody", 1));
    EXPECT_EQ(w->m_backPage, nullptr);
    EXPECT_NE(w->m_state, 0);
}

TEST_F(GuiTest, FlashOpensTheWindowNamedFlash) {
    zotest::ConsoleCapture capture;
    m->FlashWindow();
    EXPECT_NE(capture.text().find("WARNING: Failed to find window 'flash'"), std::string::npos);
    // The window lies in databank 1 and is spelled with a capital, and is found all the same.
    GUIWindow *f = zotest::AddGuiWindow(m, 1, "Flash");
    m->FlashWindow();
    EXPECT_NE(f->m_state, 0);
    EXPECT_TRUE(m->IsWindowOpen("flash"));
}

TEST_F(GuiTest, DeactivateAllExceptNowDropsQueuedPages) {
    GUIWindow *open = zotest::AddGuiWindow(m, 0, "open"),
              *queued = zotest::AddGuiWindow(m, 0, "queued"),
              *kept = zotest::AddGuiWindow(m, 0, "kept");
    open->SetState(1);
    kept->SetState(1);
    // The queued page would open on a later update, so the update after the close shows whether
    // the queue was really emptied.
    m->SetNewPage(queued);
    m->DeactivateAllExceptNow(kept);
    m->Update(0.02f);
    EXPECT_EQ(open->m_state, 0);
    EXPECT_EQ(queued->m_state, 0);
    EXPECT_NE(kept->m_state, 0);
}

TEST_F(GuiTest, StylesAreCountedThroughEveryDatabank) {
    Load("Begin style\n Name a\nEnd\nBegin style\n Name b\nEnd\n", 0);
    Load("Begin style\n Name c\nEnd\n", 1, "test1.gui");
    ASSERT_EQ(m->GetNumStyles(), 3);
    EXPECT_EQ(m->GetStyleByIndex(0), m->FindStyle("a"));
    // Databank 0 holds indexes 0 and 1, so index 2 is the first style of databank 1.
    EXPECT_EQ(m->GetStyleByIndex(2), m->FindStyle("c"));
    EXPECT_EQ(m->GetStyleByIndex(m->GetNumStyles()), nullptr);
    EXPECT_EQ(m->GetStyleByIndex(-1), nullptr);
}

TEST_F(GuiTest, TheHitIndexStepsThroughOpenWindowsUnderAPoint) {
    auto roots = Load("Begin window\n Name big\n Position 0 0\n Size 50 50\n"
                      " Begin window\n  Name small\n  Position 10 10\n  Size 10 10\n End\nEnd\n"
                      "Begin window\n Name shut\n Position 0 0\n Size 50 50\nEnd\n");
    m->FindWindow("big", false)->SetState(1);
    // The point (15, 15) lies in "small", which spans 10 to 20, and also in "big"; the child comes
    // before its parent. Opening "big" was enough for its child to be hit.
    EXPECT_EQ(m->FindWindowAt(0, 15, 15), m->FindWindowDeep("small"));
    EXPECT_EQ(m->FindWindowAt(1, 15, 15), m->FindWindow("big", false));
    EXPECT_EQ(m->FindWindowAt(2, 15, 15), nullptr); // "shut" is closed
    EXPECT_EQ(m->FindWindowAt(0, 40, 40), m->FindWindow("big", false));
}

TEST_F(GuiTest, TheRootOfAWindowIsItsTopLevelAncestor) {
    Load(
        "Begin window\n Name top\n Begin window\n  Begin window\n   Name leaf\n  End\n End\nEnd\n");
    // The climb passes through a middle window that has no name.
    EXPECT_EQ(GUIMaker::GetRootWindow(m->FindWindowDeep("leaf")), m->FindWindow("top", false));
    EXPECT_EQ(GUIMaker::GetRootWindow(nullptr), nullptr);
}

TEST_F(GuiTest, ACorruptNamedListStops) {
    GUIWindow *a = zotest::AddGuiWindow(m, 0, "a"), *b = zotest::AddGuiWindow(m, 0, "b");
    EXPECT_EQ(m->Bank(0)->m_windows.m_list.Check(), 2);
    GUINamed *saved = b->prev;
    // The forward links stay whole, so the walk still reaches b and finds a back link that doesn't
    // match.
    b->prev = nullptr; // broken behind the list's back
    // The trap counts the fatal error, so the test can go on and look at it.
    zotest::FatalTrap trap;
    zotest::ConsoleCapture capture;
    m->Bank(0)->m_windows.m_list.Check();
    EXPECT_GE(trap.count(), 1);
    EXPECT_NE(capture.text().find("link->prev==prev"), std::string::npos);
    // The link is mended before the fixture takes the list down.
    b->prev = saved;
    EXPECT_EQ(b->prev, a);
}

} // namespace
