#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "zodll.h"

namespace {

TEST(MemCopy, OverlapBothWays) {
    alignas(8) uint8_t buf[32], want[32];
    for (int shift : {3, -3}) {
        std::iota(buf, buf + 32, 1);
        std::memcpy(want, buf, sizeof buf);
        std::memmove(want + 8 + shift, want + 8, 10);
        ZoMemCopy(buf + 8 + shift, buf + 8, 10);
        EXPECT_EQ(0, std::memcmp(buf, want, sizeof buf)) << shift;
    }
}

TEST(MemCopy, AlignedAndMisaligned) {
    alignas(8) uint8_t src[64], a[64] = {}, b[64] = {};
    std::iota(src, src + 64, 7);
    ZoMemCopy(a + 8, src + 8, 40); // same alignment: 8-byte units
    ZoMemCopy(b + 9, src + 8, 40); // differs modulo 8: bytes
    EXPECT_EQ(0, std::memcmp(a + 8, src + 8, 40));
    EXPECT_EQ(0, std::memcmp(b + 9, src + 8, 40));
    EXPECT_EQ(a[48], 0);
    EXPECT_EQ(b[49], 0);
}

TEST(MemFillQuad, WritesWholeUnits) {
    alignas(16) uint8_t buf[160];
    std::memset(buf, 0, sizeof buf);
    ZoMemFillQuad(buf, 0xAB, 0);
    EXPECT_EQ(buf[0], 0);
    ZoMemFillQuad(buf, 0xAB, 9);
    for (int i = 0; i < 144; i++)
        ASSERT_EQ(buf[i], 0xAB) << i;
    EXPECT_EQ(buf[144], 0);
}

} // namespace
