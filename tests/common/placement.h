#pragma once
// Small helpers of the drawing tests: a matrix that only moves, and a
// pointer as the 32-bit address packets carry.
#include <cstdint>

#include "zomath.h"

namespace zotest {

inline VuMtx At(float x, float y, float z) {
    VuMtx m = ZoMtxIdentityConst;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

inline uint32_t Addr(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

} // namespace zotest
