// The machine's own graphics path, driven through the register bus as the
// engine drives it: a VIF1 chain with tag transfer that unpacks a GIF
// packet, and a program that kicks it.
#include <gtest/gtest.h>

#include "gfx_rig.h"

namespace {

using zotest::DmaTag;
using zotest::GifTagLo;
using zotest::VifCode;
using namespace hw;

TEST(MachineGraphicsPath, EngineStyleVif1ChainReachesTheGif) {
    Machine &m = *Current();
    zotest::RecordingSink sink;
    GsSink *old = m.gif.sink();
    m.gif.SetSink(&sink);
    m.vu1.RegisterProgram(0x40, [](Vu1::Context &ctx) { ctx.Kick(0x10); });
    constexpr uint64_t tag = GifTagLo(1, true, kGifPacked, 1);
    struct alignas(16) {
        uint32_t t0[4], gif[8], t1[4];
    } static chain = {
        {DmaTag(kTagCnt, 2), 0, VifCode(kVifNop), VifCode(kVifUnpack | 0xC, 2, 0x10)},
        {static_cast<uint32_t>(tag), static_cast<uint32_t>(tag >> 32), kDescAd, 0, 0xBEEF, 0, 0x62,
         0},
        {DmaTag(kTagEnd, 0), 0, VifCode(kVifMscal, 0, 0x40), VifCode(kVifNop)},
    };
    const uint32_t vif1 = kDmaChannelBase[kDmaVif1];
    IoWrite32(vif1 + kDmaChcr, 0x40); // tag transfer on, as the device reset leaves it
    IoWrite32(vif1 + kDmaQwc, 0);
    IoWrite32(vif1 + kDmaTadr, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&chain)));
    IoWrite32(kDStat, 2);
    IoWrite32(vif1 + kDmaChcr, 0x1C5);
    EXPECT_EQ(IoRead32(vif1 + kDmaChcr) & 0x100, 0u);
    EXPECT_EQ(IoRead32(vif1 + kDmaChcr) >> 16, 0x7000u);
    EXPECT_EQ(IoRead32(kDStat) & 2, 2u);
    EXPECT_NE(m.dmac.RaisedDmac() & 2, 0u);
    ASSERT_EQ(sink.writes.size(), 1u);
    EXPECT_EQ(sink.writes[0].value, 0xBEEFu);
    EXPECT_EQ(IoRead32(kVif1RegBase + kVifCode), VifCode(kVifNop));
    m.gif.SetSink(old);
    m.vu1.UnregisterAll();
    IoWrite32(kDStat, 2);
    m.dmac.ClearRaised();
}

} // namespace
