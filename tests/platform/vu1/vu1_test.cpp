/*
 * Runs VU1 programs that are registered as C++ callbacks at micro addresses. VIF1 codes load data
 * and micro memory and start a program by address; the callback sees the buffer address and micro
 * memory through its context, and can kick a GIF packet or set where the next continue goes.
 * Registration has to come before the start code, since a start at an address without a program is
 * only reported.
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

// A VU1 chain as the renderer sends it: double-buffer set-up, an UNPACK of a
// GIF packet relative to TOPS, then a program start that kicks it.
TEST(Vu1, RegisteredProgramKicksAGifPacketToTheSink) {
    auto rig = GfxRig::Make();
    std::vector<uint32_t> tops;
    rig->vu1.RegisterProgram(0x10, [&](Vu1::Context &ctx) {
        tops.push_back(ctx.top);
        EXPECT_EQ(ctx.itop, 7u);
        ctx.Kick(ctx.top);
    });
    // One loop of two registers with PRIM 3 carried in the tag. The descriptor 0x51 is read from
    // its low digit, so register 1 is written first and register 5 second, which fixes the order
    // of the expected writes.
    constexpr uint64_t tag = GifTagLo(1, true, kGifPacked, 2, true, 3);
    struct alignas(16) {
        uint32_t t0[4], t1[4], gif[12], t2[4];
    } static chain = {
        {DmaTag(kTagCnt, 0), 0, VifCode(kVifBaseCmd, 0, 0x100), VifCode(kVifOffset, 0, 0x80)},
        {DmaTag(kTagCnt, 3), 0, VifCode(kVifItopCmd, 0, 7), VifCode(kVifUnpack | 0xC, 3, 0x8000)},
        {static_cast<uint32_t>(tag), static_cast<uint32_t>(tag >> 32), 0x51, 0, 0x10, 0x20, 0x30,
         0x40, 0x100, 0x200, 0x5, 0},
        {DmaTag(kTagEnd, 0), 0, VifCode(kVifMscal, 0, 0x10), VifCode(kVifNop)},
    };
    // The first tag sets BASE 0x100 and OFFSET 0x80, so TOPS starts at 0x100 and the three
    // quadwords go there. The start hands that address to the program as its top.
    rig->StartChain(kDmaVif1, &chain, 0x145);
    std::vector<Write> expect = {{0x00, 3},
                                 {0x01, 0x40302010ull | 0x3F800000ull << 32},
                                 {0x05, 0x100 | 0x200ull << 16 | 0x5ull << 32}};
    EXPECT_EQ(rig->sink.writes, expect);
    EXPECT_EQ(tops, (std::vector<uint32_t>{0x100}));
    // The start flipped the double buffer: the next UNPACK goes to BASE + OFFSET.
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifTops), 0x180u);
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifTop), 0x100u);
    EXPECT_EQ(kVifStatDbf.Get(rig->vif1.IoRead32(kVif1RegBase + kVifStat)), 1u);
    rig->StartChain(kDmaVif1, &chain, 0x145);
    EXPECT_EQ(tops, (std::vector<uint32_t>{0x100, 0x100})) << "OFFSET resets the flip";
}

// Micro addresses count 8-byte instructions, so MPG with a count of 2 takes four words and stores
// them at byte 0x300 * 8. The first program's SetContinue is what sends MSCNT to 0x302.
TEST(Vu1, MpgStoresMicroCodeAndMscntContinuesWhereTheProgramSaid) {
    auto rig = GfxRig::Make();
    std::vector<uint32_t> ran;
    rig->vu1.RegisterProgram(0x300, [&](Vu1::Context &ctx) {
        ran.push_back(ctx.address);
        ctx.SetContinue(0x302);
    });
    // Outlives the callback that captures it by reference.
    uint32_t seen = 0; // a program reads what MPG uploaded
    rig->vu1.RegisterProgram(0x302, [&](Vu1::Context &ctx) {
        ran.push_back(ctx.address);
        std::memcpy(&seen, ctx.micro + 0x300 * 8 + 4, 4);
    });
    rig->Vif1Fifo({VifCode(kVifMpg, 2, 0x300), 0x11111111, 0x22222222, 0x33333333, 0x44444444,
                   VifCode(kVifMscal, 0, 0x300), VifCode(kVifMscnt), VifCode(kVifFlushe)});
    EXPECT_EQ(ran, (std::vector<uint32_t>{0x300, 0x302}));
    EXPECT_EQ(seen, 0x22222222u);
    rig->vu1.UnregisterProgram(0x302);
    // The code is still accepted, but the list keeps its two entries because nothing is registered
    // there any more.
    rig->Vif1Fifo({VifCode(kVifMscal, 0, 0x302)});
    EXPECT_EQ(ran.size(), 2u);
    const auto *micro = reinterpret_cast<const uint32_t *>(rig->vu1.MicroMemory() + 0x300 * 8);
    EXPECT_EQ(micro[0], 0x11111111u);
    EXPECT_EQ(micro[3], 0x44444444u);

    // Taken after the start at 0x302, so only the one at 0x123 is counted.
    uint32_t before = LogCount(LogKind::kNotModelled);
    zotest::ConsoleCapture capture;
    rig->Vif1Fifo({VifCode(kVifMscal, 0, 0x123)});
    EXPECT_EQ(LogCount(LogKind::kNotModelled), before + 1);
    EXPECT_NE(capture.text().find("hw vu1: not modelled: no program registered at 0x123"),
              std::string::npos);
}

} // namespace
