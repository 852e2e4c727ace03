// Editor object pools. The slots' memory belongs to the editor's own state
// record; the pool keeps nothing of its own.
#include "gameapi/edtools/edpool.h"

#include <cstring>

// Moves fixed slots between a free and a used list without allocating. The list node lies inside
// the slot, which sets the order throughout: clear a slot only while it is on neither list, then
// link it.
void edpoolInit(ZoList *freeList, ZoList *used, void *slots, int count, size_t size) {
    *freeList = *used = ZoList{};
    char *s = static_cast<char *>(slots);
    for (int i = 0; i < count; i++, s += size) {
        std::memset(s, 0, size);
        ZoListAddTail(freeList, s);
    }
}

void *edpoolTake(ZoList *freeList, ZoList *used) {
    void *s = ZoListGetHead(freeList);
    if (!s)
        return nullptr;
    ZoListRemove(freeList, s);
    ZoListAddTail(used, s);
    return s;
}

void edpoolGive(ZoList *freeList, ZoList *used, void *slot, size_t size) {
    // Unlinked before the clear, which would otherwise wipe the node the used list still runs
    // through.
    ZoListRemove(used, slot);
    std::memset(slot, 0, size);
    ZoListAddTail(freeList, slot);
}

void edpoolLoad(ZoList *freeList, ZoList *used, void *slots, int slotCount, size_t size, int count,
                void (*load)(void *slot, int index, void *context), void *context) {
    edpoolInit(freeList, used, slots, slotCount, size);
    for (int i = 0; i < count; i++) {
        void *s = edpoolTake(freeList, used);
        // Five records for three slots load records 0, 1 and 2; the rest are dropped.
        if (!s)
            break;
        load(s, i, context);
    }
}

void *edpoolNearest(const ZoList *used,
                    bool (*measure)(const void *slot, void *context, float *distance),
                    void *context) {
    void *best = nullptr;
    float bestD = 0.0f;
    for (void *s = ZoListGetHead(used); s; s = ZoListGetNext(used, s)) {
        float d = 0.0f;
        if (!measure(s, context, &d))
            continue;
        // The first measured slot is taken whatever its distance, so no starting maximum is
        // needed. The strict comparison keeps the earlier of equals.
        if (!best || d < bestD) {
            best = s;
            bestD = d;
        }
    }
    return best;
}
