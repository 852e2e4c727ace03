// Character attributes read from a "CHARACTERATTRIB" section.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/cfg_fixture.h"
#include "game/framework/charattrib.h"
#include "game/main.h"

namespace {

using gametest::CfgTest;
using gametest::Trapped;

// Sections are read into the global attribute table, and tests look at its entries through
// CharAttribGet. The character base is set up beforehand because some sections define whole models
// inline.
class CharAttribTest : public CfgTest {
  protected:
    void SetUp() override {
        CfgTest::SetUp();
        UsePool();
        // Run under the trap so that a fatal error in the set-up is reported with its text and
        // ends the test there.
        auto [traps, text] = Trapped([] { InitCharBase(); });
        ASSERT_EQ(traps, 0) << text;
    }
    std::pair<int, std::string> Section(const std::string &body) {
        return Read("attrib.cfg", "CHARACTERATTRIB\n" + body + "\nCHARACTERATTRIBEND\n");
    }
    const CharAttrib &Fire() { return *CharAttribGet(CHAR_AMA_FIRE); }
};

TEST_F(CharAttribTest, FireDelaysHeatAndFadeFollowTheirSecondValues) {
    // The first number after a weapon keyword is the weapon slot. The value follows, and then an
    // optional second value for the hot state.
    auto [traps, text] = Section("Begin CHAR_AMA_FIRE\nWeaponFireDelay 0 0.2\n"
                                 "WeaponFireDelay 1 0.2 0.5\nWeaponHeat 2 0.3\n"
                                 "WeaponMuzzleFade 0 0\nWeaponMuzzleFade 1 0.25\nFOV 90\nEnd");
    EXPECT_EQ(traps, 0) << text;
    const CharAttrib &a = Fire();
    EXPECT_FLOAT_EQ(a.Weapons[0].FireDelay, 0.2f);
    // No hot value was given for slot 0, so it takes the normal one.
    EXPECT_FLOAT_EQ(a.Weapons[0].FireDelayHot, 0.2f);
    EXPECT_FLOAT_EQ(a.Weapons[1].FireDelay, 0.2f);
    EXPECT_FLOAT_EQ(a.Weapons[1].FireDelayHot, 0.5f);
    EXPECT_FLOAT_EQ(a.Weapons[2].Heat, 0.3f);
    EXPECT_FLOAT_EQ(a.Weapons[2].HeatHot, 0.3f);
    // The fade is written as a time and stored as a rate: 1 / 0.25 = 4 for slot 1. A time of 0
    // gives 1000 instead of a division by zero, and slot 2, which has no line, keeps the default
    // of 10000.
    EXPECT_FLOAT_EQ(a.Weapons[0].MuzzleFadeRate, 1000.0f);
    EXPECT_FLOAT_EQ(a.Weapons[1].MuzzleFadeRate, 4.0f);
    EXPECT_FLOAT_EQ(a.Weapons[2].MuzzleFadeRate, 10000.0f);
    // Written in degrees and stored in radians: 90 becomes half of pi.
    EXPECT_FLOAT_EQ(a.FOV, 1.5707965f);
    EXPECT_EQ(CharAttribs.current, nullptr);
}

TEST_F(CharAttribTest, AFourthMuzzleIsLeftOut) {
    // Muzzle d is dropped together with its scale of 3. A muzzle without a scale gets 1, as b
    // does, and effects and particles have counts of their own.
    Section("Begin CHAR_AMA_WATER\nWeaponMuzzle 1 a 2\nWeaponMuzzle 1 b\nWeaponMuzzle 1 c 0.5\n"
            "WeaponMuzzle 1 d 3\nWeaponMuzzleVFX 1 v\nWeaponMuzzlePTL 1 p\nBulletType 1 Shot\n"
            "CUTSCENE 1 x y z\nEnd");
    const CharAttribWeapon &w = CharAttribGet(CHAR_AMA_WATER)->Weapons[1];
    EXPECT_EQ(w.MuzzleCount, 3);
    EXPECT_STREQ(w.MuzzleNames[2], "c");
    EXPECT_FLOAT_EQ(w.MuzzleScales[0], 2.0f);
    EXPECT_FLOAT_EQ(w.MuzzleScales[1], 1.0f);
    EXPECT_FLOAT_EQ(w.MuzzleScales[2], 0.5f);
    EXPECT_EQ(w.MuzzleVfxCount, 1);
    EXPECT_EQ(w.MuzzlePtlCount, 1);
    EXPECT_STREQ(w.BulletName, "Shot");
    EXPECT_STREQ(w.CutsceneNames[2], "z");
}

TEST_F(CharAttribTest, ASecondBeginResetsOnlyTurnSpeedAndWeaponDefaults) {
    // Begin on a character read earlier does not clear its entry. The walk speed and the bullet
    // name survive, while the turn speed and the magnification go back to 1.
    Section("Begin CHAR_AMA_FIRE\nWalkSpeed 6\nTurnSpeed 3\nWeaponMagnify 0 2\nBulletType 0 Ball\n"
            "End\nBegin CHAR_AMA_FIRE\nEnd");
    const CharAttrib &a = Fire();
    EXPECT_FLOAT_EQ(a.WalkSpeed, 6.0f);
    EXPECT_FLOAT_EQ(a.TurnSpeed, 1.0f);
    EXPECT_FLOAT_EQ(a.Weapons[0].Magnify, 1.0f);
    EXPECT_STREQ(a.Weapons[0].BulletName, "Ball");
    EXPECT_EQ(a.Weapons[0].ShotsPerRound, 1);
    EXPECT_FLOAT_EQ(a.Weapons[0].MuzzleAngOffset, 0.5f);
}

TEST_F(CharAttribTest, AnUnknownCharacterIsIgnoredUntilTheNextBegin) {
    // Both walk speeds before the second Begin must be lost, the 8 after End included, or they
    // would land in some other character's entry. The unknown name and the bad weapon slot 7 are
    // only reported, not trapped, and reading goes on.
    auto [traps, text] = Section("Begin CHAR_NOBODY\nWalkSpeed 9\nWeaponMagnify 0 3\nEnd\n"
                                 "WalkSpeed 8\nBegin CHAR_VORSEK_7TH\nWeaponMagnify 7 3\n"
                                 "WalkSpeed 2\nEnd");
    EXPECT_EQ(traps, 0);
    EXPECT_NE(text.find("Character CHAR_NOBODY not known"), std::string::npos);
    EXPECT_NE(text.find("Weapon slot 7"), std::string::npos);
    // The last id is left out because it is CHAR_VORSEK_7TH, which does get a speed.
    for (int id = 0; id < CHARATTRIB_COUNT - 1; id++)
        EXPECT_FLOAT_EQ(CharAttribGet(id)->WalkSpeed, 0.0f) << id;
    EXPECT_FLOAT_EQ(CharAttribGet(CHAR_VORSEK_7TH)->WalkSpeed, 2.0f);
    EXPECT_EQ(CharAttribGet(CHARATTRIB_COUNT), nullptr);
}

TEST_F(CharAttribTest, InlineModelsResolveTheirAnimations) {
    // The toy body stands outside any Begin block and is shared, while the face, weapon and spine
    // models belong to the character whose block is open.
    auto [traps, text] =
        Section("TOYBODYCHARBEGIN\nCHARACTER Body\nANIMGROUP jump\nENDANIMGROUP\n"
                "ANIMGROUP run\nENDANIMGROUP\nENDCHARACTER\nTOYBODYCHAREND\n"
                "Begin CHAR_AMA_FIRE\nFACECHARBEGIN\nCHARACTER Face\nANIMGROUP Smile\n"
                "ENDANIMGROUP\nENDCHARACTER\nFACECHAREND\nNEWTOYWEAPONCHARBEGIN 2\n"
                "CHARACTER Gun\nANIMGROUP shoot\nENDANIMGROUP\nENDCHARACTER\n"
                "NEWTOYWEAPONCHAREND\nSPINECHARBEGIN\nCHARACTER Spine\nANIMGROUP idle\n"
                "ENDANIMGROUP\nENDCHARACTER\nSPINECHAREND\nEnd");
    EXPECT_EQ(traps, 0) << text;
    const CharBodyModel &body = CharAttribs.toyBody;
    ASSERT_NE(body.Char, nullptr);
    // A model's animation table has a fixed place for each known name and holds the index of the
    // matching group in the model, or -1 if the model lacks it. Here jump belongs in place 85 and
    // run in place 0, whatever their order in the text.
    EXPECT_EQ(body.Anims[85], charbaseFindAnimGroup(body.Char, "jump"));
    EXPECT_EQ(body.Anims[0], charbaseFindAnimGroup(body.Char, "run"));
    EXPECT_EQ(body.Anims[84], -1);
    EXPECT_EQ(body.Anims[16], -1);
    const CharAttrib &a = Fire();
    ASSERT_NE(a.FaceChar, nullptr);
    // Smile belongs in place 7 of the face table; the 0 is its group index, as it is the model's
    // first group.
    EXPECT_EQ(a.FaceAnims[7], 0);
    EXPECT_EQ(a.FaceAnims[0], -1);
    ASSERT_NE(a.Weapons[2].Model, nullptr);
    EXPECT_EQ(a.Weapons[2].Anims[1], 0);
    EXPECT_EQ(a.Weapons[0].Model, nullptr);
    EXPECT_EQ(a.SpineIdleAnim, 0);
    // No model may stay selected as the target once its block has ended.
    EXPECT_EQ(CharAttribs.target, nullptr);
}

TEST_F(CharAttribTest, ModelFilesAreReadWithTheSectionSuspended) {
    zotest::WriteHostFile("face.cfg", "CHARACTER FaceFile\nANIMGROUP angry\nENDANIMGROUP\n"
                                      "ENDCHARACTER\n");
    // FACECHAR opens another file in the middle of the section. The walk speed after it shows that
    // the section carries on where it left off.
    auto [traps, text] = Section("Begin CHAR_AMA_AIR\nFACECHAR host0:face.cfg\nWalkSpeed 3\nEnd");
    EXPECT_EQ(traps, 0) << text;
    const CharAttrib &a = *CharAttribGet(CHAR_AMA_AIR);
    ASSERT_NE(a.FaceChar, nullptr);
    EXPECT_STREQ(charbaseDefName(a.FaceChar), "FaceFile");
    EXPECT_EQ(a.FaceAnims[2], 0);
    EXPECT_FLOAT_EQ(a.WalkSpeed, 3.0f);
    // Unlike an unknown character name, a model file that cannot be opened is a trapped error.
    auto [traps2, text2] = Section("Begin CHAR_AMA_AIR\nSPINECHAR host0:missing.cfg\nEnd");
    EXPECT_EQ(traps2, 1);
    EXPECT_NE(text2.find("Failed to open host0:missing.cfg"), std::string::npos);
}

TEST_F(CharAttribTest, AnInlineModelEndingEarlyIsFatal) {
    // ENDCHARACTER arrives while the face block still waits for its FACECHAREND.
    auto [traps, text] = Section("Begin CHAR_AMA_FIRE\nFACECHARBEGIN\nENDCHARACTER");
    EXPECT_EQ(traps, 1);
    // Lines count from 0: the block opened on the section's third line.
    EXPECT_NE(text.find("End of character reached before end of block starting line 2"),
              std::string::npos)
        << text;
}

} // namespace
