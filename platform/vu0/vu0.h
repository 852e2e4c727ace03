#pragma once
// VU0 as VIF0 sees it: 4 KB data and 4 KB micro memory. Its programs are not
// modelled; a start is reported.
#include <cstdint>

#include "platform/vif/vu_port.h"

namespace hw {

constexpr uint32_t kVu0DataBytes = 0x1000;
constexpr uint32_t kVu0MicroBytes = 0x1000;

class Vu0 : public VuPort {
  public:
    void Init() { Reset(); }
    void Reset();
    uint8_t *DataMemory() override { return data_; }
    uint32_t DataQwords() const override { return kVu0DataBytes / 16; }
    uint8_t *MicroMemory() override { return micro_; }
    uint32_t MicroBytes() const override { return kVu0MicroBytes; }
    void Start(uint32_t address, uint32_t top, uint32_t itop) override;
    void Continue(uint32_t top, uint32_t itop) override;

  private:
    alignas(16) uint8_t data_[kVu0DataBytes] = {};
    alignas(16) uint8_t micro_[kVu0MicroBytes] = {};
};

} // namespace hw
