// Run-time display scenes, scene copies, the manager's pools and per-frame
// block, block material regions, animated materials and geometry-chain copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "mtl_fixture.h"
#include "zodlist.h"
#include "zomem.h"

namespace {

// Keeps the low 32 bits of a pointer, the width of the tags' address fields. At goes the other
// way, so the round trip holds for memory whose addresses fit in 32 bits.
uint32_t A(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}
uint8_t *Aligned(uint8_t *p) {
    // Rounds up to the next multiple of 16 and leaves aligned pointers alone: 0x1001 becomes
    // 0x1010, 0x1010 stays.
    return reinterpret_cast<uint8_t *>((uintptr_t(p) + 15) & ~uintptr_t(15));
}
template <typename T> T *At(uint32_t a) {
    return reinterpret_cast<T *>(uintptr_t(a));
}

// Fixture for scenes whose arrays are carved from one buffer: cursor_ moves forward as the scene
// calls take memory, and the buffer is freed in one go. Scenes built here also point at the
// fixture's group, clip and back end data, so these members must live as long as the scenes do.
class RunTimeScenes : public zotest::MtlSystem {
  protected:
    static constexpr int kBuffer = 128 * 1024;
    void SetUp() override {
        MtlSystem::SetUp();
        ZoDisplayListsInit();
        buffer_ = static_cast<uint8_t *>(ZO_MALLOC(kBuffer));
        cursor_ = buffer_;
    }
    void TearDown() override {
        // The manager lets go of the scenes first, while the buffer they point into still exists.
        ZoDisplayListsInit();
        MtlSystem::TearDown(); // the materials carved in the buffer leave their planes
        ZO_FREE(buffer_);
    }
    // One block: its eight-item material packet (entry jumping to the
    // block's end, no uploads, the material, program and light items) with a
    // geometry call switched by one clip group before its link item.
    void Build(ZoDisplayScene *s) {
        ZoDisplaySceneInitBuffers(s, &cursor_, 10, 1, 1, 1);
        s->name = "copied";
        ZoDisplayBlock *b = s->blocks[0];
        b->scene = s;
        b->streamSize = 4;
        ZoDlistItem(&s->items[0], ZODL_MTL_CLIP, ZODL_TAG_CNT, A(&s->items[9]));
        ZoDListPS2DummyTag(&s->items[1]);
        ZoDListPS2DummyTag(&s->items[2]);
        ZoDlistItem(&s->items[3], ZODL_MTL, ZODL_TAG_CALL, A(s->materials[0]));
        ZoDlistItem(&s->items[4], ZODL_MTL_MICROCODE, ZODL_TAG_CNT, 0);
        ZoDlistItem(&s->items[5], ZODL_LIGHT_STATE, ZODL_TAG_CNT, 0);
        ZoDlistItem(&s->items[6], ZODL_TRANSFORM_REF, ZODL_TAG_CNT, 0);
        // The call starts out as CNT, which runs straight on to the next item; the fix-up turns it
        // into a CALL when its group is inside. The address 0x4000 is there to be compared.
        ZoDlistItem(&s->items[7], ZODL_GEOMCALL, ZODL_TAG_CNT, 0x4000);
        ZoDlistItem(&s->items[8], ZODL_DYNAMIC_GEOMETRY, ZODL_TAG_NEXT, A(&s->items[9]));
        ZoDlistItem(&s->items[9], ZODL_END_ITEM, ZODL_TAG_RET, 0);
        b->entry = &s->items[0];
        b->link = &s->items[8];
        s->materials[0]->renderState[1] = A(b);
        group_.blockCount = 1;
        // The group's item list names item 7, the geometry call, so the group's clip result
        // switches that item.
        group_.items = &groupItem_;
        s->groupCount = 1;
        s->groups = &group_;
        s->groupItemCounts = &groupCount_;
        s->clipStates[0] = clip_[0];
        s->clipStates[1] = clip_[1];
        s->instances = reinterpret_cast<ZoDisplayInstance *>(&group_); // only compared
        // Sort key 5 with plane 3 above it. The copy must keep the 5 but take the current plane,
        // so copying the key unchanged would fail the test.
        s->slots[0].key = 5 + (3 << ZODLIST_KEY_PLANE_SHIFT);
        s->slots[0].first = s->items;
        s->slots[0].blockCount = 1;
        s->backEnd = backEnd_;
    }
    uint8_t *buffer_ = nullptr, *cursor_ = nullptr;
    ZoDisplayClipGroup group_{};
    int32_t groupItem_ = 7;
    uint16_t groupCount_ = 1;
    alignas(16) uint8_t clip_[2][16]{};
    uint8_t backEnd_[24] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                            13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
};

TEST_F(RunTimeScenes, BuffersAreCarvedInOrderWithFreshBlocksAndOwnedSlots) {
    ZoDisplayScene s{};
    ZoDisplaySceneInitBuffers(&s, &cursor_, 3, 2, 2, 1);
    // Items start at the buffer's first 16-byte boundary, materials and blocks follow, and the
    // slots end no later than the moved cursor, where the next carve begins.
    EXPECT_EQ(s.items, reinterpret_cast<ZoDmaTag *>(Aligned(buffer_)));
    EXPECT_LT(uintptr_t(s.items), uintptr_t(s.materials));
    EXPECT_LT(uintptr_t(s.materials[1]), uintptr_t(s.blocks[0]));
    EXPECT_EQ(s.materials[1], s.materials[0] + 1);
    for (int k = 0; k < 2; k++) {
        const ZoDisplayBlock *b = s.blocks[k];
        ASSERT_NE(b->tracker, nullptr);
        // A fresh block holds one open NEXT with address 0; the first region added is linked
        // through it.
        EXPECT_EQ(b->current, b->start);
        EXPECT_EQ(b->start->mark, ZODL_NEXT);
        EXPECT_EQ(b->start->id, ZODL_TAG_NEXT);
        EXPECT_EQ(b->start->addr, 0u);
        EXPECT_EQ(b->scene, nullptr); // the caller's
    }
    EXPECT_EQ(s.savedState, nullptr);
    EXPECT_EQ(s.slotCount, 2);
    EXPECT_EQ(s.slots[1].scene, &s);
    EXPECT_EQ(s.slots[1].blockCount, 0);
    EXPECT_LE(uintptr_t(s.slots + 2), uintptr_t(cursor_));
}

TEST_F(RunTimeScenes, ACopyIsIndependentOfItsSource) {
    ZoDisplayScene src{};
    Build(&src);
    ZoDisplaySceneRegister(&src);
    int32_t animated = 0; // block 0
    // One animated block, index 0. As the record is set after registration, the manager's list
    // does not hold it, which is why the source's material stays still later on.
    ZoDisplayExtra extra{&src, 1, &animated, nullptr};
    src.extra = &extra; // set after registration, as a caller would
    std::vector<ZoDmaTag> before(src.items, src.items + src.itemCount);
    ZoDisplayScene *c = ZoDisplaySceneCopy(&src, &cursor_);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ZoDisplayListsSceneCount(), 2);
    EXPECT_EQ(ZoDisplayListsSlotCount(), 2);
    EXPECT_TRUE(c->flags & ZODS_COPY);
    // Its own items, materials, blocks and slots, pointing at each other.
    EXPECT_NE(c->items, src.items);
    EXPECT_NE(c->materials[0], src.materials[0]);
    EXPECT_EQ(c->items[3].addr, A(c->materials[0]));
    EXPECT_EQ(c->items[0].addr, A(&c->items[9]));
    EXPECT_EQ(c->items[8].addr, A(&c->items[9]));
    EXPECT_EQ(c->items[7].addr, 0x4000u); // geometry stays shared
    const ZoDisplayBlock *b = c->blocks[0];
    EXPECT_EQ(b->scene, c);
    EXPECT_EQ(b->entry, &c->items[0]);
    EXPECT_EQ(b->link, &c->items[8]);
    EXPECT_NE(b->tracker, src.blocks[0]->tracker);
    EXPECT_NE(b->stream[0], nullptr);
    EXPECT_NE(b->stream[0], b->stream[1]);
    EXPECT_EQ(c->materials[0]->renderState[1], A(b));
    EXPECT_EQ(c->slots[0].first, c->items);
    EXPECT_EQ(c->slots[0].scene, c);
    EXPECT_EQ(c->slots[0].self, &c->slots[0]);
    EXPECT_EQ(c->slots[0].key, 5); // its plane is the current one (0)
    EXPECT_NE(c->clipStates[0], src.clipStates[0]);
    EXPECT_EQ(c->instances, src.instances);
    ASSERT_NE(c->backEnd, nullptr);
    EXPECT_NE(c->backEnd, src.backEnd);
    EXPECT_EQ(std::memcmp(c->backEnd, backEnd_, 24), 0);
    ASSERT_NE(c->savedState, nullptr);
    ASSERT_NE(c->extra, nullptr);
    EXPECT_EQ(c->extra->scene, c);
    EXPECT_EQ(ZoDisplayListsManager.extraHead, c->extra);
    // Drawing the copy and fixing it up rewrites its items only.
    const int cur = (c->flags & ZODS_BUFFER) ? 1 : 0;
    c->clipStates[cur][0] = 1; // group 0 inside
    c->flags |= ZODS_CLIPPED;
    ZoDisplayListsFixUp();
    // With the group inside, both the geometry call and the transform item before it go from CNT
    // to CALL; left as CNT they would be passed over.
    EXPECT_EQ(c->items[7].id, ZODL_TAG_CALL);
    EXPECT_EQ(c->items[7].vif[0], 0x14000000u);
    EXPECT_EQ(c->items[6].id, ZODL_TAG_CALL);
    EXPECT_EQ(std::memcmp(before.data(), src.items, before.size() * sizeof(ZoDmaTag)), 0);
    // Only the copy's extra record is listed, so only its materials scroll.
    c->materials[0]->uvAnim = 0x22;
    c->materials[0]->uOffset = 0.9f;
    c->materials[0]->uSpeed = 0.25f;
    c->materials[0]->vOffset = 0.1f;
    c->materials[0]->vSpeed = -0.5f;
    src.materials[0]->uvAnim = 0x02;
    src.materials[0]->uSpeed = 1.0f;
    // A step of 0.5 moves u to 0.9 + 0.25 * 0.5 = 1.025, wrapped to 0.025, and v to 0.1 - 0.5 *
    // 0.5 = -0.15, wrapped to 0.85.
    ZoDisplayListsAnimateMaterials(0.5f);
    EXPECT_NEAR(c->materials[0]->uOffset, 0.025f, 1e-6);
    EXPECT_NEAR(c->materials[0]->vOffset, 0.85f, 1e-6);
    EXPECT_EQ(src.materials[0]->uOffset, 0.0f);
    c->materials[0]->uvAnim = 0x31; // other kinds are the material update's
    ZoDisplayListsAnimateMaterials(0.5f);
    EXPECT_NEAR(c->materials[0]->uOffset, 0.025f, 1e-6);
    ZoDisplaySceneDestroy(c);
    EXPECT_EQ(ZoDisplayListsManager.extraHead, nullptr);
    EXPECT_EQ(ZoDisplayListsSlotCount(), 1);
    ZoDisplaySceneDestroy(&src);
}

TEST_F(RunTimeScenes, CopiesCountAgainstThe256Registrations) {
    // Sized up front, because the scenes are registered by address and a growing vector would move
    // them.
    std::vector<ZoDisplayScene> scenes(ZODLIST_MAX_SCENES);
    for (int i = 0; i < ZODLIST_MAX_SCENES - 1; i++)
        ZoDisplaySceneRegister(&scenes[size_t(i)]);
    ZoDisplayScene *c = ZoDisplaySceneCopy(&scenes[0], &cursor_);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ZoDisplayListsSceneCount(), ZODLIST_MAX_SCENES);
    zotest::ConsoleCapture console;
    zotest::FatalTrap trap;
    // The table is full, so this registration and the copy after it each report a fatal error,
    // which makes two. The trap lets the test go on to check that the copy returned null.
    ZoDisplaySceneRegister(&scenes.back());
    uint8_t *const at = cursor_;
    EXPECT_EQ(ZoDisplaySceneCopy(&scenes[0], &cursor_), nullptr);
    EXPECT_EQ(trap.count(), 2);
    EXPECT_EQ(cursor_, at); // nothing carved
    EXPECT_NE(console.text().find("Display list manager overflow - must destroy display lists "
                                  "when freed from memory."),
              std::string::npos);
    EXPECT_EQ(ZoDisplayListsSceneCount(), ZODLIST_MAX_SCENES);
}

TEST_F(RunTimeScenes, BlockMaterialRegionsUploadOnlyANewTexture) {
    ZoDisplayScene s{};
    ZoDisplaySceneInitBuffers(&s, &cursor_, 1, 1, 0, 1);
    ZoDisplayBlock *b = s.blocks[0];
    ZoMtl *m = s.materials[0];
    m->texture = 3;
    // The packet cursor is global: it is aimed at the test's buffer for these calls and put back
    // before the checks, so later code does not write through a dead local.
    uint8_t **saved = ZoDListPS2Cursor;
    uint8_t *packets = cursor_ + 64;
    ZoDListPS2Cursor = &packets;
    ZoDisplayBlockAddMaterial(b, nullptr);
    EXPECT_EQ(b->current, b->start);
    ZoDisplayBlockAddMaterial(b, m);
    ZoDisplayBlockAddMaterial(b, m); // the tracker has its texture now
    // Texture 0 needs no upload, and it leaves the tracker at 3, as the last check shows.
    m->texture = 0;
    ZoDisplayBlockAddMaterial(b, m);
    ZoDListPS2Cursor = saved;
    // Each region: its items up to the closing NEXT, the next region's start.
    std::vector<std::vector<int>> regions;
    // Each closing NEXT carries the address of the following region. The limit of 8 stops the walk
    // if the chain is broken and does not meet current.
    for (const ZoDmaTag *t = b->start; t != b->current && regions.size() < 8;) {
        t = At<ZoDmaTag>(t->addr);
        regions.emplace_back();
        for (; t->mark != ZODL_NEXT; t++)
            regions.back().push_back(t->mark);
    }
    const std::vector<int> state = {ZODL_MTL, ZODL_MTL_MICROCODE, ZODL_LIGHT_STATE};
    ASSERT_EQ(regions.size(), 3u);
    ASSERT_EQ(regions[0].size(), 5u); // the texture's palette and image uploads first
    EXPECT_EQ(std::vector<int>(regions[0].begin() + 2, regions[0].end()), state);
    EXPECT_EQ(regions[1], state);
    EXPECT_EQ(regions[2], state);
    EXPECT_EQ(b->tracker->texture, 3);
}

TEST_F(RunTimeScenes, TheFlipTogglesTheDynamicSceneAndPacketsIncludeIt) {
    ZoDisplayScene *d = ZoDynMtlScene();
    const uint32_t buffer = d->flags & ZODS_BUFFER;
    ZoDisplayListsFlipBuffers();
    // One flip toggles the buffer side; the second, after drawing, must also clear the drawn and
    // built marks so that the scene starts afresh.
    EXPECT_EQ(d->flags & ZODS_BUFFER, buffer ^ ZODS_BUFFER);
    d->flags |= ZODS_DRAWN;
    ZoDisplayListsBuildPackets();
    EXPECT_TRUE(d->flags & ZODS_BUILT);
    ZoDisplayListsFlipBuffers(); // drawn: reset
    EXPECT_FALSE(d->flags & (ZODS_DRAWN | ZODS_BUILT));
}

TEST_F(RunTimeScenes, ThePerFrameBlockClosesWithATerminateAndPublishesItsHead) {
    ZoDisplayListManager &m = ZoDisplayListsManager;
    ZoDisplayBlock &f = m.frameBlock;
    ASSERT_EQ(f.start, &m.frameStart);
    ZoDisplayListsCloseDynamic(); // nothing added: nothing published
    EXPECT_EQ(m.frameHead.addr, 0u);
    uint8_t **saved = ZoDListPS2Cursor;
    uint8_t *packets = cursor_;
    ZoDListPS2Cursor = &packets;
    ZoDListPS2AppendCall(&f, ZODL_GEOMCALL, reinterpret_cast<void *>(0x5000));
    ZoDListPS2Cursor = saved;
    // Kept because closing rewinds current; this open item is the one that must become the
    // TERMINATE.
    ZoDmaTag *last = f.current;
    ASSERT_NE(last, f.start);
    ZoDisplayListsCloseDynamic();
    EXPECT_EQ(last->mark, ZODL_TERMINATE);
    EXPECT_EQ(last->id, ZODL_TAG_RET);
    EXPECT_EQ(m.frameHead.id, ZODL_TAG_NEXT);
    EXPECT_EQ(m.frameHead.addr, A(Aligned(buffer_)));
    EXPECT_EQ(f.current, f.start);
    // The manager outlives the test, so the head must not keep pointing into a buffer that
    // TearDown frees.
    m.frameHead = ZoDmaTag{};
}

// The manager's pools carved into a buffer of the test's own, then carved
// again where the test program's start-up put them.
class ManagerPools : public ::testing::Test {
  protected:
    void TearDown() override {
        // The init calls move the pointers they are given, so local copies are passed.
        uint8_t *lists = listsPool_, *slots = sortPool_;
        ZoDisplayListsInit(&lists);
        ZoDisplaySortSlotsInit(&slots, sortCount_);
    }
    // Set when the fixture is built, before the test body carves anew, so these members remember
    // the original pools. m_ has to stay first, because the others are initialised from it.
    // Without the second carve in TearDown the manager would still point into pool_ after it is
    // gone.
    ZoDisplayListManager &m_ = ZoDisplayListsManager;
    uint8_t *listsPool_ = m_.listsPool, *sortPool_ = m_.sortPool;
    int sortCount_ = m_.sortSlotCount;
    alignas(16) uint8_t pool_[ZODLIST_POOL_BYTES + 64]{};
};

TEST_F(ManagerPools, TheDynamicSceneAndSortSlotsComeFromTheCursor) {
    uint8_t *top = pool_;
    ZoDisplayListsInit(&top);
    ZoDisplaySortSlotsInit(&top, ZODLIST_SORT_SLOTS); // as the start-up carves them
    EXPECT_LE(top - pool_, ZODLIST_POOL_BYTES);
    ZoDisplayScene *d = ZoDynMtlScene();
    EXPECT_EQ(d, &m_.dynamic);
    EXPECT_STREQ(d->name, "Dynamic Material Display Scene");
    EXPECT_EQ(d->slotCount, 0);
    EXPECT_EQ(d->blockCount, ZODLIST_DYN_BLOCKS);
    EXPECT_EQ(d->itemCount, ZODLIST_DYN_ITEMS);
    EXPECT_EQ(d->items, reinterpret_cast<ZoDmaTag *>(pool_));
    // Each dynamic block owns eight items in a row, with its entry at the first and its link at
    // the seventh: block 2 has items 16 and 22.
    for (int k = 0; k < ZODLIST_DYN_BLOCKS; k++) {
        EXPECT_EQ(d->blocks[k]->entry, &d->items[8 * k]);
        EXPECT_EQ(d->blocks[k]->link, &d->items[8 * k + 6]);
        EXPECT_EQ(d->blocks[k]->index, k);
        EXPECT_EQ(d->blocks[k]->scene, d);
    }
    EXPECT_GT(uintptr_t(m_.buffers), uintptr_t(pool_));
    EXPECT_EQ(uintptr_t(m_.buffers) & 15, 0u);
    EXPECT_EQ(m_.frameBlock.current, &m_.frameStart);
    EXPECT_EQ(m_.frameStart.mark, ZODL_NEXT);
    // Stand-alone slots: a placeholder and a TERMINATE return each.
    EXPECT_EQ(m_.sortSlotCount, ZODLIST_SORT_SLOTS);
    for (int i = 0; i < ZODLIST_SORT_SLOTS; i++) {
        EXPECT_EQ(m_.sortItems[2 * i + 1].mark, ZODL_TERMINATE);
        EXPECT_EQ(m_.sortItems[2 * i + 1].id, ZODL_TAG_RET);
    }
    // Alloc returns the number of slots in use, counted from 1, and 0 once none is left.
    for (int i = 1; i <= ZODLIST_SORT_SLOTS; i++)
        ASSERT_EQ(ZoDisplaySortSlotAlloc(i, 0), i);
    EXPECT_EQ(ZoDisplaySortSlotAlloc(9, 0), 0);
    const ZoDisplaySlot *first = ZoDisplayListsFirstSlot();
    EXPECT_EQ(first->first, &m_.sortItems[0]);
    EXPECT_EQ(first->first->mark, ZODL_DUMMY);
    EXPECT_EQ(first->first->id, ZODL_TAG_CNT);
    EXPECT_EQ(first->scene, nullptr);
    // A reset carves again over the same memory.
    ZoDisplayListsInit();
    EXPECT_EQ(ZoDisplayListsSlotCount(), 0);
    EXPECT_EQ(ZoDynMtlScene()->items, reinterpret_cast<ZoDmaTag *>(pool_));
    EXPECT_EQ(ZoDisplaySortSlotAlloc(1, 0), 1);
}

TEST(GeomChainCopy, CopiesDataAndRelocatesReferencesButNotCalls) {
    alignas(16) ZoDmaTag src[8]{}, called[1]{}, prebuilt[2]{}, out[16]{};
    // The chain holds data, a reference, two calls in a row, NEXT and RET. The REF address moves
    // by the offset, 0x100 + 0x10 = 0x110, and the calls are left out of the copy.
    ZoDmaTagWrite(&src[0], 1, ZODMA_CNT, 0);
    src[1].addr = 0xABCD; // data
    ZoDmaTagWrite(&src[2], 2, ZODMA_REF, 0x100);
    ZoDmaTagWrite(&src[3], 0, ZODMA_CALL, A(called));
    ZoDmaTagWrite(&src[4], 0, ZODMA_CALL, 0x9000); // a second CALL behind the first
    ZoDmaTagWrite(&src[5], 0, ZODMA_NEXT, 0x7000);
    ZoDmaTagWrite(&src[6], 0, ZODMA_RET, 0);
    ZoDmaTagWrite(called, 0, ZODMA_NEXT, 0);
    uint8_t *cursor = reinterpret_cast<uint8_t *>(out);
    ZoDmaTag *end = nullptr;
    ZoDmaTag *copy = ZoDListPS2CopyGeomChain(&cursor, 0x10, nullptr, src, &end);
    ASSERT_EQ(copy, out);
    // The end pointer is one past the source's RET. The copy takes seven items too: two for the
    // leading blend count, two for CNT and its data, then REF, NEXT and RET.
    EXPECT_EQ(end, &src[7]);
    EXPECT_EQ(cursor, reinterpret_cast<uint8_t *>(&out[7]));
    // A zero blend count first, then CNT with its data, REF moved, NEXT, RET.
    EXPECT_EQ(out[0].id, ZODMA_CNT << 4);
    EXPECT_EQ(out[0].qwc, 1);
    EXPECT_EQ(out[0].vif[0], 0x13000000u);
    EXPECT_EQ(out[0].vif[1], 0x01000101u);
    EXPECT_EQ(reinterpret_cast<uint32_t *>(&out[1])[0], 0x60010063u);
    EXPECT_EQ(reinterpret_cast<uint32_t *>(&out[1])[1], 0u);
    EXPECT_EQ(out[2].id, ZODMA_CNT << 4);
    EXPECT_EQ(out[3].addr, 0xABCDu);
    EXPECT_EQ(out[4].id, ZODMA_REF << 4);
    EXPECT_EQ(out[4].addr, 0x110u);
    EXPECT_EQ(out[5].id, ZODMA_NEXT << 4);
    EXPECT_EQ(out[6].id, ZODMA_RET << 4);
    // The called packet is rewritten in place, from NEXT to CNT, so copying a chain can change
    // packets that it calls.
    EXPECT_EQ(called[0].id, ZODMA_CNT << 4); // followed by a CALL: its packet runs on
    // A prebuilt packet goes first as CNT.
    ZoDmaTagWrite(&prebuilt[0], 1, ZODMA_REF, 0x44);
    prebuilt[1].addr = 0x77;
    cursor = reinterpret_cast<uint8_t *>(out);
    // Starting at the RET, the chain has nothing else to copy, so the prebuilt tag and its data
    // are followed directly by that RET, and no blend count is put in front.
    copy = ZoDListPS2CopyGeomChain(&cursor, 0, prebuilt, &src[6], &end);
    ASSERT_EQ(copy, out);
    EXPECT_EQ(out[0].id, ZODMA_CNT << 4);
    EXPECT_EQ(out[0].mark, ZODMA_GEOMCALL);
    EXPECT_EQ(out[1].addr, 0x77u);
    EXPECT_EQ(out[2].id, ZODMA_RET << 4);
}

} // namespace
