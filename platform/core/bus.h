#pragma once
// The register bus: memory-mapped registers of the console's units, reached
// by console address. Engine code uses the booted machine's
// IoRead32/IoWrite32... instead of raw pointers into 0x10000000. A device receives the full console
// address of the access (one device may serve several ranges); Find also gives the offset from the
// start of the matching range.
#include <cstdint>
#include <vector>

namespace hw {

class IoDevice { // a unit with memory-mapped registers
  public:
    virtual ~IoDevice() = default;
    virtual uint32_t IoRead32(uint32_t addr) = 0;
    virtual void IoWrite32(uint32_t addr, uint32_t value) = 0;
    virtual uint64_t IoRead64(uint32_t addr);                        // default: two 32-bit reads
    virtual void IoWrite64(uint32_t addr, uint64_t value);           // default: two 32-bit writes
    virtual void IoWrite128(uint32_t addr, const uint32_t value[4]); // default: four 32-bit writes
};

class Bus {
  public:
    // Maps [base, base + size) to dev; a later map of an overlapping range wins.
    void Map(uint32_t base, uint32_t size, IoDevice *dev);
    // Forgets the reports of unmapped addresses (the maps stay).
    void Reset();
    IoDevice *Find(uint32_t addr, uint32_t *offset) const;

    // Accesses by console address; unmapped ones are reported once per
    // address as engine misuse, reads give 0 and writes are dropped.
    uint32_t Read32(uint32_t addr);
    void Write32(uint32_t addr, uint32_t value);
    uint64_t Read64(uint32_t addr);
    void Write64(uint32_t addr, uint64_t value);
    void Write128(uint32_t addr, const uint32_t value[4]);

  private:
    IoDevice *Lookup(uint32_t addr, const char *what);
    struct Range {
        uint32_t base;
        uint32_t size;
        IoDevice *dev;
    };
    std::vector<Range> ranges_; // newest first
    std::vector<uint32_t> reported_;
};

} // namespace hw
