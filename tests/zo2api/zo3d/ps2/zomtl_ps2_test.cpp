/*
 * Builds a PS2 material, edits its fields, updates it and decodes the GS and VU1 words that the
 * update leaves in its sbdata. The fixture makes a fresh material on plane 3 for each test and
 * releases it afterwards. Its helpers find the register pairs and the VU1 data from lengths held
 * in the packet and the material. Edits to fields or attributes reach the packet only through
 * ZoMtlUpdate or ZoMtlUpdateEx, so a test must update before it reads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "mtl_fixture.h"
#include "ps2dma.h"
#include "ps2video.h"
#include "zomtl.h"
#include "zorndr_vu1.h"

namespace {

using zotest::MtlSystem;
using Pair = std::pair<uint64_t, uint64_t>; // register, value

class MtlPacket : public MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        m = ZoMtlCreateOnPlane(1, 3);
    }
    void TearDown() override {
        ZoMtlRelease(m);
        MtlSystem::TearDown();
    }
    // The eight A+D pairs of the register part.
    std::vector<Pair> Pairs() const {
        std::vector<Pair> v;
        const uint64_t *w = m->sbdata;
        // The first two 64-bit words are the DMA tag with its VIF codes, so the GIF tag starts at
        // w[2] and its low 15 bits are NLOOP. Each pair then holds the value first and the
        // register address second.
        const uint32_t n = uint32_t(w[2] & 0x7FFF);
        for (uint32_t k = 0; k < n; k++)
            v.push_back({w[5 + 2 * k], w[4 + 2 * k]});
        return v;
    }
    uint64_t Reg(uint64_t reg) const {
        // The first match wins, so of the repeated 0x7F no-ops only the first can be read. A
        // missing register is recorded as a failure, and the 0 returned keeps the test running.
        for (const Pair &p : Pairs())
            if (p.first == reg)
                return p.second;
        ADD_FAILURE() << "no register " << reg;
        return 0;
    }
    const uint32_t *VuPart() const {
        // packetLength leaves out the DMA tag, hence the + 1: with 9 quadwords the VU1 data starts
        // at word 40.
        return reinterpret_cast<const uint32_t *>(m->sbdata) + 4 * (m->packetLength + 1);
    }
    void Set(ZoMtlField f, uint32_t v) { m->attr = ZoMtlSet(m->attr, f, v); }
    ZoMtl *m = nullptr;
};

TEST_F(MtlPacket, ThePacketIsARetBlockOfEightPairsAndTheVu1Data) {
    m->colour[0] = 1.0f, m->colour[1] = 0.5f, m->colour[2] = 0.25f;
    m->alpha = 0.75f;
    ZoMtlUpdate(m);
    const uint32_t *tag = reinterpret_cast<const uint32_t *>(m->sbdata);
    EXPECT_EQ(tag[0] >> 28, uint32_t(ZODMA_RET));
    EXPECT_EQ(tag[0] >> 16 & 0xFF, uint32_t(ZODMA_MTL));
    EXPECT_EQ(tag[2], 0x10000000u);     // FLUSHE
    EXPECT_EQ(tag[3], 0x50000000u | 9); // DIRECT of the register part
    // 14 quadwords follow the tag: 9 of the register part (a GIF tag and eight pairs) and 5 of VU1
    // data.
    EXPECT_EQ(tag[0] & 0xFFFF, 14u);    // through the VU1 part
    EXPECT_EQ(m->packetLength, 9);
    const std::vector<uint64_t> regs = {0x1B, 0x42, 0x4E, 0x47, 0x45, 0x7F, 0x7F, 0x7F};
    std::vector<uint64_t> got;
    for (const Pair &p : Pairs())
        got.push_back(p.first);
    EXPECT_EQ(got, regs); // no texture: three no-op pairs keep the size
    const uint32_t *vu = VuPart();
    EXPECT_EQ(vu[0], 0x01000101u);
    EXPECT_EQ(vu[1], 0x6C030013u);
    float colour[4];
    std::memcpy(colour, vu + 2, 16);
    // Colour and alpha are scaled by 128, the GS's value for one: 0.5 gives 64 and 0.75 gives 96.
    EXPECT_EQ(colour[0], 128.0f);
    EXPECT_EQ(colour[1], 64.0f);
    EXPECT_EQ(colour[2], 32.0f);
    EXPECT_EQ(colour[3], 96.0f);
    // The unpack carries three quadwords after two VIF codes: the colour at words 2 to 5, then the
    // parameter block from word 6 to 13. That puts STROW at word 14.
    EXPECT_EQ(m->paramBlock, vu + 6);
    EXPECT_EQ(vu[14], 0x30000000u); // STROW
    EXPECT_EQ(m->stream.program, ZoRndrProgramBlock(4));
    EXPECT_EQ(m->stream.attributes, 0x3Du);
}

TEST_F(MtlPacket, AlphaModesSelectBlendTestAndAntialiasing) {
    const uint8_t blend[13] = {0x44, 0x44, 0x48, 0x42, 0x49, 0x46, 0x89,
                               0x88, 0x0A, 0x54, 0x44, 0x44, 0x58};
    for (uint32_t mode = 0; mode <= 12; mode++) {
        Set(ZOMTL_A_ALPHA, mode);
        ZoMtlUpdate(m);
        const bool on = mode != 0 && mode != 11;
        EXPECT_EQ(Reg(0x42), blend[mode]) << mode;
        EXPECT_EQ(Reg(0x1B) >> 6 & 1, on ? 1u : 0u) << mode;         // ABE
        EXPECT_EQ(Reg(0x1B) >> 7 & 1, mode == 11 ? 1u : 0u) << mode; // AA1
        EXPECT_EQ(Reg(0x47) & 1, on ? 1u : 0u) << mode;              // ATE
    }
    // Context 1 moves the blend setting from ALPHA_1 (0x42) to ALPHA_2 (0x43). The loop left mode
    // 12 set, so the value is still 0x58.
    m->context = 1;
    ZoMtlUpdate(m); // the packet is rewritten, never regrown
    EXPECT_EQ(Reg(0x43), 0x58u);
    EXPECT_EQ(Pairs().size(), 8u);
}

TEST_F(MtlPacket, DepthModesSetMaskTestAndTheWriteFlag) {
    uint64_t zbuf = 0;
    ZoVideoGetDrawZbufReg(&zbuf);
    struct Case {
        uint32_t mode;
        uint64_t zmsk, ztst;
        int flag;
    } cases[] = {{0, 0, 2, -1}, {1, 1, 2, 0}, {2, 0, 1, -1}, {3, 1, 1, 0}};
    for (const Case &c : cases) {
        Set(ZOMTL_A_DEPTH, c.mode);
        ZoMtlUpdate(m);
        // The mask keeps the buffer address and pixel format of the video setup; the material adds
        // only ZMSK, at bit 32. The write flag is -1 while depth is written and 0 when masked.
        EXPECT_EQ(Reg(0x4E), (zbuf & 0x0F0001FF) | c.zmsk << 32) << c.mode;
        EXPECT_EQ(Reg(0x47) >> 16 & 1, 1u) << c.mode; // ZTE
        EXPECT_EQ(Reg(0x47) >> 17 & 3, c.ztst) << c.mode;
        EXPECT_EQ(ZoMtlGetDepthWriteFlag(m), c.flag) << c.mode;
    }
}

TEST_F(MtlPacket, ATextureWritesItsSamplingRegisters) {
    // At four bytes a pixel the levels need 16384 + 4096 + 1024 bytes, which fit in the 32768
    // allocated.
    std::vector<uint8_t> px(64 * 64 * 4 * 2, 1);
    ZoTexDesc d = Desc(3, 64, 64, 3, px);
    m->texture = ZoTexCreateEmpty(&d);
    Set(ZOMTL_A_FILTER, 2);
    Set(ZOMTL_A_WRAPU, 1);
    m->lodBias = -90;
    m->lodShift = 1;
    ZoMtlUpdate(m);
    const uint64_t tex1 = Reg(0x14);
    EXPECT_EQ(tex1 >> 2 & 7, 2u); // MXL: three levels
    EXPECT_EQ(tex1 >> 5 & 1, 1u);
    EXPECT_EQ(tex1 >> 6 & 7, 5u); // trilinear minification
    EXPECT_EQ(tex1 >> 19 & 3, 1u);
    // K is a 12-bit two's complement field, so -90 is stored as 4096 - 90 = 0xFA6.
    EXPECT_EQ(tex1 >> 32 & 0xFFF, uint64_t(-90) & 0xFFF);
    EXPECT_EQ(Reg(0x08), 1u);
    EXPECT_EQ(Reg(0x1B) >> 4 & 1, 1u); // TME
}

TEST_F(MtlPacket, KeptParametersSurviveAnUpdate) {
    ZoMtlUpdate(m);
    // The four row words follow the STROW code at word 14. The pointer stays good across the
    // updates because the packet is rewritten in place.
    uint32_t *rows = const_cast<uint32_t *>(VuPart()) + 15;
    rows[0] = 102, rows[1] = 0xC00;
    m->paramBlock[0] = 7;
    ZoMtlUpdateEx(m, 2);
    EXPECT_EQ(rows[0], 102u);
    EXPECT_EQ(rows[1], 0xC00u);
    EXPECT_EQ(m->paramBlock[0], 7u);
    ZoMtlUpdate(m);
    EXPECT_EQ(rows[0], 0u);
    EXPECT_EQ(m->paramBlock[0], 0u);
}

TEST_F(MtlPacket, EffectTypesChooseProgramsAndSortLevels) {
    std::vector<uint8_t> px(8 * 8 * 4, 1);
    ZoTexDesc d = Desc(3, 8, 8, 1, px);
    m->texture = ZoTexCreateEmpty(&d);
    ZoMtl *head = ZoMtlCreateOnPlane(1, 3);
    // With sort level 0 and no texture this material must stay ahead of m, which has the same
    // level but a texture.
    head->sortLevel = 0;
    head->texture = 0;
    ZoMtlUpdate(head);
    m->effectType = 140;
    ZoMtlUpdate(m);
    EXPECT_EQ(m->sortLevel, 0);
    EXPECT_EQ(m->stream.program, ZoRndrProgramBlock(19));
    EXPECT_EQ(ZoMtlGetPlaneHead(3), head); // key 0 before key = texture id
    EXPECT_EQ(head->next, m);
    m->sortLevel = 9;
    // Flag 4 keeps the sort level set by hand.
    ZoMtlUpdateEx(m, 4);
    EXPECT_EQ(m->sortLevel, 9);
    // Lighting mode 3 leaves the attributes as they were.
    m->effectType = 0;
    // Mode 1 first moves the attributes off 0x3D, so that finding 0x3E again after mode 3 shows
    // they were kept.
    Set(ZOMTL_A_LIGHTING, 1);
    ZoMtlUpdate(m);
    EXPECT_EQ(m->stream.attributes, 0x3Eu);
    Set(ZOMTL_A_LIGHTING, 3);
    ZoMtlUpdate(m);
    EXPECT_EQ(m->stream.attributes, 0x3Eu);
    EXPECT_EQ(m->stream.program, ZoRndrProgramBlock(24));
    EXPECT_EQ(m->paramBlock[0], 0u); // textured
    // Overrides come last.
    m->attr2 = ZoMtlSet(m->attr2, ZOMTL_B_OVR9, 1);
    ZoMtlUpdate(m);
    EXPECT_EQ(m->stream.program, ZoRndrProgramBlock(25));
    // The override adds bit 0x100 to the kept 0x3E and replaces program 24 with 25.
    EXPECT_EQ(m->stream.attributes, 0x13Eu);
    ZoMtlRelease(head);
}

} // namespace
