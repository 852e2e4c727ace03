/*
 * Draws debug shapes through the line fixture and counts the resulting lines, then checks the
 * sway, angle and point-scattering helpers by their results. The line count grows within a test,
 * so each expectation includes the shapes drawn before it.
 */
#include "zodebugdraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "line_fixture.h"
#include "ps2dma.h"
#include "zocamera.h"
#include "zomath.h"
#include "zorndr2d.h"
#include "zoviewport.h"

namespace {

int Lines() {
    return int(zotest::DrawnLineColours().size());
}

using DebugDraw = zotest::LineScene;

TEST_F(DebugDraw, ShapesDrawTheirLineCounts) {
    const ZoVec p{0, 0, 5};
    ZoDebugDrawBox(&p, &p, nullptr, 0xFFFFFFFF);
    EXPECT_EQ(Lines(), 12);
    const ZoVec at{0, 0, 8};
    ZoDebugDrawSphereAt(&at, nullptr, nullptr, 0xFF00FF00, 8, nullptr);
    EXPECT_EQ(Lines(), 12 + 7 * 8); // 4 meridians and 3 rings
    // One segment is too few for a ring, so nothing is added to the 12 + 56 = 68 lines.
    ZoDebugDrawSphereAt(&at, nullptr, nullptr, 0xFF00FF00, 1, nullptr);
    EXPECT_EQ(Lines(), 12 + 7 * 8);
    ZoDebugDrawEllipsoid(&at, 0xFF0000FF, 1.0f, 1.0f);
    EXPECT_EQ(ZoRndrDebugLineCount(), 512);
}

TEST(Sway, NoAmplitudeNoSwayAndUpIsNoTurn) {
    ZoTrigInit();
    float a = 1, b = 1;
    ZoSwayAmounts(&a, &b, 0, 1234);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    // The clock is global and feeds the sway, so it is held at 0 here and put back afterwards.
    const uint32_t saved = ZoRndrSwayClock;
    ZoRndrSwayClock = 0;
    float c, d, e, f;
    ZoSwayAmounts(&c, &d, 65535, 777);
    ZoSwayAmounts(&e, &f, 65535, 777); // the phase comes from the rate alone
    EXPECT_EQ(c, e);
    EXPECT_EQ(d, f);
    VuMtx m, s;
    ZoMtxIdentity(&m);
    ZoSwayMatrix(&s, &m, 65535, 777);
    EXPECT_FLOAT_EQ(s.m[1][0], c);
    EXPECT_FLOAT_EQ(s.m[1][2], d);
    EXPECT_EQ(s.m[0][0], 1.0f);
    ZoRndrSwayClock = saved;
    // The 9s are markers: the middle one must survive, because ZoDirToAnglesXZ leaves out[1]
    // alone.
    float out[3] = {9, 9, 9};
    const ZoVec up{0, 1, 0};
    ZoDirToAnglesXZ(&up, out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 9.0f);
    EXPECT_EQ(out[2], 0.0f);
}

TEST_F(DebugDraw, ScatteredPointsSkipFlaggedShapes) {
    ZoShapeEllipsoid ellipsoid = {{0, 0, 10, 1, 0, 0, 0, 1, 0, 0, 0, 1}};
    ZoShapeCylinder cylinder = {{5, 0, 10, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {}};
    // These are the bits of 1.0f with the lowest one set, which marks the shape as skipped; memcpy
    // keeps the pattern exact. The ten points must therefore lie on the unit ellipsoid around z =
    // 10.
    const uint32_t flagged = 0x3F800001;
    std::memcpy(&cylinder.v[1], &flagged, 4);
    const ZoShapePart parts[2] = {{&ellipsoid, &cylinder, 1, 1, 0, 0, 0}, {}};
    ZoShapePart end = parts[1];
    // Joint 255 ends the part list.
    end.joint = 255;
    const ZoShapePart list[2] = {parts[0], end};
    ZoShapeObject object = {{-1, -1, 9, 1}, {1, 1, 11, 1}, 0, list};
    VuMtx identity;
    ZoMtxIdentity(&identity);
    ZoVec points[10] = {};
    EXPECT_EQ(ZoScatterPointsOnShapes(&object, &identity, &identity, 10, points, 1), 1);
    for (const ZoVec &p : points) {
        const float d = std::sqrt(p.x * p.x + p.y * p.y + (p.z - 10) * (p.z - 10));
        EXPECT_NEAR(d, 1.0f, 1e-4f);
    }
    ZoShapeObject away = object;
    away.min[2] = -11, away.max[2] = -9;
    EXPECT_EQ(ZoScatterPointsOnShapes(&away, &identity, &identity, 10, points, 1), 0);
}

} // namespace
