#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/rtl/rtl.h"
#include "rtlfile.h"

namespace {

uint32_t Addr(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

class Rtl : public testing::Test {
  protected:
    void SetUp() override {
        rtlReset();
        pool_.assign(64 * 1024, 0);
        top_ = Addr(pool_.data());
        end_ = top_ + uint32_t(pool_.size());
    }
    void TearDown() override {
        std::remove((zotest::HostRoot() + "/" + name_).c_str());
        rtlReset();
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
    fog.radius = 99;
    fog.centre[0] = 7;
    Write(zotools::RtlLightSetFile(2, lights, {fog, fog}));
    RtlLightSet *set = rtlLoadLightSet(Path().c_str(), &top_, end_);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Addr(set) % 64, 0u);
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
    EXPECT_EQ(set->lights[5].array, Addr(set->lights));
}

TEST_F(Rtl, AMissingFileGivesAnEmptySetAndAVersionOneFileIsFatal) {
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
    EXPECT_EQ(rtlClearDynamicLights(), 2);
    EXPECT_EQ(rtlGetDynamicLight(b), nullptr);
    zotest::FatalTrap trap;
    zotest::ConsoleCapture capture;
    EXPECT_EQ(rtlInitDynamicLights(&top_, top_ + 64, 8), 0);
    EXPECT_NE(capture.text().find("Buffer not big enough for 8 dynamic lights"), std::string::npos);
}

// A flicker light without a low time never shows its low colour.
TEST_F(Rtl, AFlickerWithoutLowTimeStaysHigh) {
    RtlLightSet set{};
    RtlLight &l = set.lights[0];
    l.type = RTL_POINT_FLICKER;
    l.prev = l.next = -1;
    l.colour[0] = 1.0f;
    l.low[0] = 0.25f;
    l.highTime = 0.05f;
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
    Write(zotools::BurnFile(5, defaults, rates, {}));
    Burnset *newer = rtlLoadBurnouts(Path().c_str(), &top_, end_);
    EXPECT_EQ(newer->loaded, 0u);
    EXPECT_EQ(newer->normalRate, 1.0f);
    EXPECT_EQ(rtlLoadBurnouts("host0:none.bur", &top_, end_)->loaded, 0u);
}

} // namespace
