#pragma once
// The game pool's inline allocator, used for things and managers: blocks are
// 16-byte aligned and never given back one by one; the top returns to marks
// between levels.
#include <cstddef>
#include <cstdint>

typedef uint32_t PoolRecord; // the pool top: the address of the next free byte

// Null until GlobalAllocatorInit.
extern PoolRecord *VpPoolTop;
extern uint32_t VpPoolEnd;

// A 16-byte-aligned block of size bytes, cleared when asked; the top moves
// past it, rounded up to 16. Fatal before GlobalAllocatorInit and when the
// block does not fit below the pool end.
void *VPNEW(uint32_t size, int clear);
// What a delete of pool storage does: says so and frees nothing.
void VpAllocatorDelete(void *block);

// Pool storage for a class: zero-filled on new, never freed.
struct VpAllocated {
    static void *operator new(size_t size) noexcept {
        return VPNEW(static_cast<uint32_t>(size), 1);
    }
    static void operator delete(void *block) { VpAllocatorDelete(block); }
};
