// Anim records: the anim file through its versions, the record table and
// its sets, the run time's switch rules, and the editor driven by pad
// frames (records, particle tilts, the cube-map dump).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "anmfile.h"
#include "fatal_trap.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edanim.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edobjt.h"
#include "mtl_fixture.h"
#include "zocamera.h"
#include "zogscn.h"
#include "zomem.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zospecial.h"
#include "zotrig.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using zotools::AnmDesc;
using zotools::AnmParticle;

// The order of the names fixes the special indices that the tests compare against: Fan is 0, Gate
// is 1, Wheel is 2. A record whose special reads back as 1 was therefore matched to "Gate".
constexpr int kSpecials = 3;
const char *const kNames[kSpecials] = {"Fan", "Gate", "Wheel"};

// Gives each test a three-special scene in which special i, instance i and animation state i
// belong together. The tests change records through the edanim calls and then look at states_
// directly to see what the run time did.
class Anims : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        ZoTrigInit();
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        // The debris code takes its memory as a 32-bit start and end rather than as a pointer and
        // a size. The end is the start plus kPool, so the range handed over is exactly the block
        // allocated above.
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        fwtest::ResetFramework();
        DebrisInitEx(&top, top + kPool, nullptr, 0xFFFFFFFFu, "nothing", 16, 16, 64);
        fwtest::ResetFramework();
        edmanSetRefPoint(nullptr);
        for (int i = 0; i < kSpecials; i++) {
            specials_[i] = ZoSpecialRec{};
            specials_[i].name = kNames[i];
            for (int k = 0; k < 4; k++)
                specials_[i].base[k][k] = 1.0f;
            // The fourth row holds the position, so the specials stand at x = 0, 10 and 20. The
            // instance matrices below stay at identity; the distances in SwitchRules come out
            // right only with this base position.
            specials_[i].base[3][0] = 10.0f * float(i);
            instances_[i] = ZoGScnInstance{};
            instances_[i].objectIndex = int16_t(i);
            for (int k = 0; k < 4; k++)
                instances_[i].matrix.m[k][k] = 1.0f;
            instances_[i].flags = 1; // drawn
            states_[i] = ObjtAnimState{};
            // The animation state travels through a pointer typed as a matrix, hence the cast. It
            // points into the fixture, so what edanimUpdate writes can be read from states_[i]
            // afterwards.
            instances_[i].external = reinterpret_cast<VuMtx *>(&states_[i]);
            specials_[i].instance = reinterpret_cast<ZoSpecialInstRec *>(&instances_[i]);
        }
        scene_ = ZoGScn{};
        // The scene only points at the fixture's arrays, which must outlive every use of it.
        scene_.specials = specials_;
        scene_.specialCount = kSpecials;
        scene_.instances = instances_;
        scene_.instanceCount = kSpecials;
        edSetLevelScene(&scene_);
    }
    // The framework is reset while the pool still exists, and only then is the pool freed. The
    // results of the removals are ignored because many tests write neither file.
    void TearDown() override {
        fwtest::ResetFramework();
        ZO_FREE(pool_);
        std::remove((zotest::HostRoot() + "/TEST.ANM").c_str());
        std::remove((zotest::HostRoot() + "/OUT.ANM").c_str());
        MtlSystem::TearDown();
    }
    // Passes on the reader's result: the index of the set the records went into, or -1 for a
    // refused file. A first read gives 0; with set 0 already loaded it gives 1.
    int Read(const std::vector<uint8_t> &bytes) {
        zotest::WriteHostFile("TEST.ANM", std::string(bytes.begin(), bytes.end()));
        return edanimReadFile("host0:TEST.ANM", &scene_);
    }
    static std::string Written() {
        // This has to be an EXPECT: a fatal ASSERT returns without a value, which a function
        // returning a string cannot do.
        EXPECT_EQ(edanimWriteFile("host0:OUT.ANM"), 1);
        return zotest::ReadHostFile("OUT.ANM");
    }
    static AnmDesc Desc(const char *special) {
        AnmDesc d;
        d.special = special;
        return d;
    }
    static constexpr int kPool = 512 * 1024;
    uint8_t *pool_ = nullptr;
    ZoSpecialRec specials_[kSpecials];
    ZoGScnInstance instances_[kSpecials];
    ObjtAnimState states_[kSpecials];
    ZoGScn scene_;
};

TEST_F(Anims, Version6RoundTrips) {
    AnmDesc d = Desc("Gate");
    d.switchType = OBJT_SWITCH_PROXIMITY, d.switchId = 4, d.switchVar = 5.0f, d.switchDelay = 2.0f;
    AnmParticle p;
    p.name = "smoke", p.rate = 120, p.onlyMoving = 1, p.offset[1] = 2.0f, p.tiltZ = -500;
    p.tiltY = 300;
    d.particles = {p, p};
    zotools::AnmSound s;
    s.name = "creak", s.repeating = 0, s.time = 3.5f;
    d.sounds = {s};
    d.gravity = 0.05f, d.tension = 0.5f, d.damping = 0.25f;
    const std::vector<uint8_t> file = zotools::AnmFile({d, Desc("Fan")}, 6);
    // Each record costs 44 + 12 bytes, the two particles add 80 and the sound 36, so the file is 8
    // + 172 + 56 = 236 bytes.
    EXPECT_EQ(file.size(), 8u + (44 + 80 + 36 + 12) + (44 + 12));
    EXPECT_EQ(Read(file), 0);
    EXPECT_EQ(edanimInUse(), 2);
    const AnimRecord *r = edanimRecord(0);
    EXPECT_EQ(r->special, 1);
    EXPECT_EQ(r->particleRate[1], 120);
    EXPECT_EQ(r->particleTiltZ[0], -500);
    // -1 marks a type not yet looked up: the read stores the name, and the first update tries to
    // resolve it.
    EXPECT_EQ(r->particleType[0], -1);
    EXPECT_FLOAT_EQ(r->previousTime, 0.99f);
    EXPECT_EQ(r->set, 0);
    EXPECT_TRUE(edanimSet(0)->loaded);
    EXPECT_EQ(edanimSet(0)->scene, &scene_);
    EXPECT_FALSE(edanimSet(0)->active); // activated by "Load Params", not by the read
    EXPECT_EQ(edanimSearchPosition(), 2);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both binary files, as EXPECT_EQ
    // would.
    EXPECT_TRUE(Written() == std::string(file.begin(), file.end()));
}

TEST_F(Anims, OlderVersions) {
    struct Case {
        int version;
        float rate;
        int expected;
        bool sounds, tilts, bounce;
    };
    // The rates below version 5 fit one rule: a positive n becomes 60 * n (2 gives 120) and a
    // negative one 60 / n without its sign, cut to an integer (-3 gives 20, -7 gives 8). Version 5
    // keeps the number and drops the fraction, 12.7 to 12. The flags tell which fields survive:
    // sounds and tilts are absent in version 1, damping also in version 3.
    const Case cases[] = {
        {4, -3, 20, true, true, true}, {4, 2, 120, true, true, true},
        {4, 0, 0, true, true, true},   {5, 12.7f, 12, true, true, true},
        {3, 1, 60, true, true, false}, {1, -7, 8, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(c.rate);
        // Without this reset the records would pile up over the cases, and record 0 would still be
        // the one from the first.
        fwtest::ResetFramework();
        AnmDesc d = Desc("Wheel");
        AnmParticle p;
        p.name = "spark", p.rate = c.rate, p.tiltZ = -9;
        d.particles = {p};
        d.sounds = {zotools::AnmSound{"tick", 1, 10.0f, {}}};
        d.damping = 0.5f;
        ASSERT_EQ(Read(zotools::AnmFile({d, Desc("Fan")}, c.version)), 0);
        const AnimRecord *r = edanimRecord(0);
        ASSERT_EQ(r->special, 2);
        EXPECT_EQ(r->particleRate[0], c.expected);
        EXPECT_EQ(r->soundCount, c.sounds ? 1 : 0);
        EXPECT_EQ(r->particleTiltZ[0], c.tilts ? -9 : 0);
        EXPECT_FLOAT_EQ(r->damping, c.bounce ? 0.5f : 0.0f);
        EXPECT_EQ(edanimRecord(1)->special, 0); // the next record read in its place
    }
}

TEST_F(Anims, ReadingFillsOnlyWhatIsFreeAndCountsOnlyPlacedRecords) {
    // Ten records are taken up front, which leaves slots 10 to 63 for the file.
    for (int i = 0; i < 10; i++)
        ASSERT_EQ(edanimAddRecord(0), i);
    std::vector<AnmDesc> many(70, Desc("Gate"));
    many[3].special = "Unknown";                   // read, not placed, not counted
    ASSERT_EQ(Read(zotools::AnmFile(many, 6)), 1); // set 0 is loaded by the new records
    // Of the 70 records in the file, 54 fit the free slots. The unknown one uses up one of those
    // 54 without being placed, so 53 are added to the 10 and slot 63 stays free.
    EXPECT_EQ(edanimInUse(), 63);
    EXPECT_EQ(edanimRecord(10)->special, 1);
    EXPECT_EQ(edanimRecord(63)->special, -1);
    // Bad files: too new, missing, cut inside a record, counts beyond the tables.
    EXPECT_EQ(Read(zotools::AnmFile({Desc("Fan")}, 7)), -1);
    EXPECT_EQ(edanimReadFile("host0:NONE.ANM", &scene_), -1);
    fwtest::ResetFramework();
    AnmDesc big = Desc("Fan");
    // Both counts exceed the eight entries a record can hold. The surplus must still be read past,
    // or the Gate and Wheel records behind it would start at the wrong byte.
    big.particleCount = 11;
    big.soundCount = 9;
    std::vector<uint8_t> file = zotools::AnmFile({big, Desc("Gate"), Desc("Wheel")}, 6);
    // Cut inside a record: refused whole.
    std::vector<uint8_t> cut(file.begin(), file.end() - 20);
    EXPECT_EQ(Read(cut), -1);
    EXPECT_EQ(edanimInUse(), 0);
    // Getting set 0 here also shows that the refused read did not leave a set occupied.
    ASSERT_EQ(Read(file), 0);
    EXPECT_EQ(edanimRecord(0)->particleCount, 8);
    EXPECT_EQ(edanimRecord(0)->soundCount, 8);
    EXPECT_EQ(edanimRecord(1)->special, 1);
    EXPECT_EQ(edanimRecord(2)->special, 2);
    EXPECT_EQ(edanimInUse(), 3);
}

TEST_F(Anims, RecordsAndTheirAttachments) {
    for (int i = 0; i < ANIM_MAX_RECORDS; i++)
        ASSERT_GE(edanimAddRecord(i % kSpecials), 0);
    EXPECT_EQ(edanimAddRecord(0), -1);
    edanimFreeRecord(5);
    EXPECT_EQ(edanimSearchPosition(), 0);
    EXPECT_EQ(edanimAddRecord(1), 5);
    // Adding a record by hand activates its set at once, unlike reading a file.
    EXPECT_TRUE(edanimSet(0)->active);
    AnimRecord *r = edanimRecord(0);
    r->particleCount = 5;
    // Every field is derived from j, so after a removal each array shows by itself which old
    // particle a slot now holds.
    for (int j = 0; j < 5; j++) {
        std::snprintf(r->particleName[j], ANIM_NAME_SIZE, "p%d", j);
        r->particleType[j] = 10 + j, r->particleRate[j] = j, r->particleOnlyMoving[j] = j & 1;
        r->particleOffset[j] = {float(j), 0.0f, 0.0f};
        r->particleTiltZ[j] = int16_t(-j), r->particleTiltY[j] = int16_t(j * 2);
    }
    // The particles behind the removed one move down a slot in all the parallel arrays: slot 2
    // then holds old 3 and slot 3 holds old 4, with type 10 + 4 = 14 and tilt 4 * 2 = 8.
    edanimRemoveParticle(0, 2);
    EXPECT_EQ(r->particleCount, 4);
    EXPECT_STREQ(r->particleName[2], "p3");
    EXPECT_STREQ(r->particleName[3], "p4");
    EXPECT_EQ(r->particleType[3], 14);
    EXPECT_EQ(r->particleRate[2], 3);
    EXPECT_EQ(r->particleOnlyMoving[2], 1);
    EXPECT_FLOAT_EQ(r->particleOffset[3].x, 4.0f);
    EXPECT_EQ(r->particleTiltZ[2], -3);
    EXPECT_EQ(r->particleTiltY[3], 8);
    edanimRemoveSet(0);
    EXPECT_EQ(edanimInUse(), 0);
    EXPECT_FALSE(edanimSet(0)->loaded);
}

TEST_F(Anims, SearchWrapsFromTheLastRecord) {
    for (int i = 0; i < ANIM_MAX_RECORDS; i++)
        edanimAddRecord(0);
    edanimFreeRecord(3);
    edanimFreeRecord(10);
    ASSERT_EQ(edanimSearchPosition(), 0);
    // The search goes on from just behind the slot last given out, so 3 is followed by 10 and then
    // 62, and a slot freed behind it has to wait for the wrap.
    ASSERT_EQ(edanimAddRecord(0), 3);
    EXPECT_EQ(edanimSearchPosition(), 4);
    // The search sits at 63 with 63 in use: the first free record from 0.
    edanimFreeRecord(62);
    ASSERT_EQ(edanimAddRecord(0), 10);
    ASSERT_EQ(edanimAddRecord(0), 62);
    ASSERT_EQ(edanimSearchPosition(), 63);
    edanimFreeRecord(1);
    EXPECT_EQ(edanimAddRecord(2), 1);
}

TEST_F(Anims, SwitchRules) {
    const int rec = edanimAddRecord(1);
    AnimRecord *r = edanimRecord(rec);
    ObjtAnimState &s = states_[1];
    r->switchType = OBJT_SWITCH_PROXIMITY;
    r->switchVar = 5.0f;
    edanimUpdate(1.0f);
    EXPECT_TRUE(s.flags & OBJT_ANIM_PLAYING); // no reference point: distance 0
    // Gate stands at x = 10, so this point is 3 away and inside the switch distance of 5. At x =
    // 16 the distance is 6 and the animation stops.
    ZoVec ref = {13.0f, 0.0f, 0.0f};
    edmanSetRefPoint(&ref);
    edanimUpdate(1.0f);
    EXPECT_TRUE(s.flags & OBJT_ANIM_PLAYING);
    // Changing the variable is enough because the editor keeps the pointer, not a copy. For the
    // same reason it is set back to null before ref goes out of scope.
    ref.x = 16.0f;
    edanimUpdate(1.0f);
    EXPECT_FALSE(s.flags & OBJT_ANIM_PLAYING);
    edmanSetRefPoint(nullptr);
    r->switchType = ANIM_SWITCH_OVERRIDE_PLAYCONT;
    edanimUpdate(1.0f);
    EXPECT_EQ(s.flags & (OBJT_ANIM_PLAYING | OBJT_ANIM_LOOP), OBJT_ANIM_PLAYING | OBJT_ANIM_LOOP);
    // A time other than 1 and the oscillate flag are put in first, so that the rewind to 1 and the
    // negative previous time can be told from values already there.
    s.time = 7.0f;
    s.flags |= OBJT_ANIM_OSCILLATE;
    r->switchType = ANIM_SWITCH_OVERRIDE_NOANIM;
    edanimUpdate(1.0f);
    EXPECT_FLOAT_EQ(s.time, 1.0f);
    EXPECT_FALSE(s.flags & OBJT_ANIM_PLAYING);
    EXPECT_FLOAT_EQ(r->previousTime, -1.0f); // negated while oscillating
    r->switchType = OBJT_SWITCH_TERRAIN;
    s.time = 4.0f;
    edanimUpdate(1.0f);
    EXPECT_FLOAT_EQ(s.time, 4.0f); // the terrain types do nothing here
    // Named particles and sounds that do not resolve leave at the first update.
    r->particleCount = 1;
    std::strcpy(r->particleName[0], "nothing");
    // With -1 the update looks the name up again; a lookup that fails removes the entry and lowers
    // the count.
    r->particleType[0] = -1;
    r->soundCount = 1;
    std::strcpy(r->soundName[0], "nothing");
    r->soundHandle[0] = -1;
    edanimUpdate(1.0f);
    EXPECT_EQ(r->particleCount, 0);
    EXPECT_EQ(r->soundCount, 0);
}

// Held and newly pressed buttons are given separately, so a frame can hold Select while only
// Square counts as pressed. Everything else is zero, including the raw pressures.
ZoPad Pad(uint32_t held, uint32_t pressed) {
    ZoPad p{};
    p.buttons = held;
    p.pressed = pressed;
    return p; // not valid: the editor camera stays
}

TEST_F(Anims, TheEditorAddsARecordAndTiltsStayAtMostZero) {
    edanimInit();
    edanimEnter();
    // This is Gate's position, which is why the first update selects special 1. No record exists
    // for it yet, so the current record is -1 until Cross adds one.
    const float at[3] = {10.0f, 0.0f, 0.0f};
    edcamSetPosition(at);
    ZoPad none = Pad(0, 0);
    EXPECT_EQ(edanimEditorUpdate(&none, 0.02f), 0);
    EXPECT_EQ(edanimEditorState()->currentSpecial, 1);
    EXPECT_EQ(edanimEditorState()->currentRecord, -1);
    ZoPad cross = Pad(ZOPAD_CROSS, ZOPAD_CROSS);
    edanimEditorUpdate(&cross, 0.02f);
    EXPECT_EQ(edanimEditorState()->currentRecord, 0);
    EXPECT_EQ(edanimRecord(0)->special, 1);
    // Select held with Square enters particle mode; the same Square without Select later opens the
    // Options menu.
    ZoPad square = Pad(ZOPAD_SELECT | ZOPAD_SQUARE, ZOPAD_SQUARE);
    edanimEditorUpdate(&square, 0.02f);
    EXPECT_EQ(edanimEditorState()->particleMode, 1);
    edanimEditorDraw(0, 0); // the markers and the info box in particle mode
    ZoPad options = Pad(ZOPAD_SQUARE, ZOPAD_SQUARE);
    edanimEditorUpdate(&options, 0.02f);
    edanimEditorDraw(0, 0); // with the Options menu
    // What Triangle does depends on the state: with the menu open it only closes it, while in
    // special mode it frees the current record.
    ZoPad back = Pad(ZOPAD_TRIANGLE, ZOPAD_TRIANGLE);
    edanimEditorUpdate(&back, 0.02f); // Options closed, kept
    ZoPad up = Pad(0, 0);
    // Full pressure here raises the tilt, which already starts at its upper limit of 0, so three
    // frames change nothing. The opposite button lowers it by its pressure, 200 in a single frame.
    up.raw[ZOPAD_RAW_PRESSURE + 2] = 255;
    for (int i = 0; i < 3; i++)
        edanimEditorUpdate(&up, 0.02f);
    EXPECT_EQ(edanimEditorState()->tiltZ, 0);
    ZoPad down = Pad(0, 0);
    down.raw[ZOPAD_RAW_PRESSURE + 3] = 200;
    edanimEditorUpdate(&down, 0.02f);
    EXPECT_EQ(edanimEditorState()->tiltZ, -200);
    ZoPad start = Pad(ZOPAD_START, ZOPAD_START);
    EXPECT_EQ(edanimEditorUpdate(&start, 0.02f), 1);
    EXPECT_EQ(edanimEditorState()->particleMode, 0);
    // Triangle in special mode frees the record.
    edanimEditorUpdate(&none, 0.02f);
    ZoPad tri = Pad(ZOPAD_TRIANGLE, ZOPAD_TRIANGLE);
    edanimEditorUpdate(&tri, 0.02f);
    EXPECT_EQ(edanimInUse(), 0);
    edanimExit();
}

TEST_F(Anims, TheCubeMapDumpFollowsItsSchedule) {
    edanimInit();
    int counter = 0;
    edanimSetCaptureCounter(&counter);
    edanimSetCaptureCounter(nullptr); // keeps the installed one
    edanimDumpCubeMap();
    ZoPad none = Pad(0, 0);
    std::vector<int> captures;
    ZoCamera *dump = nullptr;
    // -1 is none of the expected angles, so a call that wrote nothing would fail the checks.
    int angleX = -1, angleY = -1;
    for (int frame = 0; frame < ANIM_CUBE_FRAMES; frame++) {
        // A capture shows only as a change of the counter, so its value is compared around each
        // update. It jumps from 0 to 11 at the first capture and then rises by one for each of the
        // six cube faces.
        const int before = counter;
        EXPECT_EQ(edanimEditorUpdate(&none, 0.02f), 0);
        if (counter != before)
            captures.push_back(counter);
        if (frame == 0) {
            // The dump's camera must be fetched while the dump runs, since the default camera is
            // back when it ends.
            dump = edmanGetViewMatrixPtr();
            edcamGet(nullptr, &angleX, &angleY);
            EXPECT_EQ(angleX, 0);
            // Angles count 65536 to a full turn: 16384 is a quarter, 32768 a half and 49152 three
            // quarters.
            EXPECT_EQ(angleY, 16384);
            EXPECT_FLOAT_EQ(edcamGetDistance(), 0.0f);
        }
        if (frame == 20) {
            edcamGet(nullptr, &angleX, &angleY);
            EXPECT_EQ(angleX, 49152);
        }
    }
    ASSERT_NE(dump, nullptr);
    // This is 90 degrees in radians, the view angle at which six square views close into a cube.
    EXPECT_FLOAT_EQ(dump->fov, 1.5708f);
    EXPECT_EQ(captures, (std::vector<int>{11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(edanimEditorState()->cubeCountdown, 0);
    EXPECT_EQ(edmanGetViewMatrixPtr(), EdmanView.defaultCamera);
    edcamGet(nullptr, &angleX, &angleY);
    EXPECT_EQ(angleY, 32768);
    edanimExit();
}

} // namespace
