// The Sound Editor driven by pad frames over a small audio.cfg: walking the
// table, auditioning, editing and reverting, renaming, choosing files,
// reordering and inserting entries, the request table and saving.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/audio_edit.h"
#include "tests/common/fatal_trap.h"
#include "tests/common/qfnt_fixture.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// Each test presses buttons on a made-up pad, then reads the outcome from the audio library or
// from the editor's menus. The fixture loads a six-entry table, creates and enters the editor, and
// Frame hands it one pad state at a time. Press, Choose and Edit are built on Frame and act on
// whichever menu the previous step left open, so the order of calls within a test matters. Sound
// output and sample set-up end in stubs that record their calls in variables shared by the tests,
// which SetUp clears.
std::vector<int> played; // sample numbers handed to the engine
int initExCalls;

void P2(int s, int, int, int, int, float, float, float) {
    played.push_back(s);
}
void P2Pri(int s, int, int, int, int, int, float, float, float) {
    played.push_back(s);
}
void P3Looped(const VuVec *, int s, int, int, int, int, float, float, float) {
    played.push_back(s);
}
void InitEx(ZoSoundSample *) {
    initExCalls++;
}

// Value-initialised first, so every engine call not set here is a null pointer. The editor tests
// get by with the 2D and looped plays and initEx.
AudioEngine MakeEngine() {
    AudioEngine e{};
    e.play2D = P2;
    e.play2DPri = P2Pri;
    e.play3DLooped = P3Looped;
    e.initEx = InitEx;
    return e;
}
const AudioEngine kEngine = MakeEngine();

// The tests address entries by number: 0 beep, 1 the comment line, 2 hum, 3 g, 4 g1, 5 g2. The
// comment takes a number like any sound, hence the six entries SetUp expects. The Group line makes
// group 0, whose member 0 is the leader g, followed by g1 and g2. An entry without a pitch reads
// back as 22050.
const char kCfg[] = "Audio 1.0\n"
                    "Sample name \"beep\" fname \"sfx\\beep\" pitch 22050\n"
                    "Sample comment name \"-- weapons --\"\n"
                    "Sample name \"hum\" fname \"sfx\\hum\" loop\n"
                    "Sample name \"g\" fname \"sfx\\g0\" global\n"
                    "Sample name \"g1\" fname \"sfx\\g1\" fcat 3 near 5 far 50\n"
                    "Sample name \"g2\" fname \"sfx\\g2\" fcat 3\n"
                    "Group \"g\" \"g1\" \"g2\"\n";

class SoundEditor : public zotest::Fonts {
  protected:
    // The order counts: the reset comes before the engine is set, the engine is set before the
    // load because loading already calls initEx, and the table is filled before the editor is
    // created on top of it.
    void SetUp() override {
        Fonts::SetUp();
        fwtest::ResetFramework();
        played.clear();
        initExCalls = 0;
        Audio_SetEngine(&kEngine);
        zotest::WriteHostFile("audio.cfg", kCfg);
        // The loader takes 32-bit addresses: top_ is the start of the free space, which the load
        // moves up past what it uses, and the end of pool_ is the limit.
        top_ = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        Audio_LoadConfig(&top_, top_ + sizeof pool_, "host0:audio.cfg");
        ASSERT_EQ(Audio_GetNumSfx(), 6);
        std::memset(static_cast<void *>(&pad_), 0, sizeof pad_);
        // 128 is the middle of a stick's 0 to 255 range. Left at the zero from memset, the sticks
        // would read as pushed fully to one side.
        for (int i = ZOPAD_RAW_RIGHT_X; i <= ZOPAD_RAW_LEFT_Y; i++)
            pad_.raw[i] = 128;
        SfxEd_Create();
        SfxEd_Enter();
    }
    void TearDown() override {
        fwtest::ResetFramework(); // frees the editor's menus
        Fonts::TearDown();
    }
    // Runs one editor frame of 1/60 second with exactly the buttons in `held` down, and passes on
    // the editor's result, which is 1 when it wants to be left.
    int Frame(uint32_t held) {
        // Needs the previous frame's buttons, so it comes before they are overwritten. Holding
        // Circle for two frames gives pressed = Circle, then pressed = 0.
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        return SfxEd_Update(&pad_, 1.0f / 60);
    }
    // The empty second frame releases the button; without it a second Press of the same button
    // would count as holding and not as a new press.
    void Press(uint32_t button) {
        Frame(button);
        Frame(0);
    }
    // Makes the item labelled `label` of the deepest open menu current and
    // chooses it with Cross.
    void Choose(const char *label) {
        // The search covers only the deepest open menu, so the caller must have opened the right
        // one first. A failed ASSERT returns from this helper, not from the test that called it.
        EduiMenu *m = eduiMenuDeepest(SfxEd_Menu("Edit sound"));
        ASSERT_NE(m, nullptr);
        EduiItem *i = m->first;
        // Labels must match in full here, unlike in Item; an item without a label compares as an
        // empty string. Among equal labels the first in the list wins.
        while (i && std::strcmp(i->label ? i->label : "", label))
            i = i->next;
        ASSERT_NE(i, nullptr) << label << " in " << m->title;
        m->current = i;
        Press(ZOPAD_CROSS);
    }
    // Opens the tree and "Edit SFX" for entry.
    void Edit(const char *name) {
        // Square opens the tree, "Edit SFX..." opens the "SFX" list, and the entry's own item
        // opens "Edit SFX". Triangle later goes back through these one level at a time.
        Press(ZOPAD_SQUARE);
        Choose("Edit SFX...");
        Choose(name);
        ASSERT_EQ(eduiMenuDeepest(SfxEd_Menu("Edit sound")), SfxEd_Menu("Edit SFX"));
    }
    // Compares only the start of the label, so text after the given words does not matter. Finds
    // items in a menu whether or not it is the deepest open one, and returns null when none
    // matches.
    EduiItem *Item(const char *menu, const char *label) {
        for (EduiItem *i = SfxEd_Menu(menu)->first; i; i = i->next)
            if (i->label && !std::strncmp(i->label, label, std::strlen(label)))
                return i;
        return nullptr;
    }
    static std::vector<std::string> SfxLabels() {
        std::vector<std::string> l;
        // Starts at the second item because the first is not a table entry; that way index i of
        // the result is entry i.
        for (EduiItem *i = SfxEd_Menu("SFX")->first->next; i; i = i->next)
            l.push_back(i->label);
        return l;
    }
    alignas(16) char pool_[1024];
    uint32_t top_{};
    ZoPad pad_;
};

TEST_F(SoundEditor, WalksPastCommentsAndLeavesOnStartAlone) {
    EXPECT_EQ(SfxEd_Selected(), 0);
    Press(ZOPAD_LEFT); // nothing before the first entry
    EXPECT_EQ(SfxEd_Selected(), 0);
    Press(ZOPAD_RIGHT); // the comment is passed over
    EXPECT_EQ(SfxEd_Selected(), 2);
    Press(ZOPAD_LEFT);
    EXPECT_EQ(SfxEd_Selected(), 0);
    // Start together with Select does not leave. The empty frame that follows is needed so that
    // Start on its own is a new press.
    EXPECT_EQ(Frame(ZOPAD_START | ZOPAD_SELECT), 0);
    Frame(0);
    EXPECT_EQ(Frame(ZOPAD_START), 1);
}

// Three frames with Circle held give one play for "beep", which acts on the press, and three for
// "hum", which is played again in each frame.
TEST_F(SoundEditor, LoopedEntriesPlayWhileHeldOthersOncePerPress) {
    for (int i = 0; i < 3; i++)
        Frame(ZOPAD_CIRCLE);
    EXPECT_EQ(played.size(), 1u);
    Frame(0);
    Press(ZOPAD_RIGHT); // "hum", looped
    played.clear();
    for (int i = 0; i < 3; i++)
        Frame(ZOPAD_CIRCLE);
    EXPECT_EQ(played.size(), 3u);
}

TEST_F(SoundEditor, EditsApplyLiveAndRevertOnlyFileEntries) {
    Edit("hum");
    EXPECT_EQ(SfxEd_Selected(), 2);
    Choose("Set pitch...");
    Choose("44100");
    EXPECT_EQ(Audio_GetSfx(2)->pitch, 44100);
    // Sets the slider's value directly rather than through the pad; the entry must follow at once,
    // without the menu being closed.
    eduiItemSetFloat(Item("Set pitch...", "Randomness"), 0.5f);
    EXPECT_FLOAT_EQ(Audio_GetSfx(2)->pitchRnd, 0.5f);
    Press(ZOPAD_TRIANGLE); // back to "Edit SFX"
    // "hum" is loaded with loop, so choosing the item switches it off. This and the two pitch
    // changes are what the revert must undo, along with the modified mark.
    Choose("Set loop");
    EXPECT_FALSE(Audio_GetSfx(2)->flags & AUDIO_LOOP);
    EXPECT_TRUE(Audio_GetSfx(2)->flags & AUDIO_MODIFIED);
    Choose("Revert to loaded/created");
    Frame(0);
    const AudioSample *e = Audio_GetSfx(2);
    EXPECT_EQ(e->pitch, 22050);
    EXPECT_FLOAT_EQ(e->pitchRnd, 0.0f);
    EXPECT_TRUE(e->flags & AUDIO_LOOP);
    EXPECT_FALSE(e->flags & AUDIO_MODIFIED);

    // An entry the editor made has nothing to go back to, even after a save.
    Press(ZOPAD_TRIANGLE);
    Choose("Add SFX...");
    ASSERT_EQ(Audio_GetNumSfx(), 7);
    // The new entry goes to the end of the table and is named after the number of entries before
    // it: six, so "Sample006".
    EXPECT_EQ(Audio_FindSfx("Sample006"), 6);
    Choose("Sample006");
    Choose("Set pitch...");
    Choose("44100");
    Press(ZOPAD_TRIANGLE);
    Choose("Revert to loaded/created");
    EXPECT_EQ(Audio_GetSfx(6)->pitch, 44100);
}

TEST_F(SoundEditor, RenamingAcrossBucketsFindsTheNewNameOnly) {
    Edit("beep");
    auto *name = static_cast<EduiTextItem *>(Item("Edit SFX", "Change name"));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->text, "beep");
    std::strcpy(name->text, "chirp");
    // Calls the item's callback as if the text in its buffer had just been entered, which spares
    // the test from typing it by pad.
    name->callback(SfxEd_Menu("Edit SFX"), name, 0);
    EXPECT_EQ(Audio_FindSfx("chirp"), 0);
    EXPECT_EQ(Audio_FindSfx("beep"), -1);
    EXPECT_EQ(SfxLabels()[0], "chirp");
    std::strcpy(name->text, "CHIRP"); // the same bucket: only the text changes
    name->callback(SfxEd_Menu("Edit SFX"), name, 0);
    EXPECT_EQ(Audio_FindSfx("chirp"), 0);
    EXPECT_STREQ(Audio_GetSfx(0)->name, "CHIRP");
}

// With two entries called "beep", a lookup gives the later one, 6. Renaming entry 0 must take
// entry 0 out of the lookup and not the first match by name, or "beep" would stop finding 6.
TEST_F(SoundEditor, RenamingOneOfTwoEqualNamesUnlinksThatEntry) {
    Edit("beep");
    Press(ZOPAD_TRIANGLE);
    Choose("Add SFX...");
    Choose("Sample006");
    auto *name = static_cast<EduiTextItem *>(Item("Edit SFX", "Change name"));
    ASSERT_NE(name, nullptr);
    std::strcpy(name->text, "beep");
    name->callback(SfxEd_Menu("Edit SFX"), name, 0);
    EXPECT_EQ(Audio_FindSfx("beep"), 6); // the later of the two
    Press(ZOPAD_TRIANGLE);
    Choose("beep"); // the list's first "beep": entry 0
    EXPECT_EQ(SfxEd_Selected(), 0);
    // The name item is the same object for whichever entry is open, so the pointer fetched for
    // entry 6 now renames entry 0.
    std::strcpy(name->text, "chirp");
    name->callback(SfxEd_Menu("Edit SFX"), name, 0);
    EXPECT_EQ(Audio_FindSfx("beep"), 6);
    EXPECT_EQ(Audio_FindSfx("chirp"), 0);
}

TEST_F(SoundEditor, ChoosingAFileSharesOrAppendsItsSample) {
    Edit("hum");
    auto *file = static_cast<EduiFileItem *>(Item("Edit SFX", "Select file..."));
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->root, "Audio/");
    const int samples = Audio_GetSampleCount();
    std::strcpy(file->name, "new.vag");
    std::strcpy(file->path, "sfx");
    file->callback(SfxEd_Menu("Edit SFX"), file, 0);
    EXPECT_EQ(Audio_GetSampleCount(), samples + 1);
    EXPECT_STREQ(Audio_GetSfx(2)->fileName, "Audio\\sfx\\new.vag");
    // No stream table is set in this test, so the five files of the config are samples 0 to 4. The
    // new one becomes sample 5 with id 4101, and the end mark of id -1 moves up behind it.
    EXPECT_EQ(Audio_GetSampleList()[samples].id, 4096 + samples);
    EXPECT_EQ(Audio_GetSampleList()[samples + 1].id, -1);
    EXPECT_EQ(initExCalls, 2); // the load and the new file
    EXPECT_EQ(Audio_IsSfxNeeded(2), 1);

    // Pointing "g2" at the same path shares the record.
    Press(ZOPAD_TRIANGLE);
    Choose("g2");
    // The item still holds the path chosen for "hum", so the same callback now gives that file to
    // "g2". The count stays put and the record has two users.
    file->callback(SfxEd_Menu("Edit SFX"), file, 0);
    EXPECT_EQ(Audio_GetSampleCount(), samples + 1);
    EXPECT_EQ(Audio_GetSampleRefs(samples), 2);
    Audio_SaveConfigAs("host0:edited.cfg");
    EXPECT_NE(zotest::ReadHostFile("EDITED.CFG").find("Audio\\sfx\\new"), std::string::npos);
}

TEST_F(SoundEditor, MovingAndInsertingKeepEveryEntryFoundAndGrouped) {
    Edit("g1");
    Press(ZOPAD_TRIANGLE); // the "SFX" list, with "g1" current
    ASSERT_EQ(eduiMenuDeepest(SfxEd_Menu("Edit sound")), SfxEd_Menu("SFX"));
    // Square goes down one frame ahead, so that in the next frame Up is the new press and Square
    // is already held.
    Frame(ZOPAD_SQUARE);
    Frame(ZOPAD_SQUARE | ZOPAD_UP); // g1 before g
    Frame(0);
    EXPECT_EQ(SfxEd_Selected(), 3);
    EXPECT_EQ(Audio_FindSfx("g1"), 3);
    EXPECT_EQ(Audio_FindSfx("g"), 4);
    EXPECT_EQ(GroupBuffer_GetMember(0, 0), 4); // the leader moved with its entry
    EXPECT_EQ(GroupBuffer_GetMember(0, 1), 3);
    Frame(ZOPAD_SQUARE);
    // The table is now beep, comment, hum, g1, g, g2. The new entry takes place 4 and pushes g to
    // 5 and g2 to 6, and the group must follow. It is still called "Sample006", from the count and
    // not from its place.
    Frame(ZOPAD_SQUARE | ZOPAD_RIGHT); // a new entry after g1
    Frame(0);
    ASSERT_EQ(Audio_GetNumSfx(), 7);
    EXPECT_EQ(SfxLabels(), (std::vector<std::string>{"beep", "-- weapons --", "hum", "g1",
                                                     "Sample006", "g", "g2"}));
    const char *names[] = {"beep", "-- weapons --", "hum", "g1", "Sample006", "g", "g2"};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(Audio_FindSfx(names[i]), i) << names[i];
        EXPECT_STREQ(Audio_GetSfxName(i), names[i]);
    }
    EXPECT_EQ(GroupBuffer_GetMember(0, 0), 5);
    EXPECT_EQ(GroupBuffer_GetMember(0, 2), 6);
    EXPECT_EQ(Audio_GetSfx(5)->group, 0);
}

TEST_F(SoundEditor, GroupsCategoriesAndTheClipboard) {
    Edit("g1");
    Choose("Set fall off...");
    EduiItem *copy = Item("Set fall off...", "Copy data");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->flags & EDUI_ITEM_DISABLED);
    // g1 and g2 share fcat 3, and only g1 has a fall-off in the config, so the far of 50 on g2 can
    // only have come from the copy.
    Choose("Copy data to category members");
    EXPECT_FLOAT_EQ(Audio_GetSfx(5)->far, 50.0f);
    Press(ZOPAD_TRIANGLE);
    Choose("Copy to clipboard");
    Press(ZOPAD_TRIANGLE);
    Choose("beep");
    Choose("Make group...");
    EXPECT_EQ(eduiMenuDeepest(SfxEd_Menu("Edit sound")), SfxEd_Menu("Grouping"));
    const int g = Audio_GetSfx(0)->group;
    ASSERT_GE(g, 0);
    // Choosing an entry in "Grouping" adds it to the group, and choosing it again takes it out.
    // The leader counts as a member, so the number goes from 1 to 2 and back to 1.
    Choose("hum");
    EXPECT_EQ(GroupBuffer_GetNumInGroup(g), 2);
    EXPECT_EQ(GroupBuffer_GetMember(g, 1), 2);
    Choose("hum");
    EXPECT_EQ(GroupBuffer_GetNumInGroup(g), 1);
    Press(ZOPAD_TRIANGLE);
    Choose("Remove group status...");
    Choose("Yes");
    EXPECT_EQ(Audio_GetSfx(0)->group, -1);
    Choose("Paste from clipboard");
    EXPECT_STREQ(Audio_GetSfx(0)->fileName, "sfx\\g1.vag");
}

TEST_F(SoundEditor, TheRequestTableIsTheEditorsUntilItLeaves) {
    Press(ZOPAD_RIGHT);
    Press(ZOPAD_RIGHT); // "g": its group's samples are asked for
    EXPECT_EQ(SfxEd_Selected(), 3);
    EXPECT_EQ(Audio_IsSfxNeeded(4), 1);
    EXPECT_EQ(Audio_IsSfxNeeded(0), 0);
    uint16_t ones[AUDIO_REQUEST_WORDS];
    std::memset(ones, 0xff, sizeof ones);
    // While the editor is open a table set from outside has no effect: entry 0 stays unrequested
    // although every bit is set. After leaving, entry 4 is not requested either, so that table was
    // not kept for later.
    Audio_SetRequestTable(ones); // locked
    EXPECT_EQ(Audio_IsSfxNeeded(0), 0);
    SfxEd_Leave();
    EXPECT_EQ(Audio_IsSfxNeeded(3), 1); // global
    EXPECT_EQ(Audio_IsSfxNeeded(4), 0);
}

TEST_F(SoundEditor, SaveDataWritesTheTableThatLoadsBack) {
    zotest::ConsoleCapture quiet;
    // The save goes to AUDIO/AUDIO.CFG, so the folder has to be there first.
    std::filesystem::create_directories(zotest::HostRoot() + "/AUDIO");
    Edit("hum");
    Choose("Set pitch...");
    Choose("44100");
    // Three steps back: from "Set pitch..." to "Edit SFX", to the "SFX" list, to "Edit sound",
    // where "Save data..." is.
    Press(ZOPAD_TRIANGLE);
    Press(ZOPAD_TRIANGLE);
    Press(ZOPAD_TRIANGLE);
    Choose("Save data...");
    EXPECT_EQ(eduiMenuDeepest(SfxEd_Menu("Edit sound")), SfxEd_Menu("Saving..."));
    Choose("Done!");
    EXPECT_EQ(eduiMenuDeepest(SfxEd_Menu("Edit sound")), SfxEd_Menu("Edit sound"));
    const std::string saved = zotest::ReadHostFile("AUDIO/AUDIO.CFG");
    ASSERT_FALSE(saved.empty());
    // Clears the edited table, so the pitch of 44100 checked at the end can only come from the
    // saved text. The engine has to be set again after the reset.
    fwtest::ResetFramework();
    Audio_SetEngine(&kEngine);
    zotest::WriteHostFile("audio.cfg", saved);
    top_ = uint32_t(reinterpret_cast<uintptr_t>(pool_));
    Audio_LoadConfig(&top_, top_ + sizeof pool_, "host0:audio.cfg");
    EXPECT_EQ(Audio_GetNumSfx(), 6);
    EXPECT_EQ(Audio_GetSfx(Audio_FindSfx("hum"))->pitch, 44100);
}

} // namespace
