// The object editor driven by pad frames: picking the special to place,
// placing and deleting objects, the modes, snapping, the waypoint menu's
// time limit, and loading that leaves the objects alone when the file is
// missing or too new.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edobjt.h"
#include "mtl_fixture.h"
#include "objfile.h"
#include "zogscn.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zospecial.h"
#include "zotrig.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// The index here is the special number the editor and the records use: 0 for Door, 1 for Crate.
const char *const kNames[2] = {"Door", "Crate"};

// The draw trace is a lambda without captures, so it cannot count into a local variable; the
// counter lives in a function static that both it and the test can reach.
int &DrawCount() {
    static int n = 0;
    return n;
}

// The tests feed single pad frames to the editor and read its state, the object records and the
// open menus. SetUp links two specials to two scene instances, hands over the scene, and only then
// initialises and enters the editor. Some tests fill records or editor state directly to reach a
// situation quickly, then go on through the menus. Menu items are mostly reached by counting Down
// presses, so a change in menu order changes what these tests select.
class ObjectEditor : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        ZoTrigInit();
        fwtest::ResetFramework();
        for (int i = 0; i < 2; i++) {
            specials_[i] = ZoSpecialRec{};
            specials_[i].name = kNames[i];
            instances_[i] = ZoGScnInstance{};
            instances_[i].objectIndex = int16_t(i);
            // The special is tied to its instance by address; both arrays are fixture members and
            // stay in place for the whole test.
            specials_[i].instance = reinterpret_cast<ZoSpecialInstRec *>(&instances_[i]);
        }
        scene_ = ZoGScn{};
        scene_.specials = specials_;
        scene_.specialCount = 2;
        scene_.instances = instances_;
        scene_.instanceCount = 2;
        edobjtSetScene(&scene_);
        edobjtInit();
        edobjtEnter();
    }
    void TearDown() override {
        edobjtExit();
        edobjtDeleteAll();
        fwtest::ResetFramework();
        // The loading test starts by expecting that this file does not exist, so a copy left by an
        // earlier run would break it.
        std::remove((zotest::HostRoot() + "/LEV.OBJ").c_str());
        MtlSystem::TearDown();
    }
    // The pad is built afresh each frame and the caller supplies held and pressed separately. No
    // release frame is therefore needed between two presses of the same button.
    static int Frame(uint32_t held = 0, uint32_t pressed = 0) {
        ZoPad p{};
        p.buttons = held;
        p.pressed = pressed;
        return edobjtEditorUpdate(&p, 0.02f);
    }
    static void Press(uint32_t b) { Frame(b, b); }
    static void CursorAt(float x, float y, float z) {
        const float at[3] = {x, y, z};
        edcamSetPosition(at);
    }
    static EduiMenu *Menu() { return eduiMenuDeepest(static_cast<EduiMenu *>(edobjtOpenMenu())); }
    static std::string Message() {
        EduiMenu *box = eduiGetMessageBox();
        return box && box->first && box->first->label ? box->first->label : "";
    }
    // Options, then the item at index, CROSS.
    static void Option(int index) {
        // With no current item, Cross alone takes item 0, and each Down before it moves one
        // further. Option(4), for example, sends four Downs.
        Press(ZOPAD_SQUARE);
        static_cast<EduiMenu *>(edobjtOpenMenu())->current = nullptr; // from its first item
        for (int i = 0; i < index; i++)
            Press(ZOPAD_DOWN);
        Press(ZOPAD_CROSS);
    }
    ZoSpecialRec specials_[2];
    ZoGScnInstance instances_[2];
    ZoGScn scene_;
};

TEST_F(ObjectEditor, PlacingNeedsASelectedSpecial) {
    CursorAt(1.0f, 0.0f, 2.0f);
    Press(ZOPAD_CROSS);
    EXPECT_FALSE(edobjtInUse(0)); // Curr Inst: <none>
    Option(0);                    // "Instance Select"
    ASSERT_NE(Menu(), nullptr);
    DrawCount() = 0;
    // The previous trace is kept and put back after the draw, so later drawing does not go on
    // counting.
    const EduiDrawTrace old = eduiSetDrawTrace([](const EduiDrawOp &) { DrawCount()++; });
    edobjtEditorDraw(0, 0); // the cursor, the info box and the open menus
    eduiSetDrawTrace(old);
    EXPECT_GT(DrawCount(), 0);
    Press(ZOPAD_DOWN); // "None", then "Door"
    Press(ZOPAD_CROSS);
    EXPECT_EQ(edobjtOpenMenu(), nullptr); // back in the editor
    EXPECT_EQ(edobjtEditorState()->selectedSpecial, 0);
    Press(ZOPAD_CROSS);
    ASSERT_TRUE(edobjtInUse(0));
    EXPECT_FLOAT_EQ(edobjtRecord(0)->waypointPos[0].z, 2.0f);
    // Placing and highlighting are separate steps: this idle frame lets the editor pick the object
    // under the cursor as current.
    Frame();
    EXPECT_EQ(edobjtEditorState()->current, 0);
    // Waypoint mode: a second waypoint at the cursor.
    Frame(ZOPAD_SELECT | ZOPAD_CROSS, ZOPAD_CROSS);
    EXPECT_EQ(edobjtEditorState()->waypointMode, 1);
    Frame(ZOPAD_SELECT | ZOPAD_CIRCLE, ZOPAD_CIRCLE); // another mode key does nothing
    EXPECT_EQ(edobjtEditorState()->duplicateMode, 0);
    CursorAt(1.0f, 3.0f, 2.0f);
    // In waypoint mode Cross extends the current object's path instead of placing a new object, so
    // the count becomes 2.
    Press(ZOPAD_CROSS);
    EXPECT_EQ(edobjtRecord(0)->waypointCount, 2);
    edobjtEditorDraw(0, 0); // the path with its stars
    // Start ends the waypoint mode, and the update returns 1 for that frame.
    EXPECT_EQ(Frame(ZOPAD_START, ZOPAD_START), 1);
    EXPECT_EQ(edobjtEditorState()->waypointMode, 0);
    // Far from every object the highlight clears and TRIANGLE deletes nothing.
    CursorAt(9.0f, 0.0f, 0.0f);
    Frame();
    EXPECT_EQ(edobjtEditorState()->current, -1);
    Press(ZOPAD_TRIANGLE);
    EXPECT_TRUE(edobjtInUse(0));
    CursorAt(1.0f, 0.0f, 2.0f);
    Frame();
    Press(ZOPAD_TRIANGLE);
    EXPECT_FALSE(edobjtInUse(0));
    EXPECT_EQ(edobjtEditorState()->current, -1);
}

TEST_F(ObjectEditor, SnapYWorksInHalfUnitsFromItsReference) {
    CursorAt(0.0f, 0.0f, 0.0f);
    // The cursor sits at y = 0 before snapping is switched on, so the steps below are counted from
    // 0.
    Frame();
    Option(9); // "Snap Y"
    EXPECT_EQ(edobjtEditorState()->snapY, 1);
    Press(ZOPAD_TRIANGLE); // Options closed
    EXPECT_EQ(edobjtOpenMenu(), nullptr);
    // The results fit adding half a step and cutting toward zero. 0.3 is 0.6 steps, plus 0.5 is
    // 1.1, cut to 1, giving 0.5. -0.6 is -1.2 steps, plus 0.5 is -0.7, cut to 0, where rounding to
    // the nearest step would give -0.5.
    const float cases[][2] = {{0.3f, 0.5f}, {-0.6f, 0.0f}, {0.2f, 0.0f}, {1.3f, 1.5f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        CursorAt(0.0f, c[0], 0.0f);
        Frame();
        EXPECT_FLOAT_EQ(edobjtEditorState()->cursor.y, c[1]);
    }
}

TEST_F(ObjectEditor, TimeToNextWaypointKeepsThePathWithin31Frames) {
    const ZoVec a = {0.0f, 0.0f, 0.0f}, b = {0.0f, 1.0f, 0.0f}, c = {0.0f, 2.0f, 0.0f};
    // The new object must become current before the next two calls, which take no object number
    // and extend the current one.
    edobjtEditorState()->current = edobjtCreate(&a, 1);
    edobjtAddWaypoint(&b);
    edobjtAddWaypoint(&c);
    ObjtRecord *r = edobjtRecord(0);
    r->waypointTime[1] = 20;
    // Writing the times directly does not update the total, so it is set by hand: 2 for the first
    // stretch plus 20 for the second.
    r->totalTime = 22;
    edobjtEditorState()->waypointMode = 1;
    edobjtEditorState()->highlightWaypoint = 0;
    CursorAt(0.0f, 0.0f, 0.0f);
    Option(2); // "Waypoint Properties..."
    EduiMenu *m = Menu();
    ASSERT_NE(m, nullptr);
    const EduiNumberItem *time = nullptr;
    for (EduiItem *i = m->first; i; i = i->next)
        if (std::string(i->label) == "Time to next WP")
            time = static_cast<const EduiNumberItem *>(i);
    ASSERT_NE(time, nullptr);
    EXPECT_FLOAT_EQ(time->min, 1.0f);
    // The upper bound is the stretch's own time plus what the path has left: 2 + (31 - 22) = 11.
    // At 11 the whole path takes 11 + 20 = 31 frames.
    EXPECT_FLOAT_EQ(time->min + time->range, 2.0f + 31.0f - 22.0f);
}

TEST_F(ObjectEditor, LoadingChecksTheFileBeforeClearing) {
    const ZoVec a = {0.0f, 0.0f, 0.0f};
    edobjtCreate(&a, 0);
    edobjtSetDataPath("host0:LEV", 2);
    edobjtLoadCommand();
    EXPECT_EQ(Message(), "File Load Error");
    EXPECT_TRUE(edobjtInUse(0)); // nothing cleared
    zotools::ObjDesc d;
    d.special = "Crate";
    d.waypoints.resize(1);
    // Version 14 is too new for the loader. The file holds a Crate, special 1, so finding special
    // 0 afterwards proves that the old object was kept.
    std::vector<uint8_t> newer = zotools::ObjFile({d}, 14);
    zotest::WriteHostFile("LEV.OBJ", std::string(newer.begin(), newer.end()));
    edobjtLoadCommand();
    EXPECT_EQ(Message(), "File Load Error");
    EXPECT_EQ(edobjtRecord(0)->special, 0);
    edobjtSaveCommand();
    EXPECT_EQ(Message(), "Saved OK");
    // The saved object is deleted first, so the Door found after loading can only come from the
    // file.
    edobjtDelete(0);
    edobjtLoadCommand();
    EXPECT_EQ(Message(), "Loaded OK");
    EXPECT_EQ(edobjtRecord(0)->special, 0);
    edobjtSetDataPath("host0:LEV", 5);
    edobjtSaveCommand();
    EXPECT_EQ(Message(), "File Save Error");
}

} // namespace

namespace {

TEST_F(ObjectEditor, RepeatingSoundResetsItsTimeAndClosesTheSettings) {
    const ZoVec a = {0.0f, 0.0f, 0.0f};
    ASSERT_EQ(edobjtCreate(&a, 0), 0);
    ObjtRecord *r = edobjtRecord(0);
    // The sound is written straight into the record as non-repeating with a time of 1.0, a value
    // clearly different from the 50 expected after the switch.
    r->soundCount = 1;
    r->soundHandle[0] = 0;
    r->soundRepeating[0] = 0;
    r->soundTime[0] = 1.0f;
    r->soundOffset[0] = {0.0f, 1.0f, 0.0f};
    CursorAt(0.0f, 0.0f, 0.0f);
    Frame();
    ASSERT_EQ(edobjtEditorState()->current, 0);
    Frame(ZOPAD_SELECT | ZOPAD_TRIANGLE, ZOPAD_TRIANGLE);
    ASSERT_EQ(edobjtEditorState()->soundMode, 1);
    Frame(ZOPAD_SELECT); // the nearest sound, at any distance
    ASSERT_EQ(edobjtEditorState()->highlightSound, 0);
    // Opens the settings menu from the plain editor and returns its item labels in order, leaving
    // the menu open. All menus must be closed before it is called again.
    auto settings = [] {
        Option(4); // "Attached Sounds..."
        Press(ZOPAD_DOWN);
        Press(ZOPAD_CROSS); // "Current Sound Settings..."
        std::string labels;
        for (EduiItem *i = Menu()->first; i; i = i->next)
            labels += std::string(i->label) + ";";
        return labels;
    };
    EXPECT_EQ(settings(), "Highlighted Sound Type...;Repeating Sound;Sound Trigger Time;");
    // One Down moves from the first item to the second, "Repeating Sound".
    Press(ZOPAD_DOWN);
    Press(ZOPAD_CROSS); // "Repeating Sound" on
    EXPECT_EQ(r->soundRepeating[0], 1);
    EXPECT_FLOAT_EQ(r->soundTime[0], 50.0f);
    EXPECT_EQ(std::string(Menu()->title), "Attached Sounds"); // the settings menu closed
    // One Triangle closes "Attached Sounds" and the other closes the options. Opening the settings
    // anew then shows the list for a repeating sound, with "Repeat Every" in place of the trigger
    // time.
    Press(ZOPAD_TRIANGLE);
    Press(ZOPAD_TRIANGLE);
    ASSERT_EQ(edobjtOpenMenu(), nullptr);
    EXPECT_EQ(settings(), "Highlighted Sound Type...;Repeating Sound;Repeat Every;");
    const EduiItem *every = Menu()->last;
    EXPECT_FLOAT_EQ(static_cast<const EduiNumberItem *>(every)->value, 50.0f);
}

} // namespace
