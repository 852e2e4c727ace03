// Maps are few (a dozen ranges), so lookup is a short linear scan, newest
// first so a test can shadow a unit with its own device.
#include "platform/core/bus.h"

#include <algorithm>

#include "platform/core/log.h"

namespace hw {

namespace {
constexpr LogCategory kLog{"bus"};
} // namespace

uint64_t IoDevice::IoRead64(uint32_t addr) {
    uint64_t lo = IoRead32(addr);
    uint64_t hi = IoRead32(addr + 4);
    return lo | hi << 32;
}

void IoDevice::IoWrite64(uint32_t addr, uint64_t value) {
    IoWrite32(addr, static_cast<uint32_t>(value));
    IoWrite32(addr + 4, static_cast<uint32_t>(value >> 32));
}

void IoDevice::IoWrite128(uint32_t addr, const uint32_t value[4]) {
    for (int i = 0; i < 4; i++)
        IoWrite32(addr + 4 * i, value[i]);
}

void Bus::Map(uint32_t base, uint32_t size, IoDevice *dev) {
    ranges_.insert(ranges_.begin(), Range{base, size, dev});
}

void Bus::Reset() {
    reported_.clear();
}

IoDevice *Bus::Find(uint32_t addr, uint32_t *offset) const {
    for (const Range &r : ranges_) {
        if (addr - r.base < r.size) {
            if (offset)
                *offset = addr - r.base;
            return r.dev;
        }
    }
    return nullptr;
}

IoDevice *Bus::Lookup(uint32_t addr, const char *what) {
    IoDevice *dev = Find(addr, nullptr);
    if (!dev && std::find(reported_.begin(), reported_.end(), addr) == reported_.end()) {
        reported_.push_back(addr);
        Log(kLog, LogKind::kMisuse, "%s of unmapped register 0x%08x", what, addr);
    }
    return dev;
}

uint32_t Bus::Read32(uint32_t addr) {
    IoDevice *dev = Lookup(addr, "read");
    return dev ? dev->IoRead32(addr) : 0;
}

void Bus::Write32(uint32_t addr, uint32_t value) {
    if (IoDevice *dev = Lookup(addr, "write"))
        dev->IoWrite32(addr, value);
}

uint64_t Bus::Read64(uint32_t addr) {
    IoDevice *dev = Lookup(addr, "read");
    return dev ? dev->IoRead64(addr) : 0;
}

void Bus::Write64(uint32_t addr, uint64_t value) {
    if (IoDevice *dev = Lookup(addr, "write"))
        dev->IoWrite64(addr, value);
}

void Bus::Write128(uint32_t addr, const uint32_t value[4]) {
    if (IoDevice *dev = Lookup(addr, "write"))
        dev->IoWrite128(addr, value);
}

} // namespace hw
