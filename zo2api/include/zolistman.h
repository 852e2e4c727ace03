#pragma once
// Fixed pools of equal-sized elements in one block: free elements form a
// queue, elements in use an intrusive doubly linked list in the caller's
// order. Callers hold an element by its data pointer; its link lies just
// before it and names the pool. Changes take the lock hooks when made from
// the thread that did not make the pool.
#include <cstdint>

struct ZoListMan;

struct ZoListManLink {
    ZoListMan *owner;
    ZoListManLink *next;
    ZoListManLink *prev;
    uint32_t indexFlags; // index in bits 0-15, ZOLISTMAN_IN_USE
};

struct ZoListMan {
    ZoListManLink *freeHead;
    ZoListManLink *freeTail;
    ZoListManLink *usedHead;
    ZoListManLink *usedTail;
    uint16_t count;
    uint16_t elementSize;
    int16_t stride;
    uint16_t usedCount;
    uint32_t owner; // bgSliceActive when the pool was made
    uint32_t reserved;
};

static_assert(sizeof(ZoListManLink) == 16, "list link layout");
static_assert(sizeof(ZoListMan) == 32, "list pool header layout");

constexpr uint32_t ZOLISTMAN_IN_USE = 0x10000;

ZoListMan *ZoListManCreate(int count, int size);
ZoListMan *ZoListManCreateInBuffer(int count, int size, uint8_t **cursor, uint8_t *end,
                                   uint32_t align);
void ZoListManDestroy(ZoListMan *pool);

void *ZoListManAllocTail(ZoListMan *pool);
void *ZoListManAllocHead(ZoListMan *pool);
void *ZoListManAlloc(ZoListMan *pool);
void *ZoListManAllocBefore(void *element);
void *ZoListManAllocAfter(void *element);
void *ZoListManAllocUnlinked(ZoListMan *pool);
void ZoListManLinkHead(ZoListMan *pool, void *element);
void ZoListManLinkTail(ZoListMan *pool, void *element);
void ZoListManFree(void *element);

void *ZoListManGetByIndex(ZoListMan *pool, int index);
void *ZoListManGetNext(ZoListMan *pool, void *element);
