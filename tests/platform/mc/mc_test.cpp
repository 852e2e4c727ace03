#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/mc/mc.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

class McService : public zotest::TempFolderTest {
  protected:
    McService() : TempFolderTest("mc") {}
    void SetUp() override { mc_.SetRoot(base_); }
    void TearDown() override { mc_.Reset(); }
    int Wait() {
        int result = 12345;
        EXPECT_EQ(mc_.Sync(false, &result), 1);
        return result;
    }
    int Free(int port) {
        int type = 0, free = 0, format = 0;
        EXPECT_EQ(mc_.GetInfo(port, 0, &type, &free, &format), 0);
        Wait();
        return free;
    }
    hw::McService mc_;
};

TEST_F(McService, InfoForEachState) {
    struct Case {
        bool present, formatted;
        int result, format;
    } cases[] = {{true, true, hw::kMcOk, 1},
                 {true, false, hw::kMcOk, 0}, // unformatted, the same card
                 {false, true, hw::kMcErrNoCard, -1}};
    for (const Case &c : cases) {
        mc_.SetPresent(1, 0, c.present);
        mc_.SetFormatted(1, 0, c.formatted);
        int type = -1, free = -1, format = -1;
        ASSERT_EQ(mc_.GetInfo(1, 0, &type, &free, &format), 0);
        EXPECT_EQ(Wait(), c.result);
        EXPECT_EQ(format, c.format);
        if (c.present) {
            EXPECT_EQ(type, hw::kMcTypePs2);
        }
    }
    EXPECT_EQ(mc_.SlotMax(0), 1);
    EXPECT_EQ(mc_.SlotMax(2), 0);
    ASSERT_EQ(mc_.GetInfo(0, 1, nullptr, nullptr, nullptr), 0); // beyond the slots
    EXPECT_EQ(Wait(), hw::kMcErrNoCard);
}

TEST_F(McService, FreeSpaceInClusters) {
    EXPECT_EQ(Free(0), hw::kMcClusters);
    ASSERT_EQ(mc_.Mkdir(0, 0, "DIR"), 0);
    EXPECT_EQ(Wait(), 0);
    ASSERT_EQ(mc_.Open(0, 0, "DIR/F", hw::kMcWrite | hw::kMcCreate), 0);
    int fd = Wait();
    ASSERT_GE(fd, 0);
    std::string data(1025, 'x');
    mc_.Write(fd, data.data(), 1025);
    EXPECT_EQ(Wait(), 1025);
    EXPECT_EQ(Free(0), hw::kMcClusters - 1 - 2); // the directory, two clusters of data
    EXPECT_EQ(Free(1), hw::kMcClusters);
    mc_.Fill(0, 0, hw::kMcClusters - 3);
    mc_.Write(fd, "y", 1); // fits in the second cluster
    EXPECT_EQ(Wait(), 1);
    mc_.Write(fd, data.data(), 1024);
    EXPECT_EQ(Wait(), hw::kMcErrFull);
    mc_.Close(fd);
    Wait();
}

TEST_F(McService, OneRequestAtATime) {
    ASSERT_EQ(mc_.Open(0, 0, "A", hw::kMcWrite | hw::kMcCreate), 0);
    EXPECT_EQ(mc_.Open(0, 0, "B", hw::kMcWrite | hw::kMcCreate), hw::kMcErrBusy);
    int fd = Wait();
    EXPECT_EQ(mc_.Sync(false, nullptr), -1); // nothing issued
    int fds[hw::kMcMaxFiles - 1];
    for (int &f : fds) {
        mc_.Open(0, 0, "A", hw::kMcRead);
        f = Wait();
        EXPECT_GE(f, 0);
    }
    mc_.Open(0, 0, "A", hw::kMcRead);
    EXPECT_EQ(Wait(), hw::kMcErrTooMany);
    mc_.Close(fd);
    EXPECT_EQ(Wait(), 0);
    mc_.Close(fd);
    EXPECT_EQ(Wait(), hw::kMcErrBadFd);
}

TEST_F(McService, FormatEmptiesTheCard) {
    mc_.Mkdir(0, 0, "SAVE");
    Wait();
    mc_.SetFormatted(0, 0, false);
    mc_.Open(0, 0, "SAVE/X", hw::kMcWrite | hw::kMcCreate);
    EXPECT_EQ(Wait(), hw::kMcErrUnformatted);
    mc_.Format(0, 0);
    EXPECT_EQ(Wait(), 0);
    hw::McDirRecord table[4];
    mc_.GetDir(0, 0, "/*", 4, table);
    EXPECT_EQ(Wait(), 0);
    mc_.SetPresent(0, 0, false);
    mc_.Format(0, 0);
    EXPECT_EQ(Wait(), hw::kMcErrNoCard);
}

} // namespace

namespace {

TEST_F(McService, RelativeNamesFollowTheCurrentDirectory) {
    mc_.Mkdir(0, 0, "SAVE");
    Wait();
    mc_.Chdir(0, 0, "/NONE");
    EXPECT_EQ(Wait(), hw::kMcErrNoEntry);
    mc_.Chdir(0, 0, "/SAVE");
    EXPECT_EQ(Wait(), 0);
    mc_.Open(0, 0, "F", hw::kMcWrite | hw::kMcCreate);
    int fd = Wait();
    ASSERT_GE(fd, 0);
    mc_.Close(fd);
    Wait();
    EXPECT_TRUE(fs::exists(fs::path(mc_.CardFolder(0, 0)) / "SAVE" / "F"));
    hw::McDirRecord table[4];
    mc_.GetDir(0, 0, "F*", 4, table);
    EXPECT_EQ(Wait(), 1);
    mc_.GetDir(0, 0, "/SAVE", 4, table);
    EXPECT_EQ(Wait(), 1);
    mc_.Chdir(0, 0, "/");
    EXPECT_EQ(Wait(), 0);
    mc_.Delete(0, 0, "SAVE/F");
    EXPECT_EQ(Wait(), 0);
}

TEST_F(McService, AnotherCardAnswersOnceAndLatencyHoldsTheResult) {
    mc_.SetPresent(0, 0, false);
    mc_.SetPresent(0, 0, true);
    int type = 0;
    mc_.GetInfo(0, 0, &type, nullptr, nullptr);
    EXPECT_EQ(Wait(), -1);
    mc_.GetInfo(0, 0, &type, nullptr, nullptr);
    EXPECT_EQ(Wait(), 0);
    mc_.SetFormatted(0, 0, false);
    mc_.Swap(0, 0);
    mc_.GetInfo(0, 0, &type, nullptr, nullptr);
    EXPECT_EQ(Wait(), -2);
    mc_.SetFormatted(0, 0, true);
    mc_.SetLatency(2);
    mc_.GetInfo(0, 0, nullptr, nullptr, nullptr);
    int r = 5;
    EXPECT_EQ(mc_.Sync(true, &r), 0);
    EXPECT_EQ(mc_.Sync(true, &r), 0);
    EXPECT_EQ(mc_.Sync(true, &r), 1);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(mc_.Sync(true, &r), -1);
}

TEST_F(McService, FaultsFailPullAndCut) {
    mc_.FailRequest(2);
    mc_.Mkdir(0, 0, "A");
    EXPECT_EQ(Wait(), 0);
    mc_.Mkdir(0, 0, "B");
    EXPECT_EQ(Wait(), hw::kMcErrDenied);
    mc_.Open(0, 0, "A/F", hw::kMcWrite | hw::kMcCreate);
    int fd = Wait();
    mc_.CutWrite(2, 3);
    mc_.Write(fd, "abcdef", 6);
    EXPECT_EQ(Wait(), 6);
    mc_.Write(fd, "ghijkl", 6);
    EXPECT_EQ(Wait(), hw::kMcErrNoCard);
    mc_.Close(fd);
    Wait();
    EXPECT_EQ(fs::file_size(fs::path(mc_.CardFolder(0, 0)) / "A" / "F"), 9u);
    mc_.SetPresent(0, 0, true);
    mc_.PullAfter(0, 0, 1);
    mc_.GetInfo(0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(Wait(), -1); // back in: another card
    mc_.GetInfo(0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(Wait(), hw::kMcErrNoCard);
    mc_.SetPresent(0, 0, true);
    mc_.Unformat(0, 0);
    EXPECT_EQ(Wait(), 0);
    mc_.Open(0, 0, "X", hw::kMcWrite | hw::kMcCreate);
    EXPECT_EQ(Wait(), hw::kMcErrUnformatted);
}

} // namespace

namespace {

// Taking a card out frees the descriptors of its files: once it is back,
// every descriptor can be opened again.
TEST_F(McService, APulledCardFreesItsDescriptors) {
    for (int i = 0; i < hw::kMcMaxFiles; i++) {
        const std::string name = "F" + std::to_string(i);
        ASSERT_EQ(mc_.Open(0, 0, name.c_str(), hw::kMcWrite | hw::kMcCreate), 0);
        EXPECT_GE(Wait(), 0);
    }
    ASSERT_EQ(mc_.Open(0, 0, "more", hw::kMcWrite | hw::kMcCreate), 0);
    EXPECT_EQ(Wait(), hw::kMcErrTooMany);
    mc_.SetPresent(0, 0, false);
    mc_.SetPresent(0, 0, true);
    for (int i = 0; i < hw::kMcMaxFiles; i++) {
        ASSERT_EQ(mc_.Open(0, 0, "again", hw::kMcWrite | hw::kMcCreate), 0);
        EXPECT_EQ(Wait(), i);
    }
}

// A close that fails keeps the file open; issued again, it closes it.
TEST_F(McService, AFailedCloseCanBeIssuedAgain) {
    ASSERT_EQ(mc_.Open(0, 0, "f", hw::kMcWrite | hw::kMcCreate), 0);
    const int fd = Wait();
    ASSERT_GE(fd, 0);
    mc_.FailRequest(1);
    ASSERT_EQ(mc_.Close(fd), 0);
    EXPECT_LT(Wait(), 0);
    ASSERT_EQ(mc_.Close(fd), 0);
    EXPECT_EQ(Wait(), hw::kMcOk);
}

TEST_F(McService, RenameReplacesInTheSameFolder) {
    ASSERT_EQ(mc_.Mkdir(0, 0, "DIR"), 0);
    Wait();
    for (const char *name : {"DIR/old", "DIR/new~"}) {
        ASSERT_EQ(mc_.Open(0, 0, name, hw::kMcWrite | hw::kMcCreate), 0);
        const int fd = Wait();
        ASSERT_EQ(mc_.Write(fd, name, 4), 0);
        Wait();
        ASSERT_EQ(mc_.Close(fd), 0);
        Wait();
    }
    ASSERT_EQ(mc_.Rename(0, 0, "DIR/new~", "old"), 0);
    EXPECT_EQ(Wait(), hw::kMcOk);
    const fs::path dir = fs::path(mc_.CardFolder(0, 0)) / "DIR";
    EXPECT_FALSE(fs::exists(dir / "new~"));
    std::ifstream in(dir / "old", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "DIR/");
    ASSERT_EQ(mc_.Rename(0, 0, "DIR/none", "x"), 0);
    EXPECT_EQ(Wait(), hw::kMcErrNoEntry);
    ASSERT_EQ(mc_.Rename(0, 0, "DIR/old", "../up"), 0); // a name, not a path
    EXPECT_EQ(Wait(), hw::kMcErrDenied);
    mc_.SetPresent(0, 0, false);
    ASSERT_EQ(mc_.Rename(0, 0, "DIR/old", "y"), 0);
    EXPECT_EQ(Wait(), hw::kMcErrNoCard);
}

} // namespace
