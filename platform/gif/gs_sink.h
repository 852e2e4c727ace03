#pragma once
// What the GIF feeds: the graphics synthesiser, or a recording sink in tests.
#include <cstdint>

namespace hw {

class GsSink {
  public:
    virtual ~GsSink() = default;
    virtual void WriteRegister(uint32_t reg, uint64_t value) = 0;
    virtual void WriteImage(const uint64_t *data, uint32_t count) = 0;
    virtual uint32_t ReadImage(uint64_t *data, uint32_t count) = 0;
};

} // namespace hw
