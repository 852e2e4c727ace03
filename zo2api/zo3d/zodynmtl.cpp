// Dynamic materials: materials of no loaded scene drawn through the display
// lists in the manager's own scene, inserted and deleted through queues that
// the fix-up applies; and stand-alone sort slots holding a placeholder item.
#include <cstring>

#include "zodlist.h"
#include "zodlist_local.h"
#include "zoerror.h"
#include "zomtl.h"

namespace {
constexpr int kBlocks = ZODLIST_DYN_BLOCKS, kQueue = ZODLIST_DYN_QUEUE, kSlots = ZODLIST_DYN_SLOTS,
              kBufferBytes = ZODLIST_DYN_BUFFER;

ZoDisplayListManager &dyn = ZoDlistData.manager;

// The plane is read as a signed byte, so a plane byte of 255 counts as -1 and puts the key one
// plane step below sortLevel.
int Key(const ZoMtl *m) {
    return m->sortLevel + (int(int8_t(ZoMtlPlane(m))) << ZODLIST_KEY_PLANE_SHIFT);
}
// Finds the live block that holds m. The count is tested first, so a block with no references
// never matches; -1 means no block or tables not yet carved.
int BlockOf(const ZoMtl *m) {
    if (!dyn.refs)
        return -1;
    for (int k = 0; k < kBlocks; k++)
        if (dyn.refs[k] && dyn.dynamic.materials[k] == m)
            return k;
    return -1;
}
// Add makes a slot just when this finds none, so a key has at most one slot here.
ZoDisplaySlot *SlotOf(int key) {
    ZoDisplaySlot *found = nullptr;
    for (int i = 0; i < dyn.dynamic.slotCount; i++)
        if (dyn.dynamic.slots[i].key == key)
            found = &dyn.dynamic.slots[i];
    return found;
}
ZoDmaTag *Packet(int k) {
    return reinterpret_cast<ZoDmaTag *>(dyn.buffers + k * kBufferBytes);
}

// Drops one reference and takes the packet out of its slot at the last one. The slot is looked up
// by Key(m) again, so sortLevel and plane must still be what they were when Add ran.
void Remove(ZoMtl *m) {
    const int k = BlockOf(m);
    if (k < 0 || --dyn.refs[k])
        return;
    ZoDmaTag *p = Packet(k);
    ZoDisplaySlot *slot = SlotOf(Key(m));
    if (slot) {
        // Tag 7 closes a packet: NEXT leads to the following packet of the same slot, RET marks
        // the last one.
        ZoDmaTag *next =
            p[7].id == ZODL_TAG_NEXT ? reinterpret_cast<ZoDmaTag *>(uintptr_t(p[7].addr)) : nullptr;
        if (slot->first == p) {
            slot->first = next;
        } else {
            for (ZoDmaTag *q = slot->first; q;
                 q = reinterpret_cast<ZoDmaTag *>(uintptr_t(q[7].addr)))
                if (q[7].id == ZODL_TAG_NEXT && q[7].addr == uint32_t(uintptr_t(p))) {
                    // Copying the closing tag makes the predecessor skip p. If p was the last
                    // packet, the predecessor inherits its RET and becomes the last.
                    q[7] = p[7];
                    break;
                }
        }
        // An empty slot leaves the display list first, then the last slot fills the gap so the
        // array stays dense. Removing slot 1 of 3 moves slot 2 into place 1, and the relink makes
        // the list follow it to the new address.
        if (--slot->blockCount == 0) {
            ZoDisplayListsUnlinkSlot(slot);
            ZoDisplaySlot *last = &dyn.dynamic.slots[--dyn.dynamic.slotCount];
            *slot = *last;
            if (slot != last)
                ZoDisplayListsRelinkSlot(last, slot);
        }
    }
    ZoDlistItem(&p[7], ZODL_TERMINATE, ZODL_TAG_RET, 0);
    dyn.bufferUsed[k] = 0;
    dyn.dynamic.materials[k] = nullptr;
    m->renderState[1] = 0;
}

// Gives m a block, a packet and a place in the slot of its key, or just one more reference when it
// already has a block. All limits are tested before a block is claimed, so a refusal leaves the
// block tables unchanged.
void Add(ZoMtl *m) {
    if (!dyn.refs)
        return; // never carved
    const int have = BlockOf(m);
    if (have >= 0) {
        dyn.refs[have]++;
        return;
    }
    int k = 0;
    while (k < kBlocks && dyn.refs[k])
        k++;
    if (k == kBlocks) {
        ZO_WARNING("No free slot for dynamic mayerial\n");
        return;
    }
    if (dyn.bufferUsed[k]) {
        ZO_WARNING("No free buffer slot for dynamic mayerial\n");
        return;
    }
    const int key = Key(m);
    ZoDisplaySlot *slot = SlotOf(key);
    if (!slot) {
        if (dyn.dynamic.slotCount >= kSlots) {
            ZO_ERROR("Max number of available sort priorities exceeded.");
            return;
        }
        slot = &dyn.dynamic.slots[dyn.dynamic.slotCount++];
        // Zeroing gives the slot an empty chain and a block count of 0, which the code at the end
        // of Add relies on.
        std::memset(slot, 0, sizeof *slot);
        slot->key = key;
        slot->sortMtl = dyn.defaultMtl;
        slot->scene = &dyn.dynamic;
        ZoDisplayListsInsertSlot(slot);
    }
    dyn.bufferUsed[k] = 1;
    dyn.refs[k] = 1;
    dyn.dynamic.materials[k] = m;
    ZoDisplayBlock *b = dyn.dynamic.blocks[k];
    // The packet's room ends where the next one begins; for the last block that is the end of the
    // whole buffer pool.
    ZoDmaTag *p = ZoDynMtlBuildPacket(Packet(k), m, reinterpret_cast<uint8_t *>(Packet(k + 1)));
    b->packet = b->entry = p;
    b->link = &p[dyn.packetLink];
    m->renderState[1] = uint32_t(uintptr_t(b));
    // New packets go to the front. After adding A and then B to one slot, the slot starts at B,
    // B's tag 7 is NEXT to A, and A keeps the RET that ZoDynMtlBuildPacket wrote.
    if (slot->first)
        ZoDlistItem(&p[7], ZODL_TERMINATE, ZODL_TAG_NEXT, uint32_t(uintptr_t(slot->first)));
    slot->first = p;
    slot->blockCount++;
}
} // namespace

// Writes eight linked tags at p and lets the PS2 builders place their data behind them, from byte
// 128 on, by pointing the shared cursor at a local one.
ZoDmaTag *ZoDynMtlBuildPacket(ZoDmaTag *p, ZoMtl *m, uint8_t *end) {
    uint8_t **saved = ZoDListPS2Cursor;
    uint8_t *cursor = reinterpret_cast<uint8_t *>(p) + 128;
    ZoDListPS2Cursor = &cursor;
    ZoDListPS2CursorEnd = end;
    // Jumps straight to the closing tag, so the freshly built packet passes over its own material
    // tags.
    ZoDlistItem(&p[0], ZODL_MTL_CLIP, ZODL_TAG_NEXT, uint32_t(uintptr_t(&p[7])));
    ZoDListPS2ClutUploadTag(&p[1], m->texture);
    ZoDListPS2TxtrLoadTag(&p[2], m->texture);
    ZoDListPS2MtlTag(&p[3], m);
    ZoDListPS2MicrocodeTag(&p[4], m);
    ZoDListPS2LightStateTag(&p[5], m);
    // This is the tag that b->link names. Until geometry is linked in, it leads directly to the
    // closing tag.
    ZoDlistItem(&p[6], ZODL_DYNAMIC_GEOMETRY, ZODL_TAG_NEXT, uint32_t(uintptr_t(&p[7])));
    ZoDlistItem(&p[7], ZODL_TERMINATE, ZODL_TAG_RET, 0);
    // The shared cursor must go back before returning, as it points at a local variable of this
    // call.
    ZoDListPS2Cursor = saved;
    ZoDListPS2CursorEnd = nullptr;
    if (cursor > end)
        ZO_ERROR("Material upload overflow.");
    return p;
}

namespace {
void ClearTables() {
    dyn.sceneCount = 0;
    dyn.head = nullptr;
    dyn.slotCount = 0;
    dyn.extraHead = nullptr;
    dyn.frameListCount = 0;
}
} // namespace

void ZoDisplayListsInit() {
    ClearTables();
    // The pools are re-carved at their old addresses. Local copies serve as cursors because
    // carving moves them.
    uint8_t *lists = dyn.listsPool, *slots = dyn.sortPool;
    if (lists)
        ZoDisplayListsInit(&lists);
    if (slots)
        ZoDisplaySortSlotsInit(&slots, dyn.sortSlotCount);
}

void ZoDisplayListsInit(uint8_t **cursor) {
    ClearTables();
    dyn.listsPool = *cursor;
    ZoDisplayScene &s = dyn.dynamic;
    std::memset(&s, 0, sizeof s);
    ZoDisplaySceneInitBuffers(&s, cursor, ZODLIST_DYN_ITEMS, kBlocks, kSlots, 0);
    s.name = "Dynamic Material Display Scene";
    // Slots start uncounted, as Add creates them on demand for the keys it meets.
    s.slotCount = 0;
    dyn.packetItems = 8;
    dyn.packetLink = 6;
    dyn.packetClose = 7;
    for (int k = 0; k < kBlocks; k++) {
        ZoDisplayBlock *b = s.blocks[k];
        // Each block owns eight items in a row: block 2 enters at item 16 and links at item 22.
        // Add later points entry and link into the block's packet instead.
        b->entry = &s.items[dyn.packetItems * k];
        b->link = &s.items[dyn.packetItems * k + dyn.packetLink];
        b->scene = &s;
        b->index = k;
    }
    dyn.inserts = ZoDlistCarve<ZoMtl *>(cursor, kQueue * sizeof(ZoMtl *), 16);
    dyn.deletes = ZoDlistCarve<ZoMtl *>(cursor, kQueue * sizeof(ZoMtl *), 16);
    dyn.insertCount = dyn.deleteCount = 0;
    dyn.refs = ZoDlistCarve<uint8_t>(cursor, kBlocks, 1);
    dyn.bufferUsed = ZoDlistCarve<uint8_t>(cursor, kBlocks, 1);
    dyn.buffers = ZoDlistCarve<uint8_t>(cursor, size_t(kBlocks) * kBufferBytes, 16);
    // The manager's per-frame block.
    std::memset(&dyn.frameBlock, 0, sizeof dyn.frameBlock);
    ZoDlistFreshBlockState(&dyn.frameBlock, &dyn.frameStart, cursor);
    // ZoDisplayListsSnapshot passes over instanced scenes, so the flag must be off for this scene
    // to be recorded through its slots.
    s.flags &= ~ZODS_INSTANCED;
}

ZoDisplayScene *ZoDynMtlScene() {
    return &dyn.dynamic;
}

// Queues m and returns the queue length, not an identifier. A full or uncarved queue leaves the
// length as it was. Queuing the same material twice later counts as two references.
int ZoDynMtlInsert(ZoMtl *m) {
    ZoDisplayListsLock();
    if (!dyn.inserts || dyn.insertCount >= kQueue) {
        ZO_ERROR("Out of space for insertion of dynamic mtl\n");
        ZoDisplayListsUnlock();
        return dyn.insertCount;
    }
    dyn.inserts[dyn.insertCount++] = m;
    ZoDisplayListsUnlock();
    return dyn.insertCount;
}

void ZoDynMtlDelete(ZoMtl *m) {
    ZoDisplayListsLock();
    // Just a material that already holds a block is queued, so its insert must have gone through
    // ZoDynMtlProcessQueues before a delete takes effect.
    if (BlockOf(m) >= 0) {
        if (!dyn.deletes || dyn.deleteCount >= kQueue)
            ZO_ERROR("Out of space for deletion of dynamic mtl\n");
        else
            dyn.deletes[dyn.deleteCount++] = m;
    }
    ZoDisplayListsUnlock();
}

// Deletes run before inserts so that the blocks and slots they free can be used again in the same
// pass.
void ZoDynMtlProcessQueues() {
    for (int i = 0; i < dyn.deleteCount; i++)
        Remove(dyn.deletes[i]);
    for (int i = 0; i < dyn.insertCount; i++)
        Add(dyn.inserts[i]);
    dyn.deleteCount = dyn.insertCount = 0;
}

int ZoDynMtlBlockRefs(const ZoMtl *m) {
    const int k = BlockOf(m);
    return k < 0 ? 0 : dyn.refs[k];
}

// Each slot owns two neighbouring items: slot 3 has its placeholder at item 6 and its terminator
// at item 7. The terminators are written once here, and ZoDisplaySortSlotAlloc renews just the
// placeholder.
void ZoDisplaySortSlotsInit(uint8_t **cursor, int count) {
    dyn.sortPool = *cursor;
    dyn.sortSlotCount = count;
    dyn.sortUsed = ZoDlistCarve<uint8_t>(cursor, size_t(count), 1);
    dyn.sortSlots = ZoDlistCarve<ZoDisplaySlot>(cursor, size_t(count) * sizeof(ZoDisplaySlot), 4);
    dyn.sortItems = ZoDlistCarve<ZoDmaTag>(cursor, size_t(count) * 2 * sizeof(ZoDmaTag), 16);
    for (int i = 0; i < count; i++)
        ZoDlistItem(&dyn.sortItems[2 * i + 1], ZODL_TERMINATE, ZODL_TAG_RET, 0);
}

// Returns the slot's index plus one, so 0 can mean that none is free. The slot's scene stays null,
// and a dump therefore heads it as UNKNOWN.
int ZoDisplaySortSlotAlloc(int priority, int plane) {
    for (int i = 0; i < dyn.sortSlotCount; i++) {
        if (dyn.sortUsed[i])
            continue;
        dyn.sortUsed[i] = 1;
        ZoDisplaySlot &s = dyn.sortSlots[i];
        std::memset(&s, 0, sizeof s);
        s.key = priority + (plane << ZODLIST_KEY_PLANE_SHIFT);
        s.first = &dyn.sortItems[2 * i];
        ZoDListPS2DummyTag(s.first);
        ZoDisplayListsInsertSlot(&s);
        return i + 1;
    }
    return 0;
}

void ZoDisplaySortSlotFree(int id) {
    if (id < 1 || id > dyn.sortSlotCount || !dyn.sortUsed[id - 1])
        return;
    dyn.sortUsed[id - 1] = 0;
    ZoDisplayListsUnlinkSlot(&dyn.sortSlots[id - 1]);
}
