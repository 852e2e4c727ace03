// The image-processing unit's colour conversion: raw macroblocks in through
// the input, colours out, 32-bit or 16-bit with and without dither, and the
// unit busy until its last macroblock has come.
#include "platform/ipu/ipu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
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

// The unit's own bit stream: fixed-length decodes leave the 32 bits at the
// pointer and move it on by their count.
TEST(IpuBitStream, FixedLengthDecodeReadsAndSkips) {
    hw::Ipu ipu;
    std::vector<uint8_t> q(16, 0);
    for (int i = 0; i < 16; i++)
        q[size_t(i)] = uint8_t(0x10 * i + i); // 00 11 22 33 ...
    const struct {
        uint32_t bits;
        uint32_t result; // of the decode after those bits
    } cases[] = {{0, 0x00112233u}, {8, 0x11223344u}, {4, 0x01122334u}, {32, 0x44556677u}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bits);
        ipu.IoWrite32(hw::kIpuCtrl, hw::kIpuCtrlReset);
        ipu.IoWrite32(hw::kIpuCmd, hw::kIpuCmdFdec << 28 | c.bits);
        EXPECT_NE(ipu.IoRead32(hw::kIpuCtrl) & hw::kIpuCtrlBusy, 0u); // no input yet
        ipu.FeedQwords(q.data(), 1);
        EXPECT_EQ(ipu.IoRead32(hw::kIpuCtrl) & hw::kIpuCtrlBusy, 0u);
        ipu.IoWrite32(hw::kIpuCmd, hw::kIpuCmdFdec << 28);
        EXPECT_EQ(ipu.IoRead32(hw::kIpuCmd), c.result);
        EXPECT_EQ(ipu.IoRead32(hw::kIpuCmd + 4), 0u);
    }
    // BCLR's bit pointer counts into the data that come next.
    ipu.IoWrite32(hw::kIpuCmd, hw::kIpuCmdBclr << 28 | 16);
    ipu.FeedQwords(q.data(), 1);
    ipu.IoWrite32(hw::kIpuCmd, hw::kIpuCmdFdec << 28);
    EXPECT_EQ(ipu.IoRead32(hw::kIpuCmd), 0x22334455u);
    // The control word keeps the settings written to it.
    ipu.IoWrite32(hw::kIpuCtrl, 0x710000);
    EXPECT_EQ(ipu.IoRead32(hw::kIpuCtrl), 0x710000u);
}

std::vector<uint8_t> Fixture(const std::string &name) {
    std::ifstream in(std::string(ZO_TEST_MOVIES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// The first picture of the fixture stream from its settings byte on, padded
// to whole quadwords.
std::vector<uint8_t> FirstPicture(size_t *pictureEnd) {
    std::vector<uint8_t> f = Fixture("fixipu.ipu");
    f.erase(f.begin(), f.begin() + 16);
    size_t e = 1;
    while (e + 4 <= f.size() && !(f[e] == 0 && f[e + 1] == 0 && f[e + 2] == 1 && f[e + 3] == 0xB7))
        e++;
    *pictureEnd = e + 4;
    f.resize((e + 4 + 15) / 16 * 16);
    return f;
}

uint32_t Qwords(const std::vector<uint8_t> &b) {
    return uint32_t(b.size() / 16);
}

// Intra decode: after the settings byte (skipped by FB) a whole picture
// gives 300 macroblocks of 32-bit or 16-bit colour; the unit is busy until
// all of it has arrived and all its output has been taken, and the pointer
// ends after the sequence end code.
TEST(IpuBitStream, IntraDecodeGivesThePictureAndStaysBusyUntilTaken) {
    size_t end;
    const std::vector<uint8_t> pic = FirstPicture(&end);
    ASSERT_GT(pic.size(), 1024u);
    std::vector<uint8_t> out32(300 * 1024), out16(300 * 512);
    for (const bool rgb16 : {false, true}) {
        SCOPED_TRACE(rgb16);
        hw::Ipu ipu;
        int ready = 0;
        ipu.outputReady = [&] { ready++; };
        ipu.IoWrite32(hw::kIpuCmd, hw::kIpuCmdIdec << 28 | 0x10008 | (rgb16 ? hw::kIpuCscOfm : 0));
        ipu.FeedQwords(pic.data(), 64); // part of it
        EXPECT_NE(ipu.IoRead32(hw::kIpuCtrl) & hw::kIpuCtrlBusy, 0u);
        EXPECT_EQ(ready, 0);
        ipu.FeedQwords(pic.data() + 1024, Qwords(pic) - 64);
        EXPECT_EQ(ready, 1);
        EXPECT_EQ(ipu.IoRead32(hw::kIpuCtrl) & hw::kIpuCtrlEcd, 0u);
        std::vector<uint8_t> &out = rgb16 ? out16 : out32;
        const uint32_t qwc = uint32_t(out.size() / 16);
        EXPECT_EQ(ipu.TakeQwords(out.data(), qwc - 1), qwc - 1);
        EXPECT_NE(ipu.IoRead32(hw::kIpuCtrl) & hw::kIpuCtrlBusy, 0u); // one quadword left
        EXPECT_EQ(ipu.TakeQwords(out.data() + 16 * (qwc - 1), 8), 1u);
        EXPECT_EQ(ipu.IoRead32(hw::kIpuCtrl) & hw::kIpuCtrlBusy, 0u);
        // What follows the picture is what the next decode sees (the padding).
        ipu.IoWrite32(hw::kIpuCmd, hw::kIpuCmdFdec << 28);
        EXPECT_EQ(ipu.IoRead32(hw::kIpuCtrl) & hw::kIpuCtrlBusy,
                  end + 4 <= pic.size() ? 0u : hw::kIpuCtrlBusy);
    }
    for (size_t px = 0; px < 300 * 256; px++) {
        const uint16_t p = uint16_t(out16[2 * px] | out16[2 * px + 1] << 8);
        ASSERT_EQ(p, 0x8000 | out32[4 * px] >> 3 | (out32[4 * px + 1] >> 3) << 5 |
                         (out32[4 * px + 2] >> 3) << 10)
            << px;
        ASSERT_EQ(out32[4 * px + 3], 0x80) << px;
    }
}

// Input that is not a whole picture sets the error bit and ends the
// command; a reset clears it.
TEST(IpuBitStream, IntraDecodeOfWhatIsNotAPictureIsAnError) {
    size_t end;
    std::vector<uint8_t> pic = FirstPicture(&end);
    std::vector<uint8_t> noHeader(pic.begin() + 16, pic.end()); // no sequence header first
    std::vector<uint8_t> noSlices(pic.begin(), pic.begin() + 48);
    noSlices.insert(noSlices.end(), {0, 0, 1, 0xB7});
    noSlices.resize(64, 0);
    for (const std::vector<uint8_t> *bytes : {&noHeader, &noSlices}) {
        hw::Ipu ipu;
        ipu.IoWrite32(hw::kIpuCmd, hw::kIpuCmdIdec << 28 | (bytes == &noHeader ? 0 : 8));
        ipu.FeedQwords(bytes->data(), Qwords(*bytes));
        const uint32_t ctrl = ipu.IoRead32(hw::kIpuCtrl);
        EXPECT_NE(ctrl & hw::kIpuCtrlEcd, 0u);
        EXPECT_EQ(ctrl & hw::kIpuCtrlBusy, 0u);
        std::vector<uint8_t> out(16);
        EXPECT_EQ(ipu.TakeQwords(out.data(), 1), 0u);
        ipu.IoWrite32(hw::kIpuCtrl, hw::kIpuCtrlReset);
        EXPECT_EQ(ipu.IoRead32(hw::kIpuCtrl), 0u);
    }
}

} // namespace
