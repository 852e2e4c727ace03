// The machine's wiring of its timed units: DMA completions come through the
// scheduler and are delivered by the kernel as DMA-channel interrupts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/machine.h"

namespace {

namespace k = hw::kernel;

int SignalOnCompletion(int channel, void *sema) {
    EXPECT_EQ(channel, hw::kDmaGif);
    k::SignalSemaIntr(*static_cast<int *>(sema));
    return 0;
}

TEST(MachineTiming, DmaCompletionIsAScheduledEventDeliveredAsAnInterrupt) {
    hw::Machine &m = *hw::Current();
    int sema = k::CreateSema(1, 0);
    int h = k::AddDmacHandler(hw::kDmaGif, SignalOnCompletion, &sema, false);
    k::EnableDmac(hw::kDmaGif);
    k::PollSema(sema); // a completion other tests left pending

    // One GIF tag: no loops, end of packet.
    auto *qw = static_cast<uint64_t *>(m.sysheap.AllocAligned(16, 16));
    qw[0] = 0x8000;
    qw[1] = 0;
    const uint32_t base = hw::kDmaChannelBase[hw::kDmaGif];
    hw::IoWrite32(base + hw::kDmaMadr, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(qw)));
    hw::IoWrite32(base + hw::kDmaQwc, 1);
    hw::IoWrite32(base + hw::kDmaChcr, 0x101);                // from memory, normal mode, start
    EXPECT_NE(m.bus.Read32(base + hw::kDmaChcr) & 0x100, 0u); // busy until the event

    EXPECT_EQ(k::WaitSema(sema), sema);
    EXPECT_EQ(hw::IoRead32(base + hw::kDmaChcr) & 0x100, 0u);

    k::DisableDmac(hw::kDmaGif);
    k::RemoveDmacHandler(hw::kDmaGif, h);
    k::DeleteSema(sema);
    m.sysheap.Free(qw);
}

TEST(MachineTiming, VerticalBlanksReachTheGsStatus) {
    hw::Machine &m = *hw::Current();
    ASSERT_EQ(hw::kernel::SetVideoMode(true, 2, false), hw::kKernelOk);
    const uint64_t field0 = m.gs.ReadPrivileged(hw::gspriv::kCsr) & hw::gscsr::kField;
    EXPECT_GE(hw::kernel::WaitVsync(), 0);
    const uint64_t csr = m.gs.ReadPrivileged(hw::gspriv::kCsr);
    EXPECT_NE(csr & hw::gscsr::kField, field0);
    EXPECT_NE(csr & hw::gscsr::kVsint, 0u);
    m.timing.Stop();
}

} // namespace
