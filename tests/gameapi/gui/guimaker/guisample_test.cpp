// The sample menu of data/GUI driven through the console model's pad and
// drawn into the frame: its moves, sounds and page changes, and pictures
// of both pages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gui/guimaker/guiedit.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "golden.h"
#include "gui_record.h"
#include "guifile.h"
#include "iop_modules.h"
#include "platform/machine.h"
#include "zomem.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zostrtab.h"
#include "zotrig.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using zotest::MenuSounds;
using Sounds = std::vector<std::string>;

// Reads in binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadData(const std::string &name) {
    std::ifstream in(std::string(ZO_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the sample menu on the console model with a 640 by 224 frame. SetUp builds the font files,
// copies the script and string table to the host folder, readies a pad and loads the dataset into
// a 2 MB buffer. Tests then step it with Frame or Press and compare state, sounds or a picture.
class SampleMenu : public zotest::FrameSystem {
  protected:
    SampleMenu() : FrameSystem(640, 224, true) {}
    static constexpr uint32_t kBigBytes = 2u << 20;
    void SetUp() override {
        FrameSystem::SetUp();
        ZoTrigInit();
        fwtest::ResetFramework();
        sounds_.Start();
        std::vector<uint8_t> record, texture;
        std::string error;
        // The font is kept as text and turned here into the record and texture files that the menu
        // loads.
        ASSERT_TRUE(zotools::GuiFontFiles(ReadData("fonts/default.txt"), &record, &texture, &error))
            << error;
        std::filesystem::create_directories(zotest::HostRoot() + "/GUI/gfx");
        zotest::WriteHostFile("GUI/gfx/gui_font.qfn", std::string(record.begin(), record.end()));
        zotest::WriteHostFile("GUI/gfx/gui_font.pnt", std::string(texture.begin(), texture.end()));
        zotest::WriteHostFile("GUI/strings.csv", ReadData("GUI/strings.csv"));
        zotest::WriteHostFile("GUI/sample_menu.gui", ReadData("GUI/sample_menu.gui"));
        zotest::WriteIopModules();
        hw::Current()->pads.Reset();
        input_.connected = true;
        hw::Current()->pads.SetInput(0, 0, input_);
        pad_ = ZoPadOpen(0, 0);
        // A pad is not ready as soon as it is opened, so it is polled. The limit of 20 keeps a pad
        // that never becomes ready from hanging the test.
        for (int i = 0; pad_ && i < 20 && pad_->state != ZOPAD_READY; i++)
            ZoPadUpdate(pad_);
        pads_[0] = pad_;
        GuiMaker.pads = pads_;

        // Console memory, since files are read into it.
        big_ = static_cast<uint8_t *>(ZO_MALLOC(kBigBytes));
        std::memset(big_, 0, kBigBytes);
        top_ = uint32_t(reinterpret_cast<uintptr_t>(big_));
        end_ = top_ + kBigBytes;
        // The pool keeps the address of top_, not its value, and LoadDataset gets the same
        // address, so both advance one shared top.
        g_bigBufferPool = {&top_, end_, 0, kBigBytes};
        GUIMaker::Create(2);
        m = g_guiMaker;
        ASSERT_NE(m, nullptr);
        // Mode 1 reads the source script, which is the form written to the host folder above;
        // there is no condensed file beside it.
        m->m_guiMode = 1;
        m->LoadDataset(0, &top_, &end_, "GUI\\sample_menu.gui");
    }
    void TearDown() override {
        // The framework is reset while the windows' memory still exists. The buffer is freed after
        // that, and the base system it was allocated under goes last.
        fwtest::ResetFramework();
        if (pad_)
            ZoPadClose(pad_);
        hw::Current()->pads.Reset();
        ZoQFntShutdown();
        ZO_FREE(big_);
        FrameSystem::TearDown();
    }
    // One frame of the game's loop: the pad read, the interface updated.
    void Frame(uint32_t buttons) {
        // The order matters: input goes to the model, the pad reads it, and then the manager sees
        // it, so a button acts in the same frame.
        input_.buttons = uint16_t(buttons);
        hw::Current()->pads.SetInput(0, 0, input_);
        ZoPadUpdate(pad_);
        m->Update(1.0f / 50);
    }
    void Press(uint32_t button) {
        Frame(button);
        // The second frame releases the button; without it, pressing the same button again would
        // look like one long hold.
        Frame(0);
    }
    // The frame drawn: one picture a test, taken on its first frame.
    std::string Picture() {
        uint64_t draw = 0;
        // The draw buffer is noted before the frame ends, since ending the frame may make another
        // buffer the one drawn to.
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80000000, 1.0f);
        m->Draw();
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        const std::vector<uint32_t> px = FinishedPicture(draw);
        const std::vector<uint8_t> bmp = hw::EncodeBmp(640, 224, px.data());
        return std::string(bmp.begin(), bmp.end());
    }
    // The frame with the GUI editor's overlay over the interface.
    std::string EditorPicture() {
        uint64_t draw = 0;
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80000000, 1.0f);
        m->Draw();
        // Drawn after the interface so that the overlay lies on top of it.
        edguiDraw(0, 0);
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        const std::vector<uint32_t> px = FinishedPicture(draw);
        const std::vector<uint8_t> bmp = hw::EncodeBmp(640, 224, px.data());
        return std::string(bmp.begin(), bmp.end());
    }
    GUIMaker *m = nullptr;
    MenuSounds sounds_;
    hw::PadInput input_;
    ZoPad *pad_ = nullptr;
    // The second slot stays null, so a single pad drives the menu.
    ZoPad *pads_[2] = {};
    uint8_t *big_ = nullptr;
    uint32_t top_ = 0, end_ = 0;
};

// A text with a blank must be quoted in the sample table, or its second word
// goes to the next language's column.
TEST_F(SampleMenu, TheSampleStringsKeepTheirWholeTexts) {
    const std::pair<const char *, const char *> kTexts[] = {
        {"LEVEL_WATER1", "Water One"}, {"MENU_NEXT", "Next page"}, {"FE_ZONE_WATER", "Water"}};
    for (const auto &[label, text] : kTexts) {
        const ZoWChar *found = ZoStringTableFind(label);
        ASSERT_NE(found, nullptr) << label;
        std::string narrow;
        for (; *found; found++)
            narrow += char(*found);
        EXPECT_EQ(narrow, text) << label;
    }
}

TEST_F(SampleMenu, ReloadingOverOpenWindowsClosesThemFirst) {
    ASSERT_TRUE(m->SetWindowState("MenuPage", 1));
    Frame(0);
    ASSERT_GT(m->m_numOpenWindows, 0);
    // Loads into databank 0 again while its page is open. The old windows go with the old
    // contents, so the page is opened by name afterwards and no earlier pointer is kept.
    m->LoadDataset(0, &top_, &end_, "GUI\\sample_menu.gui");
    EXPECT_EQ(m->m_numOpenWindows, 0);
    Frame(0); // reached freed windows before
    ASSERT_TRUE(m->SetWindowState("MenuPage", 1));
    Frame(0);
    EXPECT_GT(m->m_numOpenWindows, 0);
}

TEST_F(SampleMenu, TheMenuMovesOpensItsSecondPageAndGoesBack) {
    ASSERT_NE(pad_, nullptr);
    ASSERT_TRUE(m->SetWindowState("MenuPage", 1));
    Frame(0);
    GUIWindow *list = m->FindWindowDeep("MainList");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->m_list, nullptr);
    EXPECT_EQ(list->m_list->m_selected, 0);
    EXPECT_EQ(m->FindWindowDeep("Keys")->m_list->Count(), 28); // the keyboard's letters
    // Take returns the sounds played since the last call and clears them, so each check covers the
    // steps just before it.
    EXPECT_EQ(MenuSounds::Take(), Sounds{});

    Press(ZOPAD_DOWN);
    EXPECT_EQ(list->m_list->m_selected, 2); // over the disabled entry
    EXPECT_EQ(MenuSounds::Take(), Sounds{"SFX_MENUMOVE"});
    Press(ZOPAD_DOWN); // the last live entry, no loop: ignored
    EXPECT_EQ(list->m_list->m_selected, 2);
    EXPECT_EQ(MenuSounds::Take(), Sounds{});

    Press(ZOPAD_CROSS);
    EXPECT_EQ(MenuSounds::Take(), Sounds{"SFX_MENUSELECT"});
    // The page change was queued by the press and carried out at the end of that update, so it is
    // complete when Press returns.
    EXPECT_TRUE(m->IsWindowOpen("SecondPage"));
    EXPECT_FALSE(m->IsWindowOpen("MenuPage"));
    // This link is what the triangle button follows below to get back.
    EXPECT_EQ(m->FindWindow("SecondPage", false)->m_backPage, m->FindWindow("MenuPage", false));

    Press(ZOPAD_TRIANGLE);
    EXPECT_EQ(MenuSounds::Take(), Sounds{"SFX_MENUBACK"});
    EXPECT_TRUE(m->IsWindowOpen("MenuPage"));
    EXPECT_FALSE(m->IsWindowOpen("SecondPage"));
    EXPECT_EQ(list->m_list->m_selected, 2); // the list kept its place
}

TEST_F(SampleMenu, TheFirstPageAsOpened) {
    ASSERT_TRUE(m->SetWindowState("MenuPage", 1));
    Frame(0);
    EXPECT_GOLDEN("sample_menu_first.bmp", Picture());
}

TEST_F(SampleMenu, TheFirstPageAfterTheMoves) {
    ASSERT_TRUE(m->SetWindowState("MenuPage", 1));
    Frame(0);
    Press(ZOPAD_DOWN);
    // The second press changes nothing, as the list does not loop, so the picture shows the third
    // entry selected.
    Press(ZOPAD_DOWN);
    EXPECT_GOLDEN("sample_menu_moved.bmp", Picture());
}

TEST_F(SampleMenu, TheSecondPage) {
    ASSERT_TRUE(m->SetWindowState("MenuPage", 1));
    Frame(0);
    // Moves from the first entry to the third, past the disabled one, which is the entry that
    // opens the second page.
    Press(ZOPAD_DOWN);
    Press(ZOPAD_CROSS);
    ASSERT_TRUE(m->IsWindowOpen("SecondPage"));
    EXPECT_GOLDEN("sample_menu_second.bmp", Picture());
}

// The GUI editor over the first page: "Start" selected under the cursor,
// grid and safe frame on, the panel naming it.
TEST_F(SampleMenu, TheEditorWithAWindowSelected) {
    constexpr int kFontBytes = 128 * 1024;
    uint8_t *font = static_cast<uint8_t *>(ZO_MALLOC(kFontBytes));
    // The font setup moves cursor through the buffer, so font keeps the start address for the
    // release at the end.
    uint8_t *cursor = font;
    ZoQFntInitDefault(&cursor, font + kFontBytes);
    edguiInit();
    edguiEnter();
    // The editor gets a pad of its own, apart from the one the menu reads. Its sticks are set to
    // 128, their centre, because 0 would mean pushed fully to one side.
    ZoPad pad{};
    pad.raw[ZOPAD_RAW_LEFT_X] = pad.raw[ZOPAD_RAW_LEFT_Y] = 128;
    auto step = [&](uint32_t held) {
        // Keeps just the buttons that were up in the step before, so this must come before buttons
        // is overwritten. Cross held for two steps counts as pressed in the first and not in the
        // second.
        pad.pressed = held & ~pad.buttons;
        pad.buttons = held;
        edguiUpdate(&pad, 1.0f / 50);
        Frame(0);
    };
    ASSERT_TRUE(m->SetWindowState("MenuPage", 1));
    Frame(0);
    EduiMenu *menu = GuiEdit.mainMenu;
    ASSERT_NE(menu, nullptr);
    menu->current = menu->first->next; // "Enter edit mode"
    // An idle step on each side of the cross gives the menu one clean press and release.
    step(0);
    step(ZOPAD_CROSS);
    step(0);
    ASSERT_EQ(GuiEdit.openMenu, nullptr);
    // The grid spacing of 8 shares the flags word with the switches and is shifted up to its own
    // bits.
    m->m_flags |= GUIF_GRID | GUIF_SAFEAREA | (8u << GUIF_GRIDSHIFT);
    m->m_gridColour = 0x40404040;
    GuiEdit.cursor[0] = 120;
    GuiEdit.cursor[1] = 70;
    // The selection follows the cursor in the editor's update, so moving the cursor needs one more
    // step before it can be checked.
    step(0);
    ASSERT_NE(g_guiEditSelection, nullptr);
    EXPECT_STREQ(g_guiEditSelection->m_name, "Start");
    EXPECT_GOLDEN("gui_editor_selected.bmp", EditorPicture());
    edguiLeave();
    // The font system is shut down before the memory that holds its default font is freed.
    ZoQFntShutdown();
    ZO_FREE(font);
}

} // namespace
