#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "graphfile.h"
#include "zoerror.h"
#include "zofile.h"
#include "zograph.h"

namespace {

// Collects the debug and warning lines a graph routine prints.
class Graph : public testing::Test {
  protected:
    void SetUp() override {
        lines = &seen;
        ZoDebugMsgHook = ZoWarningHook = ZoErrorHook = [](const char *l) { lines->push_back(l); };
        zographInit(&g);
        g.xOffset = 0;
        g.spare = 0;
    }
    void TearDown() override {
        ZoDebugMsgHook = ZoWarningHook = ZoErrorHook = nullptr;
        ZoErrorStatus = 0;
        zographFreeCurve();
    }
    bool Saw(const char *text) const {
        for (const std::string &l : seen)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    ZoGraph g;
    std::vector<std::string> seen;
    zotest::ConsoleCapture quiet;
    static std::vector<std::string> *lines;
};
std::vector<std::string> *Graph::lines;

TEST_F(Graph, Init) {
    EXPECT_EQ(g.type, ZOGRAPH_CATMULLROM);
    EXPECT_EQ(g.count, 2);
    EXPECT_EQ(g.x[1], 1.0f);
    EXPECT_EQ(g.y[1], 1.0f);
    EXPECT_EQ(g.xRange, 10.0f);
    EXPECT_EQ(g.yScale, 1.0f);
}

TEST_F(Graph, LinearEvaluationClampsX) {
    g.type = ZOGRAPH_LINEAR;
    EXPECT_FLOAT_EQ(zographGetYatX(&g, 0, 5.0f), 0.5f);
    EXPECT_FLOAT_EQ(zographGetYatX(&g, 0, 20.0f), 1.0f);
    EXPECT_FLOAT_EQ(zographGetYatX(&g, 0, -3.0f), 0.0f);
    EXPECT_FLOAT_EQ(zographGetScaledYatX(&g, 0, 5.0f), 5.0f);
}

TEST_F(Graph, CatmullRomEvaluationFollowsTheCurve) {
    zographAddPoint(&g, 0.4f, 0.8f);
    for (float x : {0.5f, 2.0f, 4.0f, 6.5f, 9.0f}) {
        float y = zographGetYatX(&g, 12, x);
        // Compare with a dense sampling of the same curve.
        ZoVec pts[3] = {{0, 0, 0}, {0.4f, 0.8f, 0}, {1, 1, 0}};
        float best = 1e9f, want = 0;
        for (int i = 0; i < 20000; i++) {
            ZoVec p;
            zographCatmullRom(2, pts, &p, i / 20000.0f);
            if (std::fabs(p.x - x / 10) < best)
                best = std::fabs(p.x - x / 10), want = p.y;
        }
        EXPECT_NEAR(y, want, 1e-3) << x;
    }
}

// A record claiming more than 8 points evaluates as its first 8: the end
// segment takes its phantom point, not whatever follows the x array.
TEST_F(Graph, CatmullRomEvaluationUsesAtMostEightPoints) {
    g.type = ZOGRAPH_CATMULLROM;
    g.count = 8;
    for (int i = 0; i < 8; i++)
        g.x[i] = i / 7.0f, g.y[i] = (i % 2) * 0.5f + 0.25f;
    const float x = 9.8f; // in the last segment
    float want = zographGetYatX(&g, 8, x);
    g.count = 9;
    EXPECT_EQ(zographGetYatX(&g, 8, x), want);
}

TEST_F(Graph, AddAndRemovePoints) {
    EXPECT_EQ(zographAddPoint(&g, 0.5f, 0.2f), 1);
    EXPECT_EQ(g.x[1], 0.5f);
    EXPECT_EQ(zographAddPoint(&g, 1.5f, 0.3f), 1);
    EXPECT_EQ(g.x[3], 1.5f);
    EXPECT_EQ(g.count, 4);
    EXPECT_EQ(zographAddPoint(&g, 1.0f, 0.0f), 0);
    EXPECT_TRUE(Saw("zograph: Cannot add point, one here already."));
    EXPECT_EQ(g.count, 4);
    EXPECT_EQ(zographRemovePoint(&g, 0), 0);
    EXPECT_EQ(zographRemovePoint(&g, 3), 0);
    EXPECT_EQ(zographRemovePoint(&g, 1), 1);
    EXPECT_EQ(g.x[1], 1.0f);
    EXPECT_EQ(g.count, 3);
    for (float x = 2; g.count < 8; x++)
        zographAddPoint(&g, x, 0);
    EXPECT_EQ(zographAddPoint(&g, 100, 0), 0);
    EXPECT_TRUE(Saw("zograph: Cannot add point, too many already"));
    g.count = 1;
    EXPECT_EQ(zographAddPoint(&g, 0.5f, 0), 0);
    EXPECT_TRUE(Saw("zograph: Cannot add point, less than 2 existing!"));
    EXPECT_EQ(zographAddPoint(nullptr, 0.5f, 0), 0);
}

TEST_F(Graph, CurveBuilding) {
    EXPECT_EQ(zographCalcCurve(&g, 500), 1);
    EXPECT_EQ(zographCurveCount, 100);
    EXPECT_EQ(zographCurvePoints[99].x, 1.0f);
    EXPECT_EQ(zographCurvePoints[99].y, 1.0f);
    EXPECT_EQ(zographCtrlPoints[1].x, 1.0f);
    ZoVec pts[3] = {{0, 0, 0}, {0.5f, 2, 0}, {1, 0, 0}}, p;
    zographCatmullRom(2, pts, &p, 0.0f);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    zographCatmullRom(2, pts, &p, 0.5f);
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    zographCatmullRom(0, pts, &p, 0.5f);
    EXPECT_TRUE(Saw("Not enough control points!"));
    // The polyline passes through its points.
    ZoVec line[5];
    zographLinear(2, pts, line, 5);
    EXPECT_FLOAT_EQ(line[1].y, 1.0f);
    EXPECT_FLOAT_EQ(line[2].y, 2.0f);
    EXPECT_EQ(line[4].x, 1.0f);
    // The B-spline of order 3 over a clamped knot vector starts at its first point.
    zographAddPoint(&g, 0.5f, 0.9f);
    g.type = ZOGRAPH_BSPLINE;
    ASSERT_EQ(zographCalcCurve(&g, 20), 1);
    EXPECT_FLOAT_EQ(zographCurvePoints[0].x, 0.0f);
    EXPECT_EQ(zographCurvePoints[19].x, 1.0f);
    for (int i = 1; i < 19; i++)
        EXPECT_GT(zographCurvePoints[i].x, zographCurvePoints[i - 1].x) << i;
}

TEST_F(Graph, BSplineBasisSumsToOne) {
    const int knots[] = {0, 0, 0, 1, 2, 3, 3, 3}; // n = 4, k = 3
    for (float t : {0.0f, 0.5f, 1.0f, 2.25f, 2.99f}) {
        float sum = 0;
        for (int i = 0; i <= 4; i++)
            sum += zographBasis(i, 3, knots, t);
        EXPECT_NEAR(sum, 1.0f, 1e-6) << t;
    }
}

TEST_F(Graph, LookupTableOfTheInitialGraph) {
    float table[100];
    EXPECT_EQ(zographGenerateLookupTable(&g, table, 100), 0);
    EXPECT_FLOAT_EQ(table[99], 10.0f);
    EXPECT_FLOAT_EQ(table[0], 0.0f);
    for (int i = 0; i < 100; i++)
        EXPECT_NEAR(table[i], i * 10.0f / 99, 0.02f) << i;
    // Values above 1 before scaling are cut.
    g.y[1] = 2.0f;
    g.type = ZOGRAPH_LINEAR;
    zographGenerateLookupTable(&g, table, 100);
    EXPECT_TRUE(Saw("zographGenerateLookupTable: value > 1.0"));
    EXPECT_EQ(table[99], 10.0f);
}

TEST_F(Graph, OtherTypesAreNotFound) {
    g.type = 3;
    EXPECT_EQ(zographGetYatX(&g, 0, 5.0f), 0.0f);
    EXPECT_TRUE(Saw("zographGetYatX(): Couldn't find point 0.50 in graph"));
    zotest::FatalTrap trap;
    g.type = ZOGRAPH_BSPLINE;
    EXPECT_EQ(zographGetYatX(&g, 0, 5.0f), 0.0f);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_TRUE(Saw("B-Spline runtime evaluation not implented yet"));
}

TEST_F(Graph, VersionOneRecord) {
    ZoGraphOld old;
    std::memset(&old, 0, sizeof old);
    old.type = ZOGRAPH_LINEAR;
    old.count = 12; // more than a graph holds
    for (int i = 0; i < 32; i++)
        old.x[i] = i / 31.0f, old.y[i] = i * 2.0f;
    old.xScale = 2, old.yScale = 3, old.xRange = 4, old.yRange = 5, old.xOffset = 0.5f,
    old.spare = 6;
    uint8_t file[ZOGRAPH_OLD_FILE_SIZE];
    const int32_t version = 1;
    std::memcpy(file, &version, 4);
    std::memcpy(file + 4, &old, sizeof old);
    ZoGraph back;
    ASSERT_EQ(zographReadImage(&back, file, sizeof file), 1);
    EXPECT_EQ(back.type, ZOGRAPH_LINEAR);
    EXPECT_EQ(back.count, 8); // clamped
    EXPECT_EQ(back.x[7], 7 / 31.0f);
    EXPECT_EQ(back.y[7], 14.0f);
    EXPECT_EQ(back.xOffset, 0.5f);
    EXPECT_EQ(back.spare, 6.0f);
    EXPECT_EQ(zographReadImage(&back, file, sizeof file - 1), 0);
    EXPECT_TRUE(Saw("old graph file too short"));
}

// The tools' graph writer makes files of both versions that read back the
// same graph, and table files whose table loads in memory.
TEST_F(Graph, WriterFilesOfBothVersions) {
    zotools::GraphRecord r;
    r.type = ZOGRAPH_CATMULLROM;
    r.x = {0.0f, 0.25f, 1.0f};
    r.y = {1.0f, 3.0f, 2.0f};
    r.xOffset = 0.5f, r.spare = 7.0f;
    const std::vector<float> table(ZOGRAPH_TABLE_SIZE, 4.0f);
    const auto tableFile = zotools::GraphTableFile(r, table);
    ASSERT_EQ(tableFile.size(), size_t(ZOGRAPH_TABLE_FILE_SIZE));
    for (const auto &file : {zotools::GraphFile(r, 1), zotools::GraphFile(r, 2)}) {
        ZoGraph back{};
        ASSERT_EQ(zographReadImage(&back, file.data(), int(file.size())), 1) << file.size();
        EXPECT_EQ(back.type, ZOGRAPH_CATMULLROM);
        EXPECT_EQ(back.count, 3);
        EXPECT_EQ(back.x[1], 0.25f);
        EXPECT_EQ(back.y[2], 2.0f);
        EXPECT_EQ(back.xOffset, 0.5f);
        EXPECT_EQ(back.spare, 7.0f);
    }
    EXPECT_EQ(zotools::GraphFile(r, 1).size(), size_t(ZOGRAPH_OLD_FILE_SIZE));
    EXPECT_EQ(zotools::GraphFile(r, 2).size(), size_t(ZOGRAPH_FILE_SIZE));
    std::vector<uint8_t> copy(tableFile);
    void *cursor = copy.data();
    ASSERT_EQ(zographLoadTableMemImage(&cursor, int(copy.size())), 1);
    float first;
    std::memcpy(&first, copy.data(), 4);
    EXPECT_EQ(first, 4.0f);
}

TEST_F(Graph, CountFromAFileIsClamped) {
    struct Case {
        int8_t count, want;
    };
    const Case cases[] = {{0, 2}, {1, 2}, {5, 5}, {9, 8}, {-3, 2}, {127, 8}};
    for (const Case &c : cases) {
        uint8_t file[ZOGRAPH_FILE_SIZE];
        zographWriteImage(&g, file, sizeof file);
        file[4 + 1] = static_cast<uint8_t>(c.count);
        ZoGraph back;
        ASSERT_EQ(zographReadImage(&back, file, sizeof file), 1);
        EXPECT_EQ(back.count, c.want) << int(c.count);
        void *cursor = file;
        ASSERT_EQ(zographLoadMemImage(&cursor, sizeof file), 1);
        EXPECT_EQ(static_cast<int8_t>(file[1]), c.want);
    }
    uint8_t shortFile[ZOGRAPH_FILE_SIZE - 1] = {2};
    ZoGraph back;
    EXPECT_EQ(zographReadImage(&back, shortFile, sizeof shortFile), 0);
    void *cursor = shortFile;
    EXPECT_EQ(zographLoadMemImage(&cursor, sizeof shortFile), 0);
    EXPECT_EQ(cursor, shortFile);
}

TEST_F(Graph, SavedLoadedAndSampledThroughFiles) {
    zographAddPoint(&g, 0.3f, 0.6f);
    g.spare = 42.0f;
    ASSERT_EQ(zographSave(&g, "host0:graph.grf"), 1);
    ZoGraph back;
    std::memset(&back, 0, sizeof back);
    ASSERT_EQ(zographLoad(&back, "host0:graph.grf"), 1);
    EXPECT_EQ(0, std::memcmp(&back, &g, sizeof g));
    // zographRead takes one record, so graphs can follow one another on a handle.
    ZoGraph second = g;
    second.type = ZOGRAPH_LINEAR;
    ZoFileHandle h = ZoFileOpen("host0:two.grf", ZOFILE_MODE_WRITE);
    ASSERT_NE(h, 0);
    EXPECT_EQ(zographWrite(&g, h), 1);
    EXPECT_EQ(zographWrite(&second, h), 1);
    ZoFileClose(h);
    h = ZoFileOpen("host0:two.grf", ZOFILE_MODE_READ);
    ASSERT_EQ(zographRead(&back, h), 1);
    EXPECT_EQ(back.type, ZOGRAPH_CATMULLROM);
    ASSERT_EQ(zographRead(&back, h), 1);
    EXPECT_EQ(0, std::memcmp(&back, &second, sizeof g));
    ZoFileClose(h);
    EXPECT_EQ(zographWrite(&g, 0), 0);
    EXPECT_EQ(zographRead(&back, 0), 0);

    ASSERT_EQ(zographSaveWithTable(&g, "host0:table.grt"), 1);
    float want[ZOGRAPH_TABLE_SIZE];
    zographGenerateLookupTable(&g, want, ZOGRAPH_TABLE_SIZE);
    alignas(16) uint8_t mem[ZOGRAPH_TABLE_FILE_SIZE + 16];
    void *cursor = mem, *end = mem + sizeof mem;
    ASSERT_EQ(zographLoadTableMem("host0:table.grt", &cursor, &end), 1);
    EXPECT_EQ(cursor, mem + sizeof want);
    EXPECT_EQ(0, std::memcmp(mem, want, sizeof want));
    EXPECT_FLOAT_EQ(want[99], 10.0f);
    EXPECT_NEAR(want[30], 6.0f, 0.05f); // passes through (0.3, 0.6)
    cursor = mem;
    ASSERT_EQ(zographLoadMem("host0:table.grt", &cursor, &end), 1);
    EXPECT_EQ(cursor, mem + sizeof(ZoGraph));
    EXPECT_EQ(0, std::memcmp(mem, &g, sizeof g));
    EXPECT_EQ(zographLoad(&back, "host0:no_such.grf"), 0);
    EXPECT_EQ(zographLoadMem("host0:no_such.grf", &cursor, &end), 0);
}

TEST_F(Graph, TruncatedFilesAreRefused) {
    ASSERT_EQ(zographSave(&g, "host0:cut.grf"), 1);
    ASSERT_EQ(zographSaveWithTable(&g, "host0:cut.grt"), 1);
    std::filesystem::resize_file(zotest::HostRoot() + "/CUT.GRF", ZOGRAPH_FILE_SIZE - 1);
    std::filesystem::resize_file(zotest::HostRoot() + "/CUT.GRT", ZOGRAPH_TABLE_FILE_SIZE - 4);
    ZoGraph back;
    std::memset(&back, 0x5A, sizeof back);
    const ZoGraph untouched = back;
    EXPECT_EQ(zographLoad(&back, "host0:cut.grf"), 0);
    EXPECT_TRUE(Saw("graph file too short"));
    EXPECT_EQ(0, std::memcmp(&back, &untouched, sizeof back));
    alignas(16) uint8_t mem[ZOGRAPH_TABLE_FILE_SIZE];
    void *cursor = mem, *end = mem + sizeof mem;
    EXPECT_EQ(zographLoadTableMem("host0:cut.grt", &cursor, &end), 0);
    EXPECT_TRUE(Saw("graph table file too short"));
    EXPECT_EQ(cursor, mem);
    // No room for the whole file: nothing is loaded.
    end = mem + ZOGRAPH_FILE_SIZE;
    ASSERT_EQ(zographSaveWithTable(&g, "host0:table_room.grt"), 1);
    mem[ZOGRAPH_FILE_SIZE] = 0xEE;
    EXPECT_EQ(zographLoadMem("host0:table_room.grt", &cursor, &end), 0);
    EXPECT_EQ(mem[ZOGRAPH_FILE_SIZE], 0xEE);
}

} // namespace
