// Pages opened at the end of the update, back links walked by a backout,
// and the focus stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_test.h"

namespace {

using zotest::GuiLog;
using zotest::GuiTest;

// Opens P1, P2 and P3 in turn through the ChangePage action, so P3's back link leads to P2 and
// P2's to P1. The array counts from 0, so p[0] is P1. The unnamed child sits under P3 and lets a
// backout start below the page itself.
class GuiPages : public GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        for (int i = 0; i < 3; i++)
            p[i] = zotest::AddGuiWindow(m, 0, ("P" + std::to_string(i + 1)).c_str(), 10, 10);
        child = GUINew<GUIWindow>(&m->Bank(0)->m_pools[GUIPOOL_WINDOW]);
        // The child is made by hand, so both links are needed: the parent pointer for the way up
        // and the child list for the way down.
        child->m_parent = p[2];
        p[2]->m_children.Append(child);
        GUIAction *change = m->FindAction("ChangePage");
        p[0]->SetState(1);
        m->Update(0.02f);
        // The handler is called directly with the target page as its parameter. It queues the
        // page, and the Update that follows opens it before the next change starts from it.
        change->m_handler(p[0], reinterpret_cast<intptr_t>(p[1]), change);
        m->Update(0.02f);
        change->m_handler(p[1], reinterpret_cast<intptr_t>(p[2]), change);
        m->Update(0.02f);
    }
    GUIWindow *p[3] = {};
    GUIWindow *child = nullptr;
};

TEST_F(GuiPages, BackoutLevelsChooseHowFarBack) {
    ASSERT_NE(p[2]->m_state, 0);
    ASSERT_EQ(p[2]->m_backPage, p[1]);
    ASSERT_EQ(p[1]->m_backPage, p[0]);
    const struct {
        int levels;
        // Index into p of the page that should be queued. From P3, 2 goes back two pages to P1,
        // and 5 stops there because P1 has no back link. The values 0, 1, 6 and -3 go back a
        // single page to P2.
        int opened;
    } cases[] = {{0, 1}, {2, 0}, {5, 0}, {6, 1}, {1, 1}, {-3, 1}};
    for (const auto &c : cases) {
        m->Backout(child, c.levels);
        EXPECT_EQ(p[2]->m_state, 0) << c.levels; // the child's root page, not the child
        EXPECT_EQ(m->m_pageQueue[0], p[c.opened]) << c.levels;
        EXPECT_EQ(m->m_pageQueue[1], nullptr) << c.levels;
        EXPECT_TRUE(m->m_flags & GUIF_BACKINGOUT);
        // Empties the queue and reopens P3 so that the next case starts from the same state.
        m->m_pageQueue[0] = nullptr;
        p[2]->SetStateNow(1);
    }
}

TEST_F(GuiPages, TheQueuedBackPageOpensAtTheEndOfTheUpdate) {
    m->Backout(child, 0);
    m->Update(0.02f);
    EXPECT_NE(p[1]->m_state, 0);
    EXPECT_EQ(p[2]->m_state, 0);
    // p[1] carries the name P2.
    EXPECT_TRUE(m->IsWindowOpen("P2"));
}

TEST_F(GuiTest, APageWithoutABackPageStillHearsItsBackout) {
    GUIWindow *w =
        Load("Begin window\n Name w\n OnBackout log int 5\n Begin window\n End\nEnd\n").front();
    w->SetState(1);
    m->Backout(w->m_children.First(), 0);
    EXPECT_EQ(GuiLog(), std::vector<int>{5});
    // With no page to return to, the action runs but the window stays open and nothing is queued.
    EXPECT_NE(w->m_state, 0);
    EXPECT_EQ(m->m_pageQueue[0], nullptr);
}

TEST_F(GuiTest, EightPagesQueueAndANinthStops) {
    GUIWindow *w = zotest::AddGuiWindow(m, 0, "w");
    // The same page may be queued repeatedly, so one window is enough to fill the eight slots.
    for (int i = 0; i < GUI_MAX_PAGES; i++)
        m->SetNewPage(w);
    EXPECT_EQ(m->m_pageQueue[GUI_MAX_PAGES - 1], w);
    zotest::FatalTrap trap;
    zotest::ConsoleCapture capture;
    m->SetNewPage(w);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(capture.text().find("SetNewPage: too many pages already set"), std::string::npos);
}

TEST_F(GuiTest, OnlyAnImmediateRepeatOfAFocusIsIgnored) {
    GUIWindow *a = zotest::AddGuiWindow(m, 0, "a"), *b = zotest::AddGuiWindow(m, 0, "b");
    m->SetFocus(a);
    m->SetFocus(a);
    EXPECT_EQ(m->m_focusStack[1], nullptr);
    m->SetFocus(b);
    // The repeat counts only against the newest entry: a is pushed again after b, and the stack
    // reads a, b, a from newest to oldest.
    m->SetFocus(a);
    EXPECT_EQ(m->m_focusStack[0], a);
    EXPECT_EQ(m->m_focusStack[1], b);
    EXPECT_EQ(m->m_focusStack[2], a);
    EXPECT_EQ(m->m_focusStack[3], nullptr);
    // Removes both entries of a, leaving b alone on the stack.
    m->RemoveFocus(a);
    EXPECT_EQ(m->GetFocus(), b);
    EXPECT_EQ(m->m_focusStack[1], nullptr);
    m->SetFocus(nullptr);
    EXPECT_EQ(m->GetFocus(), nullptr);
}

TEST_F(GuiTest, ANinthFocusLosesTheOldest) {
    GUIWindow *w[9];
    for (int i = 0; i < 9; i++) {
        w[i] = zotest::AddGuiWindow(m, 0, "w");
        m->SetFocus(w[i]);
    }
    EXPECT_EQ(m->m_focusStack[0], w[8]);
    // Nine pushes into eight slots drop w[0], so the last slot holds w[1].
    EXPECT_EQ(m->m_focusStack[GUI_MAX_FOCUS - 1], w[1]);
}

TEST_F(GuiTest, FocusCoversTheFocusWindowsTree) {
    GUIWindow *a = zotest::AddGuiWindow(m, 0, "a"), *b = zotest::AddGuiWindow(m, 0, "b");
    GUIWindow *c = GUINew<GUIWindow>(&m->Bank(0)->m_pools[GUIPOOL_WINDOW]);
    // Only the parent pointer is set; c is not in a's child list, so the focus test must climb
    // from the window to its parents.
    c->m_parent = a;
    // While nothing has the focus, any window counts as in focus, and so does null.
    EXPECT_TRUE(m->IsInFocus(a));
    EXPECT_TRUE(m->IsInFocus(b));
    EXPECT_TRUE(m->IsInFocus(nullptr));
    m->SetFocus(a);
    EXPECT_TRUE(m->IsInFocus(a));
    EXPECT_TRUE(m->IsInFocus(c));
    EXPECT_FALSE(m->IsInFocus(b));
    EXPECT_FALSE(m->IsInFocus(nullptr));
}

} // namespace
