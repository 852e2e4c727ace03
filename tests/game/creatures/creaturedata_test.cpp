// Creature definitions read from "CREATURE" blocks of a configuration file.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/cfg_fixture.h"
#include "game/creatures/creature.h"
#include "game/creatures/creaturedata.h"
#include "game/framework/gamesys.h"
#include "game/main.h"

namespace {

using gametest::Trapped;

// Def looks a definition up by id and dereferences it at once, while Get gives null for an id that
// was not read, so a test must have read a block before it calls Def. Ids count up from 0 in
// reading order; a test that reads a second block and wants it as Def() calls Restart first.
class CreatureDataTest : public gametest::CharBaseCfgTest {
  protected:
    // One block whose character has the given groups, then the lines.
    std::pair<int, std::string> Block(const std::string &lines,
                                      const std::string &groups = "walk run") {
        // The character comes before the tested lines because they name its animation groups and
        // joints, and those names are looked up while the lines are read.
        std::string text = "CREATURE\nCHARACTER Skarel\n";
        size_t at = 0;
        // Splits the group names at single spaces. For "walk run" the first pass takes 0 to 4, the
        // second starts at 5, finds no further space and runs to the end at 8; at becomes 9 and
        // the loop stops. An empty string gives a character without groups, and two spaces in a
        // row would give a group with an empty name.
        while (at < groups.size()) {
            size_t end = groups.find(' ', at);
            if (end == std::string::npos)
                end = groups.size();
            text += "ANIMGROUP " + groups.substr(at, end - at) + "\nENDANIMGROUP\n";
            at = end + 1;
        }
        // The numbers after the joint and point names are the slots in Joints and Pois, so later
        // checks read Joints[1] for chest and Pois[2] for head.
        text += "DEFINEJOINT chest 1\nDEFINEPOI head 2\nENDCHARACTER\n" + lines + "\nENDCREATURE\n";
        return Read("creature.cfg", text);
    }
    const CreatureDef &Def(int id = 0) { return *CreatureDefs.Get(id); }
};

TEST_F(CreatureDataTest, ABareBlockHasEveryDefault) {
    auto [traps, text] = Block("");
    EXPECT_EQ(traps, 0) << text;
    ASSERT_EQ(CreatureDefs.count, 1);
    const CreatureDef &d = Def();
    EXPECT_STREQ(d.Name, "Skarel");
    EXPECT_NE(d.CharDef, nullptr);
    EXPECT_EQ(d.Id, 0);
    EXPECT_FLOAT_EQ(d.WalkSpeed, 2.0f);
    EXPECT_FLOAT_EQ(d.RunSpeed, 4.0f);
    EXPECT_FLOAT_EQ(d.ChargeSpeed, 12.0f);
    EXPECT_FLOAT_EQ(d.FlyingSpeed, 8.0f);
    EXPECT_EQ(d.Health, 100);
    // Ranges are stored squared: 10000 is a range of 100 and 2500 a hearing distance of 50.
    EXPECT_FLOAT_EQ(d.ViewRangeSq, 10000.0f);
    EXPECT_FLOAT_EQ(d.HearDistanceSq, 2500.0f);
    EXPECT_FLOAT_EQ(d.SuspendDist, 50.0f);
    EXPECT_FLOAT_EQ(d.ResumeDist, 45.0f);
    EXPECT_FLOAT_EQ(d.SuspendDistSq, 2500.0f);
    EXPECT_FLOAT_EQ(d.SuspendDist2Sq, 10000.0f);
    EXPECT_FLOAT_EQ(d.ResumeDist2Sq, 8100.0f);
    for (float v : d.VsElemental)
        EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_TRUE(d.MoveFn == &Creature::DefaultMove);
    EXPECT_TRUE(d.MoveAnimFn == &Creature::DefaultMoveAnim);
    EXPECT_EQ(d.ModelSlot, -1);
    // The slot number and the stored value differ: slot 1 holds 0, the index of chest in the
    // character. A slot that no name claims holds -1.
    EXPECT_EQ(d.Joints[1], 0); // "chest"
    EXPECT_EQ(d.Pois[2], 0);   // "head"
    EXPECT_EQ(d.Pois[1], -1);
    // There is a current definition only while a block is open; ENDCREATURE has closed this one.
    EXPECT_EQ(CreatureDataCurrent(), nullptr);
}

// One distance d gives five values: d, 0.9d, d squared, and the squares of twice d and twice 0.9d.
// For 20 these are 20, 18, 400, 40 * 40 = 1600 and 36 * 36 = 1296. Resuming closer than suspending
// keeps a creature at the border from switching back and forth.
TEST_F(CreatureDataTest, SuspensionDistancesFollowFromOneValue) {
    Block("SUSPENDDIST 20");
    const CreatureDef &d = Def();
    EXPECT_FLOAT_EQ(d.SuspendDist, 20.0f);
    EXPECT_FLOAT_EQ(d.ResumeDist, 18.0f);
    EXPECT_FLOAT_EQ(d.SuspendDistSq, 400.0f);
    EXPECT_FLOAT_EQ(d.SuspendDist2Sq, 1600.0f);
    EXPECT_FLOAT_EQ(d.ResumeDist2Sq, 1296.0f);
}

// An entry of the second triple that is absent or 0 takes the value at the same place in the
// first, so 4 0 6 after 1 2 3 becomes 4 2 6. A negative entry counts as 0, which is why 0 -1 5
// gives 0 0 5 twice.
TEST_F(CreatureDataTest, PelzoSpheresFillTheSecondTripleFromTheFirst) {
    struct Case {
        const char *line;
        int expect[6];
    };
    const Case cases[] = {
        {"PELZOSPHERES 1 2 3", {1, 2, 3, 1, 2, 3}},
        {"PELZOSPHERES 1 2 3 4 0 6", {1, 2, 3, 4, 2, 6}},
        {"PELZOSPHERES 0 -1 5", {0, 0, 5, 0, 0, 5}},
    };
    for (const Case &c : cases) {
        // Without the restart each case would add another definition, and Def() would go on
        // reading the first one.
        Restart();
        Block(c.line);
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(Def().PelzoSpheres[i], c.expect[i]) << c.line << " entry " << i;
    }
}

// A short line writes only the entries it has values for, so entry 2 keeps the default of 1. In
// the long lines each value equals its own index, which makes a shifted entry show up.
TEST_F(CreatureDataTest, ElementalMultipliersStopAtTheirSixteenEntries) {
    Block("VS_ELEMENTAL 2 3");
    EXPECT_FLOAT_EQ(Def().VsElemental[0], 2.0f);
    EXPECT_FLOAT_EQ(Def().VsElemental[1], 3.0f);
    EXPECT_FLOAT_EQ(Def().VsElemental[2], 1.0f);
    Restart();
    // Sixteen and then seventeen values: no entry past the table is written.
    Block("VS_ELEMENTAL 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\nEDGECOLLISION\n"
          "VS_ELEMENTAL 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");
    for (int i = 0; i < CREATURE_ELEMENTS; i++)
        EXPECT_FLOAT_EQ(Def().VsElemental[i], float(i));
    // The line between the two long ones still takes effect, so sixteen values do not swallow what
    // follows them.
    EXPECT_EQ(Def().EdgeCollision, 1);
}

// A maximum below its minimum is raised to the minimum, so 5 2 is stored as 5 and 5 for both the
// wait and the pickups. A resurrection health of 0 is stored as 1, that is, as full health.
TEST_F(CreatureDataTest, PairedValuesKeepTheirOrder) {
    Block("DIEWAIT 5 2\nRESURECTION 0.5 0\nKELOPICKUPS 5 2 INSTANTCOLLECT DROPKELOONDAMAGE\n"
          "HEALTHPICKUP 0.7");
    const CreatureDef &d = Def();
    EXPECT_FLOAT_EQ(d.DieWaitMin, 5.0f);
    EXPECT_FLOAT_EQ(d.DieWaitMax, 5.0f);
    EXPECT_FLOAT_EQ(d.ResurrectChance, 0.5f);
    EXPECT_FLOAT_EQ(d.ResurrectHealth, 1.0f);
    EXPECT_EQ(d.KeloPickupsMin, 5);
    EXPECT_EQ(d.KeloPickupsMax, 5);
    EXPECT_EQ(d.InstantCollect, 1);
    EXPECT_EQ(d.Flags, CDEF_DROPKELOONDAMAGE);
    EXPECT_FLOAT_EQ(d.HealthPickup, 0.7f);
    Restart();
    // The demo flag matters while the block is read: it is off again before the check, yet the
    // stored chance is 1 instead of 0.7. The flag is global, so it must be put back for the tests
    // that follow.
    GenFlags[GF_Demo] = 1;
    Block("HEALTHPICKUP 0.7");
    GenFlags[GF_Demo] = 0;
    EXPECT_FLOAT_EQ(Def().HealthPickup, 1.0f);
}

// A plain name fills set 0 and a _set2 or _set3 suffix fills that set. A set without its own group
// copies set 0, so sets 1 and 3 hold walk. Nothing is copied the other way: idle exists only for
// set 3, and set 0 stays at -1.
TEST_F(CreatureDataTest, AnimationSetsFallBackToSetZero) {
    Block("", "walk walk_set2 run idle_set3");
    const CreatureDef &d = Def();
    const int walk = charbaseFindAnimGroup(d.CharDef, "walk");
    ASSERT_GE(walk, 0);
    EXPECT_EQ(d.Anims[0][CANIM_WALK], walk);
    EXPECT_EQ(d.Anims[1][CANIM_WALK], walk);
    EXPECT_EQ(d.Anims[2][CANIM_WALK], charbaseFindAnimGroup(d.CharDef, "walk_set2"));
    EXPECT_EQ(d.Anims[3][CANIM_WALK], walk);
    EXPECT_EQ(d.Anims[0][CANIM_IDLE], -1);
    EXPECT_EQ(d.Anims[3][CANIM_IDLE], charbaseFindAnimGroup(d.CharDef, "idle_set3"));
}

TEST_F(CreatureDataTest, AnAttackLineChangesItsSlotOnly) {
    Block("ATTACK 3 FUNC OstruneRayAttack ANIM run ANIMSET 2 AIMRAND 2 4 NUMSHOTS 3\n"
          "ATTACK 4 FUNC NoSuchAttack ANIMSET 9");
    const CreatureDef &d = Def();
    // Slot 4 belongs in this list although it has a line: its function name is unknown, so the
    // default stays.
    for (int s : {0, 1, 2, 4})
        EXPECT_TRUE(d.AttackSlots[s].Fn == &Creature::DefaultAttack) << s;
    EXPECT_TRUE(d.AttackSlots[3].Fn == &Creature::OstruneRayAttack);
    EXPECT_EQ(d.AttackSlots[3].Anim, charbaseFindAnimGroup(d.CharDef, "run"));
    EXPECT_EQ(d.AttackSlots[3].AnimSet, 2);
    // Degrees become integer angle units at 182.04445 a degree, with the fraction dropped: 2 gives
    // 364 and 4 gives 728. The default of 182 in slot 0 is one degree.
    EXPECT_EQ(d.AttackSlots[3].AimRand, 364);
    EXPECT_EQ(d.AttackSlots[3].Spread, 728);
    EXPECT_EQ(d.AttackSlots[3].NumShots, 3);
    EXPECT_EQ(d.AttackSlots[4].AnimSet, -1); // outside the four sets
    EXPECT_EQ(d.AttackSlots[0].AimRand, 182);
}

// A slot number or a subtarget too many traps, while a bad animation set only prints a message.
// After the fifth SUBTARGET the count stays at the limit and the fourth entry is still d, so the
// surplus line overwrites nothing.
TEST_F(CreatureDataTest, IndicesOutsideTheirTablesAreReported) {
    auto [traps, text] = Block("ATTACK 8 FUNC DefaultAttack");
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("slot <MAXATTACKSLOTS"), std::string::npos) << text;
    Restart();
    auto [traps2, text2] =
        Block("SUBTARGET NAME a\nSUBTARGET NAME b\nSUBTARGET NAME c\nSUBTARGET NAME d\n"
              "SUBTARGET NAME e");
    EXPECT_EQ(traps2, 1);
    EXPECT_EQ(Def().NumSubTargets, MAXSUBTARGETS);
    EXPECT_STREQ(Def().SubTargets[3].Name, "d");
    Restart();
    auto [traps3, text3] = Block("ATTACK 0 ANIMSET 4");
    EXPECT_EQ(traps3, 0);
    EXPECT_NE(text3.find("not an animation set"), std::string::npos);
}

TEST_F(CreatureDataTest, TheListHoldsNinetySixDefinitions) {
    std::string text;
    // One block more than the list can hold. The blocks have no CHARACTER, which is allowed as
    // long as no line needs one.
    for (int i = 0; i < MAXCREATUREDEFS + 1; i++)
        text += "CREATURE\nENDCREATURE\n";
    auto [traps, out] = Read("many.cfg", text);
    EXPECT_EQ(traps, 1);
    EXPECT_NE(out.find("at most 96"), std::string::npos) << out;
    EXPECT_EQ(CreatureDefs.count, MAXCREATUREDEFS);
    EXPECT_EQ(CreatureDefs.Get(95)->Id, 95);
    EXPECT_EQ(CreatureDefs.Get(96), nullptr);
    EXPECT_EQ(CreatureDefs.Get(-1), nullptr);
}

// Both definitions carry the same name, and the health value tells which one was found. Case is
// ignored, and a null name finds nothing.
TEST_F(CreatureDataTest, LookupsByNameFindTheFirst) {
    Block("HEALTH 1");
    Block("HEALTH 2");
    EXPECT_EQ(CreatureDefs.FindIdByName("skarel"), 0);
    EXPECT_EQ(CreatureDefs.FindByName("SKAREL")->Health, 1);
    EXPECT_EQ(CreatureDefs.FindIdByName("ghost"), -1);
    EXPECT_EQ(CreatureDefs.FindByName(nullptr), nullptr);
    // A loaded-character slot of the game system answers first.
    GameSys.remapNames[1][0] = "Skarel Easy";
    // No definition is called Skarel Easy, so the answer 1 can only come through this slot, whose
    // name and pointer share the same two indices.
    GameSys.remapByDigit[1][0] = CreatureDefs.Get(1);
    EXPECT_EQ(CreatureDefs.FindIdByName("skarel easy"), 1);
}

TEST_F(CreatureDataTest, AnglesOutsideTheFieldAreClampedWithAWarning) {
    auto [traps, text] = Block("TURNSPEED 99999999999\nLOOKANG -99999999999 SEEK_9\n");
    EXPECT_EQ(traps, 0);
    EXPECT_NE(text.find("angle"), std::string::npos);
    EXPECT_NE(text.find("out of range"), std::string::npos);
    // The limit is cast to float because TurnSpeed is a float, which cannot hold INT32_MAX
    // exactly; both sides round to the same value.
    EXPECT_EQ(Def().TurnSpeed, float(INT32_MAX));
    EXPECT_EQ(Def().LookAng, INT32_MIN);
}

// An unknown word leaves what was there before: MOVE Hover keeps FlyingMove from the line above,
// and SEEK_9 keeps the rate SEEK_0_1.
TEST_F(CreatureDataTest, NamedWordsLeaveUnknownNamesAlone) {
    Block("MOVE FlyingMove\nMOVE Hover\nMOVEANIM SulvaneMoveAnim\nSPAWNMASK vorsekgold\n"
          "LOOKANG 90 SEEK_9\nFOOTSTEPSFX GRAVEL nosuchsound\nTURNSPEED 90\nVIEWANGLE 90\n"
          "JUMPANIM run\nCHARGEATTACK ANIM none ANIM walk ANIM run RANGE 7 SCALEANIM");
    const CreatureDef &d = Def();
    EXPECT_TRUE(d.MoveFn == &Creature::FlyingMove);
    EXPECT_TRUE(d.MoveAnimFn == &Creature::SulvaneMoveAnim);
    EXPECT_EQ(d.SpawnMask, 16);
    // About 16384, a quarter of the 65536 units in a full turn. It is worked out in float and
    // truncated, so that it compares exactly.
    const int quarter = static_cast<int>(90.0f * 182.04445f);
    EXPECT_EQ(d.LookAng, quarter);
    EXPECT_EQ(d.LookRate, &FrameTiming.seek[SEEK_0_1]);
    EXPECT_EQ(d.FootstepSfx[5], -1);
    EXPECT_FLOAT_EQ(d.TurnSpeed, float(quarter));
    EXPECT_NEAR(d.ViewCos, 0.0f, 1e-3f);
    EXPECT_EQ(d.JumpFlags, 7u);
    EXPECT_EQ(d.JumpAnims[0], charbaseFindAnimGroup(d.CharDef, "run"));
    const int walk = charbaseFindAnimGroup(d.CharDef, "walk");
    const int run = charbaseFindAnimGroup(d.CharDef, "run");
    // The word none does not use up a place: walk and run, the second and third ANIM, become the
    // first and second animation.
    EXPECT_EQ(d.ChargeAttack.Anim1, walk);
    EXPECT_EQ(d.ChargeAttack.Anim2, run);
    EXPECT_FLOAT_EQ(d.ChargeAttack.PauseTime, 5.0f);
    Restart();
    Block("SPAWNMASK Pink");
    EXPECT_EQ(Def().SpawnMask, 0);
}

// The unknown joint spine prints a message and takes no entry, so chest becomes entry 0. In its
// line the unknown second rate falls back to SEEK_0_25, and the HEALTH line after it is still
// read.
TEST_F(CreatureDataTest, LookJointProblemsAreReportedAndReadingGoesOn) {
    auto [traps, text] =
        Block("LOOKJOINT spine 10\nLOOKJOINT chest 10 SEEK_0_5 20 nosuch\nHEALTH 7");
    EXPECT_EQ(traps, 0);
    EXPECT_NE(text.find("spine"), std::string::npos);
    const CreatureDef &d = Def();
    EXPECT_EQ(d.NumLookJoints, 1);
    EXPECT_EQ(d.LookJoints[0].Joint, 0);
    EXPECT_FLOAT_EQ(d.LookJoints[0].Limit2, 20.0f);
    EXPECT_EQ(d.LookJoints[0].Rate1, &FrameTiming.seek[SEEK_0_5]);
    EXPECT_EQ(d.LookJoints[0].Rate2, &FrameTiming.seek[SEEK_0_25]);
    EXPECT_EQ(d.Health, 7);
    Restart();
    // Without a CHARACTER there are no joints to search, and the message calls the nameless
    // creature default.
    auto [traps2, text2] = Read("nochar.cfg", "CREATURE\nLOOKJOINT chest\nENDCREATURE\n");
    EXPECT_NE(text2.find("No chardef for creature default"), std::string::npos);
}

// A name that is not known gives -1, so callers must check the result before they use it as an
// index.
TEST(CreatureAnimKinds, NamesAndPriorities) {
    EXPECT_EQ(CreatureAnimKindByName("ZIDIRUVEDION"), CANIM_ZIDIRUVEDION);
    EXPECT_EQ(CreatureAnimKindByName("walk_backwards"), 3);
    EXPECT_EQ(CreatureAnimKindByName("swim"), -1);
    EXPECT_EQ(CreatureAnimKindPriority(CANIM_DEFEND), 3);
    EXPECT_EQ(CreatureAnimKindPriority(CANIM_DEATH), 4);
    EXPECT_EQ(CreatureAnimKindPriority(21), 0);
}

} // namespace
