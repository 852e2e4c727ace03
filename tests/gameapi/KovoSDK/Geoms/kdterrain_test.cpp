// The terrain shape over images from the terrain writer: the sample ground
// (four floor quads, a wall, a slope) and small hand-made trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "gameapi/KovoSDK/Toolkit/ZoStack.h"
#include "tests/zo2api/zo3d/camera_fixture.h"
#include "kdtfile.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "zoplane.h"
#include "tests/gameapi/KovoSDK/kdterrain_fixture.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using zotools::KdtFace;
using zotools::KdtImage;
using zotools::KdtOptions;

// Builds terrain images with the writer, loads them and checks what KdTerrain answers about them:
// bounds, box and column queries, nearest points and debug drawing. The writer reorders faces, so
// expectations given as input indices are translated through the image's order table before they
// are compared. Query results depend on the skip mask, which tests set on the terrain before they
// ask. Damaged images and hand-built node arrays check that a bad block is refused with a message
// before a terrain is made from it, and a last pair of checks covers the fixed-size stack.
constexpr float kBig = 3.4028235e38f;

// The w of a triangle's corners carries packed integers, so the tests compare its bits. memcpy
// reads them without breaking the aliasing rules.
uint32_t Word(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

using Loaded = kovotest::LoadedTerrain;

// The empty fourth corner makes the face a triangle. With the default flags of 0, no skip mask can
// hide it.
KdtFace Tri(std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c,
            uint16_t flags = 0) {
    KdtFace f;
    f.corners = {a, b, c, {}};
    f.flags = flags;
    return f;
}

// Forces a split between two faces, so that a two-triangle image has a split node at its root.
KdtOptions OneEach() {
    KdtOptions o;
    o.leafFaces = 1; // a leaf per face
    return o;
}

// Keeps the image beside the terrain, because its order table is needed to turn input faces into
// stored ones.
class KdTerrainTest : public kovotest::PoolTest {
  protected:
    void SetUp() override {
        PoolTest::SetUp();
        KdtOptions o;
        // A recognisable upper half shows later that surface and flags replace just the lower 16
        // bits of a corner's word.
        o.vertexWord = 0xABCD0000u;
        image_ = zotools::WriteKdTerrain(zotools::KdtSampleFaces(), o);
        loaded_ = std::make_unique<Loaded>(image_);
        ASSERT_NE(loaded_->data, nullptr);
        terrain_ = std::make_unique<KdTerrain>(loaded_->data);
    }
    // Image face index of the sample's input face.
    int32_t FaceOf(uint32_t input) const {
        // order[i] is the input index of stored face i, so this searches for the reverse mapping.
        // An input that is not there gives -1, which no stored face has.
        for (size_t i = 0; i < image_.order.size(); i++)
            if (image_.order[i] == input)
                return int32_t(i);
        return -1;
    }
    std::vector<int32_t> Faces(const VuVec &lo, const VuVec &hi, int max = 100) const {
        // The spare element keeps the buffer non-empty when max is 0. The vector is then cut to
        // the count returned, so comparing vectors checks the count too.
        std::vector<int32_t> out(size_t(max) + 1, -1);
        out.resize(size_t(terrain_->CollectFaces(lo, hi, max, out.data())));
        return out;
    }
    KdtImage image_;
    // Declared before terrain_ so that the terrain built on its data is destroyed first.
    std::unique_ptr<Loaded> loaded_;
    std::unique_ptr<KdTerrain> terrain_;
};

TEST_F(KdTerrainTest, ConstructionCopiesTheHeaderAndBoundsTheLeaves) {
    EXPECT_EQ(terrain_->GetType(), GEOM_TERRAIN);
    EXPECT_EQ(terrain_->header[0], 3u);
    EXPECT_EQ(terrain_->leafCount, int32_t(image_.leafCount));
    EXPECT_EQ(terrain_->reserved, 0u);
    EXPECT_EQ(terrain_->GetSkipMask(), 0);
    VuVec lo, hi;
    terrain_->GetAABB(&lo, &hi);
    EXPECT_EQ(lo.x, -10);
    EXPECT_EQ(lo.y, 0);
    EXPECT_EQ(lo.z, -10);
    EXPECT_EQ(hi.x, 10);
    EXPECT_EQ(hi.y, 5);
    EXPECT_EQ(hi.z, 20);
    EXPECT_EQ(lo.w, 1);
    // The point lies on the floor, yet GetClosestPoint answers kBig; the search is done by
    // FindClosestPoint.
    EXPECT_EQ(terrain_->GetClosestPoint(KovoVec(0, 0, 0), &lo, 10), kBig);
}

TEST_F(KdTerrainTest, BoxQueriesCollectTouchingFacesAndHonourTheSkipMask) {
    // A face is skipped when its flags share a bit with the mask. The wall has flags 2, so both 2
    // and 0xFFFB hide it, while 0xFFFB lacks bit 4.
    struct Case {
        VuVec lo, hi;
        uint16_t mask;
        std::vector<uint32_t> inputs; // sample faces expected, any order
    } cases[] = {
        {KovoVec(1, -1, 1), KovoVec(2, 1, 2), 0, {3}},
        {KovoVec(10, 1, -1), KovoVec(11, 2, 1), 0, {4}},      // touches the wall only
        {KovoVec(10, -1, 1), KovoVec(11, 1, 2), 0, {3, 4}},   // floor edge and wall
        {KovoVec(10, -1, 1), KovoVec(11, 1, 2), 2, {3}},      // the wall's flag is skipped
        {KovoVec(10, -1, 1), KovoVec(11, 1, 2), 0xFFFB, {3}}, // flags 0 never skipped
        {KovoVec(-1, 3, 13), KovoVec(1, 4, 19), 0, {5}},
        {KovoVec(-1, 3, 13), KovoVec(1, 4, 19), 4, {}},
        {KovoVec(-20, 10, -20), KovoVec(20, 11, 30), 0, {}},
        {KovoVec(-20, -1, -20), KovoVec(20, 6, 30), 0, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        terrain_->SetSkipMask(c.mask);
        std::vector<int32_t> got = Faces(c.lo, c.hi);
        std::vector<int32_t> want;
        for (uint32_t i : c.inputs)
            want.push_back(FaceOf(i));
        // Sorted because this test is about which faces are found; their order is checked
        // separately.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.lo.x << "," << c.lo.y << "," << c.lo.z << " mask " << c.mask;
    }
}

TEST_F(KdTerrainTest, AQuadSplitsIntoCbaThenAdcWithSurfaceAndFlags) {
    // Mask 1 shares no bit with the wall's flags 2, so the wall must still be found.
    terrain_->SetSkipMask(1);
    TerrainTriangle tris[4];
    // The wall alone: a quad a (10,0,-10), b (10,5,-10), c (10,5,10), d (10,0,10).
    ASSERT_EQ(terrain_->CollectTriangles(KovoVec(10.5f, 1, -1), KovoVec(11, 2, 1), 4, tris), 0);
    // The wall lies in the plane x 10. A box starting at 10 touches it and gets both halves of the
    // quad, while the one starting at 10.5 gets nothing.
    ASSERT_EQ(terrain_->CollectTriangles(KovoVec(10, 1, -1), KovoVec(11, 2, 1), 4, tris), 2);
    // The halves share the diagonal from a to c and wind the same way, so both normals point
    // towards negative x.
    const float first[3][3] = {{10, 5, 10}, {10, 5, -10}, {10, 0, -10}};
    const float second[3][3] = {{10, 0, -10}, {10, 0, 10}, {10, 5, 10}};
    for (int t = 0; t < 2; t++) {
        const VuVec *c[3] = {&tris[t].c0, &tris[t].c1, &tris[t].c2};
        for (int i = 0; i < 3; i++) {
            const float *want = t ? second[i] : first[i];
            EXPECT_EQ(c[i]->x, want[0]);
            EXPECT_EQ(c[i]->y, want[1]);
            EXPECT_EQ(c[i]->z, want[2]);
        }
        EXPECT_FLOAT_EQ(tris[t].normal.x, -1);
        EXPECT_EQ(tris[t].normal.w, 1);
        // The low half of c0.w holds the surface and that of c1.w the flags, while c2.w keeps the
        // word from the image.
        EXPECT_EQ(Word(tris[t].c0.w), 0xABCD0002u); // surface 2
        EXPECT_EQ(Word(tris[t].c1.w), 0xABCD0002u); // flags 2
        EXPECT_EQ(Word(tris[t].c2.w), 0xABCD0000u);
    }
    // Room for one record keeps the quad's first triangle only.
    TerrainTriangle one[2];
    ASSERT_EQ(terrain_->CollectTriangles(KovoVec(10, 1, -1), KovoVec(11, 2, 1), 1, one), 1);
    // A byte comparison covers the packed w words and the normal as well as the positions.
    EXPECT_EQ(std::memcmp(&one[0], &tris[0], sizeof one[0]), 0);
    VuVec n, centre;
    const int32_t wall = FaceOf(4);
    terrain_->GetFaceNormal(wall, 1, &n);
    // d - a is (0, 0, 20) and c - a is (0, 5, 20), so the cross product's x is 0 * 20 - 20 * 5 =
    // -100, twice the triangle's area.
    EXPECT_FLOAT_EQ(n.x, -100); // (d - a) x (c - a), not normalised
    terrain_->GetFaceCentre(wall, 0, &centre);
    // The first half has corner heights 5, 5 and 0, whose mean is 10 / 3.
    EXPECT_FLOAT_EQ(centre.y, 5 * 0.6666667f);
}

TEST_F(KdTerrainTest, TruncationKeepsTheFirstItemsInWalkOrder) {
    const VuVec lo = KovoVec(-20, -1, -20), hi = KovoVec(20, 6, 30);
    const std::vector<int32_t> all = Faces(lo, hi);
    TerrainTriangle full[16];
    const int total = terrain_->CollectTriangles(lo, hi, 16, full);
    EXPECT_EQ(total, 11); // five quads and a triangle
    for (int max = 0; max <= 6; max++) {
        // With a smaller limit the walk must return a prefix of the full answer, not another
        // choice of faces.
        const std::vector<int32_t> some = Faces(lo, hi, max);
        EXPECT_EQ(some, std::vector<int32_t>(all.begin(), all.begin() + max));
    }
    // Going up one record at a time makes some limits fall between the two halves of a quad.
    for (int max = 0; max <= total; max++) {
        TerrainTriangle part[16];
        ASSERT_EQ(terrain_->CollectTriangles(lo, hi, max, part), max);
        for (int i = 0; i < max; i++)
            EXPECT_EQ(std::memcmp(&part[i], &full[i], sizeof part[i]), 0) << max << " " << i;
    }
}

TEST(KdTerrainWalk, TheLowChildIsWalkedBeforeTheHighChild) {
    // Two triangles split on x: the writer stores the high side first.
    const KdtImage image = zotools::WriteKdTerrain(
        {Tri({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), Tri({5, 0, 0}, {5, 0, 1}, {6, 0, 0})}, OneEach());
    Loaded l(image);
    ASSERT_NE(l.data, nullptr);
    ASSERT_EQ(l.data->nodes[0].axis, 0);
    // The root keeps two planes, the highest x of the low side and the lowest x of the high side.
    // Between 1 and 5 there is nothing, so a box from 1.5 to 4.5 enters neither child.
    EXPECT_EQ(l.data->nodes[0].lowBound, 1);
    EXPECT_EQ(l.data->nodes[0].highBound, 5);
    KdTerrain t(l.data);
    int32_t faces[2];
    ASSERT_EQ(t.CollectFaces(KovoVec(-1, -1, -1), KovoVec(7, 1, 2), 2, faces), 2);
    // Translated through the order table, since the storage order is the opposite of the walk
    // order tested here.
    EXPECT_EQ(image.order[size_t(faces[0])], 0u);
    EXPECT_EQ(image.order[size_t(faces[1])], 1u);
    // A box on the split planes reaches only the side it touches.
    EXPECT_EQ(t.CollectFaces(KovoVec(1, -1, -1), KovoVec(1, 1, 2), 2, faces), 1);
    EXPECT_EQ(image.order[size_t(faces[0])], 0u);
    EXPECT_EQ(t.CollectFaces(KovoVec(1.5f, -1, -1), KovoVec(4.5f, 1, 2), 2, faces), 0);
    EXPECT_EQ(t.CollectFaces(KovoVec(5, -1, -1), KovoVec(5, 1, 2), 2, faces), 1);
    EXPECT_EQ(image.order[size_t(faces[0])], 1u);
    // The strict leaf walk refuses a box that only touches.
    const KdTerrainLeaf *leaves[4];
    // CollectLeaves moves the cursor past what it stores, so the distance from the array's start
    // is the number of leaves found.
    const KdTerrainLeaf **cursor = leaves;
    t.CollectLeaves(KovoVec(5, -1, -1), KovoVec(5.5f, 1, 2), &cursor, 0);
    EXPECT_EQ(cursor - leaves, 1);
    cursor = leaves;
    // The box starts at x 6, where the high triangle ends, so they share a plane but no width. The
    // box from 5 to 5.5 above overlaps by half a unit and is accepted.
    t.CollectLeaves(KovoVec(6, -1, -1), KovoVec(7, 1, 2), &cursor, 0);
    EXPECT_EQ(cursor - leaves, 0);
    cursor = leaves;
    t.CollectLeaves(KovoVec(-1, -1, -1), KovoVec(7, 1, 2), &cursor, 0);
    EXPECT_EQ(cursor - leaves, 2);
}

TEST_F(KdTerrainTest, AColumnFindsTheGroundAtAnyHeight) {
    TerrainTriangle tris[100];
    // A surface of -1 means that the first record is not checked, either because nothing is found
    // or because floor and wall may come in either order.
    struct Case {
        VuVec p;
        uint16_t mask;
        int count;
        int surface; // of the first record
    } cases[] = {
        {KovoVec(5, 1000, 5), 0, 2, 1},  // far above the floor
        {KovoVec(5, -1000, 5), 0, 2, 1}, // far below
        {KovoVec(0, 2, 15), 0, 1, 3},    // the slope
        {KovoVec(10, 3, 5), 0, 4, -1},   // the floor's edge and the wall
        {KovoVec(10, 3, 5), 2, 2, 1},    {KovoVec(30, 0, 0), 0, 0, -1},
    };
    for (const Case &c : cases) {
        terrain_->SetSkipMask(c.mask);
        // Counts are triangles, so a quad gives 2. At (10, 3, 5) the floor's edge and the wall
        // give 4, and mask 2 takes the wall's two away.
        const int n = terrain_->CollectColumnTriangles(c.p, tris, 100);
        EXPECT_EQ(n, c.count) << c.p.x << "," << c.p.y << "," << c.p.z;
        if (n > 0 && c.surface >= 0) {
            EXPECT_EQ(Word(tris[0].c0.w) & 0xFFFF, uint32_t(c.surface));
            EXPECT_GT(tris[0].normal.y, 0.5f);
        }
    }
}

TEST(KdTerrainWalk, AYSplitConfinesTheColumnToItsHeight) {
    const KdtImage image = zotools::WriteKdTerrain(
        {Tri({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), Tri({0, 9, 0}, {0, 9, 1}, {1, 9, 0})}, OneEach());
    Loaded l(image);
    ASSERT_NE(l.data, nullptr);
    // The triangles differ in height alone, so the root splits on y, with the low side ending at 0
    // and the high side starting at 9. The query's own y picks the side: 5 falls into the gap, -50
    // goes low and 9 goes high.
    ASSERT_EQ(l.data->nodes[0].axis, 1);
    KdTerrain t(l.data);
    TerrainTriangle tris[4];
    EXPECT_EQ(t.CollectColumnTriangles(KovoVec(0.2f, 5, 0.2f), tris, 4), 0);
    ASSERT_EQ(t.CollectColumnTriangles(KovoVec(0.2f, -50, 0.2f), tris, 4), 1);
    EXPECT_EQ(tris[0].c0.y, 0);
    ASSERT_EQ(t.CollectColumnTriangles(KovoVec(0.2f, 9, 0.2f), tris, 4), 1);
    EXPECT_EQ(tris[0].c0.y, 9);
}

TEST_F(KdTerrainTest, TheNearestPointComesFromTheFacesInTheBox) {
    // Marker values, to show that a search without a result leaves the output point alone.
    VuVec q = KovoVec(7, 7, 7);
    EXPECT_EQ(terrain_->FindClosestPoint(KovoVec(-5, 3, -5), &q, 1), kBig);
    EXPECT_EQ(q.x, 7); // untouched
    // The result is a squared distance: from y 3 straight down to the floor is 3 * 3 = 9. With
    // radius 1 the box ended at y 2 and never reached the floor.
    EXPECT_FLOAT_EQ(terrain_->FindClosestPoint(KovoVec(-5, 3, -5), &q, 3), 9);
    EXPECT_FLOAT_EQ(q.x, -5);
    EXPECT_FLOAT_EQ(q.y, 0);
    EXPECT_FLOAT_EQ(q.z, -5);
    // The box sizes the search only: a face in it counts beyond the radius.
    EXPECT_FLOAT_EQ(terrain_->FindClosestPoint(KovoVec(-12, 2, -12), &q, 2), 12);
    // The box from x -14 to -10 just touches the floor's corner at (-10, 0, -10). That corner is 2
    // away on each axis, so the answer is 4 + 4 + 4 = 12, more than the radius squared, 4.
    EXPECT_FLOAT_EQ(q.x, -10);
    // The hidden wall gives way to the floor.
    EXPECT_FLOAT_EQ(terrain_->FindClosestPoint(KovoVec(9.5f, 3, 0), &q, 4), 0.25f);
    terrain_->SetSkipMask(2);
    // The wall was 0.5 away, 0.25 squared; with it hidden, the floor 3 below is the nearest.
    EXPECT_FLOAT_EQ(terrain_->FindClosestPoint(KovoVec(9.5f, 3, 0), &q, 4), 9);
}

TEST(KdTerrainBounds, EmptyAndFlatBlocks) {
    KdTerrainData none{};
    none.version = 3;
    KdTerrain empty(&none);
    VuVec lo, hi;
    empty.GetAABB(&lo, &hi);
    // With no leaves the bounds keep their starting values, low above high, so a caller can tell
    // an empty terrain from a small one.
    EXPECT_EQ(lo.x, kBig);
    EXPECT_EQ(lo.y, kBig);
    EXPECT_EQ(hi.z, -kBig);
    const KdtImage image = zotools::WriteKdTerrain({Tri({0, 2, 0}, {0, 2, 1}, {1, 2, 0})});
    Loaded l(image);
    ASSERT_NE(l.data, nullptr);
    KdTerrain flat(l.data);
    flat.GetAABB(&lo, &hi);
    // The triangle has no height, so its box is given a thickness of 0.002 in y, while the x
    // extent stays 1.
    EXPECT_NEAR(hi.y - lo.y, 0.002f, 1e-6f);
    EXPECT_FLOAT_EQ(hi.x - lo.x, 1);
}

// A block of one vertex, one empty leaf and the given nodes, checked.
bool CheckNodes(const std::vector<KdTerrainNode> &nodes) {
    // Zeroed 32-bit words give the block four-byte alignment and a leaf without faces. The vertex
    // starts at byte 36, the leaf at 52 and the 12-byte nodes at 84.
    std::vector<uint32_t> words((84 + nodes.size() * 12) / 4, 0);
    auto *base = reinterpret_cast<uint8_t *>(words.data());
    auto *d = reinterpret_cast<KdTerrainData *>(base);
    d->version = 3;
    d->leafCount = 1;
    d->vertices = reinterpret_cast<KdTerrainVertex *>(base + 36);
    // Faces and leaves start at the same byte, which makes the face array empty.
    d->faces = reinterpret_cast<KdTerrainFace *>(base + 52);
    d->leaves = reinterpret_cast<KdTerrainLeaf *>(base + 52);
    d->nodes = reinterpret_cast<KdTerrainNode *>(base + 84);
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!nodes.empty())
        std::memcpy(base + 84, nodes.data(), nodes.size() * 12);
    // The end pointer marks the end of the node array: with no nodes it equals d->nodes.
    return KdTerrainCheck(d, base + words.size() * 4) != 0;
}

// A leaf node for the hand-made trees; its axis value sets it apart from a split.
constexpr KdTerrainNode kLeaf = {0, 0, 0, KDTERRAIN_LEAF_AXIS, 0};

// Every high child an empty leaf: each level holds one more node on a
// walk's stack.
std::vector<KdTerrainNode> Chain(int levels) {
    std::vector<KdTerrainNode> nodes;
    for (int i = 0; i < levels; i++) {
        // The high child is the next node and the low child is named by index: split 0 has its
        // leaf at 1 and its low child at 2. Two levels make five nodes.
        nodes.push_back({0, 0, int16_t(2 * i + 2), 0, 0});
        nodes.push_back(kLeaf);
    }
    nodes.push_back(kLeaf);
    return nodes;
}

TEST(KdTerrainImage, HostileBlocksAreRefusedWithAMessage) {
    const KdtImage good = zotools::WriteKdTerrain(zotools::KdtSampleFaces());
    // Each bad image is a fresh copy of the good one with a few bytes overwritten, so a refusal
    // can be traced to that one change.
    auto patch = [&](size_t at, const void *p, size_t n) {
        KdtImage bad = good;
        std::memcpy(&bad.bytes[at], p, n);
        return bad;
    };
    const int32_t v2 = 2, manyLeaves = 1000;
    const uint16_t farCorner = 60000;
    // A low child of 0 would make the root its own child and the walk endless; 30000 lies far past
    // the last node.
    const int16_t rootChild = 0, farNode = 30000;
    const uint8_t axis7 = 7;
    const uint32_t farFace = 1000;
    KdtImage truncated = good;
    // Ends the image inside the face array, 7 bytes after its start.
    truncated.bytes.resize(good.faces + 7);
    const struct {
        KdtImage image;
        const char *message;
    } cases[] = {
        {truncated, "image not relocated"},
        {patch(0, &farFace, 4), "image not relocated"}, // the relocation table past the end
        {patch(good.header, &v2, 4), "version 2, expected 3"},
        {patch(good.header + 16, &manyLeaves, 4), "leaf count beyond the leaf array"},
        {patch(good.faces + 4, &farCorner, 2), "face corner beyond the vertex array"},
        {patch(good.leaves + 28, &farFace, 4), "leaf faces beyond the face array"},
        {patch(good.nodes + 8, &rootChild, 2), "low child outside the tree"},
        {patch(good.nodes + 8, &farNode, 2), "low child outside the tree"},
        {patch(good.nodes + 10, &axis7, 1), "node with a bad axis"},
    };
    for (const auto &c : cases) {
        kovotest::Report r = kovotest::Trapped([&] {
            Loaded l(c.image);
            EXPECT_EQ(l.data, nullptr) << c.message;
        });
        // Refusing a block is an ordinary outcome: it leaves a message and null data but does not
        // trap.
        EXPECT_EQ(r.traps, 0);
        EXPECT_TRUE(kovotest::Has(r.text, c.message)) << r.text;
    }
    // Cut anywhere, the image is refused with a message, never read past.
    for (size_t cut = 0; cut < good.bytes.size(); cut += 4) {
        KdtImage part = good;
        part.bytes.resize(cut);
        kovotest::Report rc = kovotest::Trapped([&] {
            Loaded l(part);
            EXPECT_EQ(l.data, nullptr) << cut;
        });
        EXPECT_EQ(rc.traps, 0) << cut;
        // Just the common part of the message is checked, because the detailed reason depends on
        // where the cut falls.
        EXPECT_TRUE(kovotest::Has(rc.text, "Terrain block refused")) << cut << rc.text;
    }
    // A hundred levels must still fit the walk's stack, while three hundred must be refused before
    // a query could overflow it.
    EXPECT_TRUE(CheckNodes(Chain(100)));
    kovotest::Report r = kovotest::Trapped([&] { EXPECT_FALSE(CheckNodes(Chain(300))); });
    EXPECT_TRUE(kovotest::Has(r.text, "tree too deep for the walk stack")) << r.text;
    // Nodes shared by two parents: the walk would visit them again and again.
    std::vector<KdTerrainNode> shared;
    // Node i has children i + 1 and i + 2, so the number of paths grows like the Fibonacci
    // numbers: these 14 nodes would take 753 visits. Depth alone would not reveal it.
    for (int i = 0; i < 12; i++)
        shared.push_back({0, 0, int16_t(i + 2), 0, 0});
    shared.push_back(kLeaf);
    shared.push_back(kLeaf);
    r = kovotest::Trapped([&] { EXPECT_FALSE(CheckNodes(shared)); });
    EXPECT_TRUE(kovotest::Has(r.text, "tree walk repeats nodes")) << r.text;
    r = kovotest::Trapped([&] { EXPECT_FALSE(CheckNodes({})); });
    EXPECT_TRUE(kovotest::Has(r.text, "no root node")) << r.text;
}

TEST(ZoStack, FullAndEmptyStacksReportFromTheStacksSource) {
    ZoStack<int16_t, 2> stack;
    kovotest::Report r = kovotest::Trapped([&] {
        stack.Push(1);
        stack.Push(2);
        // The third push finds both places taken. It traps and is dropped, so the pops below still
        // return 2 and then 1.
        stack.Push(3);
    });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(kovotest::Has(r.text, "ZoStack(19)")) << r.text;
    EXPECT_TRUE(kovotest::Has(r.text, "Stack Overflow"));
    EXPECT_EQ(stack.Pop(), 2);
    EXPECT_EQ(stack.Pop(), 1);
    // An empty stack also traps, and Pop then returns 0.
    r = kovotest::Trapped([&] { EXPECT_EQ(stack.Pop(), 0); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(kovotest::Has(r.text, "ZoStack(25)")) << r.text;
    EXPECT_TRUE(kovotest::Has(r.text, "Stack Underflow"));
}

} // namespace

namespace {

// Drawing depends on a current camera, so these tests use the camera fixture and not the pool one.
class KdTerrainDrawTest : public zotest::CameraTest {};

uint32_t LeafColour() {
    // Separate initialisers fix the order of the three random calls, which would be unspecified
    // inside one expression. The first value becomes the lowest byte: 0.5 gives 127.
    const float r1 = ZoRandFloat(), r2 = ZoRandFloat(), r3 = ZoRandFloat();
    return 0xFF000000u | uint32_t(int(r3 * 255) & 255) << 16 | uint32_t(int(r2 * 255) & 255) << 8 |
           uint32_t(int(r1 * 255) & 255);
}

TEST_F(KdTerrainDrawTest, LeavesNearTheCameraDrawInTheirOwnColours) {
    const KdtImage image = zotools::WriteKdTerrain(zotools::KdtSampleFaces());
    Loaded l(image);
    ASSERT_NE(l.data, nullptr);
    KdTerrain t(l.data);
    t.SetSkipMask(0xFFFF); // drawing ignores it
    camera_->mtx.m[3][1] = 3;
    camera_->mtx.m[3][2] = -25; // the nearer half lies within 20 units
    MakeCurrent();
    // The expected colours come from the sequence after seed 1, three values for each leaf. The
    // test does not seed again, so the draw has to arrive at the same colours by itself, in both
    // passes.
    ZoRandSetSeed(1);
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < image.leafCount; i++)
        colours.push_back(LeafColour());
    for (int pass = 0; pass < 2; pass++) {
        // A new recorder for each pass, so the counts below belong to a single DebugDraw.
        kovotest::DrawRecorder rec;
        t.DebugDraw();
        std::vector<uint32_t> drawn;
        for (const kovotest::Drawn &d : rec.items()) {
            if (d.kind == kovotest::Drawn::kLine) {
                EXPECT_EQ(d.colour, 0x0FFFFFFFu);
                // Each line is a unit long, and the counts compared below pair one with every
                // triangle drawn.
                EXPECT_NEAR(KovoLengthSq(d.b - d.a), 1, 1e-5);
                continue;
            }
            ASSERT_EQ(d.kind, kovotest::Drawn::kTriangle);
            // Compares the triangle's centre: the sum of three z values stays below 3 * 10.5 when
            // their mean is below 10.5.
            EXPECT_LT(d.a.z + d.b.z + d.c.z, 3 * 10.5f); // nothing from the far leaves
            drawn.push_back(d.colour);
        }
        EXPECT_EQ(rec.Count(kovotest::Drawn::kLine), rec.Count(kovotest::Drawn::kTriangle));
        EXPECT_EQ(drawn.size(), 6u) << "pass " << pass; // two floor quads and the wall
        for (uint32_t c : drawn)
            EXPECT_NE(std::find(colours.begin(), colours.end(), c), colours.end());
    }
}

} // namespace
