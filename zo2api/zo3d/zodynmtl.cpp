// Dynamic materials: materials of no loaded scene drawn through the display
// lists in the manager's own scene, inserted and deleted through queues that
// the fix-up applies; and stand-alone sort slots holding a placeholder item.
#include <cstring>

#include "zodlist.h"
#include "zoerror.h"
#include "zomtl.h"

namespace {
constexpr int kBlocks = 32, kQueue = 32, kSlots = 64, kBufferBytes = 768, kSortSlots = 64;

struct DynScene {
    ZoDisplayScene scene;
    ZoMtl *materials[kBlocks];
    ZoDisplayBlock *table[kBlocks];
    ZoDisplayBlock blocks[kBlocks];
    ZoRndrStatState trackers[kBlocks];
    alignas(16) ZoDmaTag starts[kBlocks];
    alignas(16) uint8_t bits[2][16];
    ZoDisplaySlot slots[kSlots];
    uint8_t refs[kBlocks];
    ZoMtl *inserts[kQueue];
    ZoMtl *deletes[kQueue];
    int insertCount, deleteCount;
    alignas(16) uint8_t buffers[kBlocks][kBufferBytes];
    uint8_t bufferUsed[kBlocks];
    // Stand-alone sort slots.
    uint8_t sortUsed[kSortSlots];
    ZoDisplaySlot sortSlots[kSortSlots];
    alignas(16) ZoDmaTag sortItems[kSortSlots][2];
};
DynScene dyn;

int Key(const ZoMtl *m) {
    return m->sortLevel + (int(int8_t(ZoMtlPlane(m))) << ZODLIST_KEY_PLANE_SHIFT);
}
int BlockOf(const ZoMtl *m) {
    for (int k = 0; k < kBlocks; k++)
        if (dyn.refs[k] && dyn.materials[k] == m)
            return k;
    return -1;
}
ZoDisplaySlot *SlotOf(int key) {
    ZoDisplaySlot *found = nullptr;
    for (int i = 0; i < dyn.scene.slotCount; i++)
        if (dyn.slots[i].key == key)
            found = &dyn.slots[i];
    return found;
}
ZoDmaTag *Packet(int k) {
    return reinterpret_cast<ZoDmaTag *>(dyn.buffers[k]);
}

void Remove(ZoMtl *m) {
    const int k = BlockOf(m);
    if (k < 0 || --dyn.refs[k])
        return;
    ZoDmaTag *p = Packet(k);
    ZoDisplaySlot *slot = SlotOf(Key(m));
    if (slot) {
        ZoDmaTag *next =
            p[7].id == ZODL_TAG_NEXT ? reinterpret_cast<ZoDmaTag *>(uintptr_t(p[7].addr)) : nullptr;
        if (slot->first == p) {
            slot->first = next;
        } else {
            for (ZoDmaTag *q = slot->first; q;
                 q = reinterpret_cast<ZoDmaTag *>(uintptr_t(q[7].addr)))
                if (q[7].id == ZODL_TAG_NEXT && q[7].addr == uint32_t(uintptr_t(p))) {
                    q[7] = p[7];
                    break;
                }
        }
        if (--slot->blockCount == 0) {
            ZoDisplayListsUnlinkSlot(slot);
            *slot = dyn.slots[--dyn.scene.slotCount];
            if (slot != &dyn.slots[dyn.scene.slotCount])
                ZoDisplayListsRelinkSlot(&dyn.slots[dyn.scene.slotCount], slot);
        }
    }
    ZoDlistItem(&p[7], ZODL_TERMINATE, ZODL_TAG_RET, 0);
    dyn.bufferUsed[k] = 0;
    dyn.materials[k] = nullptr;
    m->renderState[1] = 0;
}

void Add(ZoMtl *m) {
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
        if (dyn.scene.slotCount >= kSlots) {
            ZO_ERROR("Max number of available sort priorities exceeded.");
            return;
        }
        slot = &dyn.slots[dyn.scene.slotCount++];
        std::memset(slot, 0, sizeof *slot);
        slot->key = key;
        slot->sortMtl = ZoDListPS2DefaultMtl();
        slot->scene = &dyn.scene;
        ZoDisplayListsInsertSlot(slot);
    }
    dyn.bufferUsed[k] = 1;
    dyn.refs[k] = 1;
    dyn.materials[k] = m;
    ZoDisplayBlock &b = dyn.blocks[k];
    ZoDmaTag *p = ZoDynMtlBuildPacket(Packet(k), m, dyn.buffers[k] + kBufferBytes);
    b.packet = b.entry = p;
    b.link = &p[6];
    m->renderState[1] = uint32_t(uintptr_t(&b));
    if (slot->first)
        ZoDlistItem(&p[7], ZODL_TERMINATE, ZODL_TAG_NEXT, uint32_t(uintptr_t(slot->first)));
    slot->first = p;
    slot->blockCount++;
}
} // namespace

ZoDmaTag *ZoDynMtlBuildPacket(ZoDmaTag *p, ZoMtl *m, uint8_t *end) {
    uint8_t **saved = ZoDListPS2Cursor;
    uint8_t *cursor = reinterpret_cast<uint8_t *>(p) + 128;
    ZoDListPS2Cursor = &cursor;
    ZoDListPS2CursorEnd = end;
    ZoDlistItem(&p[0], ZODL_MTL_CLIP, ZODL_TAG_NEXT, uint32_t(uintptr_t(&p[7])));
    ZoDListPS2ClutUploadTag(&p[1], m->texture);
    ZoDListPS2TxtrLoadTag(&p[2], m->texture);
    ZoDListPS2MtlTag(&p[3], m);
    ZoDListPS2MicrocodeTag(&p[4], m);
    ZoDListPS2LightStateTag(&p[5], m);
    ZoDlistItem(&p[6], ZODL_DYNAMIC_GEOMETRY, ZODL_TAG_NEXT, uint32_t(uintptr_t(&p[7])));
    ZoDlistItem(&p[7], ZODL_TERMINATE, ZODL_TAG_RET, 0);
    ZoDListPS2Cursor = saved;
    ZoDListPS2CursorEnd = nullptr;
    if (cursor > end)
        ZO_ERROR("Material upload overflow.");
    return p;
}

void ZoDynMtlInit() {
    std::memset(&dyn, 0, sizeof dyn);
    ZoDisplayScene &s = dyn.scene;
    s.name = "Dynamic Material Display Scene";
    s.blockCount = kBlocks;
    s.materials = dyn.materials;
    s.blocks = dyn.table;
    s.blockBits[0] = dyn.bits[0];
    s.blockBits[1] = dyn.bits[1];
    s.slots = dyn.slots;
    for (int k = 0; k < kBlocks; k++) {
        ZoDisplayBlock &b = dyn.blocks[k];
        dyn.table[k] = &b;
        b.scene = &s;
        b.index = k;
        b.tracker = &dyn.trackers[k];
        ZoDlistItem(&dyn.starts[k], ZODL_NEXT, ZODL_TAG_NEXT, 0);
        b.start = b.current = &dyn.starts[k];
        ZoRndrStatResetState(b.tracker);
    }
}

ZoDisplayScene *ZoDynMtlScene() {
    return &dyn.scene;
}

int ZoDynMtlInsert(ZoMtl *m) {
    ZoDisplayListsLock();
    if (dyn.insertCount >= kQueue) {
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
    if (BlockOf(m) >= 0) {
        if (dyn.deleteCount >= kQueue)
            ZO_ERROR("Out of space for deletion of dynamic mtl\n");
        else
            dyn.deletes[dyn.deleteCount++] = m;
    }
    ZoDisplayListsUnlock();
}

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

int ZoDisplaySortSlotAlloc(int priority, int plane) {
    for (int i = 0; i < kSortSlots; i++) {
        if (dyn.sortUsed[i])
            continue;
        dyn.sortUsed[i] = 1;
        ZoDisplaySlot &s = dyn.sortSlots[i];
        std::memset(&s, 0, sizeof s);
        s.key = priority + (plane << ZODLIST_KEY_PLANE_SHIFT);
        s.first = dyn.sortItems[i];
        ZoDListPS2DummyTag(&dyn.sortItems[i][0]);
        ZoDlistItem(&dyn.sortItems[i][1], ZODL_TERMINATE, ZODL_TAG_RET, 0);
        ZoDisplayListsInsertSlot(&s);
        return i + 1;
    }
    return 0;
}

void ZoDisplaySortSlotFree(int id) {
    if (id < 1 || id > kSortSlots || !dyn.sortUsed[id - 1])
        return;
    dyn.sortUsed[id - 1] = 0;
    ZoDisplayListsUnlinkSlot(&dyn.sortSlots[id - 1]);
}
