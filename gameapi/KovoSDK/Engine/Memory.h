#pragma once
// The physics pool: one region bumped upwards from a top word shared with
// the level's own allocations, and a free list per 16-byte size class, so
// that the objects that come and go every step never reach a general
// allocator. Nothing returns memory to the top: the level drops it all at
// once by resetting that word.
#include <cstddef>
#include <cstdint>
#include <new>

constexpr int KOVOMEM_CLASSES = 128;   // classes of 16 .. 2048 bytes
constexpr uint32_t KOVOMEM_ALIGN = 16; // blocks are aligned for the vector unit

struct KovoLargeBlock {
    uint32_t size; // bytes the giver stated
    KovoLargeBlock *next;
};

struct KovoMemPool {
    uint32_t *top; // word holding the first free address; null until KovoMemInit
    uint32_t end;  // first address past the pool
    uint32_t allocatedBytes;
    uint32_t freeListBytes;
    void *heads[KOVOMEM_CLASSES];
    uint32_t counts[KOVOMEM_CLASSES];
    KovoLargeBlock *largeBlocks;
};
static_assert(sizeof(KovoMemPool) == 1044 && offsetof(KovoMemPool, heads) == 16 &&
              offsetof(KovoMemPool, largeBlocks) == 1040);

extern KovoMemPool KovoPool;

void KovoMemInit(uint32_t *topWord, uint32_t end);
// Fatal "Uninitialised Memory Pool" / "No More Memory"; never returns null
// unless a debugger resumes past the report.
void *KovoMemAlloc(uint32_t size);
void *AllocFromPool(int sizeClass);
void FreeToPool(void *block, int sizeClass);
void *KovoMemTakeLarge(uint32_t size); // best fit from the large list, else KovoMemAlloc
void KovoMemGiveLarge(void *block, uint32_t size);

// The class of an object of n bytes; sizes that are not a multiple of 16 go
// to the class above, so a block always holds its object.
constexpr int KovoMemSizeClass(size_t n) {
    return n == 0 ? 0 : int((n + 15) / 16) - 1;
}

// Base of every pooled physics class: new takes a block of T's size class,
// delete gives it back to that class's free list.
template <class T> class KovoMem {
  public:
    static void *operator new(size_t n) { return Take(n); }
    static void *operator new(size_t, void *at) { return at; }
    static void operator delete(void *p, size_t n) { FreeToPool(p, KovoMemSizeClass(n)); }
    static void operator delete(void *, void *) {}

  private:
    static void *Take(size_t n) {
        int k = KovoMemSizeClass(n);
        return k < KOVOMEM_CLASSES ? AllocFromPool(k) : KovoMemAlloc(uint32_t(n));
    }
};

// A pooled block for a plain record, constructed in place.
template <class T, class... Args> T *KovoNew(Args &&...args) {
    void *p = AllocFromPool(KovoMemSizeClass(sizeof(T)));
    return p ? new (p) T(static_cast<Args &&>(args)...) : nullptr;
}
template <class T> void KovoFree(T *p) {
    if (p)
        FreeToPool(p, KovoMemSizeClass(sizeof(T)));
}
