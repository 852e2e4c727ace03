// Light evaluation for a point: the top-three lists, the fall-off weight,
// antilights, ambient capping, user-id filtering and the shadow light.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gameapi/rtl/rtl.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

class RtlLights : public testing::Test {
  protected:
    void SetUp() override {
        fwtest::ResetFramework();
        set_ = new RtlLightSet{};
        rtlClearLights(&rec_, 1);
    }
    void TearDown() override {
        delete set_;
        fwtest::ResetFramework();
    }
    RtlLight &Add(uint8_t type, float x, float radius, float falloff, float red = 1.0f) {
        RtlLight &l = set_->lights[count_++];
        l = RtlLight{};
        l.type = type;
        l.position[0] = x;
        l.radius = radius;
        l.falloff = falloff;
        l.colour[0] = red;
        l.multiplier = 1.0f;
        l.next = l.prev = -1;
        l.uniqueId = uint16_t(count_);
        return l;
    }
    void Eval(int id = -1, float scale = 1.0f) {
        const float origin[3] = {0, 0, 0};
        rtlGetPointLights(set_, &rec_, origin, nullptr, id, scale);
    }
    RtlLightSet *set_ = nullptr;
    ZoLightRec rec_{};
    int count_ = 0;
};

TEST_F(RtlLights, TheThreeStrongestPointLightsLightThePointInOrder) {
    Add(RTL_POINT, 6.0f, 2.0f, 10.0f, 1.0f);  // w = 1 - 4/8 = 0.5
    Add(RTL_POINT, 1.0f, 2.0f, 10.0f, 1.0f);  // inside the radius: 1.0
    Add(RTL_POINT, -9.0f, 1.0f, 10.0f, 1.0f); // w = 1 - 8/9
    Add(RTL_POINT, 4.0f, 2.0f, 10.0f, 1.0f);  // w = 0.75
    Add(RTL_POINT, 20.0f, 2.0f, 10.0f, 1.0f); // outside
    Eval();
    EXPECT_EQ(rec_.lights[0], &set_->lights[1]);
    EXPECT_EQ(rec_.lights[1], &set_->lights[3]);
    EXPECT_EQ(rec_.lights[2], &set_->lights[0]);
    EXPECT_FLOAT_EQ(rec_.colour[0][0], 1.0f);
    EXPECT_FLOAT_EQ(rec_.colour[1][0], 0.75f);
    EXPECT_FLOAT_EQ(rec_.colour[2][0], 0.5f);
    // Directions point from the point towards each light.
    EXPECT_FLOAT_EQ(rec_.dir[0][0], 1.0f);
    EXPECT_FLOAT_EQ(rec_.dir[2][0], 1.0f);
}

TEST_F(RtlLights, AnEqualWeightKeepsTheLightMetFirstAndABlackLightIsSkipped) {
    Add(RTL_POINT, 1.0f, 5.0f, 10.0f, 0.0f); // black
    Add(RTL_POINT, 1.0f, 5.0f, 10.0f);
    Add(RTL_POINT, -1.0f, 5.0f, 10.0f);
    Add(RTL_POINT, 2.0f, 5.0f, 10.0f);
    Add(RTL_POINT, 3.0f, 5.0f, 10.0f); // equal to the third: dropped
    Eval();
    EXPECT_EQ(rec_.lights[0], &set_->lights[1]);
    EXPECT_EQ(rec_.lights[1], &set_->lights[2]);
    EXPECT_EQ(rec_.lights[2], &set_->lights[3]);
}

TEST_F(RtlLights, AnAntilightDarkensAndAmbientIsCappedPerAddition) {
    Add(RTL_POINT, 1.0f, 5.0f, 10.0f, 2.0f);
    Add(RTL_ANTILIGHT, 0.0f, 5.0f, 10.0f); // weight 1.0 on every light
    Eval();
    EXPECT_FLOAT_EQ(rec_.colour[0][0], 0.0f);
    set_->lights[1].falloff = 20.0f;
    set_->lights[1].radius = 0.0f;
    set_->lights[1].position[0] = 5.0f; // w = 0.75
    Eval();
    EXPECT_FLOAT_EQ(rec_.colour[0][0], 2.0f * 0.25f);

    rtlClearLights(&rec_, 1);
    count_ = 0;
    set_->lights[0] = RtlLight{};
    set_->lights[1] = RtlLight{};
    Add(RTL_AMBIENT, 0.0f, 5.0f, 10.0f, 0.8f);
    Add(RTL_AMBIENT, 0.0f, 5.0f, 10.0f, 0.8f);
    Eval(-1, 0.5f);
    EXPECT_FLOAT_EQ(rec_.ambient[0], 0.5f); // capped at 1.0, then scaled
}

TEST_F(RtlLights, UserIdsExcludeAndStrictTakesOnlyAssociatedLights) {
    RtlLight &a = Add(RTL_POINT, 1.0f, 5.0f, 10.0f);
    RtlLight &b = Add(RTL_POINT, 2.0f, 1.0f, 10.0f);
    a.exclude = 1u << 3;
    b.associate = 1u << 3;
    struct Case {
        int id;
        const RtlLight *first;
        const RtlLight *second;
    } cases[] = {
        {-1, &a, &b},
        {3, &b, nullptr},
        {4, &a, &b},
        {0x10 | 4, &b, nullptr}, // strict skips only lights without associations
        {0x10 | 3, &b, nullptr},
    };
    for (const Case &k : cases) {
        Eval(k.id);
        EXPECT_EQ(rec_.lights[0], k.first) << k.id;
        EXPECT_EQ(rec_.lights[1], k.second) << k.id;
    }
}

TEST_F(RtlLights, TheShadowLightIsForgottenWhenItsIdChanges) {
    RtlLight &l = Add(RTL_DIRECTIONAL, 0.0f, 5.0f, 10.0f);
    l.flags = RTL_FLAG_SHADOW;
    l.direction[1] = -1.0f;
    Eval();
    EXPECT_EQ(rec_.shadowLight, &l);
    EXPECT_FLOAT_EQ(rec_.shadowDir[1], 1.0f);
    EXPECT_FLOAT_EQ(rec_.shadowWeight, 1.0f);
    l.uniqueId = 99; // the set was reloaded
    l.flags = 0;
    Eval();
    EXPECT_EQ(rec_.shadowLight, nullptr);
    EXPECT_FLOAT_EQ(rec_.shadowWeight, 0.0f);
}

TEST_F(RtlLights, OffLightsAlternatesAndNothingLeaveTheRecordDark) {
    Add(RTL_POINT, 1.0f, 5.0f, 10.0f).flags = RTL_FLAG_OFF;
    Add(RTL_POINT, 1.0f, 5.0f, 10.0f).prev = 0;
    Eval();
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(rec_.lights[i], nullptr);
        EXPECT_FLOAT_EQ(rec_.colour[i][0], 0.0f);
        EXPECT_FLOAT_EQ(rec_.dir[i][1], 1.0f);
    }
    rtlGetPointLights(nullptr, nullptr, nullptr, nullptr, -1, 1.0f); // the scratch record
}

struct WeightCase {
    float x, radius, falloff;
    float colour; // of the light's slot 0; 0 when it is not lit
};

TEST_F(RtlLights, TheFallOffDistanceIsOutside) {
    const WeightCase cases[] = {
        {10.0f, 2.0f, 10.0f, 0.0f}, // exactly at the fall-off: outside
        {0.0f, 0.0f, 0.0f, 0.0f},   // a fall-off of 0 never lights
        {0.0f, 5.0f, 0.0f, 0.0f},   // not even inside its radius
        {3.0f, 5.0f, 4.0f, 1.0f},   // fall-off within the radius: full up to it
        {4.0f, 5.0f, 4.0f, 0.0f},   // and nothing from there
        {6.0f, 2.0f, 10.0f, 0.5f},  // half way from radius to fall-off
    };
    for (const WeightCase &c : cases) {
        count_ = 0;
        *set_ = RtlLightSet{};
        Add(RTL_POINT, c.x, c.radius, c.falloff);
        Eval();
        EXPECT_FLOAT_EQ(rec_.colour[0][0], c.colour) << c.x << " " << c.radius << " " << c.falloff;
        EXPECT_EQ(rec_.lights[0] != nullptr, c.colour != 0.0f);
    }
}

// The pool is scanned first: on equal weights its light keeps the higher slot.
TEST_F(RtlLights, OnEqualWeightsThePoolLightComesFirst) {
    std::vector<uint8_t> buffer(4096);
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(buffer.data()));
    ASSERT_EQ(rtlInitDynamicLights(&top, top + 4096, 2), 2);
    Add(RTL_POINT, 1.0f, 5.0f, 10.0f);
    const int p = rtlAllocDynamicLight();
    const float at[3] = {-1, 0, 0};
    rtlSetDynamicLightPos(p, at);
    rtlSetDynamicLightRadius(p, 5.0f, 10.0f);
    Eval();
    EXPECT_EQ(rec_.lights[0], rtlGetDynamicLight(p));
    EXPECT_EQ(rec_.lights[1], &set_->lights[0]);
    EXPECT_FLOAT_EQ(rec_.dir[0][0], -1.0f);
}

// A CAMDIR light enters ahead of full-weight lights met before it, and
// lights at weight 1.0.
TEST_F(RtlLights, ACamdirLightEntersAtTwoAndCountsAtOne) {
    Add(RTL_POINT, 1.0f, 5.0f, 10.0f);
    Add(RTL_POINT, 2.0f, 5.0f, 10.0f);
    Add(RTL_CAMDIR, 500.0f, 0.0f, 0.0f, 0.5f); // no distance test
    Eval();
    EXPECT_EQ(rec_.lights[0], &set_->lights[2]);
    EXPECT_EQ(rec_.lights[1], &set_->lights[0]);
    EXPECT_EQ(rec_.lights[2], &set_->lights[1]);
    EXPECT_EQ(rec_.weights[0], 1.0f);
    EXPECT_FLOAT_EQ(rec_.colour[0][0], 0.5f);
}

TEST_F(RtlLights, AShadowLightOutOfRangeKeepsATinyWeight) {
    RtlLight &l = Add(RTL_POINT, 2.0f, 1.0f, 4.0f);
    l.flags = RTL_FLAG_SHADOW;
    Eval();
    ASSERT_EQ(rec_.shadowLight, &l);
    EXPECT_FLOAT_EQ(rec_.shadowWeight, 2.0f / 3.0f);
    l.position[0] = 50.0f;
    Eval();
    EXPECT_EQ(rec_.shadowLight, &l);
    EXPECT_EQ(rec_.shadowWeight, 1.0e-7f);
    Add(RTL_POINT, 3.0f, 1.0f, 4.0f).flags = RTL_FLAG_SHADOW; // any weight above takes over
    Eval();
    EXPECT_EQ(rec_.shadowLight, &set_->lights[1]);
}

} // namespace
