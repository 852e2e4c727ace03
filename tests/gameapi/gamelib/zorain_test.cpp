/*
 * Checks how a rain level is clamped and turned into drops per frame, and that ZoGifTagWrite lays
 * out its fields as fixed bytes. The rain state is reset around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gameapi/gamelib/zorain.h"
#include "zorndr.h"

namespace {

class Rain : public ::testing::Test {
  protected:
    void SetUp() override { ZoRainStateReset(); }
    void TearDown() override {
        ZoRainStateReset();
        // The pointer still refers to a buffer on the test's stack, so it is cleared before
        // anything else could write through it.
        ZoRndrOpenGifTag = nullptr;
    }
};

TEST_F(Rain, TheLevelIsClampedAndSetsTheDropsPerFrame) {
    // Even 0.01 gives one drop, and from 0.25 the count stays at 16. NaN is stored as 0, which a
    // plain range comparison would let through.
    struct Case {
        float in, stored;
        int drops;
    } cases[] = {{0.01f, 0.01f, 1}, {0.2f, 0.2f, 12}, {0.25f, 0.25f, 16}, {0.9f, 0.9f, 16},
                 {2.0f, 1.0f, 16},  {-1.0f, 0.0f, 0}, {0.0f, 0.0f, 0},    {NAN, 0.0f, 0}};
    for (const Case &c : cases) {
        ZoRainSetLevel(c.in);
        EXPECT_EQ(ZoRainGetLevel(), c.stored) << c.in;
        EXPECT_EQ(ZoRainDropsPerFrame(ZoRainGetLevel()), c.drops) << c.in;
    }
}

TEST_F(Rain, TheGifTagMatchesItsLayoutInGoldenBytes) {
    alignas(16) uint8_t buf[32] = {};
    // PACKED, PRE 1, PRIM 4, NREG 9: RGBAQ, then four times ST and XYZ2.
    void *end = ZoGifTagWrite(buf, 0, 1, 1, 4, 0, 9, 1, 2, 5, 2, 5, 2, 5, 2, 5);
    EXPECT_EQ(end, buf + 16);
    EXPECT_EQ(static_cast<void *>(ZoRndrOpenGifTag), static_cast<void *>(buf));
    const uint8_t golden[16] = {0x00, 0x80, 0x00, 0x00, 0x00, 0x40, 0x02, 0x90,
                                0x21, 0x25, 0x25, 0x25, 0x05, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(buf, golden, 16), 0);
    // A+D, NREG 1, NLOOP 3.
    ZoGifTagWrite(buf + 16, 3, 0, 0, 0, 0, 1, 0xE);
    const uint8_t ad[16] = {0x03, 0, 0, 0, 0, 0, 0, 0x10, 0x0E, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buf + 16, ad, 16), 0);
}

} // namespace
