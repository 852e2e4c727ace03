#pragma once
// The runtime's standard allocator as the console program sees it: served
// from main memory, never from the host heap. Its bookkeeping lives on the
// host side, so the engine can overwrite nothing of it.
#include <cstdint>
#include <cstddef>
#include <map>
#include <mutex>
#include <unordered_map>

namespace hw {

class SysHeap {
  public:
    // Serves [base, end); both multiples of 16.
    void Init(uint32_t base, uint32_t end);
    void Reset();

    void *Alloc(size_t size);                      // 16-byte aligned; null when full
    void *AllocAligned(size_t size, size_t align); // power-of-two alignment
    void *Realloc(void *p, size_t size);           // contents kept up to the smaller size
    void Free(void *p);                            // null and foreign pointers ignored
    size_t SizeOf(const void *p) const;            // 0 when p is not a live block

    // What the engine is told is the end of the program's static data: the
    // first address of main memory that the heap may hand out.
    uint32_t StaticDataEnd() const { return base_; }
    uint32_t End() const { return end_; }
    size_t FreeBytes() const;

  private:
    void *AllocLocked(size_t size, size_t align);
    void FreeLocked(uint32_t a);

    uint32_t base_ = 0, end_ = 0;
    std::map<uint32_t, uint32_t> free_;           // address -> size, address order
    std::unordered_map<uint32_t, uint32_t> used_; // address -> size
    mutable std::mutex mu_;
};

} // namespace hw
