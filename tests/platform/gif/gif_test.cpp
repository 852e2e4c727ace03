#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>

#include "../gfx_rig.h"
#include "platform/gs/gs.h"

namespace {

using zotest::GfxRig;
using zotest::GifTagLo;
using Write = zotest::RecordingSink::Write;
using namespace hw;

struct Packet {
    std::vector<uint32_t> words;
    void Tag(uint64_t lo, uint64_t regs) { Q(lo, lo >> 32, regs, regs >> 32); }
    void Q(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
        words.insert(words.end(), {static_cast<uint32_t>(a), static_cast<uint32_t>(b),
                                   static_cast<uint32_t>(c), static_cast<uint32_t>(d)});
    }
    uint32_t qwords() const { return static_cast<uint32_t>(words.size() / 4); }
};

uint32_t F(float f) {
    return std::bit_cast<uint32_t>(f);
}

TEST(Gif, PackedConversionsAndTheQRule) {
    auto rig = GfxRig::Make();
    Packet p;
    // PRE with PRIM 6; regs: RGBAQ, ST, RGBAQ, XYZF2, XYZ2, UV, FOG, A+D, NOP
    p.Tag(GifTagLo(1, false, kGifPacked, 9, true, 6), 0xFEA354121ull);
    p.Q(0x11, 0x22, 0x33, 0x44);                     // RGBAQ before any ST: Q = 1.0
    p.Q(F(0.5f), F(0.25f), F(2.0f), 0);              // ST, Q = 2
    p.Q(0x1FF, 0x02, 0x03, 0x04);                    // RGBAQ with Q = 2; only 8 bits of each
    p.Q(0x12345, 0x6789, 0xABCDEF0, 0x8000 | 0x7F0); // XYZF2 with ADC -> XYZF3
    p.Q(0x100, 0x200, 0xDEADBEEF, 0);                // XYZ2
    p.Q(0x7FFF, 0x4001, 0, 0);                       // UV: 14 bits each
    p.Q(0, 0, 0, 0xAB0);                             // FOG
    p.Q(0x89ABCDEF, 0x01234567, 0x4C, 0);            // A+D to register 0x4C
    p.Q(1, 2, 3, 4);                                 // NOP
    // A second tag (EOP): Q starts at 1.0 again.
    p.Tag(GifTagLo(1, true, kGifPacked, 1), 0x1);
    p.Q(1, 2, 3, 4);
    rig->gif.Path2(p.words.data(), p.qwords());
    std::vector<Write> expect = {
        {gsreg::kPrim, 6},
        {gsreg::kRgbaq, 0x44332211ull | uint64_t{F(1.0f)} << 32},
        {gsreg::kSt, F(0.5f) | uint64_t{F(0.25f)} << 32},
        {gsreg::kRgbaq, 0x040302FFull | uint64_t{F(2.0f)} << 32},
        {gsreg::kXyzf3, 0x2345 | 0x6789ull << 16 | 0xABCDEFull << 32 | 0x7Full << 56},
        {gsreg::kXyz2, 0x100 | 0x200ull << 16 | 0xDEADBEEFull << 32},
        {gsreg::kUv, 0x3FFF | 0x0001ull << 16},
        {gsreg::kFog, 0xABull << 56},
        {0x4C, 0x0123456789ABCDEFull},
        {gsreg::kRgbaq, 0x04030201ull | uint64_t{F(1.0f)} << 32},
    };
    EXPECT_EQ(rig->sink.writes, expect);
    EXPECT_FALSE(rig->gif.PathBusy(Gif::kPath2));
}

TEST(Gif, ReglistSendsRawWordsAndPadsAnOddCount) {
    auto rig = GfxRig::Make();
    Packet p;
    // NLOOP 1 of PRIM, RGBAQ, XYZ2: three 64-bit words, then the next tag.
    p.Tag(GifTagLo(1, false, kGifReglist, 3, true, 3), 0x510);
    p.Q(0x7, 0, 0xAABBCCDD, 0x3F800000);
    p.Q(0x00100010, 0x5, 0xFFFFFFFF, 0xFFFFFFFF);        // the upper half is padding
    p.Tag(GifTagLo(0, true, kGifPacked, 1, true, 5), 0); // NLOOP 0: its PRIM is ignored
    rig->gif.Path2(p.words.data(), p.qwords());
    std::vector<Write> expect = {
        {gsreg::kPrim, 7}, {gsreg::kRgbaq, 0x3F800000AABBCCDDull}, {gsreg::kXyz2, 0x500100010ull}};
    EXPECT_EQ(rig->sink.writes, expect) << "PRE is ignored outside PACKED";
}

TEST(Gif, ImageHandsOverTheDataAndSplitsAcrossTransfers) {
    auto rig = GfxRig::Make();
    Packet p;
    p.Tag(GifTagLo(3, true, kGifImage, 0), 0);
    for (uint32_t i = 0; i < 3; i++)
        p.Q(2 * i, 0, 2 * i + 1, 0);
    rig->gif.Path3(p.words.data(), 2); // the tag and one quadword
    EXPECT_TRUE(rig->gif.PathBusy(Gif::kPath3));
    rig->gif.Path3(p.words.data() + 8, 2);
    EXPECT_EQ(rig->sink.image, (std::vector<uint64_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(rig->gif.PathBusy(Gif::kPath3));
    EXPECT_TRUE(rig->sink.writes.empty());
}

TEST(Gif, Path3MaskHoldsTheChannelAtAPacketBoundary) {
    auto rig = GfxRig::Make();
    alignas(16) static uint32_t packets[16];
    Packet p;
    p.Tag(GifTagLo(1, true, kGifPacked, 1), kDescAd);
    p.Q(1, 0, 0x62, 0);
    p.Tag(GifTagLo(1, true, kGifPacked, 1), kDescAd);
    p.Q(2, 0, 0x62, 0);
    std::memcpy(packets, p.words.data(), sizeof packets);
    rig->Vif1Fifo({zotest::VifCode(kVifMskpath3, 0, 0x8000)});
    EXPECT_EQ(kGifStatM3p.Get(rig->gif.IoRead32(kGifRegBase + kGifStat)), 1u);
    rig->StartNormal(kDmaGif, packets, 4, 0x101);
    EXPECT_TRUE(rig->sink.writes.empty());
    EXPECT_EQ(kChcrStr.Get(rig->Chcr(kDmaGif)), 1u);
    rig->Vif1Fifo({zotest::VifCode(kVifMskpath3, 0, 0)});
    EXPECT_EQ(rig->sink.writes.size(), 2u);
    EXPECT_EQ(kChcrStr.Get(rig->Chcr(kDmaGif)), 0u);
}

TEST(Gif, FifoWritesArePath3) {
    auto rig = GfxRig::Make();
    Packet p;
    p.Tag(GifTagLo(1, true, kGifPacked, 1), kDescAd);
    p.Q(5, 0, 0x61, 0);
    for (uint32_t i = 0; i < p.qwords(); i++)
        rig->gif.IoWrite128(kGifFifoBase, &p.words[4 * i]);
    ASSERT_EQ(rig->sink.writes.size(), 1u);
    EXPECT_EQ(rig->sink.writes[0], (Write{0x61, 5}));
    EXPECT_EQ(rig->gif.IoRead32(kGifRegBase + kGifTag0), p.words[0]);
}

// Path 1 reads one packet from data memory, wrapping at its end, and leaves
// what follows the packet's last tag unread.
TEST(Gif, KickReadsOnePacketAcrossTheWrapOfDataMemory) {
    auto rig = GfxRig::Make();
    constexpr uint32_t kQwords = 8;
    alignas(16) uint32_t mem[4 * kQwords] = {};
    Packet p;
    p.Tag(GifTagLo(1, false, kGifPacked, 1), kDescAd); // qword 5
    p.Q(7, 0, 0x61, 0);                                // 6
    p.Tag(GifTagLo(2, true, kGifImage, 0), 0);         // 7
    p.Q(10, 11, 12, 13);                               // 0: across the wrap
    p.Q(14, 15, 16, 17);                               // 1
    p.Tag(GifTagLo(1, true, kGifPacked, 1), kDescAd);  // 2: a later packet
    p.Q(9, 0, 0x62, 0);                                // 3
    for (uint32_t i = 0; i < p.qwords(); i++)
        std::memcpy(mem + 4 * ((5 + i) % kQwords), &p.words[4 * i], 16);
    rig->gif.Kick(reinterpret_cast<const uint8_t *>(mem), kQwords, 5);
    EXPECT_EQ(rig->sink.writes, (std::vector<Write>{{0x61, 7}}));
    EXPECT_EQ(rig->sink.image, (std::vector<uint64_t>{0xB0000000Aull, 0xD0000000Cull,
                                                      0xF0000000Eull, 0x1100000010ull}));
    EXPECT_FALSE(rig->gif.PathBusy(Gif::kPath1));
    // A packet that never ends is given up, the path left idle.
    std::memset(mem, 0, sizeof mem);
    rig->sink.writes.clear();
    mem[0] = static_cast<uint32_t>(GifTagLo(0, false, kGifPacked, 1));
    rig->gif.Kick(reinterpret_cast<const uint8_t *>(mem), 1, 0);
    EXPECT_FALSE(rig->gif.PathBusy(Gif::kPath1));
    EXPECT_TRUE(rig->sink.writes.empty());
}

// A sink that passes everything on to a synthesiser: the GIF then reaches
// it through the sink's calls, not its own entries.
struct Forward final : GsSink {
    Gs *to = nullptr;
    void WriteRegister(uint32_t reg, uint64_t value) override { to->WriteRegister(reg, value); }
    void WriteImage(const uint64_t *data, uint32_t count) override { to->WriteImage(data, count); }
    uint32_t ReadImage(uint64_t *data, uint32_t count) override {
        return to->ReadImage(data, count);
    }
};

// Every primitive drawn, as text (the floats' bits in hex).
struct Drawn final : GsRasterBackend {
    std::vector<std::string> prims;
    void Draw(const GsPrimitive &p) override {
        char line[512];
        int n = std::snprintf(line, sizeof line, "type %d count %u:", int(p.type), p.count);
        for (uint32_t i = 0; i < p.count; i++) {
            const GsVertex &v = p.v[i];
            n += std::snprintf(line + n, sizeof line - n,
                               " (%d %d %u %02x%02x%02x%02x %02x %a %a %a %d %d)", v.x, v.y, v.z,
                               v.r, v.g, v.b, v.a, v.f, v.s, v.t, v.q, v.u, v.v);
        }
        const GsDrawEnv &e = p.env;
        std::snprintf(line + n, sizeof line - n, " env %llx %llx %llx %llx %llx",
                      (unsigned long long)e.prim, (unsigned long long)e.frame,
                      (unsigned long long)e.tex0, (unsigned long long)e.scissor,
                      (unsigned long long)e.alpha);
        prims.push_back(line);
    }
};

// The GIF feeding a synthesiser directly gives it what the same packets
// give it through a sink: the same primitives, the same registers.
TEST(Gif, ASynthesiserAsTheSinkSeesWhatASinkPassesOn) {
    struct Case {
        const char *what;
        Packet packet;
        size_t prims;
    };
    std::vector<Case> cases;
    { // a strip of ST, RGBAQ, XYZ2 with a vertex that does not draw (ADC)
        Packet p;
        p.Tag(GifTagLo(6, true, kGifPacked, 3, true, 4 | 1 << 3 | 1 << 4), 0x512);
        for (uint32_t i = 0; i < 6; i++) {
            p.Q(F(0.25f * i), F(1.0f - 0.1f * i), F(1.0f + i), 0);
            p.Q(0x10 + i, 0x80, 0xFF - i, 0x40 + i);
            p.Q(0x8000 + 0x40 * i, 0x8000 + 0x90 * (i & 1), 0x1000 + i, i == 3 ? 0x8000 : 0);
        }
        cases.push_back({"strip", p, 3});
    }
    { // an ST for Q, then a strip of UV, RGBAQ, XYZ2 with a vertex that does
      // not draw (ADC)
        Packet p;
        p.Tag(GifTagLo(1, false, kGifPacked, 1), gsreg::kSt);
        p.Q(F(0.5f), F(0.75f), F(2.5f), 0);
        p.Tag(GifTagLo(6, true, kGifPacked, 3, true, 4 | 1 << 4), 0x513);
        for (uint32_t i = 0; i < 6; i++) {
            p.Q(0x4000 + 0x120 * i, 0x10 * i + (i & 1 ? 0xC000 : 0), 0, 0);
            p.Q(0x20 + i, 0x70, 0xF0 - i, 0x30 + i);
            p.Q(0x8000 + 0x50 * i, 0x8000 + 0x70 * (i & 1), 0x2000 + i, i == 2 ? 0x8000 : 0);
        }
        cases.push_back({"uv strip", p, 3});
    }
    { // a strip of UV, RGBAQ, XYZ2 in one packet of one tag, past a vertex
      // that does not draw (ADC)
        Packet p;
        p.Tag(GifTagLo(5, true, kGifPacked, 3, true, 4 | 1 << 4 | 1 << 6), 0x513);
        for (uint32_t i = 0; i < 5; i++) {
            p.Q(0x3000 + 0x90 * i, 0x20 * i + (i & 1 ? 0xC000 : 0), 0, 0);
            p.Q(0x80 - i, 0x20 + i, 0x40, 0x7F);
            p.Q(0x8000 + 0x60 * i, 0x8000 + 0x50 * (i & 1), 0x4000 + i, i == 1 ? 0x8000 : 0);
        }
        cases.push_back({"uv strip alone", p, 3});
    }
    { // an offset, a fog value and a UV, then a fan of ST, RGBAQ, XYZ2 whose
      // last vertex does not draw (ADC), and vertices of the reserved
      // primitive type (none drawn)
        Packet p;
        p.Tag(GifTagLo(3, false, kGifPacked, 1), kDescAd);
        p.Q(0x7F00, 0x7E80, gsreg::kXyoffset_1, 0);
        p.Q(0, 0x9A000000, gsreg::kFog, 0);
        p.Q(0x01230456, 0, gsreg::kUv, 0);
        p.Tag(GifTagLo(5, false, kGifPacked, 3, true, 5 | 1 << 3), 0x512);
        for (uint32_t i = 0; i < 5; i++) {
            p.Q(F(0.125f * i), F(0.5f), F(2.0f - 0.25f * i), 0);
            p.Q(0x30 + i, 0x60, 0x90 - i, 0x11 * i);
            p.Q(0x8000 + 0x33 * i, 0x8000 + 0x21 * (i % 3), 0x3000 + i, i == 4 ? 0x8000 : 0);
        }
        p.Tag(GifTagLo(3, true, kGifPacked, 3, true, 7), 0x512);
        for (uint32_t i = 0; i < 3; i++) {
            p.Q(F(0.5f), F(0.25f), F(1.0f), 0);
            p.Q(0x40, 0x50, 0x60, 0x70);
            p.Q(0x8000 + 0x10 * i, 0x8000, 0x10, 0);
        }
        cases.push_back({"fan ending on ADC", p, 2});
    }
    { // a fan of UV, FOG, XYZF2 (one XYZF3 by ADC), then A+D vertices and
      // registers between them, a NOP and a raw TEX0
        Packet p;
        p.Tag(GifTagLo(5, false, kGifPacked, 3, true, 5 | 1 << 4 | 1 << 5), 0x4A3);
        for (uint32_t i = 0; i < 5; i++) {
            p.Q(0x100 * i, 0x3FFF - i, 0, 0);
            p.Q(0, 0, 0, (0x20 + i) << 4);
            p.Q(0x8100 + 0x10 * i, 0x8200 + 0x30 * (i % 3), (0x12345 + i) << 4,
                ((0x70 + i) << 4) | (i == 2 ? 0x8000 : 0));
        }
        p.Tag(GifTagLo(6, true, kGifPacked, 1), kDescAd | uint64_t{kDescNop} << 4);
        p.Q(0x3, 0, gsreg::kPrim, 0); // triangles
        p.Q(0x01020304, F(0.5f), gsreg::kRgbaq, 0);
        p.Q(0x80008000, 0x10, gsreg::kXyz2, 0);
        p.Q(0x80108000, 0x11, gsreg::kXyz3, 0);
        p.Q(0x000A000B, 0x5, gsreg::kTex0_1, 0); // a register a primitive carries
        p.Q(0x80108010, 0x12, gsreg::kXyz2, 0);
        cases.push_back({"fan and A+D", p, 3});
    }
    { // REGLIST: PRIM (sprites), RGBAQ, XYZ2 three times
        Packet p;
        p.Tag(GifTagLo(2, true, kGifReglist, 5), 0x55510);
        p.Q(0x6, 0, 0x11223344, F(1.0f));
        p.Q(0x80008000, 0x1, 0x80408040, 0x2);
        p.Q(0x80808000, 0x3, 0x6, 0);
        p.Q(0x55667788, F(1.0f), 0x81008100, 0x4);
        p.Q(0x81408140, 0x5, 0x81808100, 0x6);
        cases.push_back({"reglist", p, 2});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto direct = std::make_unique<Gs>(), passed = std::make_unique<Gs>();
        Drawn directDrawn, passedDrawn;
        direct->Init();
        passed->Init();
        direct->SetBackend(&directDrawn);
        passed->SetBackend(&passedDrawn);
        Forward forward;
        forward.to = passed.get();
        Gif toDirect, toPassed;
        toDirect.Init();
        toPassed.Init();
        toDirect.SetSink(direct.get());
        toPassed.SetSink(&forward);
        // Path 2 takes the packet whole and in two pieces split inside a
        // loop, path 1 the same packet from data memory.
        const uint32_t *words = c.packet.words.data();
        const uint32_t n = c.packet.qwords(), half = n / 2 + 2;
        for (Gif *gif : {&toDirect, &toPassed}) {
            gif->Path2(words, n);
            gif->Path2(words, half);
            gif->Path2(words + 4 * half, n - half);
            gif->Kick(reinterpret_cast<const uint8_t *>(words), n, 0);
        }
        EXPECT_EQ(directDrawn.prims.size(), 3 * c.prims);
        EXPECT_EQ(directDrawn.prims, passedDrawn.prims);
        for (uint32_t reg = 0; reg < gsreg::kCount; reg++)
            EXPECT_EQ(direct->Register(reg), passed->Register(reg)) << "register " << reg;
        direct->SetBackend(nullptr);
        passed->SetBackend(nullptr);
    }
}

} // namespace
