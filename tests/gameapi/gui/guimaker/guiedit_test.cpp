// The GUI editor driven by scripted pad frames: its menus, the cursor and
// the selected window's moves, sizes and turns, renaming and restyling,
// and what it draws over the interface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gui/guimaker/guiedit.h"
#include "gui_record.h"
#include "gui_test.h"
#include "zopad.h"
#include "zopadbuttons.h"

namespace {

// A null menu gives an empty vector, and a null label becomes an empty string so that the later
// labels keep their positions when a test compares the whole list.
std::vector<std::string> Labels(const EduiMenu *m) {
    std::vector<std::string> l;
    for (const EduiItem *i = m ? m->first : nullptr; i; i = i->next)
        l.push_back(i->label ? i->label : "");
    return l;
}

// The match is exact, so callers must pass trailing spaces too, as in "Rename " or "plain 0KB ".
// The first item with the label wins; a null menu or an unknown label gives nullptr.
EduiItem *ItemOf(EduiMenu *m, const char *label) {
    for (EduiItem *i = m ? m->first : nullptr; i; i = i->next)
        if (i->label && std::strcmp(i->label, label) == 0)
            return i;
    return nullptr;
}

// Fixture for the editor on a 640 by 480 virtual screen. Each test starts with the editor entered
// and its main menu open, and then feeds one pad state at a time to edguiUpdate through Frame.
class GuiEditor : public zotest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        m->SetVirtualSize(640, 480);
        // The pad must be cleared before the stick is centred: a raw axis of 0 is not neutral but
        // 128 below the centre, which would push the cursor up and to the left.
        std::memset(static_cast<void *>(&pad_), 0, sizeof pad_);
        Stick(128, 128);
        edguiInit();
        edguiEnter();
    }
    void Stick(int x, int y) {
        pad_.raw[ZOPAD_RAW_LEFT_X] = uint8_t(x);
        pad_.raw[ZOPAD_RAW_LEFT_Y] = uint8_t(y);
    }
    // Runs one frame with exactly these buttons down and returns what edguiUpdate reports. The
    // pressed set is worked out against the previous frame before buttons is overwritten, so a
    // button passed in two calls running counts as pressed in the first and as merely held in the
    // second.
    int Frame(uint32_t held) {
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        pad_.flags |= ZOPAD_VALID;
        return edguiUpdate(&pad_, 1.0f / 60);
    }
    // The deepest menu below the open one.
    EduiMenu *Shown() { return eduiMenuDeepest(GuiEdit.openMenu); }
    // Cross on the item of the menu shown.
    void Choose(const char *label) {
        // A failed ASSERT in this helper ends the helper, not the test that called it.
        EduiMenu *menu = Shown();
        ASSERT_NE(menu, nullptr);
        EduiItem *item = ItemOf(menu, label);
        ASSERT_NE(item, nullptr) << label;
        // The item is made current directly, so a test doesn't depend on how many steps the item
        // lies from the top.
        menu->current = item;
        // The empty frame first makes sure cross counts as newly pressed, and the one after it
        // releases cross for whatever the test does next.
        Frame(0);
        Frame(ZOPAD_CROSS);
        Frame(0);
    }
    // Straight into window editing with the main menu put away.
    void EditWindows() {
        // Needs the main menu to be the menu shown, since the label is looked up there.
        Choose("Enter edit mode");
        ASSERT_EQ(GuiEdit.openMenu, nullptr);
    }
    // Two overlapping open windows under (100, 100): "top" over "under".
    void TwoWindows() {
        // "under" spans 50 to 250 and "top" 80 to 120 on both axes, so the cursor at 100 lies
        // inside both.
        Load("Begin window\n Name under\n Position 50 50\n Size 200 200\n ZOrder 0.2\nEnd\n"
             "Begin window\n Name top\n Position 80 80\n Size 40 40\n ZOrder 0.8\nEnd\n");
        m->FindWindow("under", false)->SetStateNow(1);
        m->FindWindow("top", false)->SetStateNow(1);
        GuiEdit.cursor[0] = GuiEdit.cursor[1] = 100;
    }
    // One open window "top" at (80, 80), 40 by 40, drawn one to one.
    GUIWindow *OneWindow() {
        Load("Begin window\n Name top\n Position 80 80\n Size 40 40\nEnd\n");
        GUIWindow *w = m->FindWindow("top", false);
        w->SetStateNow(1);
        // With no display offset and a scale of 1, a virtual coordinate is also the screen
        // coordinate, so the drawing test can expect the window's own numbers. The window spans 80
        // to 120, which puts the cursor at its middle.
        m->m_screenDisplay.x = m->m_screenDisplay.y = 0;
        m->m_scaleX = m->m_scaleY = 1;
        GuiEdit.cursor[0] = GuiEdit.cursor[1] = 100;
        return w;
    }
    ZoPad pad_;
};

TEST_F(GuiEditor, EnterShowsTheMainMenuAndTurnsEditModeOn) {
    EXPECT_EQ(GuiEdit.openMenu, GuiEdit.mainMenu);
    EXPECT_EQ(Labels(GuiEdit.mainMenu),
              (std::vector<std::string>{"Show GUIs", "Enter edit mode", "Save", "View Options 1",
                                        "View Options 2"}));
    EXPECT_TRUE(m->m_flags & GUIF_EDITMODE);
    EXPECT_TRUE(m->m_flags & GUIF_VISIBLE);
    Frame(0);
    EXPECT_FALSE(m->m_flags & GUIF_EDITING); // a menu is open
    EXPECT_STREQ(edguiDescriptor()->name, "GUI Editor");
    // The id is read as exactly four characters, so the comparison does not rely on a terminator
    // after them.
    EXPECT_EQ(std::string(edguiDescriptor()->id, 4), "GUI0");
    EXPECT_EQ(edguiDescriptor()->readBlock, nullptr);
}

TEST_F(GuiEditor, ABankWithoutScreensSaysSoAndScreensListTheirTextures) {
    // The 2048 bytes are what the menu later shows as 2.00 KB. The image names the file without
    // its extension.
    zotest::WriteHostFile("edtex.dds", std::string(2048, 'x'));
    Load("Begin window\n Name plain\nEnd\nBegin window\n Name pictured\n Begin window\n"
         "  Name a\n End\n Begin window\n  Name b\n End\nEnd\n");
    GUIDatabank *bank = m->Bank(0);
    GUIImage *image = GUINew<GUIImage>(&bank->m_pools[GUIPOOL_IMAGE]);
    std::strcpy(image->m_file, "host0:edtex");
    GUIIcon *icons[2];
    // The loop variable is a reference to the pointer, so each new icon is stored in the array and
    // not in a copy.
    for (GUIIcon *&i : icons) {
        i = GUINew<GUIIcon>(&bank->m_pools[GUIPOOL_ICON]);
        i->m_image = image;
    }
    GUIWindow *pictured = m->FindWindow("pictured", false);
    pictured->m_icon = icons[0];
    m->FindWindowDeep("a")->m_icon = icons[1]; // the same image: counted once

    Choose("Show GUIs");
    EXPECT_EQ(Labels(Shown()), (std::vector<std::string>{"Databank 0", "Databank 1"}));
    EXPECT_EQ(Shown(), GuiEdit.databankMenu);
    Choose("Databank 1");
    // Nothing was loaded into databank 1, so choosing it raises a message box in place of a window
    // list.
    ASSERT_NE(eduiGetMessageBox(), nullptr);
    EXPECT_EQ(Labels(eduiGetMessageBox()), (std::vector<std::string>{"No menus loaded!"}));
    EXPECT_EQ(eduiGetMessageBox()->first->colours.text, 0x800000c0u); // not a success box
    // Triangle dismisses the box alone; the databank menu beneath it stays.
    Frame(ZOPAD_TRIANGLE);
    Frame(0);
    EXPECT_EQ(Shown(), GuiEdit.databankMenu);

    Choose("Databank 0");
    // Both icons share one image, so the size is 2.00 KB and not 4.00. The child windows "a" and
    // "b" add to the size of their parent but get no entries of their own.
    EXPECT_EQ(Labels(Shown()), (std::vector<std::string>{"plain 0KB ", "pictured (2.00 KB)"}));
    Choose("plain 0KB ");
    // An entry works as a switch: the first choice opens the window and marks the item, the second
    // takes the mark off again.
    EXPECT_NE(m->FindWindow("plain", false)->m_state, 0);
    EXPECT_TRUE(ItemOf(Shown(), "plain 0KB ")->flags & EDUI_ITEM_SELECTED);
    Choose("plain 0KB ");
    EXPECT_FALSE(ItemOf(Shown(), "plain 0KB ")->flags & EDUI_ITEM_SELECTED);
    // Backing out frees each menu in turn, down to the main menu.
    Frame(ZOPAD_TRIANGLE);
    Frame(0);
    EXPECT_EQ(GuiEdit.subMenu, nullptr);
    Frame(ZOPAD_TRIANGLE);
    Frame(0);
    EXPECT_EQ(GuiEdit.databankMenu, nullptr);
    EXPECT_EQ(Shown(), GuiEdit.mainMenu);
}

TEST_F(GuiEditor, CrossAndTheStickMoveCursorAndWindowAndATapPicksTheNext) {
    TwoWindows();
    EditWindows();
    // The two windows are taken in the order the hit test reports them, so the test doesn't assume
    // which of them lies at index 0. The editor selects index 0 first.
    GUIWindow *first = m->FindWindowAt(0, 100, 100), *second = m->FindWindowAt(1, 100, 100);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Frame(0);
    EXPECT_EQ(g_guiEditSelection, first);
    EXPECT_TRUE(m->m_flags & GUIF_EDITING);

    // Held with the stick: cursor and window move together; the selection stays.
    const float x = first->m_pos[0], k0 = first->m_xKeys[0], k1 = first->m_xKeys[1],
                k2 = first->m_xKeys[2], y = first->m_pos[1];
    // The stick is 40 off centre and moves 40 * 0.05 = 2 units a frame, so the two frames with
    // cross held shift cursor and window by 4.
    Stick(128 + 40, 128);
    Frame(ZOPAD_CROSS);
    Frame(ZOPAD_CROSS);
    EXPECT_EQ(GuiEdit.mode, GUIEDIT_MOVE);
    EXPECT_FLOAT_EQ(GuiEdit.cursor[0], 104);
    EXPECT_FLOAT_EQ(first->m_pos[0], x + 4);
    EXPECT_FLOAT_EQ(first->m_pos[1], y);
    EXPECT_FLOAT_EQ(first->m_xKeys[0], k0 + 4);
    EXPECT_FLOAT_EQ(first->m_xKeys[1], k1 + 4);
    EXPECT_FLOAT_EQ(first->m_xKeys[2], k2);
    Stick(128, 128);
    // Cross is let go after a move, which must not count as a tap; otherwise the selection would
    // step on to the second window here.
    Frame(0);
    Frame(0);
    EXPECT_EQ(g_guiEditSelection, first);

    // A tap that moves nothing picks the next window, then wraps to the first.
    std::vector<GUIWindow *> picked;
    // Each tap is a press, a release and one more frame, after which the selection has settled.
    for (int tap = 0; tap < 2; tap++) {
        Frame(ZOPAD_CROSS);
        Frame(0);
        Frame(0);
        picked.push_back(g_guiEditSelection);
    }
    Frame(0);
    // The second tap steps past the last of the two windows and finds none; the one extra frame
    // above then brings the selection back to the first.
    EXPECT_EQ(picked, (std::vector<GUIWindow *>{second, nullptr}));
    EXPECT_EQ(g_guiEditSelection, first);
}

// A raw stick position and the distance the cursor should travel in one frame.
struct StickCase {
    int x, y;
    float dx, dy;
};

TEST_F(GuiEditor, TheStickMovesOnlyPastItsDeadZoneAndThenOnBothAxes) {
    // An offset of 32 on both axes still lies in the dead zone. Once one axis reaches 33, the
    // other counts as well even though its 20 alone would be too small: the second case moves by
    // 33 * 0.05 = 1.65 and 20 * 0.05 = 1.
    const StickCase cases[] = {
        {128 + 32, 128 - 32, 0, 0},
        {128 + 33, 128 + 20, 33 * 0.05f, 20 * 0.05f},
        {128, 128 - 33, 0, -33 * 0.05f},
    };
    for (const StickCase &c : cases) {
        // The menu is put away directly and the cursor set back to 300 for every case, so the
        // distances don't add up from one case to the next.
        GuiEdit.openMenu = nullptr;
        GuiEdit.cursor[0] = GuiEdit.cursor[1] = 300;
        Stick(c.x, c.y);
        Frame(0);
        EXPECT_FLOAT_EQ(GuiEdit.cursor[0], 300 + c.dx) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(GuiEdit.cursor[1], 300 + c.dy) << c.x << "," << c.y;
    }
    // The direction pad replaces an axis: down wins over up.
    Stick(128, 128);
    // The cursor still stands where the last case left it, at 300 and 300 - 1.65. One frame of the
    // direction pad adds 0.5 on an axis, so left gives 299.5 and down gives 298.85.
    Frame(ZOPAD_UP | ZOPAD_DOWN | ZOPAD_LEFT);
    EXPECT_FLOAT_EQ(GuiEdit.cursor[0], 300 - 0.5f);
    EXPECT_FLOAT_EQ(GuiEdit.cursor[1], 300 - 33 * 0.05f + 0.5f);
}

TEST_F(GuiEditor, TheCursorStaysOnTheDisplayAndAHeldBorderMovesNothing) {
    GUIWindow *top = OneWindow();
    EditWindows();
    // The window now spans 630 to 650 and hangs over the right border, so the cursor at 640 is
    // still on it and can select it.
    top->m_pos[0] = 630;
    top->m_pos[1] = 90;
    top->m_size[0] = top->m_size[1] = 20;
    GuiEdit.cursor[0] = 640;
    GuiEdit.cursor[1] = 100;
    Frame(0);
    ASSERT_EQ(g_guiEditSelection, top);
    // Right would take the cursor to 640.5, but it is held at 640. The window follows the distance
    // the cursor really moved, which is 0 across and 0.5 down.
    Frame(ZOPAD_CROSS | ZOPAD_RIGHT | ZOPAD_DOWN);
    EXPECT_FLOAT_EQ(GuiEdit.cursor[0], 640);
    EXPECT_FLOAT_EQ(top->m_pos[0], 630); // the held axis at the border
    EXPECT_FLOAT_EQ(top->m_pos[1], 90.5f);
    EXPECT_FLOAT_EQ(GuiEdit.cursor[1], 100.5f);
    Frame(0);
    // Left from 0.2 would end at -0.3 and is held at 0; down from 480 is held at 480. Cross is up,
    // so this checks the cursor alone.
    GuiEdit.cursor[0] = 0.2f;
    GuiEdit.cursor[1] = 480;
    Frame(ZOPAD_LEFT | ZOPAD_DOWN);
    EXPECT_FLOAT_EQ(GuiEdit.cursor[0], 0);
    EXPECT_FLOAT_EQ(GuiEdit.cursor[1], 480);
}

TEST_F(GuiEditor, ResizeRotateAndPivotLeaveTheCursorAndTheThirdKeys) {
    GUIWindow *top = OneWindow();
    EditWindows();
    Frame(0);
    ASSERT_EQ(g_guiEditSelection, top);
    // A value of its own, so that any write to the third angle key would show at the end.
    top->m_angleKeys[2] = 7;
    const float w = top->m_size[0], w0 = top->m_wKeys[0], w1 = top->m_wKeys[1],
                w2 = top->m_wKeys[2], x = top->m_pos[0];
    struct Case {
        uint32_t buttons;
        int mode;
    };
    // Triangle alone turns the window, while triangle with cross moves its pivot. The same push to
    // the right adds 0.5 to whichever value the mode edits, and the empty frame ends one mode
    // before the next begins.
    for (const Case &c : {Case{ZOPAD_CIRCLE, GUIEDIT_RESIZE}, Case{ZOPAD_TRIANGLE, GUIEDIT_ROTATE},
                          Case{ZOPAD_TRIANGLE | ZOPAD_CROSS, GUIEDIT_PIVOT}}) {
        Frame(c.buttons | ZOPAD_RIGHT);
        EXPECT_EQ(GuiEdit.mode, c.mode);
        Frame(0);
    }
    // The cursor and the window's position must come through all three modes unchanged.
    EXPECT_FLOAT_EQ(GuiEdit.cursor[0], 100);
    EXPECT_FLOAT_EQ(top->m_size[0], w + 0.5f);
    EXPECT_FLOAT_EQ(top->m_wKeys[0], w0 + 0.5f);
    EXPECT_FLOAT_EQ(top->m_wKeys[1], w1 + 0.5f);
    EXPECT_FLOAT_EQ(top->m_wKeys[2], w2);
    EXPECT_FLOAT_EQ(top->m_angle, 0.5f);
    EXPECT_FLOAT_EQ(top->m_angleKeys[0], 0.5f);
    EXPECT_FLOAT_EQ(top->m_angleKeys[1], 0.5f);
    EXPECT_FLOAT_EQ(top->m_angleKeys[2], 7);
    EXPECT_FLOAT_EQ(top->m_pivot[0], 0.5f);
    EXPECT_FLOAT_EQ(top->m_pos[0], x);
}

TEST_F(GuiEditor, ViewOptionsSetTheGridAndTheBackdrop) {
    Choose("View Options 1");
    EXPECT_EQ(Labels(Shown()),
              (std::vector<std::string>{"Grid", "Grid Granularity", "Grid Alpha", "Grid Colour"}));
    Choose("Grid");
    EXPECT_TRUE(m->m_flags & GUIF_GRID);
    eduiItemSetFloatEx(ItemOf(Shown(), "Grid Granularity"), 12, 0, 1);
    // The shift binds tighter than the mask, so this reads the granularity field out of the packed
    // flags.
    EXPECT_EQ(m->m_flags >> GUIF_GRIDSHIFT & GUIF_GRIDMASK, 12u);
    eduiItemSetFloatEx(ItemOf(Shown(), "Grid Alpha"), 0.5f, 0, 1);
    EXPECT_EQ(m->m_flags >> GUIF_GRIDALPHASHIFT & GUIF_GRIDALPHAMASK, 64u);
    auto *colour = static_cast<EduiColourItem *>(ItemOf(Shown(), "Grid Colour"));
    colour->red = colour->blue = 1.0f; // as the picker leaves it
    colour->green = 0;
    // Setting the item's fields does not reach the manager by itself; the callback carries them
    // over.
    colour->callback(Shown(), colour, 0);
    // The top byte 0x40 is 64, the grid alpha set just before. A full component of 1.0 is stored
    // as 0x80, here for red and blue, and green stays 0.
    EXPECT_EQ(m->m_gridColour, 0x40800080u);
    Choose("Grid");
    EXPECT_FALSE(m->m_flags & GUIF_GRID);
    Frame(ZOPAD_TRIANGLE);
    Frame(0);

    Choose("View Options 2");
    EXPECT_EQ(Labels(Shown()), (std::vector<std::string>{"Safe Area", "Solid Background",
                                                         "Solid BackGround Colour"}));
    zotest::GuiRecordDrawing();
    // The first round switches the backdrop on and the second off again. The log is emptied after
    // the choice, so the sprites counted come from this one Draw.
    for (int round = 0; round < 2; round++) {
        Choose("Solid Background");
        const bool on = ItemOf(Shown(), "Solid Background")->flags & EDUI_ITEM_SELECTED;
        zotest::GuiDrawLog().clear();
        m->Draw();
        EXPECT_EQ(on, round == 0);
        EXPECT_EQ(!zotest::GuiDrawnOf("sprite").empty(), on); // the backdrop
    }
    Choose("Safe Area");
    EXPECT_TRUE(m->m_flags & GUIF_SAFEAREA);
    auto *back = static_cast<EduiColourItem *>(ItemOf(Shown(), "Solid BackGround Colour"));
    back->red = back->green = 0;
    back->blue = 1.0f;
    back->callback(Shown(), back, 0);
    // With blue alone at full, the byte below the alpha is 0x80, which shows that blue sits above
    // green and red.
    EXPECT_EQ(m->m_backdropColour, 0x80800000u);
}

TEST_F(GuiEditor, SaveChangesNothing) {
    TwoWindows();
    // The flags are copied before the choice so that they can be compared afterwards; the menu
    // must also still be up and the window where it was.
    const uint32_t flags = m->m_flags;
    Choose("Save");
    EXPECT_EQ(m->m_flags, flags);
    EXPECT_EQ(Shown(), GuiEdit.mainMenu);
    EXPECT_EQ(eduiGetMessageBox(), nullptr);
    EXPECT_FLOAT_EQ(m->FindWindow("top", false)->m_pos[0], 80);
}

TEST_F(GuiEditor, RenameStylesAndAlphasEditTheSelectedWindow) {
    TwoWindows();
    // The middle style has no name, which checks that the style menu leaves it out. The styles go
    // into databank 1 while the windows are in databank 0.
    Load("Begin style\n Name plainstyle\nEnd\nBegin style\nEnd\nBegin style\n Name bold\nEnd\n", 1,
         "styles.gui");
    EditWindows();
    Frame(0);
    GUIWindow *top = g_guiEditSelection;
    ASSERT_NE(top, nullptr);
    const std::string oldName = top->m_name;
    // Either window may have been selected, so the other one is worked out from the name.
    GUIWindow *other = m->FindWindow(oldName == "top" ? "under" : "top", false);
    const std::string otherName = other->m_name;
    Frame(ZOPAD_SQUARE);
    Frame(0);
    ASSERT_NE(GuiEdit.openMenu, nullptr);
    EXPECT_EQ(Labels(GuiEdit.openMenu),
              (std::vector<std::string>{"Rename ", "Change Style...", "Change Alpha..."}));
    auto *text = static_cast<EduiTextItem *>(ItemOf(GuiEdit.openMenu, "Rename "));
    EXPECT_EQ(std::string(text->text), oldName);
    // The name grows from a few characters to 200. The neighbour's name is compared afterwards to
    // show that the longer text did not spill into it.
    const std::string longer(200, 'n');
    std::strcpy(text->text, longer.c_str());
    text->callback(GuiEdit.openMenu, text, 0);
    EXPECT_EQ(std::string(top->m_name), longer);
    EXPECT_EQ(std::string(other->m_name), otherName);
    text->text[0] = 0; // an empty entry keeps the name
    text->callback(GuiEdit.openMenu, text, 0);
    EXPECT_EQ(std::string(top->m_name), longer);

    Choose("Change Style...");
    EXPECT_EQ(Labels(Shown()), (std::vector<std::string>{"none", "plainstyle", "bold"}));
    // The window was loaded without a style, so "none" starts out marked.
    EXPECT_TRUE(ItemOf(Shown(), "none")->flags & EDUI_ITEM_SELECTED);
    Choose("bold");
    EXPECT_EQ(top->m_styles[0], m->FindStyle("bold"));
    Choose("none"); // changes nothing
    EXPECT_EQ(top->m_styles[0], m->FindStyle("bold"));
    Frame(ZOPAD_TRIANGLE);
    Frame(0);

    Choose("Change Alpha...");
    EXPECT_EQ(Labels(Shown()), (std::vector<std::string>{"Alpha", "Start Alpha", "Final Alpha"}));
    eduiItemSetFloatEx(ItemOf(Shown(), "Start Alpha"), 0.25f, 0, 1);
    // Start Alpha writes the second alpha key; the third must keep its value of 1.
    EXPECT_FLOAT_EQ(top->m_alphaKeys[1], 0.25f);
    EXPECT_FLOAT_EQ(top->m_alphaKeys[2], 1.0f);
    Frame(ZOPAD_TRIANGLE);
    Frame(0);
    // Backing out of "Edit window" leaves no menu open.
    Frame(ZOPAD_TRIANGLE);
    EXPECT_EQ(GuiEdit.openMenu, nullptr);
    Frame(0);
    EXPECT_TRUE(m->m_flags & GUIF_EDITING);
}

TEST_F(GuiEditor, SelectOrStartBringsTheMainMenuBack) {
    for (uint32_t button : {ZOPAD_SELECT, ZOPAD_START}) {
        // This needs the main menu open at the start of each round, and the round before leaves it
        // so.
        EditWindows();
        Frame(0);
        EXPECT_TRUE(m->m_flags & GUIF_EDITING);
        Frame(button);
        EXPECT_EQ(GuiEdit.openMenu, GuiEdit.mainMenu);
        Frame(0);
        EXPECT_FALSE(m->m_flags & GUIF_EDITING);
    }
}

TEST_F(GuiEditor, WithoutASelectionTheEditMenuOnlyOffersItsCommands) {
    EditWindows();
    // No window was loaded, so nothing can be selected. The menu then has no "Rename " item, and
    // its alpha submenu opens empty.
    Frame(ZOPAD_SQUARE);
    EXPECT_EQ(Labels(GuiEdit.openMenu),
              (std::vector<std::string>{"Change Style...", "Change Alpha..."}));
    Choose("Change Alpha...");
    EXPECT_EQ(Labels(Shown()), std::vector<std::string>{});
}

TEST_F(GuiEditor, BackingOutOfTheMainMenuLeavesTheEditor) {
    TwoWindows();
    Frame(0);
    // The press itself still reports 0; the editor reports that it is done on the following frame.
    EXPECT_EQ(Frame(ZOPAD_TRIANGLE), 0);
    EXPECT_EQ(Frame(0), 1);
    EXPECT_FALSE(m->m_flags & (GUIF_EDITMODE | GUIF_VISIBLE));
    EXPECT_EQ(GuiEdit.openMenu, nullptr);
    // Five updates of one second each give the two open windows time to finish closing before they
    // are counted.
    for (int i = 0; i < 5; i++)
        m->Update(1.0f);
    EXPECT_EQ(m->m_numOpenWindows, 0);
    // Entering again brings the main menu back.
    edguiEnter();
    EXPECT_EQ(GuiEdit.openMenu, GuiEdit.mainMenu);
}

TEST_F(GuiEditor, AClearedDatabankTakesTheSelectionWithIt) {
    TwoWindows();
    EditWindows();
    Frame(0);
    ASSERT_NE(g_guiEditSelection, nullptr);
    // Clearing deletes the selected window, so the global selection must be dropped with it, or
    // the draw below would follow a pointer to a window that is gone.
    m->ClearDatabank(0);
    EXPECT_EQ(g_guiEditSelection, nullptr);
    edguiDraw(0, 0);
}

TEST_F(GuiEditor, TheOverlayOutlinesTheSelectionAndMovesThePanelOutOfTheWay) {
    OneWindow();
    EditWindows();
    Frame(0);
    zotest::GuiRecordDrawing();
    edguiDraw(0, 0);
    const auto lines = zotest::GuiDrawnOf("line");
    ASSERT_EQ(lines.size(), 6u); // four edges and the marker's two
    EXPECT_EQ(lines[0].colour, 0xffff0000u);
    // Line coordinates are in sixteenths of a pixel, as start x, start y, end x and end y. The
    // first edge is the left one, from (80, 80) down to (80, 120).
    EXPECT_EQ(lines[0].ints, (std::vector<int>{80 * 16, 80 * 16, 80 * 16, 120 * 16}));
    // The marker's first line is level and reaches 16 pixels to either side of the cursor at 100,
    // from 84 to 116.
    EXPECT_EQ(lines[4].ints, (std::vector<int>{84 * 16, 100 * 16, 116 * 16, 100 * 16}));
    EXPECT_NE(lines[4].colour, 0xffff0000u);
    auto panelX = [] { return zotest::GuiDrawnOf("rect").at(0).ints[0]; };
    EXPECT_EQ(panelX(), 410 * 16);
    EXPECT_EQ(zotest::GuiDrawnOf("rect")[0].colour, 0xff000000u);
    EXPECT_EQ(zotest::GuiDrawnOf("outline")[0].colour, 0xff000080u);
    // The cursor goes to about (390, 341), towards the lower right, and the panel changes sides
    // from x 410 to x 20.
    GuiEdit.cursor[0] = 0.61f * 640;
    GuiEdit.cursor[1] = 0.71f * 480;
    // Without clearing the log, panelX would go on reading the first rectangle of the earlier
    // draw.
    zotest::GuiDrawLog().clear();
    edguiDraw(0, 0);
    EXPECT_EQ(panelX(), 20 * 16);
    // Turned by a quarter about its pivot, the outline's first corner swings round.
    GUIWindow *top = m->FindWindow("top", false);
    // The pivot at 20, 20 is the window's middle, (100, 100) on the screen. The corner (80, 80)
    // lies 20 left of and 20 above it, and a quarter turn takes it to 20 right and 20 above, which
    // is (120, 80).
    top->m_angle = 90;
    top->m_pivot[0] = top->m_pivot[1] = 20;
    zotest::GuiDrawLog().clear();
    edguiDraw(0, 0);
    EXPECT_EQ(zotest::GuiDrawnOf("line")[0].ints[0], 120 * 16);
    EXPECT_EQ(zotest::GuiDrawnOf("line")[0].ints[1], 80 * 16);
}

} // namespace
