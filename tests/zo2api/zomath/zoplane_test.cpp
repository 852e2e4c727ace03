#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "fatal_trap.h"
#include "zoplane.h"
#include "zomath_expect.h"

namespace {

const ZoVec O{0, 0, 0}, X{1, 0, 0}, Y{0, 1, 0};

TEST(Plane, FromPointsAndDistance) {
    ZoPlane p;
    ZoPlaneFromPoints(&p, &O, &X, &Y);
    EXPECT_EQ(p.a, 0.0f);
    EXPECT_EQ(p.b, 0.0f);
    EXPECT_EQ(p.c, 1.0f);
    EXPECT_EQ(p.d, 0.0f);
    ZoVec q{0, 0, 2};
    EXPECT_EQ(ZoPlaneDist(&p, &q), 2.0f);
}

TEST(Plane, SegmentDistance) {
    const ZoPlane p{0, 0, 1, 0};
    const float cases[][3] = {{-3, -1, -1}, {-1, 2, 0}, {0, 5, 0}, {3, 5, 3}, {5, 3, 3}};
    for (const auto &c : cases) {
        ZoVec a{0, 0, c[0]}, b{0, 0, c[1]};
        EXPECT_EQ(ZoPlaneSegDist(&p, &a, &b), c[2]) << c[0] << " " << c[1];
    }
}

TEST(Plane, SegmentAndRayIntersection) {
    const ZoPlane p{0, 0, 1, 0};
    ZoVec out{7, 7, 7};
    ZoVec a{0, 0, 0.0f}, b{0, 0, 1};
    EXPECT_EQ(ZoPlaneSegIntersect(&p, &a, &b, &out), 0); // +0.0 counts as positive
    ZoVec c{2, 4, 1}, d{4, 0, -1};
    EXPECT_EQ(ZoPlaneSegIntersect(&p, &c, &d, &out), 1);
    ExpectVec(out, 3, 2, 0);
    const ZoPlane raised{0, 0, 1, -2}; // z = 2
    ZoVec origin{1, 1, 0}, dir{0, 0, 5};
    EXPECT_FLOAT_EQ(ZoPlaneRayIntersect(&raised, &origin, &dir, &out), 2.0f);
    ExpectVec(dir, 0, 0, 1); // normalised in place
    ExpectVec(out, 1, 1, 2);
}

TEST(Plane, PlanePlaneLine) {
    const ZoPlane px{1, 0, 0, -1}, py{0, 1, 0, -2}; // x = 1 and y = 2
    ZoVec point, dir;
    EXPECT_EQ(ZoPlanePlaneLine(&px, &py, &point, &dir), 0);
    ExpectVec(dir, 0, 0, 1);
    ExpectVec(point, 1, 2, 0);
    const float s = std::sqrt(0.5f);
    const ZoPlane tilted{s, 0, s, -1}, floor{0, 1, 0, 0.5f};
    EXPECT_EQ(ZoPlanePlaneLine(&tilted, &floor, &point, &dir), 0);
    EXPECT_NEAR(ZoPlaneDist(&tilted, &point), 0, 1e-5);
    EXPECT_NEAR(ZoPlaneDist(&floor, &point), 0, 1e-5);
}

TEST(Plane, PointInTriangleOnEveryAxis) {
    // The same triangle turned so that each normal axis and sign is used.
    struct Frame {
        ZoVec a, b, c, inside, outside;
    };
    const Frame frames[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2f, 0.2f, 0}, {0.8f, 0.8f, 0}}, // +z
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0.2f, 0.2f, 0}, {0.8f, 0.8f, 0}}, // -z
        {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0.2f, 0.2f}, {0, 0.8f, 0.8f}}, // +x
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0.2f, 0.2f}, {0, 0.8f, 0.8f}}, // -x
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0.2f, 0, 0.2f}, {0.8f, 0, 0.8f}}, // +y
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0.2f, 0, 0.2f}, {0.8f, 0, 0.8f}}, // -y
    };
    for (const Frame &f : frames) {
        ZoPlane p;
        ZoPlaneFromPoints(&p, &f.a, &f.b, &f.c);
        EXPECT_EQ(ZoPointInTri(&f.inside, &f.a, &f.b, &f.c, &p), 1);
        EXPECT_EQ(ZoPointInTri(&f.outside, &f.a, &f.b, &f.c, &p), 0);
        EXPECT_EQ(ZoPointInTri(&f.b, &f.a, &f.b, &f.c, &p), 1); // a vertex
        ZoVec mid{(f.a.x + f.b.x) / 2, (f.a.y + f.b.y) / 2, (f.a.z + f.b.z) / 2};
        EXPECT_EQ(ZoPointInTri(&mid, &f.a, &f.b, &f.c, &p), 1); // an edge point
        EXPECT_EQ(ZoPointInTri(&f.a, &f.a, &f.a, &f.c, &p), 0); // two equal vertices
    }
}

TEST(Plane, TriangleSegmentIntersection) {
    ZoPlane p;
    ZoPlaneFromPoints(&p, &O, &X, &Y);
    ZoVec out, p0{0.25f, 0.25f, 3}, p1{0.25f, 0.25f, -1};
    float dist = 0, frac = 0;
    EXPECT_EQ(ZoTriSegIntersect(&p, &O, &X, &Y, &p0, &p1, &out, &dist, &frac), 1);
    ExpectVec(out, 0.25f, 0.25f, 0);
    EXPECT_FLOAT_EQ(dist, 3.0f);
    EXPECT_FLOAT_EQ(frac, 0.75f);
    ZoVec q0{2, 2, 1}, q1{2, 2, -1};
    EXPECT_EQ(ZoTriSegIntersect(&p, &O, &X, &Y, &q0, &q1, &out, nullptr, nullptr), 0);
    ExpectVec(out, 2, 2, 0); // written even though it misses
    ZoVec r0{0.1f, 0.1f, 1}, r1{0.1f, 0.1f, 2};
    EXPECT_EQ(ZoTriSegIntersect(&p, &O, &X, &Y, &r0, &r1, &out, nullptr, nullptr), 0);
}

TEST(Plane, BoxOutcode) {
    const ZoVec max{1, 1, 1}, min{0, 0, 0};
    struct Case {
        ZoVec p;
        int code;
    };
    const Case cases[] = {{{0.5f, 0.5f, 0.5f}, 0}, {{1, 0.5f, 0.5f}, 1}, {{-1, 0.5f, 2}, 12},
                          {{0.5f, 0, 0.5f}, 16},   {{0.5f, 2, -1}, 34},  {{2, 2, 2}, 7}};
    for (const Case &c : cases)
        EXPECT_EQ(ZoPointBoxOutcode(&c.p, &max, &min), c.code);
    zotest::FatalTrap trap;
    zotest::ConsoleCapture quiet;
    EXPECT_EQ(ZoPointBoxOutcode(nullptr, &max, &min), 0);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(quiet.text().find("pt&&max&&min"), std::string::npos);
}

TEST(Plane, SegmentBox) {
    const ZoVec lo{0, 0, 0}, hi{1, 1, 1};
    struct Case {
        ZoVec p0, p1;
        float margin;
        int hit;
        ZoVec at;
    };
    const Case cases[] = {
        {{2, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 0, 1, {1, 0.5f, 0.5f}},
        {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, 0, 1, {0, 0.5f, 0.5f}},
        {{0.5f, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, 0, 1, {0, 0, 0}},
        {{-1, 2, 0.5f}, {2, 2, 0.5f}, 0, 0, {}},
        {{2, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, 0, 0, {}},
        {{-1, 1.05f, 0.5f}, {2, 1.05f, 0.5f}, 0, 0, {}},
        {{-1, 1.05f, 0.5f}, {2, 1.05f, 0.5f}, 0.1f, 1, {-0.1f, 1.05f, 0.5f}},
        {{0.5f, 3, 0.5f}, {0.5f, -3, 0.5f}, 0, 1, {0.5f, 1, 0.5f}},    // the Y face
        {{0.5f, 0.5f, -2}, {0.5f, 0.5f, 0.5f}, 0, 1, {0.5f, 0.5f, 0}}, // the Z face
    };
    for (const Case &c : cases) {
        ZoVec out{9, 9, 9};
        EXPECT_EQ(
            ZoSegmentBoxIntersect(&lo, &hi, &ZoMtxIdentityConst, &c.p0, &c.p1, &out, c.margin),
            c.hit)
            << c.p0.x << "," << c.p0.y << " margin " << c.margin;
        if (c.hit)
            ExpectVec(out, c.at.x, c.at.y, c.at.z);
    }
    // Without an out pointer an inside end point answers at once.
    const ZoVec far{5, 5, 5}, in{0.5f, 0.5f, 0.5f};
    EXPECT_EQ(ZoSegmentBoxIntersect(&lo, &hi, &ZoMtxIdentityConst, &far, &in, nullptr, 0), 1);
    // The box lives in the matrix's local space: moved by (10, 0, 0).
    VuMtx m = ZoMtxIdentityConst;
    m.m[3][0] = 10;
    ZoVec w0{8, 0.5f, 0.5f}, w1{12, 0.5f, 0.5f}, out;
    EXPECT_EQ(ZoSegmentBoxIntersect(&lo, &hi, &m, &w0, &w1, &out, 0), 1);
    ExpectVec(out, 0, 0.5f, 0.5f);
}

TEST(Random, FirstValues) {
    // The 16-bit generator has no seed call: its start seed shows only in a
    // process's first draw, made here in a child process of its own.
    EXPECT_EXIT(std::_Exit(ZoRand16() == (4965 * 9421 + 1) % 65536 ? 0 : 1),
                testing::ExitedWithCode(0), "");
    // The others from their seeds, in a fresh order of calls.
    ZoRandSetSeed(0);
    float f = ZoRandFloat();
    EXPECT_EQ(f, static_cast<float>(1013904223u & 0x7FFFFF) / 8388608.0f);
    ZoRandSetSeed(0);
    EXPECT_EQ(ZoRandInt(), 1013904223);
    uint32_t seed = 0;
    EXPECT_EQ(ZoRandIntSeed(&seed), 1013904223);
    EXPECT_EQ(seed, 1013904223u);
    seed = 0;
    EXPECT_EQ(ZoRandFloatSeed(&seed), f);
    const int32_t mask = 0x75BD924;
    const int32_t first = static_cast<int32_t>((16807LL * (1 ^ mask)) % 2147483647) ^ mask;
    ZoRandMinStdSetSeed(nullptr, 1);
    EXPECT_EQ(ZoRandMinStd(nullptr), first);
    int32_t own = 0;
    EXPECT_EQ(ZoRandMinStd(&own), first);
    own = mask;
    EXPECT_EQ(ZoRandMinStd(&own), mask);
    EXPECT_EQ(ZoRandMinStd(&own), mask);
    // Against the plain recurrence for a run of values.
    int64_t plain = 12345 ^ mask;
    own = 12345;
    for (int i = 0; i < 1000; i++) {
        plain = (plain * 16807) % 2147483647;
        ASSERT_EQ(ZoRandMinStd(&own), static_cast<int32_t>(plain) ^ mask);
    }
    for (int i = 0; i < 100; i++) {
        float r = ZoRandFloat();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
}

} // namespace
