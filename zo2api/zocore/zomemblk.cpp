// Fixed-size block pools: a 16-byte head, then count blocks at the stride.
// Free blocks are linked through their first word; allocation and release are
// constant time. Released blocks are filled with 0xFE so that a stale pointer
// into one is recognisable (the tracked manager's dump looks for it).
#include "zomemblk.h"

#include <cassert>
#include <cstring>

#include "zoerror.h"
#include "zomem.h"

namespace {

uint32_t Stride(uint32_t blockSize, uint32_t mask) {
    return ((blockSize < 4 ? 4 : blockSize) + mask) & ~mask;
}

uint32_t HeadSize(uint32_t mask) {
    return (mask + 16) & ~mask;
}

ZoMemBlk *Format(uint32_t blockSize, uint32_t count, uint32_t mask, void *memory, uint16_t flags) {
    ZoMemBlk *pool = static_cast<ZoMemBlk *>(memory);
    pool->stride = Stride(blockSize, mask);
    pool->count = count;
    pool->flags = flags;
    pool->blkfree = static_cast<uint16_t>(count);
    uint8_t *first = static_cast<uint8_t *>(memory) + HeadSize(mask);
    pool->free = count ? first : nullptr;
    for (uint32_t i = 0; i < count; i++) {
        uint8_t *block = first + i * pool->stride;
        *reinterpret_cast<void **>(block) = i + 1 < count ? block + pool->stride : nullptr;
    }
    return pool;
}

} // namespace

uint32_t ZoMemBlkSize(uint32_t blockSize, uint32_t count, uint32_t mask) {
    return HeadSize(mask) + Stride(blockSize, mask) * count;
}

ZoMemBlk *ZoMemBlkInit(uint32_t blockSize, uint32_t count, uint32_t mask, void *memory) {
    if (reinterpret_cast<uintptr_t>(memory) & mask) {
        ZO_ERROR("Mem pointer not aligned");
        return nullptr;
    }
    return Format(blockSize, count, mask, memory, ZOMEMBLK_CALLER_MEMORY);
}

ZoMemBlk *ZoMemBlkInitFromBuffer(uint32_t blockSize, uint32_t count, uint32_t mask,
                                 uint32_t *cursor) {
    uint32_t at = (*cursor + mask) & ~mask;
    ZoMemBlk *pool =
        ZoMemBlkInit(blockSize, count, mask, reinterpret_cast<void *>(static_cast<uintptr_t>(at)));
    *cursor = at + ZoMemBlkSize(blockSize, count, mask);
    return pool;
}

ZoMemBlk *ZoMemBlkCreate(uint32_t blockSize, uint32_t count, uint32_t mask) {
    void *memory = ZO_MALLOC(ZoMemBlkSize(blockSize, count, mask));
    if (!memory)
        return nullptr;
    ZoMemBlk *pool = ZoMemBlkInit(blockSize, count, mask, memory);
    if (!pool) {
        ZO_FREE(memory);
        return nullptr;
    }
    pool->flags = 0;
    return pool;
}

void ZoMemBlkDestroy(ZoMemBlk *pool) {
    if (pool && !(pool->flags & ZOMEMBLK_CALLER_MEMORY))
        ZO_FREE(pool);
}

void *ZoMemBlkAlloc(ZoMemBlk *pool) {
    void *block = pool->free;
    if (!block)
        return nullptr;
    pool->free = *static_cast<void **>(block);
    pool->blkfree--;
    std::memset(block, ZOMEMBLK_ALLOC_FILL, pool->stride);
    return block;
}

void ZoMemBlkFree(ZoMemBlk *pool, void *block) {
    if (!block)
        return;
    pool->blkfree++;
    std::memset(block, ZOMEMBLK_FREE_FILL, pool->stride);
    *static_cast<void **>(block) = pool->free;
    pool->free = block;
}

int ZoMemBlkCheck(ZoMemBlk *pool) {
    ZoMemBlk *memblk = pool;
    int i = 0;
    // A list longer than the pool has a loop: the walk stops one past the
    // count, which no free count can match.
    for (void *b = memblk->free; b && i <= int(memblk->count); b = *static_cast<void **>(b))
        i++;
    // The expression's text is the report; keep it as written.
    // clang-format off
    assert(i==memblk->blkfree);
    // clang-format on
    return i;
}
