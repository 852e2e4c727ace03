// The file item's directory browser over a host folder: listing order,
// filters, walking down and up, choosing a file, empty folders and the
// table's capacity.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "edtools_fixture.h"
#include "fatal_trap.h"
#include "zoerror.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> &Chosen() {
    static std::vector<std::string> c;
    return c;
}

void OnChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    Chosen().push_back(std::string(menu ? menu->title : "?") + ":" +
                       static_cast<EduiFileItem *>(item)->name);
}

class Browser : public edtest::Toolkit {
  protected:
    void SetUp() override {
        Toolkit::SetUp();
        dir_ = fs::path(zotest::HostRoot()) / "BROWSE";
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "SUB" / "DEEP");
        fs::create_directories(dir_ / "EMPTY");
        zotest::WriteHostFile("BROWSE/b.GRA", "12345");
        zotest::WriteHostFile("BROWSE/a.txt", "1");
        zotest::WriteHostFile("BROWSE/level.gra", "123");
        zotest::WriteHostFile("BROWSE/SUB/inner.gra", "1");
        Chosen().clear();
    }
    void TearDown() override {
        if (root_)
            eduiMenuDestroy(root_);
        fs::remove_all(dir_);
        Toolkit::TearDown();
    }
    // A menu holding one file item over the test folder, after eduiInit.
    EduiFileItem *Open(int capacity = 8) {
        eduiSetDirCapacity(capacity);
        eduiInit();
        root_ = eduiMenuCreate(2, 2, 40, 40, nullptr, nullptr, "Files");
        auto *f = static_cast<EduiFileItem *>(
            eduiItemCreateFile(nullptr, &kColours, OnChosen, "Grass file"));
        std::snprintf(f->root, sizeof f->root, "host0:BROWSE/");
        f->sort = eduiFileCompareName;
        eduiMenuAddItem(root_, f);
        return f;
    }
    void Press(uint32_t button) {
        eduiMenuUpdate(root_, Frame(button), 1.0f / 60);
        eduiMenuUpdate(root_, Frame(0), 1.0f / 60);
    }
    EduiMenu *Browsed() { return root_->child; }
    // Moves the browser's cursor onto the entry labelled text and chooses it.
    void Choose(const std::string &text) {
        EduiMenu *b = Browsed();
        ASSERT_NE(b, nullptr);
        EduiItem *i = b->first;
        while (i && std::string(i->label) != text)
            i = i->next;
        ASSERT_NE(i, nullptr) << text;
        b->current = i;
        eduiMenuUpdate(root_, Frame(ZOPAD_CROSS), 1.0f / 60);
        Frame(0); // released, without the next frame's update
    }
    fs::path dir_;
    EduiMenu *root_ = nullptr;
};

TEST_F(Browser, ListsFoldersThenFilesAndFiltersInAnyCase) {
    EduiFileItem *f = Open();
    Press(ZOPAD_CROSS);
    ASSERT_NE(Browsed(), nullptr);
    EXPECT_STREQ(Browsed()->title, "Directory");
    std::vector<std::string> l = Labels(Browsed());
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0], "<EMPTY>"); // at the root: no "<..>"
    EXPECT_EQ(l[1], "<SUB>");
    EXPECT_EQ(l[2].rfind("a.txt  ( size=1  date=", 0), 0u) << l[2];
    EXPECT_EQ(l[3].rfind("b.GRA  ( size=5  date=", 0), 0u) << l[3];
    EXPECT_EQ(l[4].rfind("level.gra  ( size=3", 0), 0u) << l[4];

    Press(ZOPAD_TRIANGLE); // closes and frees the browser
    EXPECT_EQ(Browsed(), nullptr);
    std::snprintf(f->filter, sizeof f->filter, ".gra");
    f->sort = eduiFileCompareNameReverse;
    Press(ZOPAD_CROSS);
    l = Labels(Browsed());
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], "<SUB>");
    EXPECT_EQ(l[1], "<EMPTY>");
    EXPECT_EQ(l[2].rfind("level.gra", 0), 0u);
    EXPECT_EQ(l[3].rfind("b.GRA", 0), 0u);
}

TEST_F(Browser, WalksDownAndUpAndChoosesAFile) {
    EduiFileItem *f = Open();
    Press(ZOPAD_CROSS);
    Choose("<SUB>");
    EXPECT_STREQ(f->path, "SUB"); // no leading "/"
    EXPECT_EQ(f->reopen, 1);
    EXPECT_EQ(Browsed(), nullptr);
    eduiMenuUpdate(root_, Frame(0), 1.0f / 60); // the item lists the new folder by itself
    ASSERT_NE(Browsed(), nullptr);
    std::vector<std::string> l = Labels(Browsed());
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0], "<..>");
    EXPECT_EQ(l[1], "<DEEP>");
    Choose("<DEEP>");
    EXPECT_STREQ(f->path, "SUB/DEEP");
    eduiMenuUpdate(root_, Frame(0), 1.0f / 60);
    EXPECT_EQ(Labels(Browsed()), std::vector<std::string>{"<..>"});
    Choose("<..>");
    EXPECT_STREQ(f->path, "SUB");
    eduiMenuUpdate(root_, Frame(0), 1.0f / 60);
    EduiItem *inner = Browsed()->last;
    Choose(inner->label);
    EXPECT_STREQ(f->name, "inner.gra");
    EXPECT_EQ(Chosen(), std::vector<std::string>{"Files:inner.gra"});
    EXPECT_EQ(Browsed(), nullptr);
    Press(0);
    EXPECT_EQ(Browsed(), nullptr); // a chosen file lists nothing again
    Press(ZOPAD_CROSS);
    Choose("<..>");
    EXPECT_STREQ(f->path, "");
}

TEST_F(Browser, AnEmptyFolderShowsNoFilesWhichCloses) {
    EduiFileItem *f = Open();
    std::snprintf(f->root, sizeof f->root, "host0:BROWSE/EMPTY");
    Press(ZOPAD_CROSS);
    EXPECT_EQ(Labels(Browsed()), std::vector<std::string>{"No Files"});
    Choose("No Files");
    EXPECT_EQ(Browsed(), nullptr);
    EXPECT_TRUE(Chosen().empty());
    // A folder that cannot be opened gives an empty menu, which Triangle
    // closes; the file item then takes the pad again.
    std::snprintf(f->root, sizeof f->root, "host0:NOWHERE");
    Press(ZOPAD_CROSS);
    ASSERT_NE(Browsed(), nullptr);
    EXPECT_TRUE(Labels(Browsed()).empty());
    Press(ZOPAD_TRIANGLE);
    EXPECT_EQ(Browsed(), nullptr);
    Press(ZOPAD_CROSS);
    EXPECT_NE(Browsed(), nullptr);
}

TEST_F(Browser, TheCapacityCutsTheListingWithAMessage) {
    // BROWSE holds two folders and three files.
    for (int capacity : {5, 4}) {
        Open(capacity);
        zotest::ConsoleCapture out;
        Press(ZOPAD_CROSS);
        const bool warned = out.text().find("Too many files in directory!!!") != std::string::npos;
        EXPECT_EQ(warned, capacity == 4) << capacity;
        EXPECT_EQ(Labels(Browsed()).size(), size_t(capacity)) << capacity;
        Press(ZOPAD_TRIANGLE);
        eduiMenuDestroy(root_);
        root_ = nullptr;
        fwtest::ResetFramework(); // a fresh table for the next capacity
    }
}

TEST_F(Browser, CapacityZeroMakesNoTableAndCrossDoesNothing) {
    Open(0);
    Press(ZOPAD_CROSS);
    EXPECT_EQ(Browsed(), nullptr);
}

} // namespace
