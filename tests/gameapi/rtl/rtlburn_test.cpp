// Burnouts: the ".bur" reader's checks, the writer's round trip, the zone
// target and the transition rules of the per-view update.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/rtl/rtl.h"
#include "rtlfile.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// The arena calls take 32-bit addresses, so a pointer survives this cast only if it lies below 4
// GB.
uint32_t Addr(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

// Index 1 is the intensity, so 0.25 is what the tests expect wherever no zone applies.
const float kDefaults[3] = {0.1f, 0.25f, 0.3f};
// In order: normal rate, overshoot rate, cut-in, overshoot amount and cap come first. The steps
// used below are binary fractions such as 0.0625, which lets the tests compare with EXPECT_EQ.
const float kRates[6] = {1.0f, 4.0f, 0.25f, 0.5f, 1.9f, 0.0f};

// The pool serves as the arena for loads. top_ is set only in SetUp, so whatever each load takes
// stays taken for the rest of the test, and the sets of all its loads must fit in 16 KB.
class Burnouts : public testing::Test {
  protected:
    void SetUp() override {
        fwtest::ResetFramework();
        pool_.assign(16 * 1024, 0);
        top_ = Addr(pool_.data());
        end_ = top_ + uint32_t(pool_.size());
    }
    // The reset runs while pool_ still exists. That order matters because the library holds on to
    // a current set, as rtlAddBurnZone shows by taking none.
    void TearDown() override {
        std::remove((zotest::HostRoot() + "/" + name_).c_str());
        fwtest::ResetFramework();
    }
    void Write(const std::vector<uint8_t> &bytes) {
        zotest::WriteHostFile(name_, std::string(bytes.begin(), bytes.end()));
    }
    std::string Path() const { return "host0:" + name_; }
    // A refused file still gives a set, with loaded at 0, which is why the refusal tests read
    // through the pointer.
    Burnset *Load() { return rtlLoadBurnouts(Path().c_str(), &top_, end_); }
    // A set of zones at the given centres, loaded and snapped at the origin.
    Burnset *Zones(const std::vector<zotools::BurnFileZone> &zones) {
        Write(zotools::BurnFile(4, kDefaults, kRates, zones));
        return Load();
    }
    std::vector<uint8_t> pool_;
    uint32_t top_ = 0, end_ = 0;
    std::string name_ = "burntest.bur";
};

// Only x varies, so every distance is a plain difference in x. The fixed threshold and flare
// differ from kDefaults, so a result shows whether it came from the zone or from the defaults.
zotools::BurnFileZone Zone(float x, float intensity, float radius, float falloff) {
    zotools::BurnFileZone z;
    z.position[0] = x;
    z.threshold = 0.5f;
    z.intensity = intensity;
    z.flare = 0.75f;
    z.radius = radius;
    z.falloff = falloff;
    return z;
}

// The outputs start at -1, a value no test expects, so an output that was never written can't pass
// for a real 0.
struct Out {
    float t = -1, i = -1, f = -1;
};
// A dt of 0 is enough for the first update after a load, which snaps. Later updates move by rate x
// dt and need a real step.
Out Update(Burnset *b, float x, float dt = 0.0f) {
    Out o;
    const float at[3] = {x, 0, 0};
    rtlBurnoutUpdate(b, &o.t, &o.i, &o.f, at, dt);
    return o;
}

TEST_F(Burnouts, AVersionFourFileLoadsAndItsFirstUpdateSnaps) {
    Burnset *b = Zones({Zone(10, 1.5f, 2, 1)});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->loaded, 1u);
    EXPECT_EQ(b->zonesUsed, 1);
    EXPECT_EQ(b->overshootCutin, 0.25f);
    // Even the overshoot rate would move the intensity by just 4 x 0.01 = 0.04 here, so reaching
    // 1.5 proves the snap.
    const Out o = Update(b, 10, 0.01f);
    EXPECT_EQ(o.i, 1.5f); // straight to the target, no transition
    EXPECT_EQ(o.t, 0.5f);
    EXPECT_EQ(b->snap, 0u);
}

TEST_F(Burnouts, TheZoneEdgesAndTheNearestCentre) {
    // For the ring, d = 2.5 lies (2.5 - 2) / 1 = 0.5 of the way out, giving 0.5 x 1.5 + 0.5 x 0.25
    // = 0.875.
    struct Case {
        float x, intensity;
    } cases[] = {
        {10 + 2 + 1, 0.25f}, // d = Radius + Falloff: outside
        {10 + 2, 1.5f},      // d = Radius: the zone's values exactly
        {10 + 2.5f, 0.875f}, // half way across the ring
    };
    for (const Case &c : cases) {
        // A fresh load per case, because only the first update of a set shows its target directly.
        Burnset *b = Zones({Zone(10, 1.5f, 2, 1)});
        EXPECT_EQ(Update(b, c.x).i, c.intensity) << c.x;
    }
    // Inside the wide zone's radius, but nearer the narrow one's centre.
    Burnset *b = Zones({Zone(0, 1.0f, 10, 0), Zone(4, 2.0f, 0.5f, 3)});
    // The narrow zone is 1 away and the wide one 3. The narrow zone's ring gives (1 - 0.5) / 3 =
    // 1/6 of the defaults, about 1.708 in all; the wide zone would give 1.0.
    EXPECT_EQ(Update(b, 3).i, 2.0f * (1 - 0.5f / 3) + 0.25f * (0.5f / 3));
    // Fall-off 0 switches at the radius.
    b = Zones({Zone(0, 1.0f, 2, 0)});
    EXPECT_EQ(Update(b, 1.999f).i, 1.0f);
    b = Zones({Zone(0, 1.0f, 2, 0)});
    // At d = 2 both edge rules match, since Radius + Falloff equals Radius, and the outside rule
    // wins.
    EXPECT_EQ(Update(b, 2).i, 0.25f);
}

TEST_F(Burnouts, AJumpOfCutinOvershootsAndSettles) {
    Burnset *b = Zones({Zone(0, 0.5f, 1, 0)});
    Update(b, 100); // snap to the defaults (0.25)
    // The same set is kept, since the transition starts from the 0.25 left by the update before.
    Out o = Update(b, 0, 0.0625f);
    EXPECT_EQ(b->overshootUp, 1u); // 0.25 + 0.25 <= 0.5
    EXPECT_EQ(o.i, 0.5f);          // the overshoot rate: 4 x 0.0625
    // The goal is 0.5 + 0.5 = 1.0, below the 1.9 cap, so two more steps of 0.25 reach it. The
    // count keeps a transition that never ends from hanging the test.
    for (int n = 0; n < 8 && b->overshootUp; n++)
        o = Update(b, 0, 0.0625f);
    EXPECT_EQ(o.i, 1.0f); // target + amount
    EXPECT_EQ(b->settling, 1u);
    for (int n = 0; n < 20 && b->settling; n++)
        o = Update(b, 0, 0.0625f);
    EXPECT_EQ(o.i, 0.5f);
    EXPECT_EQ(b->settling, 0u);
    // A smaller jump moves at the normal rate.
    b = Zones({Zone(0, 0.375f, 1, 0)});
    Update(b, 100);
    o = Update(b, 0, 0.0625f);
    EXPECT_EQ(b->overshootUp, 0u);
    // The jump of 0.125 is under the 0.25 cut-in, so one step adds 1 x 0.0625 to 0.25.
    EXPECT_EQ(o.i, 0.3125f);
}

TEST_F(Burnouts, ACapBelowTheTargetMakesTheTargetTheGoal) {
    // The cap of 0.5 is below the target of 1.0. Steps of 4 x 0.125 = 0.5 go from 0.25 to 0.75,
    // and the next would pass 1.0 but is held there.
    const float rates[6] = {1.0f, 4.0f, 0.25f, 0.5f, 0.5f, 0.0f};
    Write(zotools::BurnFile(4, kDefaults, rates, {Zone(0, 1.0f, 1, 0)}));
    Burnset *b = Load();
    Update(b, 100);
    Out o;
    for (int n = 0; n < 4 && !b->settling; n++)
        o = Update(b, 0, 0.125f);
    EXPECT_EQ(o.i, 1.0f); // it stops at the target, not past it
    EXPECT_EQ(b->overshootUp, 0u);
    EXPECT_EQ(Update(b, 0, 0.125f).i, 1.0f);
}

TEST_F(Burnouts, OldAndNewVersions) {
    const float rates[6] = {2, 3, 0.4f, 1.5f, 1.8f, 0.1f};
    Write(zotools::BurnFile(2, kDefaults, rates, {}));
    // The rates passed in hold 1.5 in the amount's place, yet a version 2 load ends with 0.5.
    EXPECT_FLOAT_EQ(Load()->overshootAmount, 0.5f);
    Write(zotools::BurnFile(1, kDefaults, rates, {Zone(1, 1, 1, 1)}));
    Burnset *old = Load();
    EXPECT_EQ(old->loaded, 1u);
    // The normal rate is 1 although 2 was passed in: a version 1 load doesn't take its rates from
    // the list.
    EXPECT_EQ(old->normalRate, 1.0f);
    EXPECT_EQ(old->zones[0].position[0], 1.0f); // zones follow the defaults
    Write(zotools::BurnFile(5, kDefaults, rates, {}));
    Burnset *newer = Load();
    EXPECT_EQ(newer->loaded, 0u);
    EXPECT_EQ(newer->defaults[1], 0.0f);
}

TEST_F(Burnouts, ABadCountOrACutZoneIsRefusedWhole) {
    std::vector<uint8_t> bytes = zotools::BurnFile(4, kDefaults, kRates, {Zone(0, 1, 1, 1)});
    std::vector<uint8_t> negative = bytes;
    const int32_t minus = -1;
    // The zone count is the 32-bit value after the 4-byte version.
    std::memcpy(negative.data() + 4, &minus, 4);
    std::vector<uint8_t> cut = bytes;
    // Dropping four bytes leaves the only zone one float short while the count still promises it.
    cut.resize(cut.size() - 4);
    for (const auto &file : {negative, cut}) {
        Write(file);
        Burnset *b = Load();
        EXPECT_EQ(b->loaded, 0u);
        EXPECT_EQ(b->zonesUsed, 0);
        EXPECT_EQ(b->zones[0].used, 0u);
        EXPECT_EQ(b->defaults[0], 0.0f); // nothing taken from the file
        EXPECT_EQ(b->normalRate, 1.0f);
    }
}

TEST_F(Burnouts, TheThirtyThirdZoneIsRefusedAndASetWritesBackTheSame) {
    Burnset *b = Zones({Zone(3, 1.25f, 2, 0.5f)});
    // Set before the adds, because a new zone takes its radius from here and its intensity from
    // the set's defaults.
    b->defaultRadius = 4.0f;
    const float at[3] = {1, 2, 3};
    for (int i = 1; i < RTL_BURN_ZONES; i++)
        EXPECT_EQ(rtlAddBurnZone(at), i);
    EXPECT_EQ(rtlAddBurnZone(at), -1);
    EXPECT_EQ(b->zones[5].radius, 4.0f);
    EXPECT_EQ(b->zones[5].intensity, kDefaults[1]);
    // The flag and the count must change together when a slot is freed by hand.
    b->zones[7].used = 0; // a hole: the rest still go out in slot order
    b->zonesUsed--;
    ASSERT_EQ(rtlWriteBurnset(Path().c_str(), b), 1);
    // b has to stay intact for the comparisons, so this load must get its own place in the pool.
    Burnset *back = Load();
    EXPECT_EQ(back->loaded, 1u);
    EXPECT_EQ(back->zonesUsed, 31);
    // 32 bytes cover a zone's eight floats, from position to fall-off.
    EXPECT_EQ(std::memcmp(back->zones[0].position, b->zones[0].position, 32), 0);
    // Slot 7 was skipped on writing, so old slot 8 comes back as slot 7.
    EXPECT_EQ(std::memcmp(back->zones[7].position, b->zones[8].position, 32), 0);
    EXPECT_EQ(std::memcmp(&back->normalRate, &b->normalRate, 24), 0);
    EXPECT_EQ(std::memcmp(back->defaults, b->defaults, 12), 0);
    EXPECT_EQ(rtlWriteBurnset(Path().c_str(), nullptr), 0);
}

TEST_F(Burnouts, WithoutASetTheValuesAreZero) {
    Out o;
    const float at[3] = {};
    rtlBurnoutUpdate(nullptr, &o.t, &o.i, &o.f, at, 0.1f);
    EXPECT_EQ(o.t, 0.0f);
    EXPECT_EQ(o.i, 0.0f);
    EXPECT_EQ(o.f, 0.0f);
    EXPECT_EQ(rtlAddBurnZone(at), -1);
}

} // namespace
