// The game's editors: what the start-up registers under its flags, the
// "Debug Menu" and "Game Changes" menus, and the editors in the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "game/gameloop.h"
#include "game/main.h"
#include "tests/game/game_frame.h"
#include "tests/game/game_pad_frame.h"
#include "iop_modules.h"
#include "game/editors/editors.h"
#include "golden.h"
#include "platform/display/display.h"
#include "samplelevel.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zomem.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "game/framework/DebugSettings.h"
#include "game/framework/charattrib.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/screenshot.h"
#include "game/framework/startup.h"
#include "game/framework/unlock.h"
#include "tests/game/game_state.h"
#include "game/editors/edshootable.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edobject.h"
#include "gameapi/edlevel/edspline.h"
#include "gameapi/edlevel/edtool.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edlevel/edregistary.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/audio_edit.h"
#include "gameapi/gui/guimaker/guiedit.h"
#include "gameapi/rtl/rtl.h"
#include "gameapi/vfx/vfx_ed_local.h"
#include "gameapi/vfx/vfx_sys.h"
#include "fatal_trap.h"
#include "ps2video.h"
#include "qfnt_fixture.h"
#include "zopad.h"
#include "zopadbuttons.h"

namespace {

// A null menu gives an empty list, and a null label becomes an empty string rather than being
// skipped, so each position in the result still matches the item's place in the menu.
std::vector<std::string> Labels(const EduiMenu *m) {
    std::vector<std::string> l;
    for (const EduiItem *i = m ? m->first : nullptr; i; i = i->next)
        l.push_back(i->label ? i->label : "");
    return l;
}

// The game's pool the start-up carves the level editor from.
void UseBigBuffer() {
    // The pool is 2 MiB, static so that it outlives the test body, and 16-byte aligned. Its
    // address is stored in 32-bit globals, so it has to lie in the low 4 GiB of the address space.
    constexpr uint32_t kBytes = 2 << 20;
    alignas(16) static uint8_t pool[kBytes];
    // Start and Top are set equal, which makes the pool empty again. The bytes themselves are not
    // cleared, so a later test may find old contents in what it is given.
    BigBufferStart = BigBufferTop = uint32_t(uintptr_t(pool));
    BigBufferEnd = BigBufferStart + kBytes;
}
// With all three at zero, no global still points into the pool once a test is over.
void DropBigBuffer() {
    BigBufferStart = BigBufferEnd = 0;
    BigBufferTop = 0;
}

// Drives the editor manager through one simulated pad. A test calls Init to run the start-up, then
// Enter or Pick to open an editor, then Update once per frame. The pad keeps its buttons from call
// to call, so each step depends on what the step before left held.
class GameEditors : public zotest::Fonts {
  protected:
    void SetUp() override {
        Fonts::SetUp();
        ZoVideoInit(640, 224, 0, 0, 2);
        // The reset comes before the pool and the flag table are set. Tests that reset again
        // halfway have to bind GameSys.genFlags and its count again themselves.
        gametest::ResetGameState();
        UseBigBuffer();
        GameSys.genFlags = GenFlags;
        GameSys.genFlagCount = 114;
        GameDebugFont = ZoQFntDefault;
        std::memset(static_cast<void *>(&pad_), 0, sizeof pad_);
        // 128 is the middle of a stick axis's 0 to 255 range, so both sticks are at rest. The zero
        // left by the memset would read as pushed fully to one side.
        for (int i = ZOPAD_RAW_RIGHT_X; i <= ZOPAD_RAW_LEFT_Y; i++)
            pad_.raw[i] = 128;
    }
    void TearDown() override {
        // Game state is reset while the pool and the font still exist, and those go afterwards.
        gametest::ResetGameState();
        DropBigBuffer();
        GameDebugFont = nullptr;
        Fonts::TearDown();
    }
    // Both switches are written before GameEditorsInit because the start-up chooses its list from
    // them. Other flags, such as GF_FxEdit, are left as the caller set them.
    void Init(int debug, int editors) {
        DebugSettings.debug = debug;
        GenFlags[GF_Editors] = uint8_t(editors);
        GameEditorsInit();
    }
    // Builds one frame of input. A button counts as pressed just on the frame it goes down: with
    // buttons 0, holding Cross gives pressed = Cross, and holding it again gives pressed = 0. That
    // is why tests put an Update(0) between two presses of the same button. The returned pointer
    // is the same pad each time, so a new call changes what earlier callers hold.
    ZoPad *Frame(uint32_t held) {
        // Must run before buttons is overwritten, since it compares the new state with the last
        // frame's.
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        pad_.flags |= ZOPAD_VALID;
        return &pad_;
    }
    // Runs one 60 Hz frame. In these tests the result is 1 when editing as a whole ends, and 0
    // when a single editor closes and the manager carries on.
    int Update(uint32_t held) { return edmanUpdate(Frame(held), 1.0f / 60); }
    // Moves the options menu's cursor to the item and presses Cross on it.
    void Pick(EduiMenu *m, const char *label, int (*update)(ZoPad *, float) = nullptr) {
        // The loop has no break, so the last of several equal labels wins. With no match the
        // cursor stays where it was, and the assertion below reports it.
        for (EduiItem *i = m->first; i; i = i->next)
            if (i->label && std::strcmp(i->label, label) == 0)
                m->current = i;
        // A failed ASSERT returns from Pick alone; the calling test goes on.
        ASSERT_STREQ(m->current->label, label);
        // With an update function the press travels through the whole manager; without one it goes
        // straight to this menu. Either way an empty frame comes first, so Cross is a fresh press
        // even if the last Pick left it held. Cross is still held on return.
        if (update) {
            update(Frame(0), 1.0f / 60);
            update(Frame(ZOPAD_CROSS), 1.0f / 60);
        } else {
            eduiMenuUpdate(m, Frame(0), 1.0f / 60);
            eduiMenuUpdate(m, Frame(ZOPAD_CROSS), 1.0f / 60);
        }
    }
    // Runs the "Game Changes" editor through the manager for a frame.
    void Enter(const char *name) {
        // Runs one empty frame, then picks the name from the options list. Pick leaves Cross down,
        // which is why callers follow with Update(0) before they press Cross again.
        Update(0);
        Pick(edmanGetOptionsMenu(), name, edmanUpdate);
        ASSERT_EQ(edmanIsActive(), 1);
    }
    // Input state shared by Frame, Update and Pick; its buttons word is the memory behind the
    // press detection.
    ZoPad pad_;
};

TEST_F(GameEditors, DebugModeWithEditorsRegistersTheDebugEditorsAndTheLastTwo) {
    Init(1, 1);
    EXPECT_EQ(edGetEditMode(), 1);
    // The comparison is exact, so it checks the order of registration as well as the names. "Game
    // Changes" and "Timings" lead the list, and "Editor Config" and "Return To App" close it, in
    // both modes.
    EXPECT_EQ(Labels(edmanGetOptionsMenu()),
              (std::vector<std::string>{
                  "Game Changes", "Timings", "Level Editor", "Debug Menu", "VFX Editor",
                  "Debug On/Off", "GUI Editor", "Particle Positioner", "PART Editor",
                  "Sound Editor", "Realtime Light Editor", "Editor Config", "Return To App"}));
    const EduiMenu *m = edmanGetOptionsMenu();
    EXPECT_EQ(m->x, 48);
    EXPECT_EQ(m->y, 32);
    EXPECT_EQ(m->h, 368);
    // Registering editors does not turn editing on; that is a separate switch.
    EXPECT_EQ(EditorActive, 0);
    // A second start-up in the same test needs a reset first, and the flag table bound again after
    // it, as in SetUp.
    gametest::ResetGameState();
    GameSys.genFlags = GenFlags;
    GameSys.genFlagCount = 114;
    // The editors flag is still 1 here, so it is the debug setting alone that cuts the list from
    // thirteen entries to four.
    Init(0, 1);
    EXPECT_EQ(edGetEditMode(), 0);
    EXPECT_EQ(
        Labels(edmanGetOptionsMenu()),
        (std::vector<std::string>{"Game Changes", "Timings", "Editor Config", "Return To App"}));
}

TEST_F(GameEditors, FxEditAloneRegistersTheEffectEditors) {
    // Set before Init, which reads it, and cleared straight after so the global table does not
    // carry it into another test. Init writes GF_Editors as 0, so the three effect editors in the
    // list come from this flag.
    GenFlags[GF_FxEdit] = 1;
    Init(1, 0);
    GenFlags[GF_FxEdit] = 0;
    EXPECT_EQ(
        Labels(edmanGetOptionsMenu()),
        (std::vector<std::string>{"Game Changes", "Timings", "VFX Editor", "Particle Positioner",
                                  "PART Editor", "Editor Config", "Return To App"}));
}

// A designer on pad 0: the "Level Editor" from the editor list, a new
// Shootable with its hits set in its property menu, a spline of two knots,
// "Save Data", and the level's file read back.
TEST_F(GameEditors, TheLevelEditorEditsAShootableAndASplineAndSavesThem) {
    // The 16 spare bytes pay for the rounding below. An address ending in 8 moves up by 8, and the
    // most it can move is 15, so 256 KiB from the rounded start still fits in the vector.
    std::vector<uint8_t> physics(256 * 1024 + 16);
    uint32_t kovoTop = (uint32_t(uintptr_t(physics.data())) + 15) & ~15u;
    // Worked out before KovoMemInit gets the address of kovoTop and may move it. The same end is
    // used for the second initialisation, where the start is rounded afresh.
    const uint32_t kovoEnd = kovoTop + 256 * 1024;
    KovoMemInit(&kovoTop, kovoEnd);
    const std::string job = zotest::HostRoot() + "/PADGAME.JOB";
    Init(1, 1);
    uintptr_t end = BigBufferEnd;
    // Returns 0 because nothing has been saved yet; the same call after the save returns 1.
    // BigBufferTop is passed by address as the allocation cursor, and the limit needs a local copy
    // because the call takes a pointer to a uintptr_t.
    EXPECT_EQ(EdLevelReadData(&TheEdLevel, "PADGAME.led", &BigBufferTop, &end), 0);
    // Snapping is off, so the knots can be compared with the exact camera positions they were
    // placed at.
    TheEdLevel.settings.snapTerrain = 0;
    Update(0);
    Pick(edmanGetOptionsMenu(), "Level Editor", edmanUpdate);
    ASSERT_EQ(edmanIsActive(), 1);
    // Picks an item of the deepest open menu of the level editor's root menu.
    auto choose = [&](const char *label) {
        // The open menu is looked up on each call, because a pick can open a child menu or close
        // the whole tree. The closing Update(0) releases Cross for the next step.
        ASSERT_NE(TheEdLevel.rootMenu, nullptr) << label;
        Pick(eduiMenuDeepest(TheEdLevel.rootMenu), label, edmanUpdate);
        Update(0);
    };
    // Square opens the level editor's root menu, which choose needs; the next frame releases it.
    Update(ZOPAD_SQUARE);
    Update(0);
    choose("Objects...");
    choose("Shootable");
    choose("New");
    // Choosing "New" closes the menu tree as well as creating the object, so Square has to be
    // pressed again before the next choose.
    EXPECT_EQ(TheEdLevel.rootMenu, nullptr);
    ASSERT_EQ(TheEdShootableHelper.GetNumObjects(), 1);
    Update(0);
    EduiMenu *props = TheCursorTool.menu;
    ASSERT_NE(props, nullptr);
    Pick(props, "InitialHits", edmanUpdate); // opens "Integer Control"
    Update(0);
    ASSERT_NE(props->child, nullptr);
    EXPECT_STREQ(props->child->title, "Integer Control");
    // Each R1 needs its own release to count again; held for six frames it would be a single
    // press. Three presses leave initialHits at 3.
    for (int i = 0; i < 3; i++) {
        Update(ZOPAD_R1);
        Update(0);
    }
    Update(ZOPAD_TRIANGLE);
    Update(0);
    auto *s = static_cast<EdShootable *>(TheEdShootableHelper.GetNextObject(nullptr));
    EXPECT_EQ(s->initialHits, 3);

    Update(ZOPAD_SQUARE);
    Update(0);
    choose("Editors...");
    Pick(eduiMenuDeepest(TheEdLevel.rootMenu), "Splines", edmanUpdate);
    Update(0);
    EXPECT_EQ(TheEdLevel.currentEditor, &TheSplineEditor);
    EXPECT_EQ(TheEdLevel.rootMenu, nullptr);
    // The two points differ just in x, 2 and 6, which is what tells the knots apart after loading.
    const float a[3] = {2, 0, 1}, b[3] = {6, 0, 1};
    edcamSetPosition(a);
    Update(ZOPAD_CIRCLE);
    Update(0);
    edcamSetPosition(b);
    // Right comes between the two Circle presses. The checks below expect one spline of two knots,
    // not two splines of one.
    Update(ZOPAD_RIGHT);
    Update(0);
    edcamSetPosition(b);
    Update(ZOPAD_CIRCLE);
    Update(0);
    ASSERT_EQ(TheSplineEditor.numSplines, 1);
    EXPECT_EQ(TheSplineEditor.splines[0].numKnots, 2);

    Update(ZOPAD_SQUARE);
    Update(0);
    choose("Options...");
    choose("Save Data");
    // "Save Data" opens a confirming menu and writes nothing by itself; "Save Ok" does the save
    // and raises saveCount to 1.
    EXPECT_STREQ(eduiMenuDeepest(TheEdLevel.rootMenu)->title, "Save File");
    choose("Save Ok");
    EXPECT_EQ(TheEdLevel.saveCount, 1);

    // The next game reads the level's file back.
    gametest::ResetGameState();
    GameSys.genFlags = GenFlags;
    GameSys.genFlagCount = 114;
    // The start is rounded again because the first KovoMemInit was given the variable's address.
    // The vector has not moved, so the result matches kovoEnd.
    kovoTop = (uint32_t(uintptr_t(physics.data())) + 15) & ~15u;
    KovoMemInit(&kovoTop, kovoEnd);
    Init(1, 1);
    end = BigBufferEnd;
    EXPECT_EQ(EdLevelReadData(&TheEdLevel, "PADGAME.led", &BigBufferTop, &end), 1);
    // Both files go before the ASSERT lines that follow, since a failure there would return early
    // and leave them for the next run, whose first read expects to find no level.
    std::remove(job.c_str());
    std::remove((job + ".BAK").c_str());
    EXPECT_EQ(TheEdLevel.saveCount, 1);
    ASSERT_EQ(TheEdShootableHelper.GetNumObjects(), 1);
    s = static_cast<EdShootable *>(TheEdShootableHelper.GetNextObject(nullptr));
    EXPECT_EQ(s->initialHits, 3);
    ASSERT_EQ(TheSplineEditor.numSplines, 1);
    ASSERT_EQ(TheSplineEditor.splines[0].numKnots, 2);
    // The knots read back newest first: the one placed second, at x = 6, is knot 0, and the one
    // placed first, at x = 2, is knot 1.
    EXPECT_EQ(TheSplineEditor.splines[0].knots[0].pos.x, 6);
    EXPECT_EQ(TheSplineEditor.splines[0].knots[1].pos.x, 2);
    // Takes the physics allocator off the vector's memory before the vector is destroyed at the
    // end of the test.
    KovoMemInit(nullptr, 0);
}

// While the level is being edited the light editor chooses the fog: none
// with no zone selected, then the zone picked at the fog editor's cursor.
TEST_F(GameEditors, WhileEditingTheFogIsTheOneTheLightEditorShows) {
    // Static, so the lambda handed to rtlEditorSetLevel can name it without a capture and still
    // convert to a plain function pointer. Being static it also keeps its contents, hence the
    // explicit clear on the next line.
    static RtlLightSet set;
    set = RtlLightSet{};
    // Clearing the set leaves these links at 0, which is a possible index, so they are set to -1
    // for no neighbour.
    for (RtlLight &l : set.lights)
        l.next = l.prev = -1;
    // One fog zone of radius 10 around x = 100. The cursor is later put at (100, 0, 0), its very
    // centre, so the zone is the one picked.
    set.fog[0].type = 1;
    set.fog[0].radius = 10.0f;
    set.fog[0].centre[0] = 100.0f;
    set.fog[0].end = 50.0f;
    Init(1, 1);
    rtlEditorSetLevel([] { return &set; }, nullptr);
    Enter("Realtime Light Editor");
    Update(0);
    GameUpdateFog();
    EXPECT_EQ(GameLoopRun.fogTarget, nullptr);
    Update(ZOPAD_DOWN); // to fog mode
    Update(0);
    const float at[3] = {100, 0, 0};
    edcamSetPosition(at);
    // The editor needs a frame at the new position to pick the zone before GameUpdateFog asks for
    // it.
    Update(0);
    GameUpdateFog();
    EXPECT_EQ(GameLoopRun.fogTarget, &set.fog[0]);
    // The getter is global state and would go on handing this set to later tests.
    rtlEditorSetLevel(nullptr, nullptr);
}

// Through the manager: the GUI editor shows its main menu and backing out
// of it ends the editor.
TEST_F(GameEditors, TheGuiEditorOpensOnItsMainMenuAndTriangleLeavesIt) {
    Init(1, 1);
    Enter("GUI Editor");
    EXPECT_EQ(GuiEdit.openMenu, GuiEdit.mainMenu);
    EXPECT_EQ(Labels(GuiEdit.mainMenu),
              (std::vector<std::string>{"Show GUIs", "Enter edit mode", "Save", "View Options 1",
                                        "View Options 2"}));
    // Triangle on the main menu ends the editor itself, not just the menu, so both the manager's
    // active state and openMenu are checked after the release frame.
    Update(ZOPAD_TRIANGLE);
    Update(0);
    EXPECT_EQ(edmanIsActive(), 0);
    EXPECT_EQ(GuiEdit.openMenu, nullptr);
}

TEST_F(GameEditors, DebugMenuHoldsOneToggleAndTriangleEndsIt) {
    Init(1, 1);
    Enter("Debug Menu");
    // Releases the Cross that opened the editor; without this frame the next Cross would not count
    // as pressed.
    Update(0);
    EduiMenu *m = DebugMenuMenu();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->title, "Debug Menu");
    EXPECT_EQ(m->x, 70);
    EXPECT_EQ(m->y, 70);
    EXPECT_EQ(m->w, 180);
    EXPECT_EQ(m->h, 250);
    EXPECT_EQ(Labels(m), (std::vector<std::string>{"Back Face Culling"}));
    // Cross flips the value on the press: 0 to 1 here, then back to 0 at the second press, which
    // counts because of the release between them.
    Update(ZOPAD_CROSS);
    EXPECT_EQ(DebugBackFaceCulling, 1);
    Update(0);
    Update(ZOPAD_CROSS);
    EXPECT_EQ(DebugBackFaceCulling, 0);
    Update(0);
    Update(ZOPAD_TRIANGLE);
    EXPECT_EQ(edmanIsActive(), 0);
}

TEST_F(GameEditors, DebugOnOffTogglesTheTimeBarsAndEndsEditing) {
    Init(1, 1);
    Update(0);
    Pick(edmanGetOptionsMenu(), "Debug On/Off", edmanUpdate);
    // The result 1 says editing has ended, unlike closing a single editor, which gives 0.
    EXPECT_EQ(Update(0), 1);
    EXPECT_EQ(Screenshots.timeBarMode, 1);
}

TEST_F(GameEditors, TimingsListsOffSystemAndEveryThing) {
    Init(1, 0);
    // Starts at 1 so that the drop to 0 on entering the editor can be seen.
    Screenshots.timeBarMode = 1;
    Enter("Timings");
    EXPECT_EQ(Screenshots.timeBarMode, 0);
    EduiMenu *m = TimingsMenu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->x, 30);
    EXPECT_EQ(Labels(m), (std::vector<std::string>{"Off", "System"}));
    Update(0);
    // Down moves from "Off" to "System". No release is needed before Cross, because a different
    // button is fresh: with Down in buttons and Cross held, pressed is Cross.
    Update(ZOPAD_DOWN);
    Update(ZOPAD_CROSS);
    EXPECT_EQ(Screenshots.timeBarMode, 1);
    // -1 stands for no single thing being timed, which goes with the "System" choice.
    EXPECT_EQ(ThingRegistry.timedSlot, -1);
    EXPECT_EQ(Update(0), 0);
    EXPECT_EQ(edmanIsActive(), 0);
}

TEST_F(GameEditors, GameChangesOffersTenItemsInDebugModeAndThreeOtherwise) {
    struct Case {
        int debug;
        std::vector<std::string> items;
    } cases[] = {
        {1,
         {"Reset", "Change Level", "Game Flags", "Profile", "Video Post", "Water Override",
          "Mem Watch", "Control", "Weapon Config", "Cutscene Preview"}},
        {0, {"Reset", "Change Level", "Mem Watch"}},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh state, so the list built for debug mode cannot show up in
        // the second one.
        gametest::ResetGameState();
        GameSys.genFlags = GenFlags;
        GameSys.genFlagCount = 114;
        Init(c.debug, 0);
        Enter("Game Changes");
        Update(0);
        EduiMenu *root = GameChangesCurrentMenu();
        ASSERT_NE(root, nullptr);
        EXPECT_STREQ(root->title, "Game Changes");
        EXPECT_EQ(root->x, 70);
        EXPECT_EQ(root->y, 70);
        EXPECT_EQ(root->w, 180);
        EXPECT_EQ(root->h, 320);
        EXPECT_EQ(Labels(root), c.items);
        Update(ZOPAD_TRIANGLE); // closes all and ends the editor
        EXPECT_EQ(GameChangesCurrentMenu(), nullptr);
        EXPECT_EQ(edmanIsActive(), 0);
    }
}

TEST_F(GameEditors, MemWatchListsTheRecordsThatUsedMemory) {
    Init(1, 0);
    // The pool runs from 0x100000 to 0x500000 with its top at 0x101000. "Level" starts at
    // 0x100800, 0x400 past the end of "Fonts", giving the 1.0k on its row. The top is 0x400 past
    // the end of "Level", giving the 1.0k on the free row. Free is 4096k - 4k = 4092k, or 3.996M,
    // which the title rounds to 4.00M.
    BigBufferStart = 0x100000;
    BigBufferEnd = 0x100000 + 4 * 1024 * 1024;
    BigBufferTop = 0x100000 + 4 * 1024; // 1k beyond the last record
    GameSystem &g = GameSys;
    g.memWatch[0] = {"Fonts", 1024, 0x100000, 0x100400};
    // Used size 0, so this record gets no row and the list goes from "Fonts" straight to "Level".
    g.memWatch[1] = {"Empty", 0, 0x100400, 0x100400};
    g.memWatch[2] = {"Level", 1024, 0x100800, 0x100c00};
    g.memWatchCount = 3;
    g.memWatchSaved = 1;
    Enter("Game Changes");
    Update(0);
    Pick(GameChangesCurrentMenu(), "Mem Watch", edmanUpdate);
    EduiMenu *m = GameChangesCurrentMenu();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->title, "Size 4.00M Free 4.00M Unnac 0.0M");
    EXPECT_EQ(Labels(m), (std::vector<std::string>{"+ Fonts [1.0k]", "- Level [1.0k]    Unac{1.0k}",
                                                   "Free [4092.0k]    Unac{1.0k}"}));
    Update(0);
    Update(ZOPAD_CROSS);
    EXPECT_STREQ(GameChangesCurrentMenu()->title, "Mem for Fonts");
    EXPECT_EQ(Labels(GameChangesCurrentMenu()),
              (std::vector<std::string>{"Used 1.0k", "Used 1024 bytes", "Start 0X100000",
                                        "Stop 0X100400"}));
    Update(0);
    Update(ZOPAD_TRIANGLE); // back to the list
    // The same menu object is expected, so closing the detail menu returns to the list instead of
    // building a new one.
    EXPECT_EQ(GameChangesCurrentMenu(), m);
    BigBufferStart = BigBufferEnd = 0;
    BigBufferTop = 0;
}

TEST_F(GameEditors, SelectingALevelClosesEveryMenuAndChangesAfterTenFrames) {
    // Static because GameSys keeps a pointer to it; it is cleared on the next line since its
    // contents outlast the test.
    static LevelList list{};
    list = LevelList{};
    list.count = 2;
    list.setCount = 1;
    list.current = 0;
    list.names[0] = "Water1";
    list.names[1] = "Water2";
    list.sets[0] = {"Water", 0, 0, 2};
    GameSys.levelList = &list;
    Init(1, 0);
    Enter("Game Changes");
    Update(0);
    Pick(GameChangesCurrentMenu(), "Change Level", edmanUpdate);
    EXPECT_EQ(Labels(GameChangesCurrentMenu()), (std::vector<std::string>{"Water"}));
    // The set's row is marked as selected; the current level, 0, is one of the two levels in it.
    EXPECT_NE(GameChangesCurrentMenu()->first->flags & EDUI_ITEM_SELECTED, 0u);
    Update(0);
    Update(ZOPAD_CROSS);
    EXPECT_EQ(Labels(GameChangesCurrentMenu()), (std::vector<std::string>{"Water1", "Water2"}));
    Update(0);
    Update(ZOPAD_DOWN);
    Update(0);
    // Down has moved to the second row, "Water2", so the level chosen is index 1. The result is 0
    // because the editor closes but editing goes on.
    EXPECT_EQ(Update(ZOPAD_CROSS), 0);
    EXPECT_EQ(GameChangesCurrentMenu(), nullptr);
    EXPECT_EQ(edmanIsActive(), 0);
    EXPECT_EQ(GameSys.targetLevel, 1);
    // The choice just stores the target and starts a countdown. This is its value on the very
    // frame of the pick; the test does not run it down.
    EXPECT_EQ(GameSys.levelChangeCountdown, 10);
    GameSys.levelList = nullptr;
}

TEST_F(GameEditors, ResetLevelAndLevelCompletion) {
    static LevelList list{};
    list = LevelList{};
    list.count = 2;
    list.setCount = 1;
    list.names[0] = "Water1";
    list.names[1] = "Water2";
    // "Water1" keeps completion id 0 and does not appear in the completion list; "Water2", with id
    // 3, does.
    list.completeId[1] = 3;
    list.sets[0] = {"Water", 0, 0, 2};
    GameSys.levelList = &list;
    Init(1, 0);
    Enter("Game Changes");
    Update(0);
    Pick(GameChangesCurrentMenu(), "Profile", edmanUpdate);
    Pick(GameChangesCurrentMenu(), "Level Completion", edmanUpdate);
    Pick(GameChangesCurrentMenu(), "Water", edmanUpdate);
    EXPECT_EQ(Labels(GameChangesCurrentMenu()), (std::vector<std::string>{"(3) Water2"}));
    Update(0);
    Update(ZOPAD_CROSS);
    // The entry is indexed by the completion id, 3, and not by the level's index, 1.
    EXPECT_EQ(Unlock.completed[3], 1);
    // Three picks led down from the root: "Profile", "Level Completion", "Water". Three Triangles
    // undo them, each with a release before it. One more, at the root, would end the editor.
    for (int i = 0; i < 3; i++) { // back to the root
        Update(0);
        Update(ZOPAD_TRIANGLE);
    }
    ASSERT_NE(GameChangesCurrentMenu(), nullptr);
    ASSERT_STREQ(GameChangesCurrentMenu()->title, "Game Changes");
    Pick(GameChangesCurrentMenu(), "Reset", edmanUpdate);
    Pick(GameChangesCurrentMenu(), "Level", edmanUpdate);
    // Choosing "Level" sets the reset request and closes the whole menu tree in the same step.
    EXPECT_EQ(GameSys.softReset, 1);
    EXPECT_EQ(GameChangesCurrentMenu(), nullptr);
    GameSys.levelList = nullptr;
}

TEST_F(GameEditors, WeaponConfigEditsTheSelectedWeapon) {
    CharAttribs.attribs[0].Name = "Hero";
    // Just this one weapon slot is given a bullet name, and the menu lists a single row, "Hero 1":
    // the character's name followed by the weapon's index.
    CharAttribs.attribs[0].Weapons[1].BulletName = "Shot";
    // A reference into the live table, so the final check reads the value the menu changed.
    CharAttribWeapon &w = CharAttribs.attribs[0].Weapons[1];
    w.ShotsPerRound = 2;
    Init(1, 0);
    Enter("Game Changes");
    Update(0);
    Pick(GameChangesCurrentMenu(), "Weapon Config", edmanUpdate);
    EXPECT_EQ(Labels(GameChangesCurrentMenu()), (std::vector<std::string>{"Hero 1"}));
    Pick(GameChangesCurrentMenu(), "Hero 1", edmanUpdate);
    EXPECT_EQ(Labels(GameChangesCurrentMenu()),
              (std::vector<std::string>{"Heat", "Cool", "Delay", "Spread", "Magnify",
                                        "Shots Per Round"}));
    EduiMenu *m = GameChangesCurrentMenu();
    // Puts the cursor on "Shots Per Round" directly instead of stepping down to it. One R1 then
    // adds one, taking 2 to 3.
    m->current = m->last;
    Update(0);
    Update(ZOPAD_R1);
    EXPECT_EQ(w.ShotsPerRound, 3);
}

TEST_F(GameEditors, PickupUnlocksAndCutscenePreviewWithNothingToShow) {
    Init(1, 0);
    Enter("Game Changes");
    Update(0);
    Pick(GameChangesCurrentMenu(), "Profile", edmanUpdate);
    Pick(GameChangesCurrentMenu(), "Pickup Unlocks", edmanUpdate);
    EXPECT_STREQ(GameChangesCurrentMenu()->title, "UnlockId -1");
    // With no pickups to list, the menu still holds one filler row, so it is never opened empty
    // here.
    EXPECT_EQ(Labels(GameChangesCurrentMenu()), (std::vector<std::string>{"Just to stop crash."}));
    Update(0);
    Update(ZOPAD_TRIANGLE);
    Update(0);
    Update(ZOPAD_TRIANGLE);
    EduiMenu *root = GameChangesCurrentMenu();
    ASSERT_NE(root, nullptr);
    ASSERT_STREQ(root->title, "Game Changes");
    // With no cutscene manager running, the pick raises a message box in place of a preview menu.
    Pick(root, "Cutscene Preview", edmanUpdate);
    ASSERT_NE(eduiGetMessageBox(), nullptr);
    EXPECT_EQ(Labels(eduiGetMessageBox()),
              (std::vector<std::string>{"CutSceneManager Not Active"}));
    EXPECT_EQ(eduiGetMessageBox()->first->colours.text, 0x800000c0u);
}

TEST_F(GameEditors, TheFrameRunsTheEditorsWhileTheSwitchIsOn) {
    Init(1, 0);
    ZoPad *p0 = Frame(0);
    // The game's pad table points at the fixture's pad while the manager runs, and is set back to
    // null at the end because that pad dies with the fixture.
    GamePadRecords[0] = p0;
    EditorActive = 1;
    edmanUpdate(p0, 1.0f / 60);
    // Triangle on the options menu ends editing: the switch and pad 0's words clear.
    Frame(ZOPAD_TRIANGLE);
    EXPECT_EQ(edmanUpdate(p0, 1.0f / 60), 1);
    GamePadRecords[0] = nullptr;
}

} // namespace

namespace {

// The editor manager's menu drawn over the sample level, as the overlay
// draws it while the editor switch is on.
class EditorPicture : public zotest::FrameSystem {
  protected:
    // The constants are declared further down, but a constructor's initialisers see the complete
    // class, so they can be used here.
    EditorPicture() : FrameSystem(kW, kH, true) {}
    static constexpr int kW = 320, kH = 112;
    static constexpr int kFontBytes = 128 * 1024, kSceneBytes = 1 << 20;
    void SetUp() override {
        FrameSystem::SetUp();
        gametest::ResetGameState();
        ZoDisplayListsInit();
        fontBuffer_ = static_cast<uint8_t *>(ZO_MALLOC(kFontBytes));
        // The font set-up advances this copy of the pointer; fontBuffer_ keeps the start of the
        // block, which is what ZO_FREE needs.
        uint8_t *cursor = fontBuffer_;
        ZoQFntInitDefault(&cursor, fontBuffer_ + kFontBytes);
        GameDebugFont = ZoQFntDefault;
        sceneMemory_ = static_cast<uint8_t *>(ZO_MALLOC(kSceneBytes));
        std::memset(sceneMemory_, 0, kSceneBytes);
        // Again a copy that the read moves on, while sceneMemory_ keeps the base. The address is
        // held in 32 bits, so the block must lie in the low 4 GiB.
        uint32_t top = uint32_t(uintptr_t(sceneMemory_));
        const std::vector<uint8_t> file = zotools::SampleLevelScene();
        scene_ = ZoGScnReadFromMem(&top, top + kSceneBytes, file.data(), int32_t(file.size()));
        GameSys.genFlags = GenFlags;
        GameSys.genFlagCount = 114;
        UseBigBuffer();
    }
    void TearDown() override {
        gametest::ResetGameState();
        DropBigBuffer();
        // The scene is null if the read failed. It lives in sceneMemory_, so it is destroyed
        // before that block is freed, just as the font is shut down before its buffer goes.
        if (scene_)
            ZoGScnDestroy(scene_);
        ZO_FREE(sceneMemory_);
        ZoQFntShutdown();
        ZO_FREE(fontBuffer_);
        GameDebugFont = nullptr;
        ZoDisplayListsInit();
        FrameSystem::TearDown();
    }
    // The light editor entered from the list, Down pressed for each mode
    // step, and Cross (add) at two points. The markers are lines the view
    // draws, as in the game's frame.
    std::string LightEditorPicture(int mode) {
        // Takes the editor to the wanted mode, adds two items and returns one rendered frame as
        // BMP bytes. Mode 0 is lights, 1 fog and 2 burnout, reached by that many presses of Down.
        static RtlLightSet set;
        set = RtlLightSet{};
        for (RtlLight &l : set.lights)
            l.next = l.prev = -1;
        DebugSettings.debug = 1;
        GenFlags[GF_Editors] = 1;
        GameEditorsInit();
        rtlEditorSetLevel([] { return &set; }, nullptr);
        ZoPad pad{};
        pad.flags = ZOPAD_VALID;
        for (int i = ZOPAD_RAW_RIGHT_X; i <= ZOPAD_RAW_LEFT_Y; i++)
            pad.raw[i] = 128;
        auto update = [&pad](uint32_t held) {
            pad.pressed = held & ~pad.buttons;
            pad.buttons = held;
            edmanUpdate(&pad, 1.0f / 60);
        };
        update(0);
        EduiMenu *options = edmanGetOptionsMenu();
        for (EduiItem *i = options->first; i; i = i->next)
            if (i->label && std::strcmp(i->label, "Realtime Light Editor") == 0)
                options->current = i;
        update(ZOPAD_CROSS);
        update(0);
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
        EXPECT_EQ(edmanIsActive(), 1);
        for (int i = 0; i < mode; i++) {
            update(ZOPAD_DOWN);
            update(0);
        }
        EXPECT_EQ(rtlEditorMode(), mode);
        const float at[2][3] = {{-3, 0, 12}, {3, 1, 14}};
        constexpr int kAngleX = 3000, kAngleY = -12000; // looking down on both, the panel clear
        for (const float *p : at) {
            // The empty frame after moving the camera lets the editor catch up with the new
            // position before Cross adds an item there. The last frame releases Cross so that the
            // second point gets a press of its own.
            edcamSet(p, kAngleX, kAngleY);
            edcamSetDistance(-8);
            update(0);
            update(ZOPAD_CROSS);
            update(0);
        }
        if (mode == 0) {
            EXPECT_TRUE(set.lights[0].type != 0 && set.lights[1].type != 0);
        } else if (mode == 1) {
            EXPECT_TRUE(set.fog[0].type != 0 && set.fog[1].type != 0);
        }
        // One frame, the first to draw the font. The editor draws before the
        // view (its camera made current, the markers queued for the view's
        // lines) and again in the overlay, where its panel lands on top. The
        // font's scale is the one the editor list leaves.
        ZoQFntSetScale(nullptr, 0.9f, 0.9f);
        uint64_t draw = 0;
        // Read before ZoRndrFrameEnd, while it still describes the buffer this frame is drawn
        // into; FinishedPicture uses it to find the finished image.
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80402010, 1.0f);
        edmanDraw(0, 0);
        ZoGScnDraw(scene_);
        ZoRndrDebugLinesFlush();
        ZoRndrEndScene();
        ZoRndrBeginScene(-1, -2, 1);
        edmanDraw(0, 0);
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        rtlEditorSetLevel(nullptr, nullptr);
        const std::vector<uint32_t> px = FinishedPicture(draw);
        const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
        // Built from a pair of iterators, so the zero bytes inside the image do not cut the string
        // short.
        return std::string(bmp.begin(), bmp.end());
    }
    uint8_t *fontBuffer_ = nullptr;
    uint8_t *sceneMemory_ = nullptr;
    ZoGScn *scene_ = nullptr;
};

// The start-up sets the level editor's objects up, and each view of the
// 3D kind draws its subsystems, editing on or off.
TEST_F(GameEditors, TheLevelEditorsObjectsAreSetUpAndDrawnInEachView) {
    // With debug and editors both off, the object classes are still registered, so this set-up
    // does not depend on the switches.
    Init(0, 0);
    EXPECT_NE(FindClass(&TheEdRegistry, "Rigid"), nullptr);
    EXPECT_NE(FindClass(&TheEdRegistry, "SpecialObject"), nullptr);
    EXPECT_STREQ(MapClassName(&TheEdRegistry, "EdRigidBody"), "Rigid");
    EXPECT_EQ(TheEdSubSystems.head, &TheSpecialObjectManager);
    struct Counter : EdSubSystem {
        int renders = 0;
        void Render() override { renders++; }
    } counter;
    // The counter is a local object in a global list, so it has to be removed again before the
    // test returns.
    EdSubSystemAdd(&TheEdSubSystems, &counter);
    ViewRecord view{};
    for (int editing : {0, 1}) {
        EditorActive = editing;
        view.flags = VIEW_3D;
        DrawView(&view);
        // World flags with the 3D bit masked out: this view must not render the subsystems. Of the
        // four views drawn, the two 3D ones count, one per editing state, which makes 2.
        view.flags = VIEW_WORLD & ~VIEW_3D;
        DrawView(&view);
    }
    EXPECT_EQ(counter.renders, 2);
    EditorActive = 0;
    TheEdSubSystems.Remove(&counter);
}

TEST_F(EditorPicture, TheOptionsMenuOverTheSampleLevel) {
    ASSERT_NE(scene_, nullptr);
    DebugSettings.debug = 1;
    GenFlags[GF_Editors] = 1;
    GameEditorsInit();
    ZoPad pad{};
    pad.flags = ZOPAD_VALID;
    edmanUpdate(&pad, 1.0f / 60); // the cursor on the first editor
    uint64_t draw = 0;
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80402010, 1.0f);
    ZoCameraSet(camera_);
    ZoGScnDraw(scene_);
    ZoRndrEndScene();
    // A second scene in the same frame, so the menu is drawn over the finished level.
    ZoRndrBeginScene(-1, -2, 1);
    edmanDraw(0, 0);
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("editor_options.bmp", std::string(bmp.begin(), bmp.end()));
}

// The light editor over the sample level in each of its modes: two lights,
// fog zones or burnout zones added at two points, their rings, the
// selection and the cursor, and the text panel.
TEST_F(EditorPicture, TheLightEditorsMarkersOverTheSampleLevel) {
    EXPECT_GOLDEN("light_editor_markers.bmp", LightEditorPicture(0));
}
TEST_F(EditorPicture, TheFogModeOverTheSampleLevel) {
    EXPECT_GOLDEN("light_editor_fog.bmp", LightEditorPicture(1));
}
TEST_F(EditorPicture, TheBurnoutModeOverTheSampleLevel) {
    EXPECT_GOLDEN("light_editor_burnout.bmp", LightEditorPicture(2));
}

// An editor picked in "Editor Options" with Cross, then its own frames,
// its picture drawn over the sample level as the overlay draws it.
class EditorMenuPicture : public EditorPicture {
  protected:
    // Works out presses as GameEditors::Frame does, but leaves the valid flag alone; Enter has to
    // set it first.
    ZoPad *Pad(uint32_t held) {
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        return &pad_;
    }
    void Enter(const char *name) {
        DebugSettings.debug = 1;
        GenFlags[GF_Editors] = 1;
        GameEditorsInit();
        // Clears the pad before the flag and the stick centres are set, and forgets any button
        // held earlier.
        std::memset(static_cast<void *>(&pad_), 0, sizeof pad_);
        pad_.flags = ZOPAD_VALID;
        for (int i = ZOPAD_RAW_RIGHT_X; i <= ZOPAD_RAW_LEFT_Y; i++)
            pad_.raw[i] = 128;
        ZoCameraSet(camera_);
        edmanUpdate(Pad(0), 1.0f / 60);
        EduiMenu *m = edmanGetOptionsMenu();
        for (EduiItem *i = m->first; i; i = i->next)
            if (i->label && std::strcmp(i->label, name) == 0)
                m->current = i;
        ASSERT_STREQ(m->current->label, name);
        // Cross stays held on return, so a test needs a release frame before it uses Cross again.
        edmanUpdate(Pad(ZOPAD_CROSS), 1.0f / 60);
        ASSERT_EQ(edmanIsActive(), 1);
    }
    // A press and its release, so that two calls with the same button give two presses. Press(0)
    // is simply two idle frames.
    void Press(uint32_t button) {
        edmanUpdate(Pad(button), 1.0f / 60);
        edmanUpdate(Pad(0), 1.0f / 60);
    }
    std::vector<uint8_t> Picture() {
        uint64_t draw = 0;
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80402010, 1.0f);
        // Sets the sample camera again just before drawing, so the view of the level does not
        // depend on what an editor did to the camera.
        ZoCameraSet(camera_);
        ZoGScnDraw(scene_);
        ZoRndrEndScene();
        ZoRndrBeginScene(-1, -2, 1);
        edmanDraw(0, 0);
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        const std::vector<uint32_t> px = FinishedPicture(draw);
        return hw::EncodeBmp(kW, kH, px.data());
    }
    ZoPad pad_;
};

TEST_F(EditorMenuPicture, TheVfxEditorsMainMenu) {
    ASSERT_NE(scene_, nullptr);
    Enter("VFX Editor");
    // Releases the Cross from Enter and gives the editor its own first frames before its menu is
    // checked.
    Press(0);
    ASSERT_NE(VfxEd.mainMenu, nullptr);
    EXPECT_EQ(VfxEd.currentMenu, VfxEd.mainMenu);
    const std::vector<uint8_t> bmp = Picture();
    EXPECT_GOLDEN("vfx_editor_menu.bmp", std::string(bmp.begin(), bmp.end()));
}

// Editing "Shot": two keys at one time stacked, a hidden key and a key
// whose particle type is missing outlined, the second key selected.
TEST_F(EditorMenuPicture, TheVfxEditorsPanelWhileEditing) {
    ASSERT_NE(scene_, nullptr);
    constexpr int kPool = 2 * 1024 * 1024;
    uint8_t *pool = static_cast<uint8_t *>(ZO_MALLOC(kPool));
    uint32_t top = (uint32_t(uintptr_t(pool)) + 15) & ~15u;
    // Rounding moves top up by at most 15 bytes, so stopping 16 short of the full size keeps end
    // inside the block.
    const uint32_t end = top + kPool - 16;
    VFX_Init(&top, end, 4, 4096);
    // Waits add up, so the keys fall at 0, 0.2, 0.2, 0.5 and 0.8 seconds. The two with no wait
    // between them are the stacked pair.
    zotest::WriteHostFile("EDVFX.CFG", "Begin Shot\r\n Vfx \"Shot\" 0\r\n Wait 0.2\r\n"
                                       " Vfx \"Shot\" 0\r\n Vfx \"Shot\" 0\r\n Wait 0.3\r\n"
                                       " Flags 1\r\n Vfx \"Shot\" 0\r\n Wait 0.3\r\n"
                                       " Particle \"Nope\" 1 0\r\nEnd\r\n");
    // Loads after VFX_Init, from the same cursor, so the data goes behind what the system took. It
    // also comes before the editor is entered, so that "Shot" is there to choose.
    ASSERT_EQ(LoadVFXData("host0:EDVFX.CFG", &top, end, 1), 1);
    std::remove((zotest::HostRoot() + "/EDVFX.CFG").c_str());
    Enter("VFX Editor");
    Press(0);
    auto choose = [&](const char *label) {
        EduiMenu *m = eduiMenuDeepest(VfxEd.currentMenu);
        for (EduiItem *i = m->first; i; i = i->next)
            if (i->label && std::strcmp(i->label, label) == 0)
                m->current = i;
        ASSERT_STREQ(m->current->label, label);
        Press(ZOPAD_CROSS);
    };
    choose("Edit VFX");
    choose("Shot");
    ASSERT_EQ(VfxEd.editing, 1);
    // 0.2 is the time shared by keys 1 and 2; the check below expects key 1, the first of the
    // pair.
    VfxEd.time = 0.2f;
    Press(ZOPAD_CROSS);
    Press(ZOPAD_CROSS);
    EXPECT_EQ(VfxEd.selectedKey, 1);
    const std::vector<uint8_t> bmp = Picture();
    EXPECT_GOLDEN("vfx_editor_panel.bmp", std::string(bmp.begin(), bmp.end()));
    gametest::ResetGameState(); // the VFX system forgotten before its pool goes
    ZO_FREE(pool);
}

TEST_F(EditorMenuPicture, TheSoundEditorsMainMenu) {
    ASSERT_NE(scene_, nullptr);
    zotest::WriteHostFile("edaudio.cfg", "Audio 1.0\n"
                                         "Sample name \"beep\" fname \"sfx\\beep\" pitch 22050\n"
                                         "Sample name \"hum\" fname \"sfx\\hum\" loop\n");
    // Static, so the sample table stays valid after the test body returns.
    alignas(16) static char pool[1024];
    uint32_t top = uint32_t(uintptr_t(pool));
    Audio_LoadConfig(&top, top + sizeof pool, "host0:edaudio.cfg");
    std::remove((zotest::HostRoot() + "/edaudio.cfg").c_str());
    ASSERT_EQ(Audio_GetNumSfx(), 2);
    Enter("Sound Editor");
    // No release is needed after Enter, because Square is not the button still held.
    Press(ZOPAD_SQUARE); // the menu tree
    ASSERT_EQ(SfxEd_MenuOpen(), 1);
    const std::vector<uint8_t> bmp = Picture();
    EXPECT_GOLDEN("sound_editor_menu.bmp", std::string(bmp.begin(), bmp.end()));
}

} // namespace

namespace {

// The frame's update with scripted input on pad 0: Start with Select held
// turns the editor switch on, and Triangle on "Editor Options" turns it off
// again and clears pad 0's held and pressed words.
class EditorSwitch : public gametest::GamePadFrameTest {};

TEST_F(EditorSwitch, SelectStartOpensTheEditorsAndTriangleLeavesThem) {
    ASSERT_NE(pad_, nullptr);
    ASSERT_EQ(pad_->state, ZOPAD_READY);
    DebugSettings.debug = 1;
    GameEditorsInit();
    Hold(0);
    Hold(ZOPAD_SELECT);
    // Start goes down on a frame where Select is already held, which is the order the switch looks
    // for.
    Hold(ZOPAD_SELECT | ZOPAD_START);
    EXPECT_EQ(EditorActive, 1);
    Hold(0);
    // Letting go of both buttons leaves editing on; the switch is a toggle and does not follow the
    // buttons.
    EXPECT_EQ(EditorActive, 1);
    Hold(ZOPAD_TRIANGLE);
    EXPECT_EQ(EditorActive, 0);
    // Both words are zero although Triangle is still held in this frame, so the press that closed
    // the editors does not reach the game as well.
    EXPECT_EQ(pad_->buttons, 0u);
    EXPECT_EQ(pad_->pressed, 0u);
}

} // namespace
