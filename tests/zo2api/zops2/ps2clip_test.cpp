#include <gtest/gtest.h>

#include <cstring>

#include "ps2clip.h"

namespace {

// A vertex whose attributes are linear functions of its position, so an
// interpolated vertex must satisfy the same functions.
ZoClipVertex Vertex(float x, float y, float z, float w) {
    ZoClipVertex v;
    for (int i = 0; i < 12; i++)
        v.attr[i] = static_cast<float>(i) + x * 2 - y + z * 0.5f + w * (i % 3);
    v.x = x, v.y = y, v.z = z, v.w = w;
    return v;
}

void ExpectLinearAttributes(const ZoClipVertex &v) {
    ZoClipVertex want = Vertex(v.x, v.y, v.z, v.w);
    for (int i = 0; i < 12; i++)
        EXPECT_NEAR(v.attr[i], want.attr[i], 1e-4) << i;
}

bool Inside(const ZoClipVertex &v) {
    const float e = 1e-5f;
    return v.x <= v.w + e && v.x >= -v.w - e && v.y <= v.w + e && v.y >= -v.w - e &&
           v.z >= -v.w - e;
}

TEST(Clip, InsideTriangleUnchanged) {
    ZoClipVertex a = Vertex(0, 0, 0, 1), b = Vertex(0.5f, 0, 0, 1),
                 c = Vertex(0, 1, 0.5f, 1); // y = w on an edge
    ASSERT_EQ(ZoClipTriangle(&a, &b, &c), 3);
    const ZoClipVertex *r = ZoClipResult();
    EXPECT_EQ(0, memcmp(&r[0], &a, sizeof a));
    EXPECT_EQ(0, memcmp(&r[1], &b, sizeof b));
    EXPECT_EQ(0, memcmp(&r[2], &c, sizeof c));
}

TEST(Clip, FarPlaneIsNotUsed) {
    ZoClipVertex a = Vertex(0, 0, 2, 1), b = Vertex(0.5f, 0, 3, 1), c = Vertex(0, 0.5f, 4, 1);
    EXPECT_EQ(ZoClipTriangle(&a, &b, &c), 3);
}

TEST(Clip, RejectedBeyondOnePlane) {
    ZoClipVertex a = Vertex(-2, 0, 0, 1), b = Vertex(-3, 5, 0, 1), c = Vertex(-1.5f, -5, 0, 1);
    EXPECT_EQ(ZoClipTriangle(&a, &b, &c), 0);
}

TEST(Clip, OneCornerCutOffGivesFourVertices) {
    // Corner b lies beyond x = w; a vertex exactly on the plane counts as inside.
    ZoClipVertex a = Vertex(0, 0, 0, 1), b = Vertex(3, 0, 0, 1), c = Vertex(0, 0.5f, 0, 1);
    ASSERT_EQ(ZoClipTriangle(&a, &b, &c), 4);
    const ZoClipVertex *r = ZoClipResult();
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(Inside(r[i])) << i;
        ExpectLinearAttributes(r[i]);
    }
    EXPECT_FLOAT_EQ(r[1].x, 1.0f);
    EXPECT_FLOAT_EQ(r[2].x, 1.0f);
    EXPECT_FLOAT_EQ(r[2].y, 0.5f * (2.0f / 3.0f));
    ZoClipVertex on = Vertex(1, 0, 0, 1);
    EXPECT_EQ(ZoClipTriangle(&a, &on, &c), 3);
}

TEST(Clip, AgainstTheViewVolume) {
    // Crosses near, left, right and top: every output vertex lies inside,
    // every attribute follows the position.
    ZoClipVertex a = Vertex(-4, 0.2f, 1, 2), b = Vertex(5, -0.5f, -3, 1),
                 c = Vertex(0.3f, 6, 0.5f, 1.5f);
    int n = ZoClipTriangle(&a, &b, &c);
    ASSERT_GE(n, 3);
    ASSERT_LE(n, ZOCLIP_MAX_VERTICES);
    const ZoClipVertex *r = ZoClipResult();
    for (int i = 0; i < n; i++) {
        EXPECT_TRUE(Inside(r[i])) << i;
        ExpectLinearAttributes(r[i]);
    }
}

TEST(Clip, ClippedAwayEntirely) {
    // Not beyond any single plane, yet outside the volume's corner.
    ZoClipVertex a = Vertex(3, 0.5f, 0, 1), b = Vertex(0.5f, 3, 0, 1), c = Vertex(3, 3, 0, 1);
    EXPECT_EQ(ZoClipTriangle(&a, &b, &c), 0);
}

TEST(Clip, RunningOutcodeWord) {
    // A rejected triangle stays in slots 0..2 of the current buffer.
    ZoClipVertex a = Vertex(-2, 2, 0, 1), b = Vertex(-2, 0, 0, 1), c = Vertex(-3, 0, -2, 1);
    ASSERT_EQ(ZoClipTriangle(&a, &b, &c), 0);
    EXPECT_EQ(ZoClipOutcode(0) & 0x3F, ZOCLIP_XMIN | ZOCLIP_YMAX);
    EXPECT_EQ(ZoClipOutcode(2) & 0xFFF,
              (ZOCLIP_XMIN | ZOCLIP_ZMIN) | ((ZOCLIP_XMIN | ZOCLIP_YMAX) << 6));
}

} // namespace
