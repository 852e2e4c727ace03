// The realtime light editor driven by pad frames over a light set in memory
// (the Tamsk scheme: Cross adds, Circle adjusts, Triangle deletes, Square
// opens the options), and the colour picker.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/rtl/rtl.h"
#include "tests/common/fatal_trap.h"
#include "tests/common/qfnt_fixture.h"
#include "zocamera.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// Static storage for the level's light set. It outlives each fixture, so SetUp clears it every
// time.
alignas(64) uint8_t setMemory[sizeof(RtlLightSet) + 64];
// Handed to the editor as a callback, so the editor and the tests work on the same memory.
RtlLightSet *TheSet() {
    return reinterpret_cast<RtlLightSet *>(setMemory);
}
// On the host this name ends up as EDITED.RTL, the spelling the tests use to read and remove the
// file.
const char *FileName() {
    return "host0:edited.rtl";
}

// Tests act through Frame and Press, then read the light set or the editor's state. The fonts
// fixture is the base because the editor opens menus and message boxes.
class LightEditor : public zotest::Fonts {
  protected:
    // The level and the undo buffer are in place before init and enter, so the editor has both
    // from its first frame.
    void SetUp() override {
        Fonts::SetUp();
        fwtest::ResetFramework();
        std::memset(setMemory, 0, sizeof setMemory);
        TheSet()->version = RTL_VERSION;
        // A link of -1 means none. Left at 0 by the memset, each light would claim light 0 as its
        // neighbour.
        for (RtlLight &l : TheSet()->lights)
            l.next = l.prev = -1;
        rtlEditorSetLevel(TheSet, FileName);
        uint32_t top = uint32_t(uintptr_t(undo_));
        // Four states are asked for here, and undo_ is sized for the same number.
        rtlSetUndoBuffer(&top, top + sizeof undo_, 4);
        std::memset(static_cast<void *>(&pad_), 0, sizeof pad_);
        // 128 is a stick's centre. The zeros left by the memset would read as sticks pushed fully
        // to one side and could move the cursor.
        for (int i = ZOPAD_RAW_RIGHT_X; i <= ZOPAD_RAW_LEFT_Y; i++)
            pad_.raw[i] = 128;
        d_ = rtlEditorDescriptor();
        d_->init();
        d_->enter();
        Frame(0); // the wait for release
    }
    // The editor is left while its level and undo buffer still exist; only then are the level
    // callbacks withdrawn.
    void TearDown() override {
        d_->leave();
        fwtest::ResetFramework();
        rtlEditorSetLevel(nullptr, nullptr);
        Fonts::TearDown();
    }
    int Frame(uint32_t held) {
        // A button counts as pressed only in the first frame it is held, so this must use the old
        // buttons before they are overwritten. Holding Cross for two frames gives one press.
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        return d_->update(&pad_, 1.0f / 60);
    }
    // The second, empty frame releases the button. Without it a repeated Press would be a hold and
    // give no new edge.
    void Press(uint32_t b) {
        Frame(b);
        Frame(0);
    }
    void MoveCursor(float x, float y, float z) {
        const float p[3] = {x, y, z};
        // The idle frame lets the editor pick the light or zone at the new position. It also
        // releases every button, so a test that holds Circle sets the position directly instead.
        edcamSetPosition(p);
        Frame(0);
    }
    // Chooses the item labelled `label` of the deepest menu of `root`.
    void Choose(EduiMenu *root, const char *label) {
        // Searches the deepest open submenu, so a submenu left open hides the items of root. A
        // failed ASSERT here ends only this helper, and the calling test goes on.
        EduiMenu *m = eduiMenuDeepest(root);
        ASSERT_NE(m, nullptr);
        EduiItem *i = m->first;
        // Items may have no label, and strcmp must not be given null.
        while (i && std::strcmp(i->label ? i->label : "", label))
            i = i->next;
        ASSERT_NE(i, nullptr) << label << " in " << m->title;
        // The item is made current directly, which spares the tests from counting pad steps
        // through the menu.
        m->current = i;
        Press(ZOPAD_CROSS);
    }
    RtlLight &L(int i) { return TheSet()->lights[i]; }
    // Room for the 4 states SetUp asks for, plus 16 spare bytes. If the count there grows, this
    // array must grow too, or rtlSetUndoBuffer reports an overflow.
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
    // The pressure bytes run right, left, up, down from ZOPAD_RAW_PRESSURE.
    pad_.raw[ZOPAD_RAW_PRESSURE + 1] = 255;
    pad_.raw[ZOPAD_RAW_PRESSURE + 3] = 255;
    // Two seconds of full pressure, long enough for both values to run into their lower limits.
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
    // Releasing Circle ends the adjustment before Square is used for the options.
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
    // The message box has to be closed before the options can take the next press.
    Press(ZOPAD_TRIANGLE); // the message box
    // A change made only in memory: the load must bring back the saved radius over it.
    L(0).radius = 7.0f;
    Choose(options, "Load Lights/Fog");
    EduiMenu *box = rtlEditorOpenBox();
    ASSERT_NE(box, nullptr);
    box->current = box->first; // "Yes"
    Frame(ZOPAD_CROSS);
    EXPECT_FLOAT_EQ(L(0).radius, radius);
    // The load replaces the table, so the old index is no longer kept as the selection.
    EXPECT_EQ(rtlEditorSelected(), -1);
    EXPECT_EQ(rtlEditorOpenBox(), nullptr);
}

TEST_F(LightEditor, LoadingAMissingOrDamagedFileKeepsTheLights) {
    // A whole save first, to cut a short one from.
    Press(ZOPAD_SQUARE);
    EduiMenu *options = rtlEditorMenu("Light Editor Options");
    Choose(options, "Save Lights/Fog");
    Press(ZOPAD_TRIANGLE);
    const std::string whole = zotest::ReadHostFile("EDITED.RTL");
    // The file is the set's memory image, so its length alone shows whether it is whole.
    ASSERT_EQ(whole.size(), sizeof(RtlLightSet));
    const std::string path = zotest::HostRoot() + "/EDITED.RTL";
    // The literals holding zero bytes are given a length, since a string would otherwise end at
    // the first zero. The version 1 case has the full length, so only its first four bytes can get
    // it refused.
    struct Case {
        const char *what;
        std::string bytes; // "" for no file
    } cases[] = {
        {"missing", ""},
        {"eleven damaged bytes", std::string("\x05\0\0\0\x12\x34\x56\x78\x9a\xbc\xde", 11)},
        {"cut short", whole.substr(0, 1000)},
        {"version 1", std::string("\x01\0\0\0", 4) + whole.substr(4)},
    };
    for (const Case &c : cases) {
        // The file of the round before must go, or the missing case and a shorter write could meet
        // old data.
        std::remove(path.c_str());
        if (!c.bytes.empty())
            zotest::WriteHostFile("EDITED.RTL", c.bytes);
        // These values differ from the saved file, so even a partial load would show in the
        // comparison.
        L(0).type = RTL_POINT;
        L(0).position[0] = 4.0f;
        L(0).radius = 7.0f;
        RtlLightSet before;
        // Copies the raw bytes, padding included, because the check below is a memcmp over the
        // whole set.
        std::memcpy(static_cast<void *>(&before), TheSet(), sizeof before);
        Choose(options, "Load Lights/Fog");
        EduiMenu *box = rtlEditorOpenBox();
        ASSERT_NE(box, nullptr) << c.what;
        box->current = box->first; // "Yes"
        Frame(ZOPAD_CROSS);
        // Releases Cross, so the Triangle press that follows starts from an idle pad.
        Frame(0);
        EXPECT_EQ(std::memcmp(&before, TheSet(), sizeof before), 0) << c.what;
        EduiMenu *message = eduiGetMessageBox();
        ASSERT_NE(message, nullptr) << c.what;
        ASSERT_NE(message->first, nullptr);
        EXPECT_STREQ(message->first->label, "File Load Error") << c.what;
        // The options stay open between rounds, and with the box closed they take the next Choose.
        Press(ZOPAD_TRIANGLE); // the message box
        EXPECT_EQ(eduiGetMessageBox(), nullptr) << c.what;
    }
    std::remove(path.c_str());
}

TEST_F(LightEditor, AFullTableStillStoresAnUndoStepAndClearsTheSelection) {
    for (int i = 0; i < RTL_LIGHTS; i++) {
        L(i).type = RTL_POINT;
        L(i).falloff = 2.0f;
        // The lights stand 10 apart with a fall-off of 2, so the cursor at the origin is within
        // reach of light 0 only.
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
    // Looks the item up by hand, because Choose would run the undo and only its flag is wanted.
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
        // B stands 50 away, so the cursor at the origin can select only A's chain.
        L(i).position[0] = i < 3 ? 0.0f : 50.0f;
    }
    // The links are indices into the table, set in both directions. The ends keep the -1 from
    // SetUp.
    L(0).next = 1, L(1).prev = 0, L(1).next = 2, L(2).prev = 1;
    L(3).next = 4, L(4).prev = 3;
    MoveCursor(0, 0, 0);
    ASSERT_EQ(rtlEditorSelected(), 0);
    Press(ZOPAD_TRIANGLE);
    ASSERT_NE(rtlEditorOpenBox(), nullptr);
    EXPECT_STREQ(rtlEditorOpenBox()->title, "Delete Light?");
    // Deleting a light asks first, unlike deleting a fog zone, which happens on the Triangle press
    // itself.
    Choose(rtlEditorOpenBox(), "Yes");
    EXPECT_EQ(L(0).type, RTL_POINT);
    EXPECT_FLOAT_EQ(L(0).position[0], 50.0f); // B moved down
    // Three slots went, so B moved from 3 to 0 and its setting from 4 to 1. Each link drops by
    // three as well, while the -1 ends stay as they are.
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
    // Three undos use up the three steps and lead back to the empty table.
    for (int i = 0; i < 3; i++)
        Choose(options, "Undo");
    EXPECT_EQ(L(0).type, RTL_INVALID); // before the first add
    // One undo too many must change nothing.
    Choose(options, "Undo");
    EXPECT_EQ(L(0).type, RTL_INVALID);
    // One step forward brings back the first light only.
    Choose(options, "Redo");
    EXPECT_EQ(L(0).type, RTL_POINT);
    EXPECT_EQ(L(1).type, RTL_INVALID);
    Press(ZOPAD_TRIANGLE); // closes the options
    Frame(0);
    MoveCursor(90, 0, 0);
    // Takes slot 1, which the undone second light had held at x = 10.
    Press(ZOPAD_CROSS); // a change after the undo
    Press(ZOPAD_SQUARE);
    Choose(options, "Redo");
    // Had the old redo survived, it would have brought back three lights, with x = 10 in slot 1
    // instead of 90.
    EXPECT_EQ(L(2).type, RTL_INVALID);
    EXPECT_FLOAT_EQ(L(1).position[0], 90.0f);
}

TEST_F(LightEditor, AlternateModeAddsCopiesLinkedAtTheHead) {
    MoveCursor(5, 0, 0);
    Press(ZOPAD_CROSS);
    Press(ZOPAD_LEFT); // alternate mode for light 0
    EXPECT_EQ(rtlEditorAlternate(), 0);
    // The first copy takes slot 1 and gives 0 -> 1. The second takes slot 2 and goes in right
    // after the head, giving 0 -> 2 -> 1.
    Press(ZOPAD_CROSS);
    Press(ZOPAD_CROSS);
    EXPECT_EQ(L(0).next, 2); // the newest first
    EXPECT_EQ(L(2).next, 1);
    EXPECT_EQ(L(1).prev, 2);
    EXPECT_EQ(L(2).prev, 0);
    EXPECT_FLOAT_EQ(L(1).position[0], 5.0f);
    // The same button leaves the mode, and -1 stands for no light being edited.
    Press(ZOPAD_LEFT);
    EXPECT_EQ(rtlEditorAlternate(), -1);
}

TEST_F(LightEditor, ATooSmallUndoBufferIsFatal) {
    // The trap must exist before the call, so that the fatal error is counted instead of ending
    // the run.
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    // Static, because TearDown still runs the editor after this body has ended, when a local
    // buffer would be gone.
    alignas(4) static uint8_t small[1024];
    uint32_t top = uint32_t(uintptr_t(small));
    rtlSetUndoBuffer(&top, top + sizeof small, 2);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("rtlSetUndoBuffer - buffer has overflowed"), std::string::npos);
}

TEST_F(LightEditor, ThePickerKeepsAlphaAndPacksByTruncation) {
    EduiMenu *parent = rtlEditorMenu("Light Editor Options");
    uint32_t packed = 0x40FF8000; // alpha 0x40, blue 0xFF, green 0x80, red 0
    // Only the packed destination is given; the four null arguments stand for outputs this test
    // doesn't use.
    rtlPickColour(parent, nullptr, nullptr, nullptr, nullptr, &packed);
    EduiMenu *picker = rtlPickerMenu();
    ASSERT_EQ(picker->parent, parent);
    // Green is 0x80 / 255 = 0.502, shown as 0.50.
    EXPECT_STREQ(picker->first->next->label, "R:0.00 G:0.50 B:1.00");
    auto *c = static_cast<EduiColourItem *>(picker->first);
    c->red = 1.0f; // as the item's update leaves it
    c->green = 0.999f;
    c->blue = 0.0f;
    // The callback is called directly, so the values set above aren't changed by a pad-driven
    // update first.
    c->callback(picker, c, 0); // confirm
    // Green is 0.999 x 255 = 254.7, cut to 254 = 0xFE, where rounding would give 0xFF. Alpha keeps
    // its 0x40.
    EXPECT_EQ(packed, 0x4000FEFFu);
    EXPECT_EQ(picker->parent, nullptr);
    // Pasting before any copy gives mid grey.
    rtlPickColour(parent, nullptr, nullptr, nullptr, nullptr, &packed);
    EduiItem *paste = picker->last;
    ASSERT_STREQ(paste->label, "Paste From Clipboard");
    static_cast<EduiCommandItem *>(paste)->callback(picker, paste, 0);
    // 0.5 x 255 = 127.5 is cut to 127 = 0x7F in each channel, and alpha is again untouched.
    EXPECT_EQ(packed, 0x407F7F7Fu);
}

// ---- Fog mode ----

RtlFogZone Sphere(const float *centre, float radius) {
    RtlFogZone z{};
    z.type = 1;
    z.radius = radius;
    std::memcpy(z.centre, centre, sizeof z.centre);
    return z;
}

TEST_F(LightEditor, DownCyclesTheModesAndAFullFogTableAddsNothing) {
    Press(ZOPAD_DOWN);
    ASSERT_EQ(rtlEditorMode(), 1);
    MoveCursor(4, 5, 6);
    // Each press takes a free slot even though the cursor stays put; zones may share a centre.
    for (int i = 0; i < RTL_FOG_ZONES; i++)
        Press(ZOPAD_CROSS);
    const RtlFogZone &z = TheSet()->fog[31];
    EXPECT_EQ(z.type, 1u);
    EXPECT_FLOAT_EQ(z.radius, 1.0f);
    EXPECT_FLOAT_EQ(z.start, 10.0f);
    EXPECT_FLOAT_EQ(z.end, 100.0f);
    EXPECT_EQ(z.colour, 0x80808080u);
    EXPECT_FLOAT_EQ(z.centre[2], 6.0f);
    const RtlLightSet before = *TheSet();
    // With no slot left, the press must leave the whole set unchanged, lights included.
    Press(ZOPAD_CROSS);
    EXPECT_EQ(std::memcmp(&before, TheSet(), sizeof before), 0);
    Press(ZOPAD_DOWN);
    EXPECT_EQ(rtlEditorMode(), 2);
    // The modes run 0 lights, 1 fog, 2 burnouts, then back to 0.
    Press(ZOPAD_DOWN);
    EXPECT_EQ(rtlEditorMode(), 0);
}

TEST_F(LightEditor, CameraModeShowsTheNearestCentreNotTheSmallestRadius) {
    Press(ZOPAD_DOWN);
    MoveCursor(0, 0, 0);
    // The camera's position, or the cursor's without a camera set.
    float eye[3] = {0, 0, 0};
    // Row 3 of the camera matrix holds its position.
    if (const ZoCamera *cam = ZoCameraGetCurrent())
        std::memcpy(eye, cam->mtx.m[3], sizeof eye);
    const float a[3] = {eye[0] + 1, eye[1], eye[2]}, b[3] = {eye[0] + 3, eye[1], eye[2]};
    TheSet()->fog[0] = Sphere(a, 10.0f);
    TheSet()->fog[1] = Sphere(b, 5.0f);
    // The eye is inside both zones, 1 from the first centre and 3 from the second. The set's own
    // lookup takes the smaller radius, 5 over 10, while the editor's camera mode below takes the
    // nearer centre.
    EXPECT_EQ(rtlGetFogZone(TheSet(), eye), &TheSet()->fog[1]);
    EXPECT_EQ(rtlEditorFogZone(), nullptr); // selection mode, nothing selected
    Press(ZOPAD_UP);
    ASSERT_EQ(rtlEditorFogCameraMode(), 1);
    EXPECT_EQ(rtlEditorFogZone(), &TheSet()->fog[0]);
    // Outside both: none.
    TheSet()->fog[0].radius = TheSet()->fog[1].radius = 0.5f;
    // With radii of 0.5 the eye, at distances 1 and 3, is outside both.
    EXPECT_EQ(rtlEditorFogZone(), nullptr);
}

TEST_F(LightEditor, DeletingAZoneMovesTheRestDownAndTheLastLeavesNoFog) {
    Press(ZOPAD_DOWN);
    const float p[3][3] = {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}};
    for (int i = 0; i < 3; i++)
        TheSet()->fog[i] = Sphere(p[i], 2.0f + float(i));
    MoveCursor(0, 0, 0);
    ASSERT_EQ(rtlEditorFogSelected(), 0);
    EXPECT_EQ(rtlEditorFogZone(), &TheSet()->fog[0]);
    Press(ZOPAD_TRIANGLE);
    EXPECT_FLOAT_EQ(TheSet()->fog[0].radius, 3.0f);
    EXPECT_FLOAT_EQ(TheSet()->fog[1].radius, 4.0f);
    EXPECT_EQ(TheSet()->fog[2].type, 0u);
    // The two zones left are found by position, since each one is in slot 0 by the time it is
    // deleted.
    const struct { float x; } kSteps[] = {{50}, {100}};
    for (const auto &s : kSteps) {
        MoveCursor(s.x, 0, 0);
        Press(ZOPAD_TRIANGLE);
    }
    for (const RtlFogZone &z : TheSet()->fog)
        EXPECT_EQ(z.type, 0u);
    EXPECT_EQ(rtlEditorFogZone(), nullptr);
    // Camera mode looks zones up in another way, so it must come up empty too.
    Press(ZOPAD_UP);
    EXPECT_EQ(rtlEditorFogZone(), nullptr);
}

TEST_F(LightEditor, AdjustingAZoneMovesItAndKeepsTheRadiusAtOne) {
    Press(ZOPAD_DOWN);
    MoveCursor(0, 0, 0);
    Press(ZOPAD_CROSS);
    Frame(ZOPAD_CIRCLE);
    pad_.raw[ZOPAD_RAW_PRESSURE + 1] = 255;
    // A new zone already has radius 1, the lower limit, so half a second of left pressure must not
    // change it.
    for (int i = 0; i < 30; i++)
        Frame(ZOPAD_CIRCLE);
    pad_.raw[ZOPAD_RAW_PRESSURE + 1] = 0;
    EXPECT_FLOAT_EQ(TheSet()->fog[0].radius, 1.0f);
    const float to[3] = {2, 0, 0};
    // Not MoveCursor, whose idle frame would release Circle and end the adjustment.
    edcamSetPosition(to);
    Frame(ZOPAD_CIRCLE);
    EXPECT_FLOAT_EQ(TheSet()->fog[0].centre[0], 2.0f);
    Frame(0);
}

TEST_F(LightEditor, FogSettingsCopyAndPasteEditTheSelectedZone) {
    Press(ZOPAD_DOWN);
    MoveCursor(0, 0, 0);
    Press(ZOPAD_CROSS);
    Press(ZOPAD_SQUARE);
    ASSERT_EQ(rtlEditorOptionsOpen(), 1);
    EduiMenu *options = rtlEditorMenu("Fog Editor Options");
    Choose(options, "Fog Settings...");
    EduiMenu *settings = rtlEditorMenu("Fog Settings");
    ASSERT_EQ(settings->parent, options);
    const struct {
        const char *label;
        float value;
    } kSet[] = {{"Fog Density (alpha)", 64}, {"Blur Density", 0.5f}, {"Fog End", 250}};
    // Sets each number and runs its callback, which is what carries the value into the selected
    // zone.
    for (const auto &c : kSet) {
        EduiItem *i = settings->first;
        while (i && std::strcmp(i->label, c.label))
            i = i->next;
        ASSERT_NE(i, nullptr) << c.label;
        auto *n = static_cast<EduiNumberItem *>(i);
        n->value = c.value;
        n->callback(settings, i, 0);
    }
    RtlFogZone &z = TheSet()->fog[0];
    // Density 64 becomes the alpha byte 0x40, and the other three bytes keep their 0x80.
    EXPECT_EQ(z.colour, 0x40808080u);
    // The blur of 0.5 is stored as 64, half of 128.
    EXPECT_EQ(z.blur, 64);
    EXPECT_FLOAT_EQ(z.end, 250.0f);
    // Closes the settings, since Choose looks in the deepest open menu and Copy belongs to the
    // options.
    Press(ZOPAD_TRIANGLE); // back to the options
    Choose(options, "Copy");
    Choose(options, "Paste New");
    EXPECT_EQ(TheSet()->fog[1].colour, 0x40808080u);
    // The paste goes into a new zone, which becomes the selection; zone 0 stays the source.
    EXPECT_EQ(rtlEditorFogSelected(), 1);
}

// ---- Burnout mode ----

class BurnoutEditor : public LightEditor {
  protected:
    // The base must have entered the editor before the two presses can reach mode 2. The paths are
    // set and any old file removed before that, so the mode starts without a saved set.
    void SetUp() override {
        LightEditor::SetUp();
        edSetDataPaths(nullptr, nullptr, nullptr, "host0:", "level", nullptr);
        std::remove((zotest::HostRoot() + "/LEVEL.BUR").c_str());
        Press(ZOPAD_DOWN);
        Press(ZOPAD_DOWN);
    }
    void TearDown() override {
        std::remove((zotest::HostRoot() + "/LEVEL.BUR").c_str());
        edSetDataPaths(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        LightEditor::TearDown();
    }
    // Gives an empty string when no box is open, so a comparison fails with a readable message
    // instead of following a null pointer.
    const char *Message() {
        EduiMenu *box = eduiGetMessageBox();
        return box && box->first ? box->first->label : "";
    }
};

TEST_F(BurnoutEditor, AMadeBurnsetSavesAsVersionFourAndLoadsWithTheLevel) {
    ASSERT_EQ(rtlEditorMode(), 2);
    // No file exists yet, so this set was made by the editor itself, with a default radius of 1.
    Burnset *made = rtlGetBurnset();
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->defaultRadius, 1.0f);
    MoveCursor(5, 0, 0);
    Press(ZOPAD_CROSS);
    EXPECT_EQ(made->zonesUsed, 1);
    EXPECT_EQ(made->selected, 0);
    Press(ZOPAD_SQUARE);
    EduiMenu *menu = rtlEditorMenu("Burnout Menu");
    Choose(menu, "Save Burnouts");
    EXPECT_STREQ(Message(), "Saved OK");
    const std::string bytes = zotest::ReadHostFile("LEVEL.BUR");
    ASSERT_GE(bytes.size(), 4u);
    // The version comes first with its low byte in front, so byte 0 is 4.
    EXPECT_EQ(bytes[0], 4);
    alignas(64) static uint8_t buffer[sizeof(Burnset) + 64];
    uint32_t top = uint32_t(uintptr_t(buffer));
    // Loads into separate memory, so the values checked can only come from the file. The backslash
    // and lower case still lead to LEVEL.BUR.
    Burnset *level = rtlLoadBurnouts("host0:\\level.bur", &top, top + sizeof buffer);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->loaded, 1u);
    EXPECT_EQ(level->zonesUsed, 1);
    EXPECT_FLOAT_EQ(level->zones[0].position[0], 5.0f);
}

TEST_F(BurnoutEditor, AMissingFileKeepsTheZonesAndSaysSo) {
    MoveCursor(5, 0, 0);
    Press(ZOPAD_CROSS);
    Press(ZOPAD_SQUARE);
    Choose(rtlEditorMenu("Burnout Menu"), "Load Burnouts");
    EXPECT_STREQ(Message(), "File Load Error");
    // A failed load must leave the unsaved zone in place.
    EXPECT_EQ(rtlGetBurnset()->zonesUsed, 1);
    EXPECT_EQ(rtlGetBurnset()->zones[0].used, 1u);
}

TEST_F(BurnoutEditor, AFullSetAddsNothingAndTriangleDeletes) {
    // One press more than there are slots; the last must add nothing.
    for (int i = 0; i < RTL_BURN_ZONES + 1; i++)
        Press(ZOPAD_CROSS);
    Burnset *b = rtlGetBurnset();
    EXPECT_EQ(b->zonesUsed, RTL_BURN_ZONES);
    Frame(0);
    ASSERT_GE(b->selected, 0);
    // All zones share one spot, so the test asks which was selected instead of assuming an index.
    const int was = b->selected;
    // A single frame, not Press: an idle frame selects a zone at the cursor again, and the -1
    // would be lost.
    Frame(ZOPAD_TRIANGLE);
    EXPECT_EQ(b->zonesUsed, RTL_BURN_ZONES - 1);
    EXPECT_EQ(b->selected, -1);
    EXPECT_EQ(b->zones[was].used, 0u);
    Frame(0);
}

TEST_F(BurnoutEditor, SelectAndR1StepToTheNextZoneAndCircleDragsIt) {
    const float xs[] = {0, 20, 40};
    for (float x : xs) {
        MoveCursor(x, 0, 0);
        Press(ZOPAD_CROSS);
    }
    Burnset *b = rtlGetBurnset();
    MoveCursor(0, 0, 0);
    ASSERT_EQ(b->selected, 0);
    // R1 goes forward and wraps from 2 to 0; R2 goes back and wraps from 0 to 2.
    const struct {
        uint32_t step;
        int selected;
    } kSteps[] = {{ZOPAD_R1, 1}, {ZOPAD_R1, 2}, {ZOPAD_R1, 0}, {ZOPAD_R2, 2}};
    for (const auto &k : kSteps) {
        // Select alone releases the step button, so the next frame gives it a new edge.
        Frame(ZOPAD_SELECT);
        Frame(ZOPAD_SELECT | k.step);
        EXPECT_EQ(b->selected, k.selected);
    }
    Frame(0);
    ASSERT_EQ(b->selected, 2);
    const float to[3] = {45, 0, 0};
    // Set directly because the idle frame in MoveCursor could change the selection before the
    // drag.
    edcamSetPosition(to);
    Frame(ZOPAD_CIRCLE);
    EXPECT_FLOAT_EQ(b->zones[2].position[0], 45.0f);
    Frame(0);
}

TEST_F(LightEditor, SelectAndNextStepThroughTheFogZones) {
    Press(ZOPAD_DOWN);
    const float p[2][3] = {{0, 0, 0}, {50, 0, 0}};
    TheSet()->fog[0] = Sphere(p[0], 2.0f);
    // Slots 1 and 2 stay empty, so the step has to skip them.
    TheSet()->fog[3] = Sphere(p[1], 2.0f);
    // The first step gives 0 because nothing is selected yet; then comes 3, and the last wraps
    // round.
    const int kExpected[] = {0, 3, 0};
    for (int want : kExpected) {
        Frame(ZOPAD_SELECT);
        Frame(ZOPAD_SELECT | ZOPAD_R1);
        EXPECT_EQ(rtlEditorFogSelected(), want);
    }
    Frame(0);
}

} // namespace
