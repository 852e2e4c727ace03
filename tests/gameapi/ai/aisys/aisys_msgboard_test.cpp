/*
 * Exercises the message board, a fixed number of named float values kept in a memory pool that the
 * caller supplies. The fixture makes a new board for 64 messages before each test; messages are
 * then set and read by name, and Names() walks the board to show which exist and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/ai/aisys/aisys.h"
#include "zoerror.h"

namespace {

class AIMessageBoardTest : public testing::Test {
  protected:
    void SetUp() override {
        // The static pool is reused, so the cursor goes back to its start and each new board
        // overwrites the last.
        cursor = pool;
        board = AISysCreateMessageBoard(&cursor, pool + sizeof pool, 64);
        ASSERT_NE(board, nullptr);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (AIMessage *m = AISysNextMessage(board, nullptr); m; m = AISysNextMessage(board, m)) {
            // A name of full length is stored without a terminator, so the copy needs one byte
            // more.
            char name[AIMESSAGE_NAME_SIZE + 1];
            AISysMessageName(m, name);
            names.push_back(name);
        }
        return names;
    }
    alignas(16) static uint8_t pool[8192];
    uint8_t *cursor = nullptr;
    AIMessageBoard *board = nullptr;
};
alignas(16) uint8_t AIMessageBoardTest::pool[8192];

TEST_F(AIMessageBoardTest, ReadingCreatesAndNamesIgnoreCase) {
    EXPECT_EQ(AISysGetMessage(board, "Door1", nullptr), 0.0f);
    EXPECT_EQ(Names(), std::vector<std::string>{"Door1"});
    AISysSetMessage(board, "door1", nullptr, 2.5f);
    EXPECT_EQ(AISysGetMessage(board, "DOOR1", nullptr), 2.5f);
    AISysSetMessage(board, "Gate", nullptr, 1.0f);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Door1", "Gate"})); // in order of first use
    AIMessage *gate = AISysFindMessage(board, "Gate", nullptr);
    // The third argument is a message already found: it is returned as it is, without comparing
    // names.
    EXPECT_EQ(AISysFindMessage(board, "other", gate), gate);
    EXPECT_EQ(AISysFindMessage(board, nullptr, nullptr), nullptr);
    AISysResetMessageBoard(board);
    EXPECT_TRUE(Names().empty());
}

TEST_F(AIMessageBoardTest, TheFirst32CharactersDecide) {
    const std::string name32(32, 'x');
    AISysSetMessage(board, (name32 + "tail").c_str(), nullptr, 4.0f);
    EXPECT_EQ(AISysGetMessage(board, (name32 + "other").c_str(), nullptr), 4.0f);
    EXPECT_EQ(AISysGetMessage(board, name32.c_str(), nullptr), 4.0f);
    EXPECT_EQ(Names(), std::vector<std::string>{name32}); // kept without a terminator
    EXPECT_EQ(AISysGetMessage(board, std::string(31, 'x').c_str(), nullptr), 0.0f);
}

TEST_F(AIMessageBoardTest, AFullBoardCreatesNothingMore) {
    for (int i = 0; i < 64; i++)
        ASSERT_NE(AISysSetMessage(board, ("m" + std::to_string(i)).c_str(), nullptr, 1.0f),
                  nullptr);
    EXPECT_EQ(AISysSetMessage(board, "m64", nullptr, 1.0f), nullptr);
    // On a full board an unknown name reads as 0.0 and is not added, which leaves the count at 64.
    EXPECT_EQ(AISysGetMessage(board, "m64", nullptr), 0.0f);
    EXPECT_EQ(AISysGetMessage(board, "m63", nullptr), 1.0f);
    EXPECT_EQ(Names().size(), 64u);
    EXPECT_EQ(AISysGetMessage(nullptr, "m1", nullptr), 0.0f);
    EXPECT_EQ(AISysNextMessage(nullptr, nullptr), nullptr);
}

TEST(AIMessageBoard, APoolTooSmallIsFatal) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    alignas(16) static uint8_t small[256];
    uint8_t *cursor = small;
    // 64 names of 32 characters alone need 2048 bytes, far more than 256.
    EXPECT_EQ(AISysCreateMessageBoard(&cursor, small + sizeof small, 64), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("AISysBufferAlloc: Level buffer not big enough!!!!!!!!!!!!"),
              std::string::npos);
    EXPECT_EQ(AISysCreateMessageBoard(nullptr, small + sizeof small, 1), nullptr);
    EXPECT_NE(out.text().find("AISysBufferAlloc: No buffer!!!!!"), std::string::npos);
    // The status is global, so the error provoked here is cleared for the tests that follow.
    ZoErrorStatus = 0;
}

} // namespace
