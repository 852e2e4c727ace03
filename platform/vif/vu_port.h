#pragma once
// What a VIF feeds: a vector unit's data and micro memory and its program
// start. VU1 runs the renderer's programs; VU0 (behind VIF0) is memory only.
#include <cstdint>

namespace hw {

class VuPort {
  public:
    virtual ~VuPort() = default;
    virtual uint8_t *DataMemory() = 0;
    virtual uint32_t DataQwords() const = 0; // addresses wrap at this size
    virtual uint8_t *MicroMemory() = 0;
    virtual uint32_t MicroBytes() const = 0;
    // MSCAL/MSCALF: start at address (64-bit instruction units) with the
    // VIF's TOP and ITOP; MSCNT continues where the last program stopped.
    virtual void Start(uint32_t address, uint32_t top, uint32_t itop) = 0;
    virtual void Continue(uint32_t top, uint32_t itop) = 0;
};

} // namespace hw
