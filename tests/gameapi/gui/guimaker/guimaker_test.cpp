/*
 * Drives the GUI manager directly through window creation, state changes, pad input and cloning,
 * and checks its block pools, its fixed-size lists and its messages. The fixture's cases share the
 * manager m and the global g_bigBufferPool, so a window added early can move the buffer top that a
 * later line reads. Several cases compare addresses, because a deleted window's block goes to the
 * next window taken from the same pool. Opening a window takes effect at once, while death
 * sentences and queued pages wait for the next Update.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "gui_test.h"
#include "zopad.h"
#include "zopadbuttons.h"

namespace {

using zotest::GuiTest;

TEST(GuiTypes, TypeNamesGiveTheirCodes) {
    EXPECT_EQ(GUIMaker::GetTypeIndex("Window"), 7);
    EXPECT_EQ(GUIMaker::GetTypeIndex("databank"), 20);
    // An unknown name gives -1, which cannot be mistaken for a type's code.
    EXPECT_EQ(GUIMaker::GetTypeIndex("frame"), -1);
}

TEST_F(GuiTest, APoolOfTheWrongBlockSizeStops) {
    GUIPool pool;
    // Four bytes more than the class needs is enough to fail: the sizes must be equal, not merely
    // large enough.
    GUIPoolInit(&pool, int32_t(sizeof(GUIWindow)) + 4);
    pool.source = &g_bigBufferPool;
    // The trap counts the fatal stop and lets the call return, so the null result can be checked
    // after it.
    zotest::FatalTrap trap;
    zotest::ConsoleCapture capture;
    EXPECT_EQ(GUINew<GUIWindow>(&pool), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(capture.text().find("Pool block size does not match size of class!"),
              std::string::npos);
}

TEST_F(GuiTest, ADeletedWindowsBlockIsReused) {
    GUIWindow *a = zotest::AddGuiWindow(m, 0, "a");
    m->DeleteWindow(a);
    EXPECT_EQ(m->FindWindow("a", true), nullptr);
    // Equal addresses prove the reuse; the new window has another name but sits in the old one's
    // block.
    EXPECT_EQ(zotest::AddGuiWindow(m, 0, "b"), a);
}

// A level's memory released to the pool mark takes back the free blocks
// past it: later windows come from below the mark or fresh, never from there.
TEST_F(GuiTest, FreeBlocksPastAReleasedMarkAreForgotten) {
    GUIWindow *below = zotest::AddGuiWindow(m, 0, "below");
    const uintptr_t mark = *g_bigBufferPool.top;
    GUIWindow *above = zotest::AddGuiWindow(m, 0, "above");
    // The block must lie at or past the mark, or forgetting from the mark would have nothing to
    // drop.
    ASSERT_GE(reinterpret_cast<uintptr_t>(above), mark);
    m->DeleteWindow(above);
    m->DeleteWindow(below);
    // Both blocks are free by now, one on each side of the mark, so this call has to tell them
    // apart by address.
    m->ForgetBlocksFrom(mark);
    EXPECT_EQ(zotest::AddGuiWindow(m, 0, "first"), below);
    GUIWindow *second = zotest::AddGuiWindow(m, 0, "second");
    EXPECT_GT(second, above); // fresh from the top, not the forgotten block
}

TEST_F(GuiTest, TheBigBufferGivesOnlyLessThanTheRoomLeft) {
    // Rounds up to a multiple of 16 so the sums below are exact. With top at 0x1000, the next line
    // stores 0x1003 and the take aligns that to 0x1010, which is top + 16.
    uint32_t top = (*g_bigBufferPool.top + 15u) & ~15u;
    *g_bigBufferPool.top = top + 3; // unaligned: the take aligns first
    const uint32_t room = g_bigBufferPool.end - (top + 16);
    // A request for exactly the room left is refused. One byte less fits and leaves the buffer's
    // top one short of its end.
    EXPECT_EQ(GUIBigAlloc(&g_bigBufferPool, room), nullptr);
    void *b = GUIBigAlloc(&g_bigBufferPool, room - 1);
    EXPECT_EQ(uint32_t(reinterpret_cast<uintptr_t>(b)), top + 16);
    EXPECT_EQ(*g_bigBufferPool.top, g_bigBufferPool.end - 1);
}

TEST_F(GuiTest, ThirtyTwoWindowsAreOpenAtMost) {
    zotest::ConsoleCapture capture;
    for (int i = 0; i < 33; i++)
        zotest::AddGuiWindow(m, 0, ("w" + std::to_string(i)).c_str())->SetState(1);
    // The 33rd window exists but finds the open list full, so the count stays at 32 and the
    // console gets the message.
    EXPECT_EQ(m->m_numOpenWindows, 32);
    EXPECT_NE(capture.text().find("TOO MANY GUI WINDOWS!!!!"), std::string::npos);
}

TEST_F(GuiTest, TheOpenListRunsByDescendingZOrderAndKeepsOpeningOrder) {
    GUIWindow *a = zotest::AddGuiWindow(m, 0, "a"), *b = zotest::AddGuiWindow(m, 0, "b");
    GUIWindow *c = zotest::AddGuiWindow(m, 0, "c");
    // a and b keep their default z order, which is below 0.9, so c goes to the front although it
    // opens last.
    c->m_zOrder = 0.9f;
    a->SetState(1);
    b->SetState(1);
    c->SetState(1);
    // Opening a window that is already open neither adds a second entry nor moves it behind b.
    a->SetState(1);
    ASSERT_EQ(m->m_numOpenWindows, 3);
    EXPECT_EQ(m->m_openWindows[0], c);
    EXPECT_EQ(m->m_openWindows[1], a);
    EXPECT_EQ(m->m_openWindows[2], b);
}

TEST(GuiInput, AHeldInputFiresAtOnceAfterPointFourThenEveryTenth) {
    GUIInput in;
    std::vector<float> fired;
    const float dt = 0.01f;
    // 65 frames of 0.01 s run from 0 to 0.64 s, past the repeat at 0.6 and short of the one at
    // 0.7.
    for (int frame = 0; frame < 65; frame++) {
        // Cleared by hand so that a fire shows in its own frame and is not counted again in the
        // next.
        in.fired = 0;
        in.SetButton(GUIIN_ACCEPT, 1, dt);
        if (in.Fired(GUIIN_ACCEPT) != 0)
            fired.push_back(frame * dt);
    }
    ASSERT_EQ(fired.size(), 4u);
    const float expected[] = {0, 0.4f, 0.5f, 0.6f};
    // The tolerance is one frame and a little more, since summed steps of 0.01 may reach 0.4 a
    // frame early or late.
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(fired[size_t(i)], expected[i], 0.011f) << i;
    in.released = 0;
    in.SetButton(GUIIN_ACCEPT, 0, dt);
    EXPECT_EQ(in.released, 1u << GUIIN_ACCEPT);
}

// Puts one zeroed pad in the first slot and leaves the second null. Tests write the stick and
// buttons straight into pad_, and the manager reads them through GuiMaker.pads. The base SetUp
// runs first because the last step needs m.
class GuiPad : public GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        std::memset(&pad_, 0, sizeof pad_);
        pads_[0] = &pad_;
        GuiMaker.pads = pads_;
        m->m_flags &= ~GUIF_ANIMATING;
    }
    ZoPad pad_;
    ZoPad *pads_[2] = {};
};

// At -119 the stick counts as centred and the direction pad decides; at -128 the stick wins over
// the pressed right button. The value 0.5 at 124 fits a ramp from 0 at 120 to 1 at 128: (124 -
// 120) / 8.
TEST_F(GuiPad, TheStickBelowItsDeadZoneLeavesTheDirectionPadToDecide) {
    struct Case {
        int stickX;
        uint32_t buttons;
        float expected;
    } cases[] = {
        {-119, 0, 0}, {-119, ZOPAD_RIGHT, 1}, {-128, ZOPAD_RIGHT, -1}, {124, 0, 0.5f}, {0, 0, 0}};
    for (const Case &c : cases) {
        pad_.leftX = c.stickX;
        pad_.buttons = c.buttons;
        m->ProcessInput(0.02f);
        EXPECT_EQ(m->m_input.value[GUIIN_HORIZONTAL], c.expected) << c.stickX;
    }
}

TEST_F(GuiPad, WhileAnEditorRunsEveryInputReadsZero) {
    pad_.leftX = -128;
    pad_.buttons = ZOPAD_CIRCLE | ZOPAD_L1 | ZOPAD_DOWN;
    pad_.pressed = ZOPAD_CROSS | ZOPAD_SQUARE;
    m->Update(0.02f);
    // Shows that the pad does reach the input first; without it the zeros below would prove
    // nothing.
    EXPECT_NE(m->m_input.held, 0u);
    GUIEditorActive() = 1;
    m->Update(0.02f);
    for (int i = 0; i < GUIIN_COUNT; i++) {
        EXPECT_EQ(m->m_input.Held(i), 0) << i;
        // The hold time is cleared too, so a button kept down while the editor runs does not build
        // up towards a repeat.
        EXPECT_EQ(m->m_input.holdTime[i], 0) << i;
    }
    EXPECT_EQ(m->m_input.pressed, 0u);
}

TEST_F(GuiTest, ACloneKeepsItsChildrenInOrderAndOnlyWindowsClone) {
    GUIWindow *w = Load("Begin window\n Name parent\n Size 10 20\n"
                        " Begin window\n  Name one\n End\n"
                        " Begin button\n  Name two\n  Action ExitGUI\n End\n"
                        " Begin text\n  Name three\n  ZOrder 0.7\n End\n"
                        "End\n")
                       .front();
    GUIWindow *c = m->CloneWindow(w);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, w);
    EXPECT_EQ(c->m_size[1], 20);
    // Must stop the test on another count, since the loop below indexes names, which has three
    // entries.
    ASSERT_EQ(c->m_children.m_list.count, 3);
    const char *names[] = {"one", "two", "three"};
    int i = 0;
    for (GUIWindow *k = c->m_children.First(); k; k = k->Next(), i++) {
        EXPECT_STREQ(k->m_name, names[i]);
        EXPECT_EQ(k->m_parent, c);
    }
    GUIWindow *two = c->m_children.First()->Next();
    ASSERT_NE(two->m_button, nullptr);
    // The clone needs a button of its own that points back at the clone; a shared one would still
    // lead to the source window.
    EXPECT_NE(two->m_button, w->FindChild("two")->m_button);
    EXPECT_EQ(two->m_button->m_window, two);

    GUIFont *font = GUINew<GUIFont>(&m->Bank(0)->m_pools[GUIPOOL_FONT]);
    zotest::ConsoleCapture capture;
    // The font is passed as a window pointer by way of its GUINamed base, so the refusal has to
    // come from the type found at run time.
    EXPECT_EQ(m->CloneWindow(reinterpret_cast<GUIWindow *>(static_cast<GUINamed *>(font))),
              nullptr);
    EXPECT_NE(capture.text().find("Unable to clone this type..."), std::string::npos);
}

TEST_F(GuiTest, TheThirtyThirdSentenceIsRefused) {
    zotest::ConsoleCapture capture;
    std::vector<GUIWindow *> ws;
    for (int i = 0; i < 33; i++)
        ws.push_back(zotest::AddGuiWindow(m, 0, ("d" + std::to_string(i)).c_str()));
    for (GUIWindow *w : ws)
        m->GiveDeathSentence(w);
    // The list is already full when the first window is sentenced again, so the count must still
    // be 32.
    m->GiveDeathSentence(ws[0]);
    EXPECT_EQ(m->m_numDoomed, 32);
    EXPECT_NE(capture.text().find("Too many sentenced GUI windows: d32 refused"),
              std::string::npos);
    // Update carries out the sentences and empties the list. The refused d32 was never on it and
    // survives.
    m->Update(0.02f);
    EXPECT_EQ(m->m_numDoomed, 0);
    EXPECT_EQ(m->FindWindow("d0", true), nullptr);
    EXPECT_NE(m->FindWindow("d32", true), nullptr);
}

// A sentenced window deleted before the sentence runs leaves the sentenced
// list: the window that takes its block next is not deleted in its place.
TEST_F(GuiTest, ASentencedWindowDeletedEarlyTakesItsSentenceWithIt) {
    GUIWindow *a = zotest::AddGuiWindow(m, 0, "a");
    GUIWindow *page = zotest::AddGuiWindow(m, 0, "page");
    // The next lines enter a in four places: the open list, the sentenced list, the page queue and
    // another page's back link. Deleting it has to clear every one.
    a->SetState(1);
    m->GiveDeathSentence(a);
    m->SetNewPage(a);
    page->m_backPage = a;
    m->DeleteWindow(a);
    EXPECT_EQ(m->m_numDoomed, 0);
    EXPECT_EQ(m->m_numOpenWindows, 0);
    EXPECT_EQ(page->m_backPage, nullptr);
    GUIWindow *b = zotest::AddGuiWindow(m, 0, "b");
    // The rest means something only if b really takes a's block, because a stale pointer to a
    // would then point at b.
    ASSERT_EQ(b, a);
    m->Update(0.02f);
    EXPECT_EQ(m->FindWindow("b", true), b);
    EXPECT_EQ(b->m_state, 0); // the page queued for a is not b's
}

TEST_F(GuiTest, AMainThreadCloneTakesNothingFromADatabankBeingRead) {
    GUIWindow *bar = zotest::AddGuiWindow(m, 0, "bar");
    GUIWindow *level = zotest::AddGuiWindow(m, 1, "level");
    // A level load on the background thread, suspended half-way.
    m->m_currentDatabank = 1;
    m->Bank(1)->m_loading = 1;
    GuiMaker.backgroundLoad = 1;
    zotest::ConsoleCapture capture;
    // Both refused clones must leave this top unchanged, as the suspended load is still taking
    // memory from the same buffer.
    const uint32_t top = *g_bigBufferPool.top;
    EXPECT_EQ(m->CloneWindow(level), nullptr);
    EXPECT_EQ(m->CloneWindow(bar), nullptr); // its pool would take from the big buffer
    EXPECT_EQ(*g_bigBufferPool.top, top);
    GuiMaker.backgroundLoad = 0;
    // Adding and deleting a window while no load is flagged leaves one free block in databank 0's
    // pool.
    m->DeleteWindow(zotest::AddGuiWindow(m, 0, "spare"));
    GuiMaker.backgroundLoad = 1;
    GUIWindow *c = m->CloneWindow(bar); // a freed block of databank 0 serves
    ASSERT_NE(c, nullptr);
    // The clone belongs to its source's databank 0, although the current databank is 1.
    EXPECT_EQ(c->m_pool, &m->Bank(0)->m_pools[GUIPOOL_WINDOW]);
    GuiMaker.backgroundLoad = 0;
    m->Bank(1)->m_loading = 0;
}

TEST_F(GuiTest, ClearAllEmptiesEveryDatabankAndTheOpenState) {
    zotest::AddGuiWindow(m, 0, "a")->SetState(1);
    // The second window is in the other databank and is queued, not open, so both the banks and
    // the page queue are put to the test.
    m->SetNewPage(zotest::AddGuiWindow(m, 1, "b"));
    m->m_flags |= GUIF_EXITED;
    m->ClearAll();
    EXPECT_EQ(m->m_numOpenWindows, 0);
    EXPECT_EQ(m->m_pageQueue[0], nullptr);
    EXPECT_EQ(m->FindWindow("a", true), nullptr);
    EXPECT_EQ(m->FindWindow("b", true), nullptr);
    // The exited flag outlives the clearing, unlike the windows, the open list and the page queue.
    EXPECT_TRUE(m->m_flags & GUIF_EXITED);
}

} // namespace
