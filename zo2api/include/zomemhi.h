#pragma once
// A minimal allocator over one region given once: a circular free list in
// address order, first fit, sizes in 16-byte units (a 16-byte head included).
#include <cstdint>

struct ZoHighBlock {
    ZoHighBlock *next; // next free block in the circle (free blocks only)
    uint32_t units;    // size in 16-byte units, head included
    uint32_t pad[2];
};
static_assert(sizeof(ZoHighBlock) == 16);

// Once only; a second call is the fatal error "ZoAllocHighInit : Already initialised\n".
void ZoAllocHighInit(void *address, int size);
// Cut from the top of the first free block large enough; 0 when none is.
// A size under 1 is fatal.
void *ZoAllocHigh(int size);
void ZoFreeHigh(void *address); // merges with free neighbours
// The self-check: null while the free blocks lie inside the region, once
// round the circle in address order, none touching the next (they would
// have merged); else the first fault found.
const char *ZoAllocHighCheck();
