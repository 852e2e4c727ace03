/*
 * Checks what the game plugs into the AI engine: the hook functions, the engine settings, and the
 * small block it writes into a level file. Installing the hooks sets both the function pointers
 * and the settings, while the other tests call the hook functions directly. Their answers depend
 * on shared game state: the hero slots and the running level for route users, and the message
 * board for script variables. That state has to be set before a hook is asked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fatal_trap.h"
#include "game/creatures/creaturedata.h"
#include "game/creatures/gameaihooks.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "tests/game/game_state.h"
#include "zomemfile.h"

namespace {

using GameAIHooks = gametest::GameTest;

TEST_F(GameAIHooks, InstallSetsTheHooksAndTheGamesSettings) {
    // The first argument works the other way round from the setting: true gives a pak setting of
    // 0, false gives 1. The last one is passed on as it is to script printing.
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
    // No hero slot is filled and no level runs: no type.
    EXPECT_EQ(GameAIRouteUserAIType(0), GAMEAI_ROUTE_UNKNOWN);
    EXPECT_EQ(GameAIRouteUserAIType(GAMEAI_ROUTE_HEROES), GAMEAI_ROUTE_UNKNOWN);
    EXPECT_EQ(GameAIRouteUserAIType(GAMEAI_ROUTE_UNKNOWN), GAMEAI_ROUTE_UNKNOWN);
    // Starts at a value that none of the modes tested here has, so a write by the hook is visible.
    uint8_t mode = 9;
    EXPECT_EQ(GameAIMoveModeFromName("walk", &mode, 0), 1);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(GameAIMoveModeFromName("Charge", &mode, 0), 1);
    EXPECT_EQ(mode, 2);
    // An unknown word answers 0 and leaves the mode from the call before.
    EXPECT_EQ(GameAIMoveModeFromName("speed=3", &mode, 0), 0);
    EXPECT_EQ(mode, 2);
}

// Route users 0 to 5 are the hero slots (2 x group + member), from 6 on the
// running level's creature types in order; 255 ends the list.
TEST_F(GameAIHooks, RouteUsersAnswerTheHeroSlotsAndTheLevelsCreatureTypes) {
    static CreatureDef defs[4];
    static const char *const kNames[4] = {"Player", "1Skarel", "2Skarel", "1Threnix"};
    for (int i = 0; i < 4; i++) {
        defs[i] = CreatureDef{};
        defs[i].Name = kNames[i];
        CreatureDefs.Add(&defs[i]);
    }
    GameSys.remapDefs[1][1] = &defs[3]; // group 1, member 1: route user 3
    static LevelRecord level;
    level = LevelRecord{};
    // The level lists the definitions in another order than they were added, so route user 6 shows
    // that the level's order counts.
    level.creatures[0] = &defs[2];
    level.creatures[1] = &defs[1];
    level.creatureCount = 2;
    LevelWorld = &level;
    struct Case {
        uint8_t index;
        int type;
    };
    const Case cases[] = {
        {0, 255},        {2, 255},        {3, defs[3].Id}, {5, 255},
        {6, defs[2].Id}, {7, defs[1].Id}, {8, 255},        {GAMEAI_ROUTE_EVERYONE, 255},
        {255, 255}};
    for (const Case &c : cases)
        EXPECT_EQ(GameAIRouteUserAIType(c.index), c.type) << int(c.index);
    EXPECT_STREQ(GameAIRouteUserName(7), "1Skarel");
    EXPECT_EQ(GameAIRouteUserName(8), nullptr);
    LevelWorld = nullptr;
    EXPECT_EQ(GameAIRouteUserAIType(6), GAMEAI_ROUTE_UNKNOWN); // no level runs
}

TEST_F(GameAIHooks, ScriptVariablesReadTheMessageBoard) {
    alignas(16) static uint8_t pool[4096];
    uint8_t *cursor = pool;
    AIMessageBoard *board = AISysCreateMessageBoard(&cursor, pool + sizeof pool, 8);
    GameAISetMessageBoard(board);
    AISysSetMessage(board, "DoorOpen", nullptr, 3.0f);
    float v = 0.0f;
    // The name differs in case from the one set, so the lookup must ignore case.
    EXPECT_EQ(GameAIScriptVariable(nullptr, nullptr, "dooropen", &v), 1);
    EXPECT_EQ(v, 3.0f);
    EXPECT_EQ(GameAIScriptVariable(nullptr, nullptr, "Other", &v), 0);
    EXPECT_EQ(AISysNextMessage(board, AISysNextMessage(board, nullptr)), nullptr); // not created
}

TEST_F(GameAIHooks, TheGamesLevelBlock) {
    // Larger than the block, so the file position after writing shows its exact size.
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
