/*
 * Checks the support points of a Minkowski difference and that the base class leaves a support
 * feature unwritten.
 */
#include <gtest/gtest.h>

#include "gameapi/KovoSDK/Gjk/GjkConvex.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::TestBox;

TEST(GjkConvex, MinkowskiDifferenceOfAShapeWithItselfHoldsTheOrigin) {
    VuMtx at = kovotest::At(3, -2, 5);
    TestBox b(1, 2, 0.5f);
    b.SetTransform(&at);
    MinkowskiDiff d(&b, &b);
    const VuVec dirs[] = {{1, 0, 0, 0}, {0, -1, 0, 0}, {1, 1, 1, 0}, {-0.3f, 0.2f, -5, 0}};
    for (const VuVec &dir : dirs) {
        VuVec s = d.GetSupport(dir);
        EXPECT_GE(s.x * dir.x + s.y * dir.y + s.z * dir.z, 0.0f);
    }
    // The shared placement cancels, leaving the corner (1, 2, 0.5) minus its opposite (-1, -2,
    // -0.5), which is twice the half extents.
    VuVec s = d.GetSupport({1, 1, 1, 0});
    EXPECT_EQ(s.x, 2.0f);
    EXPECT_EQ(s.y, 4.0f);
    EXPECT_EQ(s.z, 1.0f);
}

TEST(GjkConvex, SupportFeatureWritesNothingByDefault) {
    TestBox b(1, 1, 1);
    SupportFeature f;
    f.count = 7;
    f.margin = 3;
    b.GetSupportFeature({1, 0, 0, 0}, &f);
    EXPECT_EQ(f.count, 7);
    EXPECT_EQ(f.margin, 3.0f);
}

} // namespace
