/*
 * Feeds LEVELSAVAIL blocks to the configuration reader and checks the level list that results.
 * Read parses a text and returns the number of traps with the printed messages, while the parsed
 * levels land in the shared Levels.list, whose parallel arrays use one index per level.
 * LevelListAssignSets is a second step, run after reading, that returns the list whose set numbers
 * are then checked. The start level's name goes to GameSys, so the tests that check it null it
 * first.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/game/cfg_fixture.h"
#include "game/framework/gamesys.h"

namespace {

using gametest::CfgTest;
using gametest::Trapped;

// The body is placed straight before ENDLEVELSAVAIL, so its last line must end in a newline.
std::string Avail(const std::string &body, const std::string &block = "default") {
    return "LEVELSAVAIL " + block + "\nLEVELSET Test\n" + body + "ENDLEVELSAVAIL\n";
}

// One LEVEL line and the values expected at index 0. A null path means that the line named no
// configuration file, and a null cfgPath is then expected.
struct LineCase {
    const char *line;
    const char *path;
    int status;
    int completeId, unlockBy;
    int bonus; // the unlockable character's id, -1 for a name the table lacks
    const char *alias;
};

class LevelLines : public CfgTest, public testing::WithParamInterface<LineCase> {};

TEST_P(LevelLines, FollowTheGrammar) {
    const LineCase &c = GetParam();
    auto [traps, text] = Read("avail.cfg", Avail(std::string(c.line) + "\n"));
    EXPECT_EQ(traps, 0);
    LevelList *l = Levels.list;
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->count, 1);
    EXPECT_STREQ(l->names[0], "A");
    if (c.path)
        EXPECT_STREQ(l->cfgPath[0], c.path);
    else
        EXPECT_EQ(l->cfgPath[0], nullptr);
    EXPECT_EQ(l->status[0], c.status);
    EXPECT_EQ(l->completeId[0], c.completeId);
    EXPECT_EQ(l->unlockBy[0], c.unlockBy);
    EXPECT_EQ(l->unlockBonus[0], c.bonus);
    EXPECT_STREQ(l->aliases[0], c.alias);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LevelLines,
    testing::Values(
        LineCase{"LEVEL A Completed Levels\\A\\A.cfg", "Levels\\A\\A.cfg", 1, 0, 0, -1, "A"},
        LineCase{"LEVEL A Levels\\A\\A.cfg Completed", "Levels\\A\\A.cfg", 1, 0, 0, -1, "A"},
        LineCase{"LEVEL A UNLOCK \"Skarel Blue\" GraphicsFinal A.cfg Alias", "A.cfg", 6, 0, 0, 1,
                 "Alias"},
        LineCase{"LEVEL A Demo UNLOCK \"Boss3 Black\" A.cfg COMPLETEID 7 UNLOCKBY 9 \"A A\"",
                 "A.cfg", 2, 7, 9, 35, "A A"},
        // UNLOCKBY right after the path reads as UNLOCK with the bonus "5".
        LineCase{"LEVEL A Levels\\A.cfg Demo UNLOCKBY 5", "Levels\\A.cfg", 2, 0, 0, -1, "A"},
        LineCase{"LEVEL A Levels\\A.cfg Demo UNLOCK \"Threnix Red\" UNLOCKBY 5", "Levels\\A.cfg", 2,
                 0, 5, 6, "A"},
        LineCase{"LEVEL A Nonsense A.cfg", "A.cfg", 0, 0, 0, -1, "A"},
        LineCase{"LEVEL A", nullptr, 0, 0, 0, -1, "A"}));

TEST_F(CfgTest, ALevelWithoutAPathIsListedWithAMessage) {
    auto [traps, text] = Read("avail.cfg", Avail("LEVEL Lonely UNLOCK Bonus\n"));
    EXPECT_EQ(traps, 0);
    EXPECT_NE(
        text.find(
            "No path to level config file for LEVEL Lonely while parsing LEVELSET definitions"),
        std::string::npos);
    EXPECT_EQ(Levels.list->count, 1);
}

// L0 to L49 fill the list. L50 traps once and is dropped, so the count stays at LEVELLIST_MAX and
// index 49 still holds L49.
TEST_F(CfgTest, AFiftyFirstLevelIsTooMany) {
    std::string body;
    for (int i = 0; i < 51; i++)
        body += "LEVEL L" + std::to_string(i) + " L.cfg Demo Alias" + std::to_string(i) + "\n";
    auto [traps, text] = Read("avail.cfg", Avail(body));
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("Too full for L50 <--> Alias50"), std::string::npos);
    EXPECT_EQ(Levels.list->count, LEVELLIST_MAX);
    EXPECT_STREQ(Levels.list->names[49], "L49");
}

TEST_F(CfgTest, LevelsOfAReopenedSetGoToItsFirstIndexLastFirst) {
    auto [traps, text] = Read(
        "avail.cfg", "LEVELSAVAIL default\n"
                     "LEVELSET Hub\nLEVEL H1 Demo H1.cfg COMPLETEID 11\nLEVEL H2 Demo H2.cfg\n"
                     "LEVELSET Volcano\nLEVEL V1 Demo V1.cfg COMPLETEID 21\n"
                     "LEVELSET Nowhere\nLEVEL N1\n"
                     "LEVELSET hub\nLEVEL A Demo A.cfg\nLEVEL B Demo B.cfg UNLOCK X COMPLETEID 3\n"
                     "ENDLEVELSAVAIL\n");
    EXPECT_EQ(traps, 0);
    // While reading, the list grows to H1, H2, V1, N1. The reopened hub, matched without regard to
    // case, then puts A at index 0 and B at index 0 after it, which pushes A to 1 and H1 to 2.
    LevelList *l = LevelListAssignSets();
    ASSERT_EQ(l->count, 6);
    const char *order[] = {"B", "A", "H1", "H2", "V1", "N1"};
    for (int i = 0; i < 6; i++)
        EXPECT_STREQ(l->names[i], order[i]) << i;
    // An insertion has to shift the parallel arrays together: H1's 11 must follow its name from
    // index 0 to 2, and V1's 21 from 2 to 4.
    EXPECT_EQ(l->completeId[0], 3);
    EXPECT_EQ(l->completeId[2], 11);
    EXPECT_EQ(l->completeId[4], 21);
    EXPECT_EQ(l->status[2], LEVEL_DEMO);
    EXPECT_EQ(l->setCount, 3);
    // The two insertions also move the later sets: Volcano's first level goes from 2 to 4 and
    // Nowhere's from 3 to 5.
    EXPECT_EQ(l->sets[0].first, 0);
    EXPECT_EQ(l->sets[1].first, 4);
    EXPECT_EQ(l->sets[2].first, 5);
    EXPECT_EQ(l->sets[0].zone, 2);
    EXPECT_EQ(l->sets[2].zone, -1);
    EXPECT_EQ(l->sets[0].levelCount, 4);
    EXPECT_EQ(l->indexInSet[3], 3);
    EXPECT_EQ(l->sets[2].levelCount, 0); // N1 has no configuration file
    // N1 stands in the third set's range but is not counted in it, and its setIndex reads 0, while
    // V1 just before it gets 1.
    EXPECT_EQ(l->setIndex[5], 0);
    EXPECT_EQ(l->setIndex[4], 1);
    EXPECT_NE(text.find("Insert level B to 0"), std::string::npos);
    EXPECT_NE(text.find("Append level V1 to 2"), std::string::npos);
}

TEST_F(CfgTest, AnInactiveBlockChangesNothing) {
    // Nulled so that a DEFAULT taken from the inactive block would show as "A" below.
    GameSys.startLevelName = nullptr;
    auto [traps, text] = Read(
        "avail.cfg", Avail("LEVEL A A.cfg\nDEFAULT A\nLEVELSET Other\n", "other") +
                         "LEVELSAVAIL Default\nDEFAULT Start\nLEVEL S S.cfg\nENDLEVELSAVAIL\n");
    EXPECT_EQ(traps, 0);
    ASSERT_NE(Levels.list, nullptr);
    EXPECT_EQ(Levels.list->count, 1);
    // The active block opens no LEVELSET. Its level is listed all the same, and the LEVELSET of
    // the inactive block adds nothing.
    EXPECT_EQ(Levels.list->setCount, 0);
    EXPECT_STREQ(GameSys.startLevelName, "Start");
    // Lookup ignores case, an empty name finds nothing, and the status of an index past the end is
    // 0.
    EXPECT_EQ(LevelListLookup("s"), 0);
    EXPECT_EQ(LevelListLookup(""), -1);
    EXPECT_EQ(LevelListFind("A"), -1);
    EXPECT_EQ(LevelListGetStatus(1), 0);
}

TEST_F(CfgTest, WithoutAStartLevelTheFirstLevelIsIt) {
    GameSys.startLevelName = nullptr;
    Read("avail.cfg", Avail("LEVEL First F.cfg\nLEVEL Second S.cfg\n"));
    EXPECT_STREQ(GameSys.startLevelName, "First");
}

TEST_F(CfgTest, TheThirtyFirstLevelSetIsRefused) {
    std::string body;
    // One level a set gives 31 levels, well under the 50 the list holds, so the single trap comes
    // from the set S30 and not from a full level list.
    for (int i = 0; i < LEVELLIST_SETS + 1; i++)
        body += "LEVELSET S" + std::to_string(i) + "\nLEVEL L" + std::to_string(i) + " L.cfg\n";
    auto [traps, text] = Read("avail.cfg", "LEVELSAVAIL default\n" + body + "ENDLEVELSAVAIL\n");
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("Too many level sets for S30"), std::string::npos);
    EXPECT_EQ(Levels.list->setCount, LEVELLIST_SETS);
}

} // namespace
