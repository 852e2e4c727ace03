#pragma once
// Shared by the renderer's source files.
#include <cstdint>
#include <cstring>

#include "zorndr.h"
#include "zotrig.h"

namespace zorndr {

inline uint32_t Addr(const void *p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}
template <typename T> inline T *Ptr(uint32_t a) {
    return reinterpret_cast<T *>(static_cast<uintptr_t>(a));
}
// Tag word 0: quadword count, packet kind, tag id.
constexpr uint32_t Tag0(uint32_t qwc, uint32_t kind, uint32_t id) {
    return qwc | kind << 16 | id << 28;
}
inline uint32_t *Put(uint32_t *p, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
    p[0] = w0, p[1] = w1, p[2] = w2, p[3] = w3;
    return p + 4;
}
// The table sine of an angle in 65536 units per turn.
inline float Sin(int angle) {
    return ZoSinTable[(uint32_t(angle) & 0xFFFF) >> 1];
}
inline uint32_t *CopyQw(uint32_t *to, const uint32_t *from, int qwc) {
    std::memcpy(to, from, size_t(qwc) * 16);
    return to + qwc * 4;
}

// VIF codes.
constexpr uint32_t kVifNop = 0x00000000;
constexpr uint32_t kVifFlush = 0x11000000;
constexpr uint32_t kVifFlushA = 0x13000000;
constexpr uint32_t kVifMscnt = 0x17000000;
constexpr uint32_t kVifDirect = 0x50000000;
constexpr uint32_t Mscal(uint32_t at) {
    return 0x14000000 | at;
}
constexpr uint32_t Stcycl(uint32_t cl, uint32_t wl) {
    return 0x01000000 | wl << 8 | cl;
}
constexpr uint32_t Unpack(uint32_t cmd, uint32_t num, uint32_t addr) {
    return cmd << 24 | (num & 0xFF) << 16 | addr;
}
constexpr uint32_t kS_8 = 0x62, kV3_32 = 0x68, kV4_32 = 0x6C, kV4_16 = 0x6D, kV4_8 = 0x6E;
constexpr uint32_t kUnpackRel = 0x8000; // relative to the double-buffer base
constexpr uint32_t kUnpackUsn = 0x4000; // unsigned

// The VU1 program block that reads the fade quadword at VU 0x13.
constexpr int kFadeProgram = 16;

// The end of the current half: writes past it are an overflow.
uint8_t *PacketLimit();
// Loaded program after every flush and frame start: block 10.
const uint32_t *DefaultProgram();
// Scanlines from stamp to now on the 16-bit timer 1.
int LinesSince(uint32_t now, uint32_t stamp);
// The background slice for lines since the swap at the engine's frame rate:
// the frame's budget less lines, at least 20; 0 for a rate without a budget.
int SliceBudget(int lines);
// Frame start for the state packets: forgets the copies, resets the post-view matrix.
void StateFrameStart();

} // namespace zorndr
