#pragma once
// Register fields: a field is (start bit, width) of an exact-width register
// word, 32 or 64 bits. Devices name their fields as constexpr BitField
// values; a field whose values mean something is read As its named values.
#include <cstdint>

namespace hw {

struct BitField {
    uint8_t start;
    uint8_t width; // at most 32: every field's value fits a 32-bit word
    constexpr uint64_t Mask() const { return ((1ull << width) - 1) << start; }
    // A 32-bit word is shifted as one: this target has no 64-bit shifts.
    template <typename Word> constexpr uint32_t Get(Word reg) const {
        const uint32_t low = static_cast<uint32_t>((1ull << width) - 1);
        if constexpr (sizeof(Word) > 4)
            return static_cast<uint32_t>(static_cast<uint64_t>(reg) >> start) & low;
        else
            return (static_cast<uint32_t>(reg) >> start) & low;
    }
    // The field as two's complement in its width.
    template <typename Word> constexpr int32_t GetSigned(Word reg) const {
        return static_cast<int32_t>(Get(reg) << (32 - width)) >> (32 - width);
    }
    template <typename E, typename Word> constexpr E As(Word reg) const {
        return static_cast<E>(Get(reg));
    }
    constexpr uint32_t Set(uint32_t reg, uint32_t v) const {
        return static_cast<uint32_t>((reg & ~Mask()) |
                                     ((static_cast<uint64_t>(v) << start) & Mask()));
    }
};

static_assert(BitField{60, 4}.Get(0xF123456789ABCDEFull) == 0xF);
static_assert(BitField{0, 32}.Get(0x1234567887654321ull) == 0x87654321u);
static_assert(BitField{32, 12}.GetSigned(0x00000FFF00000000ull) == -1);
static_assert(BitField{4, 4}.GetSigned(0x70) == 7);
static_assert(BitField{24, 8}.Get(0xAB000000u) == 0xAB);
static_assert(BitField{31, 1}.GetSigned(0x80000000u) == -1);
static_assert(BitField{8, 4}.Set(0xFFFFFFFFu, 0) == 0xFFFFF0FFu);

constexpr uint32_t Bit(int n) {
    return 1u << n;
}

} // namespace hw
