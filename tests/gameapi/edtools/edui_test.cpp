// The menu toolkit: cursor repeat and jumps, groups, closing chains, the
// number, text, colour and gradient items, message boxes and what is drawn.
#include <gtest/gtest.h>

#include <string>

#include "edtools_fixture.h"

namespace {

using edtest::Toolkit;

constexpr float kFrame = 1.0f / 60.0f;
// These index the pressure bytes in pad_.raw and are not button bits. Tests write 0 to 255 there
// for analogue input, while the ZOPAD_ masks go through Frame().
constexpr int kL1 = ZOPAD_RAW_PRESSURE + 8, kR2 = ZOPAD_RAW_PRESSURE + 11;

// Fixture that owns one root menu and drives it a frame at a time. A test builds menu_ with
// Menu(), feeds eduiMenuUpdate a pad from Frame(buttons), then reads the result from the item
// fields, the child chain or the recorded drawing. Frame(0) between two presses releases the
// buttons so that the next one counts as a new press. Only the root is updated and drawn; submenus
// are reached through it.
class Edui : public Toolkit {
  protected:
    // The menu goes before the toolkit underneath it is torn down. A test that builds no menu,
    // such as the colour conversion one, passes null here.
    void TearDown() override {
        eduiMenuDestroy(menu_);
        Toolkit::TearDown();
    }
    // Call it once per test, since it overwrites menu_ and TearDown destroys just the menu held
    // there. The position (10, 10) and the width 180 are built into the numbers the drawing test
    // expects. Menu(0) gives an empty menu for tests that add their own items.
    EduiMenu *Menu(int items, const char *title = "Menu") {
        menu_ = eduiMenuCreate(10, 10, 180, 250, nullptr, nullptr, title);
        for (int i = 0; i < items; i++) {
            const std::string label = "Item " + std::to_string(i);
            eduiMenuAddItem(
                menu_, eduiItemCreateCommand(nullptr, &kColours, 0, 0, nullptr, label.c_str()));
        }
        return menu_;
    }
    int Index(const EduiItem *item) const {
        int n = 0;
        for (const EduiItem *i = menu_->first; i && i != item; i = i->next)
            n++;
        return n;
    }
    EduiMenu *menu_ = nullptr;
};

// The expected frames show that the repeat timer restarts at each move and drops the remainder.
// The first repeat needs 21.3 frames, so it lands on frame 22; each later one needs 10.7, so it
// takes 11 frames: 33, 44, 55. If the remainder were carried over, the second repeat would already
// come at frame 32. The next move would be at 66, past the 60 frames run here, and 40 items keep
// the cursor away from the end of the list.
TEST_F(Edui, DownRepeatsAtOnceThenAfterAThirdThenEverySixthOfASecond) {
    Menu(40);
    std::vector<int> moves;     // frames at which the cursor moved
    const float dt = 1.0f / 64; // exact steps: 1/3 s is 21.3 frames, 1/6 s 10.7
    eduiMenuUpdate(menu_, Frame(0), dt);
    for (int f = 0; f < 60; f++) {
        const EduiItem *before = menu_->current;
        eduiMenuUpdate(menu_, Frame(ZOPAD_DOWN), dt);
        if (menu_->current != before)
            moves.push_back(f);
    }
    EXPECT_EQ(moves, (std::vector<int>{0, 22, 33, 44, 55}));
}

TEST_F(Edui, L2JumpsToTheEndsAndTriangleClosesTheChain) {
    Menu(12);
    eduiMenuUpdate(menu_, Frame(0), kFrame);
    eduiMenuDraw(menu_);
    eduiMenuUpdate(menu_, Frame(ZOPAD_L2 | ZOPAD_DOWN), kFrame);
    EXPECT_EQ(menu_->current, menu_->last);
    eduiMenuUpdate(menu_, Frame(0), kFrame);
    eduiMenuUpdate(menu_, Frame(ZOPAD_L2 | ZOPAD_UP), kFrame);
    EXPECT_EQ(menu_->current, menu_->first);

    // The close callback is a lambda passed as a plain function pointer, so it can't capture and
    // has to write to a static.
    static EduiMenu *closedUnder;
    // A marker that is neither null nor a real menu, so a callback that did not run can be told
    // from one that received a null parent.
    closedUnder = reinterpret_cast<EduiMenu *>(1);
    EduiMenu *sub = eduiMenuCreate(
        0, 0, 100, 100, nullptr, [](EduiMenu *, EduiMenu *parent) { closedUnder = parent; }, "Sub");
    EduiMenu *subsub = eduiMenuCreate(0, 0, 100, 100, nullptr, nullptr, "SubSub");
    eduiMenuAddItem(sub, eduiItemCreateCommand(subsub, &kColours, 0, 0, eduiOpenSubMenuCb, "x"));
    // Opening returns 1 when the submenu is attached and 0 when it is refused, as for the second
    // attempt on the same submenu.
    ASSERT_EQ(eduiMenuOpen(menu_, sub), 1);
    EXPECT_EQ(eduiMenuOpen(menu_, sub), 0); // already open
    eduiMenuUpdate(menu_, Frame(0), kFrame);
    eduiMenuUpdate(menu_, Frame(ZOPAD_CROSS), kFrame); // opens subsub under sub
    EXPECT_EQ(sub->child, subsub);
    eduiMenuClose(subsub);
    eduiMenuUpdate(menu_, Frame(0), kFrame);
    eduiMenuOpen(menu_, subsub);
    // Triangle on sub closes it and subsub below it.
    eduiMenuClose(subsub);
    eduiMenuUpdate(menu_, Frame(ZOPAD_TRIANGLE), kFrame);
    // The callback is handed the parent it was closed under, although sub->parent itself is null
    // once the update returns.
    EXPECT_EQ(closedUnder, menu_);
    EXPECT_EQ(menu_->child, nullptr);
    EXPECT_EQ(sub->parent, nullptr);
    // Closing only detaches a menu, and the checks above still read sub after it. Both menus are
    // off the chain of menu_ by now, so the test frees them itself.
    eduiMenuDestroy(sub);
    eduiMenuDestroy(subsub);
}

// All three items share group 3, so Cross on b clears a. A second Cross on b turns it off and
// leaves the group with nothing selected, which a toggle allows. The command c is pressed twice as
// well but stays selected.
TEST_F(Edui, CrossOnGroupedItemsFlipsTogglesAndSetsCommands) {
    Menu(0);
    EduiItem *a =
        eduiMenuAddItem(menu_, eduiItemCreateToggle(nullptr, &kColours, 1, 3, nullptr, "a"));
    EduiItem *b =
        eduiMenuAddItem(menu_, eduiItemCreateToggle(nullptr, &kColours, 0, 3, nullptr, "b"));
    EduiItem *c =
        eduiMenuAddItem(menu_, eduiItemCreateCommand(nullptr, &kColours, 0, 3, nullptr, "c"));
    // The cursor is set directly, which keeps Down presses and their repeat timing out of the
    // test.
    menu_->current = b;
    eduiMenuUpdate(menu_, Frame(ZOPAD_CROSS), kFrame);
    EXPECT_EQ(a->flags & EDUI_ITEM_SELECTED, 0u);
    EXPECT_EQ(b->flags & EDUI_ITEM_SELECTED, EDUI_ITEM_SELECTED);
    eduiMenuUpdate(menu_, Frame(0), kFrame);
    eduiMenuUpdate(menu_, Frame(ZOPAD_CROSS), kFrame); // flips b back off
    EXPECT_EQ(b->flags & EDUI_ITEM_SELECTED, 0u);
    menu_->current = c;
    eduiMenuUpdate(menu_, Frame(0), kFrame);
    eduiMenuUpdate(menu_, Frame(ZOPAD_CROSS), kFrame);
    eduiMenuUpdate(menu_, Frame(0), kFrame);
    eduiMenuUpdate(menu_, Frame(ZOPAD_CROSS), kFrame);
    EXPECT_EQ(c->flags & EDUI_ITEM_SELECTED, EDUI_ITEM_SELECTED); // commands stay set
}

TEST_F(Edui, MessageBoxesAreGreenForSuccessAndRedForFailure) {
    Menu(1);
    struct Case {
        const char *text;
        int ok;
        // The low byte is red and the next one green: 0x8000c000 has c0 in the green byte,
        // 0x800000c0 has it in the red byte. The top byte is 80 in both.
        uint32_t colour;
    } cases[] = {{"Saved OK", 1, 0x8000c000}, {"File Save Error", 0, 0x800000c0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        eduiMessageBox(menu_, c.text, c.ok);
        EduiMenu *box = eduiGetMessageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->title, "Message");
        EXPECT_EQ(menu_->child, box);
        // The box is placed relative to its parent: with the menu at (10, 10) it opens at (20,
        // 50).
        EXPECT_EQ(box->x, menu_->x + 10);
        EXPECT_EQ(box->y, menu_->y + 40);
        // Emptying the recording makes FindText see just this draw. The box is not drawn by
        // itself; drawing the root has to reach its child.
        edtest::Recording().clear();
        eduiMenuDraw(menu_);
        const edtest::Drawn *t = FindText(c.text);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->colour, c.colour);
        eduiMenuUpdate(menu_, Frame(0), kFrame);
        eduiMenuUpdate(menu_, Frame(ZOPAD_TRIANGLE), kFrame); // dismissed and destroyed
        // Triangle frees the box, so the local pointer must not be read from here on. The global
        // one has to be null again for the next case to get a new box.
        EXPECT_EQ(eduiGetMessageBox(), nullptr);
        EXPECT_EQ(menu_->child, nullptr);
    }
}

TEST_F(Edui, TheDrawShowsTitleItemsHighlightAndFrame) {
    Menu(3, "Title");
    eduiMenuUpdate(menu_, Frame(0), kFrame);
    eduiMenuDraw(menu_);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Title", "Item 0", "Item 1", "Item 2"}));
    const int L = eduiLineHeight();
    const edtest::Drawn *title = FindText("Title");
    // Horizontal positions are recorded in sixteenths of a pixel: the title starts one pixel
    // inside the menu's left edge at 10, hence 11 * 16 = 176.
    EXPECT_EQ(title->x, 16 * 11);
    EXPECT_EQ(title->colour, 0x807f7f7fu);
    const edtest::Drawn *item = FindText("Item 1");
    // This is the menu's centre line in sixteenths: it spans 10 to 190, the middle is 100, and 8 *
    // 200 = 16 * 100 = 1600.
    EXPECT_EQ(item->x, 8 * (2 * 10 + 180)); // centred
    EXPECT_EQ(item->colour, kColours.text);
    int outlines = 0;
    for (const edtest::Drawn &d : edtest::Recording())
        if (d.kind == EDUI_DRAW_OUTLINE && d.colour == 0x80ffffff) {
            outlines++;
            // Widths use 16 units a pixel but heights only 8, so the outline is 179 wide and one
            // less than the line height tall.
            EXPECT_EQ(d.w, 16 * 179);
            EXPECT_EQ(d.h, 8 * (L - 1));
        }
    EXPECT_EQ(outlines, 1);                                    // the current item only
    EXPECT_EQ(edtest::Recording().back().colour, 0x80404040u); // the frame last
}

// ---- Number items ----

struct StepCase {
    float step, from, to;
};

TEST_F(Edui, L1StepsDownToMultiplesOfTheStep) {
    Menu(0);
    const StepCase cases[] = {{0.25f, 1.0f, 0.75f}, {0.25f, 0.3f, 0.0f}, {1.0f, 5.5f, 5.0f}};
    for (const StepCase &c : cases) {
        EduiItem *item = eduiMenuAddItem(
            menu_, eduiItemCreateFloat(nullptr, &kColours, 0, nullptr, "n", 0.0f, 10.0f, c.from));
        eduiItemSetStep(item, c.step);
        menu_->current = item;
        eduiMenuUpdate(menu_, Frame(0), kFrame);
        eduiMenuUpdate(menu_, Frame(ZOPAD_L1), kFrame);
        EXPECT_FLOAT_EQ(static_cast<EduiNumberItem *>(item)->value, c.to) << c.from;
    }
}

// In the second case the range is 5 to 10, so the combination must leave 7 alone and not clamp a
// zero to the minimum of 5.
TEST_F(Edui, L1AndR1ZeroOnlyWhenZeroIsInRange) {
    Menu(0);
    struct Case {
        float min, value, expect;
    } cases[] = {{-5.0f, 3.0f, 0.0f}, {5.0f, 7.0f, 7.0f}};
    for (const Case &c : cases) {
        EduiItem *item = eduiMenuAddItem(
            menu_, eduiItemCreateFloat(nullptr, &kColours, 0, nullptr, "n", c.min, 10.0f, c.value));
        menu_->current = item;
        eduiMenuUpdate(menu_, Frame(ZOPAD_L1 | ZOPAD_R1), kFrame);
        EXPECT_FLOAT_EQ(static_cast<EduiNumberItem *>(item)->value, c.expect);
        // Releases the buttons so that the next case's press is new.
        Frame(0);
    }
}

TEST_F(Edui, HeldR1WaitsThenAcceleratesByTheGameAcceleration) {
    eduiSetStepAcceleration(10); // clamped to 1
    Menu(0);
    static int calls;
    // The static outlives the test body, so it is reset before the item is created; creation
    // itself already makes one call.
    calls = 0;
    EduiItem *item = eduiMenuAddItem(menu_, eduiItemCreateInt(
                                                nullptr, &kColours, 0,
                                                [](EduiMenu *, EduiItem *, uint32_t) { calls++; },
                                                0, 1000, 0, "i"));
    EXPECT_EQ(calls, 1); // once at creation
    menu_->current = item;
    std::vector<float> values;
    for (int f = 0; f < 32; f++) {
        eduiMenuUpdate(menu_, Frame(ZOPAD_R1), kFrame);
        values.push_back(static_cast<EduiNumberItem *>(item)->value);
    }
    EXPECT_EQ(values[0], 1.0f);
    // The press acts on frame 0, then nothing changes until frame 29, about 0.48 s later. From
    // there the number of steps grows by one a frame, and the sum is rounded to the nearest
    // multiple of that frame's jump, halves upwards: 1 + 2 = 3 gives 4, 4 + 3 = 7 gives 6, 6 + 4 =
    // 10 gives 12.
    EXPECT_EQ(values[28], 1.0f);
    // 2, 3, 4 steps a frame, each landing on a multiple of its own size.
    EXPECT_EQ(values[29], 4.0f);
    EXPECT_EQ(values[30], 6.0f);
    EXPECT_EQ(values[31], 12.0f);
    // One call at creation and one for each change of value, on frames 0, 29, 30 and 31. The
    // waiting frames make none.
    EXPECT_EQ(calls, 1 + 4);
}

TEST_F(Edui, FullL2PressureMovesAQuarterRangeASecondAtAnyFrameRate) {
    Menu(0);
    EduiItem *item = eduiMenuAddItem(
        menu_, eduiItemCreateFloat(nullptr, &kColours, 0, nullptr, "n", 0.0f, 1.0f, 1.0f));
    menu_->current = item;
    Frame(0);
    // The byte is set by hand and &pad_ is passed straight to the update, so the same pressure
    // holds for the whole second.
    pad_.raw[ZOPAD_RAW_PRESSURE + 10] = 255;
    for (int f = 0; f < 30; f++)
        eduiMenuUpdate(menu_, &pad_, 1.0f / 30.0f);
    // 255 * 60 / 61440 is 0.249, just under a quarter because full pressure is 255 and not 256.
    // The item starts at the top of its range since L2 lowers it.
    EXPECT_NEAR(static_cast<EduiNumberItem *>(item)->position, 1.0f - 255.0f * 60 / 61440, 1e-4);
}

// L1 with R1 jumps to 0 and L2 with R2 to 255. In the third case the range ends at 100, so 255 is
// outside and the value stays at 50. The last case is a plain step: 100.4 + 1 = 101.4, which lands
// on 101.
TEST_F(Edui, ChannelsJumpToTheEndsOnlyInsideTheirRange) {
    Menu(0);
    struct Case {
        uint32_t buttons;
        float min, range, from, to;
    } cases[] = {{ZOPAD_L1 | ZOPAD_R1, 0, 255, 100, 0},
                 {ZOPAD_L2 | ZOPAD_R2, 0, 255, 100, 255},
                 {ZOPAD_L2 | ZOPAD_R2, 0, 100, 50, 50},
                 {ZOPAD_R1, 0, 255, 100.4f, 101}};
    for (const Case &c : cases) {
        EduiItem *item =
            eduiMenuAddItem(menu_, eduiItemCreateChannel(nullptr, &kColours, 0, nullptr, 255, 0, 0,
                                                         "Red", c.min, c.range, c.from));
        menu_->current = item;
        Frame(0);
        eduiMenuUpdate(menu_, Frame(c.buttons), kFrame);
        EXPECT_FLOAT_EQ(static_cast<EduiNumberItem *>(item)->value, c.to) << c.buttons;
    }
}

TEST_F(Edui, TheTextureRegionZoomsAndSnapsTheSelectedPoint) {
    Menu(0);
    EduiItem *item = eduiMenuAddItem(menu_, eduiItemCreateVec2(nullptr, &kColours, nullptr, "uv"));
    auto *v = static_cast<EduiVec2Item *>(item);
    menu_->current = item;
    Frame(0);
    pad_.raw[ZOPAD_RAW_PRESSURE + 9] = 255; // R1 zooms in
    for (int f = 0; f < 400; f++)
        eduiMenuUpdate(menu_, &pad_, kFrame);
    // 400 frames are far more than the zoom needs, so this checks the upper limit.
    EXPECT_FLOAT_EQ(v->zoom, 16.0f);
    pad_.raw[ZOPAD_RAW_PRESSURE + 9] = 0;
    v->x[0] = 0.30001f;
    eduiMenuUpdate(menu_, Frame(ZOPAD_SELECT), kFrame);
    // Select snaps to the nearest 1/256: 0.30001 * 256 is 76.8, which becomes 77. Rounding down
    // would give 76.
    EXPECT_FLOAT_EQ(v->x[0], 77.0f / 256.0f);
    eduiMenuUpdate(menu_, Frame(ZOPAD_SQUARE), kFrame);
    EXPECT_EQ(v->selected, 1);
}

// ---- Text entry ----

class EduiText : public Edui {
  protected:
    // Fills the served item directly, opens the keyboard on it with Cross and returns the
    // keyboard's own item. That item edits a separate text, which reaches served_ when Triangle
    // accepts it. The final Frame(0) releases Cross so that the test's first press is new.
    EduiTextItem *Open(const char *text, int maxLength = 255, uint32_t flags = 0) {
        Menu(0);
        served_ = static_cast<EduiTextItem *>(eduiMenuAddItem(
            menu_, eduiItemCreateText(
                       nullptr, &kColours,
                       [](EduiMenu *m, EduiItem *, uint32_t) { acceptedIn = m; }, "Name")));
        std::strcpy(served_->text, text);
        served_->maxLength = int16_t(maxLength);
        served_->textFlags = flags;
        eduiMenuDraw(menu_);
        eduiMenuUpdate(menu_, Frame(ZOPAD_CROSS), kFrame);
        EXPECT_NE(menu_->child, nullptr);
        Frame(0);
        return static_cast<EduiTextItem *>(menu_->child->first);
    }
    // One full press and release, with an update for each half. Button combinations are sent
    // through Frame() directly.
    void Press(uint32_t b) {
        eduiMenuUpdate(menu_, Frame(b), kFrame);
        eduiMenuUpdate(menu_, Frame(0), kFrame);
    }
    EduiTextItem *served_ = nullptr;
    // Static for the same reason as the other callback results, so it keeps its value between
    // tests and must be cleared before a check relies on it.
    static inline EduiMenu *acceptedIn = nullptr;
};

TEST_F(EduiText, TypingBackspaceAndAccept) {
    EduiTextItem *k = Open("AB");
    EXPECT_EQ(k->cursor, 2);
    Press(ZOPAD_DOWN); // row 1: QWERTYUIOP
    Press(ZOPAD_RIGHT);
    Press(ZOPAD_CROSS); // W
    EXPECT_STREQ(k->text, "ABW");
    // L1 moves the cursor from 3 to 2, between B and W. Square then removes the character before
    // it and the cursor drops to 1, which is where the lower-case w goes in.
    Press(ZOPAD_L1);
    Press(ZOPAD_SQUARE); // deletes the B before the cursor
    EXPECT_STREQ(k->text, "AW");
    EXPECT_EQ(k->cursor, 1);
    Press(ZOPAD_CIRCLE); // lower case
    Press(ZOPAD_CROSS);
    EXPECT_STREQ(k->text, "AwW");
    acceptedIn = nullptr;
    Press(ZOPAD_TRIANGLE);
    EXPECT_STREQ(served_->text, "AwW");
    EXPECT_EQ(acceptedIn, menu_); // the menu holding the served item
    EXPECT_EQ(menu_->child, nullptr);
}

TEST_F(EduiText, TypingStopsAtTheMaximumLength) {
    EduiTextItem *k = Open("abc", 3);
    Press(ZOPAD_CROSS);
    EXPECT_STREQ(k->text, "abc");
    Press(ZOPAD_TRIANGLE);
}

TEST_F(EduiText, L2R2CopiesAtMost63AndL1R1Pastes) {
    const std::string hundred(100, 'x');
    EduiTextItem *k = Open(hundred.c_str(), 255, EDUI_TEXT_COPY_PASTE);
    eduiMenuUpdate(menu_, Frame(ZOPAD_L2 | ZOPAD_R2), kFrame);
    EXPECT_EQ(std::string(eduiKeyboardClipboard()), std::string(63, 'x'));
    EXPECT_EQ(std::string(k->text), hundred);
    Frame(0);
    eduiMenuUpdate(menu_, Frame(ZOPAD_L1 | ZOPAD_R1), kFrame);
    // Pasting replaces the whole text: inserting at the cursor would have given 163 characters.
    EXPECT_EQ(std::string(k->text), std::string(63, 'x'));
    Frame(0);
    Press(ZOPAD_TRIANGLE);
}

// Rows 4 and 5 of a copy-and-paste keyboard have no keys under the cursor.
TEST_F(EduiText, CrossOnTheRowsWithoutKeysInsertsNothing) {
    EduiTextItem *k = Open("ab", 255, EDUI_TEXT_COPY_PASTE);
    for (int r = 4; r <= 5; r++) {
        // Ends only when Down brings the cursor to row r, so it relies on Down visiting rows 4 and
        // 5 in turn.
        while (k->row != r)
            Press(ZOPAD_DOWN);
        Press(ZOPAD_CROSS);
        EXPECT_STREQ(k->text, "ab") << r;
    }
    Press(ZOPAD_TRIANGLE);
}

// ---- Colours and gradients ----

TEST_F(Edui, ConversionsTreatHue360AsZeroAndGreyAsValue) {
    float r, g, b, h, s, v;
    EduiItem *c = eduiItemCreateColour(nullptr, &kColours, nullptr, "c");
    const float *hsv = eduiColourSetRGB(c, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(hsv[0], 0.0f);
    EXPECT_FLOAT_EQ(hsv[1], 1.0f);
    eduiColourSetHSV(c, 360.0f, 1.0f, 1.0f);
    // An idle input call is what brings red, green and blue in line with the hue, saturation and
    // value just set. The item belongs to no menu, hence the null menu here and the explicit
    // destroy at the end.
    eduiColourInput(nullptr, c, Frame(0), kFrame);
    auto *ci = static_cast<EduiColourItem *>(c);
    EXPECT_FLOAT_EQ(ci->red, 1.0f);
    EXPECT_FLOAT_EQ(ci->green, 0.0f);
    // With no saturation the hue of 120 has no effect, and each channel equals the value 0.4.
    eduiColourSetHSV(c, 120.0f, 0.0f, 0.4f);
    eduiColourInput(nullptr, c, Frame(0), kFrame);
    EXPECT_FLOAT_EQ(ci->red, 0.4f);
    EXPECT_FLOAT_EQ(ci->blue, 0.4f);
    eduiItemDestroy(nullptr, c);
    (void)r, (void)g, (void)b, (void)h, (void)s, (void)v;
}

TEST_F(Edui, GradientAddGoesHalfwayAndKeysNeverPassTheirNeighbours) {
    Menu(0);
    EduiItem *g = eduiMenuAddItem(menu_, eduiItemCreateGradient(nullptr, &kColours, nullptr, "g"));
    eduiGradientInsertKey(g, 0.0f, 0.0f, 0.0f, 0.0f);
    EduiGradientKey *mid = eduiGradientInsertKey(g, 0.5f, 120.0f, 1.0f, 1.0f);
    EduiGradientKey *end = eduiGradientInsertKey(g, 1.0f, 0.0f, 0.0f, 1.0f);
    auto *gi = static_cast<EduiGradientItem *>(g);
    gi->current = mid;
    menu_->current = g;
    eduiMenuUpdate(menu_, Frame(ZOPAD_CROSS), kFrame); // opens "GradPick Adjust"
    EduiMenu *picker = menu_->child;
    ASSERT_NE(picker, nullptr);
    EXPECT_STREQ(picker->title, "GradPick Adjust");
    EXPECT_EQ(Labels(picker),
              (std::vector<std::string>{"Colourpick", "Add", "Del", "Copy", "Paste"}));
    // Calls the Add command's handler directly, with the picker's second item. The new key goes
    // midway between the current key at 0.5 and the next at 1.0, takes the current key's hue and
    // becomes current itself.
    eduiGradPickAdd(picker, picker->first->next, 0);
    EXPECT_EQ(menu_->child, nullptr);
    ASSERT_NE(gi->current, mid);
    EXPECT_FLOAT_EQ(gi->current->position, 0.75f);
    EXPECT_FLOAT_EQ(gi->current->hue, 120.0f);
    EXPECT_EQ(gi->current->prev, mid);
    EXPECT_EQ(gi->current->next, end);
    // R2 pushes the new key up to the last one and no further; the last stops at 1.
    Frame(0);
    pad_.raw[kR2] = 255;
    for (int f = 0; f < 200; f++)
        eduiMenuUpdate(menu_, &pad_, kFrame);
    EXPECT_FLOAT_EQ(gi->current->position, 1.0f);
    // Both keys now sit at 1.0, yet their order in the list must not change.
    EXPECT_EQ(gi->current->next, end);
    pad_.raw[kR2] = 0;
    pad_.raw[kL1] = 255;
    for (int f = 0; f < 200; f++)
        eduiMenuUpdate(menu_, &pad_, kFrame);
    EXPECT_FLOAT_EQ(gi->current->position, 0.5f); // stops on the middle key
    uint32_t keys[8][9];
    // Four keys are expected: the three inserted above and the one made by Add.
    EXPECT_EQ(eduiGradientGetKeys(g, keys, 2), 4);
}

TEST_F(Edui, CopyAndPasteCarryAColourBetweenGradients) {
    Menu(0);
    EduiItem *a = eduiMenuAddItem(menu_, eduiItemCreateGradient(nullptr, &kColours, nullptr, "a"));
    EduiItem *b = eduiMenuAddItem(menu_, eduiItemCreateGradient(nullptr, &kColours, nullptr, "b"));
    eduiGradientInsertKey(a, 0.2f, 200.0f, 0.5f, 0.25f);
    EduiGradientKey *kb = eduiGradientInsertKey(b, 0.4f, 0.0f, 0.0f, 1.0f);
    eduiGradPickOpen(menu_, a);
    // The picker's items end in Copy and Paste, so last->prev is Copy and last is Paste.
    eduiGradPickCopy(menu_->child, menu_->child->last->prev, 0);
    eduiGradPickOpen(menu_, b);
    eduiGradPickPaste(menu_->child, menu_->child->last, 0);
    EXPECT_FLOAT_EQ(kb->hue, 200.0f);
    EXPECT_FLOAT_EQ(kb->saturation, 0.5f);
    EXPECT_FLOAT_EQ(kb->value, 0.25f);
    EXPECT_EQ(menu_->child, nullptr);
}

} // namespace
