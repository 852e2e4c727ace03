// The game's AI editor glue: its registration, its record and range from
// the game pool, the game's connection types and the jump-link drawing.
#include <gtest/gtest.h>

#include <cstring>

#include "game/creatures/gameaieditor.h"
#include "game/creatures/gameaihooks.h"
#include "tests/game/game_state.h"
#include "gameapi/ai/aisys/aieditor.h"
#include "gameapi/ai/aisys/aieditor_draw.h"
#include "gameapi/edtools/edman.h"
#include "ps2video.h"
#include "zorndr2d.h"

namespace {

class GameAIEditor : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ZoVideoInit(640, 224, 0, 0, 2); // the editor's materials read the screen
    }
    void Pool(uint32_t bytes) {
        pool_.assign(bytes + 16, 0);
        top_ = (Address(pool_.data()) + 15) & ~15u;
        end_ = top_ + bytes;
        UsePool();
    }
};

TEST_F(GameAIEditor, RegisteringSetsTheScaleAndSwitchesTheAIToEditing) {
    GameAIEditorRegister(nullptr);
    ASSERT_NE(edmanGetHead(), nullptr);
    EXPECT_STREQ(edmanGetHead()->name, "New AI Editor");
    EXPECT_EQ(std::string(edmanGetHead()->id, 4), "aipt");
    EXPECT_FLOAT_EQ(aieditor_GetScale(), 0.5f);
    EXPECT_EQ(AISysEditorDisabled, 0);
}

TEST_F(GameAIEditor, InitTakesItsRecordAndRangeAndRegistersSixUniqueTypes) {
    Pool(4 * 1024 * 1024);
    const PoolRecord before = top_;
    GameAIEditorDescriptor.init();
    ASSERT_NE(GameAIEditorRecord(), nullptr);
    EXPECT_GE(top_ - before, sizeof(AIEditorRecord) + GAMEAI_EDITOR_RANGE);
    EXPECT_EQ(AIEditor.rangeEnd - AIEditor.rangeStart, GAMEAI_EDITOR_RANGE);
    EXPECT_EQ(AIEditorModules.num_modules, 6);
    ASSERT_EQ(AIEditorCnxTypes.count, 6);
    const char *names[] = {"Permanent Block", "Temporary Block",    "Link Obstacle",
                           "Link With Jump",  "Link With JumpHigh", "Link With JumpLong"};
    const uint32_t bits[] = {0x40000000u, 0x80000000u, 0x20000000u, 1, 2, 4};
    uint32_t seen = 0;
    for (int i = 0; i < 6; i++) {
        EXPECT_STREQ(AIEditorCnxTypes.types[i].name, names[i]);
        EXPECT_EQ(AIEditorCnxTypes.types[i].flag, bits[i]);
        EXPECT_EQ(seen & bits[i], 0u);
        seen |= bits[i];
    }
    EXPECT_EQ(AIEditorCnxTypes.types[3].draw, GameAIDrawJumpLink);
    EXPECT_EQ(AIEditor.options, 0x18cu);
}

TEST_F(GameAIEditor, APoolWithoutRoomForTheRangeIsFatal) {
    Pool(1024 * 1024);
    const auto [traps, text] = gametest::Trapped([] { GameAIEditorDescriptor.init(); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("Insuficcient buffer space for ai editor"), std::string::npos) << text;
}

TEST_F(GameAIEditor, JumpLinksDrawThreeLinesAndTwoMoreForHighAndLong) {
    const ZoVec a = {0, 0, 0}, b = {0, 0, 10};
    for (const auto &[types, lines] : {std::pair{1u, 3}, {2u, 5}, {4u, 5}, {6u, 5}}) {
        const int before = ZoRndrDebugLineCount();
        GameAIDrawJumpLink(&a, &b, types, 0xffffffffu, 1.0f);
        EXPECT_EQ(ZoRndrDebugLineCount() - before, lines) << types;
    }
}

TEST_F(GameAIEditor, ATypeWithoutAModelDrawsTheDefaultEllipsoidAndNoArcWithoutALocator) {
    const ZoVec at = {1, 0, 1};
    AIEdCreature launcher{};
    std::strcpy(launcher.placed.script, "ThrenixLaunch");
    for (void *record : {static_cast<void *>(nullptr), static_cast<void *>(&launcher)}) {
        const int before = ZoRndrDebugLineCount();
        GameAIDrawAIType(&at, 0, 3, 0, record);
        // Nine rings of sixteen lines and the sixteen lines between each pair.
        EXPECT_EQ(ZoRndrDebugLineCount() - before, 9 * 16 + 8 * 16);
    }
}

} // namespace
