// The platform search by its four methods, the sweep's end table and the box tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/gamelib/platsearch.h"
#include "gameapi/gamelib/searchtree.h"
#include "zoerror.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

class PlatSearchTest : public testing::Test {
  protected:
    void TearDown() override {
        fwtest::ResetFramework();
        ZoErrorStatus = 0;
    }
    // A platform of half size h around c.
    static void Add(uint16_t id, ZoVec c, ZoVec h = {1, 1, 1}) { PlatSearchAdd(id, &c, &h, &h, 0); }
    static std::vector<uint16_t> Query(ZoVec lo, ZoVec hi) {
        uint16_t *list = nullptr;
        const int n = PlatSearchQuery(&lo, &hi, &list);
        EXPECT_EQ(list, PlatSearchData.results);
        return std::vector<uint16_t>(list, list + n);
    }
    static std::vector<uint16_t> Sorted(std::vector<uint16_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(PlatSearchTest, TheBoxIsCentrePlusRadiusOrTheTwoOffsets) {
    const ZoVec c{10, 20, 30}, lo{1, 2, 3}, hi{4, 5, 6};
    PlatSearchAdd(7, &c, nullptr, nullptr, 2);
    PlatSearchAdd(8, &c, &lo, &hi, 0);
    ASSERT_EQ(PlatSearchData.count, 2);
    const PlatSearchRecord &a = PlatSearchData.records[0], &b = PlatSearchData.records[1];
    EXPECT_EQ(a.id, 7);
    EXPECT_EQ(a.min.x, 8);
    EXPECT_EQ(a.min.z, 28);
    EXPECT_EQ(a.max.y, 22);
    EXPECT_EQ(b.id, 8);
    EXPECT_EQ(b.min.x, 9);
    EXPECT_EQ(b.min.y, 18);
    EXPECT_EQ(b.min.z, 27);
    EXPECT_EQ(b.max.x, 14);
    EXPECT_EQ(b.max.y, 25);
    EXPECT_EQ(b.max.z, 36);
    PlatSearchReset(); // reset under test: a new frame's list
    EXPECT_EQ(PlatSearchData.count, 0);
    EXPECT_EQ(PlatSearchData.cursor, &PlatSearchData.records[0]);
}

TEST_F(PlatSearchTest, TheHundredthIsAddedTheHundredAndFirstIsFatal) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    for (int i = 0; i < PLATSEARCH_PLATFORMS; ++i)
        Add(uint16_t(i), {float(i), 0, 0});
    EXPECT_EQ(trap.count(), 0);
    EXPECT_EQ(PlatSearchData.count, 100);
    Add(100, {100, 0, 0});
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("Not enough platforms in list"), std::string::npos);
    // Resumed past: the table holds its last record and takes no more.
    Add(101, {101, 0, 0});
    EXPECT_EQ(trap.count(), 2);
    EXPECT_EQ(PlatSearchData.count, PLATSEARCH_RECORDS);
    EXPECT_EQ(PlatSearchData.records[PLATSEARCH_RECORDS - 1].id, 100);
    PlatSearchControl(0);
    EXPECT_EQ(Query({-10, -10, -10}, {1000, 10, 10}).size(), 101u);
}

struct TouchCase {
    const char *name;
    ZoVec lo, hi;
    bool touching, inside; // reported by methods 0 and 3, by method 1
};

class PlatSearchMethods : public PlatSearchTest, public testing::WithParamInterface<TouchCase> {};

// The platform is the box (-1, -1, -1) to (1, 1, 1).
TEST_P(PlatSearchMethods, TouchingCountsForMethodsZeroAndThreeOnly) {
    const TouchCase &c = GetParam();
    Add(5, {0, 0, 0});
    Add(6, {50, 50, 50});
    const std::vector<uint16_t> touching =
        c.touching ? std::vector<uint16_t>{5} : std::vector<uint16_t>{};
    const std::vector<uint16_t> inside =
        c.inside ? std::vector<uint16_t>{5} : std::vector<uint16_t>{};
    PlatSearchControl(0);
    EXPECT_EQ(Query(c.lo, c.hi), touching);
    PlatSearchControl(1);
    EXPECT_EQ(Query(c.lo, c.hi), inside);
    PlatSearchControl(3);
    EXPECT_EQ(Query(c.lo, c.hi), touching);
    PlatSearchControl(2);
    EXPECT_TRUE(Query(c.lo, c.hi).empty());
    PlatSearchControl(7); // only stored
    EXPECT_EQ(PlatSearchData.method, 7);
    EXPECT_TRUE(Query(c.lo, c.hi).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlatSearchMethods,
    testing::Values(TouchCase{"Overlapping", {0, 0, 0}, {2, 2, 2}, true, true},
                    TouchCase{"AtTheMaximumX", {1, -1, -1}, {2, 1, 1}, true, false},
                    TouchCase{"AtTheMinimumY", {-1, -3, -1}, {1, -1, 1}, true, false},
                    TouchCase{"AtTheMaximumZ", {0, 0, 1}, {1, 1, 3}, true, false},
                    TouchCase{"Apart", {1.5f, 0, 0}, {3, 1, 1}, false, false},
                    TouchCase{"Inside", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true, true}),
    [](const testing::TestParamInfo<TouchCase> &i) { return std::string(i.param.name); });

TEST_F(PlatSearchTest, MethodsZeroAndOneAnswerInTableOrderTheTreeFindsTheSame) {
    const uint16_t ids[] = {40, 3, 17, 9, 25, 60};
    for (int i = 0; i < 6; ++i)
        Add(ids[i], {float(i % 3) * 3, float(i / 3) * 3, float(i) * 0.5f});
    const ZoVec lo{-1, -1, -1}, hi{8, 10, 10};
    PlatSearchControl(0);
    const std::vector<uint16_t> all = Query(lo, hi);
    EXPECT_EQ(all, (std::vector<uint16_t>{40, 3, 17, 9, 25, 60}));
    EXPECT_EQ(Query({-1, -1, -1}, {4, 1, 10}), (std::vector<uint16_t>{40, 3}));
    PlatSearchControl(3);
    EXPECT_EQ(Sorted(Query(lo, hi)), Sorted(all));
    EXPECT_EQ(Sorted(Query({-1, -1, -1}, {4, 1, 10})), (std::vector<uint16_t>{3, 40}));
    EXPECT_TRUE(Query({100, 100, 100}, {101, 101, 101}).empty());
}

TEST_F(PlatSearchTest, NoPlatformsMakeAnEmptyTree) {
    zotest::FatalTrap trap;
    PlatSearchControl(3);
    EXPECT_EQ(trap.count(), 0);
    EXPECT_EQ(SearchTreeData.count, 0);
    EXPECT_TRUE(Query({-1e6f, -1e6f, -1e6f}, {1e6f, 1e6f, 1e6f}).empty());
}

// The sweep's end table, prepared every frame.
TEST_F(PlatSearchTest, TheSweepKeepsTheEndsOfThePlatformsStillAddedSortedByX) {
    int lo = -1, hi = -1;
    EXPECT_EQ(PlatSearchFindEnds(1, &lo, &hi), 0);
    EXPECT_EQ(lo, -1);
    Add(1, {5, 0, 0});  // x 4..6
    Add(2, {0, 0, 0});  // x -1..1
    Add(3, {10, 0, 0}); // x 9..11
    PlatSearchControl(2);
    EXPECT_EQ(PlatSearchData.passMark, 101);
    EXPECT_EQ(PlatSearchData.endCount, 6);
    ASSERT_EQ(PlatSearchFindEnds(1, &lo, &hi), 1);
    EXPECT_EQ(PlatSearchData.ends[lo].x, 4);
    EXPECT_EQ(PlatSearchData.ends[hi].x, 6);
    EXPECT_EQ(PlatSearchData.ends[hi].end, 1);
    // Appended in table order, then one pass: sorted over the coming frames.
    std::vector<float> xs;
    for (int i = 0; i < PlatSearchData.endCount; ++i)
        xs.push_back(PlatSearchData.ends[i].x);
    EXPECT_EQ(xs, (std::vector<float>{-1, 4, 6, 1, 9, 11}));
    // Next frame platform 1 is gone and 3 has moved.
    PlatSearchReset(); // reset under test: a new frame's list
    Add(2, {0, 0, 0});
    Add(3, {12, 0, 0});
    PlatSearchControl(2);
    EXPECT_EQ(PlatSearchData.passMark, 100);
    EXPECT_EQ(PlatSearchFindEnds(1, &lo, &hi), 0);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, -1);
    EXPECT_EQ(PlatSearchData.endCount, 4);
    ASSERT_EQ(PlatSearchFindEnds(3, &lo, &hi), 1);
    EXPECT_EQ(PlatSearchData.ends[lo].x, 11);
    EXPECT_EQ(PlatSearchData.ends[hi].x, 13);
    EXPECT_EQ(PlatSearchData.ends[lo].mark, 100);
    xs.clear();
    for (int i = 0; i < PlatSearchData.endCount; ++i) {
        xs.push_back(PlatSearchData.ends[i].x);
        EXPECT_EQ(PlatSearchData.ends[i].mark, 100);
    }
    EXPECT_EQ(xs, (std::vector<float>{-1, 1, 11, 13}));
}

// One pass from the end towards the start: an entry moves any distance
// towards the start but one place towards the end.
TEST_F(PlatSearchTest, OneBubblePassPerPreparation) {
    Add(1, {0, 0, 0}, {0, 0, 0});
    Add(2, {1, 0, 0}, {0, 0, 0});
    Add(3, {2, 0, 0}, {0, 0, 0});
    PlatSearchControl(2);         // x order: 1 1 2 2 3 3 at 0 0 1 1 2 2
    PlatSearchReset();            // reset under test: a new frame's list
    Add(1, {5, 0, 0}, {0, 0, 0}); // jumps to the far end
    Add(2, {1, 0, 0}, {0, 0, 0});
    Add(3, {-5, 0, 0}, {0, 0, 0}); // jumps to the start
    PlatSearchControl(2);
    std::vector<int> ids;
    for (int i = 0; i < PlatSearchData.endCount; ++i)
        ids.push_back(PlatSearchData.ends[i].id);
    // 3's first end is carried to the start; 1's ends move one place each.
    EXPECT_EQ(ids, (std::vector<int>{3, 1, 1, 2, 2, 3}));
}

// A whole new set of platforms in one frame still fits the end table.
TEST_F(PlatSearchTest, AWholeNewSetOfPlatformsReplacesTheOldEnds) {
    for (int i = 0; i < PLATSEARCH_PLATFORMS; ++i)
        Add(uint16_t(i), {float(i), 0, 0});
    PlatSearchControl(2);
    EXPECT_EQ(PlatSearchData.endCount, 200);
    PlatSearchReset(); // reset under test: a new frame's list
    for (int i = 0; i < PLATSEARCH_PLATFORMS; ++i)
        Add(uint16_t(1000 + i), {float(i), 0, 0});
    PlatSearchControl(2);
    EXPECT_EQ(PlatSearchData.endCount, 200);
    EXPECT_EQ(PlatSearchData.method, 2); // the records after the table are untouched
    EXPECT_EQ(PlatSearchData.passMark, PLATSEARCH_FIRST_PASS);
    int lo, hi;
    for (int i = 0; i < PLATSEARCH_PLATFORMS; ++i) {
        EXPECT_EQ(PlatSearchFindEnds(uint16_t(1000 + i), &lo, &hi), 1) << i;
        EXPECT_EQ(PlatSearchFindEnds(uint16_t(i), &lo, &hi), 0) << i;
    }
}

// Records linked by hand, as the tree takes them.
class SearchTreeTest : public PlatSearchTest {
  protected:
    PlatSearchRecord *List(const std::vector<ZoVec> &mins, float size = 1) {
        records_.assign(mins.size(), PlatSearchRecord{});
        for (size_t i = 0; i < mins.size(); ++i) {
            PlatSearchRecord &r = records_[i];
            r.min = mins[i];
            r.max = {mins[i].x + size, mins[i].y + size, mins[i].z + size};
            r.id = uint16_t(i + 1);
            r.next = i + 1 < mins.size() ? &records_[i + 1] : nullptr;
        }
        return records_.empty() ? nullptr : &records_[0];
    }
    std::vector<PlatSearchRecord> records_;
};

TEST_F(SearchTreeTest, OnePlatformIsOneLeaf) {
    Add(42, {1, 2, 3});
    PlatSearchControl(3);
    ASSERT_EQ(SearchTreeData.count, 1);
    const SearchTreeNode &root = SearchTreeData.nodes[0];
    EXPECT_EQ(root.value, 42);
    EXPECT_EQ(root.low, nullptr);
    EXPECT_EQ(root.high, nullptr);
    EXPECT_EQ(root.min.x, 0);
    EXPECT_EQ(root.max.z, 4);
    EXPECT_EQ(Query({2, 3, 4}, {9, 9, 9}), (std::vector<uint16_t>{42}));
}

struct SplitCase {
    const char *name;
    ZoVec a, b; // minimum corners of platforms 1 and 2
    int lowId;  // the platform the split puts low
};

class SearchTreeSplits : public SearchTreeTest, public testing::WithParamInterface<SplitCase> {};

// Each case puts a different platform low for each axis the split could take.
TEST_P(SearchTreeSplits, TheRootSplitsWhereTheMinimumCornersSpreadMost) {
    const SplitCase &c = GetParam();
    SearchTreeReset(); // reset under test: a new tree
    SearchTreeNode *root = SearchTreeBuild(List({c.a, c.b}));
    ASSERT_EQ(root, &SearchTreeData.nodes[0]);
    EXPECT_EQ(SearchTreeData.count, 3);
    EXPECT_EQ(root->value, SEARCHTREE_INNER);
    ASSERT_NE(root->low, nullptr);
    ASSERT_NE(root->high, nullptr);
    EXPECT_EQ(root->low->value, c.lowId);
    EXPECT_EQ(root->high->value, 3 - c.lowId);
    EXPECT_EQ(root->low, &SearchTreeData.nodes[1]); // low built first
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTreeSplits,
    testing::Values(SplitCase{"X", {0, 0, 5}, {10, 1, 0}, 1},
                    SplitCase{"Y", {0, 0, 5}, {1, 10, 0}, 1},
                    SplitCase{"Z", {5, 0, 0}, {0, 1, 10}, 1},
                    SplitCase{"XWinsATieWithY", {0, 5, 0}, {5, 0, 1}, 1},
                    SplitCase{"YWinsATieWithZ", {1, 0, 5}, {0, 5, 0}, 1},
                    SplitCase{"HighIsTheLaterWhenLarger", {10, 0, 0}, {0, 0, 0}, 2}),
    [](const testing::TestParamInfo<SplitCase> &i) { return std::string(i.param.name); });

TEST_F(SearchTreeTest, TheBoundsPassGivesTheBoxAndTheLargestMinimumCorner) {
    ZoVec lo, hi, c;
    SearchTreeBounds(List({{0, 5, -2}, {3, -1, 4}, {-2, 2, 1}}, 2), &lo, &hi, &c);
    EXPECT_EQ(lo.x, -2);
    EXPECT_EQ(lo.y, -1);
    EXPECT_EQ(lo.z, -2);
    EXPECT_EQ(hi.x, 5);
    EXPECT_EQ(hi.y, 7);
    EXPECT_EQ(hi.z, 6);
    EXPECT_EQ(c.x, 3);
    EXPECT_EQ(c.y, 5);
    EXPECT_EQ(c.z, 4);
    SearchTreeBounds(nullptr, &lo, &hi, &c);
    EXPECT_EQ(lo.x, SEARCHTREE_FAR);
    EXPECT_EQ(hi.y, -SEARCHTREE_FAR);
    EXPECT_EQ(c.z, -SEARCHTREE_FAR);
}

TEST_F(SearchTreeTest, CoincidentMinimumCornersEndInEmptyBranch) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    const ZoVec c{0, 0, 0}, lo{1, 1, 1}, hi1{1, 1, 1}, hi2{1, 2, 3};
    PlatSearchAdd(1, &c, &lo, &hi1, 0);
    PlatSearchAdd(2, &c, &lo, &hi2, 0);
    PlatSearchControl(3);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("Empty branch"), std::string::npos);
    // Resumed past: the root is left childless and finds nothing.
    EXPECT_EQ(SearchTreeData.count, 1);
    EXPECT_TRUE(Query({-1, -1, -1}, {1, 1, 1}).empty());
}

// 100 platforms need at most 199 nodes; only a longer list built directly fills the table.
TEST_F(SearchTreeTest, TooManyNodesOnlyFromAListLongerThanTheTable) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    std::vector<ZoVec> mins;
    for (int i = 0; i < PLATSEARCH_RECORDS; ++i)
        mins.push_back({float(i), float(i % 7), float(i % 3)});
    SearchTreeReset(); // reset under test: a new tree
    ASSERT_NE(SearchTreeBuild(List(mins)), nullptr);
    EXPECT_EQ(trap.count(), 0);
    EXPECT_EQ(SearchTreeData.count, 2 * PLATSEARCH_RECORDS - 1);
    uint16_t results[PLATSEARCH_RESULTS];
    const ZoVec lo{-1e6f, -1e6f, -1e6f}, hi{1e6f, 1e6f, 1e6f};
    EXPECT_EQ(SearchTreeQuery(results, &lo, &hi), PLATSEARCH_RECORDS);

    mins.push_back({200, 0, 0});
    SearchTreeReset(); // reset under test: a new tree
    SearchTreeBuild(List(mins));
    EXPECT_GE(trap.count(), 1);
    EXPECT_NE(out.text().find("Too many nodes needed"), std::string::npos);
    EXPECT_LT(SearchTreeData.count, SEARCHTREE_NODES); // never past the table
    EXPECT_LE(SearchTreeQuery(results, &lo, &hi), PLATSEARCH_RECORDS);
}

TEST_F(SearchTreeTest, TheQueryVisitsOnlyOverlappingBoxes) {
    std::vector<ZoVec> mins;
    for (int i = 0; i < 16; ++i)
        mins.push_back({float(i % 4) * 10, 0, float(i / 4) * 10});
    SearchTreeReset(); // reset under test: a new tree
    SearchTreeBuild(List(mins, 2));
    uint16_t results[PLATSEARCH_RESULTS];
    struct {
        ZoVec lo, hi;
        std::vector<uint16_t> ids;
    } cases[] = {
        {{0, 0, 0}, {1, 1, 1}, {1}},
        {{2, 2, 2}, {10, 2, 10}, {1, 2, 5, 6}}, // touching at corners and faces
        {{3, 0, 3}, {9, 1, 9}, {}},
        {{-1, -1, 29}, {100, 5, 31}, {13, 14, 15, 16}},
    };
    for (const auto &c : cases) {
        const int n = SearchTreeQuery(results, &c.lo, &c.hi);
        EXPECT_EQ(Sorted(std::vector<uint16_t>(results, results + n)), c.ids);
    }
}

TEST_F(PlatSearchTest, TheStateResetPutsEveryRecordBack) {
    Add(1, {0, 0, 0});
    Add(2, {5, 0, 0});
    PlatSearchControl(2);
    PlatSearchControl(3);
    fwtest::ResetFramework();
    EXPECT_EQ(PlatSearchData.count, 0);
    EXPECT_EQ(PlatSearchData.cursor, &PlatSearchData.records[0]);
    EXPECT_EQ(PlatSearchData.endCount, 0);
    EXPECT_EQ(PlatSearchData.method, 0);
    EXPECT_EQ(PlatSearchData.passMark, PLATSEARCH_FIRST_PASS);
    EXPECT_EQ(SearchTreeData.count, 0);
    EXPECT_EQ(SearchTreeData.results, nullptr);
}

} // namespace
