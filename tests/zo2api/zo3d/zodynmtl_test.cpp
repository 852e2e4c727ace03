/*
 * Checks materials added to and removed from the display lists at run time. Insertions and
 * deletions are only queued; ZoDisplayListsFixUp applies them, so each check of references or
 * slots follows a fix-up. Materials with the same sort level share one slot, and repeated
 * insertions of one material raise its reference count. The last test covers the separately
 * numbered sort slots.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fatal_trap.h"
#include "zodlist.h"
#include "zomtl.h"

namespace {

class DynamicMaterials : public ::testing::Test {
  protected:
    void SetUp() override { ZoDisplayListsInit(); }
    void TearDown() override { ZoDisplayListsInit(); }
    // The manager keeps the returned address, so the pool must have its full size beforehand and
    // must not grow.
    static ZoMtl *Mtl(std::vector<ZoMtl> &pool, int i, int16_t sort) {
        pool[size_t(i)].sortLevel = sort;
        return &pool[size_t(i)];
    }
};

TEST_F(DynamicMaterials, QueuedAtFixUpSharedByKeyAndCountedByReference) {
    std::vector<ZoMtl> pool(3);
    ZoMtl *a = Mtl(pool, 0, 5), *b = Mtl(pool, 1, 5), *c = Mtl(pool, 2, 2);
    ZoDynMtlInsert(a);
    ZoDynMtlInsert(a);
    ZoDynMtlInsert(b);
    // The result is the number of insertions queued so far, with the repeated one counted.
    EXPECT_EQ(ZoDynMtlInsert(c), 4);
    EXPECT_EQ(ZoDynMtlBlockRefs(a), 0); // nothing before the fix-up
    ZoDisplayListsFixUp();
    EXPECT_EQ(ZoDynMtlBlockRefs(a), 2);
    ZoDisplayScene *s = ZoDynMtlScene();
    EXPECT_EQ(s->slotCount, 2);
    ASSERT_EQ(ZoDisplayListsSlotCount(), 2);
    ZoDisplaySlot *first = ZoDisplayListsFirstSlot();
    EXPECT_EQ(first->key, 2);
    ZoDisplaySlot *shared = first->next;
    // Two blocks, not three: the second insertion of a only raised its count.
    EXPECT_EQ(shared->blockCount, 2);
    // b's packet heads the chain and jumps to a's, which returns.
    const ZoDmaTag *p = shared->first;
    // A packet takes eight items here: item 3 holds the material's address and item 7 links to the
    // next packet or returns.
    EXPECT_EQ(p[3].addr, uint32_t(uintptr_t(b)));
    ASSERT_EQ(p[7].id, ZODL_TAG_NEXT);
    const ZoDmaTag *q = reinterpret_cast<const ZoDmaTag *>(uintptr_t(p[7].addr));
    EXPECT_EQ(q[3].addr, uint32_t(uintptr_t(a)));
    EXPECT_EQ(q[7].id, ZODL_TAG_RET);
    ZoDynMtlDelete(a);
    ZoDisplayListsFixUp();
    EXPECT_EQ(ZoDynMtlBlockRefs(a), 1);
    ZoDynMtlDelete(a);
    ZoDynMtlDelete(b);
    ZoDisplayListsFixUp();
    EXPECT_EQ(ZoDynMtlBlockRefs(a), 0);
    // The slot of key 5 goes with its last material, which leaves the one of c.
    EXPECT_EQ(ZoDisplayListsSlotCount(), 1);
    EXPECT_EQ(ZoDisplayListsFirstSlot()->key, 2);
    ZoMtl never{};
    ZoDynMtlDelete(&never);
    ZoDisplayListsFixUp();
    EXPECT_EQ(ZoDisplayListsSlotCount(), 1);
}

TEST_F(DynamicMaterials, The33rdQueuedInsertionIsFatalAndThe33rdMaterialWarns) {
    std::vector<ZoMtl> pool(33);
    for (int i = 0; i < 32; i++)
        ZoDynMtlInsert(Mtl(pool, i, int16_t(i)));
    {
        zotest::ConsoleCapture console;
        zotest::FatalTrap trap;
        ZoDynMtlInsert(&pool[32]);
        EXPECT_EQ(trap.count(), 1);
        EXPECT_NE(console.text().find("Out of space for insertion of dynamic mtl"),
                  std::string::npos);
    }
    // The fix-up empties the queue, so the next insertion is accepted. It fails only at the
    // following fix-up, because all 32 places are taken, and that is a warning rather than a fatal
    // error.
    ZoDisplayListsFixUp();
    ZoDynMtlInsert(Mtl(pool, 32, 99));
    zotest::ConsoleCapture console;
    ZoDisplayListsFixUp();
    EXPECT_NE(console.text().find("No free slot for dynamic mayerial"), std::string::npos);
    EXPECT_EQ(ZoDynMtlBlockRefs(&pool[32]), 0);
    EXPECT_EQ(ZoDynMtlBlockRefs(&pool[31]), 1);
}

TEST_F(DynamicMaterials, SortSlotsAreNumberedFromOneUntilAllAreTaken) {
    EXPECT_EQ(ZoDisplaySortSlotAlloc(3, 1), 1);
    // The second argument is added from bit 17 up, so the key is 3 + 131072 = 131075.
    EXPECT_EQ(ZoDisplayListsFirstSlot()->key, 3 + (1 << 17));
    for (int i = 2; i <= 64; i++)
        EXPECT_EQ(ZoDisplaySortSlotAlloc(0, 0), i);
    // With 1 to 64 in use the result is 0, which is never a slot number. A freed number is handed
    // out again.
    EXPECT_EQ(ZoDisplaySortSlotAlloc(0, 0), 0);
    ZoDisplaySortSlotFree(1);
    EXPECT_EQ(ZoDisplayListsSlotCount(), 63);
    EXPECT_EQ(ZoDisplaySortSlotAlloc(0, 0), 1);
}

} // namespace
