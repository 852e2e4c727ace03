// PART: list files and their versions, lookups, emitter slots and timing,
// emission, flight and bounces on a floor, switches and the guards against
// what a file may hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/effects/objects/part.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "parfile.h"
#include "tests/gameapi/KovoSDK/kdterrain_fixture.h"
#include "zoerror.h"
#include "zofile.h"
#include "zogscn.h"
#include "zotrig.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using zotools::ParEmitterDesc;
using zotools::ParTypeDesc;

// Gives the path on the host of a file that the code under test opens as "host0:" plus the same
// name.
std::string HostPath(const std::string &name) {
    return zotest::HostRoot() + "/" + name;
}

void Put(const std::string &name, const std::vector<uint8_t> &bytes) {
    zotest::WriteHostFile(name, std::string(bytes.begin(), bytes.end()));
}

// Returns the index of the first differing byte, or the shorter length when one input is a prefix
// of the other. A mismatch therefore prints a file offset. A longer file with the same start gives
// the same result as an equal one, so callers compare the whole contents too.
size_t FirstDiff(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        i++;
    return i;
}

// Built from iterators, so zero bytes in the binary file are kept.
std::vector<uint8_t> Get(const std::string &name) {
    const std::string s = zotest::ReadHostFile(name);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The base type that the tests adjust. Ten emissions a second over an on phase of 0.5 s make five
// instances a cycle, followed by 0.5 s of rest.
ParTypeDesc Smoke(const char *name) {
    ParTypeDesc t;
    t.name = name;
    t.scene[0] = 0;
    t.slot[0] = "NULL instance";
    t.flags = PARTF_KEEP_OFFSCREEN; // as the reader sets it for a null first slot
    t.emitsPerSecond = 10.0f;
    t.onTime = 0.5f;
    t.offTime = 0.5f;
    return t;
}

// Fixture for the whole particle path. A test writes a list with Put() or Load(), the loader fills
// the type and emitter tables, PartUpdate() moves time on, and the checks read tables and
// instances back through the PartGet calls. The General list takes page 0 and Level lists take the
// pages after it. SetUp gives each test new instance memory and a scene with three specials;
// Floor() adds collision only where it is needed.
class Part : public testing::Test {
  protected:
    void SetUp() override {
        ZoTrigInit();
        fwtest::ResetFramework();
        buffer_.assign(200 * sizeof(PartInstance) + 32, 0);
        // Rounds the start up to a multiple of 16, for example 0x1004 to 0x1010. That loses at
        // most 15 bytes, which the 32 spare ones cover. The limit passed below leaves room for 150
        // instances although 110 are asked for.
        top_ = (uint32_t(uintptr_t(buffer_.data())) + 15) & ~15u;
        InitParts(110, &top_, top_ + 150 * sizeof(PartInstance));
        // A scene with three named specials.
        names_ = {"Rock_A", "Rock_B", "Rock_C"};
        // The records point into the strings of names_, and the scene points into specials_, so
        // neither vector may be resized after this.
        specials_.assign(3, ZoSpecialRec{});
        for (int i = 0; i < 3; i++)
            specials_[i].name = names_[i].c_str();
        scene_ = std::make_unique<ZoGScn>();
        std::memset(scene_.get(), 0, sizeof(ZoGScn));
        scene_->specialCount = 3;
        scene_->specials = specials_.data();
    }
    // The world is deleted while the memory that Floor() installed is still in place; only then is
    // that memory withdrawn. A non-empty physics_ tells that Floor() ran. The error status is
    // global and some tests cause errors on purpose, so it is cleared for the next one.
    void TearDown() override {
        if (world_)
            delete world_;
        world_ = nullptr;
        if (physics_.size())
            KovoMemInit(nullptr, 0);
        fwtest::ResetFramework();
        ZoErrorStatus = 0;
        for (const char *n : {"G.PAR", "L.PAR", "OUT.PAR", "T.PAR"})
            std::remove(HostPath(n).c_str());
    }
    // A floor at y = 0 as the collision scene.
    void Floor() {
        physics_.assign((1 << 20) + 16, 0);
        uint32_t p = (uint32_t(uintptr_t(physics_.data())) + 15) & ~15u;
        KovoMemInit(&p, p + (1 << 20));
        world_ = new KovoScene(4, 16);
        // The loaded terrain is kept in a member because world_ goes on using its data after this
        // function returns.
        image_ = std::make_unique<kovotest::LoadedTerrain>(
            zotools::WriteKdTerrain({kovotest::FaceFloor(-50, 50, -50, 50, 0)}));
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_NE(image_->data, nullptr);
        world_->terrain = new KdTerrain(image_->data);
        PartTerrSetScene(world_, 0xFFFF);
    }
    // Writes the list as a host file and loads it by its "host0:" name. Returns what the loader
    // returns: the page, or -1 if the file was refused.
    int Load(const char *name, const std::vector<ParTypeDesc> &types,
             const std::vector<ParEmitterDesc> &emitters, int list) {
        Put(name, zotools::WritePar(types, emitters));
        return PartLoadList((std::string("host0:") + name).c_str(), list, scene_.get());
    }
    std::vector<uint8_t> buffer_, physics_;
    uint32_t top_ = 0;
    std::vector<std::string> names_;
    std::vector<ZoSpecialRec> specials_;
    std::unique_ptr<ZoGScn> scene_;
    KovoScene *world_ = nullptr;
    std::unique_ptr<kovotest::LoadedTerrain> image_;
};

TEST_F(Part, GeneralAndLevelListsLoadIntoTheirPagesAndSaveTheSameBytes) {
    const std::vector<uint8_t> general = zotools::WritePar({Smoke("Smoke")}, {});
    // 445 bytes are the version and type count (8), one type record (433) and the emitter count
    // (4). The level list below adds two emitters of 38 bytes each: 445 + 76 = 521.
    ASSERT_EQ(general.size(), 445u);
    Put("G.PAR", general);
    EXPECT_EQ(PartLoadList("host0:G.PAR", PART_LIST_GENERAL, scene_.get()), 0);
    ParEmitterDesc a, b;
    a.type = "spark";
    a.pos[0] = 1;
    b.type = "SMOKE"; // a General type binds only by its exact name
    b.pos[1] = 2;
    ParEmitterDesc c = a;
    c.type = "Smoke";
    ParTypeDesc spark = Smoke("Spark");
    spark.scene[1] = 0;
    spark.slot[1] = "Rock_B";
    const std::vector<uint8_t> level = zotools::WritePar({spark}, {a, c});
    ASSERT_EQ(level.size(), 521u);
    Put("L.PAR", level);
    EXPECT_EQ(PartLoadList("host0:L.PAR", PART_LIST_LEVEL, scene_.get()), 1);
    EXPECT_EQ(PartEmittersUsed(), 2);
    // The emitter says "spark" but finds "Spark", as the type is in its own list, where case is
    // ignored.
    EXPECT_EQ(PartGetEmitter(0)->type, PartFindTypeInList("Spark", 1));
    EXPECT_EQ(PartGetEmitter(1)->type, PartFindType("Smoke"));
    // Rock_B is entry 1 of the scene's specials, and the name has been resolved to that index.
    EXPECT_EQ(PartGetType(PartFindType("Spark"))->instance[1], 1);
    EXPECT_EQ(PartGetType(PartFindType("Spark"))->numInstances, 1);
    EXPECT_TRUE(PartGetType(PartFindType("Spark"))->flags & PARTF_KEEP_OFFSCREEN);
    // Loading starts the General page at once, while a Level page waits for PartStartPage().
    EXPECT_TRUE(PartPageRunning(0));
    EXPECT_FALSE(PartPageRunning(1));
    ASSERT_EQ(PartSaveList("host0:OUT.PAR", PART_LIST_GENERAL), 1);
    EXPECT_EQ(FirstDiff(Get("OUT.PAR"), general), general.size());
    EXPECT_EQ(Get("OUT.PAR"), general);
    ASSERT_EQ(PartSaveList("host0:OUT.PAR", PART_LIST_LEVEL), 1);
    EXPECT_EQ(Get("OUT.PAR"), level);
    // An emitter started by a game effect is not saved.
    const ZoVec at = {0, 0, 0};
    // The table now holds a third emitter, but the saved file must still equal the one loaded,
    // with its two.
    ASSERT_GE(PartStartEmitter(PartFindType("Spark"), &at, 1), 0);
    ASSERT_EQ(PartSaveList("host0:OUT.PAR", PART_LIST_LEVEL), 1);
    EXPECT_EQ(Get("OUT.PAR"), level);
}

// A search for a page looks in that page ignoring case and in the General page by exact name, and
// it does not see other Level pages: "SPARK" is found from page 2, "smoke" and "Flame" are not.
// PartFindType() searches all three lists loaded here and ignores case. Empty and null names give
// -1.
TEST_F(Part, LookupsFollowTheirCaseRules) {
    Load("G.PAR", {Smoke("Smoke")}, {}, PART_LIST_GENERAL);
    Load("L.PAR", {Smoke("Flame")}, {}, PART_LIST_LEVEL);
    Load("T.PAR", {Smoke("Spark")}, {}, PART_LIST_LEVEL); // page 2
    const int spark = PartFindType("Spark");
    EXPECT_EQ(PartFindTypeInList("SPARK", 2), spark);
    EXPECT_EQ(PartFindTypeInList("Smoke", 2), PartFindType("Smoke"));
    EXPECT_EQ(PartFindTypeInList("smoke", 2), -1);
    EXPECT_EQ(PartFindTypeInList("Flame", 2), -1); // another Level page
    EXPECT_EQ(PartFindType("sMoKe"), PartFindType("Smoke"));
    EXPECT_EQ(PartFindType(""), -1);
    EXPECT_EQ(PartFindType(nullptr), -1);
}

// Sixteen characters fill the name field of the file completely and leave no room for a terminator
// there. In memory the length must still come out as 16, and a longer search name is compared over
// its first 16 characters only.
TEST_F(Part, SixteenCharacterNamesKeepTheirLastCharacterAndStillMatch) {
    ParTypeDesc t = Smoke("ABCDEFGHIJKLMNOP");
    ParEmitterDesc e;
    e.type = "abcdefghijklmnop";
    Load("L.PAR", {t}, {e}, PART_LIST_LEVEL);
    const int i = PartFindType("ABCDEFGHIJKLMNOP");
    ASSERT_GE(i, 0);
    EXPECT_EQ(std::strlen(PartTypeName(i)), 16u);
    EXPECT_EQ(PartFindType("ABCDEFGHIJKLMNOPQRS"), i); // matched over 16 characters
    EXPECT_EQ(PartGetEmitter(0)->type, i);
    EXPECT_EQ(std::strlen(PartGetEmitter(0)->name), 16u);
}

// The surplus is dropped from the end: T0 to T63 stay and T64 onwards are lost.
TEST_F(Part, AListOfSeventyTypesKeepsSixtyFour) {
    std::vector<ParTypeDesc> types;
    for (int i = 0; i < 70; i++)
        types.push_back(Smoke(("T" + std::to_string(i)).c_str()));
    Load("G.PAR", types, {}, PART_LIST_GENERAL);
    EXPECT_EQ(PartTypeCount(), 64);
    EXPECT_GE(PartFindType("T63"), 0);
    EXPECT_EQ(PartFindType("T64"), -1);
}

// Hand-made older records.
struct Old {
    std::vector<uint8_t> b;
    // Appends the value's bytes as they lie in memory, so the template type sets the field's width
    // in the file.
    template <class T> Old &P(T v) {
        const auto *p = reinterpret_cast<const uint8_t *>(&v);
        b.insert(b.end(), p, p + sizeof v);
        return *this;
    }
    // Writes a fixed field of 16 bytes: short names are padded with zeros, longer ones cut, and
    // one of exactly 16 has no terminator.
    Old &N(const char *s) {
        uint8_t n[16] = {};
        std::memcpy(n, s, std::min<size_t>(16, std::strlen(s)));
        b.insert(b.end(), n, n + 16);
        return *this;
    }
    Old &F(int n, float v = 0.0f) {
        for (int i = 0; i < n; i++)
            P(v);
        return *this;
    }
};

// A version 7 or 10 record: no bounce, random life or tint; int16 rotations
// before 13; version 10 carries the cut-off radius.
Old OldType(int version, const char *name) {
    Old o;
    o.N(name);
    // Eight scene numbers, with -1 for an unused slot, followed by the eight slot names.
    for (int i = 0; i < 8; i++)
        o.P<int8_t>(i == 0 ? 0 : -1);
    o.N("NULL instance");
    for (int i = 1; i < 8; i++)
        o.N("");
    o.P<int8_t>(0);                       // distribution
    o.F(1, 2.0f);                         // base life
    o.F(1, 3.0f).F(1, -5.0f).F(1, 10.0f); // velocity, gravity, rate
    if (version >= 8)
        o.F(1, 0.5f);       // bounce
    o.F(6).F(1, 1.0f).F(3); // rand start, emit, timing
    // Writes 100 to 600: the first three are the base rotation and the last three its variation.
    // The different values let the test catch a shift, as baseRotation[2] must be 300 and
    // rotationVariation[0] must be 400.
    for (int i = 0; i < 6; i++)
        o.P<int16_t>(int16_t(100 * (i + 1)));
    o.P<uint32_t>(0);
    if (version >= 9)
        o.N("").N("").N("").F(1, 30.0f).F(1, 60.0f); // trails, emitter debris, rates
    else
        o.N("").N("").F(1, 30.0f); // trail, emitter debris, rate
    o.N("").N("");                 // die, impact
    for (int i = 0; i < 4; i++)
        o.N("");
    o.P<int32_t>(0); // four controls
    if (version >= 10)
        o.F(1, 7.0f);
    return o;
}

TEST_F(Part, OlderVersionsTakeTheirDefaults) {
    Old f;
    // The header is the version and the type count. This version 7 file ends after its single
    // type, with no emitter count.
    f.P<int32_t>(7).P<int32_t>(1);
    const Old seven = OldType(7, "Seven");
    f.b.insert(f.b.end(), seven.b.begin(), seven.b.end());
    Put("G.PAR", f.b);
    ASSERT_EQ(PartLoadList("host0:G.PAR", PART_LIST_GENERAL, scene_.get()), 0);
    const PartType *t = PartGetType(PartFindType("Seven"));
    ASSERT_NE(t, nullptr);
    // The record has no such field, so 0.75 is a default, as are the cut-off radius of 25, the
    // tint and the second trail rate of 60. The first trail rate of 30 does come from the file.
    EXPECT_FLOAT_EQ(t->bounce, 0.75f);
    EXPECT_FLOAT_EQ(t->randomMaxLife, 0.0f);
    EXPECT_FLOAT_EQ(t->cutOffRadius, 25.0f);
    EXPECT_FLOAT_EQ(t->tint[0], 1.0f);
    EXPECT_EQ(t->baseRotation[2], 300);
    EXPECT_EQ(t->rotationVariation[0], 400);
    EXPECT_FLOAT_EQ(t->trail1Rate, 30.0f);
    EXPECT_FLOAT_EQ(t->trail2Rate, 60.0f);
    // Version 10: 34-byte emitters with no switch fields.
    Old g;
    g.P<int32_t>(10).P<int32_t>(1);
    const Old ten = OldType(10, "Ten");
    g.b.insert(g.b.end(), ten.b.begin(), ten.b.end());
    // The emitter count follows the types. Each emitter is then 12 bytes of position, 16 of name
    // and 6 of rotation, which makes 34. The switch fields must come out as 0.
    g.P<int32_t>(2);
    for (int i = 0; i < 2; i++)
        g.F(3, float(i)).N("Ten").P<int16_t>(1).P<int16_t>(2).P<int16_t>(3);
    Put("L.PAR", g.b);
    ASSERT_EQ(PartLoadList("host0:L.PAR", PART_LIST_LEVEL, scene_.get()), 1);
    const PartType *u = PartGetType(PartFindType("Ten"));
    ASSERT_NE(u, nullptr);
    EXPECT_FLOAT_EQ(u->bounce, 0.5f);
    EXPECT_FLOAT_EQ(u->cutOffRadius, 7.0f);
    ASSERT_EQ(PartEmittersUsed(), 2);
    EXPECT_FLOAT_EQ(PartGetEmitter(1)->position.x, 1.0f);
    EXPECT_EQ(PartGetEmitter(1)->emitRotZ, 3);
    EXPECT_EQ(PartGetEmitter(1)->switchType, 0);
    EXPECT_EQ(PartGetEmitter(1)->switchId, 0);
}

// A list shorter than its counts say is refused whole.
TEST_F(Part, AShortOrBadFileStopsWithConsistentTables) {
    std::vector<uint8_t> full = zotools::WritePar({Smoke("A"), Smoke("B")}, {});
    // Cuts the file 100 bytes into the second type record. The first type is complete, yet it must
    // not be kept either.
    full.resize(8 + 433 + 100);
    Put("G.PAR", full);
    zotest::ConsoleCapture out;
    EXPECT_EQ(PartLoadList("host0:G.PAR", PART_LIST_GENERAL, scene_.get()), -1);
    EXPECT_EQ(PartTypeCount(), 0);
    EXPECT_NE(out.text().find("host0:G.PAR is damaged"), std::string::npos);
    // Emitters beyond the file (a huge count): refused; a switch id off the table: cleared.
    Put("G.PAR", zotools::WritePar({Smoke("A")}, {}));
    ASSERT_EQ(PartLoadList("host0:G.PAR", PART_LIST_GENERAL, scene_.get()), 0);
    ParEmitterDesc e;
    e.type = "A";
    e.switchType = 1;
    e.switchId = 5000;
    // This list has no types of its own. Its emitters bind to "A" from the General list that was
    // just loaded.
    std::vector<uint8_t> level = zotools::WritePar({}, {e, e});
    Put("L.PAR", level);
    EXPECT_EQ(PartLoadList("host0:L.PAR", PART_LIST_LEVEL, scene_.get()), 1);
    EXPECT_EQ(PartEmittersUsed(), 2);
    EXPECT_EQ(PartCountEmitters(), 2);
    EXPECT_EQ(PartGetEmitter(0)->switchId, -1);
    // With no types, the emitter count starts at byte 8, after the version and type count. The low
    // byte comes first, so FF FF FF 7F is 2147483647.
    level[8] = 0xFF;
    level[9] = 0xFF;
    level[10] = 0xFF;
    level[11] = 0x7F;
    Put("L.PAR", level);
    EXPECT_EQ(PartLoadList("host0:L.PAR", PART_LIST_LEVEL, scene_.get()), -1);
    // The two emitters are those of the earlier, good list: a refused file leaves the tables as
    // they were.
    EXPECT_EQ(PartEmittersUsed(), 2);
    // Just a version number: the file ends before the type count. The name tried after it does not
    // exist at all.
    Put("T.PAR", {16, 0, 0, 0});
    EXPECT_EQ(PartLoadList("host0:T.PAR", PART_LIST_LEVEL, scene_.get()), -1);
    EXPECT_EQ(PartLoadList("host0:NONE.PAR", PART_LIST_LEVEL, scene_.get()), -1);
}

// A type whose first slot is empty can't be started, and neither can type -1; both return -1 and
// use no emitter slot.
TEST_F(Part, StartEmitterRefusesUnusedFirstSlotsAndAFullTable) {
    ParTypeDesc none = Smoke("None");
    none.slot[0] = "";
    Load("G.PAR", {Smoke("Smoke"), none}, {}, PART_LIST_GENERAL);
    const ZoVec at = {0, 0, 0};
    EXPECT_EQ(PartStartEmitter(PartFindType("None"), &at, 1), -1);
    EXPECT_EQ(PartStartEmitter(-1, &at, 1), -1);
    EXPECT_EQ(PartEmittersUsed(), 0);
    // Slots are handed out from 0 upwards until the table is full. Freeing slot 7 then makes it
    // the next one given out, and freeing -1 does nothing.
    for (int i = 0; i < PART_MAX_EMITTERS; i++)
        ASSERT_EQ(PartStartEmitter(PartFindType("Smoke"), &at, 0), i);
    EXPECT_EQ(PartStartEmitter(PartFindType("Smoke"), &at, 1), -1);
    PartFreeEmitter(7);
    PartFreeEmitter(-1);
    EXPECT_EQ(PartAllocEmitter(PartFindType("Smoke"), &at), 7);
    // These emitters use a General type and were not loaded from a list, yet unloading page 1
    // removes them all.
    PartUnloadPage(1);
    EXPECT_EQ(PartEmittersUsed(), 0);
    EXPECT_EQ(PartCountEmitters(), 0);
}

// Counts live instances by scanning the whole pool, since dead ones keep their place with the flag
// cleared.
int Alive() {
    int n = 0;
    for (int i = 0; i < PartInstanceCount(); i++)
        n += (PartGetInstance(i)->flags & PARTI_ALIVE) != 0;
    return n;
}

TEST_F(Part, OneCycleEmitsOneOnPhaseThenFreesItself) {
    ParTypeDesc t = Smoke("Puff");
    t.flags |= PARTF_IGNORE_TERRAIN;
    // Long enough that no instance dies during the two seconds run here, so the number alive at
    // the end equals the number emitted.
    t.baseMaxLife = 100.0f;
    Load("G.PAR", {t}, {}, PART_LIST_GENERAL);
    const ZoVec at = {0, 5, 0};
    const int e = PartStartEmitter(PartFindType("Puff"), &at, 1);
    ASSERT_GE(e, 0);
    for (int f = 0; f < 120; f++)
        PartUpdate(1.0f / 60.0f);
    // A type of -1 marks a free slot. The single cycle of 0.5 s on and 0.5 s off is over after one
    // second, half way through the run.
    EXPECT_EQ(PartGetEmitter(e)->type, -1);
    EXPECT_EQ(PartEmittersUsed(), 0);
    EXPECT_EQ(Alive(), 5); // 0.5 s at 10 a second
}

// A loop that moves forward by the length of a phase would not advance when that length is zero.
// The main check is that PartUpdate() returns at all; the ones at the end show that the second
// type still emits.
TEST_F(Part, ZeroLengthPhasesStillEndTheirLoops) {
    ParTypeDesc t = Smoke("Zero");
    t.onTime = t.offTime = t.randomOnTime = 0.0f;
    t.emitsPerSecond = 0.0f;
    ParTypeDesc u = Smoke("Fast");
    u.onTime = u.offTime = 0.0f;
    u.flags = PARTF_IGNORE_TERRAIN;
    Load("G.PAR", {t, u}, {}, PART_LIST_GENERAL);
    const ZoVec at = {0, 0, 0};
    // Moves the clock off zero before the emitters are made, so their phases begin at a later
    // time.
    PartUpdate(3.0f);
    const int a = PartAllocEmitter(PartFindType("Zero"), &at);
    const int b = PartAllocEmitter(PartFindType("Fast"), &at);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    for (int f = 0; f < 30; f++)
        PartUpdate(1.0f / 30.0f);
    EXPECT_GT(PartGetEmitter(b)->onEnd, PartGetEmitter(b)->onStart - 1.0f);
    EXPECT_GT(Alive(), 0);
}

TEST_F(Part, SequentialPicksGoOneTwoZero) {
    ParTypeDesc t = Smoke("Seq");
    t.distribution = 1;
    t.flags |= PARTF_IGNORE_TERRAIN;
    t.baseMaxLife = 100.0f;
    t.onTime = 10.0f;
    for (int i = 0; i < 3; i++) {
        t.scene[i] = 0;
        t.slot[i] = names_[size_t(i)];
    }
    Load("G.PAR", {t}, {}, PART_LIST_GENERAL);
    const ZoVec at = {0, 0, 0};
    ASSERT_GE(PartStartEmitter(PartFindType("Seq"), &at, 0), 0);
    // 0.6 s at ten a second is enough for the five picks read below, and the on phase of 10 s
    // keeps a pause from falling in between.
    for (int f = 0; f < 12; f++)
        PartUpdate(0.05f);
    std::vector<int> picks;
    // Instances are read in pool order, which is their order of emission as long as none has died
    // and been replaced. The pointer difference turns the chosen special into its index.
    for (int i = 0; i < PartInstanceCount() && picks.size() < 5; i++)
        if (PartGetInstance(i)->flags & PARTI_ALIVE)
            picks.push_back(int(PartGetInstance(i)->special.special - specials_.data()));
    ASSERT_EQ(picks.size(), 5u);
    // The sequence starts at 1, not 0, and wraps after the last of the three.
    EXPECT_EQ(picks, (std::vector<int>{1, 2, 0, 1, 2}));
}

// Drops an instance from a height of 2 with no starting speed and follows it for up to 1200
// frames, or 20 seconds. Each peak must be lower than the one before, and once it stops, the flag
// set in the request has to end it and call the end callback exactly once.
TEST_F(Part, InstancesFallBounceAndComeToRest) {
    Floor();
    PartSpawnRequest r = PartRequestTemplate();
    const ZoVec at = {0, 2, 0}, v = {0, 0, 0};
    r.position = &at;
    r.velocity = &v;
    r.flags = PARTF_DIE_WHEN_STOPPED;
    int ended = 0;
    // The end callback is a plain function pointer and can't capture the counter, so it reaches it
    // through this static.
    static int *endedRef;
    endedRef = &ended;
    r.cb.end = [](PartInstance *, int) { ++*endedRef; };
    PartInstance *p = PartSpawnInstance(&r);
    ASSERT_NE(p, nullptr);
    float highest = 2.0f, prevBounceTop = 2.0f;
    int bounces = 0;
    bool rising = false;
    for (int f = 0; f < 1200 && (p->flags & PARTI_ALIVE); f++) {
        const float y0 = p->matrix.m[3][1];
        PartUpdate(1.0f / 60.0f);
        const float y = p->matrix.m[3][1];
        // The instance may have died in this very update, and then its position is no longer worth
        // checking.
        if (!(p->flags & PARTI_ALIVE))
            break;
        EXPECT_GT(y, -0.05f);
        // The first upward movement after a fall counts as one bounce. When the height drops
        // again, the highest point seen while rising is the peak to compare. The release height of
        // 2 is the limit for the first one.
        if (y > y0 && !rising) {
            rising = true;
            bounces++;
        }
        if (y < y0 && rising) {
            rising = false;
            EXPECT_LT(highest, prevBounceTop);
            prevBounceTop = highest;
        }
        highest = rising ? y : highest;
    }
    EXPECT_GE(bounces, 2);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(p->flags & PARTI_ALIVE);
}

TEST_F(Part, SwitchValuesActAsTheyShould) {
    ParTypeDesc t = Smoke("Sw");
    t.flags |= PARTF_IGNORE_TERRAIN;
    ParEmitterDesc e;
    e.type = "Sw";
    e.switchType = 1;
    e.switchId = 3;
    Load("L.PAR", {t}, {e, e}, PART_LIST_LEVEL);
    // Level emitters do nothing until their page is started, so without this the switch would not
    // be read.
    PartStartPage(1);
    uint8_t *sw = DebrisSwitchTable();
    ASSERT_NE(sw, nullptr);
    struct Case {
        int value, state, after;
    };
    // Each case gives the value written, the emitter's state after one update and the value left
    // in the table. 0 turns the emitter off and 1 keeps it on. 2 and 3 both trigger it, but 2
    // leaves a 4 behind and 3 leaves 0. 7 changes neither the state nor the switch.
    for (const Case c :
         {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 2, 4}, Case{3, 2, 0}, Case{7, 1, 7}}) {
        // Both emitters share switch 3, so both are put back to state 1; otherwise the second
        // could alter the switch from a phase left by the previous case.
        PartGetEmitter(0)->state = PartGetEmitter(1)->state = 1;
        sw[3] = uint8_t(c.value);
        PartUpdate(1.0f / 60.0f);
        EXPECT_EQ(PartGetEmitter(0)->state, c.state) << c.value;
        EXPECT_EQ(sw[3], c.after) << c.value;
    }
    // A 4 becomes 0 once an emitter outside its triggered phase reads it.
    sw[3] = 4;
    PartGetEmitter(0)->state = PartGetEmitter(1)->state = 1;
    PartUpdate(1.0f / 60.0f);
    EXPECT_EQ(sw[3], 0);
    sw[3] = 0;
}

TEST_F(Part, ACountMismatchIsReported) {
    Load("G.PAR", {Smoke("Smoke")}, {}, PART_LIST_GENERAL);
    const ZoVec at = {0, 0, 0};
    const int e = PartAllocEmitter(0, &at);
    ASSERT_EQ(e, 0);
    // The trap has to exist before the check runs, as it is what counts the fatal error.
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    // Marks the slot free without PartFreeEmitter(), so the stored count is still 1 while a scan
    // of the table finds none.
    PartGetEmitter(e)->type = -1; // the table changed behind the count
    PartCheckEmitterCount();
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("part_emits_used does not match"), std::string::npos);
    ZoErrorStatus = 0;
}

} // namespace

namespace {

TEST_F(Part, SavingBacksUpTheListFirst) {
    // Each list is given as a folder, a name and an extension, so the files are host0:GEN.PAR and
    // host0:LEV.PAR.
    edSetDataPaths("host0:", "GEN", "PAR", "host0:", "LEV", "PAR");
    Load("G.PAR", {Smoke("Smoke")}, {}, PART_LIST_GENERAL);
    EXPECT_STREQ(PartSaveGeneral(), "Saved OK - Backup Failed"); // no file yet
    EXPECT_STREQ(PartSaveGeneral(), "Saved OK");
    // GEN.PAR exists by now and can be backed up, but the level list has not been saved before, so
    // only its backup is reported.
    EXPECT_STREQ(PartSaveAll(), "Saved OK - Level Backup Failed");
    EXPECT_STREQ(PartSaveAll(), "Saved OK");
    PartSetNoBackup(1);
    // With no file to back up, this save would report a failed backup if backups were still on.
    std::remove(HostPath("LEV.PAR").c_str());
    EXPECT_STREQ(PartSaveLevel(), "Saved OK");
    EXPECT_STREQ(PartLoadAll(), "Loaded OK");
    EXPECT_GE(PartFindType("Smoke"), 0);
    // TearDown() does not know these names, so they are removed here.
    for (const char *n : {"GEN.PAR", "GEN.PAR.BAK", "LEV.PAR", "LEV.PAR.BAK"})
        std::remove(HostPath(n).c_str());
}

} // namespace
