#include <gtest/gtest.h>

#include <filesystem>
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
                 {true, false, hw::kMcErrUnformatted, 0},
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
