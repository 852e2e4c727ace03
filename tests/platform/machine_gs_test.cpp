// The machine's graphics synthesiser at the end of its path: a GIF packet
// sent by DMA uploads a texture and draws with it, and the privileged
// registers written over the bus put the result on the display.
#include <gtest/gtest.h>

#include "gfx_rig.h"
#include "platform/api.h"

namespace {

using zotest::GifTagLo;
using namespace hw;

// A GIF packet built quadword by quadword, sent by the GIF channel's DMA.
struct alignas(16) Packet {
    uint64_t q[2 * 20];
    int n = 0;
    void Qw(uint64_t lo, uint64_t hi) {
        q[n++] = lo;
        q[n++] = hi;
    }
    void Ad(uint32_t reg, uint64_t v) { Qw(v, reg); }
    void Send() const {
        const uint32_t gif = kDmaChannelBase[kDmaGif];
        IoWrite32(gif + kDmaMadr, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(q)));
        IoWrite32(gif + kDmaQwc, static_cast<uint32_t>(n / 2));
        IoWrite32(gif + kDmaChcr, 0x101);
    }
};

TEST(MachineGs, GifPacketByDmaUploadsDrawsAndIsDisplayed) {
    Machine &m = *Current();
    m.gs.WritePrivileged(gspriv::kCsr, gscsr::kReset);
    static Packet p;
    p.n = 0;
    auto qw = [&](uint64_t lo, uint64_t hi) { p.Qw(lo, hi); };
    auto ad = [&](uint32_t reg, uint64_t v) { p.Ad(reg, v); };
    qw(GifTagLo(4, false, kGifPacked, 1), kDescAd);
    ad(gsreg::kBitbltbuf, (0x100ull << 32) | (1ull << 48)); // 32-bit texels at block 0x100
    ad(gsreg::kTrxpos, 0);
    ad(gsreg::kTrxreg, 2 | (2ull << 32));
    ad(gsreg::kTrxdir, 0);
    qw(GifTagLo(1, false, kGifImage, 0), 0); // 2 x 2 texels
    qw(0x80000011ull | (0x80000022ull << 32), 0x80000033ull | (0x80000044ull << 32));
    qw(GifTagLo(9, true, kGifPacked, 1), kDescAd);
    ad(gsreg::kFrame_1, 0 | (1u << 16));
    ad(gsreg::kScissor_1, 63 << 16 | (63ull << 48));
    ad(gsreg::kTest_1, 0x20000);
    ad(gsreg::kTex0_1,
       0x100 | (1u << 14) | (1ull << 26) | (1ull << 30) | (1ull << 34) | (1ull << 35));
    ad(gsreg::kPrim, 6 | (1 << 4) | (1 << 8));
    ad(gsreg::kUv, 0);
    ad(gsreg::kXyz2, 0);
    ad(gsreg::kUv, 32 | (32u << 16));
    ad(gsreg::kXyz2, 32 | (32u << 16));
    p.Send();
    EXPECT_EQ(IoRead32(kDmaChannelBase[kDmaGif] + kDmaChcr) & 0x100, 0u);
    EXPECT_EQ(m.gs.memory().ReadPixel(psm::kCt32, 0, 1, 0, 0), 0x80000011u);
    EXPECT_EQ(m.gs.memory().ReadPixel(psm::kCt32, 0, 1, 1, 1), 0x80000044u);

    IoWrite64(kGsPrivBase + gspriv::kPmode, 2);
    IoWrite64(kGsPrivBase + gspriv::kDispfb2, 1 << 9);
    IoWrite64(kGsPrivBase + gspriv::kDisplay2, (1ull << 32) | (1ull << 44));
    m.display.Capture();
    ASSERT_EQ(m.display.width(), 2);
    ASSERT_EQ(m.display.height(), 2);
    EXPECT_EQ(m.display.Pixel(1, 0), 0x22u);
    EXPECT_EQ(m.display.Pixel(0, 1), 0x33u);
    IoWrite32(kGsPrivBase + gspriv::kCsr, gscsr::kReset);
    IoWrite32(kDStat, 1u << kDmaGif);
    m.dmac.ClearRaised();
}

// The frame swap hands the next frame over once the paths are idle, with
// the drawing still under way on the synthesiser's threads: whatever reads
// local memory then finds all of it drawn.
TEST(MachineGs, DrawingLeftOnThreadsAtWaitPathsSentIsThereForReaders) {
    Machine &m = *Current();
    m.gs.WritePrivileged(gspriv::kCsr, gscsr::kReset);
    const int threads = m.gs.Threads();
    m.gs.SetThreads(4);
    static Packet p;
    p.n = 0;
    p.Qw(GifTagLo(7, true, kGifPacked, 1), kDescAd);
    p.Ad(gsreg::kFrame_1, 0 | (4u << 16)); // 256 wide at block 0
    p.Ad(gsreg::kScissor_1, 255 << 16 | (255ull << 48));
    p.Ad(gsreg::kTest_1, 0x20000);
    p.Ad(gsreg::kPrim, 6); // a flat sprite over every worker's rows
    p.Ad(gsreg::kRgbaq, 0x80332211);
    p.Ad(gsreg::kXyz2, 0);
    p.Ad(gsreg::kXyz2, (256u << 4) | (256u << 20));
    p.Send();
    gfx::WaitPathsSent();
    EXPECT_EQ(IoRead32(kDmaChannelBase[kDmaGif] + kDmaChcr) & 0x100, 0u);
    for (uint32_t y : {0u, 37u, 128u, 255u})
        EXPECT_EQ(m.gs.memory().ReadPixel(psm::kCt32, 0, 4, 255 - y, y), 0x80332211u) << y;
    m.gs.SetThreads(threads);
    m.gs.WritePrivileged(gspriv::kCsr, gscsr::kReset);
    IoWrite32(kDStat, 1u << kDmaGif);
    m.dmac.ClearRaised();
}

} // namespace
