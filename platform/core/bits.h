#pragma once
// Register field helpers: a field is (start bit, width) of an exact-width
// register word. Devices name their fields as constexpr BitField values.
#include <cstdint>

namespace hw {

struct BitField {
    uint8_t start;
    uint8_t width;
    constexpr uint64_t Mask() const {
        return (width >= 64 ? ~0ull : ((1ull << width) - 1)) << start;
    }
    constexpr uint32_t Get(uint32_t reg) const {
        return static_cast<uint32_t>((reg & Mask()) >> start);
    }
    constexpr uint64_t Get64(uint64_t reg) const { return (reg & Mask()) >> start; }
    constexpr uint32_t Set(uint32_t reg, uint32_t v) const {
        return static_cast<uint32_t>((reg & ~Mask()) |
                                     ((static_cast<uint64_t>(v) << start) & Mask()));
    }
};

constexpr uint32_t Bit(int n) {
    return 1u << n;
}

} // namespace hw
