/*
 * Writes light set and burnout files with the zotools writers, loads them back and checks what the
 * engine then holds; other tests fill an RtlLightSet by hand or work on the pool of dynamic
 * lights. Loaded blocks are cut from one memory pool, where top_ moves up past each block and end_
 * is the limit. Versions 2 to 4 are brought up to date by the loader, while damaged or over-long
 * files come out as empty sets. User id names and dynamic lights outlive a call, so the framework
 * is reset around each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/rtl/rtl.h"
#include "rtlfile.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// The loader's buffer marks are 32-bit, so an address is cut to its low 32 bits here.
uint32_t Addr(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

class Rtl : public testing::Test {
  protected:
    void SetUp() override {
        fwtest::ResetFramework();
        // A light set is 20356 bytes and is placed on a multiple of 64, so the pool has room for
        // three; no test here loads more than two.
        pool_.assign(64 * 1024, 0);
        top_ = Addr(pool_.data());
        end_ = top_ + uint32_t(pool_.size());
    }
    // The file is removed because the next test uses the same name and could read it.
    void TearDown() override {
        std::remove((zotest::HostRoot() + "/" + name_).c_str());
        fwtest::ResetFramework();
    }
    void Write(const std::vector<uint8_t> &bytes) {
        zotest::WriteHostFile(name_, std::string(bytes.begin(), bytes.end()));
    }
    std::string Path() const { return "host0:" + name_; }
    std::vector<uint8_t> pool_;
    uint32_t top_ = 0, end_ = 0;
    std::string name_ = "rtltest.bin";
};

// A version-2 set: 64 lights, the rest empty, one sphere of radius 10 at the
// origin keeping its fog settings, the flags in memory order, every
// multiplier at least 1.0.
TEST_F(Rtl, AVersionTwoSetComesUpToDate) {
    std::vector<zotools::RtlFileLight> lights(64);
    lights[0].flags = RTL_FLAG_SHADOW | RTL_FLAG_SPECULAR;
    lights[0].multiplier = 0.5f;
    lights[63].next = 3;
    zotools::RtlFileFog fog;
    fog.start = 5;
    fog.end = 50;
    // Radius 99 and centre 7 are there to be thrown away; the end of 50 has to survive.
    fog.radius = 99;
    fog.centre[0] = 7;
    Write(zotools::RtlLightSetFile(2, lights, {fog, fog}));
    RtlLightSet *set = rtlLoadLightSet(Path().c_str(), &top_, end_);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Addr(set) % 64, 0u);
    // The next free address is the exact end of the block; rounding up to 64 is left to the next
    // load.
    EXPECT_EQ(top_, Addr(set) + sizeof(RtlLightSet));
    EXPECT_EQ(set->version, 5u);
    EXPECT_EQ(set->lights[0].flags, RTL_FLAG_SHADOW | RTL_FLAG_SPECULAR);
    EXPECT_EQ(set->lights[0].multiplier, 1.0f);
    EXPECT_EQ(set->lights[63].type, RTL_POINT);
    EXPECT_EQ(set->lights[63].next, -1); // no alternates before version 5
    EXPECT_EQ(set->lights[64].type, RTL_INVALID);
    EXPECT_EQ(set->fog[0].type, 1u);
    EXPECT_EQ(set->fog[0].radius, 10.0f);
    EXPECT_EQ(set->fog[0].centre[0], 0.0f);
    EXPECT_EQ(set->fog[0].end, 50.0f);
    EXPECT_EQ(set->fog[1].type, 0u);
    EXPECT_NE(set->lights[0].uniqueId, set->lights[1].uniqueId);
    // A light holds the 32-bit address of the array it lies in, which depends on where the block
    // was placed.
    EXPECT_EQ(set->lights[5].array, Addr(set->lights));
}

TEST_F(Rtl, AMissingFileGivesAnEmptySetAndAVersionOneFileIsFatal) {
    // For a missing file the caller still gets a usable, empty set, while version 1 stops and
    // returns null.
    RtlLightSet *set = rtlLoadLightSet("host0:nothing.rtl", &top_, end_);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->lights[0].type, RTL_INVALID);
    Write(zotools::RtlLightSetFile(1, {}, {}));
    zotest::FatalTrap trap;
    zotest::ConsoleCapture capture;
    EXPECT_EQ(rtlLoadLightSet(Path().c_str(), &top_, end_), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(capture.text().find("Out of date light set V1"), std::string::npos);
}

TEST_F(Rtl, TheDynamicPoolHandsOutItsLightsAndTakesThemBack) {
    ASSERT_EQ(rtlInitDynamicLights(&top_, end_, 2), 2);
    const int a = rtlAllocDynamicLight(), b = rtlAllocDynamicLight();
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(rtlAllocDynamicLight(), -1);
    EXPECT_EQ(rtlGetDynamicLight(a)->type, RTL_POINT);
    EXPECT_EQ(rtlGetDynamicLight(a)->falloff, 2.0f);
    EXPECT_EQ(rtlFreeDynamicLight(a), 1);
    EXPECT_EQ(rtlFreeDynamicLight(a), 0);
    // The result is the size of the pool, not the count still in use: a was already free.
    EXPECT_EQ(rtlClearDynamicLights(), 2);
    EXPECT_EQ(rtlGetDynamicLight(b), nullptr);
    zotest::FatalTrap trap;
    zotest::ConsoleCapture capture;
    // 64 bytes of room against 8 records of 140 bytes each.
    EXPECT_EQ(rtlInitDynamicLights(&top_, top_ + 64, 8), 0);
    EXPECT_NE(capture.text().find("Buffer not big enough for 8 dynamic lights"), std::string::npos);
}

// A flicker light without a low time never shows its low colour.
TEST_F(Rtl, AFlickerWithoutLowTimeStaysHigh) {
    RtlLightSet set{};
    RtlLight &l = set.lights[0];
    l.type = RTL_POINT_FLICKER;
    // 0 would be a link to light 0, so an unlinked light needs -1 in a set built by hand.
    l.prev = l.next = -1;
    l.colour[0] = 1.0f;
    l.low[0] = 0.25f;
    l.highTime = 0.05f;
    // 20 steps of 0.02 pass the high time of 0.05 several times over, so a low phase would have
    // shown.
    for (int i = 0; i < 20; i++) {
        rtlUpdateLights(&set, 0.02f);
        EXPECT_EQ(l.current[0], 1.0f) << i;
    }
}

TEST_F(Rtl, ABurnsetReadsItsZonesAndRates) {
    const float defaults[3] = {0.1f, 0.2f, 0.3f}, rates[6] = {2, 3, 0.4f, 1.5f, 1.8f, 0.1f};
    zotools::BurnFileZone z;
    z.intensity = 0.9f;
    Write(zotools::BurnFile(2, defaults, rates, {z, z}));
    Burnset *b = rtlLoadBurnouts(Path().c_str(), &top_, end_);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->loaded, 1u);
    EXPECT_EQ(b->zonesUsed, 2);
    EXPECT_EQ(b->zones[1].intensity, 0.9f);
    EXPECT_FLOAT_EQ(b->overshootAmount, 0.5f); // version 2 stores it plus 1.0
    EXPECT_EQ(b->defaults[2], 0.3f);
    EXPECT_EQ(b->snap, 1u);
    // Version 5 is not accepted: the block comes back unloaded with a default rate of 1.0, which
    // is none of the rates written. A missing file also gives an unloaded block, not null.
    Write(zotools::BurnFile(5, defaults, rates, {}));
    Burnset *newer = rtlLoadBurnouts(Path().c_str(), &top_, end_);
    EXPECT_EQ(newer->loaded, 0u);
    EXPECT_EQ(newer->normalRate, 1.0f);
    EXPECT_EQ(rtlLoadBurnouts("host0:none.bur", &top_, end_)->loaded, 0u);
}

// Every field of the writer lands where the engine reads it.
TEST_F(Rtl, TheWriterCarriesEveryFieldOfALightAndAZone) {
    zotools::RtlFileLight l;
    // Distinct values let a field that lands in its neighbour's place show up. The file is version
    // 5, so no conversion touches them, and the multiplier of 19 is above the least value of 1.0.
    l.position[2] = 1, l.direction[0] = 2, l.current[1] = 3, l.colour[2] = 4, l.low[0] = 5;
    l.radius = 6, l.falloff = 7, l.highTime = 8, l.randomHighTime = 9, l.lowTime = 10;
    l.randomLowTime = 11, l.timer = 12, l.type = RTL_VYK_FLICKER, l.flags = RTL_FLAG_SPECULAR;
    l.pitch = -13, l.yaw = 14, l.associate = 0x15, l.exclude = 0x1600, l.blendLength = 17;
    l.userId = 3, l.multiplier = 19, l.pulseStep = 20, l.pulseBlend = 0.25f, l.group = 22;
    zotools::RtlFileFog f;
    f.start = 1, f.end = 2, f.colour = 0x80112233u, f.blur = 64, f.haze = 0x40445566u;
    f.type = 2, f.radius = 3, f.centre[1] = 4, f.density = 1.5f;
    Write(zotools::RtlLightSetFile(5, {l}, {f}));
    const RtlLightSet *set = rtlLoadLightSet(Path().c_str(), &top_, end_);
    ASSERT_NE(set, nullptr);
    const RtlLight &r = set->lights[0];
    EXPECT_EQ(r.position[2], 1.0f);
    EXPECT_EQ(r.direction[0], 2.0f);
    EXPECT_EQ(r.current[1], 3.0f);
    EXPECT_EQ(r.colour[2], 4.0f);
    EXPECT_EQ(r.low[0], 5.0f);
    EXPECT_EQ(r.radius, 6.0f);
    EXPECT_EQ(r.falloff, 7.0f);
    EXPECT_EQ(r.highTime + r.randomHighTime + r.lowTime + r.randomLowTime, 38.0f);
    EXPECT_EQ(r.timer, 12.0f);
    EXPECT_EQ(r.type, RTL_VYK_FLICKER);
    EXPECT_EQ(r.flags, RTL_FLAG_SPECULAR);
    EXPECT_EQ(r.pitch, -13);
    EXPECT_EQ(r.yaw, 14);
    EXPECT_EQ(r.associate, 0x15);
    EXPECT_EQ(r.exclude, 0x1600);
    EXPECT_EQ(r.blendLength, 17.0f);
    EXPECT_EQ(r.userId, 3);
    EXPECT_EQ(r.multiplier, 19.0f);
    EXPECT_EQ(r.pulseStep, 20.0f);
    EXPECT_EQ(r.pulseBlend, 0.25f);
    EXPECT_EQ(r.group, 22);
    const RtlFogZone &z = set->fog[0];
    EXPECT_EQ(z.start + z.end, 3.0f);
    EXPECT_EQ(z.colour, 0x80112233u);
    EXPECT_EQ(z.blur, 64);
    EXPECT_EQ(z.haze, 0x40445566u);
    EXPECT_EQ(z.type, 2u);
    EXPECT_EQ(z.radius, 3.0f);
    EXPECT_EQ(z.centre[1], 4.0f);
    EXPECT_EQ(z.density, 1.5f);
}

// Version 3 keeps its zones (moved to their current place) and empties the
// second half of the lights by type alone; version 4 loses its alternates.
TEST_F(Rtl, VersionsThreeAndFourComeUpToDate) {
    std::vector<zotools::RtlFileLight> lights(64);
    lights[10].next = 11;
    lights[10].modifier = 0;
    zotools::RtlFileFog fog;
    fog.radius = 4;
    fog.centre[0] = 3;
    fog.end = 20;
    Write(zotools::RtlLightSetFile(3, lights, {fog, fog, fog}));
    RtlLightSet *set = rtlLoadLightSet(Path().c_str(), &top_, end_);
    ASSERT_NE(set, nullptr);
    // 4 bytes of version and 128 lights of 140 bytes: 4 + 17920 = 17924.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(&set->fog[0]) - reinterpret_cast<uint8_t *>(set), 17924);
    EXPECT_EQ(set->fog[2].radius, 4.0f);
    EXPECT_EQ(set->fog[2].centre[0], 3.0f);
    EXPECT_EQ(set->fog[2].end, 20.0f);
    EXPECT_EQ(set->fog[3].type, 0u);
    EXPECT_EQ(set->lights[63].type, RTL_POINT);
    EXPECT_EQ(set->lights[64].type, RTL_INVALID);
    EXPECT_EQ(set->lights[10].next, -1);
    // Version 4 has the full 128 lights. Light 10 still links to 11 from above and the link back
    // is added below, so both directions have to be cleared.
    lights.resize(128);
    lights[10].modifier = 0;
    lights[11].prev = 10;
    Write(zotools::RtlLightSetFile(4, lights, {}));
    set = rtlLoadLightSet(Path().c_str(), &top_, end_);
    for (const RtlLight &l : set->lights)
        ASSERT_TRUE(l.next == -1 && l.prev == -1 && l.modifier == 0);
    EXPECT_EQ(set->lights[127].type, RTL_POINT);
}

// The block and no more: a longer file is refused with a warning, and a
// buffer without room for the block is an error that takes nothing.
TEST_F(Rtl, TheLoaderTakesTheBlockAndNoMore) {
    std::vector<uint8_t> bytes = zotools::RtlLightSetFile(5, {zotools::RtlFileLight{}}, {});
    bytes.push_back(0);
    Write(bytes);
    zotest::FatalTrap trap;
    zotest::ConsoleCapture capture;
    RtlLightSet *set = rtlLoadLightSet(Path().c_str(), &top_, end_);
    ASSERT_NE(set, nullptr);
    // The light in the file is valid, so an empty one here shows that the content was refused.
    EXPECT_EQ(set->lights[0].type, RTL_INVALID);
    // The block is 20356 bytes and the file one byte longer.
    EXPECT_NE(capture.text().find("20357 bytes"), std::string::npos);
    const uint32_t top = top_;
    // One byte too few even if no alignment were needed. top_ has to stay, so that the caller can
    // go on using the buffer. The trap counts this call alone; the long file gave just a warning.
    EXPECT_EQ(rtlLoadLightSet(Path().c_str(), &top_, top_ + sizeof(RtlLightSet) - 1), nullptr);
    EXPECT_EQ(top_, top);
    EXPECT_EQ(trap.count(), 1);
}

// Links from the file: out of range, or closing a loop, are cut; an unknown
// modifier becomes the default; the animation then stays in the table.
TEST_F(Rtl, BadAlternateLinksAreCutAtLoad) {
    std::vector<zotools::RtlFileLight> lights(6);
    lights[0].next = 1; // 0 -> 1 -> 2 -> 1: the link back is cut
    lights[1].prev = 0;
    lights[1].next = 2;
    lights[2].prev = 1;
    lights[2].next = 1;
    lights[3].next = -100;
    lights[4].prev = -7;
    lights[5].modifier = 9;
    Write(zotools::RtlLightSetFile(5, lights, {}));
    zotest::ConsoleCapture capture;
    RtlLightSet *set = rtlLoadLightSet(Path().c_str(), &top_, end_);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->lights[0].next, 1);
    EXPECT_EQ(set->lights[1].next, 2);
    EXPECT_EQ(set->lights[2].next, -1);
    EXPECT_EQ(set->lights[3].next, -1);
    EXPECT_EQ(set->lights[4].prev, -1);
    EXPECT_EQ(set->lights[5].modifier, 0);
    // The count of 4 matches the cut links of lights 2, 3 and 4 and the reset modifier of light 5.
    EXPECT_NE(capture.text().find("4 bad alternate links cut"), std::string::npos);
    // Following the links would never end with the loop left in, and -100 would lead outside the
    // table.
    rtlUpdateLights(set, 0.1f);
    EXPECT_FLOAT_EQ(set->lights[0].colour[0], 2.0f); // the two settings, weight 1.0 each
}

// Saved in file order and read back the same, with new unique ids; the
// multiplier is saved as it stands and raised at the load.
TEST_F(Rtl, ASavedSetLoadsBackTheSame) {
    std::vector<zotools::RtlFileLight> lights(3);
    lights[0].flags = RTL_FLAG_OFF | RTL_FLAG_SHADOW;
    lights[0].next = 1;
    lights[1].prev = 0;
    lights[2].type = RTL_CAMDIR;
    zotools::RtlFileFog fog;
    fog.radius = 8;
    Write(zotools::RtlLightSetFile(5, lights, {fog}));
    RtlLightSet *set = rtlLoadLightSet(Path().c_str(), &top_, end_);
    ASSERT_NE(set, nullptr);
    // Set after the load, because the load itself would raise it to 1.0.
    set->lights[2].multiplier = 0.5f;
    const uint16_t oldId = set->lights[0].uniqueId;
    ASSERT_EQ(rtlSaveLightSet(Path().c_str(), set), 1);
    EXPECT_EQ(set->lights[0].flags, RTL_FLAG_OFF | RTL_FLAG_SHADOW); // back in memory order
    const std::string file = zotest::ReadHostFile(name_);
    ASSERT_EQ(file.size(), sizeof(RtlLightSet));
    // Byte 89 of the first light, after the 4-byte version. In memory the two flags make 0x03;
    // mirrored, they are 0xC0.
    EXPECT_EQ(uint8_t(file[4 + 89]), 0xC0); // bits reversed in the file
    float saved;
    // Light 2 starts at 4 + 2 * 140 = 284 and its multiplier is 108 bytes in, at 392. It is copied
    // out because bytes in a string need not be aligned for a float.
    std::memcpy(&saved, file.data() + 4 + 2 * 140 + 108, 4);
    EXPECT_EQ(saved, 0.5f);
    RtlLightSet *again = rtlLoadLightSet(Path().c_str(), &top_, end_);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->lights[0].flags, RTL_FLAG_OFF | RTL_FLAG_SHADOW);
    EXPECT_EQ(again->lights[0].next, 1);
    EXPECT_EQ(again->lights[1].prev, 0);
    EXPECT_EQ(again->lights[2].type, RTL_CAMDIR);
    EXPECT_EQ(again->lights[2].multiplier, 1.0f);
    EXPECT_EQ(again->fog[0].radius, 8.0f);
    EXPECT_NE(again->lights[0].uniqueId, oldId);
    // A file that cannot be written is a failure, and the block stays in memory order.
    EXPECT_EQ(rtlSaveLightSet("host0:no/such/folder/x.rtl", again), 0);
    EXPECT_EQ(again->lights[0].flags, RTL_FLAG_OFF | RTL_FLAG_SHADOW);
}

struct ZoneCase {
    float point[3];
    int zone; // -1: none
};

TEST_F(Rtl, TheSmallestZoneHoldingThePointWins) {
    RtlLightSet set{};
    auto zone = [&](int i, uint32_t type, float radius, float x) {
        set.fog[i].type = type;
        set.fog[i].radius = radius;
        set.fog[i].centre[0] = x;
    };
    zone(0, 0, 100, 0); // free: never holds a point
    zone(1, 1, 10, 0);
    zone(2, 2, 3, 0); // any other type is a sphere
    zone(3, 1, 3, 1); // the same radius as 2, a later record
    zone(4, 1, 2, 50);
    // Zones 1, 2 and 3 hold the origin; 2 and 3 tie at radius 3 and the earlier wins. At x 3.5
    // zone 2 is left behind, but zone 3 reaches from -2 to 4. At x 10 and 52 the distance equals
    // the radius, which counts as outside.
    const ZoneCase cases[] = {
        {{0, 0, 0}, 2},   {{9, 0, 0}, 1},  {{10, 0, 0}, -1},  {{3.5f, 0, 0}, 3},
        {{52, 0, 0}, -1}, {{51, 0, 0}, 4}, {{0, 0, 9.9f}, 1},
    };
    for (const ZoneCase &c : cases) {
        const RtlFogZone *z = rtlGetFogZone(&set, c.point);
        EXPECT_EQ(z ? int(z - set.fog) : -1, c.zone) << c.point[0] << " " << c.point[2];
    }
    EXPECT_EQ(rtlGetFogZone(nullptr, cases[0].point), nullptr);
}

TEST_F(Rtl, UserIdNamesAreSixteen) {
    EXPECT_STREQ(rtlGetUserIdName(0), "ID 0");
    EXPECT_STREQ(rtlGetUserIdName(15), "ID 15");
    rtlSetUserIdName(3, "Gate");
    // 16 and -1 are outside the table: setting them is ignored, and asking for 16 gives null. The
    // reset further down brings back the default names.
    rtlSetUserIdName(16, "Nothing");
    rtlSetUserIdName(-1, "Nothing");
    EXPECT_STREQ(rtlGetUserIdName(3), "Gate");
    EXPECT_EQ(rtlGetUserIdName(16), nullptr);
    fwtest::ResetFramework();
    EXPECT_STREQ(rtlGetUserIdName(3), "ID 3");
}

// A pool light of the stated defaults; spawning copies a set light by user
// id; every setter refuses a missing pool, a bad or free index.
TEST_F(Rtl, PoolLightsSpawnAndTakeTheirSettings) {
    RtlLightSet set{};
    set.lights[0].type = RTL_POINT;
    set.lights[1].type = RTL_POINT_FLICKER;
    set.lights[1].userId = 5;
    set.lights[1].colour[1] = 0.75f;
    const float at[3] = {1, 2, 3}, red[3] = {1, 0, 0};
    // Spawning reports failure as -1, since 0 is a valid index; the setters report it as 0.
    EXPECT_EQ(rtlSpawnDynamicLight(&set, 5), -1); // no pool yet
    EXPECT_EQ(rtlSetDynamicLightPos(0, at), 0);
    ASSERT_EQ(rtlInitDynamicLights(&top_, end_, 8), 8);
    const int a = rtlAllocDynamicLight();
    // l points at the pool's own record, so the checks further down see what the setters wrote.
    const RtlLight *l = rtlGetDynamicLight(a);
    EXPECT_EQ(l->radius, 1.0f);
    EXPECT_EQ(l->falloff, 2.0f);
    EXPECT_EQ(l->highTime + l->randomHighTime + l->lowTime + l->randomLowTime, 0.4f);
    EXPECT_EQ(l->low[2], 0.5f);
    EXPECT_EQ(l->direction[2], 1.0f);
    EXPECT_EQ(rtlSpawnDynamicLight(&set, 9), -1); // no light of that id
    EXPECT_EQ(rtlSpawnDynamicLight(nullptr, 5), -1);
    const int b = rtlSpawnDynamicLight(&set, 5);
    ASSERT_GE(b, 0);
    EXPECT_EQ(rtlGetDynamicLight(b)->type, RTL_POINT_FLICKER);
    EXPECT_EQ(rtlGetDynamicLight(b)->colour[1], 0.75f);
    EXPECT_EQ(rtlSetDynamicLightType(a, RTL_VYK_FLICKER), 1);
    // Types 9 and 0 are refused and change nothing; the type checked below is still the one set
    // before.
    EXPECT_EQ(rtlSetDynamicLightType(a, 9), 0);
    EXPECT_EQ(rtlSetDynamicLightType(a, 0), 0);
    EXPECT_EQ(rtlSetDynamicLightPos(a, at), 1);
    EXPECT_EQ(rtlSetDynamicLightPos(a, nullptr), 0);
    EXPECT_EQ(rtlSetDynamicLightRadius(a, 4, 3), 1);
    // A null colour leaves that colour alone: colour[1] stays 1.0 while low becomes red. With both
    // null the call fails.
    EXPECT_EQ(rtlSetDynamicLightColour(a, nullptr, red), 1);
    EXPECT_EQ(rtlSetDynamicLightColour(a, nullptr, nullptr), 0);
    EXPECT_EQ(rtlSetDynamicLightDir(a, red), 1);
    EXPECT_EQ(l->type, RTL_VYK_FLICKER);
    EXPECT_EQ(l->position[1], 2.0f);
    EXPECT_EQ(l->falloff, 4.0f); // never below the radius
    EXPECT_EQ(l->low[1], 0.0f);
    EXPECT_EQ(l->colour[1], 1.0f);
    EXPECT_EQ(l->direction[0], 1.0f);
    // The result tells whether the light was on before the call: on at first, then off twice. The
    // last call turns it on and still gives 0.
    EXPECT_EQ(rtlEnableDynamicLight(a, 0), 1);
    EXPECT_EQ(rtlEnableDynamicLight(a, 0), 0);
    EXPECT_EQ(rtlEnableDynamicLight(a, 1), 0);
    EXPECT_EQ(l->flags & RTL_FLAG_OFF, 0);
    // -1 and 8 are outside the pool of eight; 7 is inside, but just two lights have been handed
    // out.
    for (int bad : {-1, 8, 7}) { // 7 is free
        EXPECT_EQ(rtlSetDynamicLightType(bad, RTL_POINT), 0);
        EXPECT_EQ(rtlSetDynamicLightRadius(bad, 1, 2), 0);
        EXPECT_EQ(rtlSetDynamicLightDir(bad, red), 0);
        EXPECT_EQ(rtlEnableDynamicLight(bad, 1), 0);
    }
    // Takes the rest of the pool, so that once b is freed its place is the only one a spawn can
    // get.
    while (rtlAllocDynamicLight() >= 0) {
    }
    EXPECT_EQ(rtlSpawnDynamicLight(&set, 5), -1); // full
    EXPECT_EQ(rtlFreeDynamicLight(b), 1);
    EXPECT_EQ(rtlFreeDynamicLight(b), 0);
    EXPECT_EQ(rtlSpawnDynamicLight(&set, 5), b);
}

TEST_F(Rtl, BlendAndPulsePhasesOfLengthZero) {
    RtlLightSet set{};
    RtlLight &blend = set.lights[0];
    blend.type = RTL_POINT_BLEND;
    blend.prev = blend.next = -1;
    blend.colour[0] = 1.0f;
    blend.lowTime = 0.5f;
    RtlLight &pulse = set.lights[1];
    pulse.type = RTL_VYK_FLICKER;
    pulse.prev = pulse.next = -1;
    // For this type highTime gives the size of the step, not a time, and the duration is left at
    // 0.
    pulse.highTime = 1.0f; // step
    rtlUpdateLights(&set, 0.02f);
    EXPECT_EQ(blend.current[0], 1.0f);   // a rising phase of length 0 shows the colour
    // The sign tells the phases apart: a negative length is the falling phase, here with the
    // lowTime of 0.5.
    EXPECT_EQ(blend.blendLength, -0.5f); // and ends at the first update
    float last = pulse.pulseStep;
    EXPECT_EQ(last, -1.0f);
    for (int i = 0; i < 4; i++) {
        rtlUpdateLights(&set, 0.02f);
        EXPECT_EQ(pulse.pulseStep, -last) << i; // duration 0: a new sign every update
        last = pulse.pulseStep;
    }
}

TEST_F(Rtl, TheSampleSetLoadsClean) {
    Write(zotools::RtlSampleLightSetFile());
    // In place before the load, so that a warning printed by it is caught.
    zotest::ConsoleCapture capture;
    const RtlLightSet *set = rtlLoadLightSet(Path().c_str(), &top_, end_);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(capture.text().find("ZoWarning"), std::string::npos);
    EXPECT_EQ(set->lights[2].type, RTL_POINT_FLICKER);
    EXPECT_EQ(set->lights[4].type, RTL_INVALID);
    const float start[3] = {0, 1, -5};
    EXPECT_EQ(rtlGetFogZone(set, start), &set->fog[0]);
}

} // namespace

namespace {

// A set that ends before its version's block is refused whole: it loads
// empty, with a report, rather than half filled.
TEST_F(Rtl, ASetCutShortIsRefusedWhole) {
    std::vector<zotools::RtlFileLight> lights(3);
    // Light 2 lies well before the missing tail, so a loader that kept what it had read would show
    // 3.0 instead of 1.0.
    lights[2].multiplier = 3.0f;
    // A version 3 file is converted after reading and a version 5 file is not, so both ways in are
    // tried.
    for (uint32_t version : {3u, 5u}) {
        SCOPED_TRACE(version);
        std::vector<uint8_t> file = zotools::RtlLightSetFile(version, lights, {});
        // The erase below takes 100 bytes from the end, so the file must be longer than that.
        ASSERT_GT(file.size(), 100u);
        file.erase(file.end() - 100, file.end());
        Write(file);
        zotest::ConsoleCapture capture;
        RtlLightSet *set = rtlLoadLightSet(Path().c_str(), &top_, end_);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->lights[0].type, RTL_INVALID);
        EXPECT_EQ(set->lights[2].multiplier, 1.0f);
        EXPECT_NE(capture.text().find(Path() + " is damaged"), std::string::npos);
    }
}

} // namespace
