// The shared editor services: file names from the data-path overrides,
// bounded path copies, special lookup, the game-sound table, the 16-bit
// generator and the ring markers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fatal_trap.h"
#include "gameapi/gamelib/edbits.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zomath.h"
#include "zorndr2d.h"
#include "zospecial.h"
#include "zotrig.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// Resets the framework on both sides of each test, since the paths, the sound table, the generator
// and the line queue are all global state. Several tests rely on starting from an empty table or a
// fresh seed.
class Edbits : public testing::Test {
  protected:
    void SetUp() override {
        fwtest::ResetFramework();
        ZoTrigInit();
    }
    void TearDown() override {
        fwtest::ResetFramework();
        // The sound-table test raises a fatal error on purpose; clearing the status keeps it from
        // reaching later tests.
        ZoErrorStatus = 0;
    }
    static std::string Grass() {
        // Large enough for a directory and a name of 255 characters each, plus separator and
        // extension.
        char name[600];
        edBuildDataFileName(name, sizeof name, 1, "grass", "gra");
        return name;
    }
};

TEST_F(Edbits, FileNamesComeFromTheOverridesElseTheDefaults) {
    EXPECT_EQ(Grass(), ".\\grass.gra");
    // The first pair of arguments is the directory and name for kind 0, the fourth and fifth are
    // those for kind 1. A name given here replaces the one passed to the build call, so "grass"
    // becomes "Level".
    edSetDataPaths("misc", "general", nullptr, "Levels\\Water1", "Level", nullptr);
    EXPECT_EQ(Grass(), "Levels\\Water1\\Level.gra");
    char general[300];
    edBuildDataFileName(general, sizeof general, 0, "particle", "ptl");
    EXPECT_STREQ(general, "misc\\general.ptl");
    // Each call replaces all the overrides: "Level" from the call before is gone, so the name
    // falls back to "grass" under the new directory.
    edSetDataPaths(nullptr, nullptr, nullptr, "lev", "", nullptr); // empty is as null
    EXPECT_EQ(Grass(), "lev\\grass.gra");
    edSetDataPaths(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Grass(), ".\\grass.gra");
}

// The buffers hold 256 bytes: a longer text is cut, and nothing beyond them is written.
TEST_F(Edbits, PathsAreCutTo255Characters) {
    const std::string longPath(400, 'p');
    edSetDataPaths(longPath.c_str(), "g", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::string(edGetDataPath(0)), std::string(255, 'p'));
    EXPECT_STREQ(edGetDataPath(1), "g");
    edSetObjectFile(longPath.c_str(), 1);
    int kind = 0;
    EXPECT_EQ(std::string(edGetObjectFile(&kind)), std::string(255, 'p'));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(edGetEditMode(), 0); // the field after the buffers is untouched
}

TEST_F(Edbits, SpecialsMatchOnNineteenCharactersIgnoringCase) {
    ZoSpecialRec recs[4]{};
    // The two bush names differ only from the 20th character on. A search ending in _9 therefore
    // matches both, and the lower index, 1, is returned.
    const char *names[4] = {"other", "Bush_Long_Name_Abcd_1", "bush_long_name_abcd_2", "Tree"};
    for (int i = 0; i < 4; i++)
        recs[i].name = names[i];
    ZoGScn scene{};
    scene.specials = recs;
    scene.specialCount = 4;
    EXPECT_EQ(edFindSpecialByName("BUSH_LONG_NAME_ABCD_9", &scene), 1);
    EXPECT_EQ(edFindSpecialByName("TREE", &scene), 3);
    EXPECT_EQ(edFindSpecialByName("none", &scene), -1);
    EXPECT_EQ(edFindSpecialByName("Tree", nullptr), -1);
}

TEST_F(Edbits, TheGameSoundTableHolds320AndCutsNames) {
    EdGameSound *e = edbitsAddGameSound("a_very_long_sound_name", 7);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "a_very_long_sou");
    // The searched name is cut to 15 characters like the stored one, so the different endings do
    // not matter.
    EXPECT_EQ(edbitsFindGameSound("A_VERY_LONG_SOUND_other"), 0);
    EXPECT_EQ(edbitsFindGameSound("missing"), -1);
    // The same name is added 319 times: duplicates are not merged, and each takes a slot until all
    // 320 are full.
    for (int i = 1; i < ED_MAX_SOUNDS; i++)
        edbitsAddGameSound("s", i);
    // The trap counts the fatal error and lets the test go on; it and the capture must be in place
    // before the call that overflows.
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    EXPECT_EQ(edbitsAddGameSound("one too many", 0), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("edbitsGameSound table has overflowed - increase ED_MAX_SOUNDS in "
                              "edbits (currently 320"),
              std::string::npos);
    EXPECT_EQ(edbitsGameSoundCount(), ED_MAX_SOUNDS);
}

TEST_F(Edbits, Rand16StartsAt41382AndTheSoundHooksResolveNothing) {
    EXPECT_EQ(edRand16(), 41382);
    // The second value is 389859823 modulo 65536, which is 51695.
    EXPECT_EQ(edRand16(), (41382 * 9421 + 1) % 65536);
    EXPECT_EQ(edSoundStart("any"), -1);
    EXPECT_EQ(edSoundTypeName(0), nullptr);
    EXPECT_EQ(edSoundTypeCount(), 0);
}

TEST_F(Edbits, AnEllipseQueuesTenLinesAndClosesExactly) {
    const ZoVec c = {1, 2, 3};
    edDrawEllipse(&c, 0x80ffffff, 2.0f, 4.0f);
    ASSERT_EQ(ZoRndrDebugLineCount(), 10); // the engine reset emptied the queue
    const ZoRndrDebugLine *first = ZoRndrDebugLineAt(0), *last = ZoRndrDebugLineAt(9);
    EXPECT_EQ(first->x1, 1.0f);
    // The outline starts at the centre's z plus the second radius, 3 + 4 = 7, with x unchanged.
    EXPECT_EQ(first->z1, 7.0f);
    // The comparison is exact on purpose: the last line must end on the very same floats the first
    // one began with, not merely close to them.
    EXPECT_EQ(last->x2, first->x1);
    EXPECT_EQ(last->y2, first->y1);
    EXPECT_EQ(last->z2, first->z1);
    for (int i = 1; i < 10; i++)
        EXPECT_EQ(ZoRndrDebugLineAt(i)->x1, ZoRndrDebugLineAt(i - 1)->x2);
    edDrawSphere(&c, 0x80ffffff, 1.0f);
    EXPECT_EQ(ZoRndrDebugLineCount(), 10 + 70);
    edDrawTorus(&c, 0x80ffffff, nullptr, 3.0f, 1.0f, 0.5f);
    // The queue keeps growing between calls: 80 lines are already there, and the torus adds 150.
    EXPECT_EQ(ZoRndrDebugLineCount(), 80 + 40 + 110);
}

TEST_F(Edbits, VectorsTurnIntoYawAndPitch) {
    int16_t yaw = 1, pitch = 1;
    const ZoVec up = {0, 1, 0};
    edVectorToAngles(&yaw, &pitch, &up);
    // Straight up is a quarter turn. The yaw is left unchecked because a vertical vector has no
    // heading.
    EXPECT_EQ(pitch, 16384);
    const ZoVec along = {1, 0, 0};
    edVectorToAngles(&yaw, &pitch, &along);
    EXPECT_EQ(pitch, 0);
    // The expected yaw comes from the engine's own arctangent, so its rounding is the same on both
    // sides.
    EXPECT_EQ(yaw, int16_t(-ZoAtan2AngleInterp(0, 1)));
}

} // namespace
