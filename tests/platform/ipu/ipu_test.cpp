// The image-processing unit's colour conversion: raw macroblocks in through
// the input, colours out, 32-bit or 16-bit with and without dither, and the
// unit busy until its last macroblock has come.
#include "platform/ipu/ipu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// One raw macroblock of a single colour.
std::vector<uint8_t> Flat(uint8_t y, uint8_t cb, uint8_t cr) {
    std::vector<uint8_t> mb(hw::kIpuRawMacroblock, y);
    std::fill(mb.begin() + 256, mb.begin() + 320, cb);
    std::fill(mb.begin() + 320, mb.end(), cr);
    return mb;
}

struct Case {
    uint32_t flags;
    uint8_t y, cb, cr;
    uint32_t first; // the first pixel's colour word
};

TEST(IpuConversion, RawMacroblocksBecomeColours) {
    const Case cases[] = {
        {0, 235, 128, 128, 0x80FFFFFFu},                           // white, 32-bit
        {0, 16, 128, 128, 0x80000000u},                            // black
        {hw::kIpuCscOfm, 235, 128, 128, 0xFFFFu},                  // white, 16-bit
        {hw::kIpuCscOfm, 16, 128, 128, 0x8000u},                   // black keeps its alpha bit
        {hw::kIpuCscOfm | hw::kIpuCscDte, 235, 128, 128, 0xFFFFu}, // dither at the top
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags | c.y);
        hw::Ipu ipu;
        ipu.IoWrite32(hw::kIpuCmd, hw::kIpuCmdCsc << 28 | c.flags | 2);
        EXPECT_EQ(ipu.IoRead32(hw::kIpuCtrl) & hw::kIpuCtrlBusy, hw::kIpuCtrlBusy);
        const std::vector<uint8_t> mb = Flat(c.y, c.cb, c.cr);
        ipu.FeedQwords(mb.data(), 24);
        EXPECT_NE(ipu.IoRead32(hw::kIpuCtrl) & hw::kIpuCtrlBusy, 0u); // one more to come
        ipu.FeedQwords(mb.data(), 24);
        EXPECT_EQ(ipu.IoRead32(hw::kIpuCtrl) & hw::kIpuCtrlBusy, 0u);
        const bool rgb16 = c.flags & hw::kIpuCscOfm;
        const uint32_t qwc = rgb16 ? 32 : 64;
        std::vector<uint8_t> out(2 * 16 * qwc);
        EXPECT_EQ(ipu.TakeQwords(out.data(), 2 * qwc), 2 * qwc);
        EXPECT_EQ(ipu.TakeQwords(out.data(), 1), 0u); // all taken
        const uint32_t first = rgb16 ? uint32_t(out[0] | out[1] << 8)
                                     : uint32_t(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
        EXPECT_EQ(first, c.first);
    }
}

// Mid grey dithered: the 4 x 4 pattern moves the 5-bit value by one either
// way, and the same place in every 4 x 4 cell gets the same value.
TEST(IpuConversion, TheDitherFollowsTheFourByFourPattern) {
    hw::Ipu ipu;
    ipu.IoWrite32(hw::kIpuCmd, hw::kIpuCmdCsc << 28 | hw::kIpuCscOfm | hw::kIpuCscDte | 1);
    const std::vector<uint8_t> mb = Flat(120, 128, 128);
    ipu.FeedQwords(mb.data(), 24);
    std::vector<uint8_t> out(512);
    ASSERT_EQ(ipu.TakeQwords(out.data(), 32), 32u);
    auto red = [&](int x, int y) {
        return (out[2 * (y * 16 + x)] | out[2 * (y * 16 + x) + 1] << 8) & 31;
    };
    int low = 99, high = -1;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            EXPECT_EQ(red(x, y), red(x & 3, y & 3)) << x << " " << y;
            low = std::min(low, red(x, y));
            high = std::max(high, red(x, y));
        }
    EXPECT_EQ(high - low, 1);
}

// BCLR empties the input; a reset drops the running command.
TEST(IpuConversion, ClearAndResetDropWhatIsWaiting) {
    hw::Ipu ipu;
    const std::vector<uint8_t> mb = Flat(235, 128, 128);
    ipu.IoWrite32(hw::kIpuCmd, hw::kIpuCmdCsc << 28 | 1);
    ipu.FeedQwords(mb.data(), 12); // half a macroblock
    ipu.IoWrite32(hw::kIpuCtrl, hw::kIpuCtrlReset);
    EXPECT_EQ(ipu.IoRead32(hw::kIpuCtrl) & hw::kIpuCtrlBusy, 0u);
    ipu.IoWrite32(hw::kIpuCmd, hw::kIpuCmdCsc << 28 | 1);
    ipu.FeedQwords(mb.data(), 12);
    ipu.IoWrite32(hw::kIpuCmd, hw::kIpuCmdBclr << 28);
    ipu.FeedQwords(mb.data(), 24);
    std::vector<uint8_t> out(1024);
    EXPECT_EQ(ipu.TakeQwords(out.data(), 64), 64u);
    EXPECT_EQ(out[0], 0xFF); // a whole white macroblock, not a half one shifted
    EXPECT_EQ(out[1023], 0x80);
}

} // namespace
