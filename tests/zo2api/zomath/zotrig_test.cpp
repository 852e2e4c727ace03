#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "zotrig.h"

namespace {

class Trig : public testing::Test {
  protected:
    void SetUp() override { ZoTrigInit(); } // each test starts with no sine table
};

TEST_F(Trig, SineTableLookups) {
    EXPECT_EQ(ZoSinTable[8192], 1.0f);
    EXPECT_EQ(ZoSinTable[0], 0.0f);
    EXPECT_EQ(ZoSinTable[(16384 >> 1) & 32767], 1.0f);       // sin of a quarter turn
    EXPECT_EQ(ZoSinTable[((0 + 16384) >> 1) & 32767], 1.0f); // cos of 0
    for (int a : {0, 1000, 12345, -7000}) {
        EXPECT_EQ(ZoSinTable[(a >> 1) & 32767], ZoSinTable[((a + 65536) >> 1) & 32767]);
        EXPECT_EQ(ZoSinTable[((2 * a) >> 1) & 32767], ZoSinTable[((2 * a + 1) >> 1) & 32767]);
    }
    for (int i = 0; i < 32768; i += 997)
        EXPECT_NEAR(ZoSinTable[i], std::sin(i * 2 * M_PI / 32768), 2e-7) << i;
}

TEST_F(Trig, AtanTableConstants) {
    EXPECT_EQ(ZoAtanTable[0], 0);
    EXPECT_EQ(ZoAtanTable[256], 4836);
    EXPECT_EQ(ZoAtanTable[512], 8192);
}

TEST_F(Trig, Atan2Quadrants) {
    struct Case {
        float y, x;
        int angle;
    };
    const Case cases[] = {{0, 0, 0},    {0, -1, 32768},      {1, 0, 16384},   {-1, 0, 49152},
                          {1, 1, 8192}, {-1, 1, -8192},      {-1, -1, 40960}, {1, -1, 24576},
                          {0, 5, 0},    {2, 1, 16384 - 4836}};
    for (const Case &c : cases) {
        EXPECT_EQ(ZoAtan2Angle(c.y, c.x), c.angle) << c.y << "," << c.x;
        EXPECT_EQ(ZoAtan2AngleInterp(c.y, c.x), c.angle) << c.y << "," << c.x;
    }
}

TEST_F(Trig, Atan2WithinTableResolution) {
    // One table step is about 20 units; interpolation brings it to one unit.
    for (int deg = -179; deg < 180; deg += 7) {
        double r = deg * M_PI / 180;
        float y = static_cast<float>(std::sin(r) * 3), x = static_cast<float>(std::cos(r) * 3);
        double want = r * 32768 / M_PI;
        auto wrapped = [&](int a) { return std::remainder(a - want, 65536.0); };
        EXPECT_LE(std::fabs(wrapped(ZoAtan2Angle(y, x))), 21) << deg;
        EXPECT_LE(std::fabs(wrapped(ZoAtan2AngleInterp(y, x))), 1.5) << deg;
        EXPECT_NEAR(std::remainder(ZoAtan2(y, x) - r, 2 * M_PI), 0, 21 * M_PI / 32768);
    }
    EXPECT_EQ(ZoAtanAngleQ1Interp(1, 1), 8192);
}

TEST_F(Trig, AngleArithmeticWraps) {
    EXPECT_EQ(ZoAngleAdd(30000, 10000), -25536);
    EXPECT_EQ(ZoAngleSub(-30000, 30000), 5536);
    EXPECT_EQ(ZoAngleAdd(65536 + 5, 0), 5);
    EXPECT_EQ(ZoAngleSub(0, 32768), -32768);
}

TEST_F(Trig, ArcsineAndArccosine) {
    EXPECT_EQ(ZoAsinAngle(1.0f), 16384);
    EXPECT_EQ(ZoAsinAngle(-2.0f), -16384);
    EXPECT_EQ(ZoAcosAngle(1.0f), 0);
    EXPECT_EQ(ZoAcosAngle(-1.0f), -32768);
    // The polynomial is good to about 7e-5 radians; truncation adds a unit.
    for (float x = -0.99f; x < 1.0f; x += 0.05f) {
        EXPECT_NEAR(ZoAsinAngle(x), std::asin(x) * 32768 / M_PI, 2.0) << x;
        EXPECT_NEAR(ZoAcosAngle(x), std::acos(x) * 32768 / M_PI, 2.0) << x;
    }
}

TEST_F(Trig, PowCachedMemoises) {
    EXPECT_EQ(ZoPowCached(0.0f, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(ZoPowCached(2.0f, 10.0f), 1024.0f);
    EXPECT_FLOAT_EQ(ZoPowCached(2.0f, 0.5f), std::sqrt(2.0f));
    EXPECT_EQ(ZoPowCached(2.0f, 0.5f), static_cast<float>(std::exp(0.5 * std::log(2.0))));
}

TEST_F(Trig, FastLogAndPowerWithinTableError) {
    EXPECT_EQ(ZoLog10Fast(1000.0f), 3.0f);
    // The table ends at log10(9.999): the top step is not interpolated.
    EXPECT_EQ(ZoLog10Fast(10000.0f),
              3.0f + static_cast<float>(std::log10(static_cast<double>(9999 * 0.001f))));
    EXPECT_EQ(ZoLog10Fast(-1.0f), FLT_MAX);
    EXPECT_EQ(ZoPow10Fast(FLT_MAX), FLT_MAX);
    EXPECT_EQ(ZoPowFast(0.0f, 3.0f), 0.0f);
    EXPECT_NEAR(ZoPow10Fast(-0.5f), std::pow(10.0, -0.5), 1e-6);
    // Interpolation between entries 0.001 apart is good to about 1e-6, the
    // last step (9.999 to 10) to its width, 4.4e-5.
    for (float x : {0.003f, 0.5f, 1.0f, 2.5f, 77.0f, 1234.5f, 65000.0f, 3e7f})
        EXPECT_NEAR(ZoLog10Fast(x), std::log10(x), 2e-6 * (1 + std::fabs(std::log10(x)))) << x;
    EXPECT_NEAR(ZoLog10Fast(9999.5f), std::log10(9999.5), 4.4e-5);
    for (float x : {-3.3f, -1.0f, 0.0f, 0.25f, 1.5f, 4.7f}) {
        double want = std::pow(10.0, x);
        EXPECT_NEAR(ZoPow10Fast(x) / want, 1.0, 1e-5) << x;
    }
    for (auto [x, y] : {std::pair{2.0f, 10.0f}, {9.0f, 0.5f}, {0.5f, 3.0f}, {123.0f, 1.7f}}) {
        double want = std::pow(x, y);
        EXPECT_NEAR(ZoPowFast(x, y) / want, 1.0, 5e-5) << x << "^" << y;
    }
}

TEST_F(Trig, SmallFloatRoutines) {
    EXPECT_EQ(ZoFloor(-1.5f), -2.0f);
    EXPECT_EQ(ZoFloor(2.0f), 2.0f);
    EXPECT_EQ(ZoFloor(2.7f), 2.0f);
    EXPECT_EQ(ZoFmod(-7.0f, 3.0f), -1.0f);
    EXPECT_EQ(ZoFmod(7.5f, 2.0f), 1.5f);
    EXPECT_EQ(ZoFloatSign(-0.0f), -1.0f);
    EXPECT_EQ(ZoFloatSign(0.0f), 1.0f);
    EXPECT_EQ(ZoFloatNearlyEqual(1.0f, 1.005f), 1);
    EXPECT_EQ(ZoFloatNearlyEqual(1.0f, 1.02f), 0);
    ZoSetEpsilon(0.5f);
    EXPECT_EQ(ZoFloatNearlyEqual(1.0f, 1.5f), 0); // strictly less than
    EXPECT_EQ(ZoFloatNearlyEqual(1.0f, 1.25f), 1);
    ZoSetEpsilon(0.01f);
}

TEST_F(Trig, PowersOfTwo) {
    struct Case {
        int n, up, floorLog, ceilLog;
    };
    const Case cases[] = {{-4, 1, 0, 0},    {0, 1, 0, 0},        {1, 1, 0, 0},
                          {2, 2, 1, 1},     {5, 8, 2, 3},        {128, 128, 7, 7},
                          {129, 256, 7, 8}, {1000, 1024, 9, 10}, {1 << 30, 1 << 30, 30, 30}};
    for (const Case &c : cases) {
        EXPECT_EQ(ZoRoundUpPow2(c.n), c.up) << c.n;
        EXPECT_EQ(ZoNextPow2(c.n), c.up) << c.n;
        EXPECT_EQ(ZoLog2Floor(c.n), c.floorLog) << c.n;
        EXPECT_EQ(ZoLog2Ceil(c.n), c.ceilLog) << c.n;
    }
}

} // namespace
