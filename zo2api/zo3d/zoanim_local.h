#pragma once
// The animation module's state and the helpers its source files share.
#include <cstdint>
#include <cstring>

#include "zoanim.h"

struct ZoAnimState {
    uint8_t bitCount[256] = {}; // ZoAnimBitCount
    int started = 0;
    bool counted = false; // the bit-count table is filled
};
extern ZoAnimState ZoAnimLocal;
void ZoAnimModuleReset(); // the start state: nothing counted, not started
void ZoAnimFillBitCount();

// [a, a + size) inside [lo, hi), counted in 64 bits so no sum wraps.
inline bool ZoAnimInside(uint64_t a, uint64_t size, const void *lo, const void *hi) {
    return a >= uintptr_t(lo) && a + size <= uintptr_t(hi);
}
inline bool ZoAnimInside(const void *a, uint64_t size, const void *lo, const void *hi) {
    return ZoAnimInside(uint64_t(uintptr_t(a)), size, lo, hi);
}
inline uint32_t ZoAnimWord(const void *p, int offset = 0) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t *>(p) + offset, 4);
    return v;
}
// The cubic Hermite between p0 and p1 with tangents m0, m1 at u.
inline float ZoAnimHermite(float p0, float p1, float m0, float m1, float u) {
    const float d = p0 - p1;
    return p0 + u * m0 + u * u * (-3.0f * d - 2.0f * m0 - m1) + u * u * u * (2.0f * d + m0 + m1);
}
