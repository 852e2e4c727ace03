/*
 * Feeds short configuration texts to the reader and checks what lands in GameSys, SceneLimits,
 * GlobalConfig, CreatureDefs and Unlock. Most tests pass their text to the fixture's Read and get
 * back a trap count and the printed text, which tells a bad value that is only reported from one
 * that traps. The state is shared and outlives a read, so a second read in the same test starts
 * from what the first one left.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/world/SceneMgr.h"
#include "tests/game/cfg_fixture.h"
#include "game/creatures/creature.h"
#include "game/framework/gamesys.h"
#include "game/framework/readcfg_global.h"
#include "game/framework/unlock.h"

namespace {

using gametest::CfgTest;

std::string Global(const std::string &body) {
    // ENDGLOBAL is joined straight on, so a body must end with its own newline.
    return "GLOBAL\n" + body + "ENDGLOBAL\n";
}

TEST_F(CfgTest, AOneLineRemapIsCompletedOverEveryLevel) {
    // Written levels and values count from 1, stored ones from 0: level 1 with 3 and 4 puts 2 and
    // 3 at index 0, and with no later line for the family they hold up to index 31. Levels 0 and
    // 33 lie outside 1 to 32 and are dropped, so the other families keep their 0 and 1.
    auto [traps, text] =
        Read("g.cfg", Global("DIFFICULTYREMAP\nLEVEL 1 Skarel 3 4\nLEVEL 33 Threnix 9 9\n"
                             "LEVEL 0 Dravo 9 9\nENDDIFFICULTYREMAP\n"));
    EXPECT_EQ(traps, 0);
    for (int level = 0; level < 32; level++) {
        EXPECT_EQ(GameSys.remapLevels[level][0][0], 2) << level;
        EXPECT_EQ(GameSys.remapLevels[level][0][1], 3) << level;
        for (int family : {1, 2}) {
            EXPECT_EQ(GameSys.remapLevels[level][family][0], 0);
            EXPECT_EQ(GameSys.remapLevels[level][family][1], 1);
        }
    }
}

TEST_F(CfgTest, LaterRemapLevelsTakeOverFromTheirLine) {
    Read("g.cfg",
         Global("DIFFICULTYREMAP\nLEVEL 3 threnix 5 6 nofamily dravo 2 2\nENDDIFFICULTYREMAP\n"));
    // LEVEL 3 is index 2: below it the default 0 stands, from it on threnix has 4 and 5.
    EXPECT_EQ(GameSys.remapLevels[1][1][0], 0);
    EXPECT_EQ(GameSys.remapLevels[2][1][0], 4);
    EXPECT_EQ(GameSys.remapLevels[31][1][1], 5);
    EXPECT_EQ(GameSys.remapLevels[31][2][1], 1);
}

TEST_F(CfgTest, CreatureRemapNeedsTheFamilysMemory) {
    CreatureDef easy{}, hard{}, odd{};
    easy.Name = "1Skarel";
    hard.Name = "2Skarel";
    odd.Name = "9Skarel";
    CreatureDefs.Add(&easy);
    CreatureDefs.Add(&hard);
    CreatureDefs.Add(&odd);
    // The leading digit of a definition's name gives its difficulty, 1 for easy and 2 for hard. An
    // entry that cannot be used still takes its place in the list: ghost leaves slot 1 empty, so
    // 1skarel lands in slot 2.
    const std::string remap =
        "DIFFICULTYREMAP\nCREATUREREMAP skarel 2Skarel ghost 1skarel 9Skarel\nENDDIFFICULTYREMAP\n";
    auto [traps, text] = Read("g.cfg", Global(remap));
    EXPECT_EQ(traps, 0);
    EXPECT_EQ(hard.remapFamily, -1); // permCharacterMem of the family is 0
    EXPECT_EQ(GameSys.remapDefs[0][0], nullptr);
    auto [traps2, text2] = Read("g2.cfg", Global("PERMCHARACTERMEM_PS2 100 0 0\n" + remap));
    EXPECT_EQ(traps2, 0);
    EXPECT_EQ(GameSys.permCharacterMem[0], 100);
    EXPECT_EQ(GameSys.remapDefs[0][0], &hard);
    EXPECT_EQ(GameSys.remapDefs[0][1], nullptr);
    EXPECT_EQ(GameSys.remapDefs[0][2], &easy);
    EXPECT_EQ(GameSys.remapDefs[0][3], nullptr); // neither easy nor hard
    EXPECT_EQ(hard.remapFamily, 0);
    EXPECT_EQ(hard.remapDifficulty, 1);
    EXPECT_EQ(GameSys.remapByDigit[0][0], &easy);
    EXPECT_STREQ(GameSys.remapNames[0][1], "skarel Hard");
    EXPECT_STREQ(GameSys.remapNames[0][0], "skarel Easy");
    EXPECT_EQ(odd.remapFamily, -1);
    EXPECT_NE(text2.find("Unknown creature type ghost"), std::string::npos);
}

TEST_F(CfgTest, GlobalValues) {
    auto [traps, text] =
        Read("g.cfg", Global("SKYDOME_SORT_PRIORITY 4\nEVRESER_PS2 $100\n"
                             "PERMWEAPONMEM_PS2 100 1 2 3 4 5 6\nMAXBODIES 12\nMAXSPHERES 3\n"
                             "RIGIDEXPLOSION x 17 1 2 0.5 1.5 2.5 3.5 4.5\n"
                             "RIGIDEXPLOSION x Crate 3 4\n"));
    EXPECT_EQ(traps, 0);
    EXPECT_EQ(GameSys.skyDomeSortPriority, 4);
    EXPECT_EQ(GameSys.evReserve, 256);
    // Weapon memory is stored doubled: 100 becomes 200, and 6 becomes 12.
    EXPECT_EQ(GameSys.permWeaponMem[0], 200);
    EXPECT_EQ(GameSys.permWeaponMem[6], 12);
    EXPECT_EQ(SceneLimits.maxBodies, 12);
    EXPECT_EQ(SceneLimits.maxPairs, 2048);
    const RigidExplosion *e = GlobalConfig.explosions;
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "17");
    // The word after x is the name and, if it is a number, the slot as well; Crate gives slot 0.
    EXPECT_EQ(e->slot, 17);
    EXPECT_EQ(e->b, 2);
    EXPECT_EQ(e->values[4], 4.5f);
    ASSERT_NE(e->next, nullptr);
    EXPECT_STREQ(e->next->name, "Crate");
    EXPECT_EQ(e->next->slot, 0);
    EXPECT_EQ(e->next->b, 4);
}

TEST_F(CfgTest, UnlockBonusLinesFillTheNamedCharactersRecord) {
    const std::string longText(40, 'k');
    auto [traps, text] = Read("u.cfg", "UNLOCKBONUSBEGIN\n"
                                       "UNLOCKBONUS \"Threnix Red\" Second Key\n"
                                       "UNLOCKBONUS \"Boss3 Black\" Other " +
                                           longText +
                                           "\n"
                                           "UNLOCKBONUS \"Nobody Grey\" X Y\n"
                                           "UNLOCKBONUSEND\n");
    EXPECT_EQ(traps, 0);
    // The text next to the name goes to text2 and the last one to text1.
    EXPECT_STREQ(Unlock.Bonus(6)->text1, "Key");
    EXPECT_STREQ(Unlock.Bonus(6)->text2, "Second");
    EXPECT_EQ(std::string(Unlock.Bonus(35)->text1), longText.substr(0, UNLOCKBONUS_TEXT - 1));
    for (int id = 0; id < UNLOCK_BONUSES; id++) {
        if (id != 6 && id != 35) {
            EXPECT_STREQ(Unlock.Bonus(id)->text1, "") << id;
        }
    }
    EXPECT_EQ(Unlock.Bonus(UNLOCK_BONUSES), nullptr);
}

TEST_F(CfgTest, DoubledAndRemappedNumbersStayInTheirFieldsWithAWarning) {
    // Doubling 2000000000 gives 4e9, past the 32-bit range, so the field stops at INT32_MAX;
    // taking 1 from -2147483648 stops at INT32_MIN. The values beside them are still stored: 3 as
    // 6, 5 as 4.
    auto [traps, text] =
        Read("g.cfg", Global("PERMWEAPONMEM_PS2 2000000000 -2000000000 3\n"
                             "DIFFICULTYREMAP\nLEVEL 1 Skarel -2147483648 5\n"
                             "LEVEL -2147483648 Threnix 7 7\nENDDIFFICULTYREMAP\n"));
    EXPECT_EQ(traps, 0);
    EXPECT_NE(text.find("PERMWEAPONMEM_PS2 4e+09 is out of range"), std::string::npos) << text;
    EXPECT_NE(text.find("DIFFICULTYREMAP"), std::string::npos) << text;
    EXPECT_EQ(GameSys.permWeaponMem[0], INT32_MAX);
    EXPECT_EQ(GameSys.permWeaponMem[1], INT32_MIN);
    EXPECT_EQ(GameSys.permWeaponMem[2], 6);
    EXPECT_EQ(GameSys.remapLevels[0][0][0], INT32_MIN);
    EXPECT_EQ(GameSys.remapLevels[0][0][1], 4);
    EXPECT_EQ(GameSys.remapLevels[0][1][0], 0); // the level before 1 is ignored
}

TEST_F(CfgTest, PermanentCharacterMemoryIsIgnoredWithoutAi) {
    // Set ahead of the read: the 1 written for family 0 is then dropped and its slot stays 0.
    GameSys.aiOff = 1;
    Read("g.cfg", Global("PERMCHARACTERMEM_PS2 1 2 3\n"));
    EXPECT_EQ(GameSys.permCharacterMem[0], 0);
}

} // namespace
