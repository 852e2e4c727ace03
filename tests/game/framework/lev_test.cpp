/*
 * Feeds short LEVEL sections to the config reader and checks the LevelRecord that comes out.
 * ReadLevel takes the lines of a section, with the level name as an optional second argument, and
 * returns the number of traps and the text printed; Rec gives the record filled by the latest
 * read. A test can read several times, since a new section starts again from the defaults. Bad
 * input is expected to be dropped or clamped with a message, and only some cases also trap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/game/cfg_fixture.h"
#include "game/creatures/creature.h"
#include "game/framework/gamesys.h"

namespace {

using gametest::CfgTest;

TEST_F(CfgTest, ALevelSectionFillsTheRecord) {
    // Several lines hold more than the record can take, or a value that is changed on the way in;
    // the checks below show what is kept.
    auto [traps, text] =
        ReadLevel("STATUS Completed\nPATH Levels\\Water1\nSCENE Water1\n"
                  "STARTPOS 1 2 3 4\nNEWAMA gold\nSKIES 5 2\nFOG 0.5\nFOGNEAR 10\nFOGFAR 90\n"
                  "BITDEPTH 24\nPELZOS 120\nBURNOUTTHRESHOLD 0.7\nDAY_NIGHT 1 2 3 4 5 6 7 8\n"
                  "EXTRATHING a 1\nEXTRATHING b 2\nEXTRATHING c 3\nEXTRATHING d 4\n"
                  "EXTRATHING e 5\nRADAR m1 m2 m3 m4 m5 m6 m7 m8 m9\nGUISCRIPT gui.txt\n"
                  "MUSIC none\nFARPLANE 9\n",
                  "Water1");
    EXPECT_EQ(traps, 0);
    const LevelRecord &l = Rec();
    EXPECT_STREQ(l.name, "Water1");
    EXPECT_STREQ(l.path, "Levels\\Water1");
    EXPECT_STREQ(l.sceneName, "Water1");
    EXPECT_EQ(l.startPos.x, 1);
    EXPECT_EQ(l.startPos.z, 3);
    // Hero names are matched in any case and stored as an index: gold is 7, the same number as its
    // bit in a start mask.
    EXPECT_EQ(l.newHero, 7);
    EXPECT_EQ(l.skyDome, 2);
    EXPECT_FLOAT_EQ(l.fog, 0.5f);
    EXPECT_EQ(l.fogFar, 90);
    // The file asks for 24, but the record holds 16.
    EXPECT_EQ(l.bitDepth, 16);
    EXPECT_EQ(l.pelzos, 120);
    EXPECT_EQ(l.dayNight[7], 8);
    // Five EXTRATHING lines are given; the fifth is dropped and the first four stay in file order.
    EXPECT_EQ(l.extraThingCount, 4);
    EXPECT_STREQ(l.extraThingNames[3], "d");
    EXPECT_EQ(l.extraThingValues[3], 4);
    EXPECT_EQ(l.radarCount, LEVEL_RADARS);
    // Radar names start at slot 1: m1 goes to slot 1 and m7 to slot 7, slot 0 stays null and the
    // last names of the nine are dropped.
    EXPECT_EQ(l.radarNames[0], nullptr);
    EXPECT_STREQ(l.radarNames[7], "m7");
    EXPECT_STREQ(l.guiScript, "gui.txt");
    EXPECT_EQ(l.musicTrack, 0); // no sound manager
    // From here on mostly defaults are checked, for fields that no line in the section sets; a
    // zeroed record would not do, as several of them are -1 or all ones.
    EXPECT_EQ(l.fallOutHeight, -500.0f);
    EXPECT_EQ(l.startHeroMask[0], 0xFFFFFFFFu); // no STARTMASK: every hero
    EXPECT_EQ(l.startCount, 1);
    EXPECT_EQ(l.controlLists.shootables, nullptr);
    EXPECT_STREQ(l.areaNames[0], "Common");
    // An "End" entry follows the last area and is not counted, so areaCount is 1 while two names
    // are set.
    EXPECT_STREQ(l.areaNames[1], "End");
    EXPECT_EQ(l.areaCount, 1);
    EXPECT_EQ(l.tintColours[14].rgba, 0xFFFFFFFFu);
    EXPECT_EQ(l.tintColours[14].mode, -1);
    EXPECT_EQ(l.tintSplines[9].run[0], -1.0f);
    EXPECT_EQ(l.ambientSounds[9].periodMin, -1);
    EXPECT_EQ(Level.levelRead, 1);
}

TEST_F(CfgTest, StartMasksForTheLevelStartAndForCheckpoints) {
    // The checkpoint line comes first but goes to slot 1, because slot 0 is kept for the mask of
    // the level start, given here by the second line.
    ReadLevel("STARTMASK CheckPoint3 Red Gold Nobody\nSTARTMASK Blue\n");
    const LevelRecord &l = Rec();
    EXPECT_EQ(l.startCount, 2);
    EXPECT_STREQ(l.startCheckpoint[1], "CheckPoint3");
    // Red is bit 0 and Gold bit 7; Nobody matches no hero and adds no bit. The first hero is the
    // first one named, not the lowest bit by rule.
    EXPECT_EQ(l.startHeroMask[1], (1u << 0) | (1u << 7));
    EXPECT_EQ(l.startFirstHero[1], 0);
    EXPECT_EQ(l.startCheckpoint[0], nullptr);
    EXPECT_EQ(l.startHeroMask[0], 1u << 1);
    EXPECT_EQ(l.startFirstHero[0], 1);
}

TEST_F(CfgTest, AnEleventhCheckpointMaskIsTheLast) {
    std::string body;
    for (int i = 1; i <= 12; i++)
        body += "STARTMASK CheckPoint" + std::to_string(i) + " Red\n";
    auto [traps, text] = ReadLevel(body);
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("Too Many Checkpoint Mask inits"), std::string::npos);
    // startCount includes slot 0, so it stops at LEVEL_STARTS with one slot fewer for checkpoints.
    // The twelve lines overrun that and give a single trap.
    EXPECT_EQ(Rec().startCount, LEVEL_STARTS);
}

TEST_F(CfgTest, CharacterMemoryInMegabytesOrBytes) {
    ReadLevel("CHARMEM_PS2 2.5\n");
    // A small number is taken as megabytes, 2.5 * 1048576 = 2621440, and a large one such as
    // 300000 as bytes.
    EXPECT_EQ(Rec().charMemBytes, 2621440);
    ReadLevel("CHARMEM_PS2 300000\n");
    EXPECT_EQ(Rec().charMemBytes, 300000);
}

TEST_F(CfgTest, CharacterMemoryOutsideTheFieldIsClampedWithAWarning) {
    // -3000 counts as megabytes, and -3000 * 1048576 is about -3.1 billion, below the 32-bit
    // range; 5000000000 is above it even as bytes. The product must therefore be checked before it
    // is narrowed.
    const std::pair<const char *, int32_t> cases[] = {{"-3000", INT32_MIN},
                                                      {"5000000000", INT32_MAX}};
    for (const auto &[value, want] : cases) {
        auto [traps, text] = ReadLevel(std::string("CHARMEM_PS2 ") + value + "\n");
        EXPECT_EQ(traps, 0);
        EXPECT_NE(text.find("CHARMEM_PS2"), std::string::npos) << value;
        EXPECT_NE(text.find("out of range"), std::string::npos) << value;
        EXPECT_EQ(Rec().charMemBytes, want) << value;
    }
}

TEST_F(CfgTest, SpecularComesFromAFirstDirectionWithNoZeroComponent) {
    // Light 0 points along 0 -1 0. Its zero components rule it out as the source, so the default
    // direction is used.
    ReadLevel(
        "LIGHTS scene\nDIRECTION 0 0 -1 0\nCOLOUR 1 64 128 256\nAMBIENT 64 64 64\nENDLIGHTS\n");
    const LightSet &s = Rec().lightSets[0];
    // In size these are 0.219, 0.708 and 0.671 times 1.44, that is, 1.2 applied twice; the
    // unfilled set further down has 1.2 applied once.
    EXPECT_NEAR(s.specular[0], -0.3154f, 1e-4);
    EXPECT_NEAR(s.specular[1], 1.0195f, 1e-4);
    EXPECT_NEAR(s.specular[2], -0.9662f, 1e-4);
    // Colours and ambient are divided by 128, not 255: 256 gives 2.0 and 64 gives 0.5.
    EXPECT_EQ(s.colour[1][2], 2.0f);
    EXPECT_EQ(s.ambient[0], 0.5f);
    // The direction 3 4 12 has length 13 and no zero component, so with SPECULAR 2 the first part
    // is 3 / 13 * 2 = 6 / 13.
    ReadLevel("LIGHTS SCENE\nDIRECTION 0 3 4 12\nSPECULAR 2\nENDLIGHTS\n");
    EXPECT_NEAR(Rec().lightSets[0].specular[0], 6.0f / 13, 1e-5);
    EXPECT_NEAR(Rec().lightSets[0].specular[2], 24.0f / 13, 1e-5);
    // The sets the file does not fill: the default direction, normalised and scaled.
    EXPECT_NEAR(Rec().lightSets[1].specular[0],
                -0.219f / std::sqrt(0.219f * 0.219f + 0.708f * 0.708f + 0.671f * 0.671f) * 1.2f,
                1e-4);
}

TEST_F(CfgTest, LightsOfAnotherNameAndOutOfRangeLightsChangeNothing) {
    // The first block is well formed but has another name, so its AMBIENT must not get through. In
    // the second, indices 3 and -1 lie outside the lights and must not write beside the arrays.
    auto [traps, text] = ReadLevel("LIGHTS Other\nAMBIENT 255 255 255\nENDLIGHTS\n"
                                   "LIGHTS SCENE\nCOLOUR 3 1 1 1\nDIRECTION -1 1 1 1\nENDLIGHTS\n");
    EXPECT_EQ(traps, 0);
    const LightSet &s = Rec().lightSets[0];
    EXPECT_EQ(s.ambient[0], 1.0f);
    EXPECT_EQ(s.colour[0][0], 1.5f);
    EXPECT_FLOAT_EQ(s.direction[0][1], 0.708f);
    EXPECT_NE(text.find("Light index 3 out of range"), std::string::npos);
}

TEST_F(CfgTest, CreaturesFormAreasClosedByEnd) {
    // The vector has its full size from the start, because the definitions are registered and
    // compared by address and a later growth would move them.
    std::vector<CreatureDef> defs(20);
    for (size_t i = 0; i < defs.size(); i++) {
        // The definitions hold pointers to these names; being static, the array is one and the
        // same for all passes of the loop and outlives it.
        static char names[20][16];
        std::snprintf(names[i], sizeof names[i], "c%zu", i);
        defs[i].Name = names[i];
        CreatureDefs.Add(&defs[i]);
    }
    defs[19].remapFamily = 0; // taken by the difficulty remap
    auto [traps, text] = ReadLevel("CREATURE c0\nCREATURE C1\nCREATUREAREA Cave\nCREATURE c2\n"
                                   "CREATURE c19\nCREATURE ghost\n");
    EXPECT_EQ(traps, 0);
    const LevelRecord &l = Rec();
    // Six CREATURE words would be c0, C1, c2, c19 and ghost less two: c19 is held back and ghost
    // is unknown, which leaves three.
    EXPECT_EQ(l.creatureCount, 3);
    EXPECT_EQ(l.creatures[1], &defs[1]);
    EXPECT_EQ(l.areaCount, 2);
    EXPECT_STREQ(l.areaNames[1], "Cave");
    // An area runs from its own areaFirst to that of the next entry: Common has creatures 0 and 1,
    // Cave has 2, and "End" at 3 closes the list.
    EXPECT_EQ(l.areaFirst[1], 2);
    EXPECT_STREQ(l.areaNames[2], "End");
    EXPECT_EQ(l.areaFirst[2], 3);
    EXPECT_NE(text.find("Unknown creature type ghost in level Test1"), std::string::npos);

    std::string many;
    for (int i = 0; i < 18; i++)
        many += "CREATURE c" + std::to_string(i) + "\n";
    for (int i = 0; i < 9; i++)
        many += "CREATUREAREA a" + std::to_string(i) + "\n";
    auto [traps2, text2] = ReadLevel(many);
    EXPECT_EQ(traps2, 0);
    EXPECT_EQ(Rec().creatureCount, LEVEL_CREATURES);
    // Named areas stop one short of LEVEL_AREAS, so that the closing "End" still has a slot.
    EXPECT_EQ(Rec().areaCount, LEVEL_AREAS - 1);
    EXPECT_STREQ(Rec().areaNames[LEVEL_AREAS - 1], "End");
    EXPECT_NE(text2.find("Too many creatures"), std::string::npos);
    EXPECT_NE(text2.find("Too many creature areas"), std::string::npos);

    // With the AI off, both kinds of line are skipped, and just the Common area remains.
    GameSys.aiOff = 1;
    ReadLevel("CREATURE c0\nCREATUREAREA Cave\n");
    EXPECT_EQ(Rec().creatureCount, 0);
    EXPECT_EQ(Rec().areaCount, 1);
}

TEST_F(CfgTest, TintColoursAndSplines) {
    auto [traps, text] =
        ReadLevel("BURNOUT 0.4\nTINT_COLOUR Sun 255 128 0 300 add 0.9\nTINT_COLOUR Moon 1 2 3 4 "
                  "NONE 0.25\nTINTSPLINE 2 Path moon Missing SUN\nTINTSPLINE 10 Bad Sun\n"
                  "TINTSPLINE -1 Ignored Sun\nTINTSPLINE 3 Long a b c d e f g h i\n");
    EXPECT_EQ(traps, 0);
    const LevelRecord &l = Rec();
    EXPECT_STREQ(l.tintColours[0].name, "Sun");
    // Red sits in the lowest byte and alpha in the highest. The alpha of 300 is 0x12C and keeps
    // only its low byte, 0x2C.
    EXPECT_EQ(l.tintColours[0].rgba, 0x2C0080FFu);
    EXPECT_EQ(l.tintColours[0].mode, 2);
    EXPECT_FLOAT_EQ(l.tintColours[0].intensity, 0.4f); // BURNOUT's: the intensity word is not read
    EXPECT_EQ(l.tintColours[1].mode, -1);
    // After NONE the intensity word is read, 0.25, unlike after add.
    EXPECT_FLOAT_EQ(l.tintColours[1].intensity, 0.25f);
    EXPECT_FLOAT_EQ(l.burnoutIntensity, 0.4f);
    EXPECT_STREQ(l.tintSplines[2].splineName, "Path");
    EXPECT_EQ(l.tintSplines[2].colours[0], &l.tintColours[1]);
    // An unknown colour leaves a null in its own place, so the ones after it keep their positions;
    // code that walks the list must not stop at the first null or follow it.
    EXPECT_EQ(l.tintSplines[2].colours[1], nullptr);
    EXPECT_EQ(l.tintSplines[2].colours[2], &l.tintColours[0]);
    EXPECT_EQ(l.tintSplines[3].colours[7], nullptr);
    EXPECT_NE(text.find("Tint spline 10 out of range"), std::string::npos);
    EXPECT_NE(text.find("Tint spline 3: more than 8 colours"), std::string::npos);
}

TEST_F(CfgTest, TheLastLevelSectionWins) {
    Read("two.cfg", "LEVEL One\nPATH p1\nPELZOS 5\nENDLEVEL\nLEVEL Two\nSCENE s2\nENDLEVEL\n");
    EXPECT_STREQ(Rec().name, "Two");
    // PATH and PELZOS from section One must not leak into Two: the path is null again and pelzos
    // is back at its default of 3000.
    EXPECT_EQ(Rec().path, nullptr);
    EXPECT_EQ(Rec().pelzos, 3000);
    EXPECT_STREQ(Rec().sceneName, "s2");
}

} // namespace
