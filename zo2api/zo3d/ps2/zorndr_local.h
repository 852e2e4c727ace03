#pragma once
// Shared by the renderer's source files.
#include <cstdint>
#include <cstring>

#include "ps2packet.h"
#include "zorndr.h"
#include "zotrig.h"

namespace zorndr {

// The table sine of an angle in 65536 units per turn.
inline float Sin(int angle) {
    return ZoSinTable[(uint32_t(angle) & 0xFFFF) >> 1];
}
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
