// Fractal patches on the main processor: exact splits, shared-edge seeds,
// patch spheres, the work grid and cells, height sampling and the shade.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fatal_trap.h"
#include "ps2txtr.h"
#include "zofpatch.h"
#include "zomem.h"

namespace {

// h(u, v) from G with the two Hermite bases.
float Height(const ZoFPatch &p, float u, float v) {
    // The weights come in the order start value, start slope, end slope, end value.
    auto b = [](float t, float out[4]) {
        const float t2 = t * t, t3 = t2 * t;
        out[0] = 2 * t3 - 3 * t2 + 1, out[1] = t3 - 2 * t2 + t, out[2] = t3 - t2,
        out[3] = -2 * t3 + 3 * t2;
    };
    float bu[4], bv[4];
    b(u, bu);
    b(v, bv);
    // Columns of G put the start slope before the start value, while rows keep the order of the
    // basis. The corner heights are therefore G[0][1], G[0][3], G[3][1] and G[3][3], with u
    // running along the columns and v along the rows.
    const float cu[4] = {bu[1], bu[0], bu[2], bu[3]};
    float h = 0;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            h += bv[r] * p.G[r][c] * cu[c];
    return h;
}

// Copies the bits unchanged, so that a seed is an exact pattern and not a converted number.
float SeedOf(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// A 2 by 3 patch in the xy plane with uneven heights. Bit 0 of a corner's number is its u and bit
// 1 its v, so corner 3 lies at (2, 3).
ZoFPatch Curved() {
    alignas(16) ZoFPatch p{};
    const float g[4][4] = {{0.3f, 1.0f, -0.2f, 0.5f},
                           {0.1f, 0.4f, 0.7f, -0.3f},
                           {-0.5f, 0.2f, 0.6f, 0.9f},
                           {0.25f, -0.4f, 0.15f, 0.8f}};
    std::memcpy(p.G, g, sizeof g);
    for (int c = 0; c < 4; c++) {
        p.pos[c][0] = float(c & 1) * 2.0f, p.pos[c][1] = float(c >> 1) * 3.0f, p.pos[c][3] = 1;
        p.dir[c][2] = 1.0f + 0.1f * float(c);
        p.uv[c][0] = float(c & 1), p.uv[c][1] = float(c >> 1);
        // The fourth uv component carries the corner's seed, different at each corner.
        p.uv[c][3] = SeedOf(0x3e000000u + uint32_t(c) * 37u);
    }
    return p;
}

TEST(FPatch, ASplitWithoutDisplacementReproducesTheParent) {
    const ZoFPatch parent = Curved();
    alignas(16) ZoFPatch kids[4];
    ZoFPatchSplit(&parent, kids, 0.0f);
    // Children are numbered the other way round from corners: bit 1 is the u half and bit 0 the v
    // half.
    const float offset[4][2] = {{0, 0}, {0, 0.5f}, {0.5f, 0}, {0.5f, 0.5f}}; // (u, v) of each child
    for (int k = 0; k < 4; k++)
        for (float u : {0.0f, 0.3f, 1.0f})
            for (float v : {0.0f, 0.6f, 1.0f}) {
                // Each child covers half the parent's range: child 3 at (0.3, 0.6) is the parent's
                // (0.65, 0.8).
                const float pu = offset[k][0] + u / 2, pv = offset[k][1] + v / 2;
                EXPECT_NEAR(Height(kids[k], u, v), Height(parent, pu, pv), 1e-5f) << k;
                float a[3], b[3];
                ZoFPatchEvalPoint(a, &kids[k], u, v, 0.5f);
                ZoFPatchEvalPoint(b, &parent, pu, pv, 0.5f);
                for (int i = 0; i < 3; i++)
                    EXPECT_NEAR(a[i], b[i], 1e-5f) << k;
            }
}

TEST(FPatch, TheRandomTableIsFixedAndSmall) {
    const float(*t)[4] = ZoFPatchRandomTable();
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(t[i][0], 0.0f);
        EXPECT_EQ(t[i][3], 0.0f);
        EXPECT_EQ(t[i][1], t[i][2]);
        EXPECT_LT(std::fabs(t[i][1]), 0.35f);
    }
    // Kept as a copy, so that a second call that refilled the table with other values would be
    // noticed.
    const float first = t[0][1];
    EXPECT_EQ(ZoFPatchRandomTable()[0][1], first);
}

// Two patches side by side sharing the edge u = 1 / u = 0 with equal seeds
// there: their heights agree along it after two levels of displacement.
TEST(FPatch, NeighboursWithSharedSeedsAgreeAlongTheirEdge) {
    ZoFPatch a = Curved(), b = Curved();
    // With all heights and slopes at zero, whatever stands along the edge comes from the
    // displacement alone.
    std::memset(a.G, 0, sizeof a.G);
    std::memset(b.G, 0, sizeof b.G);
    // Corners 1 and 3 of a are its u = 1 side, and 0 and 2 of b its u = 0 side. Different seeds
    // here would let the two edges drift apart.
    b.uv[0][3] = a.uv[1][3];
    b.uv[2][3] = a.uv[3][3];
    std::vector<ZoFPatch> la(16), lb(16);
    ZoFPatch *ca = la.data(), *cb = lb.data();
    // Three levels count the patch itself, so there are two splits and 4 * 4 = 16 leaves, the size
    // of the vectors.
    ZoFPatchBuildFractal(3, &a, &ca, 1.0f, 1.0f, 1.0f);
    ZoFPatchBuildFractal(3, &b, &cb, 1.0f, 1.0f, 1.0f);
    // Leaves in order: child 0..3 of child 0..3; u-high children are 2, 3.
    const int edgeA[4] = {10, 11, 14, 15}, edgeB[4] = {0, 1, 4, 5}; // u = 1 of a, u = 0 of b
    for (int k = 0; k < 4; k++)
        for (float v : {0.0f, 1.0f})
            EXPECT_FLOAT_EQ(Height(la[size_t(edgeA[k])], 1.0f, v),
                            Height(lb[size_t(edgeB[k])], 0.0f, v))
                << k;
}

TEST(FPatch, SpheresOfOneAndThreeLevels) {
    struct Case {
        int levels, count;
    } const cases[] = {{1, 6}, {3, 96}};
    // A cube's six faces give 6 patches at one level, and each further level multiplies them by
    // four: 6 * 4 * 4 = 96.
    for (const Case &c : cases) {
        int n = 0;
        ZoFPatch *all = ZoFPatchCreateSphere(c.levels, &n, 5);
        ASSERT_EQ(n, c.count);
        for (int i = 0; i < n; i++)
            for (int k = 0; k < 4; k++) {
                const float *p = all[i].pos[k];
                EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 5.0f, 1e-4f);
                EXPECT_EQ(all[i].uv[k][0], float(k & 1));
                EXPECT_EQ(all[i].uv[k][1], float(k >> 1));
            }
        // The array belongs to the caller, who frees it with ZO_FREE.
        ZO_FREE(all);
    }
}

TEST(FPatch, CellsTakeTheGridAndTheHeightArray) {
    const ZoFPatch p = Curved();
    // The grid has 9 by 9 vertices with u running fastest, so 40 = 4 * 9 + 4 is the centre and
    // vertex 1 lies at u = 1/8, which is x = 0.25.
    std::vector<ZoFPatchGridVertex> grid(81);
    ZoFPatchBuildGrid(&p, grid.data());
    EXPECT_EQ(grid[80].pos[0], 2.0f);
    EXPECT_NEAR(grid[40].pos[0], 1.0f, 1e-6f); // the centre
    EXPECT_NEAR(grid[40].pos[1], 1.5f, 1e-6f);
    EXPECT_NEAR(grid[1].pos[0], 0.25f, 1e-6f);
    std::vector<float> heights(ZOFPATCH_HEIGHTS);
    // Each entry holds its own index, so a value found in a cell tells where it was read.
    for (int i = 0; i < ZOFPATCH_HEIGHTS; i++)
        heights[size_t(i)] = float(i);
    alignas(16) ZoFPatch cell;
    // Cell 63 is the last of 8 by 8, in row 7 and column 7. Its corners are 7 * 9 + 7 = 70, then
    // 71, and one row on 79 and 80.
    ZoFPatchGetCellFromGrid(&p, heights.data(), 63, &cell);
    EXPECT_EQ(cell.G[0][1], 70.0f);
    EXPECT_EQ(cell.G[0][3], 71.0f);
    EXPECT_EQ(cell.G[3][1], 79.0f);
    EXPECT_EQ(cell.G[3][3], 80.0f);
    // The 81 heights are followed by 81 slopes in u and then 81 in v, so corner 70 has its slopes
    // at 151 and 232.
    EXPECT_EQ(cell.G[0][0], 81.0f + 70.0f);  // dh/du
    EXPECT_EQ(cell.G[1][1], 162.0f + 70.0f); // dh/dv
    EXPECT_EQ(cell.G[1][0], 0.0f);           // twist
    EXPECT_EQ(cell.pos[3][0], 2.0f);
    // The split descent reaches the same corners.
    alignas(16) ZoFPatch bySplit, bilinear;
    ZoFPatchGetCell(&p, heights.data(), 63, &bySplit);
    ZoFPatchGetCellBilinear(&p, heights.data(), 63, &bilinear);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(bySplit.pos[3][k], cell.pos[3][k], 1e-5f);
        EXPECT_NEAR(bilinear.pos[0][k], cell.pos[0][k], 1e-5f);
    }
    EXPECT_EQ(bySplit.G[0][1], 70.0f);
}

TEST(FPatch, SamplingWithoutLevelsGivesTheNearestCorner) {
    const ZoFPatch p = Curved();
    // A value no slope takes here, to show whether the call wrote anything.
    float du = -7.0f, dv = -7.0f;
    // At level 0, (0.9, 0.2) rounds to the corner u = 1, v = 0, and (0.1, 0.8) below to u = 0, v =
    // 1. No blending takes place.
    EXPECT_EQ(ZoFPatchSampleHeight(&p, 0, &du, &dv, 0, 0.9f, 0.2f, 1.0f), p.G[0][3]);
    EXPECT_EQ(du, -7.0f); // no slopes written
    EXPECT_EQ(ZoFPatchSampleHeight(&p, 0, &du, &dv, 0, 0.1f, 0.8f, 1.0f), p.G[3][1]);
    ZoFPatchSampleHeight(&p, 2, &du, &dv, 1, 0.4f, 0.4f, 0.0f);
    EXPECT_NE(du, -7.0f);
}

TEST(FPatch, LocateInvertsThePatch) {
    const ZoFPatch p = Curved();
    float world[3];
    // The point is made from known parameters, so the search must come back to 0.3 and 0.7.
    ZoFPatchEvalPoint(world, &p, 0.3f, 0.7f, 0.25f);
    float u, v, tu[3], tv[3];
    ZoFPatchLocate(&p, world, &u, &v, tu, tv);
    EXPECT_NEAR(u, 0.3f, 1e-4f);
    EXPECT_NEAR(v, 0.7f, 1e-4f);
}

TEST(FPatch, ShadeAndShadeImage) {
    const float light[3] = {0, 0, 1};
    // With zero slopes the normal points along the light, so the shade is 200 + 10. The next case
    // would be 400 and is held at 255.
    EXPECT_FLOAT_EQ(ZoFPatchShade(light, 200, 10, 0, 0), 210.0f);
    EXPECT_FLOAT_EQ(ZoFPatchShade(light, 400, 0, 0, 0), 255.0f);
    ZoTexDesc d{};
    ZoFPatchCreateShadeImage(&d, 3, light, 1.0f, 100, 0);
    EXPECT_EQ(d.type, 3u);
    EXPECT_EQ(d.width, 3);
    // The centre texel has slope 0: full brightness in all four bytes.
    EXPECT_EQ(d.pixels[4 * 4], 100);
    EXPECT_EQ(d.pixels[4 * 4 + 3], 100);
    // The corner texel has a slope of size 1 in both directions, so its normal has length sqrt(3)
    // and the light gives 100 / 1.732 = 57.7, cut to 57.
    EXPECT_EQ(d.pixels[0], uint8_t(100.0f / std::sqrt(3.0f)));
    ZO_FREE(d.pixels);
}

} // namespace
