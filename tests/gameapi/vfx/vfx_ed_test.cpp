// The VFX editor driven by pad frames over a small VFX.cfg: choosing and
// creating descriptions, the key kinds and their defaults, copy, paste and
// delete, the 32-key limit, renaming, keys at one time, scrubbing, moving
// and turning keys, the preview, the pickers, saving and the cut-scene check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/effects/objects/part.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gcutscn.h"
#include "gameapi/gamelib/ptlfile.h"
#include "gameapi/vfx/vfx_ed.h"
#include "gameapi/vfx/vfx_ed_local.h"
#include "gameapi/vfx/vfx_sys.h"
#include "parfile.h"
#include "ptlfile.h"
#include "gscsample.h"
#include "zogscn.h"
#include "gameapi/gamelib/edbits.h"
#include "qfnt_fixture.h"
#include "view_camera.h"
#include "zomem.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using zotools::VfxDesc;
using zotools::VfxKeyDesc;

// Targets for the two parameter hooks. Tests compare a key's ref.ptr with these addresses, so the
// variables must outlive every loaded description.
float gZed, gAlpha;
int ParamCount() {
    return 2;
}
// Index 0 yields Zed and any other index yields Alpha. The names are static because the caller is
// handed bare pointers into them. The order is deliberately not alphabetical, so a picker that
// sorted its entries would fail the parameter test.
void ParamGet(int i, char **name, float **value) {
    static char zed[] = "Zed", alpha[] = "Alpha";
    *name = i == 0 ? zed : alpha;
    *value = i == 0 ? &gZed : &gAlpha;
}

VfxKeyDesc Key(VfxKeyDesc::Kind kind, const char *name, float time) {
    VfxKeyDesc k;
    k.kind = kind;
    k.name = name;
    k.time = time;
    return k;
}

// A null menu gives an empty list and a null label an empty string, so a missing menu shows up as
// a failed comparison and not as a crash.
std::vector<std::string> Labels(const EduiMenu *m) {
    std::vector<std::string> l;
    for (const EduiItem *i = m ? m->first : nullptr; i; i = i->next)
        l.push_back(i->label ? i->label : "");
    return l;
}

// Fixture that runs the editor headless: SetUp builds the pools and hooks, Load fills them from a
// written VFX.CFG, and Frame feeds one pad state per update. The other helpers build on Frame and
// find their way by menu label, so a renamed menu item breaks the tests that choose it.
class VfxEditor : public zotest::Fonts {
  protected:
    void SetUp() override {
        Fonts::SetUp();
        camera_ = zotest::ViewCameraUp();
        fwtest::ResetFramework();
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        debris_ = static_cast<uint8_t *>(ZO_MALLOC(kDebris));
        // Rounds up to the next multiple of 16, for example 0x1009 to 0x1010. That loses at most
        // 15 bytes, so an end of kDebris - 16 past the rounded start stays inside the allocation.
        // The VFX pool below is cut the same way. Addresses are kept in 32 bits, so both blocks
        // must lie in the low 4 GB.
        uint32_t d = (uint32_t(uintptr_t(debris_)) + 15) & ~15u;
        DebrisInitEx(&d, d + kDebris - 16, nullptr, 0xFFFFFFFFu, "nothing", 32, 16, 64);
        top_ = (uint32_t(uintptr_t(pool_)) + 15) & ~15u;
        end_ = top_ + kPool - 16;
        VFX_Init(&top_, end_, 20, 4096);
        // The hooks must be in place before LoadVFXData runs: a Param key is stored by name in the
        // file and becomes a pointer to gZed or gAlpha through them.
        VFX_SetHook(VFX_HOOK_PARAM_COUNT, reinterpret_cast<VfxHookFn>(ParamCount));
        VFX_SetHook(VFX_HOOK_PARAM_GET, reinterpret_cast<VfxHookFn>(ParamGet));
        std::memset(static_cast<void *>(&pad_), 0, sizeof pad_);
        // 128 is a stick at rest. The zero left by the memset would read as a stick pushed fully
        // left and up, and would scrub the time line on every frame.
        for (int i = ZOPAD_RAW_RIGHT_X; i <= ZOPAD_RAW_LEFT_Y; i++)
            pad_.raw[i] = 128;
    }
    void TearDown() override {
        // Reset comes before the frees, because the VFX and debris systems were set up inside
        // these two blocks.
        fwtest::ResetFramework();
        ZO_FREE(pool_);
        ZO_FREE(debris_);
        // The error status is global and would otherwise carry over into the next test.
        ZoErrorStatus = 0;
        for (const char *n : {"VFX.CFG", "VFX.CFG.BAK"})
            std::remove((zotest::HostRoot() + "/" + n).c_str());
        zotest::ViewCameraDown(camera_);
        Fonts::TearDown();
    }
    // The three descriptions most tests use, in editor mode.
    void Load(int editor = 1) {
        // File order is Gamma 0, Alpha 1, beta 2, which differs from the sorted order the menus
        // show. Tests can therefore tell an index into the descriptions from a position in a list.
        // Alpha holds a VFX key at index 0 and a Param key at index 1.
        const std::vector<VfxDesc> descs = {
            {"Gamma", {Key(VfxKeyDesc::Param, "Zed", 0.5f)}},
            {"Alpha", {Key(VfxKeyDesc::Vfx, "Gamma", 0.0f), Key(VfxKeyDesc::Param, "Zed", 1.0f)}},
            {"beta", {}},
        };
        zotest::WriteHostFile("VFX.CFG", zotools::WriteVfxCfg(descs));
        // A failed ASSERT leaves only this helper, not the calling test, so a load error is
        // usually followed by further failures in the caller.
        ASSERT_EQ(LoadVFXData("host0:VFX.CFG", &top_, end_, editor), 1);
        VFXEd_Enter();
    }
    // Runs one editor update of 1/60 s with the given buttons held and the left stick at x, y (0
    // to 255, 128 at rest). The result is the editor's own: 1 on the frame its main menu closes.
    int Frame(uint32_t held, int x = 128, int y = 128) {
        // Newly pressed means held now but not in the last frame, so this must be worked out
        // before buttons is overwritten. With Cross already down, holding Cross and R1 reports
        // just R1 as pressed.
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        pad_.raw[ZOPAD_RAW_LEFT_X] = uint8_t(x);
        pad_.raw[ZOPAD_RAW_LEFT_Y] = uint8_t(y);
        return VFXEd_Update(&pad_, 1.0f / 60);
    }
    // The second, empty frame releases the button; without it a repeated press of the same button
    // would not count as new. The result is that of the press frame, so anything the release frame
    // returns is lost.
    int Press(uint32_t button) {
        const int r = Frame(button);
        Frame(0);
        return r;
    }
    // While a key menu is open over an edited VFX it takes the input, so its chain is followed in
    // place of the main menus.
    EduiMenu *Deepest() {
        return eduiMenuDeepest(VfxEd.editing && VfxEd.keyMenu ? VfxEd.keyMenu : VfxEd.currentMenu);
    }
    // Moves the menu's cursor straight to the first item with exactly this label and presses
    // Cross, so the tests do not depend on item positions. Matching is case-sensitive.
    void Choose(const char *label) {
        EduiMenu *m = Deepest();
        ASSERT_NE(m, nullptr) << label;
        EduiItem *i = m->first;
        while (i && std::strcmp(i->label ? i->label : "", label))
            i = i->next;
        ASSERT_NE(i, nullptr) << label << " in " << m->title;
        m->current = i;
        Press(ZOPAD_CROSS);
    }
    // Expects the editor to be at its main menu and leaves it editing the named VFX with no key
    // menu open. The idle frame matters when currentMenu is null, since an update is what brings
    // the main menu back.
    void Open(const char *name) {
        Frame(0);
        Choose("Edit VFX");
        Choose(name);
        ASSERT_EQ(VfxEd.editing, 1);
        ASSERT_STREQ(VfxEd.current->name, name);
    }
    // Square opens the key menu for the current selection, so selectedKey has to be set
    // beforehand. Some items close the menu and others leave it open; after the latter, tests
    // press Triangle before calling this again or use Choose directly.
    void KeyMenu(const char *label) {
        Press(ZOPAD_SQUARE);
        ASSERT_NE(VfxEd.keyMenu, nullptr);
        Choose(label);
    }
    // Gives the text of the message box, or an empty string when there is none. It is copied, so
    // it stays valid after the box closes.
    static std::string Message() {
        const EduiMenu *box = eduiGetMessageBox();
        return box && box->first ? box->first->label : "";
    }
    static constexpr int kPool = 2 * 1024 * 1024, kDebris = 1024 * 1024;
    uint8_t *pool_ = nullptr, *debris_ = nullptr;
    uint32_t top_ = 0, end_ = 0;
    ZoCamera *camera_ = nullptr;
    ZoPad pad_;
};

TEST_F(VfxEditor, SelectListsCreateFirstThenSortedAndCreatesNew1ToNew9) {
    Load();
    Frame(0);
    Choose("Edit VFX");
    // The sort ignores case: by character code "beta" would come after "Gamma".
    EXPECT_EQ(Labels(Deepest()),
              (std::vector<std::string>{"Create new VFX", "Alpha", "beta", "Gamma"}));
    Choose("Create new VFX");
    ASSERT_NE(VfxEd.current, nullptr);
    EXPECT_STREQ(VfxEd.current->name, "NEW1");
    EXPECT_EQ(VfxEd.editing, 1);
    EXPECT_EQ(Message(), "Created OK");
    Press(ZOPAD_TRIANGLE); // exit editing: the menus again
    EXPECT_EQ(VfxEd.editing, 0);
    EXPECT_EQ(VfxEd.current, nullptr);
    Press(ZOPAD_TRIANGLE); // the message box
    Choose("Create new VFX");
    EXPECT_STREQ(VfxEd.current->name, "NEW2");
    // The first Triangle leaves editing and the second closes the "Created OK" box, which puts the
    // select menu back in reach.
    Press(ZOPAD_TRIANGLE);
    Press(ZOPAD_TRIANGLE);
    // Uses up NEW3 to NEW9 directly, so the next create from the menu finds each of the nine names
    // taken.
    for (int n = 3; n <= 9; n++)
        ASSERT_NE(VFX_CreateDescription(("NEW" + std::to_string(n)).c_str()), nullptr);
    Choose("Create new VFX");
    EXPECT_EQ(VfxEd.current, nullptr);
    EXPECT_EQ(VfxEd.editing, 0);
    EXPECT_EQ(Message(), "Unable to create");
    // Three loaded and nine created: the refused attempt added nothing.
    EXPECT_EQ(VFX_GetCount(), 12);
}

TEST_F(VfxEditor, ClosingTheMainMenuFinishesAndEnteringAgainShowsIt) {
    Load();
    EXPECT_EQ(Frame(0), 0);
    // Frame and not Press, because the release frame of Press would already bring the menu back
    // and hide the null currentMenu checked next.
    EXPECT_EQ(Frame(ZOPAD_TRIANGLE), 1);
    EXPECT_EQ(VfxEd.currentMenu, nullptr);
    EXPECT_EQ(Frame(0), 0);
    EXPECT_EQ(VfxEd.currentMenu, VfxEd.mainMenu);
    EXPECT_EQ(Labels(VfxEd.mainMenu), (std::vector<std::string>{"Reload", "Save", "Edit VFX"}));
    Choose("Reload");
    EXPECT_EQ(Message(), "Reload no longer allowed");
}

TEST_F(VfxEditor, EachKeyKindGetsItsDefaults) {
    Load();
    Open("beta");
    const float duration = VfxEd.current->duration;
    VfxEd.time = 0.75f;
    // The row number is also the expected kind, so the rows must stay in the order of the VFXKEY_
    // values.
    struct Row {
        const char *label;
        float value, alphaOrPriority;
    } rows[8] = {{"Particle key", 1, 30000}, {"PART key", 1, 1},      {"SFX key", 1, 1},
                 {"VFX key", 1, 1},          {"Cutscene key", 30, 1}, {"Special Obj key", 1, 1},
                 {"Parameter key", 1, 1},    {"Callback key", 1, 1}};
    for (int kind = 0; kind < 8; kind++) {
        // The key menu has to be opened again in each round, since creating a key dismisses it.
        KeyMenu("Create new key");
        Choose(rows[kind].label);
        EXPECT_EQ(VfxEd.keyMenu, nullptr) << kind; // dismissed
        ASSERT_EQ(VfxEd.current->numKeys, kind + 1);
        EXPECT_EQ(VfxEd.selectedKey, kind);
        const VfxKey &k = VfxEd.current->keys[kind];
        EXPECT_EQ(k.kind, kind);
        EXPECT_EQ(k.ref.ptr, nullptr);
        EXPECT_EQ(k.time, 0.75f);
        EXPECT_EQ(k.value, rows[kind].value) << kind;
        // A Particle key is checked through its priority, the other seven kinds through alpha.
        if (kind == VFXKEY_PARTICLE)
            EXPECT_EQ(k.priority, 30000);
        else
            EXPECT_EQ(k.alpha, 1.0f) << kind;
        EXPECT_EQ(std::memcmp(&k.matrix, &ZoMtxIdentityConst, sizeof k.matrix), 0);
    }
    // All eight keys were placed at 0.75. Pasting behaves differently and raises the duration when
    // the key lies beyond it.
    EXPECT_EQ(VfxEd.current->duration, duration); // creation leaves it
}

TEST_F(VfxEditor, CopyPasteAndDelete) {
    Load();
    Open("Alpha");
    VfxDescription *d = VfxEd.current;
    const float duration = d->duration;
    // Placed past the end so that the paste has a duration to raise.
    VfxEd.time = duration + 2.0f;
    KeyMenu("Paste copied key"); // nothing copied: a zeroed Particle key
    ASSERT_EQ(d->numKeys, 3);
    EXPECT_EQ(VfxEd.selectedKey, 2);
    EXPECT_EQ(d->keys[2].kind, VFXKEY_PARTICLE);
    EXPECT_EQ(d->keys[2].value, 0.0f);
    EXPECT_EQ(d->keys[2].ref.ptr, nullptr);
    EXPECT_EQ(d->keys[2].time, duration + 2.0f);
    EXPECT_EQ(d->duration, duration + 2.0f); // pasting raises it
    // Index 1 is the Param key for Zed at time 1.0. The paste below must take the editor's time of
    // 0.25 and keep the reference.
    VfxEd.selectedKey = 1;
    KeyMenu("Copy selected key");
    EXPECT_EQ(VfxEd.keyMenu, nullptr);
    VfxEd.time = 0.25f;
    KeyMenu("Paste copied key");
    ASSERT_EQ(d->numKeys, 4);
    EXPECT_EQ(d->keys[3].kind, VFXKEY_PARAM);
    EXPECT_EQ(d->keys[3].ref.ptr, &gZed);
    EXPECT_EQ(d->keys[3].time, 0.25f);
    // Delete the second key: "No" keeps it, "Yes" moves the later ones down.
    VfxEd.selectedKey = 1;
    KeyMenu("Delete selected key");
    Choose("No");
    EXPECT_EQ(d->numKeys, 4);
    Press(ZOPAD_TRIANGLE); // out of the key menu
    EXPECT_EQ(VfxEd.keyMenu, nullptr);
    KeyMenu("Delete selected key");
    EXPECT_STREQ(Deepest()->title, "Are you sure?");
    Choose("Yes");
    ASSERT_EQ(d->numKeys, 3);
    EXPECT_EQ(VfxEd.selectedKey, -1);
    EXPECT_EQ(VfxEd.keyMenu, nullptr);
    // Before the delete the keys were VFX, Param at 1.0, Particle, Param at 0.25. Removing index 1
    // shifts the last two down, to indices 1 and 2, and leaves slot 3 free.
    EXPECT_EQ(d->keys[1].kind, VFXKEY_PARTICLE);
    EXPECT_EQ(d->keys[2].time, 0.25f);
    const VfxKey zero{};
    EXPECT_EQ(std::memcmp(&d->keys[3], &zero, sizeof zero), 0); // the freed slot cleared
    for (int i = 0; i < 3; i++) {
        // Deleting clears the selection to -1, so it must be set again for every call. After three
        // rounds nothing is left and the call returns 0.
        VfxEd.selectedKey = 0;
        EXPECT_EQ(VFXEd_DeleteKey(), 1);
    }
    EXPECT_EQ(d->numKeys, 0);
    EXPECT_EQ(VFXEd_DeleteKey(), 0);
}

// Covers two ways to run out of room: in editor mode a description grows to VFX_MAX_KEYS, while
// one loaded outside editor mode has no room beyond the keys it came with.
TEST_F(VfxEditor, KeysBeyondTheirRoomAreRefused) {
    for (int editor : {1, 0}) {
        SCOPED_TRACE(editor);
        if (!editor) {
            // Rebuilds the fixture in mid-test so that the second load starts from fresh pools.
            // The pair stays balanced, because the framework's own TearDown then matches this
            // SetUp.
            TearDown();
            SetUp();
        }
        Load(editor);
        Open("Alpha");
        VfxDescription *d = VfxEd.current;
        // Skipped for the load outside editor mode, where the very first added key must already be
        // refused.
        while (editor && d->numKeys < VFX_MAX_KEYS) {
            ASSERT_NE(VFX_AddKey(d), nullptr);
        }
        const int n = d->numKeys;
        // Unlike a successful create, a refusal leaves the key menu open, which is why the paste
        // below can be chosen without pressing Square again.
        KeyMenu("Create new key");
        Choose("SFX key");
        EXPECT_EQ(d->numKeys, n);
        EXPECT_EQ(Message(), "Unable to create");
        EXPECT_STREQ(Deepest()->title, "Message"); // under the still open key menu
        Press(ZOPAD_TRIANGLE);
        Choose("Paste copied key");
        EXPECT_EQ(d->numKeys, n);
        EXPECT_EQ(Message(), "Unable to create");
        // The same refusals seen without menus: both functions report 0.
        EXPECT_EQ(VFXEd_CreateKey(VFXKEY_SFX), 0);
        EXPECT_EQ(VFXEd_PasteKey(), 0);
    }
}

TEST_F(VfxEditor, RenameRefusesAnotherVfxsNameAndKeepsTheOldOnEmpty) {
    Load();
    Open("Alpha");
    Press(ZOPAD_SQUARE);
    // The rename field is the first item of the key menu. The label check that follows confirms
    // this before the fields of the text item are relied on.
    auto *rename = static_cast<EduiTextItem *>(VfxEd.keyMenu->first);
    ASSERT_STREQ(rename->label, "Rename ");
    EXPECT_STREQ(rename->text, "Alpha");
    EXPECT_EQ(rename->maxLength, 31);
    // Typed on the on-screen keyboard, which Triangle leaves.
    auto enter = [&](const char *text) {
        // Cross on the field opens the keyboard menu, which is then the deepest one. The text is
        // written straight into its buffer with the cursor at the end, as if typed, and Triangle
        // hands it back to the rename field.
        VfxEd.keyMenu->current = rename;
        Press(ZOPAD_CROSS);
        EduiMenu *keyboard = Deepest();
        ASSERT_STREQ(keyboard->title, "Enter Text");
        auto *typed = static_cast<EduiTextItem *>(keyboard->first);
        std::strcpy(typed->text, text);
        typed->cursor = int(std::strlen(text));
        Press(ZOPAD_TRIANGLE);
        ASSERT_NE(VfxEd.keyMenu, nullptr);
    };
    enter("");
    EXPECT_STREQ(VfxEd.current->name, "Alpha");
    EXPECT_STREQ(rename->text, "Alpha");
    // Clashes with "beta", since names are compared without regard to case. Both the VFX name and
    // the text shown in the field go back to the old value.
    enter("BETA");
    EXPECT_STREQ(VfxEd.current->name, "Alpha");
    EXPECT_STREQ(rename->text, "Alpha");
    EXPECT_EQ(Message(), "VFX of that name already exists");
    EXPECT_EQ(Deepest(), eduiGetMessageBox()); // under the key menu, shown
    Press(ZOPAD_TRIANGLE);
    enter("ALPHA"); // its own name in another case
    EXPECT_STREQ(VfxEd.current->name, "ALPHA");
    enter("Delta");
    EXPECT_STREQ(VfxEd.current->name, "Delta");
    // Saved and read again, every description is still there.
    ASSERT_EQ(VFX_SaveData("host0:VFX.CFG"), 1);
    // Drops the descriptions in memory, so everything checked from here on comes from the saved
    // file.
    fwtest::ResetFramework();
    // Starts again at the beginning of the pool, because top_ was handed by address to the earlier
    // init and load, which may have moved it.
    top_ = (uint32_t(uintptr_t(pool_)) + 15) & ~15u;
    // The parameter hooks are not set again here, as just the count and the names are checked
    // after this load.
    VFX_Init(&top_, end_, 20, 4096);
    ASSERT_EQ(LoadVFXData("host0:VFX.CFG", &top_, end_, 1), 1);
    EXPECT_EQ(VFX_GetCount(), 3);
    EXPECT_GE(VFX_FindByName("Delta"), 0);
    EXPECT_GE(VFX_FindByName("beta"), 0);
}

TEST_F(VfxEditor, KeysAtOneTimeCycleAndWrap) {
    Load();
    Open("beta");
    // Gives keys 0, 1 and 2 at 0.5 and key 3 at 1.0.
    for (float t : {0.5f, 0.5f, 0.5f, 1.0f}) {
        VfxEd.time = t;
        ASSERT_EQ(VFXEd_CreateKey(VFXKEY_SFX), 1);
    }
    // Creating keys selects them, so the selection is cleared to start the steps from nothing.
    VfxEd.selectedKey = -1;
    VfxEd.sameTimeIndex = -1;
    VfxEd.time = 0.6f;
    // Traced from time 0.6: Cross lands in the group at 0.5 on key 2, the next Cross wraps to 0,
    // Down goes to 1, Up to 0 and Up again wraps to 2. Right moves on to key 3 at 1.0, and Left
    // returns to the group at key 0.
    struct Step {
        uint32_t button;
        int selected;
    } steps[] = {{ZOPAD_CROSS, 2}, {ZOPAD_CROSS, 0}, {ZOPAD_DOWN, 1}, {ZOPAD_UP, 0},
                 {ZOPAD_UP, 2},    {ZOPAD_RIGHT, 3}, {ZOPAD_LEFT, 0}};
    for (const Step &s : steps) {
        Press(s.button);
        EXPECT_EQ(VfxEd.selectedKey, s.selected) << s.button;
    }
    // Selecting a key also moves the editor's time onto it.
    EXPECT_EQ(VfxEd.time, 0.5f);
}

TEST_F(VfxEditor, ScrubbingZoomingAndDraggingAKey) {
    Load();
    Open("Alpha");
    VfxDescription *d = VfxEd.current;
    // Opening a VFX shows a fifth more than its duration, which leaves room to place keys after
    // the end.
    const float len = d->duration * 1.2f;
    EXPECT_FLOAT_EQ(VfxEd.timelineLength, len);
    Frame(0, 255); // the stick right: 127 x 0.0001 of the time line a frame
    EXPECT_FLOAT_EQ(VfxEd.time, len * 127 * 0.0001f);
    // One frame fully left moves back by 128 steps against the 127 gained, so the time would go
    // below zero and is stopped there; the second frame checks that it stays.
    Frame(0, 0);
    Frame(0, 0);
    EXPECT_EQ(VfxEd.time, 0.0f);
    VfxEd.timelineLength = 1.0f;
    // With a time line of 1.0 a frame moves 0.0127, more than the 0.01 left before the limit of
    // duration + 5. The time line, now shorter than the time, grows to match it.
    VfxEd.time = d->duration + 4.99f;
    for (int i = 0; i < 3; i++)
        Frame(0, 255); // past the end: stopped there, the time line stretched
    EXPECT_FLOAT_EQ(VfxEd.time, d->duration + 5.0f);
    EXPECT_FLOAT_EQ(VfxEd.timelineLength, VfxEd.time);
    const float wide = VfxEd.timelineLength;
    Frame(ZOPAD_R1);
    EXPECT_FLOAT_EQ(VfxEd.timelineLength, wide * 1.01f);
    // The two zoom factors are not exact inverses: R1 then R2 leaves 0.9999 of the width.
    Frame(ZOPAD_R2);
    EXPECT_FLOAT_EQ(VfxEd.timelineLength, wide * 1.01f * 0.99f);
    // Holding Cross on a selected key drags it and raises the duration.
    VfxEd.time = 1.0f;
    // The time is exactly that of the Param key, so Cross selects it. The button is then released,
    // and the drag starts with a new press.
    Press(ZOPAD_CROSS);
    ASSERT_EQ(VfxEd.selectedKey, 1);
    Frame(ZOPAD_CROSS, 255);
    Frame(ZOPAD_CROSS, 255);
    EXPECT_GT(VfxEd.time, 1.0f);
    EXPECT_EQ(d->keys[1].time, VfxEd.time);
    // Dragging raises the duration but does not lower it below its 1.01. The time line is about 6
    // long here, so a single frame moves about 0.076, which already carries the key past 1.01.
    EXPECT_EQ(d->duration, std::fmax(VfxEd.time, 1.01f));
}

TEST_F(VfxEditor, MovingTurningAndScalingTheSelectedKey) {
    Load();
    Open("Alpha");
    VfxKey &k = VfxEd.current->keys[0];
    VfxEd.selectedKey = 0;
    Frame(ZOPAD_L2); // pressed this frame: still the time line
    EXPECT_EQ(VfxEd.padMode, 0);
    Frame(ZOPAD_L2, 255, 0); // the camera looks along +z: right is +x
    EXPECT_EQ(VfxEd.padMode, 1);
    // Stick offsets from 128 are scaled by 0.0005: x 255 gives +127, and y 0 gives +128 because
    // pushing up counts as positive.
    EXPECT_FLOAT_EQ(k.matrix.m[3][0], 127 * 0.0005f);
    EXPECT_FLOAT_EQ(k.matrix.m[3][1], 128 * 0.0005f);
    Frame(ZOPAD_L2 | ZOPAD_UP);
    EXPECT_FLOAT_EQ(k.matrix.m[0][0], 1.05f);
    EXPECT_FLOAT_EQ(k.matrix.m[3][0], 127 * 0.0005f); // scales keep the place
    // With L2 held, L1 and R1 together put the key back at the origin.
    Frame(ZOPAD_L2 | ZOPAD_L1 | ZOPAD_R1);
    EXPECT_EQ(k.matrix.m[3][0], 0.0f);
    EXPECT_EQ(k.matrix.m[3][1], 0.0f);
    // Releases everything so that L1 is a new press; as with L2, its mode is seen to be active on
    // the frame after.
    Frame(0);
    k.matrix.m[3][2] = 2.0f;
    Frame(ZOPAD_L1);
    Frame(ZOPAD_L1 | ZOPAD_LEFT); // a quarter turn about y
    EXPECT_EQ(VfxEd.padMode, 2);
    // The quarter turn moves the scale of 1.05 from the x to the z column of the first row. The
    // position in row 3 must not turn with it.
    EXPECT_NEAR(k.matrix.m[0][2], 1.05f, 1e-5f);
    EXPECT_NEAR(k.matrix.m[0][0], 0.0f, 1e-5f);
    EXPECT_EQ(k.matrix.m[3][2], 2.0f);
    // 1.049 is chosen to tell cutting from rounding: cutting to hundredths gives 1.04, rounding
    // would give 1.05.
    k.matrix.m[0][0] = 1.049f;
    k.matrix.m[0][2] = 0.0f;
    Frame(ZOPAD_L1 | ZOPAD_R1); // back to no turn, the scale cut to hundredths
    EXPECT_FLOAT_EQ(k.matrix.m[0][0], 1.04f);
    EXPECT_FLOAT_EQ(k.matrix.m[2][2], 1.04f);
    EXPECT_EQ(k.matrix.m[0][2], 0.0f);
    EXPECT_EQ(k.matrix.m[3][2], 2.0f);
}

TEST_F(VfxEditor, CirclePreviewsInFrontOfTheCameraAndLeaveStopsIt) {
    Load();
    Open("Alpha");
    Press(ZOPAD_CIRCLE);
    const int h = VfxEd.previewHandle;
    ASSERT_GE(h, 0);
    // VFX_IsPlaying answers -1 for this running preview and 0 once it has been stopped.
    EXPECT_EQ(VFX_IsPlaying(h), -1);
    VuMtx m;
    VFX_GetMatrix(h, &m);
    // The view looks along +z, so the preview's default distance appears directly as its z
    // position.
    EXPECT_FLOAT_EQ(m.m[3][2], 6.0f);
    EXPECT_EQ(VFX_IsEditing(), 1);
    Press(ZOPAD_SELECT);
    EXPECT_EQ(VFX_IsLevelHidden(), 1);
    Press(ZOPAD_TRIANGLE); // exit editing keeps the preview
    EXPECT_EQ(VFX_IsEditing(), 0);
    EXPECT_EQ(VFX_IsPlaying(h), -1);
    // Leaving the editor must undo what outlives an editing session: the preview and the hidden
    // level.
    VFXEd_Leave();
    EXPECT_EQ(VfxEd.previewHandle, -1);
    EXPECT_EQ(VFX_IsPlaying(h), 0);
    EXPECT_EQ(VFX_IsLevelHidden(), 0);
}

TEST_F(VfxEditor, PickersListTheirEntriesAndSetTheReference) {
    Load();
    Open("Alpha");
    VfxDescription *d = VfxEd.current;
    VfxEd.selectedKey = 1; // the Param key
    KeyMenu("Change parameter");
    EXPECT_EQ(Labels(Deepest()), (std::vector<std::string>{"Zed", "Alpha"})); // hook order
    Choose("Alpha");
    EXPECT_EQ(d->keys[1].ref.ptr, &gAlpha);
    EXPECT_STREQ(Deepest()->title, "Edit key"); // the key menu stays
    Press(ZOPAD_TRIANGLE);
    VfxEd.selectedKey = 0; // the VFX key
    KeyMenu("Change VFX");
    // Sorted like the select menu but without its create entry, and the VFX being edited is listed
    // too.
    EXPECT_EQ(Labels(Deepest()), (std::vector<std::string>{"Alpha", "beta", "Gamma"}));
    Choose("beta");
    // The reference is the description's index in load order, not the row in the sorted list,
    // which would be 1.
    EXPECT_EQ(d->keys[0].ref.index, 2);
    Press(ZOPAD_TRIANGLE);
    d->keys[0].kind = VFXKEY_PARTICLE; // no debris types: "none" sets 0
    d->keys[0].ref.index = 5;
    KeyMenu("Change particle");
    EXPECT_EQ(Labels(Deepest()), (std::vector<std::string>{"none"}));
    Choose("none");
    EXPECT_EQ(d->keys[0].ref.index, 0);
}

TEST_F(VfxEditor, SaveWritesVfxCfgAndItsBackupWhichLoadBack) {
    Load();
    Open("Alpha");
    VfxEd.time = 0.3f;
    KeyMenu("Create new key");
    Choose("Parameter key");
    KeyMenu("Change parameter");
    Choose("Alpha");
    Press(ZOPAD_TRIANGLE);
    VfxEd.selectedKey = 1;
    KeyMenu("Faceon this key");
    EXPECT_EQ(VfxEd.current->keys[1].flags, VFXKEYF_FACEON);
    // The three presses close the key menu, the editing session and the select menu in turn, which
    // leads back to the main menu where Save is.
    Press(ZOPAD_TRIANGLE);
    Press(ZOPAD_TRIANGLE); // exit editing
    Press(ZOPAD_TRIANGLE); // out of "Select VFX"
    // Read before saving, since the backup must match the file as it was.
    const std::string before = zotest::ReadHostFile("VFX.CFG");
    Choose("Save");
    Choose("Save VFX");
    EXPECT_EQ(Message(), "Saved OK");
    const std::string saved = zotest::ReadHostFile("VFX.CFG");
    EXPECT_EQ(zotest::ReadHostFile("VFX.CFG.BAK"), before);
    struct Copy {
        std::string name;
        std::vector<std::string> keys;
    };
    // Turns every description into text, with references given by name. Pointers and indices need
    // not survive a reload, and two decimals leave room for the rounding of a text file.
    auto describe = [] {
        std::vector<Copy> all;
        for (int i = 0; i < VFX_GetCount(); i++) {
            const VfxDescription *d = VFX_GetDescription(i);
            Copy c{d->name, {}};
            for (int j = 0; j < d->numKeys; j++) {
                const VfxKey &k = d->keys[j];
                const char *n = VFX_GetKeyRefName(&k);
                char line[128];
                std::snprintf(line, sizeof line, "%d %d %.2f %.2f %s", k.kind, k.flags,
                              double(k.time), double(k.value), n ? n : "-");
                c.keys.push_back(line);
            }
            all.push_back(c);
        }
        return all;
    };
    const std::vector<Copy> edited = describe();
    fwtest::ResetFramework();
    top_ = (uint32_t(uintptr_t(pool_)) + 15) & ~15u;
    VFX_Init(&top_, end_, 20, 4096);
    // The reset means the hooks must be installed again before the load, or the Param keys would
    // have no names to resolve against.
    VFX_SetHook(VFX_HOOK_PARAM_COUNT, reinterpret_cast<VfxHookFn>(ParamCount));
    VFX_SetHook(VFX_HOOK_PARAM_GET, reinterpret_cast<VfxHookFn>(ParamGet));
    ASSERT_EQ(LoadVFXData("host0:VFX.CFG", &top_, end_, 1), 1);
    const std::vector<Copy> loaded = describe();
    ASSERT_EQ(loaded.size(), edited.size());
    for (size_t i = 0; i < loaded.size(); i++) {
        EXPECT_EQ(loaded[i].name, edited[i].name);
        EXPECT_EQ(loaded[i].keys, edited[i].keys) << edited[i].name;
    }
    ASSERT_FALSE(saved.empty());
}

TEST_F(VfxEditor, TheCutsceneCheckReportsWhatTheInstanceHolds) {
    Load();
    // The door is drawn and fixed and must not be reported. The lamp has no flags and its entry is
    // empty, so it gets both the "not instanced" and the "not found" line.
    ZoGCutRigid rigids[2]{};
    char r0[] = "door", r1[] = "lamp", c0[] = "guard";
    rigids[0].name = r0;
    rigids[0].flags = ZOGCUTRIGID_DRAWN | ZOGCUTRIGID_FIXED;
    rigids[1].name = r1;
    ZoGCutRigidSys rigidSys{rigids, 2, 0};
    ZoGCutChar chars[1]{};
    int anim = 0;
    chars[0].name = c0;
    // The check needs just a non-null pointer to report a joint animation, so any address will do.
    chars[0].anim[0] = &anim;
    ZoGCutCharSys charSys{chars, 1, 0};
    ZoGCutSceneData data{};
    data.rigids = &rigidSys;
    data.chars = &charSys;
    ZoGCutRigidEntry rigidEntries[2]{};
    ZoGCutCharEntry charEntries[1]{};
    static ZoGCutSceneInst inst;
    inst = ZoGCutSceneInst{};
    std::strcpy(inst.name, "scene");
    inst.image = &data;
    // The first two cases stop at the state of the cut-scene, even though rigids and chars are
    // present. Suspended is reported ahead of playing when both flags are set.
    struct Case {
        uint32_t flags;
        bool rigid, chars;
        std::vector<std::string> lines;
    } cases[] = {
        {ZOGCUTF_SUSPENDED | ZOGCUTF_PLAYING, true, true, {"Cutscene disabled"}},
        {0, true, true, {"Cutscene not playing"}},
        {ZOGCUTF_PLAYING,
         true,
         true,
         {"Cutscene contains 2 rigids", "Cutscene rigid \"lamp\" not instanced",
          "Cutscene rigid \"lamp\" not found", "Cutscene contains 1 chars",
          "Cutscene char \"guard\" has joint anim",
          "Cutscene char \"guard\" not found. Change the cutscene name in the CFG"}},
        {ZOGCUTF_PLAYING, false, false, {"Cutscene contains no chars or rigids!"}},
    };
    for (const Case &c : cases) {
        inst.flags = c.flags;
        inst.rigid = c.rigid ? rigidEntries : nullptr;
        inst.chars = c.chars ? charEntries : nullptr;
        zotest::ConsoleCapture out;
        VFXEd_CheckCutscene(&inst);
        size_t at = out.text().find("Cutscene check: scene ------");
        ASSERT_NE(at, std::string::npos);
        // Each search starts where the last match was found, so the lines must appear in the
        // listed order. After a miss the position is npos and the remaining lines fail too.
        for (const std::string &line : c.lines) {
            at = out.text().find(line, at);
            EXPECT_NE(at, std::string::npos) << line;
        }
        // Starts one character after the last expected line, so that its own leading "Cutscene" is
        // not found again. Any further report would fail the test.
        EXPECT_EQ(out.text().find("Cutscene", out.text().find(c.lines.back()) + 1),
                  std::string::npos);
    }
}

TEST_F(VfxEditor, ScalingAParticleOffersSaveParticlesWhichWritesTheList) {
    std::vector<zotools::PtlTypeDesc> types = zotools::SampleEffectGeneralTypes();
    zotest::WriteHostFile(
        "VFXEDGEN.PTL",
        std::string(reinterpret_cast<const char *>(zotools::WritePtlFile(types, false).data()),
                    zotools::WritePtlFile(types, false).size()));
    ASSERT_GE(PtlReadFile("host0:VFXEDGEN.PTL", PTL_LIST_GENERAL, nullptr), 0);
    std::remove((zotest::HostRoot() + "/VFXEDGEN.PTL").c_str());
    // Type 1 is used throughout, so at least two types must have been loaded.
    ASSERT_GT(DebrisTypeCount(), 1);
    const DebrisType *t = DebrisGetType(1);
    ASSERT_NE(t, nullptr);
    // The name array may be full with no terminator, so the length is bounded by its size.
    const std::string typeName(t->name, strnlen(t->name, sizeof t->name));
    const float size = t->minSize;
    VfxKeyDesc k = Key(VfxKeyDesc::Particle, typeName.c_str(), 0.0f);
    zotest::WriteHostFile("VFX.CFG", zotools::WriteVfxCfg({{"Flash", {k}}}));
    ASSERT_EQ(LoadVFXData("host0:VFX.CFG", &top_, end_, 1), 1);
    VFXEd_Enter();
    Open("Flash");
    ASSERT_EQ(VfxEd.current->keys[0].ref.index, 1);
    VfxEd.selectedKey = 0;
    KeyMenu("Change particle");
    // Type 0 is left out of the list, although the file gives more than one type.
    EXPECT_EQ(Labels(Deepest()), (std::vector<std::string>{typeName}));
    Press(ZOPAD_TRIANGLE);
    EXPECT_STREQ(Deepest()->title, "Edit key");
    Choose("Scale particle");
    EduiMenu *scale = Deepest();
    ASSERT_STREQ(scale->title, "Scale Effect");
    EXPECT_EQ(scale->x, VfxEd.keyMenu->x + 10);
    EXPECT_EQ(scale->y, VfxEd.keyMenu->y + 40);
    EXPECT_EQ(Labels(scale), (std::vector<std::string>{"Scale Factor", "Scale Effect"}));
    eduiItemSetFloat(scale->first, 2.0f);
    EXPECT_EQ(VfxEd.scaleFactor, 2.0f);
    Choose("Scale Effect");
    // The scale is applied to the shared particle type and not to the key. That is why it has to
    // be saved with the particle list and not with VFX.CFG.
    EXPECT_EQ(DebrisGetType(1)->minSize, size * 2.0f);
    EXPECT_EQ(VfxEd.particlesChanged, 1);
    EXPECT_STREQ(Deepest()->title, "Edit key"); // the scale menu closed
    Press(ZOPAD_TRIANGLE);
    Press(ZOPAD_TRIANGLE); // exit editing
    Press(ZOPAD_TRIANGLE); // out of "Select VFX"
    Choose("Save");
    EXPECT_EQ(Labels(Deepest()), (std::vector<std::string>{"Save VFX", "Save Particles"}));
    // Directory, name and extension together form the file read back below.
    edSetDataPaths("host0:", "vfxedsave", "ptl", nullptr, nullptr, nullptr);
    PtlSetCurrentList(PTL_LIST_GENERAL);
    Choose("Save Particles");
    EXPECT_EQ(Message(), "Saved OK - Backup Failed"); // nothing to back up yet
    Press(ZOPAD_TRIANGLE);
    // The first save left a file behind, so this time the backup succeeds.
    Choose("Save Particles");
    EXPECT_EQ(Message(), "Saved OK");
    // The saved list reads back with the scaled type.
    fwtest::ResetFramework();
    // The reset calls for a new debris setup, made over the same block from its start. The scaled
    // size can then come only from the saved file.
    uint32_t d = (uint32_t(uintptr_t(debris_)) + 15) & ~15u;
    DebrisInitEx(&d, d + kDebris - 16, nullptr, 0xFFFFFFFFu, "nothing", 32, 16, 64);
    ASSERT_GE(PtlReadFile("host0:\\vfxedsave.ptl", PTL_LIST_GENERAL, nullptr), 0);
    EXPECT_EQ(DebrisGetType(1)->minSize, size * 2.0f);
    // The paths are global and would otherwise send another test's saves to this file.
    edSetDataPaths(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (const char *n : {"VFXEDSAVE.PTL", "VFXEDSAVE.PTL.BAK"})
        std::remove((zotest::HostRoot() + "/" + n).c_str());
}

TEST_F(VfxEditor, ThePreviewMenuPlacesAndSpinsThePreview) {
    Load();
    Open("Alpha");
    Press(ZOPAD_CIRCLE);
    KeyMenu("Adjust preview pos");
    EduiMenu *m = Deepest();
    ASSERT_STREQ(m->title, "Adjust preview pos");
    // Setting the value moves the running preview at once; no editor frame runs before the matrix
    // is read.
    eduiItemSetFloat(m->first, 20.0f);
    EXPECT_EQ(VfxEd.previewDistance, 20.0f);
    VuMtx at;
    VFX_GetMatrix(VfxEd.previewHandle, &at);
    EXPECT_FLOAT_EQ(at.m[3][2], 20.0f);
    Choose("Spin preview");
    EXPECT_EQ(VfxEd.spin, 1);
    EXPECT_TRUE(m->last->flags & EDUI_ITEM_SELECTED);
    // Read after Choose, whose own frames may already have turned the preview.
    const int angle = VfxEd.spinAngle;
    Frame(0);
    EXPECT_EQ(VfxEd.spinAngle, angle + 364); // one turn step a frame
    // The flags menu, which no item opens, flips the description's bits.
    VFXEd_OpenFlagsMenu(VfxEd.keyMenu);
    EXPECT_EQ(Labels(Deepest()), (std::vector<std::string>{"Face on", "Looping", "Test2"}));
    Choose("Looping");
    EXPECT_EQ(VfxEd.current->flags, VFXF_LOOPING);
}

TEST_F(VfxEditor, SpecialObjectsTakeAHandleEachUntilFifty) {
    constexpr int kSceneBytes = 1 << 20;
    uint8_t *memory = static_cast<uint8_t *>(ZO_MALLOC(kSceneBytes));
    std::memset(memory, 0, kSceneBytes);
    uint32_t top = uint32_t(uintptr_t(memory));
    const std::vector<uint8_t> file = zotools::GscSampleScene();
    ZoGScn *scene = ZoGScnReadFromMem(&top, top + kSceneBytes, file.data(), int32_t(file.size()));
    ASSERT_NE(scene, nullptr);
    Load();
    VFX_SetSpecialScene(scene);
    Open("beta");
    ASSERT_EQ(VFXEd_CreateKey(VFXKEY_SPECIAL), 1);
    KeyMenu("Change special obj");
    EduiMenu *picker = Deepest();
    ASSERT_STREQ(picker->title, "Pick Special Obj");
    ASSERT_NE(picker->first, nullptr);
    const std::vector<std::string> names = Labels(picker);
    // A scene without special objects would offer just "none", and the picks below would prove
    // nothing.
    ASSERT_NE(names, std::vector<std::string>{"none"});
    {
        VfxSystem *s = VFX_GetSystem();
        const int before = s->numSpecials;
        Choose(names[0].c_str());
        EXPECT_EQ(s->numSpecials, before + 1);
        // A pick takes the next free handle, so the key must point to the slot at the old count.
        EXPECT_EQ(VfxEd.current->keys[0].ref.ptr, &s->specials[before]);
        EXPECT_STREQ(Deepest()->title, "Edit key");
        Choose("Change special obj");
        // Marks the handle table as full without making all the picks. The refused pick must leave
        // the key on the handle it already had.
        s->numSpecials = VFX_MAX_SPECIALS;
        Choose(names[0].c_str());
        EXPECT_STREQ(Deepest()->title, "Pick Special Obj"); // nothing taken, still open
        EXPECT_EQ(VfxEd.current->keys[0].ref.ptr, &s->specials[before]);
    }
    // The VFX system still refers to the scene, so it is reset first. The scene is destroyed next
    // and its memory freed last, because the scene was built inside that block.
    fwtest::ResetFramework();
    ZoGScnDestroy(scene);
    ZO_FREE(memory);
}

} // namespace
