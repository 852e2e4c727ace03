// The head-up display's arithmetic: hearts, the heat needle, radar blobs on
// the rim, and the player code's pulse and pop entry points.
#include <gtest/gtest.h>

#include "game/levels/HudDraw.h"
#include "tests/game/game_state.h"

namespace {

// HudDraw is a single global that the tests write to directly, so the state is reset on both sides
// of each test and values left by one can't reach the next.
class HudDrawTest : public ::testing::Test {
  protected:
    void SetUp() override { gametest::ResetGameState(); }
    void TearDown() override { gametest::ResetGameState(); }
};

// Heart 3 lives at index 2 and covers readings from 40 to 60: 55 and 60 fill it, 41 and 45 leave
// half, 30 empties it. Falling from 60 to 45 passes the midpoint 50 and pulses, while 60 to 55
// passes nothing.
TEST_F(HudDrawTest, HeartPulsesAndFills) {
    struct Case {
        float from, to;
        bool pulses;
        float pulse, fill;
    } cases[] = {
        {60, 45, true, 0.5f, 0.5f}, {60, 55, false, 0, 1.0f},   {60, 60, false, 0, 1.0f},
        {45, 55, true, 1.0f, 1.0f}, {35, 41, true, 0.5f, 0.5f}, {70, 60, true, 1.0f, 1.0f},
        {30, 30, false, 0, 0.0f},
    };
    for (const Case &c : cases) {
        HudDraw.heartPulse[2] = 0;
        // No row expects -1, so a step that fails to write the fill is caught.
        float fill = -1;
        HudDraw.heartPrevious[2] = c.from;
        EXPECT_EQ(HudHeartStep(3, c.to, &fill), c.pulses ? 1 : 0) << c.from << " " << c.to;
        EXPECT_EQ(HudDraw.heartPulse[2], c.pulse) << c.from << " " << c.to;
        EXPECT_EQ(fill, c.fill) << c.to;
        // The reading is stored even when nothing pulses, because the next step compares against
        // it.
        EXPECT_EQ(HudDraw.heartPrevious[2], c.to);
    }
}

TEST_F(HudDrawTest, FirstFrameStartsFromFullHealth) {
    float fill = 0;
    EXPECT_EQ(HudDraw.heartPrevious[4], 100.0f);
    EXPECT_EQ(HudHeartStep(5, 80, &fill), 1); // 100 >= 90 and 80 < 90
    EXPECT_EQ(HudDraw.heartPulse[4], 0.5f);
    EXPECT_EQ(fill, 0.0f);
}

// Angles count 65536 to a full turn, so 1.0 is a quarter turn. Unlimited, 1.5 would give 24576; it
// stops at 18204, about 99.998 degrees.
TEST_F(HudDrawTest, NeedleStopsJustUnderAHundredDegrees) {
    EXPECT_EQ(HudNeedleAngle(0.5f), 8192);
    EXPECT_EQ(HudNeedleAngle(1.0f), 16384);
    EXPECT_EQ(HudNeedleAngle(1.5f), 18204);
}

TEST_F(HudDrawTest, FarBlobSitsOnTheRimFaded) {
    float x, z, fade;
    HudRadarBlobPlace(60, 0, &x, &z, &fade);
    EXPECT_FLOAT_EQ(x, 25.0f);
    EXPECT_FLOAT_EQ(z, 0.0f);
    EXPECT_NEAR(fade, 1 - 35.0f / 75.0f, 1e-6);
    EXPECT_NEAR(fade, 0.53f, 0.01f);
    // This blob is 5 away, inside the rim radius of 25, so it keeps its place and full strength.
    HudRadarBlobPlace(3, -4, &x, &z, &fade);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(z, -4.0f);
    EXPECT_EQ(fade, 1.0f);
}

// The index here is zero-based, 0 to 5, unlike the heart number given to HudHeartStep, which
// starts at 1.
TEST_F(HudDrawTest, PulseEntryIgnoresBadHearts) {
    HudSetHealthBarPulse(2, 0.75f);
    HudSetHealthBarPulse(-1, 1.0f);
    HudSetHealthBarPulse(6, 1.0f);
    EXPECT_EQ(HudDraw.heartPulse[2], 0.75f);
    for (int i = 0; i < 6; i++)
        if (i != 2) {
            EXPECT_EQ(HudDraw.heartPulse[i], 0.0f);
        }
}

TEST_F(HudDrawTest, StartValues) {
    EXPECT_EQ(HudDraw.segmentPop[0], 1.0f);
    EXPECT_EQ(HudDraw.segmentPop[1], 0.0f);
    EXPECT_EQ(HudDraw.laser[0], 1.0f);
    EXPECT_EQ(HudDraw.pauseText, 1.0f);
}

} // namespace
