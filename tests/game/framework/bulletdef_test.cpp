// Bullet definitions read from the "WEAPONSTUFF" section of a configuration file.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "game/player/WeaponManager.h"
#include "game/framework/bulletdef.h"
#include "tests/game/cfg_fixture.h"
#include "game/creatures/creaturedata.h"

namespace {

using gametest::CfgTest;

// Definitions live in the global table BulletDefs. Tests write configuration text, read it through
// the game's parser and then look at the table, so two cases in one test need a Restart between
// them.
class BulletDefTest : public CfgTest {
  protected:
    void SetUp() override {
        CfgTest::SetUp();
        UsePool();
    }
    // The next case starts from the game's state as at start.
    void Restart() {
        // Block expects a count of exactly 1, so the previous case's definition has to be gone
        // before the next one is read.
        ResetGameAndPool();
        UsePool();
    }
    // One section holding the text, its blocks written out in full.
    std::pair<int, std::string> Section(const std::string &blocks) {
        // The pair is the number of trapped errors and the text they printed.
        return Read("weapons.cfg", "WEAPONSTUFF\n" + blocks + "ENDWEAPONSTUFF\n");
    }
    // One block named Shot holding the lines.
    const BulletDef &Block(const std::string &lines) {
        // The returned reference points into slot 0 of the global table, not at a copy, so it is
        // good only until the next Restart.
        auto [traps, text] = Section("BULLET Shot\n" + lines + "\nEND\n");
        EXPECT_EQ(traps, 0) << text;
        EXPECT_EQ(BulletDefs.count, 1);
        return BulletDefs.defs[0];
    }
};

TEST_F(BulletDefTest, ABareBlockHasEveryDefault) {
    const BulletDef &d = Block("");
    EXPECT_STREQ(d.Name, "Shot");
    EXPECT_FLOAT_EQ(d.Speed, 0.0f);
    EXPECT_FLOAT_EQ(d.Range, 50.0f);
    EXPECT_FLOAT_EQ(d.Damage, 25.0f);
    // The negative value marks that no damage at range was given, which is why the falloff stays 0
    // although the range is 50.
    EXPECT_FLOAT_EQ(d.DamageAtRange, -1.0f);
    EXPECT_FLOAT_EQ(d.DamageFalloff, 0.0f);
    EXPECT_EQ(d.DamageType, 0x40u);
    EXPECT_EQ(d.Motion, BULLET_MOTION_STRAIGHT);
    EXPECT_EQ(d.DetonateMode, BULLET_DETONATE_CONTACT);
    EXPECT_FLOAT_EQ(d.Segment[2], 0.003f);
    EXPECT_FLOAT_EQ(d.Beam[0], 1.1f);
    EXPECT_EQ(d.FlickerMin, FLT_MAX);
    EXPECT_FLOAT_EQ(d.PlasmaA, 1.0f);
    EXPECT_FLOAT_EQ(d.PlasmaB, 1.0f);
    EXPECT_EQ(d.ObjName, nullptr);
    EXPECT_EQ(d.ParticleCount, 0);
    EXPECT_EQ(d.DetonateVfx, -1); // unbound until a level resolves the names
    EXPECT_EQ(d.ParticleTypes[0], -1);
    EXPECT_EQ(d.TendrilMtlSlot, -1);
    // END closes the block, so no definition is left open for later lines to write into.
    EXPECT_EQ(BulletDefs.current, nullptr);
}

struct FalloffCase {
    const char *lines;
    float falloff;
};

TEST_F(BulletDefTest, FalloffNeedsADamageAtRangeAndARange) {
    // Falloff is the damage lost per unit of distance: (30 - 10) / 40 = 0.5. Without a damage at
    // range there is nothing to fall to, and a range of 0 gives 0 instead of a division by zero.
    const FalloffCase cases[] = {
        {"DAMAGE 30\nDAMAGEATRANGE 10\nRANGE 40", 0.5f},
        {"DAMAGE 30\nRANGE 40", 0.0f},
        {"DAMAGE 30\nDAMAGEATRANGE 10\nRANGE 0", 0.0f},
    };
    for (const FalloffCase &c : cases) {
        Restart();
        EXPECT_FLOAT_EQ(Block(c.lines).DamageFalloff, c.falloff) << c.lines;
    }
}

TEST_F(BulletDefTest, ValuesAreConvertedAsTheyAreRead) {
    const BulletDef &d = Block("ERRATIC 2.5 90\n"
                               "ELECTRICSTREAMPARTICLE spark 0.25 0.75 90 45\n"
                               "STEPSIZE 2 0\n"
                               "GRAVITY 9.8\n"
                               "LIGHTCOLOUR 0x1ff 2 3 4\n"
                               "ELECTRICFLICKER 1 3 4 10\n"
                               "GROUNDHUG 0.5\n"
                               "MOTION hollastsword\n"
                               "DETONATEMODE Time\n"
                               "TENDRILMTL strip 2\n"
                               "PLASMA glow 0.5 2\n");
    EXPECT_FLOAT_EQ(d.ErraticRadius, 2.5f);
    // 90 degrees becomes 90 * 182 = 16380 here, while the stream angles below come out as exact
    // parts of a 65536 turn: 90 gives 16384 and 45 gives 8192. The two conversions are not
    // interchangeable.
    EXPECT_FLOAT_EQ(d.ErraticAngle, 16380.0f);
    EXPECT_STREQ(d.ElectricStreamParticleName, "spark");
    EXPECT_FLOAT_EQ(d.StreamB, 0.75f);
    EXPECT_EQ(d.StreamAngleA, 16384);
    EXPECT_EQ(d.StreamAngleB, 8192);
    EXPECT_FLOAT_EQ(d.StepSize, 2.0f);
    // The scale was written as 0 and is read back as 1.
    EXPECT_FLOAT_EQ(d.StepScale, 1.0f);
    // Written as a positive number and stored negated.
    EXPECT_FLOAT_EQ(d.Gravity, -9.8f);
    // The first component is the lowest byte. 0x1ff ends as 0xff without spilling into its
    // neighbour, and 2, 3 and 4 fill the bytes above it.
    EXPECT_EQ(d.LightColour, 0x040302ffu);
    EXPECT_FLOAT_EQ(d.FlickerMin, 1.0f);
    // The second number of a pair is an upper end, but the span is stored: 3 - 1 = 2, and 10 - 4 =
    // 6 for the second pair.
    EXPECT_FLOAT_EQ(d.FlickerSpan, 2.0f);
    EXPECT_FLOAT_EQ(d.Flicker2Min, 4.0f);
    EXPECT_FLOAT_EQ(d.Flicker2Span, 6.0f);
    // GROUNDHUG sets a flag as well as the height, and no other line of this block touches the
    // flags.
    EXPECT_EQ(d.Flags, BULLET_FLAG_GROUNDHUG);
    EXPECT_FLOAT_EQ(d.GroundHugHeight, 0.5f);
    EXPECT_EQ(d.Motion, BULLET_MOTION_SWORD);
    EXPECT_EQ(d.DetonateMode, BULLET_DETONATE_TIME);
    EXPECT_STREQ(d.TendrilMtlName, "strip");
    EXPECT_EQ(d.TendrilMtlIndex, 2);
    EXPECT_STREQ(d.PlasmaName, "glow");
    EXPECT_FLOAT_EQ(d.PlasmaB, 2.0f);
}

// The pointer to member lets one table check different integer fields of the definition.
struct WordCase {
    const char *lines;
    int32_t BulletDef::*field;
    int32_t expected;
};

TEST_F(BulletDefTest, WordsPickTheirValues) {
    // For LIGHTBLEND, a word holding both "add" and "mod" counts as add in either order, and an
    // unknown word keeps the value set before it. MOTION and DETONATEMODE differ: an unknown word
    // there stores -1. Letter case does not matter.
    const WordCase cases[] = {
        {"LIGHTBLEND modulate", &BulletDef::LightBlend, BULLET_LIGHT_MOD},
        {"LIGHTBLEND ADD_MOD", &BulletDef::LightBlend, BULLET_LIGHT_ADD},
        {"LIGHTBLEND MODADD", &BulletDef::LightBlend, BULLET_LIGHT_ADD},
        {"LIGHTBLEND MOD\nLIGHTBLEND sub", &BulletDef::LightBlend, BULLET_LIGHT_SUB},
        {"LIGHTBLEND MOD\nLIGHTBLEND other", &BulletDef::LightBlend, BULLET_LIGHT_MOD},
        {"MOTION GrenadeType1", &BulletDef::Motion, BULLET_MOTION_GRENADE},
        {"MOTION Boomerang", &BulletDef::Motion, -1},
        {"DETONATEMODE none", &BulletDef::DetonateMode, BULLET_DETONATE_NONE},
        {"DETONATEMODE Later", &BulletDef::DetonateMode, -1},
        {"KELO 3", &BulletDef::KeloKind, 3},
        {"ELECTRIC", &BulletDef::Electric, 1},
        {"INSTANTFIRE", &BulletDef::InstantFire, 1},
    };
    for (const WordCase &c : cases) {
        Restart();
        EXPECT_EQ(Block(c.lines).*c.field, c.expected) << c.lines;
    }
}

TEST_F(BulletDefTest, DamageTypeReplacesTheDefault) {
    // The named types take the place of the 0x40 that a bare block has; they are not added to it.
    EXPECT_EQ(Block("DAMAGETYPE Player freeze ; Red").DamageType, 0x240000u);
    Restart();
    // Words that name no type still clear the default, so the result is 0 and not 0x40.
    EXPECT_EQ(Block("DAMAGETYPE Purple Orange").DamageType, 0u);
}

TEST_F(BulletDefTest, AFourthParticleIsDropped) {
    // The fourth particle raises no trap, since Block expects none, and the lines after it are
    // still read.
    const BulletDef &d = Block("PARTICLE a\nPARTICLE b\nPARTICLE c\nPARTICLE d\nOBJ ball\n"
                               "BULLETVFX dropped\nHITPART puff");
    EXPECT_EQ(d.ParticleCount, 3);
    EXPECT_STREQ(d.ParticleNames[2], "c");
    EXPECT_STREQ(d.ObjName, "ball");
    EXPECT_STREQ(d.HitPartName, "puff");
}

TEST_F(BulletDefTest, TheTableHoldsOneHundredAndTenDefinitions) {
    std::string blocks;
    for (int i = 0; i < MAX_BULLET_DEFS; i++)
        blocks += "BULLET b" + std::to_string(i) + "\nEND\n";
    auto [traps, text] = Section(blocks);
    EXPECT_EQ(traps, 0) << text;
    EXPECT_EQ(BulletDefs.count, MAX_BULLET_DEFS);
    // A second section adds to the table instead of starting it afresh, so this block is one too
    // many. It costs a single trap even though a DAMAGE line follows its name.
    auto [traps2, text2] = Section("BULLET extra\nDAMAGE 1\nEND\n");
    EXPECT_EQ(traps2, 1);
    EXPECT_NE(text2.find("Too many Bullet Defs"), std::string::npos) << text2;
    EXPECT_EQ(BulletDefs.count, MAX_BULLET_DEFS);
}

TEST_F(BulletDefTest, LookupsByNameAndIndex) {
    // A failed lookup returns 0, the same index as the first definition, so a caller cannot tell a
    // miss from a hit on slot 0.
    EXPECT_EQ(WeaponManager::FindBulletDef("Shot"), 0); // no definitions at all
    auto [traps, text] = Section("BULLET Pellet\nEND\nBULLET Rocket\nSPEED 20\nEND\n"
                                 "BULLET rocket\nEND\n");
    EXPECT_EQ(traps, 0) << text;
    // Rocket and rocket are both in the table and match without regard to case; the earlier one,
    // at index 1, wins.
    EXPECT_EQ(WeaponManager::FindBulletDef("ROCKET"), 1);
    EXPECT_EQ(WeaponManager::FindBulletDef("Laser"), 0);
    EXPECT_EQ(WeaponManager::FindBulletDef(nullptr), 0);
    EXPECT_FLOAT_EQ(WeaponManager::GetBulletDef(1)->Speed, 20.0f);
    EXPECT_EQ(WeaponManager::GetBulletDef(-1), nullptr);
    EXPECT_EQ(WeaponManager::GetBulletDef(MAX_BULLET_DEFS), nullptr);
}

TEST_F(BulletDefTest, CreatureAttacksBindTheirBulletsByName) {
    Section("BULLET Pellet\nEND\nBULLET Spit\nEND\n");
    CreatureDef def{};
    def.AttackSlots[1].BulletName = "spit";
    def.AttackSlots[2].BulletName = "Laser";
    // This slot has no name, so its leftover index 9 is replaced by 0, just as the unknown name in
    // slot 2 falls back to 0.
    def.AttackSlots[3].Bullet = 9;
    CreatureDefs.ResolveAssets(&def);
    EXPECT_EQ(def.AttackSlots[1].Bullet, 1);
    EXPECT_EQ(def.AttackSlots[2].Bullet, 0);
    EXPECT_EQ(def.AttackSlots[3].Bullet, 0);
}

TEST_F(BulletDefTest, ALevelsWeaponManagerRebindsTheNames) {
    Section("BULLET Pellet\nDETONATEVFX nowhere\nFIRESFX none\nSHOCKWAVE gone\nEND\n");
    BulletDef &d = BulletDefs.defs[0];
    // These indices play the part of leftovers from a previous level. Constructing the manager
    // looks the names up again, and a name that is not found must give -1, or the bullet would go
    // on using the old level's index.
    d.DetonateVfx = 5; // bound for an earlier level
    d.FireSfx = 2;
    d.ShockwaveType = 1;
    WeaponManager weapons;
    EXPECT_EQ(TheWeaponManager, &weapons);
    EXPECT_EQ(d.DetonateVfx, -1);
    EXPECT_EQ(d.FireSfx, -1);
    EXPECT_EQ(d.ShockwaveType, -1);
    // No HITPART line was given, and a missing name is unbound in the same way.
    EXPECT_EQ(d.HitParticleType, -1);
}

TEST(DamageFlagNames, TablesFindTheirIds) {
    EXPECT_EQ(NameTableGetId(DamageFlagNames, "boss"), 0xa0000);
    EXPECT_EQ(NameTableGetId(DamageFlagNames, "Blowback"), 0x800000);
    EXPECT_STREQ(NameTableGetName(CharacterKindNames, 6), "Vorsek");
    // Boss shares id 6 with Vorsek, and looking the id up gives Vorsek. The same word has a
    // different value in DamageFlagNames, so an id means something only together with its table.
    EXPECT_EQ(NameTableGetId(CharacterKindNames, "Boss"), 6);
    EXPECT_EQ(NameTableGetId(CharacterKindNames, "gold"), 7);
}

} // namespace
