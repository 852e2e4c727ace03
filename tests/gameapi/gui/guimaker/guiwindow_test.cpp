/*
 * Loads small scripts into the maker and checks how windows open, close and answer points, and how
 * actions, queries, the keyboard and lists behave. Script events call the test action log with a
 * number, so GuiLog shows the order in which they fired. SetState starts a change of state and
 * Update moves an animated one along, so a test that waits for an animation steps Update past its
 * length. Some action and query handlers are called directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_test.h"

namespace {

using zotest::GuiLog;
using zotest::GuiTest;

// Call it only after OnOpened has fired, since slot 1, the second event of the script, is
// overwritten.
void AddDeactivateLog(GUIMaker *m, GUIWindow *w) {
    // The record holds three events: once OnOpened has fired, its slot
    // takes OnDeActivate.
    GUIInteraction *e = w->m_events;
    e->m_eventActions[1] = m->FindAction("log");
    e->m_eventKinds[1] = GUIEV_DEACTIVATE;
    e->m_eventParams[1] = 4;
}

TEST_F(GuiTest, AnAnimatedWindowFiresItsEventsInStateOrder) {
    GUIWindow *w = Load("Begin window\n Name w\n Size 10 10\n Animation linear 0.5\n"
                        " OnActivate log int 1\n OnOpened log int 2\n OnClosing log int 3\nEnd\n")
                       .front();
    w->SetState(1);
    for (int i = 0; i < 30; i++)
        m->Update(0.05f);
    EXPECT_EQ(GuiLog(), (std::vector<int>{1, 2}));
    EXPECT_EQ(w->m_animDir, 0);
    AddDeactivateLog(m, w);
    w->SetState(0);
    for (int i = 0; i < 30; i++)
        m->Update(0.05f);
    EXPECT_EQ(GuiLog(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(w->m_state, 0);
    EXPECT_FALSE(m->IsWindowOpen("w"));
}

TEST_F(GuiTest, AWindowReopenedWhileClosingRestartsFromKeyOne) {
    // Three position keys: x is 0 at key 0, 100 at key 1 and 200 at key 2.
    GUIWindow *w = Load("Begin window\n Name w\n Position 0 0 100 0 200 0\n Animation linear 1\n"
                        " OnActivate log int 1\n OnDeActivate log int 4\nEnd\n")
                       .front();
    w->SetState(1);
    for (int i = 0; i < 25; i++)
        m->Update(0.05f);
    w->SetState(0);
    m->Update(0.25f);
    EXPECT_LT(w->m_animDir, 0);
    w->SetState(1);
    EXPECT_EQ(w->m_animTimer, 0);
    EXPECT_GT(w->m_animDir, 0);
    // A step of 0 places the window without moving time on, so x is exactly that of the restart
    // key: 100, not the 0 of key 0.
    m->Update(0);
    EXPECT_EQ(w->m_pos[0], 100); // key 1
    // OnActivate fires a second time, but there is no 4: the closing never ended.
    EXPECT_EQ(GuiLog(), (std::vector<int>{1, 1}));
}

TEST_F(GuiTest, ClosingAClosedTopLevelWindowWithoutAnimationFiresOnClosing) {
    GUIWindow *w = Load("Begin window\n Name w\n OnClosing log int 3\n OnDeActivate log int 4\n"
                        " OnActivate log int 1\nEnd\n")
                       .front();
    w->SetState(0);
    // No 4, as the window was not open. Further down a real close without animation gives 3 and 4
    // at once, with no Update.
    EXPECT_EQ(GuiLog(), (std::vector<int>{3}));
    w->SetState(1);
    w->SetState(0);
    EXPECT_EQ(GuiLog(), (std::vector<int>{3, 1, 3, 4}));
}

TEST_F(GuiTest, AFourthQueryStops) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture capture;
    // Two queries in Position and one in Size fill the three places, as the plain 5 takes none;
    // Alpha asks for the fourth.
    Load("Begin window\n Position ? getlistnum ? getlistnum\n Size ? getlistnum 5\n"
         " Alpha ? getlistnum\nEnd\n");
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(capture.text().find("SetQuery : Too many queries in this window"), std::string::npos);
}

TEST_F(GuiTest, APointOnABorderIsOutside) {
    GUIWindow *w = Load("Begin window\n Position 10 20\n Size 30 40\n"
                        " Begin window\n  Position 5 5\n  Size 10 10\n End\nEnd\n")
                       .front();
    // The window covers x 10 to 40 and y 20 to 60, its child x 15 to 25 and y 25 to 35. At (15,
    // 30) the point is on the child's left border, so the parent answers. Index 1 passes over the
    // child at (20, 30) and gives the window behind it.
    struct Case {
        float x, y;
        int index;
        GUIWindow *expected;
    } cases[] = {{10, 30, 0, nullptr}, {11, 30, 0, w},
                 {40, 30, 0, nullptr}, {20, 30, 0, w->m_children.First()},
                 {20, 30, 1, w},       {15, 30, 0, w}};
    for (const Case &c : cases) {
        int index = c.index;
        EXPECT_EQ(w->FindWindowAt(&index, c.x, c.y), c.expected) << c.x << "," << c.y;
        // The index goes in by address, so the second search gets a fresh one. Without rotation
        // both searches have to agree.
        index = c.index;
        EXPECT_EQ(w->FindWindowAtRotated(&index, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
}

TEST_F(GuiTest, NamesCopyBoundedAndReferenceCountsKeepTheirLimits) {
    GUIWindow *w = zotest::AddGuiWindow(m, 0, "twelve_chars");
    char buffer[8];
    EXPECT_EQ(w->GetNameCopy(buffer, 8), 7);
    EXPECT_STREQ(buffer, "twelve_");
    GUIImage image;
    // An image count at 255 goes on at 129 instead of wrapping to 0; a movie's count stops with an
    // error there and stays 255.
    image.m_refCount = 255;
    image.AddRef();
    EXPECT_EQ(image.m_refCount, 129);
    GUIMovie movie;
    movie.m_refCount = 254;
    movie.AddRef();
    zotest::FatalTrap trap;
    zotest::ConsoleCapture capture;
    movie.AddRef();
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(capture.text().find("ERROR: GUIMovie ref count over 254!"), std::string::npos);
    EXPECT_EQ(movie.m_refCount, 255);
}

TEST_F(GuiTest, ActionsAreFoundWithoutCaseAndAMissingOneFallsToDummy) {
    EXPECT_STREQ(m->FindAction("gotopage")->m_name, "GotoPage");
    EXPECT_EQ(m->m_actions.m_list.count, 26); // the 25 built-ins and the test's own
    EXPECT_EQ(m->m_queries.m_list.count, 10);
    zotest::ConsoleCapture capture;
    GUIWindow *w = Load("Begin window\n OnActivate nosuchaction\nEnd\n").front();
    EXPECT_NE(capture.text().find("WARNING: Failed to find action 'nosuchaction'"),
              std::string::npos);
    // The load's warning is cleared so that the next check sees only what firing the event prints.
    capture.clear();
    w->SetState(1);
    EXPECT_NE(capture.text().find("WARNING: Requested GUIAction not found"), std::string::npos);
}

// Keeps the low byte of each character, enough for the plain letters used here; null gives an
// empty string.
std::string Narrow(const ZoWChar *s) {
    std::string out;
    for (; s && *s; s++)
        out += char(*s);
    return out;
}

TEST_F(GuiTest, TheKeyboardKeepsTenLettersAndSixtyFourKeys) {
    std::vector<ZoWChar> chars;
    for (int i = 0; i < 70; i++)
        chars.push_back(ZoWChar(i == 3 ? '@' : 'a' + i % 26));
    chars.push_back(0);
    GUISetKeyboardChars(chars.data());
    EXPECT_EQ(GuiMaker.numKeys, 64);
    EXPECT_EQ(Narrow(GuiMaker.keys[3]), "OK");
    std::string script = "Begin window\n Name keys\n";
    for (int i = 0; i < 70; i++)
        script += " Begin button\n  Action KeyPressed\n End\n";
    GUIWindow *keys = Load(script + "End\n").front();
    GUISetKeyboardChars(chars.data()); // the load's own language set-up cleared them
    GUIAction *press = m->FindAction("KeyPressed");
    int index = 0;
    // Keys 0 to 2 and 4 to 11 are eleven letters, a to c and e to l, so the last one, l, finds the
    // edit text full at ten. Buttons 64 to 69 have no key and add nothing.
    for (GUIWindow *k = keys->m_children.First(); k; k = k->Next(), index++)
        if (index < 3 || (index > 3 && index < 12) || index >= 64)
            press->m_handler(k, 0, press);
    EXPECT_EQ(Narrow(GuiMaker.editString), "abcefghijk");
    GUIQuery *getKey = m->FindQuery("GetKey");
    intptr_t out = 0;
    getKey->m_handler(keys, &out, 64);
    EXPECT_EQ(out, 0);
    getKey->m_handler(keys, &out, 63);
    EXPECT_EQ(Narrow(reinterpret_cast<const ZoWChar *>(out)), "l");
}

TEST_F(GuiTest, ScrollActionsWorkOnListContentAndNumbersEndAtTwenty) {
    std::string script = "Begin list\n Name list\n Space 0\n";
    for (int i = 0; i < 22; i++)
        script += " Begin button\n  Name item" + std::to_string(i) + "\n End\n";
    GUIWindow *list = Load(script + "End\nBegin window\n Name plain\nEnd\n").front();
    if (!list->m_list)
        list = list->Next();
    ASSERT_NE(list->m_list, nullptr);
    // With 22 items and 5 visible the last possible top item is 22 - 5 = 17; item10 is centred by
    // starting at 10 - 5 / 2 = 8.
    list->m_list->m_visibleCount = 5;
    auto act = [&](const char *name, GUIWindow *w, intptr_t p = 0) {
        GUIAction *a = m->FindAction(name);
        a->m_handler(w, p, a);
    };
    act("ScrollToBottom", list);
    EXPECT_EQ(list->m_list->m_firstVisible, 17);
    act("ScrollToTop", list);
    EXPECT_EQ(list->m_list->m_firstVisible, 0);
    act("ScrollToMe", list->FindChild("item10"));
    EXPECT_EQ(list->m_list->m_firstVisible, 8);
    act("Cycle", list, reinterpret_cast<intptr_t>(list));
    EXPECT_EQ(list->m_list->m_selected, 0);
    EXPECT_EQ(list->m_children.First()->m_interactState, 1);
    GUIWindow *plain = m->FindWindow("plain", true);
    for (const char *name : {"ScrollToBottom", "ScrollToTop", "ScrollToMe", "Cycle"})
        act(name, plain, 12345); // no list content, a parameter that is no window
    EXPECT_EQ(plain->m_list, nullptr);
    GUIQuery *num = m->FindQuery("GetListNum");
    // 7 marks an untouched result. Numbers count from 1, so item2 gives 3; item20 would be 21,
    // past twenty, and leaves the 7.
    intptr_t out = 7;
    num->m_handler(list->FindChild("item2"), &out, 0);
    EXPECT_EQ(Narrow(reinterpret_cast<const ZoWChar *>(out)), "3");
    out = 7;
    num->m_handler(list->FindChild("item20"), &out, 0);
    EXPECT_EQ(out, 7);
    GUIQuery *left = m->FindQuery("CanSliderMoveLeft");
    out = 7;
    left->m_handler(plain, &out, 0);
    EXPECT_EQ(out, 0);
}

} // namespace
