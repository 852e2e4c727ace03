// The game AI thing: its global scripts and level data, the level scripts it
// starts, area occupancy, the AI splines' closedness, locator groups and
// their picks, and the path-connection controllers' frames.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "game/creatures/CreatureManager.h"
#include "game/creatures/GameAI.h"
#include "aifile.h"
#include "game/creatures/creature.h"
#include "tests/game/game_state.h"
#include "game/creatures/gameaigroups.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "game/framework/lev.h"
#include "game/framework/spline.h"

using namespace gametest;

namespace {

// The smallest script the tests need: one state with one action. Each script file gets this same
// body, so the tests tell scripts apart by name only.
const char kScript[] = "STATE Base\n{\nACTIONS\n{\nResetTimer\n}\n}\n";

// Puts a script directory on the host: a file in capitals for each name, and a SCRIPT.TXT that
// lists the names as given. "Level3" becomes LEVEL3.SCP but is listed as Level3, and it is the
// listed spelling that the tests later compare.
void WriteScripts(const std::string &dir, const std::vector<std::string> &names) {
    std::filesystem::create_directories(zotest::HostRoot() + "/" + dir);
    std::string list;
    for (const std::string &n : names) {
        std::string upper = n;
        // toupper is undefined for a negative char, hence the cast to unsigned first.
        for (char &ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        zotest::WriteHostFile(dir + "/" + upper + ".SCP", kScript);
        list += n + "\n";
    }
    zotest::WriteHostFile(dir + "/SCRIPT.TXT", list);
}

// Runs the game AI against real files below the host root. Both directories are removed before and
// after each test, because a script left behind by one test would be loaded by the next.
class GameAITest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        UsePool();
        std::filesystem::remove_all(zotest::HostRoot() + "/SCRIPTS");
        std::filesystem::remove_all(zotest::HostRoot() + "/LEVELS");
        AISysSetUsePakFiles(0);
    }
    void TearDown() override {
        std::filesystem::remove_all(zotest::HostRoot() + "/SCRIPTS");
        std::filesystem::remove_all(zotest::HostRoot() + "/LEVELS");
        GameTest::TearDown();
    }
    // A level "Test" under levels\Test\Test with the AI data and scripts.
    GameAI *Start(const zotools::AiLevel &ai, const std::vector<std::string> &levelScripts,
                  const std::vector<std::string> &globalScripts = {"default"}) {
        // The order matters: the GameAI constructor reads the global scripts and Load reads the
        // level's files, so both must be on disk before the object is made.
        WriteScripts("SCRIPTS", globalScripts);
        WriteScripts("LEVELS/TEST/TEST", levelScripts);
        const std::vector<uint8_t> bytes = zotools::AiLevelFile(ai);
        zotest::WriteHostFile("LEVELS/TEST/TEST/AI.AI2", std::string(bytes.begin(), bytes.end()));
        GameSys.noPak = 1;
        auto *g = static_cast<GameAI *>(ThingsAdd(new GameAI()));
        record = LevelRecord{};
        record.name = "Test";
        record.path = "Levels\\Test";
        // Room for one locator group set and a little more, zeroed. The buffer and the record are
        // members rather than locals, so what the game AI keeps of them outlives this call.
        buffer.assign(sizeof(LocatorGroupSet) + 64, 0);
        // Load takes its pool as two addresses held in integers, the start and the end, and gets
        // pointers to both.
        PoolRecord top = static_cast<PoolRecord>(reinterpret_cast<uintptr_t>(buffer.data()));
        uint32_t bufEnd = top + static_cast<uint32_t>(buffer.size());
        g->Load(&record, &top, &bufEnd);
        return g;
    }
    LevelRecord record{};
    std::vector<uint8_t> buffer;
};

// Makes the object without loading a level, so the global scripts and the message board exist
// while the level data stays null. Clearing the things destroys the object and must also clear the
// TheGameAI pointer.
TEST_F(GameAITest, ConstructionLoadsTheGlobalScriptsAndTheBoard) {
    WriteScripts("SCRIPTS", {"default", "patrol"});
    auto *g = static_cast<GameAI *>(ThingsAdd(new GameAI()));
    EXPECT_EQ(TheGameAI, g);
    EXPECT_EQ(g->thingType, QF_GAMEAI);
    ASSERT_NE(g->messageBoard, nullptr);
    EXPECT_EQ(g->messageBoard->count, GAMEAI_MESSAGES);
    EXPECT_NE(AIScriptFind(nullptr, "patrol", 0, 0, 1), nullptr);
    EXPECT_EQ(g->levelData, nullptr);
    g->Reset(); // without level data nothing happens
    EXPECT_EQ(g->numLevelScripts, 0);
    ThingsClear();
    EXPECT_EQ(TheGameAI, nullptr);
}

TEST_F(GameAITest, ResetStartsTheLevelScriptsInOrder) {
    // Only the level's own scripts count and the list order does not: Level, Level1 and Level3
    // start in that order. Level2 is there only as a global script and is left out, as is Level8.
    GameAI *g = Start(zotools::AiSampleLevel(), {"Level3", "Level", "Level8", "Level1"},
                      {"default", "Level2"});
    ASSERT_NE(g->levelData, nullptr);
    EXPECT_EQ(Creatures.level, g->levelData);
    EXPECT_NE(g->locatorGroups, nullptr);
    ASSERT_NE(g->cnxControllers, nullptr);
    EXPECT_EQ(g->cnxControllers->count, 64);
    g->Reset();
    ASSERT_EQ(g->numLevelScripts, 3);
    EXPECT_STREQ(g->levelScriptInst[0].baseScript->name, "Level");
    EXPECT_STREQ(g->levelScriptInst[1].baseScript->name, "Level1");
    EXPECT_STREQ(g->levelScriptInst[2].baseScript->name, "Level3");
    g->Update(nullptr, nullptr); // the scripts run against their bodiless records
    EXPECT_EQ(g->levelScriptAI[0].body, nullptr);
}

TEST_F(GameAITest, TheLevelDataSubPoolIsTaken) {
    // Static because the definition is listed by address and must not die with the test body. It
    // is cleared again below, since a static keeps its contents if the test runs twice in one
    // process.
    static CreatureDef def{};
    def = CreatureDef{};
    def.Name = "1Skarel";
    CreatureDefs.Add(&def);
    GameAI *g = Start(zotools::AiSampleLevelWithCreatures(), {});
    ASSERT_NE(g->levelData, nullptr);
    EXPECT_EQ(g->levelData->pool_size, GAMEAI_LEVEL_SUBPOOL);
    EXPECT_EQ(g->levelData->num_creatures, 4);
    EXPECT_EQ(g->levelData->num_antinodes, 1);
}

// A level that did not load leaves no data of the last one behind for the
// reset to walk (that level's pool is gone).
TEST_F(GameAITest, ALoadWithoutALevelForgetsTheLastLevelsData) {
    GameAI *g = Start(zotools::AiSampleLevel(), {});
    ASSERT_NE(g->levelData, nullptr);
    g->Unload(nullptr, 0);
    // A load without a record must set the level data to null, not just leave it. Reset then takes
    // the same path as for an object that never had a level.
    g->Load(nullptr, nullptr, nullptr);
    EXPECT_EQ(g->levelData, nullptr);
    g->Reset();
}

// The word is matched in either case and with either slash, and what follows it is returned. A
// path without the word comes back whole.
TEST_F(GameAITest, LevelDirectoryFollowsTheWordLevels) {
    EXPECT_STREQ(GameAILevelDirectory("Levels\\Water1"), "Water1");
    EXPECT_STREQ(GameAILevelDirectory("data\\LEVELS/Hub"), "Hub");
    EXPECT_STREQ(GameAILevelDirectory("Other\\Place"), "Other\\Place");
}

TEST_F(GameAITest, OccupancyRunsAfterOneSecondWithInclusiveBounds) {
    zotools::AiLevel level = zotools::AiSampleLevel();
    // Cut to one area so that areas[0] is the one described here: 6 wide, 10 deep and 2 high,
    // standing on the origin.
    level.areas.resize(1);
    level.areas[0].pos = {0.0f, 0.0f, 0.0f};
    level.areas[0].halfX = 3.0f, level.areas[0].halfZ = 5.0f, level.areas[0].height = 2.0f;
    GameAI *g = Start(level, {});
    AIArea *area = &g->levelData->areas[0];
    AIBody player{};
    player.index = PLAYERID;
    // The level only points at this body, a local of the test, so the pointer is taken back at the
    // end.
    g->levelData->player_body = &player;
    player.position = {3.0f, 0.0f, 0.0f};
    // Exactly 1.0 is still too early although the player stands on the area's edge; at 1.5 the
    // occupancy runs.
    GameSys.playTime = 1.0f;
    g->Update(nullptr, nullptr);
    EXPECT_EQ(area->occupancy, 0) << "not during the first second";
    GameSys.playTime = 1.5f;
    struct Case {
        ZoVec at;
        bool inside;
    };
    // Each edge belongs to the area: x = 3 is inside and 3.01 is not. The floor reaches 0.1 lower
    // than the area's position, so y = -0.1 is inside and -0.11 is not, while the top at 2.0
    // counts as inside.
    const Case cases[] = {{{3.0f, 0.0f, 0.0f}, true},    {{-3.0f, 0.0f, 5.0f}, true},
                          {{3.01f, 0.0f, 0.0f}, false},  {{0.0f, -0.1f, 0.0f}, true},
                          {{0.0f, -0.11f, 0.0f}, false}, {{0.0f, 2.0f, 0.0f}, true},
                          {{0.0f, 0.0f, 5.01f}, false}};
    for (const Case &c : cases) {
        player.position = c.at;
        g->Update(nullptr, nullptr);
        // The occupancy and the occupants must agree: a player inside sets the player flag in one
        // and the bit of the body's index in the other.
        EXPECT_EQ(area->occupancy & GAMEAI_AREA_PLAYER, c.inside ? 1 : 0)
            << c.at.x << " " << c.at.y << " " << c.at.z;
        EXPECT_EQ(area->occupants, c.inside ? 1ull << PLAYERID : 0ull);
    }
    player.dead = 1;
    player.position = {0.0f, 0.0f, 0.0f};
    g->Update(nullptr, nullptr);
    EXPECT_EQ(area->occupancy, 0) << "a dead body is nowhere";
    player.dead = 0;
    // Alive again at the centre, the player fills the area once more, so that the reset has
    // something to clear.
    g->Update(nullptr, nullptr);
    g->Reset();
    EXPECT_EQ(area->occupancy, 0);
    EXPECT_EQ(area->occupants, 0ull);
    g->levelData->player_body = nullptr;
}

TEST_F(GameAITest, AnAreaTurnsWithItsYaw) {
    AIArea area{};
    // Narrow in x and long in z, so a point 3 away lies inside along z (3 < 4) and outside along x
    // (3 > 1). After the quarter turn the two answers swap; 16384 being a quarter, a whole turn is
    // 65536.
    area.half_x = 1.0f, area.half_z = 4.0f, area.height = 2.0f;
    const ZoVec alongZ{0.0f, 0.0f, 3.0f}, alongX{3.0f, 0.0f, 0.0f};
    EXPECT_TRUE(GameAIInsideArea(&area, &alongZ));
    EXPECT_FALSE(GameAIInsideArea(&area, &alongX));
    area.yaw = 16384; // a quarter turn
    EXPECT_FALSE(GameAIInsideArea(&area, &alongZ));
    EXPECT_TRUE(GameAIInsideArea(&area, &alongX));
}

// Only the text after the last underscore decides. "open" and "NoClose" give 0 and "close" gives
// 1; other endings, or no underscore, fall back on the kind, which is closed for a plain spline
// and open for an AI path. So "spath_open_1" ends in "1" and counts as closed.
TEST_F(GameAITest, SplineClosednessFromTheLastUnderscore) {
    struct Case {
        const char *name;
        bool aiPath;
        int closed;
    };
    const Case cases[] = {{"spath_open", false, 0},   {"spath_1", false, 1},
                          {"aipath_1", true, 0},      {"aipath_close", true, 1},
                          {"spath_open_1", false, 1}, {"spath_NoClose", false, 0},
                          {"spath", false, 1},        {"aipath", true, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(GameAISplineClosed(c.name, c.aiPath), c.closed) << c.name;
}

TEST_F(GameAITest, FindSplinesLooksOnlyAtTheListedOnes) {
    GameAI g;
    RuntimeSpline a{}, b{}, c{};
    a.name = "spath_a", b.name = "SPATH_b", c.name = "spath_c";
    RuntimeSpline *list[3] = {&a, &b, &c};
    g.splines = list;
    // One less than the list holds: spath_c matches by name but lies past the count and must not
    // be found.
    g.numSplines = 2;
    RuntimeSpline *out[4] = {};
    // The name is a prefix and its case is ignored, so SPATH_b is found too. The result never
    // exceeds the room in the output: 1 for a room of 1, and 0 for none.
    EXPECT_EQ(GameAIFindSplines(&g, "spath", out, 4), 2);
    EXPECT_EQ(out[0], &a);
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(GameAIFindSplines(&g, "spath", out, 1), 1);
    EXPECT_EQ(GameAIFindSplines(&g, "spath", out, 0), 0);
    // The list is a local that goes before g does, so g must let go of it before its destructor
    // runs.
    g.splines = nullptr;
    g.numSplines = 0;
}

TEST_F(GameAITest, NearestSplineSkipsTheCurrentOneAndTheFarOnes) {
    GameAI g;
    // One point for each spline, so its distance from the creature at the origin is simply 1, 3 or
    // 20.
    VuVec near{1, 0, 0, 1}, mid{3, 0, 0, 1}, far{20, 0, 0, 1};
    RuntimeSpline a{}, b{}, c{};
    a.name = "aipath_near", a.points = &near, a.count = 1;
    b.name = "aipath_mid", b.points = &mid, b.count = 1;
    c.name = "spath_far", c.points = &far, c.count = 1;
    RuntimeSpline *list[3] = {&a, &b, &c};
    g.splines = list;
    g.numSplines = 3;
    Creature cr{};
    EXPECT_TRUE(GameAIPickNearestSpline(&g, &cr, nullptr, 10.0f));
    EXPECT_EQ(cr.currentSpline, &a);
    // The nearest one is now the creature's current spline and is passed over, which leaves the
    // one at 3.
    EXPECT_TRUE(GameAIPickNearestSpline(&g, &cr, "AIPATH", 10.0f));
    EXPECT_EQ(cr.currentSpline, &b);
    // The only spath lies at 20, beyond the range of 10. A failed pick also clears the current
    // spline, so in the next call the near one is a candidate again and fails on its distance
    // alone: 1 is not less than 1.
    EXPECT_FALSE(GameAIPickNearestSpline(&g, &cr, "spath", 10.0f));
    EXPECT_EQ(cr.currentSpline, nullptr);
    EXPECT_FALSE(GameAIPickNearestSpline(&g, &cr, nullptr, 1.0f)) << "strictly within the range";
    g.splines = nullptr;
    g.numSplines = 0;
}

// ---- Locator groups ----

class LocatorGroups : public testing::Test {
  protected:
    void SetUp() override {
        // The set has no initializer of its own, so it starts from zero here.
        std::memset(&set, 0, sizeof set);
        const char *names[] = {"Spawn01", "Spawn02", "Snipe1", "Cover", "Other"};
        for (int i = 0; i < 5; i++) {
            std::strcpy(locators[i].name, names[i]);
            locators[i].pos = {float(i), 0.0f, 0.0f};
        }
        level.num_locators = 5;
        level.locators = locators;
    }
    LocatorGroupSet set;
    AILocator locators[8]{};
    AILevelData level{};
};

// The build makes three groups in a fixed order: Spawn, Attack and Cover. Locators named Snipe go
// into Attack, and a search for either name finds that group. A further group takes the locators
// whose names begin with its name, so "Oth" gathers Other.
TEST_F(LocatorGroups, BuildGathersTheKindsAndFindTheirAliases) {
    LocatorGroupsBuild(&set, &level);
    ASSERT_EQ(set.count, 3);
    EXPECT_STREQ(set.groups[0].name, "Spawn");
    EXPECT_EQ(set.groups[0].count, 2);
    EXPECT_STREQ(set.groups[1].name, "Attack");
    EXPECT_EQ(set.groups[1].count, 1);
    EXPECT_EQ(set.groups[1].locators[0], &locators[2]);
    EXPECT_STREQ(set.groups[2].name, "Cover");
    EXPECT_EQ(set.groups[2].count, 1);
    EXPECT_EQ(LocatorGroupFind(&set, "Snipe"), &set.groups[1]);
    EXPECT_EQ(LocatorGroupFind(&set, "Attack"), &set.groups[1]);
    EXPECT_EQ(LocatorGroupFind(&set, "Nothing"), nullptr);
    LocatorGroupAdd(&set, &level, "Oth");
    ASSERT_EQ(set.count, 4);
    EXPECT_EQ(LocatorGroupFind(&set, "Oth")->locators[0], &locators[4]);
    LocatorGroupAdd(&set, &level, "None"); // nothing matches: no group
    EXPECT_EQ(set.count, 4);
}

// The build keeps its three groups even when two are empty, so the count stays 3, but the search
// treats an empty group as missing. A caller therefore never gets a group without locators from
// it.
TEST_F(LocatorGroups, AnEmptyKindIsNotFound) {
    level.num_locators = 1; // only Spawn01
    LocatorGroupsBuild(&set, &level);
    EXPECT_EQ(set.count, 3);
    EXPECT_EQ(LocatorGroupFind(&set, "Cover"), nullptr);
    EXPECT_EQ(LocatorGroupFind(&set, "Snipe"), nullptr);
}

TEST_F(LocatorGroups, SeventeenGroupsAndNinetySevenLocatorsAreNotAdded) {
    LocatorGroupsBuild(&set, &level);
    // The ten even passes each add the one Cover locator again, with no check for duplicates: 1 +
    // 10 = 11. The odd passes make Spawn0 once, the fourth group.
    for (int i = 0; i < 20; i++)
        LocatorGroupAdd(&set, &level, i % 2 ? "Spawn0" : "Cover");
    EXPECT_EQ(set.count, 4) << "Cover is found again, Spawn0 made once";
    EXPECT_EQ(set.groups[2].count, 11);
    LocatorGroupsBuild(&set, &level);
    std::vector<AILocator> many(100);
    for (AILocator &l : many)
        std::strcpy(l.name, "Many");
    level.locators = many.data();
    level.num_locators = 100;
    // Each pass renames the first locator so that its new group has a match. Three groups stand
    // from the build and 13 more fill the table at i = 15; the passes after that add nothing.
    for (int i = 3; i < 20; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "Many%d", i);
        std::strcpy(many[0].name, name);
        LocatorGroupAdd(&set, &level, name);
    }
    EXPECT_EQ(set.count, LOCATORGROUP_MAX);
    LocatorGroupAdd(&set, &level, "Many");
    LocatorGroup *g = LocatorGroupFind(&set, "Many");
    EXPECT_EQ(g, nullptr) << "a 17th group is not made";
    // Building again starts the set over, which makes room for "Many". All 100 locators match the
    // prefix, the renamed first one included, but the group stops at its slot limit.
    LocatorGroupsBuild(&set, &level);
    LocatorGroupAdd(&set, &level, "Many");
    g = LocatorGroupFind(&set, "Many");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->count, LOCATORGROUP_SLOTS);
}

// Replaces the mixed locators with four of the Spawn kind in a row at 2, 4, 6 and 8 from a
// creature at the origin, so each pick can be read off as a distance.
class LocatorPicks : public LocatorGroups {
  protected:
    void SetUp() override {
        LocatorGroups::SetUp();
        for (int i = 0; i < 4; i++) {
            std::strcpy(locators[i].name, "Spawn0");
            // Overwrites the digit at the end of "Spawn0", giving Spawn0 to Spawn3.
            locators[i].name[5] = static_cast<char>('0' + i);
            locators[i].pos = {float(2 + 2 * i), 0.0f, 0.0f}; // 2, 4, 6, 8 from the origin
        }
        level.num_locators = 4;
        LocatorGroupsBuild(&set, &level);
        creature = Creature{};
        creature.aiBody.position = {0.0f, 0.0f, 0.0f};
    }
    LocatorGroup &Spawn() { return set.groups[0]; }
    Creature creature;
};

TEST_F(LocatorPicks, NearestWithAMinimumRangeTakesTheFarthestInside) {
    // Without ranges the nearest free locator wins, the one at 2. The pick is recorded on both
    // sides, in the creature and in the group's slot.
    EXPECT_EQ(LocatorGroupPickNearest(&Spawn(), &level, &creature, 0, 0, 0, 0.0f, 0.0f, 0.0f),
              &locators[0]);
    EXPECT_EQ(creature.ai.locator, &locators[0]);
    EXPECT_EQ(Spawn().occupants[0], &creature);
    // Picking again gives up the held one and takes another.
    EXPECT_EQ(LocatorGroupPickNearest(&Spawn(), &level, &creature, 0, 0, 0, 0.0f, 0.0f, 0.0f),
              &locators[1]);
    EXPECT_EQ(Spawn().occupants[0], nullptr);
    LocatorGroupsRelease(&set, &creature);
    EXPECT_EQ(LocatorGroupPickNearest(&Spawn(), &level, &creature, 0, 0, 0, 10.0f, 0.0f, 0.0f),
              &locators[3])
        << "all lie within 10: the farthest";
    LocatorGroupsRelease(&set, &creature);
    // Cleared by hand, so the null check after the strict pick does not depend on what the release
    // leaves here.
    creature.ai.locator = nullptr;
    EXPECT_EQ(LocatorGroupPickNearest(&Spawn(), &level, &creature, 0, 0, 1, 10.0f, 0.0f, 0.0f),
              nullptr)
        << "strict: none";
    EXPECT_EQ(creature.ai.locator, nullptr);
    // From 5 to 7 only the locator at 6 fits.
    EXPECT_EQ(LocatorGroupPickNearest(&Spawn(), &level, &creature, 0, 0, 0, 5.0f, 7.0f, 0.0f),
              &locators[2]);
}

TEST_F(LocatorPicks, ModesAndPathsLimitTheSlots) {
    EXPECT_EQ(LocatorGroupPickNearest(&Spawn(), &level, &creature, 0, 1, 0, 0, 0, 0), nullptr)
        << "no slot has the flag";
    // Modes 1 and 3 find nothing among these slots, while mode 2 does.
    EXPECT_EQ(LocatorGroupPickNearest(&Spawn(), &level, &creature, 0, 3, 0, 0, 0, 0), nullptr);
    EXPECT_NE(LocatorGroupPickNearest(&Spawn(), &level, &creature, 0, 2, 0, 0, 0, 0), nullptr);
    // No locator was put on this path, so a creature that is on it gets none of them.
    AIPath other{};
    creature.ai.path_pos.path = &other;
    LocatorGroupsRelease(&set, &creature);
    EXPECT_EQ(LocatorGroupPickNearest(&Spawn(), &level, &creature, 0, 0, 0, 0, 0, 0), nullptr);
}

TEST_F(LocatorPicks, FromThePlayerAndAtRandom) {
    AIBody player{};
    // The player stands on the last locator, so the distances become 6, 4, 2 and 0. Without a
    // range the one at 2 wins; a minimum of 3 moves the pick to the one at 4.
    player.position = {8.0f, 0.0f, 0.0f};
    level.player_body = &player;
    EXPECT_EQ(LocatorGroupPickNearest(&Spawn(), &level, &creature, 1, 0, 0, 0, 0, 0), &locators[2])
        << "the locator at the player is at distance 0, which no pick takes";
    LocatorGroupsRelease(&set, &creature);
    EXPECT_EQ(LocatorGroupPickNearest(&Spawn(), &level, &creature, 1, 0, 0, 3.0f, 0, 0),
              &locators[1]);
    LocatorGroupsRelease(&set, &creature);
    // From 3 to 6 leaves the locators at 4 and 6, the upper bound included. Either may come up, so
    // the check accepts both and repeats the draw.
    for (int i = 0; i < 8; i++) {
        AILocator *l = LocatorGroupPickRandom(&Spawn(), &level, &creature, 0, 0, 3.0f, 6.0f, 0);
        EXPECT_TRUE(l == &locators[1] || l == &locators[2]);
    }
    // All four lie within 9. The random pick then gives nothing, where the nearest pick without
    // its strict argument would fall back on the farthest.
    EXPECT_EQ(LocatorGroupPickRandom(&Spawn(), &level, &creature, 0, 0, 9.0f, 0.0f, 0), nullptr);
    level.player_body = nullptr;
}

// ---- Path-connection controllers ----

TEST(PathCnxControllers, CutSceneFramesTenToTwentyOpenOnTenToTwentyOne) {
    // Frames count from 1 but their bits from 0, so frame 10 is bit 9 and frame 20 is bit 19, both
    // in the first word. The time loses its fraction: 20.99 is still frame 20 and open, 21.0 is
    // frame 21 and closed.
    PathCnxController c{};
    for (int f = 10; f <= 20; f++)
        c.frameBits[(f - 1) >> 5] |= 1u << ((f - 1) & 31);
    struct Case {
        float time;
        bool open;
    };
    const Case cases[] = {{9.99f, false}, {10.0f, true},  {15.5f, true},
                          {20.99f, true}, {21.0f, false}, {-3.0f, false}};
    for (const Case &k : cases)
        EXPECT_EQ(PathCnxControllerFrameOpen(&c, PathCnxControllerFrame(k.time, 100)), k.open)
            << k.time;
    // The frame is kept from 1 up to the length, and never above PATHCNX_FRAMES: 0 gives 1, and 50
    // in a length of 30 gives 30.
    EXPECT_EQ(PathCnxControllerFrame(0.0f, 100), 1);
    EXPECT_EQ(PathCnxControllerFrame(5000.0f, 2000), PATHCNX_FRAMES);
    EXPECT_EQ(PathCnxControllerFrame(50.0f, 30), 30);
}

TEST(PathCnxControllers, SetFramesLimitsToTheDriversFrames) {
    PathCnxController c{};
    // The range asked for, -1 to 5, is cut at both ends to the single frame 1.
    PathCnxControllerSetFrames(&c, -1, 5); // a special driver has one frame
    EXPECT_TRUE(PathCnxControllerFrameOpen(&c, 1));
    EXPECT_FALSE(PathCnxControllerFrameOpen(&c, 2));
}

TEST(PathCnxControllers, ApplySwapsTheTypeBitsAndTheOpenByte) {
    AIPathCnx cnx{};
    cnx.flags_ab = 0x100, cnx.flags_ba = 0x100;
    PathCnxController c{};
    c.cnx = &cnx;
    c.openBits = 0x1;
    c.closedBits = 0x100;
    c.flags = PATHCNX_OPEN_BYTE_OPEN;
    // Opening takes the closed bits out and puts the open bits in, so 0x100 becomes 0x1. Without
    // PATHCNX_BOTH only flags_ab changes.
    PathCnxControllerApply(&c, true);
    EXPECT_EQ(cnx.flags_ab, 0x1u);
    EXPECT_EQ(cnx.flags_ba, 0x100u) << "one direction only";
    EXPECT_EQ(cnx.open, 1);
    // Closing goes the other way, 0x1 back to 0x100. flags_ba was never opened, so it must still
    // read 0x100, and the open byte returns to 0.
    c.flags |= PATHCNX_BOTH | PATHCNX_DIRECTION;
    PathCnxControllerApply(&c, false);
    EXPECT_EQ(cnx.flags_ab, 0x100u);
    EXPECT_EQ(cnx.flags_ba, 0x100u);
    EXPECT_EQ(cnx.open, 0);
}

TEST(PathCnxControllers, PoolResetFreesAllAndCreationNeedsADriver) {
    // The pool and its four controllers are laid out in this one block, with some bytes to spare,
    // and the cursor is passed by address.
    std::vector<uint8_t> mem(sizeof(PathCnxControllerPool) + 4 * sizeof(PathCnxController) + 64);
    uint8_t *cursor = mem.data(), *end = mem.data() + mem.size();
    PathCnxControllerPool *pool = PathCnxControllerPoolCreate(&cursor, end, 4);
    ASSERT_NE(pool, nullptr);
    int free = 0;
    // A new pool has all its controllers on the free list and none on the used one.
    for (PathCnxController *c = pool->freeList.head; c; c = c->next)
        free++;
    EXPECT_EQ(free, 4);
    EXPECT_EQ(pool->usedList.head, nullptr);
    AILevelData level{};
    // Each call leaves one of the last two names null and gets no controller. The used list stays
    // empty, so the update and the reset below must cope with nothing in use.
    EXPECT_EQ(AIPathCnxControllerCreate(pool, &level, nullptr, "A", "B", nullptr, "Cut"), nullptr);
    EXPECT_EQ(AIPathCnxControllerCreate(pool, &level, nullptr, "A", "B", "Door", nullptr), nullptr);
    PathCnxControllerUpdate(pool); // nothing in use
    PathCnxControllerPoolReset(pool);
    EXPECT_EQ(pool->usedList.head, nullptr);
}

} // namespace
