// The particle positioner driven by pad frames over a Level list: placing
// with the render kind's priority, cycling the selection, the D-pad's
// limits, the info box's warnings, the card files and the switch ids.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/ptledit.h"
#include "gameapi/gamelib/ptledit_local.h"
#include "gameapi/gamelib/ptlfile.h"
#include "ptlfile.h"
#include "tests/common/fatal_trap.h"
#include "tests/common/qfnt_fixture.h"
#include "zomem.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zorndr2d.h"
#include "zotrig.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using zotools::PtlEmitterDesc;
using zotools::PtlTypeDesc;

// Indexes into ZoPad::raw for the D-pad's pressure values. The tests write 255 to hold a direction
// and 0 to let it go; these entries are separate from the button bits that Frame sets.
constexpr int kUp = ZOPAD_RAW_PRESSURE + 2, kDown = ZOPAD_RAW_PRESSURE + 3;

// Fixture that runs the editor descriptor as its host would: init and enter once, then one update
// per pad frame. Tests act through button presses and menu labels, then read the results from the
// Ptledit, Ptl and Debris state. A 1 MiB pool backs the debris system for the length of one test.
class Positioner : public zotest::Fonts {
  protected:
    void SetUp() override {
        Fonts::SetUp();
        ZoTrigInit();
        Clear();
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        // DebrisInitEx takes its memory as a 32-bit start and end, so the pool's address is
        // narrowed here and the end is the start plus kPool. The pool has to stay allocated until
        // TearDown has reset the framework.
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        DebrisInitEx(&top, top + kPool, nullptr, 0xFFFFFFFFu, "nothing", 32, 32, 64);
        std::memset(static_cast<void *>(&pad_), 0, sizeof pad_);
        // The sticks rest at 128 on a scale of 0 to 255. Left at the zero from the memset they
        // would read as pushed fully to one end, and the cursor could drift during idle frames.
        for (int i = ZOPAD_RAW_RIGHT_X; i <= ZOPAD_RAW_LEFT_Y; i++)
            pad_.raw[i] = 128;
        d_ = ptleditDescriptor(nullptr);
        d_->init();
        d_->enter();
    }
    // The order matters: the editor leaves while its data still exists, the framework state is
    // reset next, and the pool is freed after that, so no live state points into released memory.
    void TearDown() override {
        d_->exit();
        Clear();
        ZO_FREE(pool_);
        Fonts::TearDown();
    }
    static void Clear() { fwtest::ResetFramework(); }
    // Builds a particle file in memory, writes it to the host folder, reads it into the Level list
    // and starts its emitters, so each test goes through the real reader. A failed ASSERT here
    // returns from this helper but does not stop the calling test.
    void Level(const std::vector<PtlTypeDesc> &types, const std::vector<PtlEmitterDesc> &e) {
        const std::vector<uint8_t> b = zotools::WritePtlFile(types, true, e);
        zotest::WriteHostFile("LEVEL.PTL", std::string(b.begin(), b.end()));
        const int page = PtlReadFile("host0:LEVEL.PTL", PTL_LIST_LEVEL, nullptr);
        ASSERT_GE(page, 0);
        PtlStartList(page);
    }
    // Derives the newly pressed buttons from the previous frame's state. With Select held, a frame
    // of Select and R1 gives pressed = R1 alone; going back to Select gives pressed = 0. Raw
    // values are not touched, so a pressure set by a test lasts until the test changes it.
    int Frame(uint32_t held) {
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        return d_->update(&pad_, 1.0f / 60);
    }
    // The second, empty frame releases the button. Without it a repeated press of the same button
    // would have no new edge, and pressed would stay 0.
    void Press(uint32_t b) {
        Frame(b);
        Frame(0);
    }
    // The idle frame after the move lets the positioner run once with the cursor at its new place
    // before a test presses anything.
    void MoveCursor(float x, float y, float z) {
        const float p[3] = {x, y, z};
        edcamSetPosition(p);
        Frame(0);
    }
    // Puts the highlight straight on the item with this exact label in the deepest open menu, then
    // presses Cross, so tests do not depend on an item's position. Items without a label are
    // skipped. A missing label fails here, but the calling test carries on.
    void Choose(const char *label) {
        EduiMenu *m = eduiMenuDeepest(Ptledit.active);
        ASSERT_NE(m, nullptr);
        EduiItem *i = m->first;
        while (i && (!i->label || std::strcmp(i->label, label)))
            i = i->next;
        ASSERT_NE(i, nullptr) << label;
        m->current = i;
        Press(ZOPAD_CROSS);
    }
    // Gives null both when no menu is open and when no label matches, so callers can also use it
    // to check that an item is absent.
    EduiItem *Find(const char *label) {
        EduiMenu *m = eduiMenuDeepest(Ptledit.active);
        EduiItem *i = m ? m->first : nullptr;
        while (i && (!i->label || std::strcmp(i->label, label)))
            i = i->next;
        return i;
    }
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        EduiMenu *m = eduiMenuDeepest(Ptledit.active);
        for (EduiItem *i = m ? m->first : nullptr; i; i = i->next)
            out.push_back(i->label ? i->label : "");
        return out;
    }
    std::string Title() {
        EduiMenu *m = eduiMenuDeepest(Ptledit.active);
        return m && m->title ? m->title : "";
    }
    // A value item set as the pad would leave it, its owner told.
    void Set(const char *label, float v) {
        EduiItem *i = Find(label);
        ASSERT_NE(i, nullptr) << label;
        eduiItemSetFloatEx(i, v, 0, 1);
    }
    // Selects the emitter at the origin; its type.
    DebrisType *SelectAtOrigin() {
        // Places the cursor on the origin first, because Select takes the nearest emitter. The
        // result is null when no emitter is selected, which is why callers assert it before use.
        MoveCursor(0, 0, 0);
        Frame(ZOPAD_SELECT);
        Frame(0);
        const PtlEmitter *e = PtlGetEmitter(PtlSelectedEmitter());
        return e ? DebrisGetType(e->typeIndex) : nullptr;
    }
    // Opens a chain of menus from the Options menu.
    void Open(std::initializer_list<const char *> path) {
        // Square opens the Options menu, so the tree should be closed before this is called; tests
        // that call it twice press Triangle back out first. The last label in the path may be a
        // plain command or toggle instead of a submenu.
        Press(ZOPAD_SQUARE);
        for (const char *label : path)
            Choose(label);
    }
    // The Level list saved and read back alone: the type of that name.
    const DebrisType *Reload(const char *name) {
        // Clearing all pages between the write and the read means that what comes back can only
        // stem from the file. Type pointers taken earlier should be fetched again afterwards, and
        // tests that go on editing call PtlStartAllEmitters first. EXPECT is used because ASSERT
        // cannot appear in a function that returns a value.
        EXPECT_EQ(PtlWriteFile("host0:PTYPE.PTL", PTL_LIST_LEVEL), 1);
        PtlClearAllPages();
        const int page = PtlReadFile("host0:PTYPE.PTL", PTL_LIST_LEVEL, nullptr);
        std::remove((zotest::HostRoot() + "/PTYPE.PTL").c_str());
        EXPECT_GE(page, 0);
        return DebrisGetType(DebrisFindType(name));
    }
    static PtlTypeDesc Type(const char *name, int8_t kind = 0) {
        PtlTypeDesc t;
        t.name = name;
        t.renderKind = kind;
        return t;
    }
    static PtlEmitterDesc At(const char *type, float x) {
        PtlEmitterDesc e;
        e.type = type;
        e.pos[0] = x;
        return e;
    }
    static constexpr int kPool = 1024 * 1024;
    uint8_t *pool_ = nullptr;
    // Kept between frames: its buttons field is the previous state that Frame compares against.
    ZoPad pad_;
    EditorDescriptor *d_ = nullptr;
};

// The first Cross has no current type to place and must leave the count at 0. The second, after
// Pane is made current, places one emitter at the cursor and selects it.
TEST_F(Positioner, CrossPlacesWithTheRenderKindsPriority) {
    Level({Type("Pane", DEBRIS_KIND_GLASS), Type("Puff")}, {});
    MoveCursor(1, 2, 3);
    Press(ZOPAD_CROSS);
    EXPECT_EQ(PtlEmittersInUse(), 0); // no current type
    PtlSetCurrentType(DebrisFindType("Pane"));
    Press(ZOPAD_CROSS);
    ASSERT_EQ(PtlEmittersInUse(), 1);
    const PtlEmitter *e = PtlGetEmitter(PtlSelectedEmitter());
    ASSERT_NE(e, nullptr);
    // 20000 goes with the glass kind; the same number appears in
    // TypeMenusEditTheSelectedEmittersType when an existing emitter's type is turned into glass.
    EXPECT_EQ(e->basePriority, 20000);
    EXPECT_FLOAT_EQ(e->pos[2], 3.0f);
    // With no menu open, Triangle deletes the selected emitter instead of going back a menu.
    Press(ZOPAD_TRIANGLE);
    EXPECT_EQ(PtlEmittersInUse(), 0);
}

// From x = 50 the emitters lie 50, 40 and 30 away, so the one at 20 is taken first. Select stays
// held through the whole sequence, and the frames with Select alone release R1 and R2 so that each
// gives one fresh edge.
TEST_F(Positioner, SelectWithR1AndR2Cycles) {
    Level({Type("Puff")}, {At("Puff", 0), At("Puff", 10), At("Puff", 20)});
    MoveCursor(50, 0, 0);
    Frame(ZOPAD_SELECT); // the nearest at any distance
    const int first = PtlSelectedEmitter();
    ASSERT_GE(first, 0);
    EXPECT_FLOAT_EQ(PtlGetEmitter(first)->pos[0], 20.0f);
    Frame(ZOPAD_SELECT | ZOPAD_R1);
    Frame(ZOPAD_SELECT);
    EXPECT_NE(PtlSelectedEmitter(), first);
    Frame(ZOPAD_SELECT | ZOPAD_R2);
    Frame(ZOPAD_SELECT);
    // R2 undoes R1's step. The test fixes no direction for either button, just that one step each
    // way returns to the start.
    EXPECT_EQ(PtlSelectedEmitter(), first);
    Frame(0);
}

// Up is tried first from an angle of 0 and must not raise it. Down is then held long enough to hit
// the lower stop: -32768 is half a turn, as 65536 units make a full one.
TEST_F(Positioner, GravityRotateKeepsRotZAtZeroOrBelow) {
    Ptledit.dpadMode = PTLEDIT_ROTATE_GRAVITY;
    pad_.raw[kUp] = 255;
    for (int i = 0; i < 10; i++)
        Frame(0);
    EXPECT_EQ(Ptledit.angles.rotZ, 0);
    pad_.raw[kUp] = 0;
    pad_.raw[kDown] = 255;
    for (int i = 0; i < 200; i++)
        Frame(0);
    EXPECT_EQ(Ptledit.angles.rotZ, -32768);
}

// A hundred frames in each direction are enough to run into both stops, 0.05 and 2.0. Down is let
// go before Up is pressed, so the two do not act together.
TEST_F(Positioner, TheMultipleCopyBoxStaysWithinLimits) {
    Press(ZOPAD_SELECT | ZOPAD_CIRCLE);
    ASSERT_EQ(Ptledit.multipleCopy, 1);
    pad_.raw[kDown] = 255;
    for (int i = 0; i < 100; i++)
        Frame(0);
    EXPECT_FLOAT_EQ(Ptledit.boxHalf, 0.05f);
    pad_.raw[kDown] = 0;
    pad_.raw[kUp] = 255;
    for (int i = 0; i < 100; i++)
        Frame(0);
    EXPECT_FLOAT_EQ(Ptledit.boxHalf, 2.0f);
}

// The emitters at 0, 0.5 and 1.5 are spaced so that the starting box holds one and the grown box
// holds two, while the third stays outside.
TEST_F(Positioner, TheMultipleCopyCollectsFromTheBoxItShows) {
    Level({Type("Puff")}, {At("Puff", 0), At("Puff", 0.5f), At("Puff", 1.5f)});
    MoveCursor(0, 0, 0);
    Press(ZOPAD_SELECT | ZOPAD_CIRCLE);
    ASSERT_EQ(Ptledit.multipleCopy, 1);
    Press(ZOPAD_CIRCLE);
    EXPECT_EQ(PtlGroupCount(), 1); // the box of 0.2
    pad_.raw[kUp] = 255;
    for (int i = 0; i < 6; i++)
        Frame(0);
    // Released so that the box keeps its size through the presses and draws that follow.
    pad_.raw[kUp] = 0;
    ASSERT_GT(Ptledit.boxHalf, 0.5f);
    Press(ZOPAD_CIRCLE);
    // The emitter at 0 lies in the box both times but counts once, otherwise this would be 3.
    EXPECT_EQ(PtlGroupCount(), 2);
    d_->draw(0, 0);
    EXPECT_EQ(Ptledit.enclosed, 2);
    MoveCursor(10, 0, 0);
    Press(ZOPAD_CROSS);
    // Three emitters from the file plus two pasted copies.
    ASSERT_EQ(PtlEmittersInUse(), 5);
    ZoVec at;
    ASSERT_EQ(PtlGroupPastePosition(1, &at), 1);
    // The group keeps its spacing: the member collected at 0.5 lands at 10 + 0.5 when the cursor
    // is at 10.
    EXPECT_FLOAT_EQ(at.x, 10.5f);
}

TEST_F(Positioner, TheTitleAlternatesDuplicatesAndOrphans) {
    // Two emitters at the same place make one duplicate, and "Gone" names no type in the file, so
    // its emitter is an orphan.
    Level({Type("Puff")}, {At("Puff", 0), At("Puff", 0), At("Gone", 5)});
    uint32_t colour = 0;
    std::vector<std::string> seen(200);
    for (int f = 0; f < 200; f++) {
        // Titles are stored by phase and not by loop index, so the test does not depend on the
        // counter's value at the start. Two hundred updates in a row fill each phase once: 0 to
        // 100 show duplicates, 101 to 199 orphans.
        const uint32_t phase = DebrisFrameCounter() % 200;
        seen[phase] = ptleditTitle(&colour);
        DebrisUpdate(false);
    }
    EXPECT_EQ(seen[0], "WARNING: 1 Duplicate(s)");
    EXPECT_EQ(seen[100], "WARNING: 1 Duplicate(s)");
    EXPECT_EQ(seen[101], "WARNING: 1 Orphan(s)");
    EXPECT_EQ(seen[199], "WARNING: 1 Orphan(s)");
    EXPECT_EQ(colour, 0x80202080u);
}

TEST_F(Positioner, CardSaveAndLoadAll) {
    Level({Type("Puff")}, {At("Puff", 1)});
    // Starts on the Level list on purpose, so that the menu below has to switch to General before
    // the save.
    PtlSetCurrentList(PTL_LIST_LEVEL);
    Press(ZOPAD_SQUARE);
    ASSERT_NE(Ptledit.active, nullptr);
    Choose("Effect List...");
    Choose("General");
    Choose("Data Menu...");
    Choose("Mem Card...");
    Choose("Save General List");
    EduiMenu *box = eduiGetMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->first->label, "Saved OK");
    // Opens the saved file directly, past the editor's own loader, to check that it is on the card
    // and begins with the format version.
    edfileSetDevice(EDFILE_DEVICE_CARD);
    ASSERT_EQ(edfileOpen("VASTEK-00001Editor/general.ptl", 0), 1);
    EXPECT_EQ(edfileReadInt(), PTL_VERSION);
    edfileClose();
    // Dismisses the message box so that the next Choose reaches the menu again.
    Press(ZOPAD_TRIANGLE);
    Choose("Load All from Card");
    box = eduiGetMessageBox();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->first, nullptr);
    ASSERT_NE(box->first->next, nullptr);
    EXPECT_STREQ(box->first->label, "General List Loaded OK");
    // Only the General list was saved, so loading all reports the Char list as absent instead of
    // failing as a whole.
    EXPECT_STREQ(box->first->next->label, "No Char List Loaded");
    Press(ZOPAD_TRIANGLE);
    // Nothing was written to the clipboard in this test, so the merge has no source and must say
    // so.
    Choose("Merge Level Types from Clipboard");
    box = eduiGetMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->first->label, "Merge Failed");
}

TEST_F(Positioner, SwitchIdsStayInsideTheTable) {
    Level({Type("Puff")}, {At("Puff", 0)});
    MoveCursor(0, 0, 0);
    Frame(ZOPAD_SELECT);
    Frame(0);
    ASSERT_GE(PtlSelectedEmitter(), 0);
    Press(ZOPAD_SQUARE);
    Choose("Switch Menu...");
    EduiMenu *m = eduiMenuDeepest(Ptledit.active);
    EduiItem *id = m->first;
    while (id && (!id->label || std::strcmp(id->label, "Switch ID")))
        id = id->next;
    ASSERT_NE(id, nullptr);
    auto *n = static_cast<EduiNumberItem *>(id);
    // Number items keep a minimum and a range, not a maximum, so the upper limit is the sum of the
    // two.
    EXPECT_FLOAT_EQ(n->min + n->range, 127.0f);
    // 200 is well above the limit; the stored id must stay within the table however the value
    // arrives.
    eduiItemSetFloatEx(id, 200.0f, 0, 1);
    EXPECT_LE(PtlGetEmitter(PtlSelectedEmitter())->switchId, 127);
}

// Changing the generator converts the three start vectors, whose third component differs in scale
// between types 6 and 11: 4 becomes 2 going to 11, and 8 coming back. From 6 to 12 nothing
// changes. From 0 to 6 and from 8 to 0 the vectors are cleared, since their old values do not
// carry over.
TEST_F(Positioner, GenSortChangesHalveDoubleOrClear) {
    struct Case {
        int from, to;
        float third; // of each start vector after the change, from 4
        float first; // from 2
    } cases[] = {{6, 11, 2.0f, 2.0f},
                 {11, 6, 8.0f, 2.0f},
                 {6, 12, 4.0f, 2.0f},
                 {0, 6, 0.0f, 0.0f},
                 {8, 0, 0.0f, 0.0f}};
    for (const Case &c : cases) {
        DebrisType t;
        DebrisTypeBlank(&t);
        t.genSort = uint8_t(c.from);
        for (float *v : {t.randEmit, t.randStart, t.startVel})
            v[0] = 2.0f, v[2] = 4.0f;
        t.numGhosts = 3;
        ptleditChangeGenSort(&t, c.to);
        EXPECT_EQ(t.genSort, c.to);
        for (const float *v : {t.randEmit, t.randStart, t.startVel}) {
            EXPECT_FLOAT_EQ(v[2], c.third) << c.from << " to " << c.to;
            EXPECT_FLOAT_EQ(v[0], c.first) << c.from << " to " << c.to;
        }
        // Ghosts go with the vectors: a change that clears them also sets the count to 0, while a
        // conversion keeps the 3. An expected first component of 0 marks the clearing cases.
        EXPECT_EQ(t.numGhosts, c.first == 0.0f ? 0 : 3);
    }
}

// Equal limits would leave a range of zero, so the upper one is raised by 0.1 degrees. The key at
// full height then stores 90.1 * 182.04445 = 16402.2, cut to 16402, where 90 degrees alone would
// give 16384.
TEST_F(Positioner, EqualRotationsStoreAKeyAboveTheLower) {
    DebrisType t;
    DebrisTypeBlank(&t);
    EduiItem *g = eduiItemCreateGreyGradient(nullptr, nullptr, nullptr, "Rotation Envelope");
    ASSERT_NE(g, nullptr);
    eduiGradientInsertKey(g, 0.0f, 0.0f, 0.0f, 0.0f);
    eduiGradientInsertKey(g, 1.0f, 0.0f, 0.0f, 1.0f);
    ptleditStoreRotation(&t, g, 90.0f, 90.0f);
    EXPECT_FLOAT_EQ(t.rotationEnvelope[1].value, 16402.0f);
    EXPECT_FLOAT_EQ(t.maxRotation, 90.1f);
    // The item was created without a menu, so no menu will free it.
    eduiItemDestroy(nullptr, g);
}

// The limit grows by 1200 per unit until it meets the largest signed 16-bit value. At 100 the
// product would be 120000, so 32767 is returned.
TEST_F(Positioner, ParticlesPerSecondStopsAtTheFieldsLimit) {
    EXPECT_EQ(ptleditRateLimit(1), 1200);
    EXPECT_EQ(ptleditRateLimit(2), 2400);
    EXPECT_EQ(ptleditRateLimit(100), 32767);
}

TEST_F(Positioner, TypeMenusEditTheSelectedEmittersType) {
    Level({Type("Puff")}, {At("Puff", 0)});
    MoveCursor(0, 0, 0);
    Frame(ZOPAD_SELECT);
    Frame(0);
    const PtlEmitter *e = PtlGetEmitter(PtlSelectedEmitter());
    ASSERT_NE(e, nullptr);
    DebrisType *t = DebrisGetType(e->typeIndex);
    ASSERT_NE(t, nullptr);
    // Set below the cut-on radius entered next, so that raising cut-on to 12 has to pull cut-off
    // up from 10 with it.
    t->cutOffRad = 10.0f;
    Press(ZOPAD_SQUARE);
    Choose("Emitter Settings...");
    Choose("Repeat / Radii...");
    EduiMenu *m = eduiMenuDeepest(Ptledit.active);
    EduiItem *on = m->first;
    while (on && (!on->label || std::strcmp(on->label, "CutOn Rad")))
        on = on->next;
    ASSERT_NE(on, nullptr);
    eduiItemSetFloatEx(on, 12.0f, 0, 1);
    EXPECT_FLOAT_EQ(t->cutOffRad, 12.0f);
    // Two steps back, from the radii menu through Emitter Settings to Options, where the texture
    // entry is.
    Press(ZOPAD_TRIANGLE);
    Press(ZOPAD_TRIANGLE);
    Choose("Particle Texture...");
    Choose("Glass");
    EXPECT_EQ(Ptledit.active, nullptr); // the tree closed
    EXPECT_EQ(t->renderKind, DEBRIS_KIND_GLASS);
    EXPECT_EQ(t->drawFlag, 2);
    // The new kind's priority also reaches an emitter that was placed before the change.
    EXPECT_EQ(PtlGetEmitter(PtlSelectedEmitter())->basePriority, 20000);
}

// The order ignores case; a plain byte comparison would put "apple" after "Zest". The count in the
// title leaves out the "Add Effect" command, and the highlight starts on the current type.
TEST_F(Positioner, ParticleTypesListsByNameUnderAddEffect) {
    Level({Type("Zest"), Type("apple"), Type("Moss")}, {At("Moss", 0)});
    PtlSetCurrentList(PTL_LIST_LEVEL);
    PtlSetCurrentType(DebrisFindType("Moss"));
    Open({"Particle Type..."});
    EXPECT_EQ(Title(), "Particle Types (3)");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Add Effect", "apple", "Moss", "Zest"}));
    EduiMenu *m = eduiMenuDeepest(Ptledit.active);
    ASSERT_NE(m->current, nullptr);
    EXPECT_STREQ(m->current->label, "Moss");
    // The text colour tells types with emitters from those without: Moss has one in this list,
    // Zest has none.
    EXPECT_EQ(Find("Moss")->colours.text, 0x80000000u);
    EXPECT_EQ(Find("Zest")->colours.text, 0x80000050u);
    Choose("Add Effect");
    EXPECT_EQ(Ptledit.active, nullptr); // the tree is built afresh next time
    const DebrisType *t = DebrisGetType(PtlCurrentType());
    ASSERT_NE(t, nullptr);
    // Compares just the first three characters, so the test does not depend on the rest of the
    // generated name.
    EXPECT_EQ(std::string(t->name, 3), "New");
}

TEST_F(Positioner, TheDataMenuCutsAndQuickDeletesTypes) {
    Level({Type("Puff"), Type("Drip")}, {});
    PtlSetCurrentList(PTL_LIST_LEVEL);
    // The cut command names the current type and list in its label, so both have to be set before
    // the menu is built.
    PtlSetCurrentType(DebrisFindType("Puff"));
    Press(ZOPAD_SQUARE);
    Choose("Data Menu...");
    Choose("Clipboard...");
    Choose("Cut Puff from Level List");
    EXPECT_GT(PtlClipboardType(), 0);
    EXPECT_EQ(Title(), "Options"); // the Data Menu is built afresh
    Choose("Data Menu...");
    Choose("Quick Delete Types...");
    EXPECT_EQ(Find("Drip")->colours.text, 0x80000050u); // no emitter uses it
    Choose("Drip");
    // DebrisFindType answers zero or less for a name it does not find.
    EXPECT_LE(DebrisFindType("Drip"), 0);
}

TEST_F(Positioner, SizeKeysLieBetweenTheMinimumAndMaximum) {
    Level({Type("Puff")}, {At("Puff", 0)});
    MoveCursor(0, 0, 0);
    Frame(ZOPAD_SELECT);
    Frame(0);
    DebrisType *t = DebrisGetType(PtlGetEmitter(PtlSelectedEmitter())->typeIndex);
    ASSERT_NE(t, nullptr);
    Press(ZOPAD_SQUARE);
    Choose("Particle Size...");
    EduiMenu *m = eduiMenuDeepest(Ptledit.active);
    ASSERT_NE(m, nullptr);
    auto find = [m](const char *label) {
        EduiItem *i = m->first;
        while (i && (!i->label || std::strcmp(i->label, label)))
            i = i->next;
        return i;
    };
    EduiItem *width = find("Width Envelope");
    ASSERT_NE(width, nullptr);
    auto *g = static_cast<EduiGradientItem *>(width);
    // Removes the keys the menu filled in. The bound of 16 ends the loop even if a removal fails
    // to shorten the list.
    for (int k = 0; k < 16 && g->keys; k++)
        eduiGradientRemoveKey(width, g->keys);
    eduiGradientInsertKey(width, 0.0f, 0.0f, 0.0f, 0.5f);
    eduiGradientInsertKey(width, 1.0f, 0.0f, 0.0f, 1.0f);
    // The last argument is 0 here, where Set passes 1 to tell the owner, so ptleditStoreSizes is
    // called by hand once both limits are in place.
    eduiItemSetFloatEx(find("Min Size"), 10.0f, 0, 0);
    eduiItemSetFloatEx(find("Max Size"), 30.0f, 0, 0);
    ptleditStoreSizes();
    // Keys run from 0 at the minimum to 1 at the maximum: 10 + 0.5 * (30 - 10) = 20, and the full
    // key gives 30.
    EXPECT_FLOAT_EQ(t->widthEnvelope[0].value, 20.0f);
    EXPECT_FLOAT_EQ(t->widthEnvelope[1].value, 30.0f);
    EXPECT_FLOAT_EQ(t->minSize, 10.0f);
}

// Each case sets the generator directly and opens the menus afresh, because the entries offered
// depend on genSort at the time the menu is built. The tree is closed at the end of each round for
// the same reason.
TEST_F(Positioner, EmitterSettingsOfferTheMenusOfTheGenerator) {
    struct Case {
        int sort;
        std::vector<std::string> vectors; // the start-vector commands offered
        std::string startTitle;           // of the random start menu, "" none
        std::vector<std::string> variation;
    } cases[] = {
        {0,
         {"Random Start...", "Start Velocity..."},
         "Random Start",
         {"Rand Emit X", "Rand Emit Y", "Rand Emit Z"}},
        {6,
         {"Base Emit Vector..."},
         "Base Emit Vector",
         {"Rand Mag X", "Rand Rot Y", "Rand Rot Z"}},
        {7,
         {"Base Emit Vector...", "Emit Point Velocity..."},
         "Base Emit Vector",
         {"Rand Mag", "Step Rot Y", "Step Rot Z"}},
        {9, {"Random Start..."}, "Random Start", {"Rand Emit X", "Rand Emit Y", "Rand Emit Z"}},
        {3, {}, "", {}},
    };
    const std::vector<std::string> all = {"Random Start...", "Base Emit Vector...",
                                          "Start Velocity...", "Emit Point Velocity..."};
    Level({Type("Puff")}, {At("Puff", 0)});
    DebrisType *t = SelectAtOrigin();
    ASSERT_NE(t, nullptr);
    for (const Case &c : cases) {
        t->genSort = uint8_t(c.sort);
        Open({"Emitter Settings..."});
        std::vector<std::string> offered;
        // Keeps the labels that are start-vector commands, in menu order: the insert adds one copy
        // on a match and none otherwise.
        for (const std::string &l : Labels())
            for (const std::string &v : all)
                offered.insert(offered.end(), l == v ? 1 : 0, l);
        EXPECT_EQ(offered, c.vectors) << c.sort;
        Choose("Emitter Variation...");
        if (c.variation.empty()) {
            // Type 3 has no variation menu, so choosing the entry leaves Emitter Settings on top
            // and no Triangle is needed.
            EXPECT_EQ(Title(), "Emitter Settings"); // nothing to open
        } else {
            EXPECT_EQ(Labels(), c.variation) << c.sort;
            Press(ZOPAD_TRIANGLE);
        }
        if (!c.startTitle.empty()) {
            Choose(c.vectors[0].c_str());
            EXPECT_EQ(Title(), c.startTitle);
            EXPECT_EQ(Find("Ramp Time") != nullptr, c.sort == 6) << c.sort;
            Press(ZOPAD_TRIANGLE);
        }
        Press(ZOPAD_TRIANGLE);
        Press(ZOPAD_TRIANGLE);
        EXPECT_EQ(Ptledit.active, nullptr);
    }
}

TEST_F(Positioner, StartVectorsAreSavedInTheirUnits) {
    Level({Type("Puff")}, {At("Puff", 0)});
    DebrisType *t = SelectAtOrigin();
    ASSERT_NE(t, nullptr);
    Open({"Emitter Settings...", "Random Start..."});
    Set("Rand Start X", 1.5f);
    Press(ZOPAD_TRIANGLE);
    Choose("Start Velocity...");
    auto *vy = static_cast<EduiNumberItem *>(Find("Start Vel Y"));
    ASSERT_NE(vy, nullptr);
    EXPECT_FLOAT_EQ(vy->min, -5.0f);
    EXPECT_FLOAT_EQ(vy->min + vy->range, 5.0f);
    Set("Start Vel Y", -2.0f);
    Press(ZOPAD_TRIANGLE);
    Press(ZOPAD_TRIANGLE);
    // Set after Emitter Settings has been closed, so that reopening it builds the variation menu
    // with angles instead of distances.
    t->genSort = 6;
    Choose("Emitter Settings...");
    Choose("Emitter Variation...");
    Set("Rand Rot Y", 90.0f); // a quarter turn
    const DebrisType *r = Reload("Puff");
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->randStart[0], 1.5f);
    EXPECT_FLOAT_EQ(r->startVel[1], -2.0f);
    // Angles are stored with 65536 units to the turn, so 90 degrees reads back as 16384, while
    // positions and velocities keep the numbers entered.
    EXPECT_FLOAT_EQ(r->randEmit[1], 16384.0f);
}

// In type 11 the base angle and its variation share a quarter turn, 16384 units. A variation of 45
// degrees, 8192, holds a base of 12000 or -12000 to 8192 either way. A base of 80 degrees, 14563,
// leaves 1821 for the variation. A base of -60 leaves room for the 9000 already there. Type 6 has
// no such coupling.
TEST_F(Positioner, ImprovedRadialKeepsTheZAnglesCoupled) {
    struct Case {
        int sort;
        const char *menu, *item;
        float degrees;
        float other; // the coupled stored angle before
        float after;
    } cases[] = {
        {11, "Emitter Variation...", "Rand Rot Z", 45.0f, 12000.0f, 8192.0f},
        {11, "Emitter Variation...", "Rand Rot Z", 45.0f, -12000.0f, -8192.0f},
        {11, "Base Emit Vector...", "Base Rot Z", -60.0f, 9000.0f, 9000.0f},
        {11, "Base Emit Vector...", "Base Rot Z", 80.0f, 9000.0f, 1821.0f},
        {6, "Emitter Variation...", "Rand Rot Z", 45.0f, 12000.0f, 12000.0f},
    };
    Level({Type("Puff")}, {At("Puff", 0)});
    DebrisType *t = SelectAtOrigin();
    ASSERT_NE(t, nullptr);
    for (const Case &c : cases) {
        t->genSort = uint8_t(c.sort);
        // The item's first letter tells "Rand Rot Z" from "Base Rot Z" and so decides which of
        // randEmit and randStart is edited and which one is coupled.
        const bool variation = c.item[0] == 'R';
        float *other = variation ? t->randStart : t->randEmit;
        other[2] = c.other;
        Open({"Emitter Settings...", c.menu});
        Set(c.item, c.degrees);
        // The angle is cut to whole units when stored, so the expected value goes through int as
        // well: 80 * 182.04445 = 14563.6 becomes 14563.
        EXPECT_FLOAT_EQ((variation ? t->randEmit : t->randStart)[2],
                        float(int(c.degrees * 182.04445f)));
        EXPECT_FLOAT_EQ(other[2], c.after) << c.item << " " << c.degrees;
        for (int k = 0; k < 3; k++)
            Press(ZOPAD_TRIANGLE);
    }
}

// While the lock is on, a change to X or Z is copied to the other, both in the type and in the
// item shown. Y is independent throughout. Turning the lock on copies X to Z at once, here 4 over
// 3.
TEST_F(Positioner, TheRepeatBoxLocksXAndZ) {
    Level({Type("Puff")}, {At("Puff", 0)});
    DebrisType *t = SelectAtOrigin();
    ASSERT_NE(t, nullptr);
    Open({"Emitter Settings...", "Repeat / Radii...", "Repeat"});
    EXPECT_EQ(t->repeat, 1); // a toggle flips
    Choose("Repeat Box...");
    Set("Repeat Box X", 2.0f); // locked from the start
    EXPECT_FLOAT_EQ(t->repeatBox[2], 2.0f);
    EXPECT_FLOAT_EQ(static_cast<EduiNumberItem *>(Find("Repeat Box Z"))->value, 2.0f);
    Set("Repeat Box Z", 3.0f);
    EXPECT_FLOAT_EQ(t->repeatBox[0], 3.0f);
    Choose("XZ Lock"); // off
    Set("Repeat Box X", 4.0f);
    Set("Repeat Box Y", 0.5f);
    EXPECT_FLOAT_EQ(t->repeatBox[2], 3.0f);
    Choose("XZ Lock"); // on again: Z follows X
    EXPECT_FLOAT_EQ(t->repeatBox[2], 4.0f);
    const DebrisType *r = Reload("Puff");
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->repeatBox[0], 4.0f);
    EXPECT_FLOAT_EQ(r->repeatBox[1], 0.5f);
    EXPECT_FLOAT_EQ(r->repeatBox[2], 4.0f);
    EXPECT_EQ(r->repeat, 1);
}

TEST_F(Positioner, ColourAndAlphaGradientsStoreBytesAndValues) {
    Level({Type("Puff"), Type("Pane", DEBRIS_KIND_GLASS)}, {At("Puff", 0), At("Pane", 9)});
    DebrisType *t = SelectAtOrigin();
    ASSERT_NE(t, nullptr);
    // A marker: the colour gradient shares its keys with these alpha bytes and must not write over
    // them.
    t->colourKeys[0].a = 77;
    Open({"Particle Colour..."});
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Colour Grad", "Alpha Grad"}));
    EduiItem *c = Find("Colour Grad");
    auto *g = static_cast<EduiGradientItem *>(c);
    ASSERT_NE(g->keys, nullptr);
    EXPECT_NEAR(g->keys->value, 64.0f / 255.0f, 1e-5f); // grey 64 filled
    while (g->keys)
        eduiGradientRemoveKey(c, g->keys);
    eduiGradientAddKey(c, 0.0f, 1.0f, 0.5f, 0.0f);
    eduiGradientAddKey(c, 1.0f, 0.0f, 0.0f, 1.0f);
    // The keys were changed directly and not through the pad, so the item's callback is called by
    // hand to store them.
    g->callback(nullptr, c, 0);
    EduiItem *a = Find("Alpha Grad");
    auto *ga = static_cast<EduiGradientItem *>(a);
    while (ga->keys)
        eduiGradientRemoveKey(a, ga->keys);
    eduiGradientInsertKey(a, 0.0f, 0.0f, 0.0f, 0.5f);
    eduiGradientInsertKey(a, 1.0f, 0.0f, 0.0f, 1.0f);
    ga->callback(nullptr, a, 0);
    EXPECT_EQ(t->colourKeys[0].a, 77); // alpha bytes stay
    const DebrisType *r = Reload("Puff");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->colourKeys[0].r, 255);
    // Colours are stored as bytes, so 0.5 * 255 = 127.5 loses its fraction. Alpha keys are floats
    // and keep 127.5.
    EXPECT_EQ(r->colourKeys[0].g, 127); // truncated
    EXPECT_EQ(r->colourKeys[0].b, 0);
    EXPECT_EQ(r->colourKeys[1].b, 255);
    EXPECT_FLOAT_EQ(r->alphaKeys[0].value, 127.5f);
    EXPECT_FLOAT_EQ(r->alphaKeys[1].value, 255.0f);
    // Glass: the alpha gradient is the distortion's, with its two axes.
    Press(ZOPAD_TRIANGLE);
    Press(ZOPAD_TRIANGLE);
    ASSERT_EQ(Ptledit.active, nullptr);
    // Reload left the list freshly read with its emitters not started, so they are started before
    // the second half of the test.
    PtlStartAllEmitters();
    MoveCursor(9, 0, 0);
    Open({"Particle Colour..."});
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Colour Grad", "Distortion Grad",
                                                  "X-axis Distortion", "Y-axis Distortion"}));
    Set("Y-axis Distortion", 0.75f);
    EXPECT_FLOAT_EQ(Reload("Pane")->distortion[1], 0.75f);
}

TEST_F(Positioner, TextureSelectStoresTheCorners) {
    Level({Type("Puff"), Type("Pane", DEBRIS_KIND_GLASS)}, {At("Puff", 0), At("Pane", 9)});
    DebrisType *t = SelectAtOrigin();
    ASSERT_NE(t, nullptr);
    // A stored corner is 524288 plus 256 times the coordinate: 0.25 gives 64, 0.5 gives 128 and
    // 0.75 gives 192. The four entries run u0, v0, u1, v1, so x[1] of the item belongs to entry 2
    // and y[1] to entry 3.
    t->textureRect[0] = 524288.0f + 64.0f;  // u0 0.25
    t->textureRect[3] = 524288.0f + 128.0f; // v1 0.5
    Open({"Particle Texture...", "Texture Selector..."});
    EXPECT_EQ(Title(), "Texture Select");
    auto *v = static_cast<EduiVec2Item *>(Find("Texture Select"));
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->x[0], 0.25f);
    EXPECT_FLOAT_EQ(v->y[1], 0.5f);
    v->x[1] = 0.75f;
    Press(ZOPAD_CROSS); // the item takes the rectangle and the menu closes
    EXPECT_EQ(Title(), "Texture");
    EXPECT_FLOAT_EQ(t->textureRect[2], 524288.0f + 192.0f);
    Choose("Texture Selector..."); // the same menu again
    // The item pointer is unchanged after reopening, so the edited rectangle is still in it and v
    // can still be used.
    EXPECT_EQ(static_cast<EduiVec2Item *>(Find("Texture Select")), v);
    EXPECT_FLOAT_EQ(Reload("Puff")->textureRect[2], 524288.0f + 192.0f);
    Press(ZOPAD_TRIANGLE);
    Press(ZOPAD_TRIANGLE);
    Press(ZOPAD_TRIANGLE);
    EXPECT_EQ(Ptledit.active, nullptr);
    // Glass has no texture to choose.
    PtlStartAllEmitters();
    MoveCursor(9, 0, 0);
    Open({"Particle Texture..."});
    EduiItem *i = Find("Texture Selector...");
    ASSERT_NE(i, nullptr);
    // The entry stays in the menu but is disabled, so the layout does not differ between kinds.
    EXPECT_NE(i->flags & EDUI_ITEM_DISABLED, 0u);
}

TEST_F(Positioner, AttachedSoundsTellTheKeys) {
    const char cfg[] = "Audio 1.0\n"
                       "Sample name \"beep\" fname \"sfx\\beep\"\n"
                       "Sample name \"hum\" fname \"sfx\\hum\"\n";
    zotest::WriteHostFile("ptype.cfg", cfg);
    // Static because the audio tables are built inside it and TearDown runs after the test body
    // has returned; a local buffer would be gone by then.
    alignas(16) static char pool[2048];
    uint32_t top = uint32_t(uintptr_t(pool));
    Audio_LoadConfig(&top, top + sizeof pool, "host0:ptype.cfg");
    std::remove((zotest::HostRoot() + "/ptype.cfg").c_str());
    Level({Type("Puff")}, {At("Puff", 0)});
    DebrisType *t = SelectAtOrigin();
    ASSERT_NE(t, nullptr);
    const DebrisKey *k = DebrisGetKey(PtlGetEmitter(PtlSelectedEmitter())->key);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->hasSounds, 0);
    Open({"Attached Sounds...", "Sound 2..."});
    EXPECT_EQ(Title(), "Sound 2 Menu");
    Choose("Sound ID...");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"NONE", "beep", "hum"}));
    Choose("hum");
    EXPECT_EQ(Title(), "Sound 2 Menu");
    // The menus count sounds from 1 and the array from 0, so "Sound 2" is entry 1.
    EXPECT_EQ(t->sounds[1].sound, Audio_FindSfx("hum"));
    // The running key is updated along with the type, so the sound takes effect without a restart
    // of the emitter.
    EXPECT_EQ(k->hasSounds, 1);
    Choose("Sound Control...");
    Choose("Per Particle");
    EXPECT_EQ(t->sounds[1].control, 3);
    EXPECT_EQ(k->soundState[1], 1);
    // Slot 0 has no sound attached and keeps 9999, while the slot just set up is at 1.
    EXPECT_EQ(k->soundState[0], 9999);
    const DebrisType *r = Reload("Puff");
    ASSERT_NE(r, nullptr);
    // The file keeps the attached sounds in entry order, without the empty ones.
    EXPECT_EQ(r->sounds[0].sound, Audio_FindSfx("hum"));
    EXPECT_EQ(r->sounds[0].control, 3);
    EXPECT_EQ(r->sounds[1].sound, -1);
}

TEST_F(Positioner, CollisionSpheresAndTorusAreStoredAndDrawn) {
    Level({Type("Puff")}, {At("Puff", 0)});
    DebrisType *t = SelectAtOrigin();
    ASSERT_NE(t, nullptr);
    // Sizes chosen to give round collision values: keys of 0.5 and 1 map to 20 and 30 between
    // these limits, and the factor of 0.0001 turns those into 0.002 and 0.003.
    t->minSize = 10.0f, t->maxSize = 30.0f;
    t->widthEnvelope[1] = {1.0f, 20.0f};
    DebrisKey *key = DebrisGetKey(PtlGetEmitter(PtlSelectedEmitter())->key);
    ASSERT_NE(key, nullptr);
    key->trail[1].time = 0.0f; // left from an earlier use of the key
    Open({"Particle Damage...", "Collision Spheres..."});
    Set("Num Spheres", 2.0f);
    EXPECT_EQ(key->trail[1].time, -1.0f); // no sample yet: neither drawn nor hit
    EduiItem *g = Find("Collision Envelope");
    ASSERT_NE(g, nullptr);
    while (static_cast<EduiGradientItem *>(g)->keys)
        eduiGradientRemoveKey(g, static_cast<EduiGradientItem *>(g)->keys);
    eduiGradientInsertKey(g, 0.0f, 0.0f, 0.0f, 0.5f);
    eduiGradientInsertKey(g, 1.0f, 0.0f, 0.0f, 1.0f);
    static_cast<EduiGradientItem *>(g)->callback(nullptr, g, 0);
    EXPECT_NEAR(t->collisionEnvelope[0].value, 0.002f, 1e-7f);
    EXPECT_NEAR(t->collisionEnvelope[1].value, 0.003f, 1e-7f);
    Press(ZOPAD_TRIANGLE);
    Choose("Collision Torus...");
    Set("Torus Life", 1.25f);
    Set("Base Minor Radius", 0.5f);
    const DebrisType *r = Reload("Puff");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->numSpheres, 2);
    EXPECT_NEAR(r->collisionEnvelope[0].value, 0.002f, 1e-7f);
    EXPECT_FLOAT_EQ(r->torusLife, 1.25f);
    EXPECT_FLOAT_EQ(r->torusMinorRadius, 0.5f);
    // "Default Envelope" takes the width keys in collision units.
    Press(ZOPAD_TRIANGLE);
    Press(ZOPAD_TRIANGLE);
    Press(ZOPAD_TRIANGLE);
    ASSERT_EQ(Ptledit.active, nullptr);
    PtlStartAllEmitters();
    // The type is looked up again because Reload cleared the pages that the earlier pointer came
    // from.
    t = SelectAtOrigin();
    ASSERT_NE(t, nullptr);
    Open({"Particle Damage...", "Collision Spheres...", "Default Envelope"});
    EXPECT_EQ(Title(), "Particle Damage");
    EXPECT_FLOAT_EQ(t->collisionEnvelope[1].value, t->widthEnvelope[1].value * 0.0001f);
    Press(ZOPAD_TRIANGLE);
    Press(ZOPAD_TRIANGLE);
    // The selected key's sphere is drawn while it lives.
    DebrisKey *k = DebrisGetKey(PtlGetEmitter(PtlSelectedEmitter())->key);
    ASSERT_NE(k, nullptr);
    t->life = 4.0f;
    t->torusLife = 0.0f;
    // With a life of 4 the first sample, taken now, is alive. The second is dated 100 ahead and
    // counts as not yet taken, so one of the two spheres is drawn. A torus life of 0 keeps the
    // torus out of the line count.
    k->trail[0] = {{0, 0, 0}, {0, 0, 0}, DebrisClock(0)};
    k->trail[1] = {{0, 0, 0}, {0, 0, 0}, DebrisClock(0) + 100.0f}; // not yet sampled
    const int lines = ZoRndrDebugLineCount();
    Ptledit.dpadMode = PTLEDIT_REFLECT; // with the reflection plane
    d_->draw(0, 0);
    // The 70 lines are the whole output of this draw, sphere and reflection plane together, so a
    // change to either shape's detail changes this number.
    EXPECT_EQ(ZoRndrDebugLineCount(), lines + 70);
}

TEST_F(Positioner, TypeNamesKeepFifteenCharactersAndNeverEmpty) {
    Level({Type("Puff")}, {At("Puff", 0)});
    PtlSetCurrentList(PTL_LIST_LEVEL);
    PtlSetCurrentType(DebrisFindType("Puff"));
    Open({"Data Menu...", "Type Name..."});
    auto *text = static_cast<EduiTextItem *>(Find("Type Name"));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->text, "Puff");
    EXPECT_EQ(text->maxLength, 15);
    std::strcpy(text->text, "");
    text->callback(nullptr, text, 0);
    // The name is checked on leaving the menu. An empty one brings up the same message as a
    // duplicate and keeps the menu open; the next Triangle closes just the message.
    Press(ZOPAD_TRIANGLE); // no name: the menu stays
    EduiMenu *box = eduiGetMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->first->label, "Name Duplicate");
    Press(ZOPAD_TRIANGLE);
    EXPECT_EQ(Title(), "Type Name");
    // Seventeen characters; the type keeps the first fifteen, which drops the final "XY".
    std::strcpy(text->text, "SmokeAndMirrorsXY");
    text->callback(nullptr, text, 0);
    Press(ZOPAD_TRIANGLE);
    EXPECT_EQ(Title(), "Data Menu");
    EXPECT_NE(Reload("SmokeAndMirrors"), nullptr);
    EXPECT_EQ(std::string(DebrisGetType(DebrisFindType("SmokeAndMirrors"))->name),
              "SmokeAndMirrors");
}

TEST_F(Positioner, ScaleEffectAndTheCodeTypes) {
    Level({Type("Puff")}, {At("Puff", 0)});
    DebrisType *t = SelectAtOrigin();
    ASSERT_NE(t, nullptr);
    const float size = t->maxSize;
    Open({"Instance Settings...", "Scale Effect..."});
    Set("Scale Factor", 2.0f);
    Choose("Scale Effect");
    EXPECT_EQ(Title(), "Instance Settings");
    EXPECT_FLOAT_EQ(t->maxSize, 2 * size);
    // Reached through Ptledit and not by a menu path, so the fourth entry's callback is called
    // directly with its own menu and item.
    EduiMenu *codes = Ptledit.genCode;
    ASSERT_NE(codes, nullptr);
    EduiItem *splash = codes->first;
    for (int k = 0; k < 3 && splash; k++)
        splash = splash->next;
    ASSERT_NE(splash, nullptr);
    EXPECT_STREQ(splash->label, "Splash");
    static_cast<EduiCommandItem *>(splash)->callback(codes, splash, 0);
    EXPECT_EQ(t->genCode, 3);
    const DebrisKey *k = DebrisGetKey(PtlGetEmitter(PtlSelectedEmitter())->key);
    // The key holds its own handler for the velocity style, so storing the code in the type is not
    // enough; the selected key has to be given the new handler too.
    EXPECT_EQ(k->velStyle, DebrisVelStyleHandler(3));
    EXPECT_EQ(Reload("Puff")->genCode, 3);
}

TEST_F(Positioner, ANewGeneratorReachesTheSelectedKey) {
    Level({Type("Puff")}, {At("Puff", 0)});
    DebrisType *t = SelectAtOrigin();
    ASSERT_NE(t, nullptr);
    const int key = PtlGetEmitter(PtlSelectedEmitter())->key;
    // Ghosts set beforehand show that choosing a generator from the menu also goes through the
    // conversion that clears them.
    t->numGhosts = 2;
    Open({"GenSort Type...", "Spheroid"});
    EXPECT_EQ(Ptledit.active, nullptr);
    EXPECT_EQ(t->genSort, 8);
    EXPECT_EQ(t->numGhosts, 0);
    EXPECT_EQ(PtlGetEmitter(PtlSelectedEmitter())->key, key); // the same key runs on
    // The spawn handler is replaced in the running key, so the emitter keeps its key index and
    // changes generator without being started again.
    EXPECT_EQ(DebrisGetKey(key)->spawn, DebrisSpawnHandler(8));
}

// The end-of-frame hook clears the mark and each positioner update sets it again for the selected
// emitter, so the highlight ends by itself once the updates stop.
TEST_F(Positioner, TheSelectedKeyIsHighlightedForOneFrame) {
    Level({Type("Puff")}, {At("Puff", 0), At("Puff", 5)});
    ASSERT_NE(SelectAtOrigin(), nullptr);
    const PtlEmitter *e = PtlGetEmitter(PtlSelectedEmitter());
    EXPECT_EQ(DebrisGetKey(e->key)->highlighted, 1);
    DebrisFrameEndHook();
    EXPECT_EQ(DebrisGetKey(e->key)->highlighted, 0);
    Frame(0);
    EXPECT_EQ(DebrisGetKey(e->key)->highlighted, 1);
    // A key index of -1 stands for no key. There is nothing to expect afterwards; the call just
    // has to return.
    int none = -1;
    DebrisKeyHighlight(&none);
}

} // namespace
