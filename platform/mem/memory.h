#pragma once
// The console's address space, mapped into this 32-bit process at the
// console's own addresses: main memory (with its two uncached aliases, all
// three views of one shared memory object) and the scratchpad.
#include <cstdint>
#include <cstddef>

namespace hw {

constexpr uint32_t kMainMemSize = 0x02000000;        // 32 MB, addresses 0 .. 0x01FFFFFF
constexpr uint32_t kMainMemBase = 0x00100000;        // below it: the console kernel's, unmapped
constexpr uint32_t kMainMemEnd = kMainMemSize;       // one past the last byte
constexpr uint32_t kUncachedAlias = 0x20000000;      // main memory again, uncached
constexpr uint32_t kUncachedAccelAlias = 0x30000000; // and uncached-accelerated
constexpr uint32_t kScratchpadBase = 0x70000000;
constexpr uint32_t kScratchpadSize = 0x4000; // 16 KB
constexpr uint32_t kMainStackSize = 0x10000; // main console thread: top 64 KB
constexpr uint32_t kMainStackBase = kMainMemEnd - kMainStackSize;
constexpr uint32_t kPageSize = 0x1000;
constexpr uint32_t kStackGuard = kMainStackBase - kPageSize; // no-access page below the main stack

class Memory {
  public:
    // Maps the views; aliases are skipped when mapAliases is false (sanitizer
    // builds keep their shadow there). Returns false with a report in the log.
    bool Init(bool mapAliases);
    void Shutdown();
    // Zeroes main memory and the scratchpad (the stack page in use is kept by the caller).
    void Reset();
    bool AliasesMapped() const { return aliases_; }

    // Main-memory or scratchpad address (any alias) to a host pointer, or null
    // when [addr, addr + size) is not all inside one mapped area.
    uint8_t *Translate(uint32_t addr, uint32_t size) const;

  private:
    int fd_ = -1;
    bool mapped_ = false;
    bool aliases_ = false;
};

// True when [p, p + size) lies inside main memory (any alias) or the scratchpad.
bool IsConsoleAddress(const void *p, uint32_t size);

} // namespace hw
