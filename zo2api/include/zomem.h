#pragma once
// The engine's general allocator. Tracked blocks carry guard words before and
// after the caller's data and the allocating caller's file and line, are kept
// in a list of live blocks, and are checked when released. Memory comes from
// the external pool while one is active, else the stack pool while one is
// installed, else the installed engine heap, else the system heap.
#include <cstdint>

#include "zoheap.h"

// The head of a tracked block; the caller's data follows it, then the tail
// guard "MEMBLKTAIL01" and the allocating caller's file text with its zero.
struct ZoMemBlockHeader {
    ZoMemBlockHeader *next; // next older live block; null for the oldest
    ZoMemBlockHeader *prev; // next newer live block; null for the newest
    int32_t line;           // allocating caller's line
    int32_t sequence;       // allocation counter when the block was made
    int32_t size;           // caller's requested bytes
    char guard[12];         // "MEMBLKHEADER", no terminator
};
static_assert(sizeof(ZoMemBlockHeader) == 32);
static_assert(__builtin_offsetof(ZoMemBlockHeader, prev) == 4);
static_assert(__builtin_offsetof(ZoMemBlockHeader, line) == 8);
static_assert(__builtin_offsetof(ZoMemBlockHeader, sequence) == 12);
static_assert(__builtin_offsetof(ZoMemBlockHeader, size) == 16);
static_assert(__builtin_offsetof(ZoMemBlockHeader, guard) == 20);

// A bump pool laid at the start of its own tracked block.
struct ZoMemStack {
    uint32_t capacity;  // bytes after this descriptor
    uint32_t remaining; // bytes not yet handed out
    uint8_t *next;      // next free byte
    uint32_t pad;
};
static_assert(sizeof(ZoMemStack) == 16);

constexpr int ZOMEM_GUARD_SIZE = 12;
constexpr int ZOMEM_OVERHEAD = 45;                // header, tail guard, file text terminator
constexpr uint32_t ZOMEM_FREED_LINK = 0xFEFEFEFE; // a link read from released pool memory

// Tracked allocation, zero-filled from the heaps; 16-aligned. A size under 1
// or a failure is fatal (result 0); a full stack pool gives 0 silently.
void *ZoMemAllocFileLine(int size, const char *file, int line);
// The same, except that no room in the heaps gives 0 with a debug message only.
void *ZoMemTryAllocFileLine(int size, const char *file, int line);
// Tracked release; file and line are the releasing caller's, for the reports.
void ZoMemFreeFileLine(void *address, const char *file, int line);
// Resizes a tracked block, keeping its contents up to the smaller size and
// its sequence number; 0 on failure with the old block kept. A null address
// allocates.
void *ZoMemReallocFileLine(void *address, int size, const char *file, int line);
// Untracked allocation from the same sources (no guards, not in the list),
// zero-filled from the heaps; a failure is fatal except in the external pool.
void *ZoMemAlloc(int size);
void ZoMemFree(void *address); // to the installed heap or the system heap, unchecked

void ZoMemSetHeap(ZoHeap *heap); // null: the system heap serves
// Non-null cursor: allocations bump *cursor (rounded to 16) up to the limit,
// read from *limit when limit is not null (else the previous one stays).
// Null cursor: the external pool is off.
void ZoMemExternalSet(uint32_t *cursor, uint32_t *limit);
ZoMemStack *ZoMemStackCreate(int size);
void ZoMemStackDestroy(ZoMemStack *pool);
extern ZoMemStack *&ZoMemStackCurrent; // the installed stack pool, or null

// Checks the newest block's tail guard; its address, or 0 with no live block.
char *ZoMemCheckTail();
void ZoMemDumpBlocks(int minimumSize); // live blocks of at least that size, newest first
void ZoMemFreeAll();                   // releases every live block, unchecked
int ZoMemInit();                       // does nothing but warn; 0

// Tracked calls with the caller's own position.
#define ZO_MALLOC(size) ZoMemAllocFileLine((size), __FILE__, __LINE__)
#define ZO_FREE(address) ZoMemFreeFileLine((address), __FILE__, __LINE__)
#define ZO_REALLOC(address, size) ZoMemReallocFileLine((address), (size), __FILE__, __LINE__)
