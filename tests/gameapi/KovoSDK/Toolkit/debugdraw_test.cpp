/*
 * Checks what the debug drawing helpers hand on: the kind of primitive, its points, colour and
 * matrix. Most tests draw while a DrawRecorder is alive and then inspect its items. Ellipsoids and
 * capsules arrive as many lines, so those are tested by whether each end point lies on the ideal
 * surface. The last test goes through the engine's own drawing and reads the line colours that
 * reached the renderer.
 */
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "line_fixture.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "zotrig.h"

namespace {

using kovotest::Drawn;
using kovotest::DrawRecorder;
using kovotest::ExpectVec;

class Toolkit : public testing::Test {
  protected:
    void SetUp() override { ZoTrigInit(); }
    DrawRecorder rec_;
};

VuMtx Turned() { // a quarter turn about Y, placed at (1, 2, 3)
    VuMtx m = {};
    // Rows 0 to 2 hold the turned axes and row 3 the placement. Local x becomes (0, 0, -1), so the
    // local point (1, 0, 0) lands at (1, 2, 2).
    m.m[0][2] = -1;
    m.m[1][1] = 1;
    m.m[2][0] = 1;
    m.m[3][0] = 1, m.m[3][1] = 2, m.m[3][2] = 3, m.m[3][3] = 1;
    return m;
}

TEST_F(Toolkit, PrimitivesPassTheirPointsMatrixAndColour) {
    const VuMtx m = Turned();
    const VuVec p = KovoVec(1, 2, 3), q = KovoVec(4, 5, 6), r = KovoVec(7, 8, 9);
    // The lambdas capture nothing, so that they convert to one plain function pointer type; the
    // colour is therefore repeated inside each. They share four parameters and ignore those they
    // have no use for. Cubes take a half size, so 0.5 about (1, 2, 3) spans (0.5, 1.5, 2.5) to
    // (1.5, 2.5, 3.5).
    struct Case {
        const char *name;
        void (*draw)(const VuVec &, const VuVec &, const VuVec &, const VuMtx &);
        Drawn::Kind kind;
        VuVec a, b;
        bool matrix;
    } const cases[] = {
        {"segment", [](auto &a, auto &b, auto &, auto &) { DebugDrawSegment(a, b, 0x11223344); },
         Drawn::kLine, p, q, false},
        {"segment through",
         [](auto &a, auto &b, auto &, auto &mt) { DebugDrawSegmentMtx(a, b, 0x11223344, mt); },
         Drawn::kLine, p, q, true},
        {"triangle",
         [](auto &a, auto &b, auto &c, auto &) { DebugDrawTriangle(a, b, c, 0x11223344); },
         Drawn::kTriangle, p, q, false},
        {"cube", [](auto &a, auto &, auto &, auto &) { DebugDrawCube(a, 0x11223344, 0.5f); },
         Drawn::kBox, KovoVec(0.5f, 1.5f, 2.5f), KovoVec(1.5f, 2.5f, 3.5f), false},
        {"cube through",
         [](auto &a, auto &, auto &, auto &mt) { DebugDrawCube(a, mt, 0x11223344, 0.5f); },
         Drawn::kBox, KovoVec(0.5f, 1.5f, 2.5f), KovoVec(1.5f, 2.5f, 3.5f), true},
        {"aabb", [](auto &a, auto &b, auto &, auto &) { DebugDrawAABB(a, b, 0x11223344); },
         Drawn::kBox, p, q, false},
        {"obb", [](auto &a, auto &, auto &, auto &mt) { DebugDrawOBB(mt, a, 0x11223344); },
         Drawn::kBox, -p, p, true},
    };
    for (const Case &c : cases) {
        // A new recorder for each case, so the count of one belongs to this draw alone.
        DrawRecorder one;
        c.draw(p, q, r, m);
        ASSERT_EQ(one.items().size(), 1u) << c.name;
        const Drawn &d = one.items()[0];
        EXPECT_EQ(d.kind, c.kind) << c.name;
        EXPECT_EQ(d.colour, 0x11223344u) << c.name;
        ExpectVec(d.a, c.a.x, c.a.y, c.a.z);
        ExpectVec(d.b, c.b.x, c.b.y, c.b.z);
        EXPECT_EQ(d.hasMatrix, c.matrix) << c.name;
        if (c.matrix) {
            // One entry from the rotation and one from the placement are enough to tell this
            // matrix from an identity or a transposed one.
            EXPECT_EQ(d.matrix.m[0][2], -1) << c.name;
            EXPECT_EQ(d.matrix.m[3][2], 3) << c.name;
        }
        if (c.kind == Drawn::kTriangle)
            ExpectVec(d.c, 7, 8, 9);
    }
}

TEST_F(Toolkit, SpheresScaleTheAxesButNotThePlacement) {
    // A null matrix is accepted and draws nothing.
    DebugDrawSphereMtx(nullptr, 0xFFFF0000, 2);
    EXPECT_TRUE(rec_.items().empty());

    VuMtx m = Turned();
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 7; // a fourth column that must not reach the drawing
    m.m[3][3] = 5;
    DebugDrawSphereMtx(&m, 0xFFFF0000, 2);
    DebugDrawSphere(KovoVec(4, 5, 6), 0xFF00FF00, 3);
    ASSERT_EQ(rec_.items().size(), 2u);
    const Drawn &a = rec_.items()[0];
    EXPECT_EQ(a.kind, Drawn::kSphere);
    EXPECT_EQ(a.colour, 0xFFFF0000u);
    EXPECT_EQ(a.segments, 12);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The fourth column must come out as 0, 0, 0, 1, the three axis rows doubled and the
            // placement row unscaled: the -1 in row 0 becomes -2, while the 3 in row 3 stays 3.
            const float want = c == 3 ? (r == 3 ? 1.0f : 0.0f) : r < 3 ? m.m[r][c] * 2 : m.m[r][c];
            EXPECT_EQ(a.matrix.m[r][c], want) << r << "," << c;
        }
    EXPECT_EQ(m.m[0][3], 7); // the caller's matrix is left alone
    const Drawn &b = rec_.items()[1];
    EXPECT_EQ(b.colour, 0xFF00FF00u);
    EXPECT_EQ(b.segments, 12);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(b.matrix.m[r][c], r == c ? 3.0f : 0.0f);
    ExpectVec(KovoRow(b.matrix, 3), 4, 5, 6);
    EXPECT_EQ(b.matrix.m[3][3], 1);
}

// (x, y, z) relative to the centre, on the upright ellipsoid of radius r and
// vertical radius r s?
float Surface(const VuVec &p, float r, float s) {
    // Gives 1 on the surface, less inside and more outside. For r = 2 and s = 1.5 the pole is at y
    // = 3, and 9 / (2 * 1.5)^2 = 1.
    return (p.x * p.x + p.z * p.z) / (r * r) + p.y * p.y / (r * s * r * s);
}

TEST_F(Toolkit, EllipsoidBandsCoverTheWholeSurface) {
    const VuVec c = KovoVec(1, 2, 3);
    DebugDrawEllipsoid(c, 0xFF0000FF, 2, 1.5f);
    // 256 lines in all; a change to how finely the ellipsoid is divided has to be matched here.
    ASSERT_EQ(rec_.items().size(), 8u * 16 * 2);
    // The extremes start far beyond any drawn point, so the first one replaces them.
    float top = -1e9f, bottom = 1e9f, widest = 0;
    for (const Drawn &d : rec_.items()) {
        EXPECT_EQ(d.kind, Drawn::kLine);
        EXPECT_FALSE(d.hasMatrix);
        EXPECT_EQ(d.colour, 0xFF0000FFu);
        for (const VuVec &e : {d.a, d.b}) {
            const VuVec p = e - c;
            EXPECT_NEAR(Surface(p, 2, 1.5f), 1.0f, 1e-4f);
            top = std::fmax(top, p.y);
            bottom = std::fmin(bottom, p.y);
            widest = std::fmax(widest, std::sqrt(p.x * p.x + p.z * p.z));
        }
    }
    EXPECT_FLOAT_EQ(top, 3); // both poles and the equator are drawn
    EXPECT_FLOAT_EQ(bottom, -3);
    EXPECT_NEAR(widest, 2, 1e-5f);
}

TEST_F(Toolkit, CapsuleHemispheresSitHalfALengthFromTheCentre) {
    const VuMtx m = Turned();
    DebugDrawCapsule(m, 0xFFFF0000, 1.5f, 0.5f);
    ASSERT_EQ(rec_.items().size(), 8u * 4 * 2 + 4);
    float top = -1e9f, bottom = 1e9f;
    for (const Drawn &d : rec_.items()) {
        ASSERT_TRUE(d.hasMatrix);
        EXPECT_EQ(d.matrix.m[3][0], 1);
        EXPECT_EQ(d.colour, 0xFFFF0000u);
        for (const VuVec &p : {d.a, d.b}) { // in the capsule's own axes
            // How far the point lies beyond the straight part, which ends at 1.5 from the centre.
            // On the straight part it is 0 and the check reduces to x^2 + z^2 = 0.5^2; at the tip
            // y = 2 it is 0.5 and supplies the whole 0.25.
            const float off = std::fabs(p.y) > 1.5f ? std::fabs(p.y) - 1.5f : 0;
            EXPECT_NEAR(p.x * p.x + p.z * p.z + off * off, 0.25f, 1e-5f);
            top = std::fmax(top, p.y);
            bottom = std::fmin(bottom, p.y);
        }
    }
    // Half length plus radius: 1.5 + 0.5.
    EXPECT_FLOAT_EQ(top, 2);
    EXPECT_FLOAT_EQ(bottom, -2);
}

// The engine's own drawing: each segment and box edge becomes a line of the
// renderer in the colour given.
using ToolkitOnEngine = zotest::LineScene;

TEST_F(ToolkitOnEngine, LinesReachTheRendererInTheirColours) {
    DebugDrawSegment(KovoVec(0, 0, 5), KovoVec(1, 0, 5), 0xFF0000FF);
    DebugDrawAABB(KovoVec(-1, -1, 4), KovoVec(1, 1, 6), 0xFFFF0000);
    const std::vector<uint32_t> colours = zotest::DrawnLineColours();
    // One line for the segment and twelve for the box edges. The segment was drawn first, so its
    // colour is expected at index 0.
    ASSERT_EQ(colours.size(), 13u);
    EXPECT_EQ(colours[0], 0xFF0000FFu);
    for (size_t i = 1; i < colours.size(); ++i)
        EXPECT_EQ(colours[i], 0xFFFF0000u);
}

} // namespace
