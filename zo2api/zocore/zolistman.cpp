// List pools. Every change reads the background-running flag once and takes
// the lock hooks only when it differs from the pool's owner, so a pool used
// only by the thread that made it never masks anything.
#include "zolistman.h"

#include <cstring>

#include "zomem.h"
#include "zothread.h"

namespace {

// The link sits directly in front of the caller's data, so this size converts between an element
// pointer and its link in both directions.
constexpr uint32_t kLinkSize = sizeof(ZoListManLink);
// Indices run up to 65534, so they fit in these low 16 bits, and ZoListManFree keeps just those
// bits when it clears the flags.
constexpr uint32_t kIndexMask = 0xFFFF;

// The owner-thread rule as a scoped pair: locks on entry when the caller's
// thread is not the pool's, unlocks on every way out.
class OwnerLock {
  public:
    // The decision is stored in locked_ because the flag may change while the lock is held; the
    // destructor must undo exactly what was done here, not test again.
    explicit OwnerLock(const ZoListMan *pool) : locked_(uint32_t(bgSliceActive) != pool->owner) {
        if (locked_)
            ZoLockHook();
    }
    ~OwnerLock() {
        if (locked_)
            ZoUnlockHook();
    }
    OwnerLock(const OwnerLock &) = delete;
    OwnerLock &operator=(const OwnerLock &) = delete;

  private:
    bool locked_;
};

ZoListManLink *LinkOf(void *element) {
    return reinterpret_cast<ZoListManLink *>(static_cast<uint8_t *>(element) - kLinkSize);
}

// A null link gives null, which lets ZoListManGetNext report the end of the list without a test of
// its own.
void *DataOf(ZoListManLink *link) {
    return link ? reinterpret_cast<uint8_t *>(link) + kLinkSize : nullptr;
}

// No range check: index must be from 0 to count - 1. With a stride of 48, index 2 lies 96 bytes
// past the end of the pool header.
ZoListManLink *LinkAt(ZoListMan *pool, int index) {
    return reinterpret_cast<ZoListManLink *>(reinterpret_cast<uint8_t *>(pool) + sizeof(ZoListMan) +
                                             index * int(pool->stride));
}

// Clearing the header empties the used list, then the slots are chained in index order, so a new
// pool hands out slot 0 first. The caller must have passed Fits: with a count of 0 the tail would
// point in front of the first slot. Element data is not cleared.
void Fill(ZoListMan *pool, int count, int size, int stride) {
    std::memset(pool, 0, sizeof(ZoListMan));
    pool->count = uint16_t(count);
    pool->elementSize = uint16_t(size);
    pool->stride = int16_t(stride);
    for (int i = 0; i < count; i++) {
        ZoListManLink *link = LinkAt(pool, i);
        link->owner = pool;
        link->next = i + 1 < count ? LinkAt(pool, i + 1) : nullptr;
        link->prev = nullptr;
        link->indexFlags = uint32_t(i);
    }
    pool->freeHead = LinkAt(pool, 0);
    pool->freeTail = LinkAt(pool, count - 1);
    pool->owner = uint32_t(bgSliceActive);
}

// Counts from 1 to 65535 and strides below 32768 fit the header's fields.
bool Fits(int count, int stride) {
    return count >= 1 && count <= 0xFFFF && stride > 0 && stride < 0x8000;
}

// The free list must not be empty. The returned link still carries its old next pointer, which
// PutHead, PutTail or TakeBeside overwrites when linking it.
ZoListManLink *TakeFree(ZoListMan *pool) {
    ZoListManLink *link = pool->freeHead;
    pool->freeHead = link->next;
    if (pool->freeHead)
        pool->freeHead->prev = nullptr;
    else
        pool->freeTail = nullptr;
    return link;
}

void PutHead(ZoListMan *pool, ZoListManLink *link) {
    link->prev = nullptr;
    link->next = pool->usedHead;
    if (pool->usedHead)
        pool->usedHead->prev = link;
    else
        pool->usedTail = link;
    pool->usedHead = link;
}

void PutTail(ZoListMan *pool, ZoListManLink *link) {
    link->next = nullptr;
    link->prev = pool->usedTail;
    if (pool->usedTail)
        pool->usedTail->next = link;
    else
        pool->usedHead = link;
    pool->usedTail = link;
}

// Marks and counts the slot whether or not it was linked, so usedCount also includes elements from
// ZoListManAllocUnlinked.
void *Taken(ZoListMan *pool, ZoListManLink *link) {
    link->indexFlags |= ZOLISTMAN_IN_USE;
    pool->usedCount++;
    return DataOf(link);
}

enum class Place { kHead, kTail, kNowhere };

void *Take(ZoListMan *pool, Place place) {
    if (!pool->freeHead)
        return nullptr;
    OwnerLock lock(pool);
    ZoListManLink *link = TakeFree(pool);
    if (place == Place::kHead)
        PutHead(pool, link);
    else if (place == Place::kTail)
        PutTail(pool, link);
    return Taken(pool, link);
}

// The given element must be in the used list, since its neighbours are rewired. Adding B after A
// in the list A, C sets B's links to A and C first and then points C and A at B; given->next has
// to be read before it is replaced.
void *TakeBeside(void *element, bool after) {
    ZoListManLink *given = LinkOf(element);
    ZoListMan *pool = given->owner;
    OwnerLock lock(pool);
    if (!pool->freeHead)
        return nullptr;
    ZoListManLink *link = TakeFree(pool);
    if (after) {
        link->prev = given;
        link->next = given->next;
        if (given->next)
            given->next->prev = link;
        else
            pool->usedTail = link;
        given->next = link;
    } else {
        link->next = given;
        link->prev = given->prev;
        if (given->prev)
            given->prev->next = link;
        else
            pool->usedHead = link;
        given->prev = link;
    }
    return Taken(pool, link);
}

} // namespace

ZoListMan *ZoListManCreate(int count, int size) {
    const int stride = size + int(kLinkSize);
    if (!Fits(count, stride))
        return nullptr;
    // The product cannot overflow an int: the largest accepted pool, 65535 slots of 32767 bytes,
    // takes 2147385345 bytes and leaves 98302 for the header.
    auto *pool = static_cast<ZoListMan *>(ZO_MALLOC(count * stride + int(sizeof(ZoListMan))));
    if (!pool)
        return nullptr;
    Fill(pool, count, size, stride);
    return pool;
}

// Alignment must be a power of two, because the rounding works with masks: a cursor at 0x1004 with
// align 16 moves to 0x1010. The cursor keeps this rounded value even when the call then fails.
ZoListMan *ZoListManCreateInBuffer(int count, int size, uint8_t **cursor, uint8_t *end,
                                   uint32_t align) {
    if (align == 0)
        align = 1;
    const uint32_t stride = (uint32_t(size) + kLinkSize + align - 1) & ~(align - 1);
    const uintptr_t start =
        (reinterpret_cast<uintptr_t>(*cursor) + align - 1) & ~uintptr_t(align - 1);
    *cursor = reinterpret_cast<uint8_t *>(start);
    if (!Fits(count, int(stride)))
        return nullptr;
    const uintptr_t needed = uintptr_t(count) * stride + sizeof(ZoListMan);
    const uintptr_t last = reinterpret_cast<uintptr_t>(end);
    // Testing start first keeps last - start from wrapping. An exact fit is refused: with 256
    // bytes left, a pool needing 256 fails and one needing 255 succeeds.
    if (start >= last || needed >= last - start)
        return nullptr;
    *cursor = reinterpret_cast<uint8_t *>(start + needed);
    auto *pool = reinterpret_cast<ZoListMan *>(start);
    Fill(pool, count, size, int(stride));
    return pool;
}

// Meant for pools from ZoListManCreate; one built in a buffer belongs to that buffer.
void ZoListManDestroy(ZoListMan *pool) {
    ZO_FREE(pool);
}

void *ZoListManAllocTail(ZoListMan *pool) {
    return Take(pool, Place::kTail);
}

void *ZoListManAllocHead(ZoListMan *pool) {
    return Take(pool, Place::kHead);
}

void *ZoListManAlloc(ZoListMan *pool) {
    return Take(pool, Place::kHead);
}

// The element is in use but on no list: ZoListManGetByIndex finds it, a ZoListManGetNext walk does
// not. Link it with ZoListManLinkHead or ZoListManLinkTail before freeing it, because
// ZoListManFree takes missing neighbours for the ends of the used list.
void *ZoListManAllocUnlinked(ZoListMan *pool) {
    return Take(pool, Place::kNowhere);
}

void *ZoListManAllocBefore(void *element) {
    return TakeBeside(element, false);
}

void *ZoListManAllocAfter(void *element) {
    return TakeBeside(element, true);
}

void ZoListManLinkHead(ZoListMan *pool, void *element) {
    OwnerLock lock(pool);
    PutHead(pool, LinkOf(element));
}

void ZoListManLinkTail(ZoListMan *pool, void *element) {
    OwnerLock lock(pool);
    PutTail(pool, LinkOf(element));
}

// A walk must fetch the next element before freeing the current one, since the links are rewritten
// here.
void ZoListManFree(void *element) {
    ZoListManLink *link = LinkOf(element);
    ZoListMan *pool = link->owner;
    OwnerLock lock(pool);
    if (link->next)
        link->next->prev = link->prev;
    else
        pool->usedTail = link->prev;
    if (link->prev)
        link->prev->next = link->next;
    else
        pool->usedHead = link->next;
    // Freed slots join the tail while TakeFree serves the head, so a slot just released is the
    // last to be reused.
    link->next = nullptr;
    link->prev = pool->freeTail;
    if (pool->freeTail)
        pool->freeTail->next = link;
    else
        pool->freeHead = link;
    pool->freeTail = link;
    pool->usedCount--;
    link->indexFlags &= kIndexMask;
}

// The index is the slot's fixed place in memory, not its position in the used list. It is not
// range-checked; a free slot gives null.
void *ZoListManGetByIndex(ZoListMan *pool, int index) {
    ZoListManLink *link = LinkAt(pool, index);
    return (link->indexFlags & ZOLISTMAN_IN_USE) ? DataOf(link) : nullptr;
}

// A null element starts the walk at the used head, and null comes back after the last one.
void *ZoListManGetNext(ZoListMan *pool, void *element) {
    return DataOf(element ? LinkOf(element)->next : pool->usedHead);
}
