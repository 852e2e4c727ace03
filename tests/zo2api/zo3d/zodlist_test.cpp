/*
 * Checks the display list manager on scenes built in memory: registration, destruction, slot
 * order, the per-frame fix-up of items and the chain walk. A scene keeps two buffers of clip
 * states and two of block bits, and ZODS_BUFFER in its flags selects the current one. The fix-up
 * compares the two and rewrites items only where they differ, so the tests fill both buffers and
 * mark items beforehand to see which were touched. Registration sets up the buffers, so states are
 * written after it. The manager's table is shared by all tests and is reset around each one.
 */
#include "zodlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"

namespace {

// Items hold 32-bit addresses, so a pointer stored this way can be followed again only if its
// object lies in the low 4 GB.
uint32_t A(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

// A display scene built in memory: one clip group per item pair, one block.
struct TestScene {
    ZoDisplayScene scene{};
    // Two items for each of the 20 possible groups.
    alignas(16) ZoDmaTag items[40]{};
    ZoDisplayClipGroup groups[20]{};
    uint16_t counts[20]{};
    int32_t groupItems[20]{};
    // Two bits per group, four groups to a byte: 20 groups fill the first 5 of the 16 bytes.
    alignas(16) uint8_t clip[2][16]{};
    alignas(16) uint8_t bits[2][16]{};
    ZoDisplaySlot slots[2]{};

    // At most 20 groups and two keys fit the arrays. The scene points into this object, so it must
    // not be copied or moved once built.
    TestScene(int groupCount, std::vector<int> keys) {
        scene.name = "test";
        scene.itemCount = 40;
        scene.items = items;
        scene.groupCount = groupCount;
        scene.groups = groups;
        scene.groupItemCounts = counts;
        scene.clipStates[0] = clip[0];
        scene.clipStates[1] = clip[1];
        scene.blockBits[0] = bits[0];
        scene.blockBits[1] = bits[1];
        for (int g = 0; g < groupCount; g++) {
            // Each group lists the odd item of its pair; group 17 lists item 35, and item 34 is
            // the one before it.
            groupItems[g] = 2 * g + 1;
            groups[g].items = &groupItems[g];
            counts[g] = 1;
        }
        scene.slotCount = int(keys.size());
        scene.slots = slots;
        for (size_t i = 0; i < keys.size(); i++) {
            slots[i].key = keys[i];
            slots[i].scene = &scene;
        }
    }
    // Writes a state of 0 to 3 into the buffer that is current at the time of the call and leaves
    // the byte's other three groups alone. Group 17 with state 2 goes to byte 4, shifted by 2
    // bits, as 0x08.
    void SetState(int g, int state) {
        uint8_t &b = clip[(scene.flags & ZODS_BUFFER) ? 1 : 0][g >> 2];
        b = uint8_t((b & ~(3 << (2 * (g & 3)))) | (state << (2 * (g & 3))));
    }
};

class DisplayLists : public ::testing::Test {
  protected:
    // Scenes live inside the tests, so the table must not carry their pointers over into the next
    // one.
    void SetUp() override { ZoDisplayListsInit(); }
    void TearDown() override { ZoDisplayListsInit(); }
};

TEST_F(DisplayLists, TableHolds256AndThe257thIsFatal) {
    std::vector<TestScene *> scenes;
    for (int i = 0; i < ZODLIST_MAX_SCENES + 1; i++)
        scenes.push_back(new TestScene(0, {}));
    for (int i = 0; i < ZODLIST_MAX_SCENES; i++)
        ZoDisplaySceneRegister(&scenes[size_t(i)]->scene);
    EXPECT_EQ(ZoDisplayListsSceneCount(), ZODLIST_MAX_SCENES);
    {
        zotest::ConsoleCapture console;
        // The trap counts the fatal error and lets the call return, so the scene count can be
        // checked afterwards.
        zotest::FatalTrap trap;
        ZoDisplaySceneRegister(&scenes.back()->scene);
        EXPECT_EQ(trap.count(), 1);
        EXPECT_NE(console.text().find("Display list manager overflow - must destroy display "
                                      "lists when freed from memory."),
                  std::string::npos);
    }
    EXPECT_EQ(ZoDisplayListsSceneCount(), ZODLIST_MAX_SCENES);
    for (TestScene *s : scenes)
        delete s;
}

TEST_F(DisplayLists, DestroyKeepsOrderAndASecondDestroyIsFatal) {
    TestScene a(0, {5}), b(0, {7}), c(0, {6});
    ZoDisplaySceneRegister(&a.scene);
    ZoDisplaySceneRegister(&b.scene);
    ZoDisplaySceneRegister(&c.scene);
    // Destroying closes the gap and registering appends, so a, b, c becomes b, c, a.
    ZoDisplaySceneDestroy(&a.scene);
    ZoDisplaySceneRegister(&a.scene);
    ASSERT_EQ(ZoDisplayListsSceneCount(), 3);
    EXPECT_EQ(ZoDisplayListsScene(0), &b.scene);
    EXPECT_EQ(ZoDisplayListsScene(1), &c.scene);
    EXPECT_EQ(ZoDisplayListsScene(2), &a.scene);
    EXPECT_EQ(ZoDisplayListsSlotCount(), 3);
    ZoDisplaySceneDestroy(&b.scene);
    EXPECT_EQ(ZoDisplayListsSlotCount(), 2);
    // A null scene is ignored. The trap is set only after this call, so the one fatal error
    // counted belongs to the repeated destroy of b.
    ZoDisplaySceneDestroy(nullptr);
    zotest::ConsoleCapture console;
    zotest::FatalTrap trap;
    ZoDisplaySceneDestroy(&b.scene);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(console.text().find("Display scene has already been destroyed."), std::string::npos);
    EXPECT_EQ(ZoDisplayListsSceneCount(), 2);
}

TEST_F(DisplayLists, SortOrderAscendsAndTheNewerOfEqualKeysComesFirst) {
    TestScene a(0, {9, 3}), b(0, {3, 1});
    ZoDisplaySceneRegister(&a.scene);
    ZoDisplaySceneRegister(&b.scene);
    std::vector<ZoDisplaySlot *> order;
    for (ZoDisplaySlot *s = ZoDisplayListsFirstSlot(); s; s = s->next)
        order.push_back(s);
    // The keys run 1, 3, 3, 9. Scene b was registered last, so its 3 stands ahead of the 3 of a.
    const std::vector<ZoDisplaySlot *> want = {&b.slots[1], &b.slots[0], &a.slots[1], &a.slots[0]};
    EXPECT_EQ(order, want);
}

TEST_F(DisplayLists, FixUpRewritesOnlyGroupsWhoseStatesChanged) {
    TestScene t(20, {});
    for (ZoDmaTag &item : t.items)
        item.id = 0x30; // marks an item never written
    ZoDisplaySceneRegister(&t.scene);
    // Right after registration the buffers differ everywhere.
    const int cur = (t.scene.flags & ZODS_BUFFER) ? 1 : 0;
    EXPECT_EQ(t.clip[cur][0], 0);
    EXPECT_EQ(t.clip[cur ^ 1][0], 0xFF);
    t.SetState(0, 1);
    t.SetState(17, 2);
    t.scene.flags |= ZODS_CLIPPED;
    ZoDisplayListsFixUp();
    // State 1 turns both items of group 0 into calls, and the low digit of vif[0] is 0 for state 1
    // and 2 for state 2. Group 1 stays at state 0, so its item 3 becomes a CNT with an empty
    // vif[0].
    EXPECT_EQ(t.items[0].id, ZODL_TAG_CALL);
    EXPECT_EQ(t.items[1].id, ZODL_TAG_CALL);
    EXPECT_EQ(t.items[1].vif[0], 0x14000000u);
    EXPECT_EQ(t.items[1].vif[1], 0x17000000u);
    EXPECT_EQ(t.items[3].id, ZODL_TAG_CNT);
    EXPECT_EQ(t.items[3].vif[0], 0u);
    EXPECT_EQ(t.items[35].id, ZODL_TAG_CALL);
    EXPECT_EQ(t.items[35].vif[0], 0x14000002u);
    EXPECT_EQ(t.items[37].id, ZODL_TAG_CNT); // group 18, in the changed word
    // Next frame: only group 17's word changes; the first word is left alone.
    std::memcpy(t.clip[cur ^ 1], t.clip[cur], 16);
    // Flipping the flag makes the other buffer current, so the state set below is compared with
    // the one of the frame before.
    t.scene.flags ^= ZODS_BUFFER;
    std::memcpy(t.clip[cur ^ 1], t.clip[cur], 16);
    for (ZoDmaTag &item : t.items)
        item.id = 0x30;
    // At 2 bits each, a 32-bit word holds 16 groups. Group 17 is in the second word, so group 18
    // is rewritten along with it, while group 0 in the first word keeps the mark 0x30.
    t.SetState(17, 0);
    t.scene.flags |= ZODS_CLIPPED;
    ZoDisplayListsFixUp();
    EXPECT_EQ(t.items[1].id, 0x30);
    EXPECT_EQ(t.items[35].id, ZODL_TAG_CNT);
    EXPECT_EQ(t.items[37].id, ZODL_TAG_CNT);
}

TEST_F(DisplayLists, BlockBitsSwitchEntryItemsOnlyWhereBytesDiffer) {
    TestScene t(0, {});
    alignas(16) ZoDmaTag entries[10]{};
    ZoDisplayBlock blocks[10]{};
    ZoDisplayBlock *table[10];
    alignas(16) ZoMtl *mtls[10];
    for (int i = 0; i < 10; i++) {
        entries[i].id = 0x30;
        blocks[i].entry = &entries[i];
        table[i] = &blocks[i];
        mtls[i] = reinterpret_cast<ZoMtl *>(&entries[i]); // any non-null
    }
    t.scene.blockCount = 10;
    t.scene.blocks = table;
    t.scene.materials = mtls;
    ZoDisplaySceneRegister(&t.scene);
    const int cur = (t.scene.flags & ZODS_BUFFER) ? 1 : 0;
    // Ten blocks need two bytes. Byte 0 differs, 0x01 against 0x03, so its entries are rewritten
    // by their current bits: 0 and 1 are set and become CNT, 2 is clear and becomes NEXT, although
    // blocks 0 and 2 did not change.
    t.bits[cur ^ 1][0] = 0x01;
    t.bits[cur][0] = 0x03;
    t.bits[cur][1] = 0x00;
    t.scene.flags |= ZODS_DRAWN;
    ZoDisplaySceneApplyBlockBits(&t.scene);
    EXPECT_EQ(entries[0].id, ZODL_TAG_CNT);
    EXPECT_EQ(entries[1].id, ZODL_TAG_CNT);
    EXPECT_EQ(entries[2].id, ZODL_TAG_NEXT);
    EXPECT_EQ(entries[8].id, 0x30); // its byte is equal in both buffers
}

// A handler is a plain function that receives only the address, so it records into a global, which
// must be cleared before a walk.
std::vector<uint32_t> walked;
void Record(uint32_t address) {
    walked.push_back(address);
}

TEST_F(DisplayLists, WalkFollowsJumpsCallsHandlersAndStopsOnBadChains) {
    alignas(16) ZoDmaTag chain[6]{};
    ZoDlistItem(&chain[0], 0, ZODL_TAG_CALL, 11);
    chain[0].mark = ZODL_GEOMCALL;
    // The jump skips item 2, and the CNT at item 3 leads on to item 4. The call there is marked
    // ZODL_MTL, which has no handler, so 22 is not recorded, and the RET ends the walk with 0.
    ZoDlistItem(&chain[1], 0, ZODL_TAG_NEXT, A(&chain[3]));
    ZoDlistItem(&chain[3], 0, ZODL_TAG_CNT, 0);
    ZoDlistItem(&chain[4], 0, ZODL_TAG_CALL, 22);
    chain[4].mark = ZODL_MTL;
    ZoDlistItem(&chain[5], 0, ZODL_TAG_RET, 0);
    ZoDlistHandler handlers[64] = {};
    // The table is indexed by mark minus 128, so its 64 entries cover the marks 128 to 191.
    handlers[ZODL_GEOMCALL - 128] = Record;
    walked.clear();
    EXPECT_EQ(ZoDlistWalk(chain, handlers, 100), 0);
    EXPECT_EQ(walked, std::vector<uint32_t>{11});
    // A jump onto itself ends at the step limit instead of looping.
    ZoDlistItem(&chain[1], 0, ZODL_TAG_NEXT, A(&chain[1]));
    EXPECT_EQ(ZoDlistWalk(chain, handlers, 100), -1);
    // An id of 0x70 in place of the jump makes the walk fail as well.
    chain[1].id = 0x70;
    EXPECT_EQ(ZoDlistWalk(chain, handlers, 100), -1);
}

} // namespace
