// The PART editor driven by pad frames: placing, moving, turning and
// deleting emitters at the editor cursor, stepping through them, group
// grab and paste, the info box, the type commands and lists, the settings
// menus' stored values, the save messages and the debris-type menus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "frame_fixture.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/effects/objects/part.h"
#include "gameapi/effects/objects/parted.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/ptlfile.h"
#include "ptlfile.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zomem.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zotrig.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// Host path of a file that the code under test opens as "host0:" plus the same name, so a test can
// delete what it or the editor wrote.
std::string HostPath(const std::string &name) {
    return zotest::HostRoot() + "/" + name;
}

// Item labels from first to last, so one comparison checks wording, order and count together. A
// null menu gives an empty list, and an item with no label counts as an empty string.
std::vector<std::string> Labels(const EduiMenu *m) {
    std::vector<std::string> l;
    for (const EduiItem *i = m ? m->first : nullptr; i; i = i->next)
        l.push_back(i->label ? i->label : "");
    return l;
}

// Finds the first item whose label matches exactly, case and trailing spaces included ("Name: ").
// A null menu or an unknown label gives nullptr, which callers check before they use the item.
EduiItem *Item(const EduiMenu *m, const char *label) {
    for (EduiItem *i = m ? m->first : nullptr; i; i = i->next)
        if (i->label && std::strcmp(i->label, label) == 0)
            return i;
    return nullptr;
}

// A null item counts as not disabled, so a true result also shows that the item exists, while a
// false one does not.
bool Disabled(const EduiItem *i) {
    return i && (i->flags & EDUI_ITEM_DISABLED);
}

// Brings up the trig tables, display lists, font, debris pool and particle instances, then enters
// the editor with empty type and emitter tables. Tests drive it one pad frame at a time and read
// the result from the editor's view, the menus and the particle tables.
class PartEditor : public zotest::FrameSystem {
  protected:
    PartEditor() : FrameSystem(320, 112, true) {}
    static constexpr int kFontBytes = 128 * 1024, kDebrisPool = 1024 * 1024;
    void SetUp() override {
        FrameSystem::SetUp();
        ZoTrigInit();
        ZoDisplayListsInit();
        font_ = static_cast<uint8_t *>(ZO_MALLOC(kFontBytes));
        // The font set-up gets a separate cursor to work with, so font_ keeps the start of the
        // block that TearDown must free.
        uint8_t *cursor = font_;
        ZoQFntInitDefault(&cursor, font_ + kFontBytes);
        fwtest::ResetFramework();
        debris_ = static_cast<uint8_t *>(ZO_MALLOC(kDebrisPool));
        // The pools are handed over as 32-bit addresses, so they must lie where this cast loses
        // nothing.
        uint32_t top = uint32_t(uintptr_t(debris_));
        DebrisInitEx(&top, top + kDebrisPool, nullptr, 0xFFFFFFFFu, "nothing", 32, 32, 64);
        // Room for 120 instances and 32 bytes, of which 110 are used. Rounding the start up to 16
        // costs at most 15 bytes, so the aligned range still ends inside the vector.
        instances_.assign(120 * sizeof(PartInstance) + 32, 0);
        uint32_t itop = (uint32_t(uintptr_t(instances_.data())) + 15) & ~15u;
        InitParts(110, &itop, itop + 110 * sizeof(PartInstance));
        std::memset(static_cast<void *>(&pad_), 0, sizeof pad_);
        // 128 is the middle of a byte, so the sticks start at rest. The memset above has left the
        // button pressures at 0.
        for (int i = ZOPAD_RAW_RIGHT_X; i <= ZOPAD_RAW_LEFT_Y; i++)
            pad_.raw[i] = 128;
        // The editor comes last because the tables and pools it works on must already be set up.
        PartEdInit();
        PartEdEnter();
    }
    // Undoes SetUp in reverse: the framework is reset before the debris pool goes, and the font is
    // shut down before its memory is freed.
    void TearDown() override {
        fwtest::ResetFramework();
        ZO_FREE(debris_);
        ZoQFntShutdown();
        ZO_FREE(font_);
        ZoDisplayListsInit();
        FrameSystem::TearDown();
    }
    // Runs one editor frame with exactly these buttons down. A button counts as pressed only in
    // the first frame it is held: two calls with SELECT give pressed = SELECT, then 0. Returns the
    // editor's result, which is 1 when it is left.
    int Frame(uint32_t held) {
        // Must come before buttons is overwritten, since it compares the new state with the
        // previous frame's.
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        pad_.flags = ZOPAD_VALID;
        return PartEdUpdate(&pad_, 1.0f / 60);
    }
    // The empty second frame releases the button, so the next Press of the same one counts as a
    // new press.
    void Press(uint32_t button) {
        Frame(button);
        Frame(0);
    }
    // Sets the four direction pressures, 0 to 255. They stay in force for all later frames until
    // set again, so tests zero them before a step that must not turn or move anything.
    void Pressure(int right, int left, int up, int down) {
        pad_.raw[ZOPAD_RAW_PRESSURE + 0] = uint8_t(right);
        pad_.raw[ZOPAD_RAW_PRESSURE + 1] = uint8_t(left);
        pad_.raw[ZOPAD_RAW_PRESSURE + 2] = uint8_t(up);
        pad_.raw[ZOPAD_RAW_PRESSURE + 3] = uint8_t(down);
    }
    // The editor cursor goes where the editor camera's position is put, so this is how tests aim.
    void At(float x, float y, float z) {
        const float p[3] = {x, y, z};
        edcamSetPosition(p);
    }
    // Places an emitter of the current type at the point.
    int Place(float x, float y, float z) {
        At(x, y, z);
        // Success is judged by the count growing, since the view may already hold the index of an
        // older current emitter. With no type to place, the count stays and the result is -1.
        const int before = PartEmittersUsed();
        Press(ZOPAD_CROSS);
        return PartEmittersUsed() > before ? PartEdGetView().curEmitterIndex : -1;
    }
    // Chooses the item of the deepest open menu with Cross.
    void Choose(const char *label) {
        EduiMenu *m = eduiMenuDeepest(PartEdRootMenu());
        ASSERT_NE(m, nullptr) << label;
        EduiItem *i = Item(m, label);
        ASSERT_NE(i, nullptr) << label << " in " << (m->title ? m->title : "");
        // Sets the selection directly instead of stepping to it with the pad. The Cross press may
        // close and free this menu, so m and i are not used after it.
        m->current = i;
        Press(ZOPAD_CROSS);
    }
    void OpenMain() {
        Press(ZOPAD_SQUARE);
        ASSERT_NE(PartEdRootMenu(), nullptr);
        ASSERT_STREQ(PartEdRootMenu()->title, "PART Editor");
    }
    void Back() { Press(ZOPAD_TRIANGLE); }
    // Draws one editor frame inside a full render scene. The info box text is built here, so Line
    // gives what the latest Draw produced.
    void Draw() {
        ZoRndrBeginScene(-1, -2, 1);
        PartEdDraw(0, 0);
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
    }
    // Text of the info line at height y, or an empty string if there is none. In that case colour
    // is left as the caller set it.
    std::string Line(int y, uint32_t *colour = nullptr) {
        const PartEdInfoLine *lines = nullptr;
        const int n = PartEdInfoLines(&lines);
        for (int i = 0; i < n; i++)
            if (lines[i].y == y) {
                if (colour)
                    *colour = lines[i].colour;
                return lines[i].text;
            }
        return "";
    }
    // Adds a type to the list and makes it the current one, so a Place that follows uses it. The
    // check is non-fatal because a function that returns a value cannot use ASSERT.
    int NewType(int list) {
        const int t = PartEdAddType(list);
        EXPECT_GE(t, 0);
        return t;
    }
    uint8_t *font_ = nullptr;
    uint8_t *debris_ = nullptr;
    // Backs the particle instances. As a member it is released with the fixture, after TearDown
    // has run.
    std::vector<uint8_t> instances_;
    ZoPad pad_;
};

// Follows one emitter from placing to deletion. The later steps all act on the current emitter, so
// each one depends on the selection made before it.
TEST_F(PartEditor, ThePadPlacesMovesTurnsAndDeletesEmitters) {
    // No type yet: Cross places nothing.
    EXPECT_EQ(Place(1, 0, 2), -1);
    const int type = NewType(PART_LIST_LEVEL);
    EXPECT_STREQ(PartTypeName(type), "New0");
    const int e = Place(1, 0, 2);
    ASSERT_EQ(e, 0);
    EXPECT_EQ(PartGetEmitter(e)->type, type);
    EXPECT_EQ(PartEmittersUsed(), 1);

    // Circle held drags it to the cursor; R3 held does the same.
    At(1.5f, 0, 2);
    Frame(ZOPAD_CIRCLE);
    Frame(0);
    EXPECT_FLOAT_EQ(PartGetEmitter(e)->position.x, 1.5f);
    At(1.5f, 0.5f, 2);
    Frame(ZOPAD_R3);
    Frame(0);
    EXPECT_FLOAT_EQ(PartGetEmitter(e)->position.y, 0.5f);

    // SELECT held: the pressures turn the emit angles of the current emitter.
    Pressure(100, 0, 0, 0);
    // Each frame with SELECT held adds the pressure to the angle: 2 frames of 100 give 200.
    Frame(ZOPAD_SELECT);
    Frame(ZOPAD_SELECT);
    EXPECT_EQ(PartGetEmitter(e)->emitRotY, 200);
    Pressure(0, 0, 200, 0);
    // 200 frames of 200 would come to 40000, so the cap is reached on the way: frame 163 gives
    // 32600 and frame 164 would pass 32768.
    for (int i = 0; i < 200; i++)
        Frame(ZOPAD_SELECT);
    EXPECT_EQ(PartEdGetView().editEmitAngles[0], 32768); // capped
    EXPECT_EQ(PartGetEmitter(e)->emitRotZ, -32768);      // the same half turn
    Pressure(0, 50, 0, 0);
    Frame(ZOPAD_SELECT | ZOPAD_R3); // R3 turns X instead
    // Left counts down, so a pressure of 50 gives -50. Y keeps its 200 because R3 sends this axis
    // to X.
    EXPECT_EQ(PartGetEmitter(e)->emitRotX, -50);
    EXPECT_EQ(PartGetEmitter(e)->emitRotY, 200);
    Pressure(0, 0, 0, 0);
    Frame(ZOPAD_SELECT | ZOPAD_L3); // zeroes them
    EXPECT_EQ(PartGetEmitter(e)->emitRotY, 0);
    Frame(0);

    // Triangle deletes the current emitter.
    Press(ZOPAD_TRIANGLE);
    EXPECT_EQ(PartEmittersUsed(), 0);
    EXPECT_EQ(PartEdGetView().curEmitterIndex, -1);
    EXPECT_EQ(Frame(ZOPAD_START), 1); // Start leaves the editor
}

// With SELECT held, the same four pressures edit a different value in each d-pad mode: 1 the
// gravity pair, 2 the editor offset, 3 the reflection.
TEST_F(PartEditor, TheOtherPadModesEditTheGravityPairOffsetAndReflections) {
    NewType(PART_LIST_LEVEL);
    const int e = Place(0, 0, 0);
    ASSERT_GE(e, 0);
    PartEdSetDpadMode(1);
    Pressure(10, 0, 0, 40);
    Frame(ZOPAD_SELECT);
    EXPECT_EQ(PartGetEmitter(e)->rotY, 10);
    EXPECT_EQ(PartGetEmitter(e)->rotZ, -40);
    // Up raises the value again: -40 + 255 would be 215, and the result stops at the upper limit
    // of 0.
    Pressure(0, 0, 255, 0);
    Frame(ZOPAD_SELECT);
    EXPECT_EQ(PartGetEmitter(e)->rotZ, 0); // capped at 0
    PartEdSetDpadMode(2);
    // The Up pressure of 255 set above still applies, so each of the two frames adds a step of
    // 0.01.
    Frame(ZOPAD_SELECT); // full pressure: every frame
    Frame(ZOPAD_SELECT);
    EXPECT_NEAR(PartGetEmitter(e)->editorOffset, 0.02f, 1e-6);
    Pressure(0, 0, 0, 0);
    // Without pressure, the button moves the offset one step per new press: 0.02 goes to 0.01, and
    // the second frame changes nothing.
    Frame(ZOPAD_SELECT | ZOPAD_DOWN);
    Frame(ZOPAD_SELECT | ZOPAD_DOWN); // held, not pressed again
    EXPECT_NEAR(PartGetEmitter(e)->editorOffset, 0.01f, 1e-6);
    // The frame without Down makes each round a new press. The first round takes 0.01 to 0, and
    // the other two must leave it there.
    for (int i = 0; i < 3; i++) {
        Frame(ZOPAD_SELECT);
        Frame(ZOPAD_SELECT | ZOPAD_DOWN);
    }
    EXPECT_EQ(PartGetEmitter(e)->editorOffset, 0.0f); // never below 0
    PartEdSetDpadMode(3);
    Pressure(0, 30, 0, 0);
    Frame(ZOPAD_SELECT);
    // This value is read from the editor's view, not from the emitter.
    EXPECT_EQ(PartEdGetView().reflection[1], -30);
}

// Leaves gaps in the emitter table and steps over them in both directions.
TEST_F(PartEditor, NextAndPreviousWrapAroundTheSlotsInUse) {
    NewType(PART_LIST_LEVEL);
    // Slot i stands at x = 10 * i, so a camera position later tells which slot is selected.
    for (int i = 0; i < 13; i++)
        ASSERT_EQ(Place(float(i) * 10, 0, 0), i);
    // Only slots 3, 7 and 12 stay in use.
    for (int i = 0; i < 13; i++)
        if (i != 3 && i != 7 && i != 12)
            PartFreeEmitter(i);
    At(120, 0, 0);
    Frame(0);
    ASSERT_EQ(PartEdGetView().curEmitterIndex, 12);
    // Next from 12 finds no used slot behind it and starts again from the front, passing the free
    // 0 to 2 and stopping at 3.
    Frame(ZOPAD_SELECT | ZOPAD_R1);
    EXPECT_EQ(PartEdGetView().curEmitterIndex, 3);
    // Lets go of the shoulder button while SELECT stays down, so that the next R2 counts as a new
    // press.
    Frame(ZOPAD_SELECT);
    // Previous from 3 wraps to the last used slot, 12. The same step again skips 11 to 8 and gives
    // 7.
    Frame(ZOPAD_SELECT | ZOPAD_R2);
    EXPECT_EQ(PartEdGetView().curEmitterIndex, 12);
    Frame(ZOPAD_SELECT);
    Frame(ZOPAD_SELECT | ZOPAD_R2);
    EXPECT_EQ(PartEdGetView().curEmitterIndex, 7);
    // The camera follows the selection.
    float p[3];
    edcamGet(p, nullptr, nullptr);
    EXPECT_FLOAT_EQ(p[0], 70.0f);
}

TEST_F(PartEditor, ReselectionKeepsTheCurrentOfTwoAtTheCursor) {
    NewType(PART_LIST_LEVEL);
    ASSERT_EQ(Place(2, 0, 0), 0);
    At(2, 0, 0);
    const ZoVec same = {2, 0, 0};
    // Allocates directly instead of through the pad, which puts a second emitter at exactly the
    // same point while slot 0 stays current.
    const int second = PartEdAllocEmitter(&same, PartEdGetView().curTypeIndex);
    ASSERT_EQ(second, 1);
    // Both emitters are at distance 0 from the cursor. Such a tie must go to the current one, or
    // the selection could jump between them from frame to frame.
    Frame(0);
    EXPECT_EQ(PartEdGetView().curEmitterIndex, 0);
    PartEditorSelectNearest(1.0f);
    EXPECT_EQ(PartEdGetView().curEmitterIndex, 0);
}

// Lines are looked up by their height in the box, so this also fixes the layout: the line at 3120
// shows the highlight normally and the enclosed count in group mode.
TEST_F(PartEditor, TheInfoBoxShowsTheTablesAndTheEnclosedCount) {
    const int type = NewType(PART_LIST_LEVEL);
    ASSERT_EQ(Place(1, 0, 0), 0);
    Draw();
    EXPECT_EQ(Line(2440), "Info Box");
    EXPECT_EQ(Line(2640), "Current Type: New0");
    EXPECT_EQ(Line(2800), "Current List: Level");
    EXPECT_EQ(Line(3120), "Highlight: New0");
    EXPECT_EQ(Line(3280), "Instances: 0 of 8");
    EXPECT_EQ(Line(3440), "Types: 1/64; Emits: 1/40");

    // Group mode: nine emitters inside the box turn the count red.
    for (int i = 1; i < 9; i++)
        ASSERT_GE(PartEdAllocEmitter(&PartGetEmitter(0)->position, type), 0);
    At(1, 0, 0);
    Frame(ZOPAD_SELECT | ZOPAD_CIRCLE);
    Frame(0);
    ASSERT_EQ(PartEdGetView().groupMode, 1);
    // The enclosed count shown is the one found by the draw before, so the first Draw counts and
    // the second shows it.
    Draw();
    Draw();
    uint32_t colour = 0;
    EXPECT_EQ(Line(3120, &colour), "Enclosed: 9");
    EXPECT_EQ(colour, 0x80000080u);
    // Going from nine to eight enclosed emitters is enough to lose the red: eight is the highest
    // count shown in the normal colour.
    PartFreeEmitter(8);
    Draw(); // the count is the previous draw's
    Draw();
    EXPECT_EQ(Line(3120, &colour), "Enclosed: 8");
    EXPECT_NE(colour, 0x80000080u);
    EXPECT_EQ(Line(3440), "Types: 1/64; Emits: 8/40");
}

// Works with no type or emitter present: in group mode the Up and Down pressures change the radius
// by themselves.
TEST_F(PartEditor, TheEncloseRadiusStaysWithinItsRange) {
    Frame(ZOPAD_SELECT | ZOPAD_CIRCLE);
    Pressure(0, 0, 255, 0);
    // Sixty frames at full pressure are more than enough to reach the limit, so the value read is
    // the clamp at 2. The same number downwards ends at 0.05.
    for (int i = 0; i < 60; i++)
        Frame(ZOPAD_SELECT);
    EXPECT_FLOAT_EQ(PartEdGetView().encloseRadius, 2.0f);
    Pressure(0, 0, 0, 255);
    for (int i = 0; i < 60; i++)
        Frame(ZOPAD_SELECT);
    EXPECT_FLOAT_EQ(PartEdGetView().encloseRadius, 0.05f);
}

// Grabs two of three emitters, turns the group and pastes it elsewhere. The copies keep their
// offsets from the cursor, turned by the group angle.
TEST_F(PartEditor, GroupGrabAndPasteTurnsTheCopiesAboutTheCursor) {
    const int type = NewType(PART_LIST_LEVEL);
    ASSERT_EQ(Place(0.1f, 0, 0), 0);
    ASSERT_EQ(Place(0, 0, 0), 1);
    ASSERT_EQ(Place(5, 0, 0), 2); // outside the box
    (void)type;
    At(0, 0, 0);
    Frame(0);                           // the nearest is selected, and the camera stays on it
    Frame(ZOPAD_SELECT | ZOPAD_CIRCLE); // group mode on
    Frame(0);
    Frame(ZOPAD_CIRCLE); // grab
    Frame(0);
    EXPECT_EQ(PartEdGetView().grabCount, 2);
    // A quarter turn, then paste at (10, 0, 0).
    Pressure(128, 0, 0, 0);
    // 128 frames of 128 add up to 16384, a quarter of the 65536 units in a full turn.
    for (int i = 0; i < 128; i++)
        Frame(ZOPAD_SELECT);
    Pressure(0, 0, 0, 0);
    EXPECT_EQ(PartEdGetView().groupAngle, 16384);
    At(10, 0, 0);
    Press(ZOPAD_CROSS);
    // Three originals and two copies: a paste adds new emitters and leaves the grabbed ones in
    // place.
    ASSERT_EQ(PartEmittersUsed(), 5);
    // Slot 3 is the copy of the emitter at x = 0.1. The quarter turn moves that offset from X to
    // Z, so the copy has x = 10 and z = 0.1 or -0.1; fabs leaves the direction of the turn open.
    const PartEmitter *a = PartGetEmitter(3);
    EXPECT_NEAR(a->position.x, 10.0f, 1e-4);
    EXPECT_NEAR(std::fabs(a->position.z), 0.1f, 1e-4);
    // The copy's own emit angle is turned by the group angle as well, so it still faces the same
    // way relative to the group.
    EXPECT_EQ(a->emitRotY, 16384);
    // Triangle in group mode empties the grab list only.
    Press(ZOPAD_TRIANGLE);
    EXPECT_EQ(PartEdGetView().grabCount, 0);
    EXPECT_EQ(PartEdGetView().groupAngle, 0);
    EXPECT_EQ(PartEmittersUsed(), 5);
}

// A full table is reported differently by each route: Cross opens a message box, while the paste
// function returns -1.
TEST_F(PartEditor, AFullEmitterTableRefusesPlacingAndPasting) {
    const int type = NewType(PART_LIST_LEVEL);
    // The emitters filling the table stand 50 units from the point where Cross is pressed.
    const ZoVec far = {50, 0, 0};
    for (int i = 0; i < PART_MAX_EMITTERS; i++)
        ASSERT_GE(PartEdAllocEmitter(&far, type), 0);
    At(0, 0, 0);
    Press(ZOPAD_CROSS);
    EXPECT_EQ(PartEmittersUsed(), PART_MAX_EMITTERS);
    // No menu was open, so the message box is itself the root, and a single Back clears the
    // screen.
    ASSERT_NE(PartEdRootMenu(), nullptr);
    EXPECT_STREQ(PartEdRootMenu()->title, "Message");
    EXPECT_EQ(Labels(PartEdRootMenu()), std::vector<std::string>{"Unable to create"});
    Back();
    EXPECT_EQ(PartEdRootMenu(), nullptr);
    EXPECT_EQ(PartEditorPasteOne(&far, 0), -1);
}

// Opens the main menu without and then with a current emitter. The first six items checked depend
// on one; choosing a type, the data menu and the scale do not.
TEST_F(PartEditor, TheMainMenuEnablesTheEmitterMenusOnlyWithACurrentEmitter) {
    OpenMain();
    const EduiMenu *m = PartEdRootMenu();
    EXPECT_EQ(Labels(m), (std::vector<std::string>{
                             "Emitter Type...", "Instance Select...", "Instance Settings...",
                             "Emitter Settings...", "Debris Settings...", "Attached Sounds...",
                             "Switch Menu...", "Data Menu...", "Super Scale...", "Instance Filter",
                             "Filter String: "}));
    for (const char *l : {"Instance Select...", "Instance Settings...", "Emitter Settings...",
                          "Debris Settings...", "Attached Sounds...", "Switch Menu..."})
        EXPECT_TRUE(Disabled(Item(m, l))) << l;
    for (const char *l : {"Emitter Type...", "Data Menu...", "Super Scale..."})
        EXPECT_FALSE(Disabled(Item(m, l))) << l;
    Back();
    EXPECT_EQ(PartEdRootMenu(), nullptr);
    EXPECT_EQ(PartEdMenu("PART Editor"), nullptr);
    NewType(PART_LIST_LEVEL);
    Place(0, 0, 0);
    OpenMain();
    EXPECT_FALSE(Disabled(Item(PartEdRootMenu(), "Debris Settings...")));
}

// Covers slot numbering, the defaults of a new type, and which choices close menus: Add Type goes
// back one menu, while picking a type closes them all.
TEST_F(PartEditor, AddTypeNamesTheFreeSlotAndPickingATypeClosesEveryMenu) {
    OpenMain();
    Choose("Emitter Type...");
    Choose("Level List...");
    EXPECT_STREQ(eduiMenuDeepest(PartEdRootMenu())->title, "Emitter Type (Level)");
    Choose("Add Type");
    EXPECT_STREQ(PartTypeName(0), "New0");
    EXPECT_EQ(PartGetType(0)->list, PART_LIST_LEVEL);
    EXPECT_EQ(PartGetType(0)->page, 1);
    EXPECT_EQ(PartGetType(0)->instanceScene[0], -1);
    EXPECT_FLOAT_EQ(PartGetType(0)->tint[1], 1.0f);
    EXPECT_FLOAT_EQ(PartGetType(0)->emitterVel, 1.0f);
    EXPECT_EQ(PartGetType(0)->sound[3], -1);
    // Adding a Level type also makes its page, 1, loaded and running.
    EXPECT_TRUE(PartPageLoaded(1) && PartPageRunning(1));
    EXPECT_STREQ(eduiMenuDeepest(PartEdRootMenu())->title, "Emitter Type");
    // Names use the slot number, so the General types in slots 1 to 3 are New1 to New3 although
    // none of them is the list's first by the name New0.
    for (int i = 1; i < 4; i++)
        PartEdAddType(PART_LIST_GENERAL);
    Choose("General List...");
    EXPECT_EQ(Labels(eduiMenuDeepest(PartEdRootMenu())),
              (std::vector<std::string>{"Add Type", "New1", "New2", "New3"}));
    Choose("New2");
    EXPECT_EQ(PartEdRootMenu(), nullptr); // every menu in one step
    EXPECT_EQ(PartEdMenu("Emitter Type"), nullptr);
    EXPECT_EQ(PartEdMenu("PART Editor"), nullptr);
    EXPECT_EQ(PartEdGetView().curTypeIndex, 2);
    EXPECT_EQ(PartEdGetView().curList, PART_LIST_GENERAL);
    // A deleted slot is the next new type's.
    OpenMain();
    Choose("Data Menu...");
    // Deletes the current type, which is New2 from the choice above.
    Choose("Delete Type");
    EXPECT_EQ(PartTypeName(2), nullptr);
    // The lowest free slot is reused, and the name comes from the slot, not from a running count:
    // New2 again, now in the Level list.
    EXPECT_EQ(PartEdAddType(PART_LIST_LEVEL), 2);
    EXPECT_STREQ(PartTypeName(2), "New2");
}

TEST_F(PartEditor, AFullTypeTableDisablesAddTypeAndRefusesCopies) {
    // Alternates between the two lists, so both have entries when the table fills up.
    for (int i = 0; i < PART_MAX_TYPES; i++)
        ASSERT_EQ(PartEdAddType(i % 2), i);
    EXPECT_EQ(PartEdAddType(0), -1);
    EXPECT_EQ(PartTypeCount(), PART_MAX_TYPES);
    OpenMain();
    Choose("Emitter Type...");
    // The lists share one table, so Add Type is disabled in both once it is full.
    for (const char *list : {"General List...", "Level List..."}) {
        Choose(list);
        EXPECT_TRUE(Disabled(Item(eduiMenuDeepest(PartEdRootMenu()), "Add Type"))) << list;
        Back();
    }
    Back();
    Choose("Data Menu...");
    // Copy Type can still be chosen with a full table. It must then show the message and leave the
    // count alone.
    Choose("Copy Type");
    EXPECT_EQ(PartTypeCount(), PART_MAX_TYPES);
    EXPECT_STREQ(eduiMenuDeepest(PartEdRootMenu())->title, "Message");
    EXPECT_EQ(Labels(eduiMenuDeepest(PartEdRootMenu())),
              std::vector<std::string>{"Unable to create"});
}

TEST_F(PartEditor, CopyTypeNamesTheCopyAfterItsSource) {
    struct Case {
        const char *source;
        const char *copy;
    };
    // A copy's name has at most 15 characters: the source is cut to 12 and a three-digit number
    // follows. "Smoke" fits whole and gives Smoke001; "FifteenCharName" and "SixteenCharNames"
    // lose their last 3 and 4 characters first.
    const Case cases[] = {{"Smoke", "Smoke001"},
                          {"FifteenCharName", "FifteenCharN001"},
                          {"SixteenCharNames", "SixteenCharN001"}};
    for (const Case &c : cases) {
        PartReset(); // reset under test: the particles alone start again
        // A small pool for this round alone: four instances, with spare room for the 16-byte
        // rounding.
        std::vector<uint8_t> pool(8 * sizeof(PartInstance) + 32);
        uint32_t top = (uint32_t(uintptr_t(pool.data())) + 15) & ~15u;
        InitParts(4, &top, top + 4 * sizeof(PartInstance));
        PartEdInit();
        ASSERT_EQ(PartEdAddType(PART_LIST_LEVEL), 0);
        // Copied without a terminator. "Smoke" covers New0 and its end mark, so the name ends at
        // the zero bytes behind them; the 16-character name is stored with no end mark from here.
        std::memcpy(PartGetType(0)->name, c.source, std::strlen(c.source));
        PartGetType(0)->baseMaxLife = 3.0f;
        OpenMain();
        Choose("Data Menu...");
        Choose("Copy Type");
        EXPECT_STREQ(PartTypeName(1), c.copy) << c.source;
        EXPECT_EQ(std::strlen(PartTypeName(1)), std::strlen(c.copy));
        EXPECT_FLOAT_EQ(PartGetType(1)->baseMaxLife, 3.0f);
        // The copy becomes the current type, so edits that follow go to it and not to the source.
        EXPECT_EQ(PartEdGetView().curTypeIndex, 1);
        EXPECT_EQ(PartTypeCount(), 2);
        EXPECT_EQ(PartEdMenu("Data Menu"), nullptr);
        Back();
        // The round's pool is freed at the end of the loop body, so the particles are reset while
        // it still exists.
        PartReset(); // reset under test: the particles alone start again
    }
}

TEST_F(PartEditor, DeleteTypeFreesItsEmittersAndRenameReachesThem) {
    const int a = NewType(PART_LIST_LEVEL);
    Place(0, 0, 0);
    Place(5, 0, 0);
    const int b = NewType(PART_LIST_LEVEL);
    Place(10, 0, 0);
    // Rename the first type through its emitter.
    At(0, 0, 0);
    // An idle frame selects the emitter at the cursor, and its type becomes current in place of
    // the newer b. Without it the rename would hit New1.
    Frame(0);
    ASSERT_EQ(PartEdGetView().curTypeIndex, a);
    OpenMain();
    Choose("Data Menu...");
    Choose("Type Name...");
    auto *name = static_cast<EduiTextItem *>(Item(PartEdMenu("Type Name"), "Name: "));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->text, "New0");
    EXPECT_EQ(name->maxLength, 15);
    std::strcpy(name->text, "Embers");
    // Calls the item's callback directly, as confirming the typed text would. It renames the type
    // and the copy of the name in each of its emitters; emitter 2 belongs to b and keeps New1.
    name->callback(PartEdMenu("Type Name"), name, 0);
    EXPECT_STREQ(PartTypeName(a), "Embers");
    EXPECT_STREQ(PartGetEmitter(0)->name, "Embers");
    EXPECT_STREQ(PartGetEmitter(1)->name, "Embers");
    EXPECT_STREQ(PartGetEmitter(2)->name, "New1");
    name->text[0] = 0; // an empty name would free the slot under its emitters
    name->callback(PartEdMenu("Type Name"), name, 0);
    // The empty name is refused as a whole: the old name stays and both types still count.
    EXPECT_STREQ(PartTypeName(a), "Embers");
    EXPECT_EQ(PartTypeCount(), 2);
    Back();
    Choose("Delete Type");
    // Emitters 0 and 1 go with their type. Emitter 2 keeps its slot and its type index, since
    // nothing is moved up to fill the gaps.
    EXPECT_EQ(PartEmittersUsed(), 1);
    EXPECT_EQ(PartCountEmitters(), 1);
    EXPECT_EQ(PartGetEmitter(2)->type, b);
    EXPECT_EQ(PartTypeCount(), 1);
    // Deleting leaves no current type, not the next one.
    EXPECT_EQ(PartEdGetView().curTypeIndex, -1);
}

// The item's label names the list the type would move to, so it must change after each move.
TEST_F(PartEditor, MoveTypeSwitchesItsListAndTheItemsLabel) {
    NewType(PART_LIST_LEVEL);
    OpenMain();
    Choose("Data Menu...");
    EXPECT_NE(Item(PartEdMenu("Data Menu"), "Move Type to General List"), nullptr);
    Choose("Move Type to General List");
    EXPECT_EQ(PartGetType(0)->list, 0);
    // The page moves with the list: 0 for General, 1 for Level.
    EXPECT_EQ(PartGetType(0)->page, 0);
    EXPECT_EQ(PartEdGetView().curList, 0);
    // The move closes the data menu, and opening it again builds the new label.
    EXPECT_EQ(PartEdMenu("Data Menu"), nullptr);
    Choose("Data Menu...");
    EXPECT_NE(Item(PartEdMenu("Data Menu"), "Move Type to Level List"), nullptr);
    Back();
    Back();
    PartReset(); // reset under test: the particles alone start again
    PartEdInit();
    OpenMain();
    Choose("Data Menu...");
    const EduiMenu *d = PartEdMenu("Data Menu");
    // With no current type there is no list to move to, so the label is the plain "Move Type" and
    // the items that act on a type are disabled. Save All works on the whole tables and stays
    // enabled.
    for (const char *l : {"Type Name...", "Copy Type", "Delete Type", "Move Type"})
        EXPECT_TRUE(Disabled(Item(d, l))) << l;
    EXPECT_FALSE(Disabled(Item(d, "Save All")));
}

// Runs Save All with each listed mix of good and bad folders and of present and absent old files,
// then loads the result back.
TEST_F(PartEditor, SaveAllShowsTheMessageOfItsTable) {
    const std::string bad = "host0:nothere";
    struct Case {
        bool generalDir, levelDir, generalFile, levelFile;
        const char *message;
    };
    // A bad folder makes that list's save fail; no old file makes its backup fail, as there is
    // nothing to back up. A failed save hides the backup result: in the second row the Level file
    // is absent too, yet only "Level Save Failed" is shown.
    const Case cases[] = {
        {true, true, true, true, "Saved OK"},
        {true, false, true, false, "Level Save Failed"},
        {true, true, true, false, "Saved OK - Level Backup Failed"},
        {true, true, false, true, "Saved OK - General Backup Failed"},
        {true, true, false, false, "Saved OK - Both Backups Failed"},
        {false, true, false, true, "General Save Failed"},
        {false, false, false, false, "Both Saves Failed"},
    };
    NewType(PART_LIST_LEVEL);
    NewType(PART_LIST_GENERAL);
    Place(1, 2, 3);
    for (const Case &c : cases) {
        // Clears files and backups of the round before, so that the flags of the row alone decide
        // what exists.
        for (const char *n : {"GEN.PAR", "GEN.PAR.bak", "LEV.PAR", "LEV.PAR.bak"})
            std::remove(HostPath(n).c_str());
        if (c.generalFile)
            zotest::WriteHostFile("GEN.PAR", "old");
        if (c.levelFile)
            zotest::WriteHostFile("LEV.PAR", "old");
        edSetDataPaths(c.generalDir ? "host0:" : bad.c_str(), "GEN", "PAR",
                       c.levelDir ? "host0:" : bad.c_str(), "LEV", "PAR");
        OpenMain();
        Choose("Data Menu...");
        Choose("Save All");
        const EduiMenu *box = eduiMenuDeepest(PartEdRootMenu());
        ASSERT_STREQ(box->title, "Message");
        EXPECT_EQ(Labels(box), std::vector<std::string>{c.message});
        Back(); // back to the data menu
        EXPECT_STREQ(eduiMenuDeepest(PartEdRootMenu())->title, "Data Menu");
        // One Back for the data menu and one for the main menu, so the next round can open them
        // afresh.
        Back();
        Back();
    }
    // The saved lists load back to the same types and emitter.
    edSetDataPaths("host0:", "GEN", "PAR", "host0:", "LEV", "PAR");
    // The last round left no file in the good folder, so the files loaded below come from this
    // save.
    OpenMain();
    Choose("Data Menu...");
    Choose("Save All");
    Back();
    Choose("Load All");
    EXPECT_EQ(Labels(eduiMenuDeepest(PartEdRootMenu())), std::vector<std::string>{"Loaded OK"});
    // Two types and one emitter, not four and two: loading replaces the tables instead of adding
    // to them.
    EXPECT_EQ(PartTypeCount(), 2);
    // Looked up by name, since the slot order after loading is not part of the check.
    EXPECT_GE(PartFindType("New0"), 0);
    EXPECT_GE(PartFindType("New1"), 0);
    ASSERT_EQ(PartEmittersUsed(), 1);
    EXPECT_FLOAT_EQ(PartGetEmitter(0)->position.z, 3.0f);
    for (const char *n : {"GEN.PAR", "GEN.PAR.bak", "LEV.PAR", "LEV.PAR.bak"})
        std::remove(HostPath(n).c_str());
}

// Menu items show converted values, and the type holds the stored ones. Opening a menu must not
// change the stored value, except for the emit rate, which is cut to a whole number.
TEST_F(PartEditor, ValueItemsStoreTheirConversions) {
    NewType(PART_LIST_LEVEL);
    Place(0, 0, 0);
    PartType *t = PartGetType(0);
    t->gravity = -3.0f;
    t->baseRotation[1] = 8192;
    t->emitsPerSecond = 2.5f;
    OpenMain();
    Choose("Emitter Settings...");
    Choose("Gravity...");
    EduiItem *g = Item(PartEdMenu("Gravity"), "Gravity");
    ASSERT_NE(g, nullptr);
    // The item shows half the stored gravity: -3 reads as -1.5, and entering 4 stores 8.
    EXPECT_FLOAT_EQ(static_cast<EduiNumberItem *>(g)->value, -1.5f);
    EXPECT_FLOAT_EQ(t->gravity, -3.0f);
    eduiItemSetFloat(g, 4.0f);
    EXPECT_FLOAT_EQ(t->gravity, 8.0f);
    Back();
    Choose("Emits per Sec...");
    EXPECT_FLOAT_EQ(t->emitsPerSecond, 2.0f); // opening stores the whole number
    EduiItem *eps = Item(PartEdMenu("Emits per Second"), "Emits per Second");
    ASSERT_NE(eps, nullptr);
    EXPECT_FLOAT_EQ(static_cast<EduiNumberItem *>(eps)->min, 0.0f);
    EXPECT_FLOAT_EQ(static_cast<EduiNumberItem *>(eps)->range, 1200.0f);
    eduiItemSetFloat(eps, 30.0f);
    EXPECT_FLOAT_EQ(t->emitsPerSecond, 30.0f);
    Back();
    Back();
    Choose("Instance Settings...");
    Choose("Instance Orientation...");
    EXPECT_EQ(t->baseRotation[1], 8192);
    EduiItem *y = Item(PartEdMenu("Instance Orientation"), "Base Rotation Y");
    ASSERT_NE(y, nullptr);
    // Angles are stored with 65536 units to a turn and shown in degrees: 8192 * 360 / 65536 = 45,
    // and 90 degrees stores 16384.
    EXPECT_NEAR(static_cast<EduiNumberItem *>(y)->value, 45.0f, 1e-4);
    eduiItemSetFloat(y, 90.0f);
    EXPECT_EQ(t->baseRotation[1], 16384);
    Back();
    Back();
    // Super Scale widens the bounds of the menus opened afterwards.
    Choose("Super Scale...");
    // The scale is set before the debris menu opens because an item's bounds are fixed when its
    // menu is built.
    eduiItemSetFloat(Item(PartEdMenu("Super Scale"), "Super Scale"), 3.0f);
    Back();
    Choose("Debris Settings...");
    Choose("Trail 1 Debris...");
    auto *rate = static_cast<EduiNumberItem *>(
        Item(PartEdMenu("Trail 1 Debris"), "Trail 1 particles per second"));
    ASSERT_NE(rate, nullptr);
    // The upper bound is min + range; an item keeps no separate maximum.
    EXPECT_FLOAT_EQ(rate->min + rate->range, 3600.0f);
    EXPECT_TRUE(Disabled(Item(PartEdMenu("Trail 1 Debris"), "Level List...")) == false);
}

// Fills the eight instance slots from two scenes, overfills them, removes one, clears them all,
// and then checks the filtered lists.
TEST_F(PartEditor, InstanceSelectRefusesANinthAndRemovesTheFirstMatch) {
    // Two scenes of twelve specials each.
    std::vector<ZoSpecialRec> specials(12);
    std::vector<std::string> names;
    // Ten names start with PART_ and two, rock10 and rock11, do not; the filter part below relies
    // on that difference.
    for (int i = 0; i < 12; i++)
        names.push_back(i < 10 ? "PART_rock" + std::to_string(i) : "rock" + std::to_string(i));
    // The pointers are taken in a second loop, after all names are in place: a growing vector
    // moves its strings and would leave earlier pointers dangling.
    for (int i = 0; i < 12; i++)
        specials[i].name = names[i].c_str();
    ZoGScn world{}, things{};
    // Both scenes share one table, so a special has the same index in each, and only the stored
    // scene number (0 world, 1 things) tells them apart.
    for (ZoGScn *s : {&world, &things}) {
        s->specials = specials.data();
        s->specialCount = 12;
    }
    edSetLevelScene(&world);
    edSetThingsScene(&things);
    NewType(PART_LIST_LEVEL);
    Place(0, 0, 0);
    PartType *t = PartGetType(0);
    OpenMain();
    Choose("Instance Select...");
    Choose("World Scene...");
    EXPECT_STREQ(eduiMenuDeepest(PartEdRootMenu())->title, "World Scene");
    Choose("PART_rock5");
    Back();
    Choose("Things Scene...");
    // The picks are 5 to 11 and then 12 % 12 = 0. With the world's 5 already stored, 5 to 11 fill
    // the eight slots, and PART_rock0 is the ninth.
    for (int i = 5; i < 13; i++) // 5 again, then six more, then a ninth
        Choose(names[i % 12].c_str());
    EXPECT_EQ(t->numInstances, 8);
    EXPECT_EQ(t->instance[0], 5);
    EXPECT_EQ(t->instanceScene[0], 0);
    EXPECT_EQ(t->instanceScene[1], 1);
    EXPECT_FALSE(Item(eduiMenuDeepest(PartEdRootMenu()), "rock0")); // no special named so
    EXPECT_FALSE(Item(eduiMenuDeepest(PartEdRootMenu()), "PART_rock0")->flags &
                 EDUI_ITEM_SELECTED); // the ninth was turned back off
    Choose("PART_rock5");             // off: the first slot holding 5 is the world one
    // Removal matches the index and ignores the scene, so the world entry goes although the things
    // list is open. The rest move down one slot and the last becomes -1.
    EXPECT_EQ(t->numInstances, 7);
    EXPECT_EQ(t->instance[0], 5);
    EXPECT_EQ(t->instanceScene[0], 1);
    EXPECT_EQ(t->instance[7], -1);
    Back();
    // NULL instance clears every choice and hides its flag.
    Choose("NULL instance");
    EXPECT_EQ(t->instance[0], PART_NULL_INSTANCE);
    // The null instance is a marker in slot 0 and is not counted, so the count is 0 while slot 0
    // is in use.
    EXPECT_EQ(t->numInstances, 0);
    EXPECT_TRUE(t->flags & PARTF_KEEP_OFFSCREEN);
    Back();
    Choose("Instance Settings...");
    Choose("Instance Flags...");
    // The flag is forced on by the null instance, so its item is left out of the menu.
    EXPECT_EQ(Item(PartEdMenu("Instance Flags"), "Don't die when off-screen"), nullptr);
    Choose("Thrown");
    EXPECT_TRUE(t->flags & PARTF_THROWN);
    Back();
    Back();
    // The filter lists matching names and chosen ones only.
    t->instance[0] = 10; // "rock10", chosen in the world scene
    t->instanceScene[0] = 0;
    t->numInstances = 1;
    Choose("Instance Filter");
    EXPECT_EQ(PartEdGetView().instanceFilter, 1);
    Choose("Instance Select...");
    Choose("World Scene...");
    const EduiMenu *list = eduiMenuDeepest(PartEdRootMenu());
    EXPECT_STREQ(list->title, "World Scene (Filtered)");
    // Listed because it is chosen in this scene, although its name does not match. rock11 is
    // neither chosen nor matching and is left out; PART_rock3 matches by name.
    EXPECT_NE(Item(list, "rock10"), nullptr);
    EXPECT_EQ(Item(list, "rock11"), nullptr);
    EXPECT_NE(Item(list, "PART_rock3"), nullptr);
    Back();
    Back();
    auto *filter = static_cast<EduiTextItem *>(Item(PartEdRootMenu(), "Filter String: "));
    std::strcpy(filter->text, "zzz");
    filter->callback(PartEdRootMenu(), filter, 0);
    // With no chosen instance and a filter that matches no name, the list is empty and a single
    // placeholder item takes its place.
    t->numInstances = 0;
    Choose("Instance Select...");
    Choose("Things Scene...");
    EXPECT_EQ(Labels(eduiMenuDeepest(PartEdRootMenu())),
              std::vector<std::string>{"All Instances Filtered"});
    // The scenes are locals of this test, so the editor must let go of them before they are
    // destroyed.
    edSetLevelScene(nullptr);
    edSetThingsScene(nullptr);
}

// A type may not name itself as its impact part, so its own entry is shown but disabled.
TEST_F(PartEditor, ThePartTypeListDisablesTheTypesOwnEntry) {
    NewType(PART_LIST_GENERAL);
    const int other = NewType(PART_LIST_GENERAL);
    NewType(PART_LIST_GENERAL);
    PartEdAddType(PART_LIST_LEVEL);
    // An emitter of type 0.
    const ZoVec p = {0, 0, 0};
    // The Level type added last is current, so an emitter of type 0 is allocated directly; the
    // idle frame then selects it and makes type 0 current.
    ASSERT_EQ(PartEdAllocEmitter(&p, 0), 0);
    At(0, 0, 0);
    Frame(0);
    ASSERT_EQ(PartEdGetView().curTypeIndex, 0);
    OpenMain();
    Choose("Debris Settings...");
    Choose("Impact Part...");
    // For a type in the General list, the Level types are not offered as impact parts.
    EXPECT_TRUE(Disabled(Item(PartEdMenu("Impact Part"), "Level List...")));
    Choose("General List...");
    const EduiMenu *list = PartEdMenu("Part Type");
    EXPECT_EQ(Labels(list), (std::vector<std::string>{"None", "New0", "New1", "New2"}));
    EXPECT_TRUE(Disabled(Item(list, "New0")));
    Choose("New1");
    EXPECT_EQ(PartGetType(0)->impactPart, other);
    Back();
    // Picking leaves the list open, so it is closed and built again to show the mark on the stored
    // choice.
    Choose("General List...");
    EXPECT_TRUE(Item(PartEdMenu("Part Type"), "New1")->flags & EDUI_ITEM_SELECTED);
}

TEST_F(PartEditor, TheDebrisTypeListOffersNoneFirstThenSortedNames) {
    // Written out of order and in mixed case. The expected order ignores case: by character codes
    // "apple" would come after "Zest".
    zotools::PtlTypeDesc a, b, c;
    a.name = "Zest";
    b.name = "apple";
    c.name = "Moss";
    const std::vector<uint8_t> bytes = zotools::WritePtlFile({a, b, c}, false);
    zotest::WriteHostFile("GENERAL.PTL", std::string(bytes.begin(), bytes.end()));
    ASSERT_GE(PtlReadFile("host0:GENERAL.PTL", PTL_LIST_GENERAL, nullptr), 0);
    NewType(PART_LIST_GENERAL);
    Place(0, 0, 0);
    OpenMain();
    Choose("Debris Settings...");
    Choose("Emitter Debris...");
    Choose("General List...");
    EXPECT_EQ(Labels(PartEdMenu("Debris Type")),
              (std::vector<std::string>{"None", "apple", "Moss", "Zest"}));
    Choose("Moss");
    EXPECT_EQ(PartGetType(0)->emitterDebris, DebrisFindType("Moss"));
    EXPECT_STREQ(eduiMenuDeepest(PartEdRootMenu())->title, "Debris Type"); // stays open
    std::remove(HostPath("GENERAL.PTL").c_str());
}

// A sound alone does not set the emitters' hasSounds; it needs a control as well, and then every
// emitter of the type gets it.
TEST_F(PartEditor, SoundsArmTheEmittersOnlyWithAControl) {
    const char cfg[] = "Audio 1.0\n"
                       "Sample name \"beep\" fname \"sfx\\beep\"\n"
                       "Sample name \"hum\" fname \"sfx\\hum\"\n";
    zotest::WriteHostFile("audio.cfg", cfg);
    // Static, so the memory given to the audio configuration stays valid after the test has
    // returned.
    alignas(16) static char pool[2048];
    uint32_t top = uint32_t(uintptr_t(pool));
    Audio_LoadConfig(&top, top + sizeof pool, "host0:audio.cfg");
    NewType(PART_LIST_LEVEL);
    Place(0, 0, 0);
    Place(5, 0, 0);
    OpenMain();
    Choose("Attached Sounds...");
    Choose("Sound 3...");
    EXPECT_STREQ(eduiMenuDeepest(PartEdRootMenu())->title, "Sound 3 Menu");
    Choose("Sound ID...");
    EXPECT_EQ(Labels(PartEdMenu("Sound ID")), (std::vector<std::string>{"NONE", "beep", "hum"}));
    Choose("hum");
    // "Sound 3" is slot 2, and the stored number skips the NONE entry: beep is 0 and hum is 1.
    EXPECT_EQ(PartGetType(0)->sound[2], 1);
    EXPECT_EQ(PartEdMenu("Sound ID"), nullptr);
    EXPECT_EQ(PartGetEmitter(0)->hasSounds, 0);
    Choose("Sound Control...");
    Choose("On Edge");
    EXPECT_EQ(PartGetType(0)->soundControl[2], 1);
    EXPECT_EQ(PartGetEmitter(0)->hasSounds, 1);
    EXPECT_EQ(PartGetEmitter(1)->hasSounds, 1);
    std::remove(HostPath("audio.cfg").c_str());
}

// Tries the menu first without a debris key, when it must not open, and then with one.
TEST_F(PartEditor, TheSwitchMenuNeedsADebrisKeyAndStoresTheSwitch) {
    NewType(PART_LIST_LEVEL);
    const int e = Place(0, 0, 0);
    ASSERT_GE(e, 0);
    OpenMain();
    Choose("Switch Menu...");
    EXPECT_EQ(PartEdMenu("Switch Menu"), nullptr); // no debris key
    Back();
    zotools::PtlTypeDesc d;
    d.name = "Spark";
    const std::vector<uint8_t> bytes = zotools::WritePtlFile({d}, false);
    zotest::WriteHostFile("GENERAL.PTL", std::string(bytes.begin(), bytes.end()));
    ASSERT_GE(PtlReadFile("host0:GENERAL.PTL", PTL_LIST_GENERAL, nullptr), 0);
    // Creates a debris key and stores it in the emitter's editorKey, which is what the switch menu
    // looks for.
    DebrisKeyInit(&PartGetEmitter(e)->editorKey, DebrisFindType("Spark"), 0, 0, 0);
    ASSERT_NE(PartGetEmitter(e)->editorKey, -1);
    OpenMain();
    Choose("Switch Menu...");
    eduiItemSetFloat(Item(PartEdMenu("Switch Menu"), "Switch ID"), 12.0f);
    EXPECT_EQ(PartGetEmitter(e)->switchId, 12);
    Choose("Switch Type...");
    Choose("Global Switch");
    EXPECT_EQ(PartGetEmitter(e)->switchType, 1);
    EXPECT_EQ(PartEdMenu("Switch Type"), nullptr);
    // Cleared by hand so that the next choice shows its effect: going back to None sets the state
    // to 1.
    PartGetEmitter(e)->state = 0;
    Choose("Switch Type...");
    Choose("None");
    EXPECT_EQ(PartGetEmitter(e)->state, 1);
    DebrisKeyKill(&PartGetEmitter(e)->editorKey);
    std::remove(HostPath("GENERAL.PTL").c_str());
}

TEST_F(PartEditor, PageStartMarksItsEmittersAndThePage) {
    NewType(PART_LIST_LEVEL);
    const int e = Place(0, 0, 0);
    PartGetEmitter(e)->refDistance = 3.0f;
    // The type is in the Level list, so its emitter is on page 1. Stopping first makes the effect
    // of the start visible.
    PartPageStop(1);
    EXPECT_FALSE(PartPageRunning(1));
    PartPageStart(1);
    EXPECT_TRUE(PartPageRunning(1));
    // Starting the page overwrites the 3 set above with a far distance.
    EXPECT_FLOAT_EQ(PartGetEmitter(e)->refDistance, 9999.9f);
    PartPageStart(5); // no emitters: only the page
    EXPECT_TRUE(PartPageRunning(5));
}

TEST_F(PartEditor, TheOfferedOperationsKeepTheTablesConsistent) {
    std::vector<ZoSpecialRec> specials(2);
    specials[0].name = "Crate";
    specials[1].name = "NULL instance";
    ZoGScn scene{};
    scene.specials = specials.data();
    scene.specialCount = 2;
    struct Case {
        const char *name;
        ZoGScn *scene;
        int index;
    };
    // A scene is needed to find a real special: Crate gives -1 without one and its index 0 with
    // one. The null instance is known by its name and needs no scene, and an empty or unknown name
    // gives -1.
    const Case cases[] = {{"", &scene, -1},
                          {"NULL instance", nullptr, PART_NULL_INSTANCE},
                          {"Crate", nullptr, -1},
                          {"Crate", &scene, 0},
                          {"Barrel", &scene, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(PartEdFindInstance(c.name, c.scene), c.index) << c.name;
    EXPECT_EQ(PartEdFindWorldInstance("Crate"), -1); // no world scene
    edSetLevelScene(&scene);
    EXPECT_EQ(PartEdFindWorldInstance("Crate"), 0);
    edSetLevelScene(nullptr);

    const int type = NewType(PART_LIST_LEVEL);
    const ZoVec at = {1, 2, 3};
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(PartEdAllocEmitter(&at, type), i);
    // Freeing the middle slot must keep both counts in step: each gives 2, and 0 after all are
    // freed.
    PartEdFreeEmitter(1);
    EXPECT_EQ(PartEmittersUsed(), 2);
    EXPECT_EQ(PartCountEmitters(), 2);
    PartEdStopEmitterDebris(0); // no key: nothing
    EXPECT_EQ(PartGetEmitter(0)->editorKey, -1);
    // No debris was started for this number. The reset clears the stored key to -1 all the same.
    PartGetEmitter(0)->editorKey = 5;
    PartEdResetEmitterKeys();
    EXPECT_EQ(PartGetEmitter(0)->editorKey, -1);
    EXPECT_FALSE(PartPageLoaded(1));
    PartEdFreeAllEmitters();
    EXPECT_EQ(PartEmittersUsed(), 0);
    EXPECT_EQ(PartCountEmitters(), 0);
}

// The debris-type menus, opened directly (no menu of the editor offers
// them), over a General type bound to the current emitter's debris key.
class PartEditorDebris : public PartEditor {
  protected:
    // Writes a one-type debris file, loads it and binds the type to a placed emitter. The sizes
    // and ranges are picked so that the expected values of the tests below can be worked out by
    // hand.
    void SetUp() override {
        PartEditor::SetUp();
        zotools::PtlTypeDesc d;
        d.name = "Spark";
        d.minSize = 0.0f;
        d.maxSize = 2.0f;
        d.width[0] = {0.0f, 1.0f};
        d.width[1] = {1.0f, 2.0f};
        d.height[0] = {0.0f, 2.0f};
        d.height[1] = {1.0f, 2.0f};
        d.genSort = 6;
        d.emitVariation[2] = 4.0f;
        d.randomStart[2] = 2.0f;
        d.startVelocity[0] = 3.0f;
        d.startVelocity[2] = 1.0f;
        const std::vector<uint8_t> bytes = zotools::WritePtlFile({d}, false);
        zotest::WriteHostFile("GENERAL.PTL", std::string(bytes.begin(), bytes.end()));
        ASSERT_GE(PtlReadFile("host0:GENERAL.PTL", PTL_LIST_GENERAL, nullptr), 0);
        index_ = DebrisFindType("Spark");
        ASSERT_GT(index_, 0);
        type_ = DebrisGetType(index_);
        NewType(PART_LIST_LEVEL);
        emitter_ = Place(0, 0, 0);
        ASSERT_GE(emitter_, 0);
        // The debris menus act on the type of the current emitter's key, so without this none of
        // them would open.
        DebrisKeyInit(&PartGetEmitter(emitter_)->editorKey, index_, 0, 0, 0);
        ASSERT_NE(PartGetEmitter(emitter_)->editorKey, -1);
    }
    void TearDown() override {
        // Runs before the base TearDown frees the debris pool. The checks cover a SetUp that
        // stopped early, an emitter the test removed, and keys that name no live debris.
        if (PartGetEmitter(emitter_) && PartGetEmitter(emitter_)->editorKey >= 0 &&
            PartGetEmitter(emitter_)->editorKey != 99999)
            DebrisKeyKill(&PartGetEmitter(emitter_)->editorKey);
        for (const char *n : {"GENERAL.PTL", "EDITED.PTL"})
            std::remove(HostPath(n).c_str());
        PartEditor::TearDown();
    }
    // Opens the menu under the root, if there is one, and finds it by title. The check is
    // non-fatal because a value is returned, so callers assert the pointer themselves.
    EduiMenu *Open(int which, const char *title) {
        PartEdOpenDebrisMenu(which, PartEdRootMenu());
        EduiMenu *m = PartEdMenu(title);
        EXPECT_NE(m, nullptr) << title;
        return m;
    }
    // Sets the item as an edit would, so the converted value reaches the debris type at once
    // without any pad frames.
    static void Set(EduiMenu *m, const char *label, float v) {
        EduiItem *i = Item(m, label);
        ASSERT_NE(i, nullptr) << label;
        eduiItemSetFloat(i, v);
    }
    int index_ = 0;
    DebrisType *type_ = nullptr;
    int emitter_ = -1;
};

TEST_F(PartEditorDebris, NothingOpensWithoutADebrisKey) {
    DebrisKeyKill(&PartGetEmitter(emitter_)->editorKey);
    PartGetEmitter(emitter_)->editorKey = -1;
    // Tries each menu kind in turn; a single one that opened would leave a root menu behind.
    for (int which = 0; which < PARTED_DM_COUNT; which++)
        PartEdOpenDebrisMenu(which, nullptr);
    EXPECT_EQ(PartEdRootMenu(), nullptr);
}

TEST_F(PartEditorDebris, SizeRotationAndRepeatBoxStoreTheirValues) {
    EduiMenu *size = Open(PARTED_DM_SIZE, "Particle Size");
    ASSERT_NE(size, nullptr);
    Set(size, "Min Size", 2.0f);
    Set(size, "Max Size", 4.0f);
    // The envelope keeps its shape as fractions of the size range. The first width was 1 in a
    // range of 0 to 2, so 0.5; in the range 2 to 4 that gives 2 + 0.5 * 2 = 3. The second was at
    // the top and gives 4.
    EXPECT_FLOAT_EQ(type_->widthEnvelope[0].value, 3.0f);
    EXPECT_FLOAT_EQ(type_->widthEnvelope[1].value, 4.0f);
    EXPECT_FLOAT_EQ(type_->minSize, 2.0f);
    EXPECT_FLOAT_EQ(type_->maxSize, 4.0f);
    EXPECT_FLOAT_EQ(type_->heightEnvelope[0].value, 4.0f); // keys (0, 1) and (1, 1)
    Choose("Copy Width to Height");
    EXPECT_FLOAT_EQ(type_->heightEnvelope[0].value, 3.0f);
    Back();
    EXPECT_EQ(PartEdMenu("Particle Size"), nullptr);

    EduiMenu *rot = Open(PARTED_DM_ROTATION, "Particle Rotation");
    ASSERT_NE(rot, nullptr);
    Set(rot, "Min Rotation", 90.0f);
    Set(rot, "Max Rotation", 90.0f);
    EXPECT_FLOAT_EQ(type_->minRotation, 90.0f);
    // The maximum is kept 0.1 above the minimum, so equal entries do not give an empty range.
    EXPECT_NEAR(type_->maxRotation, 90.1f, 1e-4);
    Back();

    type_->repeatBox[0] = 1.5f;
    type_->repeatBox[2] = 0.2f;
    EduiMenu *box = Open(PARTED_DM_REPEAT_BOX, "Repeat Box");
    ASSERT_NE(box, nullptr);
    // The lock starts switched on. Turning it off changes no value, while turning it on copies X
    // into Z.
    Choose("XZ Lock"); // off
    EXPECT_FLOAT_EQ(type_->repeatBox[2], 0.2f);
    Choose("XZ Lock"); // on: X into Z
    EXPECT_FLOAT_EQ(type_->repeatBox[2], 1.5f);
    Set(box, "Repeat Box Z", 2.5f);
    // With the lock on, an edit of Z is written to X as well.
    EXPECT_FLOAT_EQ(type_->repeatBox[0], 2.5f);
    Back();
}

TEST_F(PartEditorDebris, ScaleEffectDoublesTheSizesEachTime) {
    EduiMenu *m = Open(PARTED_DM_SCALE, "Scale Effect");
    ASSERT_NE(m, nullptr);
    Set(m, "Scale Factor", 2.0f);
    Choose("Scale Effect");
    EXPECT_EQ(PartEdMenu("Scale Effect"), nullptr);
    EXPECT_FLOAT_EQ(type_->widthEnvelope[1].value, 4.0f);
    EXPECT_FLOAT_EQ(type_->heightEnvelope[0].value, 4.0f);
    EXPECT_FLOAT_EQ(type_->maxSize, 4.0f);
    Open(PARTED_DM_SCALE, "Scale Effect");
    // The factor of 2 is kept between openings, so the menu needs no new entry, and the sizes go
    // from 4 to 8.
    Choose("Scale Effect");
    EXPECT_FLOAT_EQ(type_->widthEnvelope[1].value, 8.0f);
    EXPECT_FLOAT_EQ(type_->maxSize, 8.0f);
    EXPECT_FLOAT_EQ(PartEdGetView().scaleFactor, 2.0f);
}

// Steps through the sort types, since the sort decides whether Glass is offered and what happens
// to the emit ranges.
TEST_F(PartEditorDebris, GlassNeedsANormalOrSpheroidSortAndTheSortsChangeTheRanges) {
    EduiMenu *tex = Open(PARTED_DM_TEXTURE, "Texture");
    ASSERT_NE(tex, nullptr);
    EXPECT_TRUE(Disabled(Item(tex, "Glass"))); // GenSort 6
    Back();
    EduiMenu *sort = Open(PARTED_DM_GENSORT, "GenSort Type");
    ASSERT_NE(sort, nullptr);
    Choose("Improved Radial");
    EXPECT_EQ(PartEdRootMenu(), nullptr); // every menu off the screen
    EXPECT_EQ(type_->genSort, 11);
    // Changing from sort 6 to this one halves the Z ranges: 4 to 2, 2 to 1 and 1 to 0.5. The X
    // velocity stays at 3.
    EXPECT_FLOAT_EQ(type_->randEmit[2], 2.0f);
    EXPECT_FLOAT_EQ(type_->randStart[2], 1.0f);
    EXPECT_FLOAT_EQ(type_->startVel[2], 0.5f);
    EXPECT_FLOAT_EQ(type_->startVel[0], 3.0f);
    // The running debris key must get the new sort's spawn function too, not just the type.
    EXPECT_EQ(DebrisGetKey(PartGetEmitter(emitter_)->editorKey)->spawn, DebrisSpawnHandler(11));
    PartEdOpenDebrisMenu(PARTED_DM_GENSORT, nullptr);
    Choose("Normal"); // anything else clears the ranges
    EXPECT_EQ(type_->genSort, 0);
    EXPECT_FLOAT_EQ(type_->startVel[0], 0.0f);
    PartEdOpenDebrisMenu(PARTED_DM_TEXTURE, nullptr);
    EXPECT_FALSE(Disabled(Item(PartEdMenu("Texture"), "Glass")));
    Choose("Glass");
    EXPECT_EQ(type_->renderKind, 7);
    EXPECT_EQ(type_->drawFlag, 2);
    EXPECT_EQ(PartEdMenu("Texture"), nullptr);
    PartEdOpenDebrisMenu(PARTED_DM_TEXTURE, nullptr);
    // Glass is drawn without a chosen texture, so the selector is disabled while it is set.
    EXPECT_TRUE(Disabled(Item(PartEdMenu("Texture"), "Texture Selector...")));
    // Spelled as in the menu, because items are found by their exact label.
    Choose("Addative");
    EXPECT_EQ(type_->renderKind, 0);
    EXPECT_EQ(type_->drawFlag, 0);
}

// Edits values through several menus, saves, empties the debris system and loads the file, so each
// value must survive the full round trip.
TEST_F(PartEditorDebris, AnEditedTypeSavesAndLoadsBack) {
    PartEdOpenDebrisMenu(PARTED_DM_JIBBER, nullptr);
    Set(PartEdMenu("Particle Jibber"), "Jibber X Amp", 12.5f);
    Set(PartEdMenu("Particle Jibber"), "Jibber Y Freq", 3.0f);
    Back();
    PartEdOpenDebrisMenu(PARTED_DM_GHOSTS, nullptr);
    Set(PartEdMenu("Particle Ghosts"), "Number of Ghosts", 2.0f);
    Set(PartEdMenu("Particle Ghosts"), "Ghost Separation", 0.25f);
    Back();
    PartEdOpenDebrisMenu(PARTED_DM_STAR, nullptr);
    Set(PartEdMenu("Star Settings"), "Number of Points", 5.0f);
    Back();
    PartEdOpenDebrisMenu(PARTED_DM_DAMAGE, nullptr);
    Choose("Damage Flags...");
    Choose("Evil"); // off
    Back();
    Choose("Collision Spheres...");
    Set(PartEdMenu("Collision Spheres"), "Num Spheres", 3.0f);
    Choose("Default Envelope");
    Back();
    PartEdOpenDebrisMenu(PARTED_DM_START_VELOCITY, nullptr);
    // The damage menu is still open here. Opened with no parent, the new menu becomes the root
    // itself.
    EXPECT_STREQ(PartEdRootMenu()->title, "Emit Point Velocity");
    Set(PartEdMenu("Emit Point Velocity"), "Rot Y Vel", 90.0f);
    EXPECT_FLOAT_EQ(type_->startVel[1], 16384.0f);
    Back();
    EXPECT_EQ(type_->numGhosts, 2);
    // Turning Evil off clears its own bit and leaves 1 set.
    EXPECT_EQ(type_->damageFlags, 1);
    EXPECT_EQ(type_->numSpheres, 3);
    // The default collision envelope is taken from the width envelope, so the two agree.
    EXPECT_FLOAT_EQ(type_->collisionEnvelope[1].value, type_->widthEnvelope[1].value);
    EXPECT_FLOAT_EQ(type_->jibber[1], 12.5f);

    ASSERT_EQ(PtlWriteFile("host0:EDITED.PTL", PTL_LIST_GENERAL), 1);
    // A copy by value, because type_ points into tables that the resets below clear and refill.
    const DebrisType edited = *type_;
    // The key belongs to the running debris system, so it is killed before that system is reset.
    DebrisKeyKill(&PartGetEmitter(emitter_)->editorKey);
    PtlReset();    // reset under test: the particles alone start again
    DebrisReset(); // reset under test: the particles alone start again
    uint32_t top = uint32_t(uintptr_t(debris_));
    DebrisInitEx(&top, top + kDebrisPool, nullptr, 0xFFFFFFFFu, "nothing", 32, 32, 64);
    ASSERT_GE(PtlReadFile("host0:EDITED.PTL", PTL_LIST_GENERAL, nullptr), 0);
    // Looked up again by name: neither the old index nor type_ can be relied on after the reload.
    const DebrisType *back = DebrisGetType(DebrisFindType("Spark"));
    ASSERT_NE(back, nullptr);
    // Compared byte for byte, so the file must keep the exact float values, not close ones.
    EXPECT_EQ(std::memcmp(back->jibber, edited.jibber, sizeof edited.jibber), 0);
    EXPECT_EQ(back->numGhosts, edited.numGhosts);
    EXPECT_FLOAT_EQ(back->ghostSeparation, edited.ghostSeparation);
    EXPECT_EQ(back->starPoints, 5);
    EXPECT_EQ(back->damageFlags, edited.damageFlags);
    EXPECT_EQ(back->numSpheres, 3);
    EXPECT_EQ(std::memcmp(back->collisionEnvelope, edited.collisionEnvelope,
                          sizeof edited.collisionEnvelope),
              0);
    EXPECT_EQ(std::memcmp(back->startVel, edited.startVel, sizeof edited.startVel), 0);
    EXPECT_EQ(back->maxParticles, edited.maxParticles);
}

// Covers the menus that change the editor itself rather than a debris type.
TEST_F(PartEditorDebris, TheEditorSettingMenusStoreTheirChoices) {
    PartEdOpenDebrisMenu(PARTED_DM_DPAD_MODE, nullptr);
    Choose("Offset");
    EXPECT_EQ(PartEdGetView().dpadMode, 2);
    Back();
    PartEdOpenDebrisMenu(PARTED_DM_INFO_STYLE, nullptr);
    Choose("Co-ordinates");
    Back();
    EXPECT_EQ(PartEdGetView().infoBoxStyle, 1);
    At(0, 0, 0);
    Frame(0);
    Draw();
    // The second style uses the same line heights for other content: at 2640 the highlight
    // replaces the current type.
    EXPECT_EQ(Line(2440), "Co-ordinates");
    EXPECT_EQ(Line(2640), "Highlight: New0");
    EXPECT_EQ(Line(2800), "XYZ: 0.00 0.00 0.00");
    PartEdOpenDebrisMenu(PARTED_DM_TEST_PAGE, nullptr);
    Choose("Stop Page 1");
    EXPECT_FALSE(PartPageRunning(1));
    Choose("Start Page 1");
    EXPECT_TRUE(PartPageRunning(1));
    // Clearing a page removes its emitters and its types. The only type here is on page 1, so both
    // tables end up empty.
    Choose("Clear Page 1");
    EXPECT_EQ(PartEmittersUsed(), 0);
    EXPECT_EQ(PartTypeCount(), 0);
}

} // namespace
