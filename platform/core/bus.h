#pragma once
// Memory-mapped register units of the console model.
#include <cstdint>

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

} // namespace hw
