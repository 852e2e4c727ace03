// The realtime light editor driven by pad frames over a light set in memory
// (the Tamsk scheme: Cross adds, Circle adjusts, Triangle deletes, Square
// opens the options), and the colour picker.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/rtl/rtl.h"
#include "tests/common/fatal_trap.h"
#include "tests/common/qfnt_fixture.h"
#include "zopad.h"
#include "zopadbuttons.h"

namespace {

alignas(64) uint8_t setMemory[sizeof(RtlLightSet) + 64];
RtlLightSet *TheSet() {
    return reinterpret_cast<RtlLightSet *>(setMemory);
}
const char *FileName() {
    return "host0:edited.rtl";
}

class LightEditor : public zotest::Fonts {
  protected:
    void SetUp() override {
        Fonts::SetUp();
        rtlReset();
        eduiReset();
        edcamReset();
        std::memset(setMemory, 0, sizeof setMemory);
        TheSet()->version = RTL_VERSION;
        for (RtlLight &l : TheSet()->lights)
            l.next = l.prev = -1;
        rtlEditorSetLevel(TheSet, FileName);
        uint32_t top = uint32_t(uintptr_t(undo_));
        rtlSetUndoBuffer(&top, top + sizeof undo_, 4);
        std::memset(static_cast<void *>(&pad_), 0, sizeof pad_);
        for (int i = ZOPAD_RAW_RIGHT_X; i <= ZOPAD_RAW_LEFT_Y; i++)
            pad_.raw[i] = 128;
        d_ = rtlEditorDescriptor();
        d_->init();
        d_->enter();
        Frame(0); // the wait for release
    }
    void TearDown() override {
        d_->leave();
        rtlReset();
        eduiReset();
        edcamReset();
        rtlEditorSetLevel(nullptr, nullptr);
        Fonts::TearDown();
    }
    int Frame(uint32_t held) {
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        return d_->update(&pad_, 1.0f / 60);
    }
    void Press(uint32_t b) {
        Frame(b);
        Frame(0);
    }
    void MoveCursor(float x, float y, float z) {
        const float p[3] = {x, y, z};
        edcamSetPosition(p);
        Frame(0);
    }
    // Chooses the item labelled `label` of the deepest menu of `root`.
    void Choose(EduiMenu *root, const char *label) {
        EduiMenu *m = eduiMenuDeepest(root);
        ASSERT_NE(m, nullptr);
        EduiItem *i = m->first;
        while (i && std::strcmp(i->label ? i->label : "", label))
            i = i->next;
        ASSERT_NE(i, nullptr) << label << " in " << m->title;
        m->current = i;
        Press(ZOPAD_CROSS);
    }
    RtlLight &L(int i) { return TheSet()->lights[i]; }
    alignas(16) uint8_t undo_[4 * (sizeof(RtlLight) * RTL_LIGHTS + 24) + 16];
    ZoPad pad_;
    EditorDescriptor *d_ = nullptr;
};

TEST_F(LightEditor, AddAdjustSaveAndReload) {
    MoveCursor(1, 2, 3);
    Press(ZOPAD_CROSS);
    ASSERT_EQ(L(0).type, RTL_POINT);
    EXPECT_FLOAT_EQ(L(0).position[2], 3.0f);
    EXPECT_FLOAT_EQ(L(0).falloff, 2.0f);
    EXPECT_EQ(rtlEditorSelected(), 0);
    EXPECT_STREQ(rtlEditorHelp(), "X=ADD, TRI=DEL,L-UP=LOCK,O=ADJUST, SELECT=SELECT\nL-DOWN=FOG "
                                  "EDITOR L-LEFT=EDIT / ADD ALTERNATE SETTINGS");
    // Adjusting: left pressure shrinks the radius, never below 1.0; up grows
    // the fall-off, down shrinks it, never below the radius.
    Frame(ZOPAD_CIRCLE);
    pad_.raw[ZOPAD_RAW_PRESSURE + 1] = 255;
    pad_.raw[ZOPAD_RAW_PRESSURE + 3] = 255;
    for (int i = 0; i < 120; i++)
        Frame(ZOPAD_CIRCLE);
    EXPECT_FLOAT_EQ(L(0).radius, 1.0f);
    EXPECT_FLOAT_EQ(L(0).falloff, 1.0f);
    pad_.raw[ZOPAD_RAW_PRESSURE + 1] = pad_.raw[ZOPAD_RAW_PRESSURE + 3] = 0;
    pad_.raw[ZOPAD_RAW_PRESSURE + 0] = 255;
    pad_.raw[ZOPAD_RAW_PRESSURE + 2] = 255;
    for (int i = 0; i < 60; i++)
        Frame(ZOPAD_CIRCLE);
    pad_.raw[ZOPAD_RAW_PRESSURE + 0] = pad_.raw[ZOPAD_RAW_PRESSURE + 2] = 0;
    Frame(0);
    EXPECT_GT(L(0).radius, 1.0f);
    EXPECT_GE(L(0).falloff, L(0).radius);
    const float radius = L(0).radius;

    Press(ZOPAD_SQUARE); // the options
    ASSERT_EQ(rtlEditorOptionsOpen(), 1);
    EduiMenu *options = rtlEditorMenu("Light Editor Options");
    Choose(options, "Save Lights/Fog");
    EXPECT_NE(eduiGetMessageBox(), nullptr);
    EXPECT_FALSE(zotest::ReadHostFile("EDITED.RTL").empty());
    Press(ZOPAD_TRIANGLE); // the message box
    L(0).radius = 7.0f;
    Choose(options, "Load Lights/Fog");
    EduiMenu *box = rtlEditorOpenBox();
    ASSERT_NE(box, nullptr);
    box->current = box->first; // "Yes"
    Frame(ZOPAD_CROSS);
    EXPECT_FLOAT_EQ(L(0).radius, radius);
    EXPECT_EQ(rtlEditorSelected(), -1);
    EXPECT_EQ(rtlEditorOpenBox(), nullptr);
}

TEST_F(LightEditor, AFullTableStillStoresAnUndoStepAndClearsTheSelection) {
    for (int i = 0; i < RTL_LIGHTS; i++) {
        L(i).type = RTL_POINT;
        L(i).falloff = 2.0f;
        L(i).position[0] = float(i * 10);
    }
    MoveCursor(0, 0, 0);
    EXPECT_EQ(rtlEditorSelected(), 0);
    RtlLightSet before;
    std::memcpy(static_cast<void *>(&before), TheSet(), sizeof before);
    Press(ZOPAD_CROSS);
    EXPECT_EQ(std::memcmp(&before, TheSet(), sizeof before), 0);
    Press(ZOPAD_SQUARE);
    EduiMenu *options = rtlEditorMenu("Light Editor Options");
    EduiItem *undo = options->first;
    while (undo && std::strcmp(undo->label, "Undo"))
        undo = undo->next;
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->flags & EDUI_ITEM_DISABLED); // the step was pushed
}

TEST_F(LightEditor, DeletingALightTakesItsAlternatesAndKeepsTheOtherChainsRight) {
    // Light A (0) with settings 1 and 2; light B (3) with setting 4.
    for (int i = 0; i < 5; i++) {
        L(i).type = RTL_POINT;
        L(i).falloff = 2.0f;
        L(i).position[0] = i < 3 ? 0.0f : 50.0f;
    }
    L(0).next = 1, L(1).prev = 0, L(1).next = 2, L(2).prev = 1;
    L(3).next = 4, L(4).prev = 3;
    MoveCursor(0, 0, 0);
    ASSERT_EQ(rtlEditorSelected(), 0);
    Press(ZOPAD_TRIANGLE);
    ASSERT_NE(rtlEditorOpenBox(), nullptr);
    EXPECT_STREQ(rtlEditorOpenBox()->title, "Delete Light?");
    Choose(rtlEditorOpenBox(), "Yes");
    EXPECT_EQ(L(0).type, RTL_POINT);
    EXPECT_FLOAT_EQ(L(0).position[0], 50.0f); // B moved down
    EXPECT_EQ(L(0).next, 1);
    EXPECT_EQ(L(0).prev, -1);
    EXPECT_EQ(L(1).prev, 0);
    EXPECT_EQ(L(1).next, -1);
    EXPECT_EQ(L(2).type, RTL_INVALID);
}

TEST_F(LightEditor, UndoReachesTheOldestKeptStateAndAChangeDropsTheRedo) {
    // The ring of 4 keeps 3 steps.
    for (int i = 0; i < 3; i++) {
        MoveCursor(float(i * 10), 0, 0);
        Press(ZOPAD_CROSS);
    }
    ASSERT_EQ(L(2).type, RTL_POINT);
    Press(ZOPAD_SQUARE);
    EduiMenu *options = rtlEditorMenu("Light Editor Options");
    for (int i = 0; i < 3; i++)
        Choose(options, "Undo");
    EXPECT_EQ(L(0).type, RTL_INVALID); // before the first add
    Choose(options, "Undo");
    EXPECT_EQ(L(0).type, RTL_INVALID);
    Choose(options, "Redo");
    EXPECT_EQ(L(0).type, RTL_POINT);
    EXPECT_EQ(L(1).type, RTL_INVALID);
    Press(ZOPAD_TRIANGLE); // closes the options
    Frame(0);
    MoveCursor(90, 0, 0);
    Press(ZOPAD_CROSS); // a change after the undo
    Press(ZOPAD_SQUARE);
    Choose(options, "Redo");
    EXPECT_EQ(L(2).type, RTL_INVALID);
    EXPECT_FLOAT_EQ(L(1).position[0], 90.0f);
}

TEST_F(LightEditor, AlternateModeAddsCopiesLinkedAtTheHead) {
    MoveCursor(5, 0, 0);
    Press(ZOPAD_CROSS);
    Press(ZOPAD_LEFT); // alternate mode for light 0
    EXPECT_EQ(rtlEditorAlternate(), 0);
    Press(ZOPAD_CROSS);
    Press(ZOPAD_CROSS);
    EXPECT_EQ(L(0).next, 2); // the newest first
    EXPECT_EQ(L(2).next, 1);
    EXPECT_EQ(L(1).prev, 2);
    EXPECT_EQ(L(2).prev, 0);
    EXPECT_FLOAT_EQ(L(1).position[0], 5.0f);
    Press(ZOPAD_LEFT);
    EXPECT_EQ(rtlEditorAlternate(), -1);
}

TEST_F(LightEditor, ATooSmallUndoBufferIsFatal) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    alignas(4) static uint8_t small[1024];
    uint32_t top = uint32_t(uintptr_t(small));
    rtlSetUndoBuffer(&top, top + sizeof small, 2);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("rtlSetUndoBuffer - buffer has overflowed"), std::string::npos);
}

TEST_F(LightEditor, ThePickerKeepsAlphaAndPacksByTruncation) {
    EduiMenu *parent = rtlEditorMenu("Light Editor Options");
    uint32_t packed = 0x40FF8000; // alpha 0x40, blue 0xFF, green 0x80, red 0
    rtlPickColour(parent, nullptr, nullptr, nullptr, nullptr, &packed);
    EduiMenu *picker = rtlPickerMenu();
    ASSERT_EQ(picker->parent, parent);
    EXPECT_STREQ(picker->first->next->label, "R:0.00 G:0.50 B:1.00");
    auto *c = static_cast<EduiColourItem *>(picker->first);
    c->red = 1.0f; // as the item's update leaves it
    c->green = 0.999f;
    c->blue = 0.0f;
    c->callback(picker, c, 0); // confirm
    EXPECT_EQ(packed, 0x4000FEFFu);
    EXPECT_EQ(picker->parent, nullptr);
    // Pasting before any copy gives mid grey.
    rtlPickColour(parent, nullptr, nullptr, nullptr, nullptr, &packed);
    EduiItem *paste = picker->last;
    ASSERT_STREQ(paste->label, "Paste From Clipboard");
    static_cast<EduiCommandItem *>(paste)->callback(picker, paste, 0);
    EXPECT_EQ(packed, 0x407F7F7Fu);
}

} // namespace
