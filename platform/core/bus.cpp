#include "platform/core/bus.h"

namespace hw {

uint64_t IoDevice::IoRead64(uint32_t addr) {
    uint64_t lo = IoRead32(addr);
    return lo | (static_cast<uint64_t>(IoRead32(addr + 4)) << 32);
}

void IoDevice::IoWrite64(uint32_t addr, uint64_t value) {
    IoWrite32(addr, static_cast<uint32_t>(value));
    IoWrite32(addr + 4, static_cast<uint32_t>(value >> 32));
}

void IoDevice::IoWrite128(uint32_t addr, const uint32_t value[4]) {
    for (int i = 0; i < 4; i++)
        IoWrite32(addr + 4 * i, value[i]);
}

} // namespace hw
