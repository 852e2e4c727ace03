#include <gtest/gtest.h>

#include "../gfx_rig.h"
#include "fatal_trap.h"
#include "platform/core/log.h"

namespace {

using zotest::DmaTag;
using zotest::GfxRig;
using zotest::GifTagLo;
using zotest::VifCode;
using namespace hw;

constexpr uint32_t kLabel = 0x62; // a GS register the blocks below write their number to

// One GIF packet of two quadwords: a PACKED A+D tag and LABEL = n.
void Block(uint32_t *q, uint32_t n) {
    uint64_t tag = GifTagLo(1, true, kGifPacked, 1);
    q[0] = static_cast<uint32_t>(tag);
    q[1] = static_cast<uint32_t>(tag >> 32);
    q[2] = kDescAd;
    q[3] = 0;
    q[4] = n;
    q[5] = 0;
    q[6] = kLabel;
    q[7] = 0;
}
void Tag(uint32_t *q, uint32_t word0, const void *addr = nullptr, uint32_t vif1 = 0,
         uint32_t vif2 = 0) {
    q[0] = word0;
    q[1] = GfxRig::Addr(addr);
    q[2] = vif1;
    q[3] = vif2;
}
std::vector<uint64_t> Labels(const zotest::RecordingSink &s) {
    std::vector<uint64_t> v;
    for (auto &w : s.writes)
        if (w.reg == kLabel)
            v.push_back(w.value);
    return v;
}

// Main chain: CALL(1) -> sub [CNT(2), RET(3)] -> REF(4) -> CNT(5) with IRQ and
// kind 24 -> END(6). Each number is the data block its tag sends.
struct alignas(16) CallChain {
    uint32_t call[4], b1[8];
    uint32_t ref[4];
    uint32_t irq[4], b5[8];
    uint32_t end[4], b6[8];
    uint32_t sub[4], b2[8], ret[4], b3[8];
    uint32_t refData[8];
};
CallChain g_chain;

void BuildCallChain(CallChain &c) {
    Tag(c.call, DmaTag(kTagCall, 2), c.sub);
    Block(c.b1, 1);
    Tag(c.sub, DmaTag(kTagCnt, 2));
    Block(c.b2, 2);
    Tag(c.ret, DmaTag(kTagRet, 2));
    Block(c.b3, 3);
    Tag(c.ref, DmaTag(kTagRef, 2), c.refData);
    Block(c.refData, 4);
    Tag(c.irq, DmaTag(kTagCnt, 2, 24, true));
    Block(c.b5, 5);
    Tag(c.end, DmaTag(kTagEnd, 2));
    Block(c.b6, 6);
}

TEST(Dmac, SourceChainCallsReturnsAndStopsAtTheIrqTag) {
    auto rig = GfxRig::Make();
    BuildCallChain(g_chain);
    rig->StartChain(kDmaGif, &g_chain, 0x185);
    EXPECT_EQ(Labels(rig->sink), (std::vector<uint64_t>{1, 2, 3, 4, 5}));
    uint32_t chcr = rig->Chcr(kDmaGif);
    EXPECT_EQ(kChcrStr.Get(chcr), 0u);
    EXPECT_EQ(chcr >> 16, 0x9018u) << "IRQ, CNT and kind 24 of the last tag";
    EXPECT_EQ(kChcrAsp.Get(chcr), 0u);
    EXPECT_EQ(rig->Reg(kDmaChannelBase[kDmaGif] + kDmaTadr), GfxRig::Addr(g_chain.end));
    EXPECT_EQ(rig->Reg(kDmaChannelBase[kDmaGif] + kDmaMadr), GfxRig::Addr(g_chain.end));
    EXPECT_EQ(rig->Reg(kDStat) & 0x3FF, 1u << kDmaGif);
    EXPECT_EQ(rig->dmac.RaisedDmac(), 1u << kDmaGif);

    // Restarting goes on at TADR, as the completion handler does.
    rig->SetReg(kDmaChannelBase[kDmaGif] + kDmaChcr, chcr | kChcrStr.Mask());
    EXPECT_EQ(Labels(rig->sink), (std::vector<uint64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(rig->Chcr(kDmaGif) >> 16, 0x7000u);
}

TEST(Dmac, IrqBitWithoutTieDoesNotStop) {
    auto rig = GfxRig::Make();
    BuildCallChain(g_chain);
    rig->StartChain(kDmaGif, &g_chain, 0x105);
    EXPECT_EQ(Labels(rig->sink), (std::vector<uint64_t>{1, 2, 3, 4, 5, 6}));
}

TEST(Dmac, ThirdCallLevelIsMisuseAndEndsTheChain) {
    struct alignas(16) {
        uint32_t c1[4], c2[4], c3[4], end[4];
    } static chain;
    auto rig = GfxRig::Make();
    Tag(chain.c1, DmaTag(kTagCall, 0), chain.c2);
    Tag(chain.c2, DmaTag(kTagCall, 0), chain.c3);
    Tag(chain.c3, DmaTag(kTagCall, 0), chain.end);
    Tag(chain.end, DmaTag(kTagEnd, 0));
    uint32_t before = LogCount(LogKind::kMisuse);
    zotest::ConsoleCapture capture;
    rig->StartChain(kDmaGif, &chain, 0x105);
    EXPECT_EQ(LogCount(LogKind::kMisuse), before + 1);
    EXPECT_NE(capture.text().find("nests deeper than two levels"), std::string::npos);
    EXPECT_EQ(kChcrStr.Get(rig->Chcr(kDmaGif)), 0u);
    EXPECT_EQ(kChcrAsp.Get(rig->Chcr(kDmaGif)), 2u);
}

TEST(Dmac, TagTransferSendsTheUpperHalfToVif1) {
    struct alignas(16) {
        uint32_t cnt[4], data[4], end[4];
    } static chain;
    auto rig = GfxRig::Make();
    Tag(chain.cnt, DmaTag(kTagCnt, 1), nullptr, VifCode(kVifNop), VifCode(kVifUnpack | 0xC, 1, 5));
    chain.data[0] = 11, chain.data[1] = 12, chain.data[2] = 13, chain.data[3] = 14;
    Tag(chain.end, DmaTag(kTagEnd, 0), nullptr, VifCode(kVifMarkCmd, 0, 0x1234), VifCode(kVifNop));
    rig->StartChain(kDmaVif1, &chain, 0x145);
    EXPECT_EQ(rig->VuQword(5)[0], 11u);
    EXPECT_EQ(rig->VuQword(5)[3], 14u);
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifMark), 0x1234u);
    EXPECT_EQ(kChcrStr.Get(rig->Chcr(kDmaVif1)), 0u);

    // Without TTE the same words are not seen by the VIF.
    auto plain = GfxRig::Make();
    plain->StartChain(kDmaVif1, &chain, 0x105);
    EXPECT_EQ(plain->vif1.IoRead32(kVif1RegBase + kVifMark), 0u);
}

TEST(Dmac, ChannelStaysBusyUntilTheModelledEnd) {
    auto rig = GfxRig::Make();
    std::vector<std::pair<uint64_t, std::function<void()>>> due;
    rig->dmac.schedule = [&](uint64_t cycles, std::function<void()> fn) {
        due.push_back({cycles, fn});
    };
    alignas(16) static uint32_t packet[8];
    Block(packet, 7);
    rig->StartNormal(kDmaGif, packet, 2, 0x101);
    EXPECT_EQ(Labels(rig->sink), (std::vector<uint64_t>{7})) << "data moves at once";
    EXPECT_EQ(kChcrStr.Get(rig->Chcr(kDmaGif)), 1u);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].first, 2 * kDmaCyclesPerQword);
    due[0].second();
    EXPECT_EQ(kChcrStr.Get(rig->Chcr(kDmaGif)), 0u);
    EXPECT_EQ(rig->Reg(kDmaChannelBase[kDmaGif] + kDmaQwc), 0u);

    // A stop (CHCR = 0) before the end cancels the completion.
    rig->StartNormal(kDmaGif, packet, 2, 0x101);
    rig->SetReg(kDmaChannelBase[kDmaGif] + kDmaChcr, 0);
    rig->dmac.ClearRaised();
    due[1].second();
    EXPECT_EQ(rig->dmac.RaisedDmac(), 0u);
}

TEST(Dmac, HoldDefersStartsUntilRelease) {
    auto rig = GfxRig::Make();
    alignas(16) static uint32_t packet[8];
    Block(packet, 9);
    rig->SetReg(kDEnableW, kDEnableCpnd.Mask());
    EXPECT_EQ(rig->Reg(kDEnableR), kDEnableReset | kDEnableCpnd.Mask());
    rig->StartNormal(kDmaGif, packet, 2, 0x101);
    EXPECT_TRUE(rig->sink.writes.empty());
    EXPECT_EQ(kChcrStr.Get(rig->Chcr(kDmaGif)), 1u);
    rig->SetReg(kDEnableW, 0);
    EXPECT_EQ(Labels(rig->sink), (std::vector<uint64_t>{9}));
    EXPECT_EQ(kChcrStr.Get(rig->Chcr(kDmaGif)), 0u);
}

TEST(Dmac, DStatClearsStatusAndTogglesMasks) {
    auto rig = GfxRig::Make();
    alignas(16) static uint32_t packet[8];
    Block(packet, 1);
    rig->StartNormal(kDmaGif, packet, 2, 0x101);
    EXPECT_EQ(rig->Reg(kDStat), 4u) << "the end sets the channel's status";
    EXPECT_FALSE(rig->dmac.InterruptPending());
    rig->SetReg(kDStat, 4u << 16);
    EXPECT_EQ(rig->Reg(kDStat), 4u | 4u << 16);
    EXPECT_TRUE(rig->dmac.InterruptPending());
    rig->SetReg(kDStat, 4u << 16 | 4u);
    EXPECT_EQ(rig->Reg(kDStat), 0u);
    rig->SetReg(kDStat, 4u);
    EXPECT_EQ(rig->Reg(kDStat), 0u) << "writing 1 to a clear status bit leaves it clear";
}

TEST(Dmac, ScratchpadPairAndChainsInTheScratchpad) {
    auto rig = GfxRig::Make();
    alignas(16) static uint32_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    rig->SetReg(kDmaChannelBase[kDmaSprTo] + kDmaSadr, 0x100);
    rig->StartNormal(kDmaSprTo, src, 2, 0x101);
    auto *spr = reinterpret_cast<uint32_t *>(static_cast<uintptr_t>(kScratchpadBase + 0x100));
    EXPECT_EQ(spr[7], 8u);

    uint32_t *back = static_cast<uint32_t *>(Current()->sysheap.AllocAligned(16, 32));
    ASSERT_NE(back, nullptr);
    rig->SetReg(kDmaChannelBase[kDmaSprFrom] + kDmaSadr, 0x100);
    rig->StartNormal(kDmaSprFrom, back, 2, 0x100);
    EXPECT_EQ(back[4], 5u);
    Current()->sysheap.Free(back);

    // A GIF chain in the scratchpad, addressed with bit 31 set.
    auto *chain = reinterpret_cast<uint32_t *>(static_cast<uintptr_t>(kScratchpadBase + 0x200));
    Tag(chain, DmaTag(kTagEnd, 2));
    Block(chain + 4, 3);
    rig->StartChain(kDmaGif, reinterpret_cast<void *>(0x80000200u), 0x105);
    EXPECT_EQ(Labels(rig->sink), (std::vector<uint64_t>{3}));
}

TEST(Dmac, AddressOutsideDmaMemoryIsABusError) {
    auto rig = GfxRig::Make();
    zotest::ConsoleCapture capture;
    rig->StartChain(kDmaGif, reinterpret_cast<void *>(0x00000100u), 0x105);
    EXPECT_EQ(kChcrStr.Get(rig->Chcr(kDmaGif)), 0u);
    EXPECT_EQ(kDStatBeis.Get(rig->Reg(kDStat)), 1u);
    EXPECT_NE(capture.text().find("outside DMA-visible memory"), std::string::npos);
}

TEST(Dmac, Vif1ToMemoryReadsTheGsImage) {
    auto rig = GfxRig::Make();
    rig->sink.toHost = {1, 2, 3, 4};
    alignas(16) static uint64_t back[4];
    rig->StartNormal(kDmaVif1, back, 2, 0x100);
    EXPECT_EQ(back[3], 4u);
    EXPECT_EQ(kChcrStr.Get(rig->Chcr(kDmaVif1)), 0u);
}

TEST(Dmac, Vif0ChainFeedsVu0Memory) {
    struct alignas(16) {
        uint32_t end[4], data[4];
    } static chain;
    auto rig = GfxRig::Make();
    Tag(chain.end, DmaTag(kTagEnd, 1), nullptr, VifCode(kVifStcycl, 0, 0x0101),
        VifCode(kVifUnpack | 0xC, 1, 0x105));
    chain.data[0] = 42;
    rig->StartChain(kDmaVif0, &chain, 0x145);
    EXPECT_EQ(reinterpret_cast<uint32_t *>(rig->vu0.DataMemory())[16 * 5 / 4], 42u)
        << "VU0 memory is 256 quadwords: 0x105 wraps to 5";
    EXPECT_EQ(rig->dmac.RaisedDmac(), 1u << kDmaVif0);
}

// Registers keep only their writable bits (SIF0 moves no data, so its
// registers only store).
TEST(Dmac, RegistersKeepTheirWritableBits) {
    auto rig = GfxRig::Make();
    const uint32_t sif0 = kDmaChannelBase[kDmaSif0];
    const struct {
        uint32_t addr, kept;
    } cases[] = {
        {sif0 + kDmaMadr, 0xFFFFFFF0},
        {sif0 + kDmaQwc, 0xFFFF},
        {sif0 + kDmaTadr, 0xFFFFFFF0},
        {sif0 + kDmaAsr0, 0xFFFFFFF0},
        {sif0 + kDmaAsr1, 0xFFFFFFF0},
        {sif0 + kDmaSadr, 0x3FF0},
        {kDSqwc, 0x00FF00FF},
        {kDRbsr, 0x7FFFFFF0},
        {kDRbor, 0x7FFFFFF0},
        {kDStadr, 0x7FFFFFF0},
        {sif0 + kDmaChcr, 0x1FD & ~0x100u},
    };
    for (const auto &c : cases) {
        rig->SetReg(c.addr, c.addr == sif0 + kDmaChcr ? ~0x100u : ~0u);
        EXPECT_EQ(rig->Reg(c.addr), c.kept) << std::hex << c.addr;
        rig->SetReg(c.addr, 0);
        EXPECT_EQ(rig->Reg(c.addr), 0u) << std::hex << c.addr;
    }
}

// Reports name the register: read-only ones and those of a running channel
// by name, unknown ones by address.
TEST(Dmac, MisuseReportsNameTheRegister) {
    auto rig = GfxRig::Make();
    const uint32_t sif0 = kDmaChannelBase[kDmaSif0];
    zotest::ConsoleCapture capture;
    const uint32_t before = LogCount(LogKind::kMisuse);
    rig->SetReg(kDEnableR, kDEnableCpnd.Mask());
    EXPECT_EQ(kDEnableCpnd.Get(rig->Reg(kDEnableR)), 0u) << "not held by the read-only copy";
    rig->SetReg(sif0 + 0x60, 1);
    EXPECT_EQ(rig->Reg(sif0 + 0x60), 0u);
    rig->SetReg(sif0 + kDmaChcr, kChcrStr.Mask()); // stays busy: SIF transfers are not modelled
    rig->SetReg(sif0 + kDmaMadr, 0x100);
    rig->SetReg(sif0 + kDmaChcr, 0);
    EXPECT_EQ(LogCount(LogKind::kMisuse), before + 4);
    for (const char *line : {"hw dmac: engine misuse: write of read-only D_ENABLER",
                             "hw dmac: engine misuse: write of unknown DMAC register 0x1000c060",
                             "hw dmac: engine misuse: read of unknown DMAC register 0x1000c060",
                             "hw dmac: engine misuse: SIF0 MADR written while the channel runs"})
        EXPECT_NE(capture.text().find(line), std::string::npos) << line;
}

TEST(Dmac, MachineBusReachesTheController) {
    IoWrite32(kDmaChannelBase[kDmaVif0] + kDmaQwc, 0x1234);
    EXPECT_EQ(IoRead32(kDmaChannelBase[kDmaVif0] + kDmaQwc), 0x1234u);
    IoWrite32(kDmaChannelBase[kDmaVif0] + kDmaQwc, 0);
    EXPECT_EQ(IoRead32(kDCtrl) & 1, 1u);
}

} // namespace
