/*
 * Checks that splines are found by whole name, inner part or prefix without regard to case, as
 * pointers into the scene's own array, and that random points come from the spline.
 */
#include "zospline.h"

#include <gtest/gtest.h>

namespace {

TEST(Splines, FoundByNameInnerPartAndPrefix) {
    float pts[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ZoSplineRec recs[3] = {{3, 1, "Rail_North", pts}, {1, 1, "patrol", pts}, {1, 1, "RAIL_x", pts}};
    ZoGScn scene{};
    scene.splines = recs;
    scene.splineCount = 3;
    EXPECT_EQ(ZoSplineFind(&scene, "PATROL"), &recs[1]);
    EXPECT_EQ(ZoSplineFind(&scene, "patro"), nullptr);
    EXPECT_EQ(ZoSplineFind(nullptr, "patrol"), nullptr);
    ZoSplineRec *out[3];
    EXPECT_EQ(ZoSplineFindMulti(&scene, "north", out, 3), 1);
    // All three names contain an "a"; the limit of 1 keeps the first in record order.
    EXPECT_EQ(ZoSplineFindMulti(&scene, "a", out, 1), 1);
    EXPECT_EQ(out[0], &recs[0]);
    EXPECT_EQ(ZoSplineFindPrefix(&scene, "rail", out, 3), 2);
    EXPECT_EQ(out[1], &recs[2]);
    EXPECT_EQ(ZoSplineFindPrefix(&scene, "orth", out, 3), 0);
    EXPECT_EQ(ZoSplineFindMulti(&scene, "a", out, 0), 0);
    ZoVec p;
    ZoSplineRandomPoint(&recs[1], &p); // one point: that point
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.z, 3);
    // The pick is random, so only the range is checked: x runs from 1 to 7 over the three points.
    for (int i = 0; i < 20; i++) {
        ZoSplineRandomPoint(&recs[0], &p);
        EXPECT_GE(p.x, 1);
        EXPECT_LE(p.x, 7);
    }
}

} // namespace
