#pragma once
// Checks shared by the math tests.
#include <gtest/gtest.h>

#include "zomath.h"

inline void ExpectVec(const ZoVec &v, float x, float y, float z, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}
