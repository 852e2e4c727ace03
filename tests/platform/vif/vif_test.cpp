/*
 * Feeds command codes to the VIFs by FIFO, DMA chain or direct quadwords, then checks registers,
 * raised interrupts, channel state and the writes that reach the sink. Each test builds its own
 * rig, so stalls and recorded interrupts don't carry over. The stall tests depend on order: state
 * is read while the unit is stopped, then a write of the STC bit to FBRST lets the held codes run.
 */
#include <gtest/gtest.h>

#include "../gfx_rig.h"
#include "fatal_trap.h"
#include "platform/core/log.h"

namespace {

using zotest::DmaTag;
using zotest::GfxRig;
using zotest::GifTagLo;
using zotest::VifCode;
using Write = zotest::RecordingSink::Write;
using namespace hw;

TEST(Vif, InterruptBitStallsUntilStallCancel) {
    auto rig = GfxRig::Make();
    rig->Vif1Fifo({VifCode(kVifNop, 0, 0, true), VifCode(kVifMarkCmd, 0, 0x55)});
    EXPECT_EQ(rig->intc, (std::vector<int>{kIntcVif1}));
    uint32_t stat = rig->vif1.IoRead32(kVif1RegBase + kVifStat);
    EXPECT_EQ(kVifStatInt.Get(stat), 1u);
    EXPECT_EQ(kVifStatVis.Get(stat), 1u);
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifMark), 0u) << "stalled before the MARK";
    EXPECT_GT(kVifStatFqc.Get(stat), 0u);
    // No new data is fed here: the register write alone must run the MARK that was held behind the
    // stall.
    rig->vif1.IoWrite32(kVif1RegBase + kVifFbrst, kVifFbrstStc.Mask());
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifMark), 0x55u);
    EXPECT_EQ(kVifStatVis.Get(rig->vif1.IoRead32(kVif1RegBase + kVifStat)), 0u);

    // With MII the i bit is ignored.
    rig->vif1.IoWrite32(kVif1RegBase + kVifErr, kVifErrMii.Mask());
    // The recorded list still holds the interrupt from the first half, so a size of one means that
    // nothing was added.
    rig->Vif1Fifo({VifCode(kVifNop, 0, 0, true)});
    EXPECT_EQ(rig->intc.size(), 1u);
}

// Both tags have a zero quadword count, so the only words for the VIF are the two codes in each
// tag's upper half. The interrupting NOP comes first, which holds back the STCYCL beside it and
// the whole end tag.
TEST(Vif, StalledVifHoldsItsDmaChannel) {
    auto rig = GfxRig::Make();
    struct alignas(16) {
        uint32_t t0[4], t1[4];
    } static chain = {
        {DmaTag(kTagCnt, 0), 0, VifCode(kVifNop, 0, 0, true), VifCode(kVifStcycl, 0, 0x0404)},
        {DmaTag(kTagEnd, 0), 0, VifCode(kVifMarkCmd, 0, 9), 0},
    };
    rig->StartChain(kDmaVif1, &chain, 0x145);
    EXPECT_EQ(kChcrStr.Get(rig->Chcr(kDmaVif1)), 1u);
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifCycle), 0u);
    // This one write must finish the chain: the held STCYCL, then the MARK of the end tag, and
    // only then does the channel's STR bit drop.
    rig->vif1.IoWrite32(kVif1RegBase + kVifFbrst, kVifFbrstStc.Mask());
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifCycle), 0x0404u);
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifMark), 9u);
    EXPECT_EQ(kChcrStr.Get(rig->Chcr(kDmaVif1)), 0u);
}

// The payload is a GIF tag followed by one address-and-data quadword, which asks for 0x77 to be
// written to register 0x62.
TEST(Vif, DirectSendsPath2AcrossSplitQuadwords) {
    auto rig = GfxRig::Make();
    uint64_t tag = GifTagLo(1, true, kGifPacked, 1);
    // DIRECT 2 starts one word into a quadword, so both its quadwords are split.
    rig->Vif1Fifo({VifCode(kVifDirect, 0, 2), static_cast<uint32_t>(tag),
                   static_cast<uint32_t>(tag >> 32), kDescAd, 0, 0x77, 0, 0x62, 0});
    ASSERT_EQ(rig->sink.writes.size(), 1u);
    EXPECT_EQ(rig->sink.writes[0], (Write{0x62, 0x77}));
}

TEST(Vif, Vif1OnlyCodesAreInvalidOnVif0) {
    auto rig = GfxRig::Make();
    zotest::ConsoleCapture capture;
    uint32_t q[4] = {VifCode(kVifDirect, 0, 1), 0, 0, 0};
    // The word after the code is never checked; the test looks at the error bit, the stall and the
    // report that the code itself causes.
    rig->vif0.FeedQwords(q, 1);
    EXPECT_EQ(kVifStatEr1.Get(rig->vif0.IoRead32(kVif0RegBase + kVifStat)), 1u);
    EXPECT_TRUE(rig->vif0.Stalled());
    EXPECT_NE(capture.text().find("hw vif0: engine misuse"), std::string::npos);
}

} // namespace
