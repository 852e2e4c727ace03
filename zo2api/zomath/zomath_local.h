#pragma once
// Internals shared by the math modules.
#include <cstring>

#include "zotrig.h"

namespace zomath {

// Sine and cosine of an angle from the table; the lowest bit is ignored.
inline float Sin(int a) {
    return ZoSinTable[(a >> 1) & (ZOSIN_TABLE_SIZE - 1)];
}
inline float Cos(int a) {
    return ZoSinTable[((a + 16384) >> 1) & (ZOSIN_TABLE_SIZE - 1)];
}

inline uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
inline float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

constexpr float MAX_FLOAT = 3.4028235e38f;

} // namespace zomath
