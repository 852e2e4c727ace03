// The level editor and its file: the ".job" name, the current format and
// the older block file, saves through the reserve (counts, failures that
// keep the old file), the panels' lines, and a pad-driven session that
// edits, saves and loads back.
#include <cstring>
#include <string>
#include <vector>

#include "edlevel_fixture.h"
#include "gameapi/edlevel/edbase.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edspline.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edui.h"
#include "jobsample.h"
#include "zomemfile.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using edtest::Trapped;

class LevelFile : public edtest::EdLevelTest {
  protected:
    void SetUp() override {
        EdLevelTest::SetUp();
        fwtest::ResetFramework();
        Init(1);
        std::memset(static_cast<void *>(&pad_), 0, sizeof pad_);
        for (int i = ZOPAD_RAW_RIGHT_X; i <= ZOPAD_RAW_LEFT_Y; i++)
            pad_.raw[i] = 128;
    }
    void TearDown() override {
        if (TheEdLevel.rootMenu)
            EdLevelMenuClose(TheEdLevel.rootMenu, nullptr);
        fwtest::ResetFramework();
        for (const std::string &n : files_)
            std::remove((zotest::HostRoot() + "/" + n).c_str());
        EdLevelTest::TearDown();
    }
    // The level editor as the game's start-up makes it, on fresh memory.
    void Init(int editMode, int splines = 4, int knots = 8, int points = 64) {
        fwtest::ResetFramework();
        top_ = uintptr_t(Buffer(1));
        TheSplineEditor.SetLimits(splines, knots, points);
        EdLevelInit(&TheEdLevel, &top_, &end_, editMode);
    }
    void Host(const std::string &name, const std::vector<uint8_t> &bytes) {
        files_.push_back(name);
        zotest::WriteHostFile(name, std::string(bytes.begin(), bytes.end()));
    }
    std::string Forget(const std::string &name) {
        files_.push_back(name);
        return name;
    }
    int Read(const char *name) { return EdLevelReadData(&TheEdLevel, name, &top_, &end_); }
    // One frame of the editor with these buttons held.
    int Frame(uint32_t held) {
        pad_.pressed = held & ~pad_.buttons;
        pad_.released = pad_.buttons & ~held;
        pad_.buttons = held;
        pad_.flags |= ZOPAD_VALID;
        return EdLevelUpdate(&TheEdLevel, &pad_, 1.0f / 60);
    }
    void Tap(uint32_t button) {
        Frame(button);
        Frame(0);
    }
    // Puts the deepest open menu's cursor on the item and presses Cross.
    void Choose(const char *label) {
        ASSERT_NE(TheEdLevel.rootMenu, nullptr);
        EduiMenu *m = eduiMenuDeepest(TheEdLevel.rootMenu);
        EduiItem *found = nullptr;
        for (EduiItem *i = m->first; i; i = i->next)
            if (i->label && std::strcmp(i->label, label) == 0)
                found = i;
        ASSERT_NE(found, nullptr) << label;
        m->current = found;
        Tap(ZOPAD_CROSS);
    }
    EduiMenu *Deepest() {
        return TheEdLevel.rootMenu ? eduiMenuDeepest(TheEdLevel.rootMenu) : nullptr;
    }
    static std::vector<uint8_t> Job(int saves, float radius) {
        zotools::JobStream s(3);
        s.Begin("FileInfo").Int(saves).End();
        s.Begin("Settings").Float(radius).Int(0).End();
        s.Begin("Editors").Int(2);
        s.Begin("Nobody").Int(99).End(); // no editor of that name: passed over
        s.Begin("Splines");
        zotools::WriteJobSplines(
            s, {{"Rail",
                 {{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, 5}, {{4, 0, 0}, {3, 0, 0}, {4, 0, 0}, 6}}}});
        s.End().End();
        return s.bytes();
    }
    ZoPad pad_;
    std::vector<std::string> files_;
};

TEST_F(LevelFile, TheJobNameReplacesOnlyTheLastExtension) {
    const struct {
        const char *led, *job;
    } cases[] = {{"a/b.led", "a/b.job"},
                 {"levels\\water", "levels\\water.job"},
                 {"a.b.led", "a.b.job"},
                 {"", ".job"}};
    for (const auto &c : cases) {
        char out[EDLEVEL_NAME];
        EdLevelJobName(out, sizeof out, c.led);
        EXPECT_STREQ(out, c.job) << c.led;
    }
    // One that would not fit names no file at all rather than another one.
    const std::string longName(EDLEVEL_NAME - 3, 'x');
    char out[EDLEVEL_NAME];
    EdLevelJobName(out, sizeof out, longName.c_str());
    EXPECT_STREQ(out, "");
}

TEST_F(LevelFile, TheJobFileIsReadBeforeTheOlderFile) {
    Host("LVLA.JOB", Job(7, 2.5f));
    EXPECT_EQ(Read("LVLA.led"), 1);
    EXPECT_STREQ(TheEdLevel.levelFileName, "LVLA.led");
    EXPECT_STREQ(TheEdLevel.jobFileName, "LVLA.job");
    EXPECT_EQ(TheEdLevel.saveCount, 7);
    EXPECT_EQ(TheEdLevel.settings.cursorRadius, 2.5f);
    EXPECT_EQ(TheEdLevel.settings.snapTerrain, 0);
    ASSERT_EQ(TheSplineEditor.numSplines, 1);
    EXPECT_STREQ(TheSplineEditor.splines[0].name, "Rail");
    EXPECT_EQ(TheSplineEditor.splines[0].knots[1].data, 6);
    // Nothing of either name: no data, and the loader goes on; the last
    // level's splines are not this one's.
    EXPECT_EQ(Read("NONE.led"), 0);
    EXPECT_EQ(TheSplineEditor.numSplines, 0);
    EXPECT_EQ(TheSplineEditor.numPnts, 0);
    // A name too long to keep is read as nothing, and leaves nothing to save to.
    const std::string longName = std::string(EDLEVEL_NAME, 'L') + ".led";
    EXPECT_EQ(Read(longName.c_str()), 0);
    EXPECT_STREQ(TheEdLevel.levelFileName, "");
    EXPECT_EQ(Trapped([] { EdLevelSave(&TheEdLevel); }).traps, 1);
}

TEST_F(LevelFile, WithoutEditingTheSplinesLiveInTheLevelMemoryBelowTheReserve) {
    Init(0);
    Host("LVLB.JOB", Job(1, 1.0f));
    const uintptr_t before = top_;
    EXPECT_EQ(Read("LVLB.led"), 1);
    ASSERT_EQ(TheSplineEditor.numSplines, 1);
    const uintptr_t at = uintptr_t(TheSplineEditor.splines[0].knots);
    EXPECT_GE(at, before);
    EXPECT_LT(at, TheEdLevel.reserveStart);
    EXPECT_EQ(TheEdLevel.reserveEnd, end_);
    EXPECT_EQ(TheEdLevel.reserveEnd - TheEdLevel.reserveStart, EDLEVEL_RESERVE);
    // The next level without a file forgets the records in this level's memory.
    EXPECT_EQ(Read("NONE.led"), 0);
    EXPECT_EQ(TheSplineEditor.numSplines, 0);
    EXPECT_EQ(TheSplineEditor.splines, nullptr);
    // And saving needs editing.
    EXPECT_EQ(Trapped([] { EdLevelSave(&TheEdLevel); }).traps, 1);
}

// An FB_FILE block around the spline editor's blocks and the extra blocks given.
std::vector<uint8_t> OldFile(const std::vector<std::vector<int32_t>> &extra) {
    std::vector<uint8_t> image(1 << 15);
    ZoFileHandle f = ZoMemFileOpen(image.data(), int(image.size()), 1);
    EdBeginBlock(f, FB_FILE);
    TheSplineEditor.WriteBlock(f);
    for (const std::vector<int32_t> &words : extra)
        ZoFileWrite(f, words.data(), int(words.size() * 4));
    EdEndBlock(f);
    image.resize(size_t(ZoFilePos(f)));
    ZoMemFileClose(f);
    return image;
}

TEST_F(LevelFile, TheOlderFileGivesEachBlockToItsEditor) {
    SplineEditor &ed = TheSplineEditor;
    ASSERT_TRUE(ed.CreateSpline());
    ed.AddPoint(0, 0, VuVec{1, 0, 0, 1});
    ed.AddPoint(0, 1, VuVec{2, 0, 0, 1});
    ed.GenerateAll();
    Host("OLD1.LED", OldFile({{9, 16, 0, 0}}));
    Host("OLD2.LED", OldFile({{9, 8, 0, 0}, {3, 48, 0, 0, 1, -1, 1, 0, 0, 0, 0, 0}}));
    Init(1);
    auto rep = Trapped([&] { EXPECT_EQ(Read("OLD1.led"), 1); });
    EXPECT_EQ(rep.traps, 0);
    EXPECT_NE(rep.text.find("EdLevelReadData : Unknown block type 9"), std::string::npos);
    ASSERT_EQ(ed.numSplines, 1);
    EXPECT_EQ(ed.splines[0].numKnots, 2);
    EXPECT_EQ(ed.splines[0].knots[1].pos.x, 2);
    EXPECT_EQ(ed.numPnts, 2);
    // Without editing the knots are used in place, moved onto their alignment.
    Init(0);
    rep = Trapped([&] { EXPECT_EQ(Read("OLD1.led"), 1); });
    EXPECT_EQ(rep.traps, 0);
    ASSERT_EQ(ed.numSplines, 1);
    ASSERT_EQ(ed.splines[0].numKnots, 2);
    EXPECT_EQ(uintptr_t(ed.splines[0].knots) & 15, 0u);
    EXPECT_EQ(ed.splines[0].knots[1].pos.x, 2);
    // A block smaller than its header stops the reader there.
    Init(1);
    rep = Trapped([&] { EXPECT_EQ(Read("OLD2.led"), 1); });
    EXPECT_EQ(rep.traps, 0);
    EXPECT_NE(rep.text.find("block size 8 too small"), std::string::npos);
    EXPECT_EQ(rep.text.find("Unknown block type 3"), std::string::npos);
    // A file whose first block is another: fatal.
    Host("OLD3.LED", std::vector<uint8_t>{2, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Init(1);
    rep = Trapped([&] { Read("OLD3.led"); });
    EXPECT_EQ(rep.traps, 1);
    EXPECT_NE(rep.text.find("EdLevelReadData : First block not FB_FILE"), std::string::npos);
}

TEST_F(LevelFile, SavingCountsTheSavesAndLoadsBack) {
    Host("SAVE.LED", {});
    Forget("SAVE.JOB");
    Forget("SAVE.JOB.BAK");
    EXPECT_EQ(Read("SAVE.led"), 0); // an empty old file: nothing read, the names kept
    ASSERT_TRUE(TheSplineEditor.CreateSpline());
    TheSplineEditor.AddPoint(0, 0, VuVec{3, 0, 1, 1});
    EXPECT_EQ(EdLevelSave(&TheEdLevel), 1);
    EXPECT_EQ(TheEdLevel.saveCount, 1);
    EXPECT_EQ(EdLevelSave(&TheEdLevel), 1);
    EXPECT_EQ(TheEdLevel.saveCount, 2);
    EXPECT_FALSE(zotest::ReadHostFile("SAVE.JOB.BAK").empty()); // the first save, kept
    Init(1);
    EXPECT_EQ(Read("SAVE.led"), 1);
    EXPECT_EQ(TheEdLevel.saveCount, 2);
    ASSERT_EQ(TheSplineEditor.numSplines, 1);
    EXPECT_EQ(TheSplineEditor.splines[0].knots[0].pos.z, 1);
}

TEST_F(LevelFile, ASaveTooLargeForTheReserveLeavesTheOldFileWhole) {
    Init(1, 128, 64, 1024);
    Host("BIG.JOB", Job(4, 1.0f));
    Forget("BIG.JOB.BAK");
    const std::string old = zotest::ReadHostFile("BIG.JOB");
    EXPECT_EQ(Read("BIG.led"), 1);
    SplineEditor &ed = TheSplineEditor;
    while (ed.numSplines < 128 && ed.CreateSpline())
        for (int k = 0; k < 64; k++)
            ed.AddPoint(ed.numSplines - 1, k, VuVec{float(k), 0, 0, 1});
    auto rep = Trapped([] { EXPECT_EQ(EdLevelSave(&TheEdLevel), 0); });
    EXPECT_NE(rep.text.find("does not fit"), std::string::npos);
    EXPECT_EQ(TheEdLevel.saveCount, 4);
    EXPECT_EQ(zotest::ReadHostFile("BIG.JOB"), old);
    Init(1);
    EXPECT_EQ(Read("BIG.led"), 1);
    EXPECT_EQ(TheEdLevel.saveCount, 4);
    EXPECT_EQ(TheSplineEditor.numSplines, 1);
}

TEST_F(LevelFile, AFailedSaveSaysSoAndTheOldFileStillLoads) {
    Host("LOCK.JOB", Job(3, 1.0f));
    Forget("LOCK.JOB.BAK");
    EXPECT_EQ(Read("LOCK.led"), 1);
    // Every memory file taken: the image cannot be made.
    std::vector<uint8_t> scratch(16);
    std::vector<ZoFileHandle> taken;
    while (ZoFileHandle h = ZoMemFileOpen(scratch.data(), int(scratch.size()), 0))
        taken.push_back(h);
    Tap(ZOPAD_SQUARE);
    Choose("Options...");
    Choose("Save Data");
    for (ZoFileHandle h : taken)
        ZoMemFileClose(h);
    ASSERT_NE(Deepest(), nullptr);
    EXPECT_STREQ(Deepest()->title, "Editor List");
    ASSERT_NE(Deepest()->first, nullptr);
    EXPECT_STREQ(Deepest()->first->label, "Save Failed! Have you got the LOCK?");
    Choose("Save Failed! Have you got the LOCK?");
    EXPECT_STREQ(Deepest()->title, "Options");
    Init(1);
    EXPECT_EQ(Read("LOCK.led"), 1);
    EXPECT_EQ(TheEdLevel.saveCount, 3);
    // A target that cannot be opened for writing fails the same way.
    Init(1);
    EXPECT_EQ(Read("NOSUCHDIR/LOCK.led"), 0);
    auto rep = Trapped([] { EXPECT_EQ(EdLevelSave(&TheEdLevel), 0); });
    EXPECT_NE(rep.text.find("Failed to open file NOSUCHDIR/LOCK.job for writing"),
              std::string::npos);
}

TEST_F(LevelFile, TheInformationPanelDropsTheThirtyThirdLine) {
    EdLevelBeginFrame(&TheEdLevel);
    for (int i = 0; i < 33; i++)
        EdLevelAddInfo(&TheEdLevel, i == 32 ? "last" : "line");
    int lines = 0;
    for (const char *l : TheEdLevel.infoLines)
        lines += l != nullptr;
    EXPECT_EQ(lines, 32);
    EXPECT_STREQ(TheEdLevel.infoLines[31], "line");
    // The text buffer is bounded: an overflow is reported, never written.
    const std::string big(EDLEVEL_TEXT - 1, 'x');
    auto rep = Trapped([&] { EXPECT_EQ(EdLevelAddText(&TheEdLevel, big.c_str()), nullptr); });
    EXPECT_EQ(rep.traps, 1);
    EXPECT_NE(rep.text.find("Level Editor text buffer full!!"), std::string::npos);
}

// A designer's session on pad 0: two knots flown to and placed with
// Circle, a property set in the menu, "Save Data", and the file read back.
TEST_F(LevelFile, APadSessionEditsSavesAndLoadsBack) {
    Host("PAD.LED", {});
    Forget("PAD.JOB");
    Forget("PAD.JOB.BAK");
    Read("PAD.led");
    TheEdLevel.settings.snapTerrain = 0;
    TheEdLevel.currentEditor = &TheSplineEditor;
    const float a[3] = {1, 0, 2}, b[3] = {5, 0, 2};
    edcamSetPosition(a);
    Tap(ZOPAD_CIRCLE);
    edcamSetPosition(b);
    Tap(ZOPAD_RIGHT); // onto knot 0 of the new spline...
    edcamSetPosition(b);
    Tap(ZOPAD_CIRCLE); // ...where the second knot goes in first
    ASSERT_EQ(TheSplineEditor.numSplines, 1);
    ASSERT_EQ(TheSplineEditor.splines[0].numKnots, 2);
    Tap(ZOPAD_SQUARE);
    ASSERT_NE(TheEdLevel.rootMenu, nullptr);
    Choose("Auto Gen Pnts"); // off
    EXPECT_EQ(TheSplineEditor.autoGen, 0);
    Choose("Options...");
    Choose("Save Data");
    EXPECT_STREQ(Deepest()->title, "Save File");
    Choose("Save Ok");
    Tap(ZOPAD_TRIANGLE);
    Tap(ZOPAD_TRIANGLE);
    EXPECT_EQ(TheEdLevel.rootMenu, nullptr);
    EXPECT_EQ(Frame(ZOPAD_START), 1); // back to the editor list

    Init(1);
    EXPECT_EQ(Read("PAD.led"), 1);
    EXPECT_EQ(TheEdLevel.saveCount, 1);
    EXPECT_EQ(TheSplineEditor.autoGen, 0);
    ASSERT_EQ(TheSplineEditor.numSplines, 1);
    const EdSpline &s = TheSplineEditor.splines[0];
    ASSERT_EQ(s.numKnots, 2);
    EXPECT_EQ(s.knots[0].pos.x, 5);
    EXPECT_EQ(s.knots[1].pos.x, 1);
    EXPECT_EQ(s.knots[1].pos.z, 2);
}

} // namespace
