// Boundary-tag heap. Each block is a 12-byte head {size word, next free,
// previous free}, the payload, and a tag word holding the head's address, so
// a block finds both neighbours in constant time. Fixed blocks at the region's
// start (free-list head, low end marker) and end (high end marker) are never
// handed out; the end markers stay in use so merging never leaves the region.
// Allocation is first fit, cutting from the top of the block found and putting
// the remainder at the front of the free list, where the next search starts.
// The self-check walks the blocks in address order and then the free list,
// and stops at the first thing that does not hold.
#include "zoheap.h"

#include <cstdint>

#include "zoerror.h"

namespace {

// Without an alignment a payload may have any length, so block heads and
// tags can lie at any byte: both are declared for unaligned access.
typedef uint32_t Word __attribute__((aligned(1)));

struct __attribute__((packed, aligned(1))) Block {
    uint32_t size; // bit 31: in use; bits 0-30: payload bytes
    Block *nextFree;
    Block *prevFree; // the free-list head when first in the list
};
static_assert(sizeof(Block) == 12);

constexpr uint32_t kPayloadMask = ~ZOHEAP_INUSE;
constexpr uint32_t kListOffset = 16;  // free-list head
constexpr uint32_t kLowOffset = 32;   // low end marker
constexpr uint32_t kFirstOffset = 48; // first free block
constexpr uint32_t kHighFromEnd = 16; // high end marker, from the region's end

uint32_t Addr(const void *p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}
Block *At(uint32_t a) {
    return reinterpret_cast<Block *>(static_cast<uintptr_t>(a));
}

uint32_t Payload(const Block *b) {
    return b->size & kPayloadMask;
}
bool InUse(const Block *b) {
    return (b->size & ZOHEAP_INUSE) != 0;
}
Word *Tag(Block *b) {
    return reinterpret_cast<Word *>(reinterpret_cast<uint8_t *>(b) + sizeof(Block) + Payload(b));
}
Block *Next(Block *b) {
    return At(Addr(b) + Payload(b) + ZOHEAP_BLOCK_COST);
}
Block *Prev(Block *b) {
    return At(reinterpret_cast<Word *>(b)[-1]);
}

Block *ListHead(const ZoHeap *heap) {
    return At(heap->base + kListOffset);
}

void Write(Block *b, uint32_t sizeWord) {
    b->size = sizeWord;
    b->nextFree = nullptr;
    b->prevFree = nullptr;
    *Tag(b) = Addr(b);
}

void Unlink(Block *b) {
    b->prevFree->nextFree = b->nextFree;
    if (b->nextFree)
        b->nextFree->prevFree = b->prevFree;
    b->nextFree = b->prevFree = nullptr;
}

// upper, a free block just above lower, leaves the free list and joins lower.
void Absorb(Block *lower, Block *upper) {
    Unlink(upper);
    lower->size += Payload(upper) + ZOHEAP_BLOCK_COST;
    *Tag(lower) = Addr(lower);
}

void PushFront(const ZoHeap *heap, Block *b) {
    Block *head = ListHead(heap);
    b->prevFree = head;
    b->nextFree = head->nextFree;
    if (head->nextFree)
        head->nextFree->prevFree = b;
    head->nextFree = b;
}

} // namespace

ZoHeap *ZoHeapCreate(uint32_t *cursor, int, uint32_t size) {
    if (size < ZOHEAP_MIN_SIZE)
        return nullptr;
    uint32_t base = *cursor;
    ZoHeap *heap = reinterpret_cast<ZoHeap *>(static_cast<uintptr_t>(base));
    heap->base = base;
    heap->size = size;
    heap->usedCount = 0;
    heap->usedBytes = 0;
    Block *list = At(base + kListOffset);
    Write(list, 0);
    Write(At(base + kLowOffset), ZOHEAP_INUSE);
    Block *first = At(base + kFirstOffset);
    Write(first, size - ZOHEAP_MIN_SIZE);
    Write(At(base + size - kHighFromEnd), ZOHEAP_INUSE);
    list->nextFree = first;
    first->prevFree = list;
    *cursor = base + size;
    return heap;
}

void *ZoHeapAllocAligned(ZoHeap *heap, uint32_t size, uint32_t alignment) {
    if (size == 0)
        return nullptr;
    // A request so large that need + 16 wraps can never fit.
    uint32_t need = size + alignment;
    Block *b = nullptr;
    if (need >= size && need <= kPayloadMask - ZOHEAP_BLOCK_COST) {
        for (b = ListHead(heap)->nextFree; b && Payload(b) <= need + ZOHEAP_BLOCK_COST;
             b = b->nextFree)
            ;
    }
    if (!b) {
        ZO_WARNING("ZoHeap: Out of memory\n");
        return nullptr;
    }
    Unlink(b);
    uint32_t freePayload = Payload(b) - need - ZOHEAP_BLOCK_COST;
    uint32_t head = Addr(b) + Payload(b) - need;
    uint32_t payload = need;
    if (alignment) {
        uint32_t x = head + sizeof(Block);
        uint32_t d = ((x + alignment - 1) & ~(alignment - 1)) - x;
        head += d;
        payload -= d;
        freePayload += d;
    }
    Block *used = At(head);
    Write(used, ZOHEAP_INUSE | payload);
    Write(b, freePayload);
    PushFront(heap, b);
    heap->usedCount++;
    heap->usedBytes += payload + ZOHEAP_BLOCK_COST;
    return reinterpret_cast<uint8_t *>(used) + sizeof(Block);
}

void *ZoHeapAlloc(ZoHeap *heap, uint32_t size) {
    return ZoHeapAllocAligned(heap, size, 4);
}

void *ZoHeapAllocEx(ZoHeap *heap, uint32_t size, int) {
    return ZoHeapAllocAligned(heap, size, 4);
}

void ZoHeapFree(ZoHeap *heap, void *address) {
    if (!address)
        return;
    // Only heads of handed-out blocks: between the low and the high end marker.
    uint32_t head = Addr(address) - sizeof(Block);
    if (Addr(address) < heap->base + kFirstOffset + sizeof(Block) ||
        head > heap->base + heap->size - kHighFromEnd - ZOHEAP_BLOCK_COST)
        return;
    Block *b = At(head);
    // A block already free is on the free list; linking it again would loop it.
    if (!InUse(b))
        return;
    b->size &= kPayloadMask;
    heap->usedCount--;
    heap->usedBytes -= Payload(b) + ZOHEAP_BLOCK_COST;
    PushFront(heap, b);
    Block *next = Next(b);
    if (!InUse(next))
        Absorb(b, next);
    Block *prev = Prev(b);
    if (!InUse(prev))
        Absorb(prev, b);
}

uint32_t ZoHeapUsedBytes(const ZoHeap *heap) {
    return heap->usedBytes;
}

uint32_t ZoHeapFreeBytes(const ZoHeap *heap) {
    uint32_t n = 0;
    for (Block *b = ListHead(heap)->nextFree; b; b = b->nextFree)
        n += Payload(b);
    return n;
}

uint32_t ZoHeapUsedCount(const ZoHeap *heap) {
    return heap->usedCount;
}

uint32_t ZoHeapFreeCount(const ZoHeap *heap) {
    uint32_t n = 0;
    for (Block *b = ListHead(heap); b; b = b->nextFree)
        n++;
    return n;
}

const char *ZoHeapCheck(const ZoHeap *heap) {
    if (heap->base != Addr(heap) || heap->size < ZOHEAP_MIN_SIZE)
        return "heap head damaged";
    const uint32_t base = heap->base;
    Block *list = ListHead(heap), *low = At(base + kLowOffset);
    Block *high = At(base + heap->size - kHighFromEnd);
    if (list->size != 0 || *Tag(list) != Addr(list))
        return "free-list head damaged";
    if (low->size != ZOHEAP_INUSE || *Tag(low) != Addr(low) || high->size != ZOHEAP_INUSE ||
        *Tag(high) != Addr(high))
        return "end marker damaged";
    uint32_t used = 0, usedBytes = 0, free = 0;
    bool lastFree = false;
    for (Block *b = At(base + kFirstOffset); b != high; b = Next(b)) {
        // Blocks follow each other without a gap: a size that steps over the
        // high end marker does not end where the next block starts.
        if (Addr(b) > Addr(high) - ZOHEAP_BLOCK_COST || Payload(b) > Addr(high) - Addr(b) - 16)
            return "block size does not touch the next block";
        if (*Tag(b) != Addr(b))
            return "block tag does not point to its head";
        if (InUse(b)) {
            used++;
            usedBytes += Payload(b) + ZOHEAP_BLOCK_COST;
            lastFree = false;
            continue;
        }
        if (lastFree)
            return "two consecutive free blocks";
        lastFree = true;
        free++;
    }
    if (used != heap->usedCount || usedBytes != heap->usedBytes)
        return "used count does not match the blocks in use";
    // Every free block once on the list, each linked back to the one before.
    uint32_t listed = 0;
    for (Block *b = list->nextFree, *before = list; b; before = b, b = b->nextFree) {
        if (++listed > free)
            return "free list does not match the free blocks";
        if (Addr(b) < base + kFirstOffset || Addr(b) > Addr(high) - ZOHEAP_BLOCK_COST || InUse(b) ||
            *Tag(b) != Addr(b))
            return "free list holds a block that is not free";
        if (b->prevFree != before)
            return "free list links do not agree";
    }
    if (listed != free)
        return "free list does not match the free blocks";
    return nullptr;
}
