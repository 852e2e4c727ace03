// Each module of the math library is put away from its start state, and one
// library reset brings every one of them back.
#include "zo2api/zomath/zomath_state.h"

#include <gtest/gtest.h>

#include "zograph.h"
#include "zoplane.h"
#include "zotrig.h"
#include "zovu0.h"

namespace {

// The first words of every generator from its global seed.
struct Draws {
    int rand16[3], randInt[3], minStd[3];
    bool operator==(const Draws &) const = default;
};
Draws Draw() {
    Draws d{};
    for (int i = 0; i < 3; i++) {
        d.rand16[i] = ZoRand16();
        d.randInt[i] = ZoRandInt();
        d.minStd[i] = ZoRandMinStd(nullptr);
    }
    return d;
}

bool SineTableEmpty() {
    for (float s : ZoSinTable)
        if (s != 0.0f)
            return false;
    return true;
}

TEST(MathStateReset, TheSineTableIsEmptyAgainAndTheToleranceBack) {
    ZoTrigInit();
    ZoEpsilon = 0.5f;
    ASSERT_FALSE(SineTableEmpty());
    ZoMathStateReset();
    EXPECT_TRUE(SineTableEmpty());
    EXPECT_EQ(ZoEpsilon, 0.01f);
}

TEST(MathStateReset, EveryGeneratorRepeatsItsFirstWords) {
    ZoMathStateReset();
    const Draws first = Draw();
    ZoRandSetSeed(77);
    ZoRandMinStdSetSeed(nullptr, 5);
    EXPECT_FALSE(Draw() == first);
    ZoMathStateReset();
    EXPECT_TRUE(Draw() == first);
}

TEST(MathStateReset, TheDepthFactorAndTheSharedCurveAreBack) {
    static ZoVec points[2];
    ZoDepthFactor = 1.0f;
    zographCurvePoints = zographCtrlPoints = points;
    zographCurveCount = 2;
    ZoMathStateReset();
    EXPECT_EQ(ZoDepthFactor, 3.0f);
    EXPECT_EQ(zographCurvePoints, nullptr);
    EXPECT_EQ(zographCtrlPoints, nullptr);
    EXPECT_EQ(zographCurveCount, 0);
}

} // namespace
