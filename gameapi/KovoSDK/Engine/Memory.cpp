// Physics pool. Allocation is a bump of the shared top word; freed blocks
// wait in their class's list (first word = link) and are handed out again
// before the top moves. Large blocks (pair array, end-point arrays) keep a
// {size, next} head in a list of their own and are taken back by best fit.
#include "gameapi/KovoSDK/Engine/Memory.h"

#include "zoerror.h"

KovoMemPool KovoPool;

void KovoMemInit(uint32_t *topWord, uint32_t end) {
    KovoPool.top = topWord;
    KovoPool.end = end;
    KovoPool.allocatedBytes = 0;
    KovoPool.freeListBytes = 0;
    for (int k = 0; k < KOVOMEM_CLASSES; ++k) {
        KovoPool.heads[k] = nullptr;
        KovoPool.counts[k] = 0;
    }
    KovoPool.largeBlocks = nullptr;
}

void *KovoMemAlloc(uint32_t size) {
    if (!KovoPool.top) {
        ZO_ERROR("Uninitialised Memory Pool");
        return nullptr;
    }
    uint32_t r = (*KovoPool.top + KOVOMEM_ALIGN - 1) & ~(KOVOMEM_ALIGN - 1);
    // Compared as room left, so a size near 4 GB cannot wrap past the end.
    if (r < *KovoPool.top || r > KovoPool.end || size > KovoPool.end - r) {
        ZO_ERROR("No More Memory");
        return nullptr;
    }
    *KovoPool.top = r + size;
    KovoPool.allocatedBytes += size;
    return reinterpret_cast<void *>(uintptr_t(r));
}

void *AllocFromPool(int sizeClass) {
    if (sizeClass < 0)
        sizeClass = 0;
    uint32_t size = uint32_t(sizeClass + 1) * 16;
    if (sizeClass >= KOVOMEM_CLASSES) // no list that large: straight from the top
        return KovoMemAlloc(size);
    void *b = KovoPool.heads[sizeClass];
    if (!b)
        return KovoMemAlloc(size);
    KovoPool.heads[sizeClass] = *static_cast<void **>(b);
    KovoPool.counts[sizeClass] -= 1;
    KovoPool.freeListBytes -= size;
    return b;
}

void FreeToPool(void *block, int sizeClass) {
    if (!block || sizeClass < 0 || sizeClass >= KOVOMEM_CLASSES)
        return; // a block of no class stays where it is until the level ends
    *static_cast<void **>(block) = KovoPool.heads[sizeClass];
    KovoPool.heads[sizeClass] = block;
    KovoPool.counts[sizeClass] += 1;
    KovoPool.freeListBytes += uint32_t(sizeClass + 1) * 16;
}

void *KovoMemTakeLarge(uint32_t size) {
    KovoLargeBlock **best = nullptr;
    for (KovoLargeBlock **l = &KovoPool.largeBlocks; *l; l = &(*l)->next)
        if ((*l)->size >= size && (!best || (*l)->size < (*best)->size))
            best = l;
    if (!best)
        return KovoMemAlloc(size);
    KovoLargeBlock *b = *best;
    *best = b->next;
    return b;
}

void KovoMemGiveLarge(void *block, uint32_t size) {
    if (!block)
        return;
    KovoLargeBlock *b = static_cast<KovoLargeBlock *>(block);
    b->size = size;
    b->next = KovoPool.largeBlocks;
    KovoPool.largeBlocks = b;
}
