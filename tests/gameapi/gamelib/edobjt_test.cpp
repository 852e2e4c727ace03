// The scenery objects: slots and their operations, the path built from the
// waypoints, the object file through every layout the reader takes, and the
// switch rules, particles and sounds of the per-frame update.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edobjt.h"
#include "mtl_fixture.h"
#include "objfile.h"
#include "zoanim.h"
#include "zogscn.h"
#include "zomem.h"
#include "zospecial.h"
#include "zotrig.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using zotools::ObjDesc;

// The second name is 21 characters, one more than the 20-byte name field of the object file can
// hold, and the twenty-character test depends on that. The file tests look specials up by these
// names, so an entry's position here is the special index they expect.
constexpr int kSpecials = 4;
const char *const kNames[kSpecials] = {"Door", "Lift_Platform_Long_AB", "Crate", "Barrel"};

class Objects : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        ZoTrigInit();
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        // Both initialisers below get the address of top and the same end, so the animation data
        // and the debris share this one pool.
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        const uint32_t end = top + kPool;
        ZoAnimInit(1, &top, end);
        fwtest::ResetFramework();
        DebrisInitEx(&top, end, nullptr, 0xFFFFFFFFu, "nothing", 16, 16, 64);
        fwtest::ResetFramework();
        edmanSetRefPoint(nullptr);
        for (int i = 0; i < kSpecials; i++) {
            specials_[i] = ZoSpecialRec{};
            specials_[i].name = kNames[i];
            instances_[i] = ZoGScnInstance{};
            // Indices start at 10 so that an instance's objectIndex cannot be mistaken for its
            // special index: an object made from special 2 must show 12.
            instances_[i].objectIndex = int16_t(10 + i);
            specials_[i].instance = reinterpret_cast<ZoSpecialInstRec *>(&instances_[i]);
        }
        scene_ = ZoGScn{};
        scene_.specials = specials_;
        scene_.specialCount = kSpecials;
        scene_.instances = instances_;
        scene_.instanceCount = kSpecials;
        edobjtSetScene(&scene_);
        // Switch states are module data. A switch left on by one test would start objects in the
        // next.
        std::memset(DebrisSwitchTable(), 0, OBJT_SWITCH_COUNT);
    }
    void TearDown() override {
        // The objects go first, while the scene and the pool their animations were built in still
        // exist.
        edobjtDeleteAll();
        fwtest::ResetFramework();
        std::memset(DebrisSwitchTable(), 0, OBJT_SWITCH_COUNT);
        fwtest::ResetFramework();
        ZO_FREE(pool_);
        std::remove((zotest::HostRoot() + "/OBJ.DAT").c_str());
        std::remove((zotest::HostRoot() + "/OUT.DAT").c_str());
        MtlSystem::TearDown();
    }
    // Goes through a real host file, so the device path and the parser are both exercised. The
    // result is the reader's own: 1 when the file was taken, 0 when it was refused.
    static int Read(const std::vector<uint8_t> &bytes) {
        zotest::WriteHostFile("OBJ.DAT", std::string(bytes.begin(), bytes.end()));
        return edobjtReadFile("host0:OBJ.DAT");
    }
    static std::string Written() {
        EXPECT_EQ(edobjtWriteFile("host0:OUT.DAT"), 1);
        return zotest::ReadHostFile("OUT.DAT");
    }
    // Also makes the new slot the editor's current one, because edobjtAddWaypoint takes no slot
    // and works on the current object. When the table is full, current becomes -1 along with the
    // result.
    static int Make(int special, ZoVec at = {1.0f, 2.0f, 3.0f}) {
        const int slot = edobjtCreate(&at, special);
        edobjtEditorState()->current = slot;
        return slot;
    }
    // Waypoints lie on the line (i, 2i, 0), each 3 ticks from the next, and the last has time 0
    // because nothing follows it. With two waypoints the second is at (1, 2, 0), which is why
    // later tests expect a y of 2.
    static ObjDesc Desc(const char *special, int waypoints) {
        ObjDesc d;
        d.special = special;
        for (int i = 0; i < waypoints; i++) {
            zotools::ObjWaypoint w;
            w.pos[0] = float(i);
            w.pos[1] = 2.0f * float(i);
            w.time = i + 1 < waypoints ? 3 : 0;
            d.waypoints.push_back(w);
        }
        return d;
    }
    static constexpr int kPool = 512 * 1024;
    uint8_t *pool_ = nullptr;
    ZoSpecialRec specials_[kSpecials];
    ZoGScnInstance instances_[kSpecials];
    ZoGScn scene_;
};

TEST_F(Objects, CreatingFillsTheFirstFreeSlotFromTheHint) {
    const int a = Make(0), b = Make(2);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // This points at the slot's own record rather than a copy, so it shows whatever object holds
    // slot 1 later in the test.
    const ObjtRecord *r = edobjtRecord(b);
    EXPECT_EQ(r->special, 2);
    EXPECT_EQ(r->waypointCount, 1);
    EXPECT_EQ(r->totalTime, 1);
    EXPECT_FLOAT_EQ(r->animSpeed, 0.01f);
    EXPECT_EQ(r->loop, 1);
    EXPECT_EQ(r->switchId, -1);
    EXPECT_EQ(edobjtInstance(b)->objectIndex, 12);
    EXPECT_EQ(edobjtInstance(b)->anim, nullptr); // one waypoint: it never moves
    EXPECT_FLOAT_EQ(edobjtInstance(b)->matrix.m[3][2], 3.0f);
    // Slots 0 and 1 are taken above, so this fills the table exactly and the next creation has to
    // fail.
    for (int i = 2; i < OBJT_MAX_OBJECTS; i++)
        ASSERT_GE(Make(3), 0);
    EXPECT_EQ(Make(3), -1); // full
    edobjtDelete(1);
    EXPECT_EQ(Make(3), 1); // the search wraps round to the freed slot
    // kSpecials is one past the last valid index. The position comes from record 1, which the line
    // before has just filled again.
    EXPECT_EQ(edobjtCreate(&r->waypointPos[0], kSpecials), -1); // no such special
}

TEST_F(Objects, WaypointsGrowTheTotalAndGiveCurvesOnlyForChannelsThatVary) {
    // Only y differs between this point and the next (0 against 4), so of the six position and
    // rotation channels only channel 1 may get a curve.
    const int s = Make(0, {1.0f, 0.0f, 5.0f});
    const ZoVec up = {1.0f, 4.0f, 5.0f};
    edobjtAddWaypoint(&up);
    const ObjtRecord *r = edobjtRecord(s);
    EXPECT_EQ(r->waypointCount, 2);
    EXPECT_EQ(r->totalTime, 3);
    EXPECT_EQ(r->waypointTime[0], 2);
    EXPECT_FLOAT_EQ(r->waypointSpeed[0], 0.0f); // waypoint 0 keeps its speed
    const ZoAnimData *a = static_cast<const ZoAnimData *>(edobjtAnimData(s));
    ASSERT_NE(a, nullptr);
    // The length in frames equals the record's total time of 3: the path starts at frame 1 and the
    // second waypoint falls 2 ticks later, on frame 3.
    EXPECT_FLOAT_EQ(a->frames, 3.0f);
    const ZoAnimNode *n = a->blocks[0]->nodes[0];
    EXPECT_EQ(n->flags, 1u);
    EXPECT_EQ(n->channels, 9);
    for (int c = 0; c < 6; c++) {
        SCOPED_TRACE(c);
        EXPECT_EQ(n->curves[c] != nullptr, c == 1);
    }
    // A channel with a curve holds this mark in place of its constant.
    EXPECT_FLOAT_EQ(n->constants[1], OBJT_CURVE_MARK);
    EXPECT_EQ(n->curves[1]->mask, 0x5u); // frames 1 and 3
    EXPECT_FLOAT_EQ(n->curves[1]->keys[1].value, 4.0f);
    // A key's recip is one over the gap to the next key: frames 1 to 3 give 1/2. The last key has
    // no next one and holds 0.
    EXPECT_FLOAT_EQ(n->curves[1]->keys[0].recip, 0.5f);
    EXPECT_FLOAT_EQ(n->curves[1]->keys[1].recip, 0.0f);
    ASSERT_NE(edobjtInstance(s)->anim, nullptr);
    // Z varies now: its values and tangents are negated.
    const ZoVec third = {1.0f, 4.0f, 7.0f};
    edobjtAddWaypoint(&third);
    // The node is fetched again because adding a waypoint rebuilds the animation, and the earlier
    // pointer belongs to the previous build.
    n = static_cast<const ZoAnimData *>(edobjtAnimData(s))->blocks[0]->nodes[0];
    ASSERT_NE(n->curves[2], nullptr);
    EXPECT_EQ(n->curves[1]->keyCount, 3);
    // Key values are relative to the first waypoint: z goes from 5 to 7, so the key holds 2,
    // negated to -2.
    EXPECT_FLOAT_EQ(n->curves[2]->keys[2].value, -2.0f);
    EXPECT_FLOAT_EQ(n->curves[2]->keys[2].tangent, -(2.0f * 0.0f * 0.5f));
    // An inner key's tangent is the slope between its neighbours. Z rises by 2 over the 4 frames
    // from frame 1 to frame 5, giving 0.5 before the sign is turned. The end key is flat.
    EXPECT_FLOAT_EQ(n->curves[2]->keys[1].tangent, -(2.0f * 0.25f));
    // Dropping the first of three waypoints moves the others down a place, so the old second one,
    // at y 4, now starts the path and the total returns to 3.
    edobjtRemoveWaypoint(0);
    r = edobjtRecord(s);
    EXPECT_EQ(r->waypointCount, 2);
    EXPECT_EQ(r->totalTime, 3);
    EXPECT_EQ(r->waypointTime[1], 0);
    EXPECT_FLOAT_EQ(r->waypointPos[0].y, 4.0f);
}

TEST_F(Objects, TheAnimationPlaysFromOneFrameAfterTheStartOffset) {
    const int s = Make(0, {0.0f, 0.0f, 0.0f});
    const ZoVec up = {0.0f, 4.0f, 0.0f};
    edobjtAddWaypoint(&up);
    ObjtRecord *r = edobjtRecord(s);
    r->animSpeed = 1.0f;
    r->oscillate = 0;
    r->loop = 0;
    // The speed, oscillate and loop fields were written straight into the record. The rebuild
    // carries them into the animation state, and the reset after it puts the time back to the
    // start.
    edobjtBuildPath(s);
    edobjtResetAnims();
    const ObjtAnimState *st = edobjtInstance(s)->anim;
    edobjtUpdate(1.0f);
    // Play starts at frame 1, so one update at speed 1 reaches frame 2, midway between the keys on
    // frames 1 and 3.
    EXPECT_FLOAT_EQ(st->time, 2.0f);
    EXPECT_NEAR(st->matrix.m[3][1], 2.0f, 1e-4f); // half-way by the flat tangents
    edobjtUpdate(1.0f);
    // Evaluating at 2.99 instead of 3 is 0.995 of the way along the segment. Flat tangents make
    // the curve level out there, so y falls short of 4 by only about 0.0003, inside the tolerance.
    EXPECT_NEAR(st->matrix.m[3][1], 4.0f, 1e-3f); // evaluated at most 0.01 before the end
    EXPECT_FLOAT_EQ(r->previousTime, 3.0f);
}

TEST_F(Objects, SwitchRules) {
    const ZoVec a = {0.0f, 0.0f, 0.0f}, b = {0.0f, 2.0f, 0.0f};
    const int s = Make(0, a);
    edobjtAddWaypoint(&b);
    ObjtRecord *r = edobjtRecord(s);
    // Fetched once and read again after the rebuilds below, so the test also relies on
    // edobjtBuildPath keeping the instance's animation state at the same address.
    const ObjtAnimState *st = edobjtInstance(s)->anim;
    auto playing = [&] { return (st->flags & OBJT_ANIM_PLAYING) != 0; };
    uint8_t *table = DebrisSwitchTable();

    // "Switch": on exactly while its switch is on.
    r->switchType = OBJT_SWITCH_SWITCH;
    r->switchId = 7;
    edobjtResetAnims();
    edobjtUpdate(1.0f);
    EXPECT_FALSE(playing());
    // The entry is a byte, and 2 counts as on just as 1 would.
    table[7] = 2;
    edobjtUpdate(1.0f);
    EXPECT_TRUE(playing());

    // A one-cycle rule plays once forward and back, then clears its switch.
    r->switchType = OBJT_SWITCH_SWITCH_ONE_CYCLE;
    r->animSpeed = 0.5f;
    edobjtBuildPath(s);
    edobjtResetAnims();
    int updates = 0;
    // The cap of 100 makes the test fail rather than hang if the rule never clears its switch.
    while (table[7] && updates < 100) {
        edobjtUpdate(1.0f);
        updates++;
    }
    EXPECT_EQ(table[7], 0);
    EXPECT_FALSE(playing());
    EXPECT_EQ(st->flags & OBJT_ANIM_LOOP, 0u);
    // The path is 2 frames long and moves 0.5 frame an update, so one way takes 4 updates. More
    // than 4 shows that the way back was played too.
    EXPECT_GT(updates, 4);
    edobjtUpdate(1.0f);
    EXPECT_FALSE(playing()); // until the switch is set again

    // "Proximity" with no reference point plays when its radius is above 0.
    r->switchType = OBJT_SWITCH_PROXIMITY;
    // Under this rule switchVar is a radius. The terrain rule uses the same field as a countdown,
    // so its meaning depends on switchType.
    r->switchVar = 0.5f;
    edobjtBuildPath(s); // the loop flag back from the record
    edobjtResetAnims();
    edobjtUpdate(1.0f);
    EXPECT_TRUE(playing());
    // The object sits near the origin, so a point 50 units off is far outside the radius of 0.5.
    ZoVec far = {50.0f, 0.0f, 0.0f};
    edmanSetRefPoint(&far);
    edobjtUpdate(1.0f);
    EXPECT_FALSE(playing());
    edmanSetRefPoint(nullptr);
}

// The player stands on platform 0 (the terrain has no other): "Terrain"
// keeps playing 10 ticks from the last update the player was on it.
TEST_F(Objects, TerrainPlaysTenTicksAfterThePlayerLeaves) {
    const ZoVec a = {0.0f, 0.0f, 0.0f}, b = {0.0f, 2.0f, 0.0f};
    const int s = Make(1, a);
    edobjtAddWaypoint(&b);
    ObjtRecord *r = edobjtRecord(s);
    r->switchType = OBJT_SWITCH_TERRAIN;
    const ObjtAnimState *st = edobjtInstance(s)->anim;
    // The rest of the test depends on this number: the path build must have given the object
    // platform 0, the one the player counts as standing on.
    ASSERT_EQ(r->platform, 0);
    edobjtResetAnims();
    edobjtUpdate(1.0f); // on the platform
    EXPECT_TRUE(st->flags & OBJT_ANIM_PLAYING);
    // The player is not moved. Giving the object a platform number the player is not on has the
    // same effect on the rule.
    r->platform = 5; // the player has left
    int played = 0;
    for (int i = 0; i < 20; i++) {
        edobjtUpdate(1.0f);
        played += (st->flags & OBJT_ANIM_PLAYING) ? 1 : 0;
    }
    // The update made on the platform is the first of the ten, so the loop sees nine more and adds
    // that one back.
    EXPECT_EQ(played + 1, 10);
    // The countdown runs in the record's switchVar and must have reached zero or below once
    // playing stops.
    EXPECT_LE(r->switchVar, 0.0f);
}

TEST_F(Objects, ParticlesAndSoundsThatCannotBeResolvedLeaveAtTheFirstUpdate) {
    const int s = Make(0);
    ObjtRecord *r = edobjtRecord(s);
    r->particleCount = 3;
    std::strcpy(r->particleName[0], "nosuchtype");
    r->particleName[1][0] = 0; // stays, emits nothing
    std::strcpy(r->particleName[2], "other");
    // A type of -1 marks an entry whose name has not been looked up yet, and the first update does
    // the lookup.
    for (int j = 0; j < 3; j++)
        r->particleType[j] = -1, r->particleRate[j] = -3;
    r->soundCount = 2;
    std::strcpy(r->soundName[0], "bang");
    r->soundName[1][0] = 0;
    r->soundHandle[0] = r->soundHandle[1] = -1;
    edobjtUpdate(1.0f);
    // Entries 0 and 2 leave, and the nameless entry 1 closes up into place 0. The loop that
    // removes entries must therefore look again at an index it has just refilled.
    EXPECT_EQ(r->particleCount, 1);
    EXPECT_EQ(r->particleName[0][0], 0);
    EXPECT_EQ(r->soundCount, 1);
    // One update of 1.0 leaves exactly 1.0, so nothing may remain in the accumulator from earlier
    // tests.
    EXPECT_FLOAT_EQ(edobjtTickAccumulator(), 1.0f);
}

// A repeating sound whose period is below one tick never plays and never
// divides by zero.
TEST_F(Objects, ARepeatingSoundOfPeriodZeroIsSafe) {
    ObjDesc d = Desc("Door", 1);
    zotools::ObjSound snd;
    snd.number = 3.0f;
    // As a whole number of ticks 0.4 becomes 0, a period that cannot be used as a divisor. The
    // second sound has a period of 2 for comparison.
    snd.time = 0.4f;
    d.sounds = {snd, snd};
    d.sounds[1].time = 2.0f;
    // Version 10 stores sounds by number and the number becomes the handle directly, so handle 3
    // needs no name lookup.
    ASSERT_EQ(Read(zotools::ObjFile({d}, 10)), 1);
    const ObjtRecord *r = edobjtRecord(0);
    ASSERT_EQ(r->soundCount, 2);
    EXPECT_EQ(r->soundHandle[0], 3);
    EXPECT_EQ(r->soundRepeating[0], 1);
    for (int i = 0; i < 4; i++)
        edobjtUpdate(1.0f);
    // Unlike the unresolved names in the test before, these sounds already have handles, so the
    // updates do not remove them.
    EXPECT_EQ(r->soundCount, 2); // handles from the file stay
}

TEST_F(Objects, Version13RoundTripsAndRecordsHaveTheirSizes) {
    ObjDesc d = Desc("Crate", 3);
    // The fields get distinctive values so that one dropped, swapped or rounded on the way through
    // shows up as a different byte.
    d.animSpeed = 0.05f, d.oscillate = 0, d.loop = 1, d.endPause = 2.5f;
    d.switchType = OBJT_SWITCH_TERRAIN_ONE_CYCLE, d.switchId = 12, d.switchVar = 1.5f;
    d.switchDelay = 4.0f, d.startOffset = 3, d.gravity = 0.05f, d.tension = 0.5f;
    d.damping = 0.25f;
    d.waypoints[1].rot[1] = 1.25f;
    d.waypoints[1].speed = 0.25f;
    zotools::ObjParticle p;
    p.name = "sparks";
    p.rate = -2, p.onlyMoving = 1, p.offset[2] = 1.0f, p.angleX = -100, p.angleY = 2000;
    d.particles = {p, p};
    zotools::ObjSound snd;
    snd.name = "hum", snd.repeating = 0, snd.time = 2.0f, snd.offset[0] = 0.5f;
    d.sounds = {snd};
    ObjDesc e = Desc("Door", 1);
    const std::vector<uint8_t> file = zotools::ObjFile({d, e}, 13);
    EXPECT_EQ(file.size(), 8u + zotools::ObjRecordSize(3, 2, 1) + zotools::ObjRecordSize(1, 0, 0));
    // Besides its fixed 80 bytes, a record has 40 for each particle, 32 for each waypoint and 36
    // for each sound. Two particles, three waypoints and one sound give 80 + 80 + 96 + 36 = 292.
    EXPECT_EQ(zotools::ObjRecordSize(3, 2, 1), 80 + 80 + 96 + 36);
    ASSERT_EQ(Read(file), 1);
    const ObjtRecord *r = edobjtRecord(0);
    EXPECT_EQ(r->special, 2);
    EXPECT_EQ(edobjtRecord(1)->special, 0);
    EXPECT_EQ(r->totalTime, 6);
    EXPECT_EQ(r->particleType[0], -1);
    EXPECT_EQ(r->platform, 0); // a platform was added by the build
    EXPECT_FLOAT_EQ(r->previousTime, 0.99f);
    EXPECT_EQ(r->particleAngleY[1], 2000);
    EXPECT_STREQ(r->soundName[0], "hum");
    EXPECT_EQ(edobjtNextFree(), 2);
    // No update may run between the read and this write, because an update removes particles and
    // sounds whose names it cannot resolve.
    const std::string again = Written();
    // Reports the offset of the first differing byte only. The whole comparison after it also
    // catches a difference in length.
    for (size_t i = 0; i < again.size() && i < file.size(); i++)
        if (uint8_t(again[i]) != file[i]) {
            ADD_FAILURE() << "byte " << i;
            break;
        }
    EXPECT_TRUE(again == std::string(file.begin(), file.end()));
    const ZoVec at = {9.0f, 9.0f, 9.0f};
    EXPECT_EQ(edobjtCreate(&at, 3), 2); // the first free slot at or after the count
}

TEST_F(Objects, NothingInUseWritesEightBytes) {
    // The first word is the version, 13, in little-endian order, and the second the record count.
    // The explicit length of 8 is needed because the literal contains zero bytes, at which the
    // string would otherwise end.
    EXPECT_EQ(Written(), std::string("\x0d\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(edobjtWriteFile(nullptr), 0);
}

// A 20-character name is written without a terminator; the reader matches
// the first 19 characters.
TEST_F(Objects, TwentyCharacterNamesMatchOnNineteen) {
    ASSERT_EQ(std::strlen(kNames[1]), 21u);
    Make(1);
    const std::string w = Written();
    // An 8-byte header, one record's fixed 80 bytes and a single 32-byte waypoint make 120.
    ASSERT_EQ(w.size(), 8u + 80u + 32u);
    EXPECT_EQ(w.substr(8, 20), std::string(kNames[1], 20));
    // Clears slot 0 first, so the special found below can only have come from the file.
    edobjtDeleteAll();
    ASSERT_EQ(Read(std::vector<uint8_t>(w.begin(), w.end())), 1);
    EXPECT_EQ(edobjtRecord(0)->special, 1);
}

TEST_F(Objects, OlderLayouts) {
    struct Case {
        int version;
        int particles, waypointRotY, time0, startOffset, loop, sounds;
    };
    // Each row lists what survives from the same object. Rotation appears from version 3, the
    // waypoint time from 4, the start offset from 5, the loop setting from 6, one particle from 7
    // and a list of them from 9, and sounds from 10. Before that the reader's defaults apply: 0,
    // or 2 for the time and 1 for loop.
    const Case cases[] = {
        {1, 0, 0, 2, 0, 1, 0},  {2, 0, 0, 2, 0, 1, 0},  {3, 0, 7, 2, 0, 1, 0},
        {4, 0, 7, 3, 0, 1, 0},  {5, 0, 7, 3, 4, 1, 0},  {6, 0, 7, 3, 4, 0, 0},
        {7, 1, 7, 3, 4, 0, 0},  {8, 1, 7, 3, 4, 0, 0},  {9, 2, 7, 3, 4, 0, 0},
        {10, 2, 7, 3, 4, 0, 1}, {11, 2, 7, 3, 4, 0, 1}, {12, 2, 7, 3, 4, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        edobjtDeleteAll();
        ObjDesc d = Desc("Barrel", 2);
        // Version 1 refers to its special by index and later ones by name. Index 3 is also
        // "Barrel", so every row must reach the same special.
        d.specialIndex = 3;
        d.waypoints[1].rot[1] = 7.0f;
        d.startOffset = 4;
        // Set against the default of 1, so a version that does not carry the field can be told
        // from one that does.
        d.loop = 0;
        zotools::ObjParticle p;
        p.name = "sparks";
        p.rate = 5;
        d.particles = {p, p};
        zotools::ObjSound snd;
        snd.name = "hum";
        snd.number = 6.0f;
        d.sounds = {snd};
        d.gravity = 0.5f;
        ASSERT_EQ(Read(zotools::ObjFile({d}, c.version)), 1);
        const ObjtRecord *r = edobjtRecord(0);
        ASSERT_EQ(r->special, 3);
        EXPECT_EQ(r->particleCount, c.particles);
        if (c.particles) {
            EXPECT_EQ(r->particleRate[0], 5);
        }
        EXPECT_FLOAT_EQ(r->waypointRot[1].y, float(c.waypointRotY));
        EXPECT_EQ(r->waypointTime[0], c.time0);
        EXPECT_EQ(r->waypointTime[1], 0);
        EXPECT_EQ(r->startOffset, c.startOffset);
        EXPECT_EQ(r->loop, c.loop);
        EXPECT_EQ(r->soundCount, c.sounds);
        if (c.sounds) {
            // Version 10 has the sound's number, which is the handle at once. From 11 on there is
            // a name, so the handle stays -1 until an update looks it up.
            EXPECT_EQ(r->soundHandle[0], c.version == 10 ? 6 : -1);
        }
        EXPECT_FLOAT_EQ(r->playerGravity, c.version >= 12 ? 0.5f : 0.0f);
        EXPECT_FLOAT_EQ(r->waypointPos[1].y, 2.0f);
    }
}

TEST_F(Objects, AVersion7FileWithAnEmptyParticleNameLoads) {
    ObjDesc d = Desc("Door", 1);
    ASSERT_EQ(Read(zotools::ObjFile({d}, 7)), 1);
    EXPECT_EQ(edobjtRecord(0)->special, 0);
    // In this version the record has room for exactly one particle and no count, so an empty name
    // is how it says there is none.
    EXPECT_EQ(edobjtRecord(0)->particleCount, 0);
}

// Counts above 8 are cut and the surplus entries read past, so the next
// record still reads.
TEST_F(Objects, CountsAboveEightAreCut) {
    ObjDesc d = Desc("Door", 9);
    d.particleCount = 12;
    d.soundCount = 10;
    ObjDesc e = Desc("Crate", 2);
    ASSERT_EQ(Read(zotools::ObjFile({d, e}, 13)), 1);
    const ObjtRecord *r = edobjtRecord(0);
    EXPECT_EQ(r->waypointCount, 8);
    EXPECT_EQ(r->particleCount, 8);
    EXPECT_EQ(r->soundCount, 8);
    // If the 1 extra waypoint, 4 extra particles and 2 extra sounds were not stepped over, the
    // second record would be read from the wrong offset and its name would not match.
    EXPECT_EQ(edobjtRecord(1)->special, 2);
    EXPECT_FLOAT_EQ(edobjtRecord(1)->waypointPos[1].y, 2.0f);
}

TEST_F(Objects, BadFilesAreRefusedOrCut) {
    EXPECT_EQ(edobjtReadFile("host0:MISSING.DAT"), 0);
    // 13 is the newest layout the reader takes, and a higher version number is refused outright.
    EXPECT_EQ(Read(zotools::ObjFile({Desc("Door", 1)}, 14)), 0);
    EXPECT_FALSE(edobjtInUse(0));
    // More than 64 records: 64 are read.
    std::vector<ObjDesc> many(70, Desc("Door", 1));
    ASSERT_EQ(Read(zotools::ObjFile(many, 13)), 1);
    int used = 0;
    for (int i = 0; i < OBJT_MAX_OBJECTS; i++)
        used += edobjtInUse(i);
    EXPECT_EQ(used, 64);
    edobjtDeleteAll();
    // A version-1 index outside the scene, an unknown name and a switch id
    // outside the table.
    ObjDesc bad = Desc("", 1);
    bad.specialIndex = 99;
    // A record whose special cannot be found does not fail the file: the read returns 1 and the
    // slot stays empty.
    ASSERT_EQ(Read(zotools::ObjFile({bad}, 1)), 1);
    EXPECT_FALSE(edobjtInUse(0));
    ObjDesc unknown = Desc("Nothing", 1), id = Desc("Door", 1);
    id.switchId = 128;
    ASSERT_EQ(Read(zotools::ObjFile({unknown, id}, 13)), 1);
    EXPECT_FALSE(edobjtInUse(0));
    // Record 1 is still in slot 1 although record 0 was dropped, so slots follow the position in
    // the file and are not closed up. The bad switch id becomes -1, the value a new object has for
    // no switch.
    EXPECT_EQ(edobjtRecord(1)->switchId, -1);
    edobjtDeleteAll();
    // The file ends inside its second record: it is refused whole.
    std::vector<uint8_t> cut = zotools::ObjFile({Desc("Door", 2), Desc("Crate", 2)}, 13);
    // Each record here is 80 + 64 = 144 bytes, so the cut falls in the second one and the first is
    // complete. Slot 0 must be empty all the same.
    cut.resize(cut.size() - 10);
    EXPECT_EQ(Read(cut), 0);
    EXPECT_FALSE(edobjtInUse(0));
    EXPECT_FALSE(edobjtInUse(1));
}

TEST_F(Objects, ReadingPicksTheObjectNearTheCursor) {
    // The waypoints are at (0, 0, 0) and (1, 2, 0). This cursor is about 0.7 from the nearer one,
    // while the later cursor at x 5 is about 4.5 away and picks nothing.
    edobjtEditorState()->cursor = {0.5f, 0.5f, 0.0f};
    edobjtEditorState()->waypointMode = 1;
    ASSERT_EQ(Read(zotools::ObjFile({Desc("Door", 2)}, 13)), 1);
    EXPECT_EQ(edobjtEditorState()->current, 0);
    EXPECT_EQ(edobjtEditorState()->waypointMode, 0);
    edobjtEditorState()->cursor = {5.0f, 0.0f, 0.0f};
    ASSERT_EQ(Read(zotools::ObjFile({Desc("Door", 2)}, 13)), 1);
    EXPECT_EQ(edobjtEditorState()->current, -1);
}

TEST_F(Objects, DuplicatesMoveEveryWaypoint) {
    const int s = Make(2, {0.0f, 0.0f, 0.0f});
    const ZoVec b = {1.0f, 0.0f, 0.0f};
    edobjtAddWaypoint(&b);
    const ZoVec at = {10.0f, 0.0f, 0.0f};
    const int d = edobjtDuplicate(&at, s);
    ASSERT_EQ(d, 1);
    EXPECT_EQ(edobjtRecord(d)->special, 2);
    // The copy is shifted by the distance from the source's first waypoint to the new position: 10
    // in x, so the second waypoint goes from 1 to 11.
    EXPECT_FLOAT_EQ(edobjtRecord(d)->waypointPos[1].x, 11.0f);
    EXPECT_NE(edobjtInstance(d)->anim, nullptr);
    // Slot 40 holds no object, so there is nothing to copy.
    EXPECT_EQ(edobjtDuplicate(&at, 40), -1);
    // The second argument selects how the name is formed: 1 adds a fixed file name inside the
    // directory, 3 adds an extension to the path itself, and 4 gives no object file, so the name
    // call returns 0.
    edobjtSetDataPath("Levels\\Water1", 1);
    char name[300];
    ASSERT_EQ(edobjtFileName(name, sizeof name), 1);
    EXPECT_STREQ(name, "Levels\\Water1\\Objects.dat");
    edobjtSetDataPath("Levels\\Water1\\Water1", 3);
    ASSERT_EQ(edobjtFileName(name, sizeof name), 1);
    EXPECT_STREQ(name, "Levels\\Water1\\Water1.obj");
    edobjtSetDataPath("x", 4);
    EXPECT_EQ(edobjtFileName(name, sizeof name), 0);
}

} // namespace
