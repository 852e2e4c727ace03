/*
 * Exercises special terrain, meaning box, sphere and cylinder volumes attached to scene instances,
 * from a generated block through collision to line drawing. Build turns object descriptions into a
 * block, lays a table over it and makes that table current; Collide then asks whatever table is
 * current, so a test has to build before it collides. The current table is shared state outside
 * the fixtures, which is why it is reset around the tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fatal_trap.h"
#include "line_fixture.h"
#include "specterr.h"
#include "specterrblock.h"
#include "zoerror.h"
#include "zogscn.h"

namespace {

using zotools::SpecTerrObject;
using zotools::SpecTerrVolume;

class SpecTerr : public ::testing::Test {
  protected:
    void SetUp() override {
        SpecialTerrainStateReset();
        for (ZoGScnInstance &p : placed) {
            p = ZoGScnInstance{};
            ZoMtxIdentity(&p.matrix);
            // 5 is bit 0, drawn, plus bit 2, which collision requires; the cylinder test takes bit
            // 2 away to show it.
            p.flags = 5;
        }
        scene.instances = placed;
        scene.instanceCount = 2;
    }
    void TearDown() override {
        SpecialTerrainStateReset();
        ZoErrorStatus = 0;
    }
    SpecialTerrainTable *Build(const std::vector<SpecTerrObject> &objects) {
        // The block is a member because the table refers to the objects in it: the cursor moves
        // past the table and its pointers alone. A second Build overwrites both block and memory,
        // so an earlier table is no longer valid.
        block = zotools::WriteSpecTerrBlock(objects);
        uint8_t *cursor = memory;
        SpecialTerrainTable *t = SpecialTerrainTableFromBlock(&scene, block.data(), &cursor);
        used = size_t(cursor - memory);
        SpecialTerrainSetCurrent(t);
        return t;
    }
    int Collide(ZoVec p, float r) {
        // Preset to values no test expects, so a check cannot pass on what a previous call left
        // behind.
        normal = {9, 9, 9};
        surface = -1;
        return SpecialTerrainCollide(p, &normal, &surface, r);
    }

    ZoGScnInstance placed[2];
    ZoGScn scene{};
    std::vector<int32_t> block;
    alignas(16) uint8_t memory[256] = {};
    size_t used = 0;
    ZoVec normal{};
    int32_t surface = 0;
};

const float kLo[3] = {-1, -1, -1}, kHi[3] = {1, 1, 1};

TEST_F(SpecTerr, TheTableMapsInstancesToObjects) {
    SpecialTerrainTable *t =
        Build({{.instance = 1, .volumes = {{.kind = 7, .data = {}}, {1, 3, {0, 0, 0, 1}}}}});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(used, sizeof(SpecialTerrainTable) + 2 * sizeof(void *));
    EXPECT_EQ(t->objects[0], nullptr);
    ASSERT_NE(t->objects[1], nullptr);
    // 16 bytes of object header, 8 for the volume without data, and 8 + 4 floats = 24 for the
    // sphere.
    EXPECT_EQ(t->objects[1]->size, 16u + 8 + 24);
    // The unknown kind takes 8 bytes and is skipped: the sphere behind it hits.
    EXPECT_EQ(Collide({0.5f, 0, 0}, 0), 1);
    EXPECT_EQ(surface, 3);
    // This program's terrain hands over no block.
    uint8_t *cursor = memory;
    EXPECT_EQ(CreateSpecialTerrainInstanceArray(&scene, &cursor), nullptr);
    EXPECT_EQ(CreateSpecialTerrainInstanceArray(nullptr, &cursor), nullptr);
}

TEST_F(SpecTerr, BoxNormalsFollowFacesEdgesOrTheCentre) {
    Build({{.instance = 0, .flags = 1, .volumes = {zotools::SpecTerrBox(kLo, kHi, 4)}}});
    struct Case {
        ZoVec p;
        float r;
        ZoVec n;
    } cases[] = {
        {{1.2f, 0, 0}, 0.5f, {1, 0, 0}},    // face
        {{1.2f, 1.2f, 0}, 0.5f, {1, 1, 0}}, // edge: the sum, not normalised
        {{0, 0, -0.5f}, 0.1f, {0, 0, -1}},  // inside: centre to point
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Collide(c.p, c.r), 2);
        EXPECT_NEAR(normal.x, c.n.x, 1e-5f);
        EXPECT_NEAR(normal.y, c.n.y, 1e-5f);
        EXPECT_NEAR(normal.z, c.n.z, 1e-5f);
        EXPECT_EQ(surface, 4);
    }
    // The face lies at x = 1, so the point is 1 away and a radius of 0.5 does not reach it.
    EXPECT_EQ(Collide({2, 0, 0}, 0.5f), 0);
}

TEST_F(SpecTerr, SpheresAndCylindersMoveWithTheirInstance) {
    placed[1].matrix.m[3][0] = 10;
    Build({{.instance = 1, .radius = 5, .volumes = {{3, 6, {0, 0, 0, 2, 1}}}}});
    EXPECT_EQ(Collide({10.5f, 1, 0}, 0), 1);
    EXPECT_NEAR(normal.x, 1, 1e-6f);
    EXPECT_EQ(normal.y, 0);
    EXPECT_EQ(Collide({10.5f, 3.5f, 0}, 0), 0);
    // This point would hit if the instance's offset of 10 along x were ignored.
    EXPECT_EQ(Collide({0.5f, 1, 0}, 0), 0);
    // Drawn but without bit 2: never collides.
    placed[1].flags = 1;
    EXPECT_EQ(Collide({10.5f, 1, 0}, 0), 0);
}

TEST_F(SpecTerr, APositionAtTheBoundingReachIsStillTested) {
    Build({{.instance = 0, .radius = 1, .volumes = {{1, 2, {0, 0, 0, 3}}}}});
    EXPECT_EQ(Collide({2, 0, 0}, 1), 1); // |P| = radius + r exactly
    // The sphere of radius 3 would still reach this point, so the miss comes from the bounding
    // test: 2.01 > 1 + 1.
    EXPECT_EQ(Collide({2.01f, 0, 0}, 1), 0);
    SpecialTerrainSetCurrent(nullptr);
    EXPECT_EQ(Collide({0, 0, 0}, 1), 0);
}

TEST_F(SpecTerr, KindZeroAndBadIndicesAreFatal) {
    zotest::FatalTrap trap;
    Build({{.instance = 5, .volumes = {}}});
    EXPECT_EQ(trap.count(), 1);
    Build({{.instance = 0, .volumes = {{.kind = 0, .data = {}}}}});
    EXPECT_EQ(trap.count(), 2);
    // Building with kind 0 has trapped once already; walking the volumes traps again and reports
    // no hit.
    EXPECT_EQ(Collide({0, 0, 0}, 1), 0);
    EXPECT_EQ(trap.count(), 3);
}

class SpecTerrDraw : public zotest::LineScene {};

TEST_F(SpecTerrDraw, EveryVolumeIsDrawnInLines) {
    SpecialTerrainStateReset();
    ZoGScnInstance placed{};
    ZoMtxIdentity(&placed.matrix);
    placed.matrix.m[3][2] = 20;
    ZoGScn scene{};
    scene.instances = &placed;
    scene.instanceCount = 1;
    const std::vector<int32_t> block = zotools::WriteSpecTerrBlock(
        {{.instance = 0,
          .flags = 1,
          .volumes = {
              zotools::SpecTerrBox(kLo, kHi, 4), {1, 0, {0, 0, 0, 1}}, {3, 0, {0, 0, 0, 1, 1}}}}});
    alignas(16) uint8_t memory[64];
    uint8_t *cursor = memory;
    SpecialTerrainSetCurrent(SpecialTerrainTableFromBlock(&scene, block.data(), &cursor));
    SpecialTerrainDebugDraw();
    EXPECT_EQ(zotest::DrawnLineColours().size(), 3u + 6 + 3 + 1);
    SpecialTerrainSetDebug(0, 0);
    SpecialTerrainDebugDraw();
    // The count runs on over the draws: 13 from the first, 10 from this one, and none from the
    // next, which selects an object that is not there.
    EXPECT_EQ(zotest::DrawnLineColours().size(), 2 * 13u - 3);
    SpecialTerrainSetDebug(1, 1); // no such object
    SpecialTerrainDebugDraw();
    EXPECT_EQ(zotest::DrawnLineColours().size(), 2 * 13u - 3);
    // The current table lies in this test's own stack arrays, so it is dropped before they go.
    SpecialTerrainStateReset();
}

} // namespace
