#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fatal_trap.h"
#include "game/creatures/gameaihooks.h"
#include "tests/game/game_state.h"
#include "zomemfile.h"

namespace {

using GameAIHooks = gametest::GameTest;

TEST_F(GameAIHooks, InstallSetsTheHooksAndTheGamesSettings) {
    GameAIInstallHooks(true, true, false);
    EXPECT_EQ(AISysHooks.RouteUserFromNameHook, GameAIRouteUserFromName);
    EXPECT_EQ(AISysHooks.ScriptVariableHook, GameAIScriptVariable);
    EXPECT_EQ(AISysHooks.MoveModeFromNameHook, GameAIMoveModeFromName);
    EXPECT_EQ(AISysHooks.ScriptStateResetHook, nullptr); // left to the engine
    EXPECT_EQ(AISysUsePakFiles, 0);
    EXPECT_EQ(AISysReportMissingFiles, 1);
    EXPECT_EQ(AISysScriptPrint, 0);
    EXPECT_EQ(AISysNodeHeight, 5.0f);
    EXPECT_EQ(AISysLookAhead, 2.0f);
    GameAIInstallHooks(false, false, true);
    EXPECT_EQ(AISysUsePakFiles, 1);
    EXPECT_EQ(AISysScriptPrint, 1);
}

TEST_F(GameAIHooks, RouteUsersAndMoveModes) {
    EXPECT_EQ(GameAIRouteUserFromName("everyONE"), GAMEAI_ROUTE_EVERYONE);
    EXPECT_EQ(GameAIRouteUserFromName("Nobody"), GAMEAI_ROUTE_UNKNOWN);
    EXPECT_EQ(GameAIRouteUserName(GAMEAI_ROUTE_UNKNOWN), nullptr);
    // The editors' enumeration ends at once while no type exists.
    EXPECT_EQ(GameAIRouteUserAIType(0), GAMEAI_ROUTE_UNKNOWN);
    EXPECT_EQ(GameAIRouteUserAIType(GAMEAI_ROUTE_UNKNOWN), GAMEAI_ROUTE_UNKNOWN);
    uint8_t mode = 9;
    EXPECT_EQ(GameAIMoveModeFromName("walk", &mode, 0), 1);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(GameAIMoveModeFromName("Charge", &mode, 0), 1);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(GameAIMoveModeFromName("speed=3", &mode, 0), 0);
    EXPECT_EQ(mode, 2);
}

TEST_F(GameAIHooks, ScriptVariablesReadTheMessageBoard) {
    alignas(16) static uint8_t pool[4096];
    uint8_t *cursor = pool;
    AIMessageBoard *board = AISysCreateMessageBoard(&cursor, pool + sizeof pool, 8);
    GameAISetMessageBoard(board);
    AISysSetMessage(board, "DoorOpen", nullptr, 3.0f);
    float v = 0.0f;
    EXPECT_EQ(GameAIScriptVariable(nullptr, nullptr, "dooropen", &v), 1);
    EXPECT_EQ(v, 3.0f);
    EXPECT_EQ(GameAIScriptVariable(nullptr, nullptr, "Other", &v), 0);
    EXPECT_EQ(AISysNextMessage(board, AISysNextMessage(board, nullptr)), nullptr); // not created
}

TEST_F(GameAIHooks, TheGamesLevelBlock) {
    uint8_t bytes[32] = {};
    const ZoFileHandle h = ZoMemFileOpen(bytes, sizeof bytes, 1);
    ASSERT_NE(h, 0);
    GameAIWriteLevelData(h);
    EXPECT_EQ(ZoMemFilePos(h), 13);
    ZoMemFileClose(h);
    const uint8_t expected[13] = {5, 0, 0, 0, 'K', 'E', 'L', 'O', 0, 1, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 13),
              std::vector<uint8_t>(expected, expected + 13));
}

} // namespace
