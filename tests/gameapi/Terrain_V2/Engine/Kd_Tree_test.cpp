#include "gameapi/Terrain_V2/Engine/Kd_Tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "kdtree2file.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

using zotools::Kd2Face;

// The writer's arrays in aligned storage, with a tree over them.
struct Tree {
    std::vector<KdNode> nodes;
    std::vector<KdLeaf> leaves;
    std::vector<KdFace> faces;
    std::vector<ZoVec> vertices;
    std::unique_ptr<KdTree> tree = std::make_unique<KdTree>();

    explicit Tree(const zotools::Kd2Arrays &a, int32_t version = KD_VERSION) {
        Copy(a.nodes, &nodes, a.nodeCount);
        Copy(a.leaves, &leaves, a.leafCount);
        Copy(a.faces, &faces, a.faceCount);
        Copy(a.vertices, &vertices, a.vertexCount);
        tree->version = version;
        tree->nodeCount = a.nodeCount, tree->leafCount = a.leafCount;
        tree->faceCount = a.faceCount, tree->vertexCount = a.vertexCount;
        tree->nodes = nodes.data(), tree->leaves = leaves.data();
        tree->faces = faces.data(), tree->vertices = vertices.data();
        KdTreeInit(tree.get());
    }
    template <class T>
    static void Copy(const std::vector<uint8_t> &b, std::vector<T> *v, size_t n) {
        v->resize(n + 1); // never empty, so data() is a real pointer
        if (n)
            std::memcpy(v->data(), b.data(), n * sizeof(T));
    }
    KdTree *operator->() { return tree.get(); }
    KdTree *get() { return tree.get(); }
};

// A quad over x0..x1, z0..z1 at height y, wound so that (c1 - c0) x (c2 - c0)
// points down: what the drop and segment casts see from above.
Kd2Face Floor(float x0, float x1, float z0, float z1, float y = 0.0f, int8_t value = 0) {
    Kd2Face f;
    f.corners = {{{x0, y, z0}, {x1, y, z0}, {x0, y, z1}, {x1, y, z1}}};
    f.value = value;
    return f;
}

Kd2Face Triangle(Kd2Face f) {
    f.quad = false;
    f.corners[3] = f.corners[2];
    return f;
}

// A row of n small floor quads, one a unit apart along x.
std::vector<Kd2Face> Row(int n) {
    std::vector<Kd2Face> faces;
    for (int i = 0; i < n; i++)
        faces.push_back(Floor(float(i), float(i) + 0.5f, 0.0f, 0.5f));
    return faces;
}

uint32_t *Query(Tree &t, ZoVec min, ZoVec max) {
    return KdTreeBoxQuery(t.get(), &min, &max);
}

const KdCachedQuad *Entry(const uint32_t *list, int i) {
    return reinterpret_cast<const KdCachedQuad *>(uintptr_t(list[1 + i]));
}

class KdTreeTest : public ::testing::Test {
  protected:
    void SetUp() override { fwtest::ResetFramework(); }
    void TearDown() override { fwtest::ResetFramework(); }
};

TEST_F(KdTreeTest, InitAcceptsVersionTwoOnly) {
    struct Case {
        int32_t version;
        const char *message;
    } cases[] = {{1, "Terrain Data Discrepency : Re-Convert Data\n"},
                 {2, nullptr},
                 {3, "Terrain Data Discrepency : Update Code\n"}};
    for (const Case &c : cases) {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture capture;
        Tree t(zotools::WriteKdTree2(Row(2)), c.version);
        EXPECT_EQ(trap.count(), c.message ? 1 : 0) << c.version;
        if (c.message) {
            EXPECT_NE(capture.text().find(c.message), std::string::npos) << c.version;
        }
        EXPECT_EQ(t->resultCount, 1);
        EXPECT_EQ(t->nextCacheSlot, 0);
        for (KdFace *owner : t->cacheOwner)
            EXPECT_EQ(owner, nullptr);
    }
}

TEST_F(KdTreeTest, BoxQueriesSelectOnlyStrictOverlaps) {
    Tree empty(zotools::WriteKdTree2({}));
    uint32_t *list = Query(empty, {-9, -9, -9}, {9, 9, 9});
    EXPECT_EQ(list[0], 0u);
    EXPECT_EQ(list[1], 0u);
    EXPECT_EQ(list[2], 0u);

    Tree t(zotools::WriteKdTree2(Row(4))); // quads at x i..i+0.5, z 0..0.5, y 0
    struct Case {
        ZoVec min, max;
        uint32_t found;
    } cases[] = {
        {{-1, -1, -1}, {9, 1, 1}, 4},         // all of them
        {{0.5f, -1, -1}, {1.0f, 1, 1}, 0},    // touches face 0 and face 1 at their edges
        {{0.25f, 0, -1}, {0.3f, 1, 1}, 0},    // touches the floor's plane from above
        {{0.25f, -1, 0.5f}, {0.3f, 1, 2}, 0}, // touches at z
        {{0.25f, -1, -1}, {1.25f, 1, 1}, 2},  // faces 0 and 1
        {{20, -1, -1}, {30, 1, 1}, 0},        // empty ground
    };
    for (const Case &c : cases) {
        list = Query(t, c.min, c.max);
        EXPECT_EQ(list[0], c.found) << c.min.x;
        EXPECT_EQ(list[c.found + 1], 0u);
        EXPECT_EQ(list[c.found + 2], 0u);
    }
}

TEST_F(KdTreeTest, AFaceIsPreparedOnceAndThenServedFromTheCache) {
    const auto arrays = zotools::WriteKdTree2(
        {Floor(0, 1, 0, 1, 0, 5), Triangle(Floor(2, 3, 0, 1, 0, -3)), Floor(4, 5, 0, 1, 0, 0)});
    Tree t(arrays);
    const uint32_t *list = Query(t, {-1, -1, -1}, {9, 1, 9});
    ASSERT_EQ(list[0], 3u);
    EXPECT_EQ(t->nextCacheSlot, 3);
    const KdCachedQuad *first = Entry(list, 0);
    list = Query(t, {-1, -1, -1}, {9, 1, 9});
    EXPECT_EQ(t->nextCacheSlot, 3); // nothing prepared again
    EXPECT_EQ(Entry(list, 0), first);

    // Per input face: the split value, and the second normal or the triangle mark.
    struct Expect {
        uint8_t positive, negative;
        bool triangle;
    } expect[] = {{5, 0, false}, {0, 3, true}, {0, 0, false}};
    for (uint32_t i = 0; i < 3; i++) {
        const KdFace &f = t.faces[i];
        ASSERT_LT(f.cacheSlot, KD_CACHE_SIZE);
        EXPECT_EQ(t->cacheOwner[f.cacheSlot], &f);
        const KdCachedQuad &q = t->quadCache[f.cacheSlot];
        const Expect &x = expect[arrays.order[i]];
        EXPECT_EQ(q.positive, x.positive) << i;
        EXPECT_EQ(q.negative, x.negative) << i;
        EXPECT_EQ(q.zero, 0);
        EXPECT_FLOAT_EQ(q.normal[0].y, 1.0f); // (c1 - c0) x (c1 - c2) of a downward-wound floor
        if (x.triangle)
            EXPECT_EQ(q.normal[1].y, KD_NO_SECOND_TRIANGLE);
        else
            EXPECT_FLOAT_EQ(q.normal[1].y, 1.0f);
        EXPECT_EQ(q.box[1] - q.box[0], 1.0f);
        EXPECT_EQ(q.box[5] - q.box[4], 1.0f);
    }
}

TEST_F(KdTreeTest, TheCacheIsRoundRobinOverItsSlots) {
    Tree t(zotools::WriteKdTree2(Row(251)));
    EXPECT_EQ(Query(t, {-1, -1, -1}, {199.75f, 1, 1})[0], 200u); // slots 0 to 199
    KdFace *owner = t->cacheOwner[0];
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(Query(t, {199.75f, -1, -1}, {300, 1, 1})[0], 51u); // 200 to 249, then 0
    EXPECT_EQ(owner->cacheSlot, KD_NOT_CACHED);
    EXPECT_NE(t->cacheOwner[0], owner);
    EXPECT_EQ(t->cacheOwner[0]->cacheSlot, 0);
    EXPECT_EQ(t->nextCacheSlot, 1);
}

// The list holds 249 results; the closing words of a full list would lie
// past its end, over the cache's owners.
TEST_F(KdTreeTest, AFullResultListStopsAndKeepsTheCacheOwners) {
    Tree t(zotools::WriteKdTree2(Row(250)));
    zotest::FatalTrap trap;
    zotest::ConsoleCapture capture;
    const uint32_t *list = Query(t, {-1, -1, -1}, {300, 1, 1});
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(capture.text().find("Quad Cache Overflow!"), std::string::npos);
    EXPECT_EQ(list[0], 249u);
    EXPECT_EQ(t->resultCount, 250);
    for (int slot : {0, 1})
        EXPECT_NE(t->cacheOwner[slot], nullptr) << slot;
}

TEST_F(KdTreeTest, TheSweptBoxReachesBackOnANegativeMove) {
    // Start x 0, margin 0.5: a move of -1 spans -1.52 .. 0.52, one of +1 -0.52 .. 1.52.
    struct Case {
        float move, x0, x1;
        uint32_t found;
    } cases[] = {
        {-1, 0.51f, 0.6f, 1}, {-1, 0.53f, 0.6f, 0}, {-1, -1.6f, -1.51f, 1}, {-1, -1.6f, -1.53f, 0},
        {1, 1.51f, 1.6f, 1},  {1, 1.53f, 1.6f, 0},  {1, -0.6f, -0.51f, 1},  {1, -0.6f, -0.53f, 0},
    };
    for (const Case &c : cases) {
        Tree t(zotools::WriteKdTree2({Floor(c.x0, c.x1, -0.1f, 0.1f)}));
        const ZoVec start = {0, 0, 0}, move = {c.move, 0, 0};
        EXPECT_EQ(KdTreeSweepBoxQuery(t.get(), &start, &move, 0.5f)[0], c.found)
            << c.move << " " << c.x0;
    }
}

// Trees that point outside their arrays or back up the tree are refused
// by every walk with a report, never followed.
TEST_F(KdTreeTest, ABrokenTreeIsRefused) {
    auto base = [] { return zotools::WriteKdTree2(Row(4), {1, 20}); }; // inner nodes 0, 1, 4
    struct Case {
        const char *name;
        void (*spoil)(Tree &);
    } cases[] = {
        {"low child is its own node", [](Tree &t) { t.nodes[0].child = 0; }},
        {"low child is the high child", [](Tree &t) { t.nodes[0].child = 1; }},
        {"low child past the nodes", [](Tree &t) { t.nodes[0].child = 60000; }},
        {"high child past the nodes", [](Tree &t) { t->nodeCount = 1; }},
        {"bad axis", [](Tree &t) { t.nodes[0].axis = 7; }},
        {"leaf past the leaves", [](Tree &t) { t->leafCount = 1; }},
        {"faces past the faces", [](Tree &t) { t->faceCount = 3; }},
        {"vertex past the vertices", [](Tree &t) { t->vertexCount = 5; }},
    };
    for (const Case &c : cases) {
        Tree t(base());
        c.spoil(t);
        zotest::FatalTrap trap;
        zotest::ConsoleCapture capture;
        const ZoVec lo = {-1, -1, -1}, hi = {9, 1, 1}, top = {0.25f, 5, 0.25f};
        const ZoVec bottom = {0.25f, -5, 0.25f}, down = {0, -1, 0};
        ZoVec out, contact;
        float height, length = 100;
        KdTreeBoxQuery(t.get(), &lo, &hi);
        KdTreeGroundHeight(t.get(), &top, &height, &out);
        KdTreeSegmentCast(t.get(), &top, &bottom, &out);
        KdTreeRayCast(t.get(), &top, &down, &length, 0);
        KdTreeSphereSweep(t.get(), &top, &bottom, &out, &contact, 0.5f);
        EXPECT_GE(trap.count(), 5) << c.name;
        EXPECT_NE(capture.text().find("Kd tree"), std::string::npos) << c.name;
    }
}

// A cache slot that the cache does not give to the face is not trusted.
TEST_F(KdTreeTest, AStaleCacheSlotIsIgnored) {
    for (uint8_t slot : {uint8_t(7), uint8_t(251)}) {
        Tree t(zotools::WriteKdTree2({Floor(0, 1, 0, 1)}));
        t.faces[0].cacheSlot = slot;
        const uint32_t *list = Query(t, {-1, -1, -1}, {2, 1, 2});
        ASSERT_EQ(list[0], 1u);
        EXPECT_EQ(Entry(list, 0), &t->quadCache[0]);
        EXPECT_EQ(t.faces[0].cacheSlot, 0);
        EXPECT_EQ(Entry(list, 0)->box[1], 1.0f);
    }
}

TEST_F(KdTreeTest, TheDropFindsTheNearestDownwardFaceBelow) {
    Kd2Face up = Floor(3, 4, 0, 1); // wound the other way: faces up
    std::swap(up.corners[1], up.corners[2]);
    // The quad at x 5..6 has only its second triangle under (5.9, 5.9).
    Tree t(zotools::WriteKdTree2({Floor(0, 1, 0, 1), Floor(0, 1, 0, 1, 2), up, Floor(5, 6, 5, 6),
                                  Triangle(Floor(8, 9, 5, 6))}));
    struct Case {
        ZoVec p;
        int hit;
        float height;
    } cases[] = {
        {{0.5f, 0, 0.5f}, 1, 0},  // on the plane of the low floor: t = 0
        {{0.5f, 1, 0.5f}, 1, 0},  // above it, below the upper one
        {{0.5f, 3, 0.5f}, 1, 2},  // above both: the nearer
        {{0.5f, -1, 0.5f}, 0, 0}, // below every face
        {{3.5f, 1, 0.5f}, 0, 0},  // over a face that faces up
        {{5.9f, 1, 5.9f}, 1, 0},  // the quad's second triangle
        {{8.9f, 1, 5.9f}, 0, 0},  // where a triangle face has none
        {{20, 1, 20}, 0, 0},      // empty ground
    };
    for (const Case &c : cases) {
        float height = -1;
        ZoVec normal = {};
        EXPECT_EQ(KdTreeGroundHeight(t.get(), &c.p, &height, &normal), c.hit) << c.p.x << c.p.y;
        if (c.hit) {
            EXPECT_FLOAT_EQ(height, c.height) << c.p.x << c.p.y;
            EXPECT_GT(normal.y, 0.0f);
        }
    }
    float best = 0.5f; // the caller's bound: the floor 1 below is too far
    ZoVec normal;
    const ZoVec p = {0.5f, 1, 0.5f};
    EXPECT_EQ(KdTreeDrop(t.get(), &p, &best, &normal, 0), 0);
    EXPECT_EQ(best, 0.5f);
}

// A slope through x, z -0.1..0.1 from y 4 to 5, seen from above.
Kd2Face Slope() {
    Kd2Face f;
    f.corners = {{{-0.1f, 4, -0.1f}, {0.1f, 4, -0.1f}, {-0.1f, 5, 0.1f}, {0.1f, 5, 0.1f}}};
    return f;
}

TEST_F(KdTreeTest, SegmentAndRayCastsFindTheSlope) {
    Tree t(zotools::WriteKdTree2({Slope(), Floor(3, 4, 3, 4)}));
    const ZoVec start = {0, 10, 0}, end = {0, 0, 0};
    ZoVec out;
    ASSERT_EQ(KdTreeSegmentCast(t.get(), &start, &end, &out), 1);
    EXPECT_FLOAT_EQ(out.y, 4.5f);
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
    const ZoVec boxLo = {-0.1f, 4, -0.1f}, boxHi = {0.1f, 5, 0.1f}, asideLo = {1, 4, 1},
                asideHi = {2, 5, 2};
    EXPECT_EQ(KdSegmentHitsBox(&boxLo, &boxHi), 1);
    EXPECT_EQ(KdSegmentHitsBox(&asideLo, &asideHi), 0);
    // A segment that stops short, one going up (the face is one-sided), a zero one.
    const ZoVec shortEnd = {0, 6, 0}, upStart = {0, 0, 0}, upEnd = {0, 10, 0};
    EXPECT_EQ(KdTreeSegmentCast(t.get(), &start, &shortEnd, &out), 0);
    EXPECT_EQ(KdTreeSegmentCast(t.get(), &upStart, &upEnd, &out), 0);
    EXPECT_EQ(KdTreeSegmentCast(t.get(), &start, &start, &out), 0);
    EXPECT_EQ(out.y, 10.0f);

    struct Case {
        float length;
        int hit;
        float after;
    } cases[] = {{4, 0, 4}, {5.5f, 1, 5.5f}, {6, 1, 5.5f}};
    const ZoVec down = {0, -1, 0};
    for (const Case &c : cases) {
        float length = c.length;
        EXPECT_EQ(KdTreeRayCast(t.get(), &start, &down, &length, 0), c.hit) << c.length;
        EXPECT_FLOAT_EQ(length, c.after) << c.length;
    }
}

TEST_F(KdTreeTest, TheRayTestsAreOneSidedAndTheBoxTestsHandleParallelRays) {
    const ZoVec a = {0, 0, 0}, b = {1, 0, 0}, c = {0, 0, 1}, o = {0.25f, 2, 0.25f};
    const ZoVec down = {0, -1, 0}, up = {0, 1, 0}, below = {0.25f, -2, 0.25f};
    EXPECT_FLOAT_EQ(KdTriRay(&o, &down, &a, &b, &c), 2.0f);
    EXPECT_FLOAT_EQ(KdTriRayDown(&o, &a, &b, &c), 2.0f);
    EXPECT_EQ(KdTriRay(&below, &up, &a, &b, &c), -1.0f); // from the back
    EXPECT_EQ(KdTriRay(&o, &down, &a, &c, &b), -1.0f);   // wound the other way
    EXPECT_EQ(KdTriRay(&o, &down, &a, &b, &b), -1.0f);   // degenerate

    const ZoVec lo = {1, -1, -1}, hi = {2, 1, 1}, origin = {0, 0, 0};
    struct Case {
        ZoVec origin, dir;
        float t;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 1},   {{0, 5, 0}, {1, 0, 0}, -1},      {{1.5f, 0, 0}, {1, 0, 0}, 0},
        {{0, 0, 0}, {-1, 0, 0}, -1}, {{0, 0, 0}, {1, 0.0005f, 0}, 1}, {{3, 0, 0}, {-1, 0, 0}, 1},
    };
    for (const Case &k : cases)
        EXPECT_FLOAT_EQ(KdRayBoxEntry(&k.origin, &k.dir, &lo, &hi), k.t) << k.origin.x;
    const ZoVec delta = {4, 0, 0}, still = {0, 0, 0};
    EXPECT_FLOAT_EQ(KdSphereBoxEntry(&origin, &delta, 0.5f, &lo, &hi), 0.125f);
    EXPECT_EQ(KdSphereBoxEntry(&origin, &still, 0.5f, &lo, &hi), -1.0f);
    EXPECT_EQ(KdSphereBoxEntry(&origin, &still, 1.5f, &lo, &hi), 0.0f);
}

TEST_F(KdTreeTest, SphereTestsNeverDivideByZero) {
    // A floor whose (C - A) x (B - A) points up.
    const ZoVec a = {-5, 0, -5}, b = {5, 0, -5}, c = {-5, 0, 5};
    struct Case {
        ZoVec start, delta;
        float f;
    } cases[] = {
        {{-2, 0.5f, -2}, {0, -1, 0}, 0},   // within r in front
        {{-2, 3, -2}, {0, -4, 0}, 0.5f},   // meets it half way
        {{-2, -0.5f, -2}, {0, -1, 0}, -1}, // behind
        {{-2, 3, -2}, {0, 1, 0}, -1},      // moving away
        {{0, 3, 0}, {0, 0, 0}, -1},        // not moving
        {{0, 3, 0}, {3, 0, 0}, -1},        // moving along the plane
    };
    for (const Case &k : cases)
        EXPECT_FLOAT_EQ(KdSphereTriangle(&a, &b, &c, &k.start, &k.delta, 1), k.f) << k.start.y;
    const ZoVec start = {0, 3, 0}, delta = {0, -4, 0}, none = {0, 0, 0}, along = {4, 0, 0};
    EXPECT_EQ(KdSphereTriangle(&a, &b, &b, &start, &delta, 1), -1.0f); // degenerate
    const ZoVec p = {0, 0, 0}, l0 = {-1, 0, 0}, l1 = {1, 0, 0};
    EXPECT_FLOAT_EQ(KdSpherePoint(&p, &start, &delta, 1), 0.5f);
    EXPECT_EQ(KdSpherePoint(&p, &start, &none, 1), -1.0f);
    EXPECT_FLOAT_EQ(KdSphereLine(&l0, &l1, &start, &delta, 1), 0.5f);
    EXPECT_EQ(KdSphereLine(&l0, &l1, &start, &along, 1), -1.0f);
    const ZoVec high = {0, 5, 0}, fall = {0, -1, 0};
    EXPECT_FLOAT_EQ(KdSphereEdgeBound(&high, &fall, &l0, &l1, 0), 4.0f);
    EXPECT_EQ(KdSphereEdgeBound(&high, &none, &l0, &l1, 0), -1.0f);
}

TEST_F(KdTreeTest, ClosestPointsOnTrianglesAndSegments) {
    const ZoVec a = {0, 0, 0}, b = {2, 0, 0}, c = {0, 0, 2};
    struct Case {
        ZoVec p, want;
    } cases[] = {
        {{0.5f, 3, 0.5f}, {0.5f, 0, 0.5f}}, // over the face
        {{-1, 1, -1}, {0, 0, 0}},           // past a vertex
        {{1, 1, -3}, {1, 0, 0}},            // past edge AB
        {{-3, 0, 1}, {0, 0, 1}},            // past edge AC
        {{2, 0, 2}, {1, 0, 1}},             // past edge BC
        {{5, 0, -1}, {2, 0, 0}},            // past B
    };
    for (const Case &k : cases) {
        ZoVec out;
        KdClosestOnTriangle(&a, &b, &c, &k.p, &out);
        EXPECT_FLOAT_EQ(out.x, k.want.x) << k.p.x << k.p.z;
        EXPECT_FLOAT_EQ(out.y, k.want.y) << k.p.x << k.p.z;
        EXPECT_FLOAT_EQ(out.z, k.want.z) << k.p.x << k.p.z;
    }
    const ZoVec p0 = {-1, 0, 0}, d = {2, 0, 0}, q0 = {0, 1, -1}, e = {0, 0, 2};
    ZoVec onP, onQ;
    KdClosestSegmentPoints(&p0, &d, &q0, &e, &onP, &onQ);
    EXPECT_FLOAT_EQ(onP.x, 0.0f);
    EXPECT_FLOAT_EQ(onQ.y, 1.0f);
    EXPECT_FLOAT_EQ(onQ.z, 0.0f);
    float s, t;
    EXPECT_FLOAT_EQ(KdSegmentApproach(&p0, &d, &q0, &e, &s, &t), 7.0f);
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    const ZoVec far = {5, 0, 0}; // beyond the end: clamped
    KdSegmentApproach(&p0, &d, &far, &e, &s, &t);
    EXPECT_EQ(s, 1.0f);
    EXPECT_EQ(t, 0.0f);
    KdSegmentApproach(&p0, &d, &q0, &d, &s, &t); // parallel
    EXPECT_FALSE(std::isnan(s) || std::isnan(t));
}

TEST_F(KdTreeTest, TheSphereSweepStopsAtTheFirstFace) {
    // (C - A) x (B - A) of the first triangle points up: c0, c2, c1 of Floor.
    Kd2Face f = Floor(-5, 5, -5, 5);
    std::swap(f.corners[1], f.corners[2]);
    std::swap(f.corners[0], f.corners[3]); // the second triangle stays up too
    Tree t(zotools::WriteKdTree2({f, Floor(20, 21, 20, 21)}));
    struct Case {
        ZoVec start, end;
        int hit;
        ZoVec centre;
    } cases[] = {
        {{1, 3, 1}, {1, -1, 1}, 1, {1, 1, 1}},      {{-1, 3, -2}, {-1, -1, -2}, 1, {-1, 1, -2}},
        {{1, 3, 1}, {1, 2.5f, 1}, 0, {1, 2.5f, 1}}, // stops short
        {{1, -3, 1}, {1, 3, 1}, 0, {1, 3, 1}},      // from behind
        {{1, 3, 1}, {1, 3, 1}, 0, {1, 3, 1}},       // no move
    };
    for (const Case &c : cases) {
        ZoVec centre, contact = {9, 9, 9};
        EXPECT_EQ(KdTreeSphereSweep(t.get(), &c.start, &c.end, &centre, &contact, 1), c.hit)
            << c.start.x << c.end.y;
        EXPECT_FLOAT_EQ(centre.y, c.centre.y) << c.start.x << c.end.y;
        if (c.hit) {
            EXPECT_FLOAT_EQ(contact.x, c.centre.x);
            EXPECT_NEAR(contact.y, 0.0f, 1e-6f);
            EXPECT_FLOAT_EQ(contact.z, c.centre.z);
        }
    }
}

} // namespace
