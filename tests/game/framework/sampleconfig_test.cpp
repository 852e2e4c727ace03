/*
 * Runs the sample configuration files of the data directory through the readers and checks the
 * tables they fill. LoadData fetches a file's text, the test writes it out as a host file, and a
 * reader takes it under a host0: name. The main file first passes through CondenseConfig, which
 * puts the lines of included files in place of the INCLUDE lines, since the condensed reader
 * refuses those. Expected counts, indices and values mirror the data files, so a change there has
 * to be followed here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/player/WeaponManager.h"
#include "game/framework/bulletdef.h"
#include "tests/game/cfg_fixture.h"
#include "cfgcondense.h"
#include "game/framework/charattrib.h"
#include "game/creatures/creature.h"
#include "game/creatures/creaturedata.h"
#include "game/main.h"
#include "game/framework/gamesys.h"
#include "game/framework/levcontrol.h"
#include "game/framework/levcutscene.h"
#include "game/framework/readcfg.h"
#include "game/framework/unlock.h"

namespace {

using gametest::CfgTest;
using gametest::Trapped;

bool LoadData(const std::string &name, std::string *text) {
    // This has the form CondenseConfig wants of a loader: fill the text and give true, or give
    // false for a file that is not there. One function thus serves both the includes and the
    // direct reads.
    return zotools::ReadCfgFile(ZO_DATA_DIR, name, text);
}

TEST(CfgCondense, IncludesAreExpandedCommentsDroppedAndMissingFilesLeftOut) {
    auto load = [](const std::string &name, std::string *text) {
        if (name == "a b.cfg")
            *text = "; only a comment\r\nA 1\r\ninclude deeper.cfg\r\n";
        else if (name == "deeper.cfg")
            *text = "B 2\nINCLUDE deepest.cfg\n";
        else if (name == "deepest.cfg")
            *text = "C 3\n";
        else
            return false;
        return true;
    };
    // The main text is depth one, a b.cfg two and deeper.cfg three, so deepest.cfg is left out and
    // C 3 is missing. Blank lines and lines of comment alone go, while a comment behind words
    // stays, as in the first line. Line ends come out as a bare newline.
    EXPECT_EQ(zotools::CondenseConfig("X ; x\n\n  INCLUDE \"a b.cfg\" ; why\nINCLUDE none.cfg\nY\n",
                                      load),
              "X ; x\nA 1\nB 2\nY\n"); // three files deep at most, as the reader's parsers allow
}

TEST_F(CfgTest, TheSampleConfigurationReadCondensed) {
    std::string main, level;
    ASSERT_TRUE(LoadData("Tarnevox.cfg", &main));
    ASSERT_TRUE(LoadData("Levels/Water1/Water1.cfg", &level));
    zotest::WriteHostFile("Tarnevox.cfgc", zotools::CondenseConfig(main, LoadData));
    UsePool(); // the creature definitions and the character system's tables
    auto [traps, text] = Trapped([&] {
        // Run within Trapped, so that a trap while the tables are set up fails the same check.
        InitCharBase();
        ReadConfigCondensed(&top_, end_, "host0:Tarnevox.cfg");
    });
    EXPECT_EQ(traps, 0) << text;
    ASSERT_EQ(CreatureDefs.count, 4);
    EXPECT_EQ(CreatureDefs.Get(0)->Health, 100); // the player's own creature
    EXPECT_EQ(CreatureDefs.FindIdByName("2skarel"), 2);
    const CreatureDef &frail = *CreatureDefs.Get(3); // dies of one shot, dropping pieces
    EXPECT_EQ(frail.Health, 10);
    EXPECT_TRUE(frail.Flags & CDEF_DROPKELOONDAMAGE);
    const CreatureDef &skarel = *CreatureDefs.Get(1);
    EXPECT_EQ(skarel.Health, 60);
    EXPECT_GE(skarel.Anims[0][CANIM_WALK], 0);
    EXPECT_EQ(skarel.Anims[3][CANIM_RUN], skarel.Anims[0][CANIM_RUN]);
    EXPECT_EQ(skarel.NumLookJoints, 1);
    const CharAttrib &fire = *CharAttribGet(CHAR_AMA_FIRE);
    EXPECT_STREQ(fire.Name, "CHAR_AMA_FIRE");
    EXPECT_FLOAT_EQ(fire.WalkSpeed, 6.0f);
    EXPECT_FLOAT_EQ(fire.Weapons[0].FireDelayHot, 0.35f);
    ASSERT_NE(CharAttribs.toyBody.Char, nullptr);
    // A slot holds an index from 0 up, or -1 for no animation, so 0 is a hit and the slot must be
    // compared, not tested as true.
    EXPECT_GE(CharAttribs.toyBody.Anims[0], 0); // "run"
    EXPECT_EQ(CharAttribs.toyBody.Anims[84], -1);
    ASSERT_EQ(BulletDefs.count, 7);
    EXPECT_FLOAT_EQ(BulletDefs.defs[0].DamageFalloff, 0.5f);
    EXPECT_EQ(WeaponManager::FindBulletDef("sword"), 3);
    EXPECT_EQ(BulletDefs.defs[2].DetonateMode, BULLET_DETONATE_TIME);
    EXPECT_EQ(BulletDefs.defs[4].DamageType, 0x200002u);
    // The fire hero's weapon names its own definition.
    EXPECT_EQ(WeaponManager::FindBulletDef(fire.Weapons[0].BulletName), 5);
    LevelList *l = LevelListAssignSets();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->count, 3);
    // The hub is the Hub set's level, ahead of the zones' levels.
    EXPECT_STREQ(l->names[0], "Hub");
    EXPECT_STREQ(l->sets[1].name, "Hub");
    EXPECT_EQ(l->sets[1].first, 0);
    EXPECT_STREQ(l->cfgPath[0], "Levels\\Hub\\Hub.cfg");
    EXPECT_STREQ(l->names[1], "Water1");
    // The front end's map room shows sets 2 to 7; Water is set 6.
    ASSERT_EQ(l->setCount, 9);
    EXPECT_STREQ(l->sets[6].name, "Water");
    EXPECT_EQ(l->sets[6].first, 1);
    EXPECT_EQ(LevelListLookup("FrontEnd_Hub"), 2);
    EXPECT_STREQ(l->cfgPath[2], "Levels\\FrontEnd_Hub\\FrontEnd_Hub.cfg");
    EXPECT_STREQ(l->aliases[1], "Water One");
    EXPECT_STREQ(l->cfgPath[1], "Levels\\Water1\\Water1.cfg");
    // The zone is not the set's number: Water is set 6 here and has zone 4.
    EXPECT_EQ(l->levelZone[1], 4);
    EXPECT_EQ(LevelListLookup("water1"), 1);
    EXPECT_EQ(GameSys.permWeaponMem[0], 200);
    EXPECT_EQ(GameSys.remapLevels[31][1][1], 1);
    ASSERT_NE(CutScenes.global, nullptr);
    EXPECT_EQ(CutScenes.global->cutScenes.count, 1);

    zotest::WriteHostFile("Water1.cfg", level);
    // top_ goes in by address, so the level read starts where the first read left it.
    auto [traps2, text2] =
        Trapped([&] { EXPECT_EQ(ReadLevelConfig(&top_, end_, "host0:Water1.cfg"), 1); });
    EXPECT_EQ(traps2, 0) << text2;
    const LevelRecord &r = Rec();
    EXPECT_STREQ(r.name, "Water1");
    EXPECT_STREQ(r.path, "Levels\\Water1");
    EXPECT_STREQ(r.sceneName, "Water1");
    EXPECT_EQ(r.charMemBytes, 2621440);
    ASSERT_NE(r.controlLists.shootables, nullptr);
    EXPECT_EQ(r.controlLists.shootables->hits, 3);
    // The beacon beyond the wall is the level's first objective, and nothing
    // aims at it.
    const Shootable *beacon = r.controlLists.shootables;
    // The list is searched by name, so the beacon's place in it may change. The walk ends on null
    // if there is no beacon, and the ASSERT then stops the test before the flags are read.
    while (beacon && std::strcmp(beacon->name, "Beacon") != 0)
        beacon = beacon->next;
    ASSERT_NE(beacon, nullptr);
    EXPECT_EQ(beacon->flags & SHOOT_PROGRESS_MASK, 1u);
    EXPECT_NE(beacon->flags & SHOOT_REALLY_NOT_TARGETABLE, 0u);
    ASSERT_NE(r.cutSceneLists, nullptr);
    EXPECT_STREQ(r.cutSceneLists->cutScenes.head->file, "Levels\\Water1\\Intro.cu2");
    EXPECT_STREQ(r.ambientAreas[0].name, "Sea");
    // Addresses are compared: the area refers to the level record's own sound and does not hold a
    // copy.
    EXPECT_EQ(r.ambientAreas[0].sounds[0], &r.ambientSounds[0]);
}

// The front-end level: both thing sets, and the map and unlock rooms' context moves.
TEST_F(CfgTest, TheSampleFrontEndLevelListsItsThingSetsAndTheMapRoom) {
    std::string level;
    ASSERT_TRUE(LoadData("Levels/FrontEnd_Hub/FrontEnd_Hub.cfg", &level));
    zotest::WriteHostFile("FrontEnd_Hub.cfg", level);
    UsePool();
    auto [traps, text] =
        Trapped([&] { EXPECT_EQ(ReadLevelConfig(&top_, end_, "host0:FrontEnd_Hub.cfg"), 1); });
    EXPECT_EQ(traps, 0) << text;
    const LevelRecord &r = Rec();
    EXPECT_STREQ(r.name, "FrontEnd_Hub");
    EXPECT_STREQ(r.sceneName, "FrontEnd_Hub");
    ASSERT_GE(r.extraThingCount, 2);
    EXPECT_STREQ(r.extraThingNames[0], "Standard");
    EXPECT_STREQ(r.extraThingNames[1], "FrontEndCode");
    // Each block goes on the head of the list: the unlock room's, then the map room's.
    const ContextMove *m = r.controlLists.contextMoves;
    for (const char *room : {"UnlockRoom", "MapRoom"}) {
        ASSERT_NE(m, nullptr) << room;
        EXPECT_STREQ(m->name, room);
        EXPECT_STREQ(m->bounds, room);
        // The joined string is a temporary that lives to the end of the full expression, which
        // covers the comparison.
        EXPECT_STREQ(m->point, (std::string(room) + "Point").c_str());
        EXPECT_STREQ(m->interest, (std::string(room) + "Interest").c_str());
        m = m->next;
    }
    // A third block, or one added twice, would leave a record here.
    EXPECT_EQ(m, nullptr);
}

// The bonus texts: a text past 31 characters is cut, an unknown name is passed over.
TEST_F(CfgTest, TheSampleUnlockBonusesCutLongTextsAndSkipUnknownNames) {
    std::string unlock;
    ASSERT_TRUE(LoadData("Unlock/Unlock.cfg", &unlock));
    zotest::WriteHostFile("Unlock.cfg", unlock);
    UsePool();
    auto [traps, text] =
        Trapped([&] { EXPECT_EQ(ReadConfig(&top_, end_, "host0:Unlock.cfg"), 1); });
    EXPECT_EQ(traps, 0) << text;
    EXPECT_STREQ(Unlock.Bonus(0)->text1, "BONUS_SKARELRED");
    EXPECT_STREQ(Unlock.Bonus(0)->text2, "Skarel of the fire");
    const UnlockBonusRecord *blue = Unlock.Bonus(7);
    EXPECT_EQ(std::strlen(blue->text1), 31u);
    // The 38 characters are cut to BONUS_THRENIX_BLUE_WITH_A_KEY_T, 31 of them, which leaves a
    // byte for the closing zero.
    EXPECT_EQ(std::string(blue->text1),
              std::string("BONUS_THRENIX_BLUE_WITH_A_KEY_TOO_LONG").substr(0, 31));
    EXPECT_EQ(std::strlen(blue->text2), 31u);
    // A line with an unknown name must not spill into another character's record.
    for (int id = 0; id < UNLOCK_BONUSES; id++) {
        if (id != 0 && id != 7) {
            EXPECT_STREQ(Unlock.Bonus(id)->text1, "") << id;
        }
    }
}

} // namespace
