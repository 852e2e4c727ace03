#pragma once
// Pools of equal-sized blocks with a free list. Alignment masks are 2^k - 1
// with k at least 2 (3 and 15 in use): blocks are 4-byte multiples.
#include <cstdint>

struct ZoMemBlk {
    void *free;       // first free block; each free block's first word links the next (0 ends)
    uint32_t stride;  // (max(block size, 4) + mask) with the mask's bits cleared
    uint32_t count;   // blocks in the pool
    uint16_t flags;   // ZOMEMBLK_CALLER_MEMORY
    uint16_t blkfree; // free blocks
};
static_assert(sizeof(ZoMemBlk) == 16);
static_assert(__builtin_offsetof(ZoMemBlk, stride) == 4);
static_assert(__builtin_offsetof(ZoMemBlk, flags) == 12);
static_assert(__builtin_offsetof(ZoMemBlk, blkfree) == 14);

constexpr uint16_t ZOMEMBLK_CALLER_MEMORY = 1; // memory is the caller's, not released with the pool
constexpr uint8_t ZOMEMBLK_ALLOC_FILL = 0xFF;  // a block as handed out
constexpr uint8_t ZOMEMBLK_FREE_FILL = 0xFE;   // a block as released (first word aside)

// Bytes a pool of that shape needs: the head rounded up to the alignment, then the blocks.
uint32_t ZoMemBlkSize(uint32_t blockSize, uint32_t count, uint32_t mask);
// Formats caller memory (aligned to the mask, else fatal "Mem pointer not aligned" and 0).
ZoMemBlk *ZoMemBlkInit(uint32_t blockSize, uint32_t count, uint32_t mask, void *memory);
// Formats a pool at *cursor rounded up to the alignment; advances *cursor past it.
ZoMemBlk *ZoMemBlkInitFromBuffer(uint32_t blockSize, uint32_t count, uint32_t mask,
                                 uint32_t *cursor);
// A pool in a tracked block of its own; 0 when that cannot be had.
ZoMemBlk *ZoMemBlkCreate(uint32_t blockSize, uint32_t count, uint32_t mask);
void ZoMemBlkDestroy(ZoMemBlk *pool); // releases the pool's own memory; caller memory stays
void *ZoMemBlkAlloc(ZoMemBlk *pool);  // a block filled with 0xFF, or 0 when none is free
void ZoMemBlkFree(ZoMemBlk *pool, void *block); // no check that the block is the pool's
// The free count; asserts it matches blkfree. A list with a loop is counted
// to one past the pool's count.
int ZoMemBlkCheck(ZoMemBlk *pool);
