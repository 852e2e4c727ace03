#pragma once
// An editor's objects of one kind: a fixed array of slots kept on a free
// and a used list (each slot starts with its list node). Slots are cleared
// whenever they go back to the free list, so a taken slot is all zeros. The
// pool also loads itself from the level's records and picks the used slot
// nearest to a point.
#include <cstddef>

#include "zolist.h"

// Every slot cleared onto the free list, the used list emptied.
void edpoolInit(ZoList *freeList, ZoList *used, void *slots, int count, size_t size);
// The first free slot moved to the end of the used list; null when none is free.
void *edpoolTake(ZoList *freeList, ZoList *used);
// Off the used list, cleared, onto the end of the free list.
void edpoolGive(ZoList *freeList, ZoList *used, void *slot, size_t size);
// The pool set up afresh, then one slot taken for each of `count` records
// in order while slots last; load(slot, index, context) fills it.
void edpoolLoad(ZoList *freeList, ZoList *used, void *slots, int slotCount, size_t size, int count,
                void (*load)(void *slot, int index, void *context), void *context);
// The used slot of the least distance, the first of equals; measure(slot,
// context, &distance) false leaves a slot out. Null when none is measured.
void *edpoolNearest(const ZoList *used,
                    bool (*measure)(const void *slot, void *context, float *distance),
                    void *context);

// Typed forms for the editors.
template <class T, int N> void edpoolInit(ZoList *freeList, ZoList *used, T (&slots)[N]) {
    edpoolInit(freeList, used, slots, N, sizeof(T));
}
template <class T> T *edpoolTake(ZoList *freeList, ZoList *used) {
    return static_cast<T *>(edpoolTake(freeList, used));
}
template <class T> void edpoolGive(ZoList *freeList, ZoList *used, T *slot) {
    edpoolGive(freeList, used, slot, sizeof *slot);
}
// load(T &slot, int index) for each record; measure(const T &slot, float
// &distance) -> bool for the pick. Both may capture.
template <class T, int N, class Load>
void edpoolLoad(ZoList *freeList, ZoList *used, T (&slots)[N], int count, const Load &load) {
    edpoolLoad(
        freeList, used, slots, N, sizeof(T), count,
        [](void *slot, int index, void *context) {
            (*static_cast<const Load *>(context))(*static_cast<T *>(slot), index);
        },
        const_cast<Load *>(&load));
}
template <class T, class Measure> T *edpoolNearest(const ZoList *used, const Measure &measure) {
    return static_cast<T *>(edpoolNearest(
        used,
        [](const void *slot, void *context, float *distance) {
            return (*static_cast<const Measure *>(context))(*static_cast<const T *>(slot),
                                                            *distance);
        },
        const_cast<Measure *>(&measure)));
}
