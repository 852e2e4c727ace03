// The game's AI editor glue: its registration, its record and range from
// the game pool, the game's connection types and the jump-link drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "aifile.h"
#include "game/creatures/GameAI.h"
#include "game/creatures/gameaieditor.h"
#include "game/framework/lev.h"
#include "game/creatures/gameaihooks.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/game_state.h"
#include "gameapi/ai/aisys/aieditor.h"
#include "gameapi/ai/aisys/aieditor_draw.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "ps2video.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zorndr2d.h"

namespace {

// Fixture for the tests that call the editor's functions directly. The pool is not made in SetUp:
// a test that needs one calls Pool with its own size, because the size decides whether the
// editor's init succeeds.
class GameAIEditor : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ZoVideoInit(640, 224, 0, 0, 2); // the editor's materials read the screen
    }
    // Makes a zeroed pool of the given size whose start lies on a 16 byte boundary. The 16 extra
    // bytes pay for the rounding: a buffer starting at an address that ends in 4 has its pool
    // start 12 bytes later, and the end still falls inside the buffer. A second call may move the
    // buffer, so nothing taken from an earlier pool may be used after it.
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
    // The id is compared as exactly four characters, so the check does not need a terminator after
    // them.
    EXPECT_EQ(std::string(edmanGetHead()->id, 4), "aipt");
    EXPECT_FLOAT_EQ(aieditor_GetScale(), 0.5f);
    // The flag is a negative one: 0 means that editing is on.
    EXPECT_EQ(AISysEditorDisabled, 0);
}

TEST_F(GameAIEditor, InitTakesItsRecordAndRangeAndRegistersSixUniqueTypes) {
    Pool(4 * 1024 * 1024);
    const PoolRecord before = top_;
    GameAIEditorDescriptor.init();
    ASSERT_NE(GameAIEditorRecord(), nullptr);
    // Init takes its memory from the bottom of the pool by moving top_ up. The check is "at least"
    // because alignment may add a few bytes to the two sizes.
    EXPECT_GE(top_ - before, sizeof(AIEditorRecord) + GAMEAI_EDITOR_RANGE);
    EXPECT_EQ(AIEditor.rangeEnd - AIEditor.rangeStart, GAMEAI_EDITOR_RANGE);
    EXPECT_EQ(AIEditorModules.num_modules, 6);
    ASSERT_EQ(AIEditorCnxTypes.count, 6);
    const char *names[] = {"Permanent Block", "Temporary Block",    "Link Obstacle",
                           "Link With Jump",  "Link With JumpHigh", "Link With JumpLong"};
    const uint32_t bits[] = {0x40000000u, 0x80000000u, 0x20000000u, 1, 2, 4};
    // Collects the bits met so far. The types share one mask on a link, so two types with a common
    // bit could not be told apart.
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
    // One megabyte is too small for the editor's range, while the four of the test above are
    // enough.
    Pool(1024 * 1024);
    // Trapped runs the function and hands back how many fatal stops it made and their text, so the
    // message can be checked without ending the test program.
    const auto [traps, text] = gametest::Trapped([] { GameAIEditorDescriptor.init(); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("Insuficcient buffer space for ai editor"), std::string::npos) << text;
}

TEST_F(GameAIEditor, JumpLinksDrawThreeLinesAndTwoMoreForHighAndLong) {
    const ZoVec a = {0, 0, 0}, b = {0, 0, 10};
    // The types are a mask. 6 is high and long together, and it still gives 3 + 2 = 5 lines: the
    // two further lines are drawn once, not once for each bit.
    for (const auto &[types, lines] : {std::pair{1u, 3}, {2u, 5}, {4u, 5}, {6u, 5}}) {
        // The line count keeps running across calls, so what one call drew is the difference
        // between two readings.
        const int before = ZoRndrDebugLineCount();
        GameAIDrawJumpLink(&a, &b, types, 0xffffffffu, 1.0f);
        EXPECT_EQ(ZoRndrDebugLineCount() - before, lines) << types;
    }
}

TEST_F(GameAIEditor, ATypeWithoutAModelDrawsTheDefaultEllipsoidAndNoArcWithoutALocator) {
    const ZoVec at = {1, 0, 1};
    // Zeroed, so the record has no locator. The script name alone must then not be enough to draw
    // an arc.
    AIEdCreature launcher{};
    std::strcpy(launcher.placed.script, "ThrenixLaunch");
    // Both cases must give the same count: no record, and a record with a launch script but no
    // locator. An arc would show up as extra lines in the second.
    for (void *record : {static_cast<void *>(nullptr), static_cast<void *>(&launcher)}) {
        const int before = ZoRndrDebugLineCount();
        GameAIDrawAIType(&at, 0, 3, 0, record);
        // Nine rings of sixteen lines and the sixteen lines between each pair.
        EXPECT_EQ(ZoRndrDebugLineCount() - before, 9 * 16 + 8 * 16);
    }
}

TEST_F(GameAIEditor, LeavingRebindsTheLevelScriptsToTheRebuiltPath) {
    Pool(8 * 1024 * 1024);
    std::filesystem::remove_all(zotest::HostRoot() + "/SCRIPTS");
    std::filesystem::remove_all(zotest::HostRoot() + "/LEVELS");
    // Pak files are switched off so that the loose script and level files written below are the
    // ones read.
    AISysSetUsePakFiles(0);
    std::filesystem::create_directories(zotest::HostRoot() + "/SCRIPTS");
    zotest::WriteHostFile("SCRIPTS/DEFAULT.SCP", "STATE Base\n{\nACTIONS\n{\nResetTimer\n}\n}\n");
    zotest::WriteHostFile("SCRIPTS/SCRIPT.TXT", "default\n");
    const std::vector<uint8_t> bytes = zotools::AiLevelFile(zotools::AiSampleLevel());
    // The folder follows from the level record below: its path, then its name, then AI.AI2.
    std::filesystem::create_directories(zotest::HostRoot() + "/LEVELS/TEST/TEST");
    zotest::WriteHostFile("LEVELS/TEST/TEST/AI.AI2", std::string(bytes.begin(), bytes.end()));
    GameSys.noPak = 1;
    // The scripts must be on disk by now, since adding the game AI loads the global scripts.
    auto *g = static_cast<GameAI *>(ThingsAdd(new GameAI()));
    LevelRecord record{};
    record.name = "Test";
    record.path = "Levels\\Test";
    std::vector<uint8_t> buffer(sizeof(LocatorGroupSet) + 64, 0);
    PoolRecord top = static_cast<PoolRecord>(reinterpret_cast<uintptr_t>(buffer.data()));
    uint32_t bufEnd = top + static_cast<uint32_t>(buffer.size());
    g->Load(&record, &top, &bufEnd);
    AILevelData *l = g->levelData;
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->network, nullptr);
    AIPath *main = l->network->paths[0];
    // The first level script's record on the link SE to NE, near NE.
    AICreature &ai = g->levelScriptAI[0];
    // Looks the link up by its end nodes, not by a fixed index. The assertion after the loop stops
    // the test if the sample level has no link running from node 1 to node 2.
    for (int i = 0; i < main->num_cnx; i++)
        if (main->cnx[i].node_a == 1 && main->cnx[i].node_b == 2)
            ai.path_pos.cnx = &main->cnx[i];
    ASSERT_NE(ai.path_pos.cnx, nullptr);
    ai.path_pos.path = main;
    // Measured from SE at z -6 towards NE at z 6, so 0.8 stands for z = -6 + 0.8 * 12 = 3.6.
    ai.path_pos.along = 0.8f;
    ai.locator = AISysFindLocator(l, "Lookout");
    // The script instance holds its own copy of the position, with its own pointers into the path.
    // It has to be rebound separately from the record's.
    g->levelScriptInst[0].actionPath = ai.path_pos;

    GameAIEditorDescriptor.init();
    ASSERT_NE(GameAIEditorRecord(), nullptr);
    // Enter turns the loaded level into the editor's lists, and currentNet is set from here on.
    // Init has to come first because it provides the record.
    GameAIEditorDescriptor.enter();
    AIEditorRecord *r = GameAIEditorRecord();
    ASSERT_NE(r->currentNet, nullptr);
    // A node in front of the others, linked to the first.
    auto *first = static_cast<AIEdPathNode *>(ZoListGetHead(&r->currentNet->nodes));
    const ZoVec at = {-9.0f, 0.0f, -9.0f};
    AIEdPathNode *added = aieditor_NewNode(r->currentNet, &at);
    added->radius = 1.0f;
    aieditor_Link(added, first);
    // Moving the new node to the head pushes the old nodes one index further. A rebind that simply
    // kept the old node or link numbers would then end on the wrong link.
    ZoListRemove(&r->currentNet->nodes, added);
    ZoListAddHead(&r->currentNet->nodes, added);
    // The numbers follow the list order, so they are dealt out again after the move and before
    // leave builds the path from the list.
    aieditor_RenumberNodes();
    GameAIEditorDescriptor.leave();

    // Read again, because leave has rebuilt the path and the earlier pointer may no longer be the
    // level's.
    main = l->network->paths[0];
    // The sample's six nodes and the added one.
    ASSERT_EQ(main->num_nodes, 7);
    EXPECT_EQ(ai.path_pos.path, main);
    for (const AIPathPos *pos : {&ai.path_pos, &g->levelScriptInst[0].actionPath}) {
        // Checks that the pointer lies inside the new link array before it is followed. A pointer
        // left from the old path would fail here.
        ASSERT_TRUE(pos->cnx >= main->cnx && pos->cnx < main->cnx + main->num_cnx);
        const AIPathNode &a = main->nodes[pos->cnx->node_a], &b = main->nodes[pos->cnx->node_b];
        // SE (6, -6) and NE (6, 6), whichever way the link now runs.
        EXPECT_FLOAT_EQ(a.pos.x, 6.0f);
        EXPECT_FLOAT_EQ(b.pos.x, 6.0f);
        // The rebuilt link may run from NE to SE. The same spot is then 1 - 0.8 = 0.2 along it,
        // which is again z 3.6.
        EXPECT_FLOAT_EQ(pos->along, a.pos.z < b.pos.z ? 0.8f : 0.2f);
    }
    // The locators are rebuilt too, so the pointer must lie in the present array and still lead to
    // the same name.
    ASSERT_TRUE(ai.locator >= l->locators && ai.locator < l->locators + l->num_locators);
    EXPECT_STREQ(ai.locator->name, "Lookout");
    // The same folders are also removed at the start of the test, because a failed assertion
    // returns before reaching this.
    std::filesystem::remove_all(zotest::HostRoot() + "/SCRIPTS");
    std::filesystem::remove_all(zotest::HostRoot() + "/LEVELS");
}

// The editor driven through its descriptor with pad frames, as the game
// hands pad 0 to it while the editor switch is on; the level is then loaded
// again from the saved file and the creature manager spawns the placement.
class GameAIEditorRun : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ZoVideoInit(640, 224, 0, 0, 2);
        pool_.assign(kBytes + 16, 0);
        top_ = (Address(pool_.data()) + 15) & ~15u;
        end_ = top_ + kBytes;
        UsePool();
        SeekTableInit();
        // The creature system takes its share of the pool first and moves top_ up. The editor's
        // init later takes its range from what is left.
        auto [traps, text] = gametest::Trapped([&] { CreatureOnceInit(&top_, end_); });
        ASSERT_EQ(traps, 0) << text;
        // The one definition added here. It is the type 0 that the test picks in the editor and
        // expects back from the saved file.
        gametest::AddCreatureDef(def_, "Skarel", 10, 0.5f);
        for (const char *d : {"/SCRIPTS", "/LEVELS"})
            std::filesystem::remove_all(zotest::HostRoot() + d);
    }
    void TearDown() override {
        // The manager goes while the game state still stands. If the test stopped before making
        // one, the pointer is null and the delete does nothing.
        delete mgr_;
        for (const char *d : {"/SCRIPTS", "/LEVELS"})
            std::filesystem::remove_all(zotest::HostRoot() + d);
        GameTest::TearDown();
    }
    // One editor update of 0.04 seconds. A button pressed in this frame also counts as down, so it
    // is put into both masks, while held buttons enter only the second.
    void Frame(uint32_t pressed, uint32_t held = 0) {
        pad_.pressed = pressed;
        pad_.buttons = pressed | held;
        GameAIEditorDescriptor.update(&pad_, 0.04f);
    }
    // Moves the editor camera and runs a frame without buttons first, so the editor has updated at
    // the new place before the press arrives.
    void At(float x, float z, uint32_t pressed) {
        const float p[3] = {x, 0.0f, z};
        edcamSetPosition(p);
        Frame(0);
        Frame(pressed);
    }
    // The innermost open menu, which is the one that takes the input, or null when the editor has
    // no record or no open menu.
    EduiMenu *Deepest() {
        AIEditorRecord *r = GameAIEditorRecord();
        return r && r->menu ? eduiMenuDeepest(r->menu) : nullptr;
    }
    // Makes the item with exactly this label current and presses cross on it. It returns straight
    // after the press and does not touch the item again, since the choice may close the menu. The
    // answer is false when no menu is open or no label matches.
    bool Choose(const char *label) {
        for (EduiItem *i = Deepest() ? Deepest()->first : nullptr; i; i = i->next)
            if (i->label && std::strcmp(i->label, label) == 0) {
                Deepest()->current = i;
                Frame(ZOPAD_CROSS);
                return true;
            }
        return false;
    }
    bool Mode(const char *name) {
        Frame(ZOPAD_SQUARE);
        return Choose("Select Editor Mode") && Choose(name);
    }
    static constexpr uint32_t kBytes = 16 * 1024 * 1024;
    CreatureDef def_{};
    CreatureManager *mgr_ = nullptr;
    ZoPad pad_{};
};

TEST_F(GameAIEditorRun, APlacementMadeWithThePadIsSavedReloadedAndSpawnsThere) {
    AISysSetUsePakFiles(0);
    std::filesystem::create_directories(zotest::HostRoot() + "/SCRIPTS");
    zotest::WriteHostFile("SCRIPTS/DEFAULT.SCP", "STATE Base\n{\nACTIONS\n{\nResetTimer\n}\n}\n");
    zotest::WriteHostFile("SCRIPTS/SCRIPT.TXT", "default\n");
    const std::vector<uint8_t> bytes = zotools::AiLevelFile(zotools::AiSampleLevel());
    std::filesystem::create_directories(zotest::HostRoot() + "/LEVELS/TEST/TEST");
    zotest::WriteHostFile("LEVELS/TEST/TEST/AI.AI2", std::string(bytes.begin(), bytes.end()));
    GameSys.noPak = 1;
    auto *g = static_cast<GameAI *>(ThingsAdd(new GameAI()));
    LevelRecord record{};
    record.name = "Test";
    record.path = "Levels\\Test";
    g->Load(&record, nullptr, nullptr);
    ASSERT_NE(g->levelData, nullptr);
    // The sample has no placements, so the single one found after the reload must come from the
    // editor.
    ASSERT_EQ(g->levelData->num_creatures, 0);
    LevelWorld = &record;

    GameAIEditorDescriptor.init();
    GameAIEditorDescriptor.enter();
    AIEditorRecord *r = GameAIEditorRecord();
    ASSERT_NE(r, nullptr);
    // On the sample's link from SW (-6, -6) to SE (6, -6): an area, a
    // locator, and a placement that the area wakes.
    ASSERT_TRUE(Mode("AIEDITOR_AREAS"));
    At(0, -6, ZOPAD_CROSS);
    ASSERT_NE(r->selectedArea, nullptr);
    ASSERT_TRUE(Mode("AIEDITOR_LOCATORS"));
    At(3, -6, ZOPAD_CROSS);
    ASSERT_NE(r->selectedLocator, nullptr);
    EXPECT_STREQ(r->selectedLocator->locator.name, "Locator_1");
    ASSERT_TRUE(Mode("AIEDITOR_CREATURES"));
    AIEditor.creatureType = 0; // no hero slot is filled, so the type list is empty
    At(0, -6, ZOPAD_CROSS);
    ASSERT_NE(r->selectedCreature, nullptr);
    EXPECT_STREQ(r->selectedCreature->placed.name, "Skarel_1");
    // The placement stays selected while the camera moves away, so it keeps its own position at x
    // 0 and gains a locator at x 3.
    At(3, -6, ZOPAD_CIRCLE); // the locator under the cursor becomes its locator
    Frame(ZOPAD_SQUARE);
    ASSERT_TRUE(Choose("Activation Conditions"));
    ASSERT_TRUE(Choose("AREA \"Area1\""));
    // Backs out of the conditions menu, so that the deepest menu is again the one holding the save
    // item.
    Frame(ZOPAD_TRIANGLE);
    ASSERT_TRUE(Choose("Save AI Data"));
    EXPECT_EQ(r->menu, nullptr) << "saved where the level is read from";
    EXPECT_FALSE(zotest::ReadHostFile("LEVELS/TEST/TEST/AI.AI2.BAK").empty());
    GameAIEditorDescriptor.leave();
    // The record is a local of this test, so the global pointer is cleared once the editor no
    // longer needs it.
    LevelWorld = nullptr;

    g->Load(&record, nullptr, nullptr);
    AILevelData *l = g->levelData;
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->num_creatures, 1);
    const AIPlacedCreature &p = l->creatures[0];
    EXPECT_STREQ(p.name, "Skarel_1");
    EXPECT_EQ(p.type_id, 0);
    EXPECT_NEAR(p.pos.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.pos.z, -6.0f, 1e-4f);
    ASSERT_NE(p.locator, nullptr);
    EXPECT_STREQ(p.locator->name, "Locator_1");
    EXPECT_NEAR(p.locator->pos.x, 3.0f, 1e-4f);
    ASSERT_NE(p.activation_area, nullptr);
    EXPECT_EQ(p.activation, 1);
    // The placement was made halfway along the link from SW to SE, so loading must find a link for
    // it.
    ASSERT_NE(p.path_pos.cnx, nullptr);

    mgr_ = new CreatureManager();
    mgr_->ResetPlacements(l);
    AIBody player{};
    player.index = PLAYERID;
    // The player stands in the middle of the area, which is the condition that wakes the
    // placement.
    player.position = {0.0f, 0.0f, -6.0f};
    l->player_body = &player;
    GameSys.playTime = 2.0f;
    // The game AI updates first so that the area knows the player is inside before the sets look
    // at their placements. Three frames are the most the spawn may take.
    for (int frame = 0; frame < 3 && mgr_->creatures.count == 0; frame++) {
        g->Update(nullptr, nullptr);
        mgr_->UpdateSets(l);
    }
    ASSERT_EQ(mgr_->creatures.count, 1);
    const Creature *c = mgr_->creatures.head;
    EXPECT_EQ(c->ai.placed_index, 0);
    EXPECT_NEAR(c->aiBody.position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(c->aiBody.position.z, -6.0f, 1e-3f);
    // The same locator record as the placement's, not merely one of the same name.
    EXPECT_EQ(c->ai.locator, p.locator);
    // The player body is a local, so the level must not keep its address after the test.
    l->player_body = nullptr;
}

} // namespace
