/*
 * Feeds level text to the config reader and checks the ambient sound and area records it fills,
 * including refused indexes, a full sound table and a cut-off file. The later tests drive the
 * blending of areas and the playing of sounds on such records. There the zone of an area comes
 * from a table the test sets, read through a probe function passed to the update, so no real
 * outline is needed. Areas must be updated before sounds, because the sound step works from the
 * inside state the area step leaves.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/game/cfg_fixture.h"
#include "game/framework/gamesys.h"
#include "game/levels/levamb.h"

namespace {

using gametest::CfgTest;

// Record 0 sets its fields and loops, while record 1 leaves out volume, period and looping. The
// periods have fractions on purpose: 2.9 and 7.2 must be stored as 2 and 7, cut and not rounded.
const std::string kSounds =
    "AMB_SFX\nNAME Waves\nVOLUME 0.5\nPERIOD 2.9 7.2\nLOOPING 3\nSAMPLE waves\nEND_SFX\n"
    "AMB_SFX\nNAME Gulls\nSAMPLE gulls\nEND_SFX\n";

// The areas refer to sounds in lower case, so the lookup must ignore case. An unknown word ends
// its line: after "bogus" the second NAME is dropped and the area stays "Beach".
TEST_F(CfgTest, AmbientBlocksFillAreasAndSounds) {
    auto [traps, text] =
        ReadLevel(kSounds + "AMB_AREA 2 rest of line\nNAME Beach VOLUME 0.8 SFX 1 gulls TYPE ADD\n"
                            "SFX 0 waves bogus NAME Ignored\nSFX 4 waves\nEND_AREA\n"
                            "AMB_AREA 7\nNAME Outside\nEND_AREA\nPELZOS 7\n");
    EXPECT_EQ(traps, 0);
    const LevelRecord &l = Rec();
    EXPECT_STREQ(l.ambientSounds[0].name, "Waves");
    EXPECT_EQ(l.ambientSounds[0].periodMin, 2);
    EXPECT_EQ(l.ambientSounds[0].periodMax, 7);
    // LOOPING 3 sets flag bit 1; the number itself is not kept.
    EXPECT_EQ(l.ambientSounds[0].flags, 1u);
    EXPECT_STREQ(l.ambientSounds[1].sample, "gulls");
    const AmbientArea &a = l.ambientAreas[2];
    EXPECT_STREQ(a.name, "Beach");
    EXPECT_FLOAT_EQ(a.volume, 0.8f);
    EXPECT_EQ(a.type, 1);
    EXPECT_EQ(a.sounds[1], &l.ambientSounds[1]);
    EXPECT_EQ(a.sounds[0], &l.ambientSounds[0]);
    EXPECT_NE(text.find("Ambient area sound slot 4 out of range"), std::string::npos);
    EXPECT_NE(text.find("Ambient area 7 out of range"), std::string::npos);
    EXPECT_EQ(l.pelzos, 7); // the refused block was passed over
}

// Names s0 to s9 fill the ten slots. The one named s10 gives a message without a trap and must not
// overwrite the last slot.
TEST_F(CfgTest, AnEleventhAmbientSoundFindsNoSlot) {
    std::string body;
    for (int i = 0; i < 11; i++)
        body += "AMB_SFX\nNAME s" + std::to_string(i) + "\nEND_SFX\n";
    auto [traps, text] = ReadLevel(body);
    EXPECT_EQ(traps, 0);
    EXPECT_NE(text.find("!!!Ran out of Ambient Sound Slots!!!"), std::string::npos);
    EXPECT_STREQ(Rec().ambientSounds[9].name, "s9");
}

TEST_F(CfgTest, AFileThatEndsInsideAnAmbientBlockEndsIt) {
    auto [traps, text] = Read("cut.cfg", "LEVEL L\nAMB_AREA 1\nNAME Cut\n");
    EXPECT_EQ(traps, 0);
    EXPECT_STREQ(Rec().ambientAreas[1].name, "Cut");
}

TEST_F(CfgTest, WithoutAmbientSoundsNothingIsRead) {
    GenFlags[GF_NoAmbSfx] = 1;
    ReadLevel(kSounds + "AMB_AREA 0\nNAME Global\nEND_AREA\n");
    EXPECT_EQ(Rec().ambientSounds[0].name, nullptr);
    EXPECT_EQ(Rec().ambientAreas[0].name, nullptr);
}

// Areas 1 and 2 have outlines; the probe puts the hero where the test says.
AmbientZone zones[7];
// The area's index comes from its distance to the start of the level's array, so the pointer must
// be into that array. The edges lie at x 0 and 10 with different heights, which must not matter to
// the blend.
AmbientZone Probe(const AmbientArea *area, const VuVec *point, VuVec *inner, VuVec *outer) {
    EXPECT_EQ(point->y, 0.0f);
    *inner = {0, 7, 0, 1};
    *outer = {10, -3, 0, 1};
    return zones[area - Level.record.ambientAreas];
}

class AmbientAreas : public CfgTest {
  protected:
    void SetUp() override {
        CfgTest::SetUp();
        ReadLevel(kSounds + "AMB_AREA 0\nNAME Global\nSFX 0 Waves\nEND_AREA\n"
                            "AMB_AREA 1\nNAME Cave\nSFX 0 Gulls\nEND_AREA\n"
                            "AMB_AREA 2\nNAME Beach\nTYPE ADD\nEND_AREA\n");
        // The probe does not look through this pointer. It only has to be non-null, so that areas
        // 1 and 2 count as outlined while area 0 stays the global one.
        static RuntimeSpline *const fake = reinterpret_cast<RuntimeSpline *>(&zones);
        for (int i : {1, 2})
            Level.record.ambientAreas[i].inSpline = Level.record.ambientAreas[i].outSpline = fake;
        Level.record.ambientSounds[0].soundId = 4;
        Level.record.ambientSounds[1].soundId = 5;
        for (AmbientZone &z : zones)
            z = AMB_OUTSIDE;
        for (int32_t &id : active_.ids)
            id = -1;
    }
    void Update(float x) {
        // The height of 12 is there to be dropped: the probe expects y to be 0 when it is called.
        const VuVec pos{x, 12, 0, 1};
        AmbientAreasUpdateAt(&active_, &pos, Probe);
    }
    const AmbientArea &Area(int i) const { return Level.record.ambientAreas[i]; }
    AmbientActiveList active_{};
};

TEST_F(AmbientAreas, HalfwayAcrossABandHearsBothAtHalf) {
    zones[1] = AMB_BAND;
    Update(5);
    EXPECT_FLOAT_EQ(Area(1).blend, 0.5f);
    EXPECT_FLOAT_EQ(Area(0).blend, 0.5f);
    EXPECT_TRUE(Area(0).flags & AMBAREA_INSIDE);
    EXPECT_EQ(active_.count, 2);
}

// Blend and inside flag change in the same update, but the list of active ids is checked after one
// more. Area 1 has no TYPE and takes the global area out; area 2 is ADD and leaves it at full.
TEST_F(AmbientAreas, AnExclusiveAreaSilencesTheGlobalOne) {
    Update(0);
    EXPECT_EQ(active_.ids[0], 4);
    zones[1] = AMB_INNER;
    Update(0);
    EXPECT_EQ(Area(0).blend, 0.0f);
    EXPECT_FALSE(Area(0).flags & AMBAREA_INSIDE);
    Update(0);
    EXPECT_EQ(active_.count, 1); // the global area's sound is out, the cave's in
    EXPECT_EQ(active_.ids[0], 5);
    zones[1] = AMB_OUTSIDE;
    zones[2] = AMB_INNER;
    Update(0);
    EXPECT_TRUE(Area(0).flags & AMBAREA_INSIDE);
    EXPECT_EQ(Area(0).blend, 1.0f);
}

TEST_F(AmbientAreas, TwoBandsTakeTheGlobalAreaOut) {
    zones[1] = zones[2] = AMB_BAND;
    // Area 2 gets 1 - 2/10 = 0.8. The global area keeps the remaining 0.2 although its inside flag
    // is off.
    Update(2);
    EXPECT_FALSE(Area(0).flags & AMBAREA_INSIDE);
    EXPECT_FLOAT_EQ(Area(2).blend, 0.8f);
    EXPECT_FLOAT_EQ(Area(0).blend, 0.2f);
}

// Only x and z count, so the heights 100, -50 and 9 change nothing. At z 1 of 4 the blend is 1 -
// 1/4 = 0.75; at z 8 it would be -1 and is clamped to 0. A band of no width gives 0 instead of
// dividing by zero.
TEST(AmbientBand, BlendIsClampedAndFlat) {
    const VuVec in{0, 0, 0, 1}, out{0, 0, 4, 1};
    const VuVec beyond{0, 100, 8, 1}, at{0, -50, 0, 1}, quarter{0, 9, 1, 1};
    EXPECT_EQ(AmbientBandBlend(&beyond, &in, &out), 0.0f);
    EXPECT_EQ(AmbientBandBlend(&at, &in, &out), 1.0f);
    EXPECT_FLOAT_EQ(AmbientBandBlend(&quarter, &in, &out), 0.75f);
    EXPECT_EQ(AmbientBandBlend(&at, &in, &in), 0.0f);
}

} // namespace

namespace {

TEST_F(AmbientAreas, ALoopingSoundPlaysWhileItsAreaIsInsideAndATimedOneWaits) {
    // Equal limits take the chance out of the wait: the restart value must be exactly 1. The timer
    // of 0.05 is shorter than the 0.1 frame, so it runs out in the first update.
    Level.record.ambientSounds[1].periodMin = 1;
    Level.record.ambientSounds[1].periodMax = 1;
    Level.record.ambientSounds[1].timer = 0.05f;
    Level.record.ambientSounds[1].state = -1;
    FrameTiming.dt = 0.1f;
    zones[1] = AMB_BAND;
    Update(5);
    const VuVec pos{5, 0, 0, 1};
    AmbientSoundsUpdateAt(&pos);
    EXPECT_EQ(Level.record.ambientSounds[0].state, 1.0f); // looping, in the global area
    EXPECT_EQ(Level.record.ambientSounds[1].state, 1.0f); // its timer ran out inside the cave
    zones[1] = AMB_INNER;
    Update(0);
    AmbientSoundsUpdateAt(&pos);
    EXPECT_EQ(Level.record.ambientSounds[0].state, -1.0f); // the global area is silenced
    // The state counts down by the frame time, 1.0 - 0.1 = 0.9, so the timed sound is not started
    // again.
    EXPECT_FLOAT_EQ(Level.record.ambientSounds[1].state, 0.9f);
}

} // namespace
