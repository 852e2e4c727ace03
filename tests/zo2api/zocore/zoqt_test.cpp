#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "qtimage.h"
#include "zoerror.h"
#include "zofile.h"
#include "zoqt.h"

namespace {

// Items begin with their rectangle; an id follows.
struct Item {
    float rect[4];
    int32_t id;
};

// A tree block laid out as header, node array, data region.
struct Block {
    std::vector<uint32_t> words; // 4-byte aligned storage
    ZoQuadTree *tree;

    Block(int nodes, int items, int splitLimit, int maxDepth) {
        size_t bytes = sizeof(ZoQuadTree) + nodes * sizeof(ZoQTNode) + items * sizeof(Item);
        words.assign((bytes + 3) / 4, 0);
        uint8_t *base = reinterpret_cast<uint8_t *>(words.data());
        tree = reinterpret_cast<ZoQuadTree *>(base);
        tree->min1 = 0, tree->max1 = 16, tree->min2 = 0, tree->max2 = 16;
        tree->nodes = reinterpret_cast<ZoQTNode *>(base + sizeof(ZoQuadTree));
        tree->nodesUsed = 1;
        tree->nodeCapacity = nodes;
        tree->data = base + sizeof(ZoQuadTree) + nodes * sizeof(ZoQTNode);
        tree->dataSize = items * static_cast<int>(sizeof(Item));
        tree->itemSize = sizeof(Item);
        tree->splitLimit = splitLimit;
        tree->maxDepth = maxDepth;
    }
};

int Add(ZoQuadTree *t, int id, float min1, float max1, float min2, float max2) {
    Item it{{min1, max1, max2, min2}, id};
    return ZoQTAdd(t, &it, it.rect);
}

// The ids stored in each leaf, leaf by leaf in node order, as text.
std::string Leaves(const ZoQuadTree *t) {
    std::string s;
    for (int i = 0; i < t->nodesUsed; i++) {
        const ZoQTNode &n = t->nodes[i];
        if (n.count <= 0)
            continue;
        s += std::to_string(i) + ":";
        for (int k = 0; k < n.count; k++) {
            Item it;
            std::memcpy(&it, n.items + k * t->itemSize, sizeof it);
            s += " " + std::to_string(it.id);
        }
        s += ";";
    }
    return s;
}

TEST(QuadTree, SplitLimitWithDepthOneKeepsEverythingInTheRoot) {
    Block b(16, 8, 2, 1);
    for (int id = 1; id <= 4; id++)
        EXPECT_EQ(Add(b.tree, id, 1, 2, 1, 2), 1);
    EXPECT_EQ(b.tree->nodesUsed, 1);
    EXPECT_EQ(Leaves(b.tree), "0: 4 3 2 1;");
}

TEST(QuadTree, SplitsAndPassesItemsToOverlappedQuarters) {
    Block b(16, 16, 2, 4);
    Add(b.tree, 1, 1, 2, 1, 2);   // low first axis, low second: quarter 2
    Add(b.tree, 2, 9, 10, 9, 10); // high, high: quarter 1
    Add(b.tree, 3, 1, 2, 9, 10);  // low first, high second: quarter 0
    EXPECT_EQ(b.tree->nodes[0].count, -1);
    EXPECT_EQ(b.tree->nodesUsed, 5);
    EXPECT_EQ(Leaves(b.tree), "1: 3;2: 2;3: 1;");
    // Spanning the middle of the first axis on the high second half: quarters 0 and 1.
    Add(b.tree, 4, 6, 10, 12, 13);
    EXPECT_EQ(Leaves(b.tree), "1: 4 3;2: 4 2;3: 1;");
    EXPECT_EQ(b.tree->dataUsed, 5 * static_cast<int>(sizeof(Item)));
}

TEST(QuadTree, TouchingAnEdgeIsNotOverlapping) {
    Block b(16, 16, 1, 2);
    Add(b.tree, 1, 1, 2, 1, 2);
    Add(b.tree, 2, 4, 8, 1, 2); // ends on the middle of the first axis: quarter 2 only
    EXPECT_EQ(Leaves(b.tree), "3: 2 1;");
}

TEST(QuadTree, FullDataRegionDropsTheItem) {
    Block b(16, 2, 8, 4);
    EXPECT_EQ(Add(b.tree, 1, 1, 2, 1, 2), 1);
    EXPECT_EQ(Add(b.tree, 2, 1, 2, 1, 2), 1);
    EXPECT_EQ(Add(b.tree, 3, 1, 2, 1, 2), 0);
    EXPECT_EQ(Leaves(b.tree), "0: 2 1;");
}

// An area that never shrinks (an infinite side keeps one quarter as large as
// its parent) under a huge maximum depth: the split chain stops at a depth no
// float area can use, instead of recursing until the stack runs out.
TEST(QuadTree, DepthIsBoundedWhereTheAreaStopsShrinking) {
    Block b(40000, 64, 1, 1 << 30);
    b.tree->max1 = b.tree->max2 = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Add(b.tree, 1, 1, 2, 1, 2), 1);
    EXPECT_EQ(Add(b.tree, 2, 1, 2, 1, 2), 1);
    EXPECT_EQ(Add(b.tree, 3, 1, 2, 1, 2), 1);
    EXPECT_LT(b.tree->nodesUsed, 40000);
    EXPECT_EQ(b.tree->dataUsed, 3 * int(sizeof(Item)));
}

TEST(QuadTree, FullNodeArrayKeepsAnOverfullLeaf) {
    Block b(4, 8, 1, 4); // room for the root and three more: no split possible
    for (int id = 1; id <= 3; id++)
        EXPECT_EQ(Add(b.tree, id, 1, 2, 1, 2), 1);
    EXPECT_EQ(b.tree->nodesUsed, 1);
    EXPECT_EQ(b.tree->nodes[0].count, 3);
}

TEST(QuadTree, LeafAboveTheRegionEndIsFatal) {
    Block b(16, 8, 4, 4);
    Add(b.tree, 1, 1, 2, 1, 2);
    b.tree->nodes[0].items += 3 * sizeof(Item); // a damaged tree
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    EXPECT_EQ(Add(b.tree, 2, 1, 2, 1, 2), 0);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("source data lower than insertion point is not possible"),
              std::string::npos);
    ZoErrorStatus = 0;
}

// A tree of a few splits, leaves of one and several items.
void Fill(ZoQuadTree *t) {
    const float boxes[][4] = {{1, 2, 1, 2}, {9, 10, 9, 10}, {1, 2, 9, 10},  {6, 10, 12, 13},
                              {3, 4, 3, 4}, {13, 14, 1, 2}, {1, 15, 1, 15}, {2, 3, 2, 3}};
    int id = 1;
    for (const auto &r : boxes)
        ASSERT_EQ(Add(t, id++, r[0], r[1], r[2], r[3]), 1);
}

// The warnings of loading an image that must be refused.
std::vector<std::string> Refusal(void *image, uint32_t size) {
    std::vector<std::string> seen;
    static std::vector<std::string> *sink;
    sink = &seen;
    ZoWarningHook = [](const char *line) { sink->push_back(line); };
    zotest::ConsoleCapture quiet;
    EXPECT_EQ(ZoQTFromImage(image, size), nullptr);
    ZoWarningHook = nullptr;
    return seen;
}

// A leaf holds one item at least before it splits: a split limit of 0 or
// below behaves as 1, and an empty leaf never splits (it has no items to pass on).
TEST(QuadTree, SplitLimitBelowOneCountsAsOne) {
    for (int limit : {0, -1, -100}) {
        Block b(16, 16, limit, 4), one(16, 16, 1, 4);
        for (ZoQuadTree *t : {b.tree, one.tree}) {
            EXPECT_EQ(Add(t, 1, 1, 2, 1, 2), 1);
            EXPECT_EQ(t->nodesUsed, 1) << "an empty root split";
            EXPECT_EQ(Add(t, 2, 9, 10, 9, 10), 1);
            EXPECT_EQ(Add(t, 3, 1, 2, 9, 10), 1);
        }
        EXPECT_EQ(Leaves(b.tree), Leaves(one.tree)) << limit;
        EXPECT_EQ(b.tree->nodesUsed, one.tree->nodesUsed) << limit;
        EXPECT_EQ(b.tree->splitLimit, limit); // the caller's block is left as it is
    }
}

TEST(QuadTree, ImageCheckedAgainstItsSize) {
    Block b(16, 16, 2, 4);
    Add(b.tree, 1, 1, 2, 1, 2);
    Add(b.tree, 2, 9, 10, 9, 10);
    Add(b.tree, 3, 1, 2, 9, 10);
    uint32_t size = ZoQTImageSize(b.tree);
    ZoQTToOffsets(b.tree);
    const std::vector<uint32_t> saved = b.words;
    struct Case {
        const char *what;
        void (*spoil)(ZoQuadTree *);
        uint32_t cut; // bytes short of the full image
    };
    const Case cases[] = {
        {"truncated", [](ZoQuadTree *) {}, 4},
        {"header only", [](ZoQuadTree *) {}, size - 20},
        {"data beyond the image", [](ZoQuadTree *t) { t->dataSize += 64; }, 0},
        {"node count above capacity", [](ZoQuadTree *t) { t->nodesUsed = t->nodeCapacity + 1; }, 0},
        {"bytes in use above the region", [](ZoQuadTree *t) { t->dataUsed = t->dataSize + 1; }, 0},
        {"node array past the end", [](ZoQuadTree *t) { t->nodeCapacity = 60000; }, 0},
        {"two leaves sharing their items",
         [](ZoQuadTree *t) {
             ZoQTNode *n = reinterpret_cast<ZoQTNode *>(reinterpret_cast<uint8_t *>(t) +
                                                        reinterpret_cast<uintptr_t>(t->nodes));
             ZoQTNode *first = nullptr;
             for (int i = 0; i < t->nodesUsed; i++)
                 if (n[i].count > 0 && !first)
                     first = &n[i];
                 else if (n[i].count > 0)
                     n[i].items = first->items;
         },
         0},
        {"split limit 0", [](ZoQuadTree *t) { t->splitLimit = 0; }, 0},
        {"negative split limit", [](ZoQuadTree *t) { t->splitLimit = -3; }, 0},
        {"leaf outside the data",
         [](ZoQuadTree *t) {
             ZoQTNode *n = reinterpret_cast<ZoQTNode *>(reinterpret_cast<uint8_t *>(t) +
                                                        reinterpret_cast<uintptr_t>(t->nodes));
             n[1].count = 30000;
         },
         0},
        {"child before parent",
         [](ZoQuadTree *t) {
             ZoQTNode *n = reinterpret_cast<ZoQTNode *>(reinterpret_cast<uint8_t *>(t) +
                                                        reinterpret_cast<uintptr_t>(t->nodes));
             n[0].child[2] = 0;
             n[0].child[1] = 0;
             n[0].child[0] = 0;
             n[1].count = -1;
             n[1].child[0] = 1;
         },
         0},
    };
    for (const Case &c : cases) {
        b.words = saved;
        ZoQuadTree *t = reinterpret_cast<ZoQuadTree *>(b.words.data());
        c.spoil(t);
        const std::vector<std::string> seen = Refusal(t, size - c.cut);
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_NE(seen[0].find("saved quadtree refused"), std::string::npos) << seen[0];
    }
    b.words = saved;
    EXPECT_NE(ZoQTFromImage(b.words.data(), size), nullptr);
}

// A saved tree is its block up to the end of the data region: an image whose
// nodes lie beyond that could be loaded but never saved back whole.
TEST(QuadTree, NodeArrayAfterTheDataRegionIsRefused) {
    Block b(4, 0, 1, 2);
    uint8_t *base = reinterpret_cast<uint8_t *>(b.words.data());
    b.tree->data = base + sizeof(ZoQuadTree); // an empty region before the nodes
    const uint32_t size = uint32_t(b.words.size() * 4);
    ZoQTToOffsets(b.tree);
    const std::vector<std::string> seen = Refusal(b.words.data(), size);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("node array after the data region"), std::string::npos) << seen[0];
}

// The tools' image writer lays out a tree that loads and grows as the engine's own.
TEST(QuadTree, WriterImageLoadsAndGrows) {
    zotools::QuadTreeLayout l;
    l.max1 = l.max2 = 16;
    l.nodeCapacity = 16;
    l.itemSize = sizeof(Item);
    l.dataSize = 16 * l.itemSize;
    l.splitLimit = 2;
    l.maxDepth = 4;
    const Item a{{1, 2, 2, 1}, 1}, b{{9, 10, 10, 9}, 2};
    auto bytes = [](const Item &it) {
        const auto *p = reinterpret_cast<const uint8_t *>(&it);
        return std::vector<uint8_t>(p, p + sizeof it);
    };
    const auto image = zotools::QuadTreeImage(l, {bytes(a), bytes(b)});
    std::vector<uint32_t> words((image.size() + 3) / 4);
    std::memcpy(words.data(), image.data(), image.size());
    ZoQuadTree *t = ZoQTFromImage(words.data(), uint32_t(image.size()));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Leaves(t), "0: 1 2;");
    EXPECT_EQ(Add(t, 3, 1, 2, 9, 10), 1);
    EXPECT_EQ(Leaves(t), "1: 3;2: 2;3: 1;"); // quarters: low-high, high-high, low-low
    EXPECT_EQ(ZoQTImageSize(t), image.size());
}

// Nothing reads the root's parent, so a creator's "no parent" mark in it is
// no reason to refuse the image.
TEST(QuadTree, RootParentIsNotChecked) {
    Block b(16, 16, 2, 4);
    Add(b.tree, 1, 1, 2, 1, 2);
    Add(b.tree, 2, 9, 10, 9, 10);
    Add(b.tree, 3, 1, 2, 9, 10);
    b.tree->nodes[0].parent = 0xFFFF;
    const std::string before = Leaves(b.tree);
    uint32_t size = ZoQTImageSize(b.tree);
    ZoQTToOffsets(b.tree);
    zotest::ConsoleCapture quiet;
    ZoQuadTree *t = ZoQTFromImage(b.words.data(), size);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Leaves(t), before);
}

TEST(QuadTree, SavedFileLoadsAtAnotherAddress) {
    Block b(32, 32, 2, 4);
    Fill(b.tree);
    const std::string before = Leaves(b.tree);
    const uint32_t size = ZoQTImageSize(b.tree);
    zotest::ConsoleCapture quiet;
    ASSERT_EQ(ZoQTSave("host0:qt_saved.bin", b.tree), 1);
    EXPECT_EQ(Leaves(b.tree), before); // the tree in memory is whole again
    EXPECT_EQ(std::filesystem::file_size(zotest::HostRoot() + "/QT_SAVED.BIN"), size);
    std::vector<uint32_t> mem(size / 4 + 16);
    uint8_t *base = reinterpret_cast<uint8_t *>(mem.data());
    uint8_t *cursor = base + 1, *end = base + mem.size() * 4;
    ZoQuadTree *t = ZoQTLoad("host0:qt_saved.bin", &cursor, &end);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t) % 16, 0u);
    EXPECT_LT(reinterpret_cast<uint8_t *>(t), base + 17);
    EXPECT_EQ(cursor, reinterpret_cast<uint8_t *>(t) + size);
    EXPECT_EQ(Leaves(t), before);
    EXPECT_EQ(Add(t, 99, 14, 15, 14, 15), 1);
}

TEST(QuadTree, BadFilesAreRefusedWithinTheirRoom) {
    Block b(16, 16, 2, 4);
    Add(b.tree, 1, 1, 2, 1, 2);
    Add(b.tree, 2, 9, 10, 9, 10);
    Add(b.tree, 3, 1, 2, 9, 10);
    const int size = static_cast<int>(ZoQTImageSize(b.tree));
    zotest::ConsoleCapture quiet;
    ASSERT_EQ(ZoQTSave("host0:qt_full.bin", b.tree), 1);
    std::string full(static_cast<size_t>(size), 0);
    std::ifstream(zotest::HostRoot() + "/QT_FULL.BIN", std::ios::binary).read(full.data(), size);
    struct Case {
        const char *what;
        int keep; // bytes of the file kept; -1 none
        int room;
        const char *report; // null: none
    };
    const Case cases[] = {
        {"truncated", size - 4, size + 16, "saved quadtree refused"},
        {"header only", 56, size + 16, "saved quadtree refused"},
        {"shorter than a header", 20, size + 16, "saved quadtree refused"},
        {"empty", 0, size + 16, nullptr},
        {"missing", -1, size + 16, nullptr},
        {"larger than the room", size, size - 1, "does not fit"},
    };
    for (const Case &c : cases) {
        std::string path = zotest::HostRoot() + "/QT_CUT.BIN";
        std::filesystem::remove(path);
        if (c.keep >= 0)
            std::ofstream(path, std::ios::binary) << full.substr(0, static_cast<size_t>(c.keep));
        // Guard bytes after the room show that nothing is written past it.
        std::vector<uint8_t> mem(static_cast<size_t>(c.room) + 64, 0xEE);
        uint8_t *at = mem.data() + (16 - reinterpret_cast<uintptr_t>(mem.data()) % 16) % 16;
        uint8_t *cursor = at, *end = at + c.room;
        zotest::ConsoleCapture out;
        EXPECT_EQ(ZoQTLoad("host0:qt_cut.bin", &cursor, &end), nullptr) << c.what;
        EXPECT_EQ(cursor, at) << c.what;
        EXPECT_EQ(end[0], 0xEE) << c.what;
        if (c.report) {
            EXPECT_NE(out.text().find(c.report), std::string::npos) << c.what << ": " << out.text();
        }
    }
}

} // namespace
