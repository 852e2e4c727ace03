// First fit over an address-ordered free map; neighbours merge on release.
#include "platform/mem/sysheap.h"

#include <cstring>

namespace hw {

namespace {
// Starts and lengths of blocks, free or used, stay multiples of this, so a split never leaves a
// piece under 16 bytes.
constexpr uint32_t kGrain = 16;
// The alignment must be a power of two: 0x1234 to 16 gives 0x1240. Near the top of the 32-bit
// range the sum wraps to a small value.
uint32_t RoundUp(uint32_t v, uint32_t a) {
    return (v + a - 1) & ~(a - 1);
}
void *Ptr(uint32_t a) {
    return reinterpret_cast<void *>(static_cast<uintptr_t>(a));
}
uint32_t Addr(const void *p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}
} // namespace

void SysHeap::Init(uint32_t base, uint32_t end) {
    std::lock_guard<std::mutex> lock(mu_);
    base_ = RoundUp(base, kGrain);
    end_ = end & ~(kGrain - 1);
    free_.clear();
    used_.clear();
    if (end_ > base_)
        free_[base_] = end_ - base_;
}

void SysHeap::Reset() {
    // Init takes the lock itself; holding it here would deadlock.
    Init(base_, end_);
}

void *SysHeap::Alloc(size_t size) {
    return AllocAligned(size, kGrain);
}

void *SysHeap::AllocAligned(size_t size, size_t align) {
    std::lock_guard<std::mutex> lock(mu_);
    return AllocLocked(size, align);
}

// The caller holds mu_. A size of 0 still gets a 16-byte block of its own.
void *SysHeap::AllocLocked(size_t size, size_t align) {
    if (align < kGrain)
        align = kGrain;
    if ((align & (align - 1)) != 0 || size > 0x7FFFFFFF || align > 0x1000000)
        return nullptr;
    uint32_t need = RoundUp(size ? static_cast<uint32_t>(size) : 1, kGrain);
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        uint32_t start = it->first, len = it->second;
        uint32_t a = RoundUp(start, static_cast<uint32_t>(align));
        // The first test catches a wrapped RoundUp, the second keeps the subtraction in the third
        // from wrapping.
        if (a < start || a - start > len || len - (a - start) < need)
            continue;
        // What alignment skips and what is left over go back as free blocks. From 0x100 bytes at
        // 0x1010, aligned to 0x40 with need 0x20, the block is 0x1040, leaving 0x30 at 0x1010 and
        // 0xB0 at 0x1060.
        free_.erase(it);
        if (a > start)
            free_[start] = a - start;
        uint32_t tail = start + len - (a + need);
        if (tail)
            free_[a + need] = tail;
        used_[a] = need;
        return Ptr(a);
    }
    return nullptr;
}

void SysHeap::FreeLocked(uint32_t a) {
    auto u = used_.find(a);
    if (u == used_.end())
        return;
    uint32_t len = u->second;
    used_.erase(u);
    // After a merge upwards next is the block following the merged one, so the entry before it is
    // still the neighbour below a.
    auto next = free_.lower_bound(a);
    if (next != free_.end() && next->first == a + len) {
        len += next->second;
        next = free_.erase(next);
    }
    if (next != free_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == a) {
            prev->second += len;
            return;
        }
    }
    free_[a] = len;
}

void SysHeap::Free(void *p) {
    if (!p)
        return;
    std::lock_guard<std::mutex> lock(mu_);
    FreeLocked(Addr(p));
}

void *SysHeap::Realloc(void *p, size_t size) {
    if (!p)
        return Alloc(size);
    std::lock_guard<std::mutex> lock(mu_);
    auto u = used_.find(Addr(p));
    if (u == used_.end())
        return nullptr;
    uint32_t old = u->second;
    // The old block is released only after the copy, so both must fit at once, and on failure p
    // stays valid. The insertion may rehash used_ and invalidate u, which is why old was read
    // first.
    void *q = AllocLocked(size, kGrain);
    if (!q)
        return nullptr;
    std::memcpy(q, p, old < size ? old : size);
    FreeLocked(Addr(p));
    return q;
}

size_t SysHeap::SizeOf(const void *p) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto u = used_.find(Addr(p));
    // The rounded size, not the one requested: a 20-byte request reports 32.
    return u == used_.end() ? 0 : u->second;
}

size_t SysHeap::FreeBytes() const {
    std::lock_guard<std::mutex> lock(mu_);
    size_t n = 0;
    for (auto &f : free_)
        n += f.second;
    return n;
}

} // namespace hw
