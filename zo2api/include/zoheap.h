#pragma once
// Boundary-tag heap over one region: first fit over a doubly linked free
// list, blocks cut from the top of the free block found, neighbours merged
// on release. The handle is the heap head at the region's start.
#include <cstdint>

struct ZoHeap {
    uint32_t base;      // the region's own address
    uint32_t size;      // bytes of the whole region
    uint32_t usedCount; // blocks in use
    uint32_t usedBytes; // sum of payload + 16 over the blocks in use
};
static_assert(sizeof(ZoHeap) == 16);

constexpr uint32_t ZOHEAP_MIN_SIZE = 80; // head, free-list head, two end markers, one free block
constexpr uint32_t ZOHEAP_INUSE = 0x80000000; // size word: block in use
constexpr uint32_t ZOHEAP_BLOCK_COST = 16;    // block head (12) + boundary tag (4)

// Lays a heap over size bytes from *cursor and advances *cursor by size;
// under ZOHEAP_MIN_SIZE bytes returns 0 and leaves *cursor alone.
ZoHeap *ZoHeapCreate(uint32_t *cursor, int unused, uint32_t size);
// alignment: a power of two, 0 for none. 0 for a size of 0, or (with the
// warning "ZoHeap: Out of memory") when no free block is large enough.
void *ZoHeapAllocAligned(ZoHeap *heap, uint32_t size, uint32_t alignment);
void *ZoHeapAlloc(ZoHeap *heap, uint32_t size); // alignment 4
void *ZoHeapAllocEx(ZoHeap *heap, uint32_t size, int ignored);
// Null, addresses outside the region and blocks not in use are ignored.
void ZoHeapFree(ZoHeap *heap, void *address);
uint32_t ZoHeapUsedBytes(const ZoHeap *heap);
uint32_t ZoHeapFreeBytes(const ZoHeap *heap); // sum of the free blocks' payloads
uint32_t ZoHeapUsedCount(const ZoHeap *heap); // blocks in use
uint32_t ZoHeapFreeCount(const ZoHeap *heap); // free-list entries, its head counted
// The heap's self-check: null while every tag points to its head, blocks
// touch without a gap from end marker to end marker, no two free blocks are
// neighbours, the used count and bytes match the blocks in use and the free
// list holds each free block once; else the first fault found.
const char *ZoHeapCheck(const ZoHeap *heap);
