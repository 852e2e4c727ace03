/*
 * Checks small helpers used across the game: frame timing and seek factors, timers, angles, random
 * ranges, name tables and vector shorthands. The timing tests prepare the shared FrameTiming with
 * FrameTimingInit, write a raw dt into it and call UpdateFrameTime, which bounds dt in place and
 * derives the other fields from it. Tests that write dt without that call have the helpers work
 * with the value as written. GameTest resets the game's state before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/game_state.h"
#include "game/framework/support.h"

namespace {

using gametest::GameTest;

struct StepCase {
    float measured;
    int recordMode;
    float dt;
};
class FrameStep : public GameTest, public testing::WithParamInterface<StepCase> {};

TEST_P(FrameStep, ClampsTheMeasuredFrame) {
    const StepCase &c = GetParam();
    GameSys.recordMode = c.recordMode;
    FrameTimingInit(0);
    FrameTiming.dt = c.measured;
    UpdateFrameTime();
    EXPECT_FLOAT_EQ(FrameTiming.dt, c.dt);
    EXPECT_FLOAT_EQ(FrameTiming.frames60, c.dt * 60);
    EXPECT_FLOAT_EQ(FrameTiming.invDt, 1 / c.dt);
    // A factor of 1 closes the whole gap in one step, whatever dt is.
    EXPECT_EQ(FrameTiming.seek[SEEK_0_0], 1.0f);
}
// With recordMode 0 the step is held between 0.01 and 0.1, so 0.2 becomes 0.1 and 0.004 becomes
// 0.01. In modes 1 and 2 the measured time is ignored and the step is 1/30.
INSTANTIATE_TEST_SUITE_P(Cases, FrameStep,
                         testing::Values(StepCase{0.2f, 0, 0.1f}, StepCase{0.004f, 0, 0.01f},
                                         StepCase{0.1f, 0, 0.1f}, StepCase{0.01f, 0, 0.01f},
                                         StepCase{0.05f, 0, 0.05f}, StepCase{0.1f, 1, 1.0f / 30},
                                         StepCase{0.001f, 2, 1.0f / 30}));

TEST_F(GameTest, SeekFactorsHalveTheGapOncePerHalfLife) {
    FrameTimingInit(0);
    FrameTiming.dt = 0.1f;
    UpdateFrameTime();
    EXPECT_NEAR(FrameTiming.seek[SEEK_0_1], 0.5f, 1e-6);
    FrameTiming.dt = 1.0f / 30;
    UpdateFrameTime();
    // The factor is 1 - 2^(-dt / half-life): (1/30) / 0.03 is 1/0.9 half-lives, about 0.537.
    EXPECT_NEAR(FrameTiming.seek[SEEK_0_03], 1 - std::pow(2.0, -1.0 / 0.9), 1e-4);
    FrameTiming.dt = 0.01f;
    UpdateFrameTime();
    EXPECT_NEAR(FrameTiming.seek[SEEK_4_0], 0.0017f, 1e-4);
    float v = 3;
    SeekFloat(&v, 8, *SeekRateByName("SEEK_0_0"));
    EXPECT_EQ(v, 8);
}

TEST_F(GameTest, SeekRatesAreFoundByNameInAnyCase) {
    FrameTimingInit(1);
    // Argument 1 gives 50 fields a second: 1/50 = 0.02, and the speed scale is 60/50 = 1.2.
    EXPECT_FLOAT_EQ(FrameTiming.fieldTime, 0.02f);
    EXPECT_FLOAT_EQ(FrameTiming.speedScale, 1.2f);
    EXPECT_EQ(NumPowNames, SEEK_COUNT);
    EXPECT_EQ(SeekRateByName("seek_1_5"), &FrameTiming.seek[SEEK_1_5]);
    EXPECT_EQ(SeekRateByName("SEEK_1_5"), &FrameTiming.seek[SEEK_1_5]);
    EXPECT_EQ(SeekRateByName("SEEK_9_9"), nullptr);
    // The row after the last rate has a null name, which ends the table.
    EXPECT_EQ(SeekNameTable[SEEK_COUNT].name, nullptr);
}

TEST_F(GameTest, TimersAndSeeksFollowTheStep) {
    FrameTiming.dt = 0.05f;
    float t = 0.05f;
    EXPECT_EQ(TimerCountDown(&t), 1);
    EXPECT_EQ(t, 0);
    t = 0.06f;
    EXPECT_EQ(TimerCountDown(&t), 0);
    EXPECT_NEAR(t, 0.01f, 1e-6);

    FrameTiming.dt = 0.1f;
    VuVec v = {0, 0, 0, 7}, target = {0.5f, 0, 0, 1};
    // The largest step is 10 * 0.1 = 1. The first gap, 0.5, is smaller, so v lands on the target;
    // the second is cut to 1 and v stops at 1.5.
    SeekVectorAtSpeed(&v, &target, 10);
    EXPECT_EQ(v.x, 0.5f);
    VuVec far = {10, 0, 0, 1};
    SeekVectorAtSpeed(&v, &far, 10);
    EXPECT_FLOAT_EQ(v.x, 1.5f);

    int16_t a = 0x7000;
    SeekAngle16(&a, static_cast<int16_t>(0x9000), 0.5f);
    EXPECT_EQ(static_cast<uint16_t>(a), 0x8000); // forward through a half turn, not back through 0
}

TEST_F(GameTest, AnglesFromTheSineTable) {
    EXPECT_EQ(AngleASin(1.0f), 0x4000);
    EXPECT_EQ(AngleASin(-1.0f), -0x4000);
    EXPECT_EQ(AngleASin(0), 0);
    // A full turn is 0x10000, so 30 degrees is 0x10000 / 12 = 0x1555, give or take 2 units.
    EXPECT_NEAR(AngleASin(0.5f), 0x1555, 2);
    EXPECT_EQ(AngleACos(1.0f), 0);
}

TEST_F(GameTest, RandomRangesKeepTheirBounds) {
    EXPECT_EQ(RandIntBetween(3, 3), 3);
    EXPECT_EQ(RandIntBetween(5, 3), 3);
    EXPECT_EQ(RandFloatBetween(1, 1), 1);
    EXPECT_EQ(RandIntRange(4, 4), 4);
    for (int i = 0; i < 100; i++) {
        int r = RandIntRange(0, 9);
        EXPECT_TRUE(r >= 0 && r <= 9) << r;
    }
}

TEST_F(GameTest, DeletingACharacterInstanceAnswersTheUsesLeft) {
    CHARDEF def{};
    def.useCount = 2;
    EXPECT_EQ(DeleteCharacterInstance(&def), 1);
    EXPECT_EQ(DeleteCharacterInstance(&def), 0);
    EXPECT_EQ(def.useCount, 0);
    EXPECT_EQ(DeleteCharacterInstance(nullptr), 0);
}

TEST_F(GameTest, NameTables) {
    const NameTableRow table[] = {{3, "Alpha"}, {5, "Beta"}, {9, "alpha"}, {0, nullptr}};
    // Rows 3 and 9 both match when case is ignored; the earlier row wins.
    EXPECT_EQ(NameTableGetId(table, "ALPHA"), 3);
    EXPECT_EQ(NameTableGetId(table, "gamma"), -1);
    EXPECT_STREQ(NameTableGetName(table, 5), "Beta");
    EXPECT_EQ(NameTableGetName(table, 4), nullptr);
    EXPECT_EQ(NameTableMaxId(table), 9);
    const NameTableRow negative[] = {{-3, "x"}, {0, nullptr}};
    EXPECT_EQ(NameTableMaxId(negative), 0);
}

TEST_F(GameTest, VectorShorthands) {
    VuVec a = {1, 5, 0, 1}, b = {0, -2, 1, 1}, c = {2, 7, 0, 1};
    VuVec x = {1, 0, 0, 1};
    EXPECT_EQ(VecCosXZ(&a, &b), 0);
    EXPECT_FLOAT_EQ(VecCosXZ(&x, &c), 1);
    // This vector has no length in the XZ plane, so the answer is 0 and not a division by zero.
    VuVec up = {0, 3, 0, 1};
    EXPECT_EQ(VecCosXZ(&up, &x), 0);

    VuVec lo = {0, 0, 0, 1}, hi = {2, 2, 2, 1}, min, max;
    // The box is re-centred on the origin: 0 to 2 on each axis comes out as -1 to 1.
    BoxAabbUnderMtx(&min, &max, &ZoMtxIdentityConst, &lo, &hi);
    EXPECT_EQ(min.x, -1);
    EXPECT_EQ(min.z, -1);
    EXPECT_EQ(max.y, 1);

    int p = 7;
    EXPECT_EQ(ClearIfEqual(&p, 8), 0);
    EXPECT_EQ(p, 7);
    EXPECT_EQ(ClearIfEqual(&p, 7), 1);
    EXPECT_EQ(p, 0);

    ZoVec s = {0, 0, 0}, d = {10, 0, 0}, q = {5, 3, 0}, beyond = {14, 3, 0};
    EXPECT_FLOAT_EQ(SegmentPointDistSq(&s, &d, &q), 9);
    // The nearest point is held to the segment's end at x = 10, so 4 * 4 + 3 * 3 = 25.
    EXPECT_FLOAT_EQ(SegmentPointDistSq(&s, &d, &beyond), 25);
}

} // namespace
