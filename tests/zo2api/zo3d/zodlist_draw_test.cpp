#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "camera_fixture.h"
#include "zocamera.h"
#include "zodebugdraw.h"
#include "ps2dma.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zomath.h"
#include "zomtl.h"
#include "zospecial.h"

namespace {

class DisplayDrawing : public zotest::CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        ZoDisplayListsInit();
    }
    void TearDown() override {
        ZoDisplayListsInit();
        CameraTest::TearDown();
    }
};

TEST(DisplayLod, LevelIsTheCountOfLeadingDistancesAboveTheSquare) {
    const float d[] = {10000, 2500, 0};
    const float one[] = {0};
    struct Case {
        float range;
        int level;
    } cases[] = {{120, 0}, {70, 1}, {50, 1}, {10, 2}, {0, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(ZoDlistLodLevel(d, c.range * c.range), c.level) << c.range;
    EXPECT_EQ(ZoDlistLodLevel(one, 1e9f), 0);
    EXPECT_EQ(ZoDlistLodLevel(d, -5.0f), 2);
}

// One object owning a run of three groups (far, middle, near) at the distances
// [10000, 2500, 0]: the pass marks the group of the camera's range.
TEST_F(DisplayDrawing, ClipPassChoosesTheGroupOfTheRunAtTheRange) {
    MakeCurrent();
    ZoDisplayScene s{};
    ZoDisplayClipGroup groups[3]{};
    int32_t blockIds[3] = {0, 1, 2};
    for (int g = 0; g < 3; g++) {
        groups[g].blockCount = 1;
        groups[g].blocks = &blockIds[g];
    }
    float dist[3] = {10000, 2500, 0};
    alignas(16) float bounds[8];
    uint8_t objectFlags[1] = {1};
    alignas(16) uint8_t clip[2][16]{}, bits[2][16]{};
    s.groupCount = 3;
    s.groups = groups;
    s.groupDistances = dist;
    s.objectBounds = bounds;
    s.objectFlags = objectFlags;
    s.clipStates[0] = clip[0];
    s.clipStates[1] = clip[1];
    s.blockBits[0] = bits[0];
    s.blockBits[1] = bits[1];
    s.blockCount = 3;
    struct Case {
        float z;
        int group;
    } cases[] = {{120, 0}, {70, 1}, {10, 2}};
    for (const Case &c : cases) {
        const float box[8] = {-1, -1, c.z - 1, 1, 1, 1, c.z + 1, 1};
        std::memcpy(bounds, box, sizeof box);
        std::memset(clip, 0, sizeof clip);
        std::memset(bits, 0, sizeof bits);
        ZoDisplaySceneClipPass(&s, nullptr);
        const int cur = (s.flags & ZODS_BUFFER) ? 1 : 0;
        for (int g = 0; g < 3; g++)
            EXPECT_EQ((clip[cur][0] >> (2 * g)) & 3, g == c.group ? 1 : 0) << c.z << " " << g;
        EXPECT_EQ(bits[cur][0], 1 << c.group) << c.z;
    }
    objectFlags[0] = 0; // disabled objects are not tested
    std::memset(clip, 0, sizeof clip);
    ZoDisplaySceneClipPass(&s, nullptr);
    EXPECT_EQ(clip[0][0] | clip[1][0], 0);
}

} // namespace

namespace {

// One block and an instance of three levels at [10000, 2500, 0], level k
// calling item k + 1; the block's regions go to a buffer of the test's own.
struct AtScene {
    ZoDmaTag items[4]{};
    ZoDmaTag entry{};
    ZoDisplayBlock block{};
    ZoDisplayBlock *blocks[1] = {&block};
    ZoMtl mtl{};
    ZoMtl *materials[1] = {&mtl};
    alignas(16) uint8_t bits[2][16]{};
    int32_t lodBlocks[1] = {0}, lodItems[3][1] = {{1}, {2}, {3}};
    ZoDisplayLod lods[3] = {
        {1, lodBlocks, lodItems[0]}, {1, lodBlocks, lodItems[1]}, {1, lodBlocks, lodItems[2]}};
    float distances[3] = {10000, 2500, 0};
    ZoDisplayInstance inst{};
    ZoDisplayScene display{};
    ZoGScn scene{};
    ZoHSpecial h{&scene, nullptr, &inst};
    alignas(16) uint8_t buffer[4096]{};
    uint8_t *cursor = buffer;
    uint8_t **saved = ZoDListPS2Cursor;
    AtScene() {
        for (int k = 1; k < 4; k++)
            ZoDlistItem(&items[k], ZODL_GEOMCALL, ZODL_TAG_CALL, 0x1000u * uint32_t(k));
        block.current = block.start = &entry;
        block.scene = &display;
        mtl.renderState[1] = uint32_t(uintptr_t(&block));
        inst.lods = lods;
        inst.lodDistances = distances;
        for (int k = 0; k < 3; k++) {
            inst.boxMin[k] = -1;
            inst.boxMax[k] = 1;
        }
        display.itemCount = 4;
        display.items = items;
        display.blockCount = 1;
        display.blocks = blocks;
        display.materials = materials;
        display.blockBits[0] = bits[0];
        display.blockBits[1] = bits[1];
        display.instanceCount = 1;
        display.instances = &inst;
        scene.displayScene = &display;
        ZoDListPS2Cursor = &cursor;
    }
    ~AtScene() {
        ZoDListPS2Cursor = saved;
        ZoSpecialResetDrawState();
    }
    // The region the draw opened (null when none): its matrix and geometry items.
    const ZoDmaTag *Region() const {
        return reinterpret_cast<const ZoDmaTag *>(uintptr_t(entry.addr));
    }
};

VuMtx At(float x, float z) {
    VuMtx m = ZoMtxIdentityConst;
    m.m[3][0] = x;
    m.m[3][2] = z;
    return m;
}

} // namespace

// Many matrices: with the clip test only those in view are drawn, each pair
// carrying its own result; without it every matrix is drawn as inside.
TEST_F(DisplayDrawing, DrawManyAppendsAPairPerMatrixToDraw) {
    MakeCurrent();
    const VuMtx m[3] = {At(0, 10), At(0, -10), At(20, 10)};
    const float lo[4] = {-1, -1, -1, 0}, hi[4] = {1, 1, 1, 0};
    int expect[3];
    for (int k = 0; k < 3; k++)
        expect[k] = ZoCameraClipTestBox(lo, hi, &m[k], 0);
    ASSERT_NE(expect[0], 0);
    ASSERT_EQ(expect[1], 0);
    for (int clip : {1, 0}) {
        AtScene s;
        ZoDlistInstanceDrawMany(&s.h, 3, m, clip);
        EXPECT_TRUE(s.display.flags & ZODS_DRAWN);
        EXPECT_EQ(s.bits[0][0] | s.bits[1][0], 1);
        const ZoDmaTag *region = s.Region();
        ASSERT_NE(region, nullptr);
        int pairs = 0;
        for (int k = 0; k < 3; k++) {
            const int r = clip ? expect[k] : 1;
            if (!r)
                continue;
            const ZoDmaTag &t = region[2 * pairs], &g = region[2 * pairs + 1];
            EXPECT_EQ(t.mark, ZODL_TRANSFORM_REF) << clip << k;
            const float *mtx = reinterpret_cast<const float *>(uintptr_t(t.addr) + 16);
            EXPECT_EQ(mtx[12], m[k].m[3][0]) << clip << k;
            EXPECT_EQ(g.mark, ZODL_GEOMCALL);
            EXPECT_EQ(g.addr, s.items[1].addr); // the item's chain, not the item
            EXPECT_EQ(g.vif[0], r == 1 ? 0x14000000u : 0x14000002u) << clip << k;
            pairs++;
        }
        EXPECT_EQ(region[2 * pairs].mark, ZODL_NEXT) << clip;
        EXPECT_EQ(s.block.current, &region[2 * pairs]);
    }
    ZoHSpecial none{};
    ZoDlistInstanceDrawMany(&none, 3, m, 1); // no instance: nothing
}

namespace {

TEST_F(DisplayDrawing, DrawAtChoosesTheLevelAtTheDistances) {
    MakeCurrent();
    struct Case {
        float z;
        int level;
    } cases[] = {{120, 0}, {70, 1}, {50, 1}, {10, 2}};
    for (const Case &c : cases) {
        AtScene s;
        const VuMtx m = At(0, c.z);
        EXPECT_NE(ZoDlistInstanceDrawAt(&s.h, &m, 0, nullptr, nullptr), 0) << c.z;
        ASSERT_NE(s.Region(), nullptr) << c.z;
        EXPECT_EQ(s.Region()[0].mark, ZODL_TRANSFORM_REF);
        EXPECT_EQ(s.Region()[1].addr, s.items[c.level + 1].addr) << c.z;
        EXPECT_EQ(s.Region()[2].mark, ZODL_NEXT);
        EXPECT_TRUE(s.display.flags & ZODS_DRAWN);
        EXPECT_EQ(s.bits[0][0] | s.bits[1][0], 1);
    }
    AtScene s;
    ZoHSpecial none{};
    const VuMtx m = At(0, 10);
    EXPECT_EQ(ZoDlistInstanceDrawAt(&none, &m, 0, nullptr, nullptr), 0);
}

// Forcing 1 draws with the inside entry even behind the camera; forcing 0
// draws nothing.
TEST_F(DisplayDrawing, AForcedClipResultReplacesTheTest) {
    MakeCurrent();
    const VuMtx behind = At(0, -10);
    {
        AtScene s;
        EXPECT_EQ(ZoDlistInstanceDrawAt(&s.h, &behind, 0, nullptr, nullptr), 0);
        EXPECT_EQ(s.Region(), nullptr);
        ZoSpecialForceClipResult(1, 1);
        EXPECT_EQ(ZoDlistInstanceDrawAt(&s.h, &behind, 0, nullptr, nullptr), 1);
        ASSERT_NE(s.Region(), nullptr);
        EXPECT_EQ(s.Region()[1].vif[0], 0x14000000u);
        EXPECT_EQ(s.Region()[1].vif[1], 0x17000000u);
    }
    AtScene s;
    const VuMtx ahead = At(0, 10);
    ZoSpecialForceClipResult(1, 0);
    EXPECT_EQ(ZoDlistInstanceDrawAt(&s.h, &ahead, 0, nullptr, nullptr), 0);
    EXPECT_EQ(s.Region(), nullptr);
    EXPECT_FALSE(s.display.flags & ZODS_DRAWN);
}

// The override goes to its own block; a null replacement entry keeps the
// material the override gave.
TEST_F(DisplayDrawing, DrawAtDrawsThroughTheSubstitutedMaterialsBlock) {
    MakeCurrent();
    AtScene s, other;
    ZoMtl *table[3] = {nullptr, nullptr, &s.mtl};
    other.mtl.replaceIndex = 1;
    ZoSpecialSetOverrideMtl(&other.mtl);
    ZoSpecialSetReplaceTable(table, table);
    const VuMtx m = At(0, 10);
    EXPECT_NE(ZoDlistInstanceDrawAt(&s.h, &m, 0, nullptr, nullptr), 0);
    EXPECT_EQ(s.Region(), nullptr);
    ASSERT_NE(other.Region(), nullptr);
    EXPECT_EQ(other.Region()[1].addr, s.items[3].addr); // the instance's own geometry
    EXPECT_TRUE(other.display.flags & ZODS_DRAWN);
    other.mtl.replaceIndex = 2; // replaced back
    EXPECT_NE(ZoDlistInstanceDrawAt(&s.h, &m, 0, nullptr, nullptr), 0);
    EXPECT_NE(s.Region(), nullptr);
}

// A swaying instance is drawn with the swayed copy of the matrix.
TEST_F(DisplayDrawing, DrawAtSwaysTheMatrix) {
    MakeCurrent();
    AtScene s;
    s.inst.swayAmplitude = 300;
    s.inst.swayRate = 7;
    const VuMtx m = At(0, 10);
    alignas(16) VuMtx swayed;
    ZoSwayMatrix(&swayed, &m, 300, 7);
    ASSERT_NE(std::memcmp(&swayed, &m, sizeof m), 0);
    ASSERT_NE(ZoDlistInstanceDrawAt(&s.h, &m, 0, nullptr, nullptr), 0);
    ASSERT_NE(s.Region(), nullptr);
    const void *packet = reinterpret_cast<const void *>(uintptr_t(s.Region()[0].addr) + 16);
    EXPECT_EQ(std::memcmp(packet, &swayed, sizeof swayed), 0);
}

// A skinned draw calls a copy of the geometry's chain made for this draw:
// a zero blend count first (no skin data), its data copied, its REF moved
// by the joint table; then whatever follows the source chain's RET.
TEST_F(DisplayDrawing, ASkinnedDrawCallsAPerDrawCopyOfTheChain) {
    MakeCurrent();
    AtScene s;
    alignas(16) ZoDmaTag chain[5]{};
    ZoDmaTagWrite(&chain[0], 1, ZODMA_CNT, 0);
    const uint32_t data[4] = {1, 2, 3, 4};
    std::memcpy(&chain[1], data, 16);
    ZoDmaTagWrite(&chain[2], 2, ZODMA_REF, 0x40);
    ZoDmaTagWrite(&chain[3], 0, ZODMA_RET, 0);
    ZoDmaTagWrite(&chain[4], 0, ZODMA_CNT, 0); // the end piece
    s.items[3].addr = uint32_t(uintptr_t(chain));
    const VuMtx m = At(0, 10); // level 2: item 3
    const int r =
        ZoDlistInstanceDrawAt(&s.h, &m, 1, reinterpret_cast<const void *>(0x2000), nullptr);
    ASSERT_NE(r, 0);
    const ZoDmaTag *region = s.Region();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region[0].mark, ZODL_TRANSFORM_REF);
    EXPECT_EQ(region[1].mark, ZODL_SKIN_COPY);
    EXPECT_EQ(region[2].mark, ZODL_SKIN_END);
    EXPECT_EQ(region[2].addr, uint32_t(uintptr_t(&chain[4])));
    EXPECT_EQ(region[2].vif[0], r == 1 ? 0x14000000u : 0x14000002u);
    EXPECT_EQ(region[3].mark, ZODL_NEXT);
    const ZoDmaTag *copy = reinterpret_cast<const ZoDmaTag *>(uintptr_t(region[1].addr));
    EXPECT_EQ(copy[0].vif[0], 0x13000000u); // FLUSHA, then the zero blend count
    EXPECT_EQ(reinterpret_cast<const uint32_t *>(&copy[1])[0], 0x60010063u);
    EXPECT_EQ(std::memcmp(&copy[2], &chain[0], 32), 0);
    EXPECT_EQ(copy[4].addr, 0x2040u);
    EXPECT_EQ((copy[5].id >> 4) & 7, ZODMA_RET);
    // A face-on geometry has no skin: its pair is drawn.
    AtScene f;
    f.inst.lodDistances = nullptr;
    f.items[1].mark = ZODL_FACEON;
    ASSERT_NE(ZoDlistInstanceDrawAt(&f.h, &m, 1, nullptr, nullptr), 0);
    EXPECT_EQ(f.Region()[1].mark, ZODL_FACEON);
    EXPECT_EQ(f.Region()[2].mark, ZODL_NEXT);
}

// A face-on geometry is drawn as the face-on pair.
TEST_F(DisplayDrawing, DrawAtDrawsAFaceOnItemAsTheFaceOnPair) {
    MakeCurrent();
    AtScene s;
    s.inst.lodDistances = nullptr;
    s.items[1].mark = ZODL_FACEON;
    const VuMtx m = At(0, 10);
    ASSERT_NE(ZoDlistInstanceDrawAt(&s.h, &m, 0, nullptr, nullptr), 0);
    ASSERT_NE(s.Region(), nullptr);
    EXPECT_EQ(s.Region()[0].mark, ZODL_FACEON_TRANSFORM);
    EXPECT_EQ(s.Region()[1].mark, ZODL_FACEON);
    EXPECT_EQ(s.Region()[1].addr, s.items[1].addr);
    const ZoDmaTag *packet = reinterpret_cast<const ZoDmaTag *>(uintptr_t(s.Region()[0].addr));
    EXPECT_EQ(packet->mark, ZODL_MTXLOAD);
}

// The render parameter reaches the block as the fade state: a fade item
// and the fade program ahead of the pair; the draw clears it afterwards.
TEST_F(DisplayDrawing, DrawAtHandsTheRenderParameterToTheBlocksState) {
    MakeCurrent();
    ZoRndrStatFrameReset();
    AtScene s;
    ZoRndrStatState tracker;
    ZoRndrStatResetState(&tracker);
    s.block.tracker = &tracker;
    int param = 0;
    ZoSpecialSetRenderParam(&param, 0.5f);
    const VuMtx m = At(0, 10);
    ASSERT_NE(ZoDlistInstanceDrawAt(&s.h, &m, 0, nullptr, nullptr), 0);
    std::vector<int> codes;
    const ZoDmaTag *fade = nullptr;
    // The regions in order: each ends in a jump to the next, the last to 0.
    for (const ZoDmaTag *t = s.Region(); t && codes.size() < 32;) {
        if (t->mark == ZODL_NEXT) {
            t = reinterpret_cast<const ZoDmaTag *>(uintptr_t(t->addr));
            continue;
        }
        codes.push_back(t->mark);
        if (t->mark == 165)
            fade = reinterpret_cast<const ZoDmaTag *>(uintptr_t(t->addr));
        t++;
    }
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(reinterpret_cast<const float *>(fade + 1)[3], 0.5f);
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[codes.size() - 2], ZODL_TRANSFORM_REF);
    EXPECT_EQ(codes.back(), ZODL_GEOMCALL);
    EXPECT_EQ(ZoRndrStatCurrent()->fade, 0u);
    ZoRndrStatFrameReset();
}

} // namespace
