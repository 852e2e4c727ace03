// The editor manager: the options list, update results, closing, the
// camera speed it applies and the editor data file's blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eddatafile.h"
#include "edtools_fixture.h"
#include "fatal_trap.h"

namespace {

using edtest::Toolkit;

// Every stub callback except Update appends its name and editor number here, as in "init3", so one
// comparison checks which editors were called and in what order.
std::vector<std::string> calls;
int updateResult = 0;

// The callbacks in a descriptor are plain function pointers with no context argument, so the
// editor's number is a template parameter: each N gives its own set of functions and its own tag
// in the log.
template <int N> struct Ed {
    static void Init() { calls.push_back("init" + std::to_string(N)); }
    static void Exit() { calls.push_back("exit" + std::to_string(N)); }
    static void Enter() { calls.push_back("enter" + std::to_string(N)); }
    static void Leave() { calls.push_back("leave" + std::to_string(N)); }
    static int Update(ZoPad *, float) { return updateResult; }
    static void Read(ZoFileHandle f) {
        char c = 0;
        // The handler leaves the rest of its block unread on purpose: the block after it must
        // still be found, so the reader cannot rely on where a handler stops.
        ZoFileRead(f, &c, 1); // less than the block holds
        calls.push_back("read" + std::to_string(N) + c);
    }
};

EditorDescriptor Make(const char *name, const char *id, void (*init)(), void (*exit)(),
                      void (*enter)(), void (*leave)(), int (*update)(ZoPad *, float),
                      void (*read)(ZoFileHandle)) {
    // Value initialisation clears the fields not set below, such as flags and next.
    EditorDescriptor d{};
    d.name = name;
    // Four bytes are copied without a terminator, so an id has to be at least four characters
    // long.
    std::memcpy(d.id, id, 4);
    d.init = init;
    d.exit = exit;
    d.enter = enter;
    d.leave = leave;
    d.update = update;
    d.readBlock = read;
    return d;
}

// The manager hands back the addresses of these descriptors (edmanGetHead, edmanGetCurrent), so
// they must outlive it. Toolkit::TearDown closes the manager while d_ still exists.
class Edman : public Toolkit {
  protected:
    void SetUp() override {
        Toolkit::SetUp();
        // The log is global, and the close in the previous test's TearDown can add exit entries
        // after that test's last check.
        calls.clear();
        updateResult = 0;
        d_[0] = Make("first", "LEV1", Ed<1>::Init, Ed<1>::Exit, Ed<1>::Enter, Ed<1>::Leave,
                     Ed<1>::Update, Ed<1>::Read);
        d_[1] = Make("second", "XXXY", Ed<2>::Init, Ed<2>::Exit, Ed<2>::Enter, Ed<2>::Leave,
                     Ed<2>::Update, Ed<2>::Read);
        d_[2] = Make("third", "gras", Ed<3>::Init, Ed<3>::Exit, Ed<3>::Enter, Ed<3>::Leave,
                     Ed<3>::Update, Ed<3>::Read);
    }
    void RegisterAll() {
        for (EditorDescriptor &d : d_)
            edmanRegister(&d);
    }
    EditorDescriptor d_[3];
};

TEST_F(Edman, ListsTheLastRegisteredFirstThenConfigAndReturn) {
    RegisterAll();
    edmanOpen(nullptr, nullptr);
    // Registered as 1, 2, 3 and initialised as 3, 2, 1: the newest registration is the head of the
    // list.
    EXPECT_EQ(calls, (std::vector<std::string>{"init3", "init2", "init1"}));
    EXPECT_EQ(
        Labels(edmanGetOptionsMenu()),
        (std::vector<std::string>{"third", "second", "first", "Editor Config", "Return To App"}));
    EXPECT_STREQ(edmanGetOptionsMenu()->title, "Editor Options");
    EXPECT_EQ(edmanUpdate(Frame(0), 1.0f / 60), 0);
    EXPECT_EQ(edmanGetCurrent(), &d_[2]);
    edtest::Recording().clear();
    edmanDraw(0, 0);
    EXPECT_NE(FindText("Editor Options"), nullptr);
    EXPECT_NE(FindText("Return To App"), nullptr);
}

TEST_F(Edman, UpdateResultsReturnToTheMenuAndTwoEndsEditing) {
    RegisterAll();
    edmanOpen(nullptr, nullptr);
    edmanUpdate(Frame(0), 1.0f / 60);
    // Each press below works because Frame reports only buttons that were up in the frame before;
    // two Cross frames in a row would count as one press.
    edmanUpdate(Frame(ZOPAD_DOWN), 1.0f / 60); // "second"
    edmanUpdate(Frame(ZOPAD_CROSS), 1.0f / 60);
    EXPECT_EQ(edmanIsActive(), 1);
    EXPECT_EQ(edmanGetCurrent(), &d_[1]);
    EXPECT_EQ(calls.back(), "enter2");
    updateResult = 1;
    // Result 1 ends just the editor: it gets its leave call and edmanUpdate still returns 0.
    // Result 2 below makes edmanUpdate itself return 1.
    EXPECT_EQ(edmanUpdate(Frame(0), 1.0f / 60), 0);
    EXPECT_EQ(calls.back(), "leave2");
    EXPECT_EQ(edmanIsActive(), 0);
    edmanUpdate(Frame(ZOPAD_CROSS), 1.0f / 60);
    updateResult = 2;
    EXPECT_EQ(edmanUpdate(Frame(0), 1.0f / 60), 1);
    EXPECT_EQ(edmanIsActive(), 0);
    // "Return To App" and Triangle end editing too.
    EXPECT_EQ(edmanUpdate(Frame(ZOPAD_TRIANGLE), 1.0f / 60), 1);
    // L2 with Down goes straight to the last item.
    EXPECT_EQ(edmanUpdate(Frame(ZOPAD_L2 | ZOPAD_DOWN), 1.0f / 60), 0);
    EXPECT_STREQ(edmanGetOptionsMenu()->current->label, "Return To App");
    EXPECT_EQ(edmanUpdate(Frame(ZOPAD_CROSS), 1.0f / 60), 1);
}

TEST_F(Edman, ADisabledEditorIsCurrentButNotEntered) {
    d_[0].flags = EDMAN_NOT_ENTERABLE;
    edmanRegister(&d_[0]);
    edmanOpen(nullptr, nullptr);
    edmanUpdate(Frame(0), 1.0f / 60);
    EXPECT_NE(edmanGetOptionsMenu()->first->flags & EDUI_ITEM_DISABLED, 0u);
    // A disabled item gets no input: Cross does nothing.
    edmanUpdate(Frame(ZOPAD_CROSS), 1.0f / 60);
    EXPECT_EQ(edmanIsActive(), 0);
}

TEST_F(Edman, CloseCallsEveryExitAndUnregisters) {
    RegisterAll();
    edmanOpen(nullptr, nullptr);
    calls.clear();
    edmanClose();
    EXPECT_EQ(calls, (std::vector<std::string>{"exit3", "exit2", "exit1"}));
    EXPECT_EQ(edmanGetHead(), nullptr);
    edmanOpen(nullptr, nullptr);
    EXPECT_EQ(Labels(edmanGetOptionsMenu()),
              (std::vector<std::string>{"Editor Config", "Return To App"}));
    // Registering while open closes first: one editor is left.
    edmanRegister(&d_[0]);
    EXPECT_EQ(edmanIsOpen(), 0);
    EXPECT_EQ(edmanGetHead(), &d_[0]);
    EXPECT_EQ(d_[0].next, nullptr);
}

TEST_F(Edman, OpenAppliesTheCameraSpeedAndTheConfigItemChangesIt) {
    // Known speeds that differ from the expected ones show that the open really writes the camera
    // record.
    edcamSetSpeeds(1, 1, 1, 1);
    edmanOpen(nullptr, nullptr);
    const EditorCameraRecord *cam = edcamGetRecord();
    EXPECT_FLOAT_EQ(cam->moveSpeed[0], 0.000390625f);
    EXPECT_FLOAT_EQ(cam->moveSpeed[2], 0.000390625f);
    EXPECT_FLOAT_EQ(cam->zoomSpeed, 0.001953125f);
    EduiItem *speed = edmanGetConfigMenu()->first;
    EXPECT_STREQ(speed->label, "Camera Speed");
    eduiItemSetFloat(speed, 10.0f);
    // No edmanUpdate runs in between, so setting the item applies the speed at once. Speed 10
    // gives ten times the values checked after the open, and zoom stays five times the move speed.
    EXPECT_FLOAT_EQ(cam->moveSpeed[1], 0.00390625f);
    EXPECT_FLOAT_EQ(cam->zoomSpeed, 0.01953125f);
    // The proportional toggle switches the distance factors off.
    EduiMenu *config = edmanGetConfigMenu();
    config->current = speed->next;
    eduiMenuUpdate(config, Frame(ZOPAD_CROSS), 1.0f / 60);
    EXPECT_EQ(cam->moveScale, 0.0f);
    EXPECT_EQ(cam->zoomBase, 0.0f);
}

// "XXXX" differs from the second editor's "XXXY" only in its last character, so a match has to
// compare all four. The reads follow the order of the blocks in the file, not that of the editor
// list.
TEST_F(Edman, TheDataFileHandsEachBlockToItsEditorAndSkipsTheRest) {
    RegisterAll();
    const std::vector<uint8_t> file = zotools::WriteEditorDataFile(
        {{"LEV1", {'a', 'b', 'c'}}, {"XXXX", {'x'}}, {"gras", {'g', 'h'}}});
    zotest::WriteHostFile("EDIT.DAT", std::string(file.begin(), file.end()));
    calls.clear();
    edmanOpen(nullptr, "edit.dat");
    EXPECT_EQ(calls, (std::vector<std::string>{"init3", "init2", "init1", "read1a", "read3g"}));
    EXPECT_EQ(hw::Current()->hostfs.InUse(), 0);
}

TEST_F(Edman, AFileThatIsNoEditorDataFileIsSkipped) {
    RegisterAll();
    // The data starts with a registered editor's id but has no file header, so an empty log shows
    // that no block is handed out. The length 16 keeps the embedded zeros; without it the string
    // would end after five characters.
    zotest::WriteHostFile("BAD.DAT", std::string("LEV1\x10\0\0\0abcdefgh", 16));
    calls.clear();
    edmanReadDataFile("bad.dat");
    edmanReadDataFile("missing.dat");
    EXPECT_TRUE(calls.empty());
}

} // namespace
