#include "zovis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "camera_fixture.h"
#include "line_fixture.h"
#include "scenechunks.h"
#include "zogscn.h"
#include "zoportal.h"

namespace {

using zotools::GridSpec;

class VisGrid : public zotest::CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        ZoVisibilityPvsForget();
    }
    void TearDown() override {
        ZoVisibilityPvsForget();
        CameraTest::TearDown();
    }
    void CameraAt(float x, float z) {
        camera_->mtx.m[3][0] = x;
        camera_->mtx.m[3][2] = z;
        MakeCurrent();
    }
    // A 4 x 2 grid over x 0..8, z 0..4; every cell's row is its own number.
    std::vector<uint8_t> Image(int32_t packing, int32_t rowSize = 4) {
        GridSpec g;
        g.columns = 4;
        g.rows = 2;
        g.maxX = 8;
        g.maxZ = 4;
        g.packing = packing;
        g.rowSize = rowSize;
        for (int c = 0; c < 8; c++) {
            std::vector<uint8_t> row(size_t(rowSize), uint8_t(0x10 + c));
            g.cells.push_back(packing == 1 ? zotools::PackRow(row) : row);
        }
        return zotools::WriteGridChunk(g);
    }
    ZoVisContext vis{};
};

TEST_F(VisGrid, PlainRowOfTheCameraCell) {
    auto image = Image(0);
    vis.grid = ZoVisGridRelocate(image.data(), uint32_t(image.size()));
    ASSERT_NE(vis.grid, nullptr);
    CameraAt(3.0f, 3.0f); // cx 1, cz 1: cell 5
    ZoVisibilityPvsLookup(&vis);
    ASSERT_NE(vis.row, nullptr);
    EXPECT_EQ(vis.row[0], 0x15);
    EXPECT_EQ(ZoVisPvsFound, 1);
    vis.row = nullptr;
    CameraAt(9.0f, 3.0f); // outside: the row stays null
    ZoVisibilityPvsLookup(&vis);
    EXPECT_EQ(vis.row, nullptr);
}

TEST_F(VisGrid, CameraOnTheMaximumEdgeUsesTheLastCell) {
    auto image = Image(0);
    vis.grid = ZoVisGridRelocate(image.data(), uint32_t(image.size()));
    CameraAt(8.0f, 4.0f);
    ZoVisibilityPvsLookup(&vis);
    ASSERT_NE(vis.row, nullptr);
    EXPECT_EQ(vis.row[0], 0x17);
}

TEST_F(VisGrid, PackedRowDecodesOncePerCellAndGrid) {
    auto image = Image(1), other = Image(1);
    vis.grid = ZoVisGridRelocate(image.data(), uint32_t(image.size()));
    CameraAt(1.0f, 1.0f); // cell 0
    ZoVisibilityPvsLookup(&vis);
    ASSERT_NE(vis.row, nullptr);
    EXPECT_EQ(vis.row[3], 0x10);
    // Change the stored row: a second lookup in the same cell keeps the decoded one.
    uint8_t *stored = const_cast<uint8_t *>(vis.grid->cells[0]);
    stored[1] = 0x77;
    ZoVisibilityPvsLookup(&vis);
    EXPECT_EQ(vis.row[0], 0x10);
    // Another grid with the same cell number decodes its own row.
    ZoVisContext second{};
    second.grid = ZoVisGridRelocate(other.data(), uint32_t(other.size()));
    const_cast<uint8_t *>(second.grid->cells[0])[1] = 0x66;
    ZoVisibilityPvsLookup(&second);
    EXPECT_EQ(second.row[0], 0x66);
}

TEST_F(VisGrid, RunsStopAtTheRowSizeAndLongRowsAreRefused) {
    // One run of 63 0xFF bytes for a row of 3: nothing past byte 2 is written.
    GridSpec g;
    g.packing = 1;
    g.rowSize = 3;
    g.cells = {{uint8_t(63 << 2 | 1)}};
    auto image = zotools::WriteGridChunk(g);
    vis.grid = ZoVisGridRelocate(image.data(), uint32_t(image.size()));
    ASSERT_NE(vis.grid, nullptr);
    CameraAt(0.5f, 0.5f);
    ZoVisibilityPvsLookup(&vis);
    ASSERT_NE(vis.row, nullptr);
    EXPECT_EQ(vis.row[0] & vis.row[1] & vis.row[2], 0xFF);
    EXPECT_NE(vis.row[3], 0xFF); // the rest of the buffer untouched
    // A row larger than the unpack buffer is refused: everything may be visible.
    auto big = Image(1, ZOVIS_UNPACK_BYTES + 1);
    ZoVisContext bigVis{};
    bigVis.grid = ZoVisGridRelocate(big.data(), uint32_t(big.size()));
    ASSERT_NE(bigVis.grid, nullptr);
    ZoVisibilityPvsLookup(&bigVis);
    EXPECT_EQ(bigVis.row, nullptr);
}

TEST_F(VisGrid, PreparationCullsFromTheFrozenCamera) {
    auto image = Image(0);
    ZoGScn scene{};
    scene.instanceCount = 3;
    scene.vis.grid = ZoVisGridRelocate(image.data(), uint32_t(image.size()));
    uint8_t codes[1] = {};
    EXPECT_EQ(ZoVisibilityPrepare(&scene, nullptr), nullptr);
    CameraAt(1.0f, 1.0f); // cell 0
    ZoVisFreezeCamera = 1;
    ZoVisContext *vis = ZoVisibilityPrepare(&scene, codes);
    ASSERT_EQ(vis, &scene.vis);
    EXPECT_EQ(vis->row[0], 0x10);
    EXPECT_EQ(vis->count, 3);
    CameraAt(7.0f, 3.0f); // the live camera moves to cell 7
    vis = ZoVisibilityPrepare(&scene, codes);
    EXPECT_EQ(vis->row[0], 0x10);
    EXPECT_FLOAT_EQ(ZoCameraGetCurrent()->mtx.m[3][0], 7.0f); // drawing camera back
    ZoVisFreezeCamera = 0;
    vis = ZoVisibilityPrepare(&scene, codes);
    EXPECT_EQ(vis->row[0], 0x17);
    ZoCameraCullFreeze(0);
    ZoVisEnable = 0;
    EXPECT_EQ(ZoVisibilityPrepare(&scene, codes), nullptr);
    ZoVisEnable = 1;
}

TEST_F(VisGrid, ReaderRefusesBadImages) {
    auto image = Image(1);
    EXPECT_EQ(ZoVisGridRelocate(image.data(), 40), nullptr);
    auto cut = image;
    cut.resize(cut.size() - 4); // the last row's bytes are missing
    EXPECT_EQ(ZoVisGridRelocate(cut.data(), uint32_t(cut.size())), nullptr);
    auto wild = Image(0);
    const uint32_t off = 0x7FFFFFF0;
    std::memcpy(wild.data() + 44, &off, 4);
    EXPECT_EQ(ZoVisGridRelocate(wild.data(), uint32_t(wild.size())), nullptr);
}

TEST_F(VisGrid, ReaderRefusesMisalignedTablesAndEndlessBounds) {
    auto misaligned = Image(0);
    const uint32_t table = 50; // a word table at a half-word offset
    std::memcpy(misaligned.data() + 44, &table, 4);
    EXPECT_EQ(ZoVisGridRelocate(misaligned.data(), uint32_t(misaligned.size())), nullptr);
    // Relocation rewrites the cell table in place: a table over the header
    // or a row over the table would change under the checks.
    auto overHeader = Image(0);
    const uint32_t header = 16;
    std::memcpy(overHeader.data() + 44, &header, 4);
    EXPECT_EQ(ZoVisGridRelocate(overHeader.data(), uint32_t(overHeader.size())), nullptr);
    auto rowOverTable = Image(0);
    const uint32_t inTable = 48 + 4;
    std::memcpy(rowOverTable.data() + 48 + 4 * 7, &inTable, 4);
    EXPECT_EQ(ZoVisGridRelocate(rowOverTable.data(), uint32_t(rowOverTable.size())), nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    struct Bounds {
        float minX, maxX, minZ, maxZ;
    };
    // Equal infinite bounds make a span with no value; no camera cell follows.
    for (const Bounds &b : {Bounds{-inf, -inf, 0, 4}, Bounds{0, 8, inf, inf}}) {
        auto image = Image(0);
        std::memcpy(image.data() + 8, &b, sizeof b);
        EXPECT_EQ(ZoVisGridRelocate(image.data(), uint32_t(image.size())), nullptr);
    }
}

TEST_F(VisGrid, GridWithoutCellTableFindsNoRow) {
    auto image = Image(0);
    std::memset(image.data() + 44, 0, 4);
    vis.grid = ZoVisGridRelocate(image.data(), uint32_t(image.size()));
    ASSERT_NE(vis.grid, nullptr);
    CameraAt(3.0f, 3.0f);
    ZoVisibilityPvsLookup(&vis);
    EXPECT_EQ(vis.row, nullptr);
    EXPECT_EQ(ZoVisPvsFound, 0);
}

// Cell numbers are ints: a grid with more cells is refused even without a
// table of rows, and the largest that fits finds its last cell.
TEST_F(VisGrid, CellNumbersStayInsideAnInt) {
    struct Case {
        int32_t columns, rows;
        bool taken;
    } cases[] = {{65531, 40000, false}, {65536, 32767, true}};
    for (const Case &c : cases) {
        GridSpec g;
        g.columns = c.columns;
        g.rows = c.rows;
        g.maxX = float(c.columns);
        g.maxZ = float(c.rows);
        auto image = zotools::WriteGridChunk(g);
        std::memset(image.data() + 44, 0, 4); // no table of rows
        vis.grid = ZoVisGridRelocate(image.data(), uint32_t(image.size()));
        EXPECT_EQ(vis.grid != nullptr, c.taken) << c.columns;
        if (!vis.grid)
            continue;
        CameraAt(g.maxX, g.maxZ); // the last cell
        ZoVisibilityPvsLookup(&vis);
        EXPECT_EQ(vis.row, nullptr);
    }
}

// Instance tree over four objects: a root (box 0) with two leaves.
class VisTree : public zotest::CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        camera_->mtx.m[3][2] = 0.0f;
        MakeCurrent();
        float sx, sy;
        ZoCameraGetFrustumSlopes(&sx, &sy);
        edgeX = -sx * 20.0f;
    }
    ZoVisTree *Build(const zotools::TreeSpec &spec) {
        image = zotools::WriteTreeChunk(spec);
        return ZoVisTreeRelocate(image.data(), uint32_t(image.size()));
    }
    std::vector<uint8_t> image;
    float edgeX = 0;
};

TEST_F(VisTree, CodesOfNodesAndObjects) {
    zotools::TreeSpec t;
    // Node 0: root crossing the left edge, children 1 and 2; node 1 wholly
    // inside holds objects 0 and 1; node 2 crosses and holds 2 (inside the
    // guard band) and 3 (beyond it).
    t.objects = {0, 1, 2, 3};
    t.objectBoxes = {{{0, 0, 20}, {1, 1, 1}},
                     {{1, 0, 20}, {1, 1, 1}},
                     {{edgeX, 0, 20}, {0.5f, 0.5f, 0.5f}},
                     {{edgeX, 0, 20}, {-edgeX * 20.0f, 0.5f, 0.5f}}};
    t.nodes = {{0, 4, 2, 1, 0, 0}, {1, 2, 0, 0, 0, 0}, {2, 2, 0, 0, 2, 2}};
    t.nodeBoxes = {{{edgeX * 4, 0, 20}, {-edgeX * 6, 2, 2}},
                   {{0.5f, 0, 20}, {2, 2, 2}},
                   {{edgeX * 5, 0, 20}, {-edgeX * 4.5f, 1, 1}}};
    t.roots = {0};
    t.fars = {0.0f};
    ZoVisContext vis{};
    vis.tree = Build(t);
    ASSERT_NE(vis.tree, nullptr);
    vis.count = 4;
    uint8_t codes[1] = {};
    vis.codes = codes;
    ZoVisTreeVisibility(&vis, nullptr);
    EXPECT_EQ(ZoVisCode(codes, 0), 1);
    EXPECT_EQ(ZoVisCode(codes, 1), 1);
    EXPECT_EQ(ZoVisCode(codes, 2), 1); // guard band
    EXPECT_EQ(ZoVisCode(codes, 3), 2);
    EXPECT_TRUE(vis.flags & ZOVIS_TREE_ACTIVE);
}

TEST_F(VisTree, NodeCrossingFarOpensButObjectsIgnoreIt) {
    ZoVisTreeInitPlanes();
    ZoVisTreeWorldPlanes();
    const float c[3] = {0, 0, 100}, e[3] = {1, 1, 1};
    EXPECT_EQ(ZoVisTreeTestBox(c, e, 0, 100.0f), 2);
    EXPECT_EQ(ZoVisTreeTestBox(c, e, 1, 100.0f), 1);
    EXPECT_EQ(ZoVisTreeTestBox(c, e, 1, 50.0f), 0);
}

TEST_F(VisTree, PlanesFollowAChangedFieldOfView) {
    zotools::TreeSpec t;
    t.objects = {0};
    t.objectBoxes = {{{0, 0, 0}, {0, 0, 0}}};
    t.nodes = {{0, 1, 0, 0, 0, 0}};
    t.nodeBoxes = {{{-0.6f * 10.0f, 0, 10}, {0.05f, 0.05f, 0.05f}}};
    t.roots = {0};
    t.fars = {0.0f};
    ZoVisContext vis{};
    vis.tree = Build(t);
    vis.count = 1;
    uint8_t codes[1] = {};
    vis.codes = codes;
    ZoVisTreeVisibility(&vis, nullptr);
    EXPECT_EQ(ZoVisCode(codes, 0), 0); // beyond the left edge at fov 0.75
    camera_->fov = 1.2f;
    MakeCurrent();
    codes[0] = 0;
    ZoVisTreeVisibility(&vis, nullptr);
    EXPECT_EQ(ZoVisCode(codes, 0), 1); // the wider view takes it in
}

TEST_F(VisTree, TreesWalkLastFirstAndLodSteps) {
    const float table[] = {100.0f, 25.0f, 4.0f, 0.0f};
    const float near[3] = {0, 0, 1}, mid[3] = {0, 0, 3}, far[3] = {0, 0, 50};
    EXPECT_EQ(ZoVisLodStep(0, near, table), 3);
    EXPECT_EQ(ZoVisLodStep(0, mid, table), 2);
    EXPECT_EQ(ZoVisLodStep(2, mid, table), 2);
    EXPECT_EQ(ZoVisLodStep(0, far, table), 0);
    EXPECT_EQ(ZoVisLodStep(3, near, table), 3);
}

TEST_F(VisTree, ReaderRefusesOutOfRangeNodes) {
    zotools::TreeSpec t;
    t.objects = {0};
    t.objectBoxes = {{{0, 0, 0}, {1, 1, 1}}};
    t.nodes = {{0, 2, 0, 0, 0, 0}}; // two objects, the list has one
    t.nodeBoxes = {{{0, 0, 0}, {1, 1, 1}}};
    t.roots = {0};
    t.fars = {0.0f};
    EXPECT_EQ(Build(t), nullptr);
    t.nodes = {{0, 1, 0, 0, 0, 0}};
    t.roots = {3};
    EXPECT_EQ(Build(t), nullptr);
}

TEST_F(VisTree, ReaderRefusesNodesThatAreNotATree) {
    struct Case {
        std::vector<zotools::TreeNode> nodes; // box, subtree, children, first child, own, first
        std::vector<uint16_t> roots;
    };
    const Case cases[] = {
        {{{0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0}}, {0}},                     // a node its own child
        {{{0, 0, 2, 1, 0, 0}, {0, 0, 1, 2, 0, 0}, {0, 0, 0, 0, 0, 0}}, {0}}, // two parents
        {{{0, 0, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0}}, {0, 1}},                  // a root with a parent
        {{{0, 0, 1, 0, 0, 0}}, {0}},                                         // a root its own child
    };
    for (const Case &c : cases) {
        zotools::TreeSpec t;
        t.nodes = c.nodes;
        t.nodeBoxes = {{{0, 0, 20}, {1, 1, 1}}};
        t.roots = c.roots;
        t.fars.assign(c.roots.size(), 0.0f);
        EXPECT_EQ(Build(t), nullptr);
        t.nodes = {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};
        EXPECT_NE(Build(t), nullptr); // the same tables without the bad links
    }
}

TEST_F(VisTree, ReaderRefusesMisalignedTables) {
    zotools::TreeSpec t;
    t.objects = {0};
    t.objectBoxes = {{{0, 0, 20}, {1, 1, 1}}};
    t.nodes = {{0, 1, 0, 0, 1, 0}};
    t.nodeBoxes = {{{0, 0, 20}, {1, 1, 1}}};
    t.roots = {0};
    t.fars = {0.0f};
    for (int field : {8, 12, 20, 24, 32, 36}) {
        ASSERT_NE(Build(t), nullptr);
        image = zotools::WriteTreeChunk(t);
        uint32_t off;
        std::memcpy(&off, image.data() + field, 4);
        off += 1;
        std::memcpy(image.data() + field, &off, 4);
        EXPECT_EQ(ZoVisTreeRelocate(image.data(), uint32_t(image.size())), nullptr) << field;
    }
    // A table over the header would read offsets the reader rewrites.
    image = zotools::WriteTreeChunk(t);
    const uint32_t header = 4;
    std::memcpy(image.data() + 20, &header, 4);
    EXPECT_EQ(ZoVisTreeRelocate(image.data(), uint32_t(image.size())), nullptr);
}

} // namespace

namespace {

class VisWalks : public zotest::CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        MakeCurrent();
    }
};

ZoVisBoxNode BoxNode(float x0, float x1, float z0, float z1) {
    ZoVisBoxNode n{};
    n.min[0] = x0;
    n.max[0] = x1;
    n.min[1] = -1;
    n.max[1] = 1;
    n.min[2] = z0;
    n.max[2] = z1;
    return n;
}

// The box-tree walk draws its boxes into the 2D stream, which this fixture gives.
class VisDraw : public zotest::LineScene {
  protected:
    void TearDown() override {
        ZoVisBoxTreeDraw = 1;
        ZoVisBoxTreeEnable = 0;
        LineScene::TearDown();
    }
};

TEST_F(VisDraw, BoxTreeOrsInsideAndPartialLists) {
    const int32_t inA[] = {0}, partRoot[] = {1}, inB[] = {2};
    ZoVisBoxNode a = BoxNode(-1, 1, 10, 12), b = BoxNode(1000, 1001, 10, 12);
    ZoVisBoxNode root = BoxNode(-2000, 2000, 5, 20);
    a.inside = inA;
    a.insideCount = 1;
    b.inside = inB;
    b.insideCount = 1;
    root.partial = partRoot;
    root.partialCount = 1;
    root.children[0] = &a;
    root.children[1] = &b;
    root.childCount = 2;
    ZoVisContext vis{};
    uint8_t codes[1] = {};
    vis.codes = codes;
    vis.count = 3;
    vis.boxTree = &root;
    ZoVisibilityBoxTree(&vis); // switched off at start
    EXPECT_EQ(codes[0], 0);
    EXPECT_FALSE(vis.flags & ZOVIS_BOXTREE_RAN);
    ZoVisBoxTreeEnable = 1;
    ZoVisibilityBoxTree(&vis);
    ZoVisBoxTreeEnable = 0;
    EXPECT_TRUE(vis.flags & ZOVIS_BOXTREE_RAN);
    EXPECT_EQ(ZoVisCode(codes, 0), 1);
    EXPECT_EQ(ZoVisCode(codes, 1), 2);
    EXPECT_EQ(ZoVisCode(codes, 2), 0); // child b lies outside
    // Only the inside child is drawn: the crossing root has children.
    EXPECT_EQ(zotest::DrawnLineColours(), std::vector<uint32_t>(12, 0xFF0000FF));
}

TEST_F(VisDraw, BoxTreeDrawsCrossingLeavesGreenAndNothingWhenSwitchedOff) {
    ZoVisBoxNode leaf = BoxNode(-2000, 2000, 10, 12);
    uint8_t codes[1] = {};
    ZoVisBoxTreeEnable = 1;
    ZoVisBoxTreeDraw = 0;
    ZoVisibilityBoxTreeWalk(codes, &leaf, 1);
    EXPECT_TRUE(zotest::DrawnLineColours().empty());
    ZoVisBoxTreeDraw = 1;
    ZoVisibilityBoxTreeWalk(codes, &leaf, 1);
    const std::vector<uint32_t> colours = zotest::DrawnLineColours();
    ASSERT_FALSE(colours.empty()); // edges wholly out of view are dropped
    EXPECT_LE(colours.size(), 12u);
    for (uint32_t c : colours)
        EXPECT_EQ(c, 0xFF00FF00u);
}

TEST_F(VisDraw, DebugBoxSpansCentrePlusMinusExtentFromTheLiveCamera) {
    const float centre[3] = {0, 0, 10}, extent[3] = {1, 2, 3};
    ZoVisDebugBox(centre, extent, 0xFF123456);
    EXPECT_EQ(zotest::DrawnLineColours(), std::vector<uint32_t>(12, 0xFF123456));
    // Culling frozen on a camera turned round, which sees nothing of the
    // box: it is still drawn, from the live camera.
    VuMtx back = ZoMtxIdentityConst;
    back.m[0][0] = back.m[2][2] = -1;
    camera_->mtx = back;
    ZoCameraSet(camera_);
    ZoCameraCullFreeze(1);
    camera_->mtx = ZoMtxIdentityConst;
    ZoCameraSet(camera_);
    ZoCameraCullFreeze(1); // the frozen camera current again
    ZoVisDebugBox(centre, extent, 0xFF123456);
    ZoCameraCullFreeze(0);
    EXPECT_EQ(zotest::DrawnLineColours().size(), 24u);
}

TEST_F(VisWalks, NodeTreeLeavesTakeTheGuardBand) {
    float sx, sy;
    ZoCameraGetFrustumSlopes(&sx, &sy);
    const float edge = -sx * 10.0f;
    ZoVisNode nodes[3] = {
        {{-2000, -1, 9}, {2000, 1, 11}, 1, 2, 0, 0},
        {{-0.5f, -0.5f, 10}, {0.5f, 0.5f, 10.5f}, 65535, 0, 1, 0},
        {{edge - 0.2f, -0.2f, 10}, {edge + 0.2f, 0.2f, 10.2f}, 65535, 0, 1, 1},
    };
    const uint16_t objects[] = {0, 1};
    const int32_t roots[] = {0};
    const float fars[] = {0.0f};
    ZoVisNodeSet set{0, 1, roots, fars, objects, 0, nodes, 2};
    ZoVisContext vis{};
    uint8_t codes[1] = {};
    vis.codes = codes;
    vis.count = 2;
    vis.nodeTree = &set;
    ZoVisNodeTreeEnable = 1;
    ZoVisibilityNodeTree(&vis, 0);
    ZoVisNodeTreeEnable = 0;
    EXPECT_TRUE(vis.flags & ZOVIS_NODETREE_RAN);
    EXPECT_EQ(ZoVisCode(codes, 0), 1);
    EXPECT_EQ(ZoVisCode(codes, 1), 1); // across the edge, inside the guard band
}

} // namespace
