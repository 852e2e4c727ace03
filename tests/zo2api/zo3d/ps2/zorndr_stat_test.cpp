#include <gtest/gtest.h>

#include "fatal_trap.h"
#include "zodlist.h"
#include "zomtl.h"

namespace {

class StatPatch : public ::testing::Test {
  protected:
    void SetUp() override {
        ZoRndrStatPendingUploads = 0;
        ZoRndrStatResetState(&walk_);
        record_ = {};
        ZoRndrStatResetState(&record_.state);
        record_.state.lightVersion = 4;
        record_.lightPacket = &lights_;
    }
    void TearDown() override { ZoRndrStatPendingUploads = 0; }
    // A material packet; with uploads, the palette and texture items call
    // chains (a texture without palette keeps DUMMY at 1).
    void Build(ZoDmaTag *p, bool palette = false, bool texture = false) {
        ZoDlistItem(&p[0], ZODL_MTL_CLIP, ZODL_TAG_CNT, 0);
        ZoDListPS2DummyTag(&p[1]);
        ZoDListPS2DummyTag(&p[2]);
        if (palette)
            ZoDlistItem(&p[1], ZODL_CLUT, ZODL_TAG_CALL, uint32_t(uintptr_t(&chain_)));
        if (texture)
            ZoDlistItem(&p[2], ZODL_TXTRLOAD, ZODL_TAG_CALL, uint32_t(uintptr_t(&chain_)));
        ZoDlistItem(&p[3], ZODL_MTL, ZODL_TAG_CALL, 0);
        ZoDlistItem(&p[4], ZODL_MTL_MICROCODE, ZODL_TAG_CNT, 0);
        ZoDlistItem(&p[5], ZODL_LIGHT_STATE, ZODL_TAG_CNT, 0);
    }
    ZoRndrStatState walk_{};
    ZoRndrStatRecord record_{};
    int lights_ = 0;
    int chain_ = 0;
};

// Untextured materials keep their upload items and still get their program
// and light-state items switched at positions 4 and 5.
TEST_F(StatPatch, UntexturedMaterialsPatchProgramAndLightsInPlace) {
    static const uint32_t programA[4] = {}, programB[4] = {};
    ZoMtl a{}, b{};
    a.stream.program = programA;
    b.stream.program = programA;
    alignas(16) ZoDmaTag pa[8], pb[8];
    Build(pa);
    Build(pb);
    ZoRndrStatPatchMtlPacket(&walk_, &a, pa, &record_, nullptr);
    EXPECT_EQ(pa[1].id, ZODL_TAG_CNT);
    EXPECT_EQ(pa[2].mark, ZODL_DUMMY);
    EXPECT_EQ(pa[4].id, ZODL_TAG_CALL);
    EXPECT_EQ(pa[5].id, ZODL_TAG_CALL);
    EXPECT_EQ(pa[5].addr, uint32_t(uintptr_t(&lights_)));
    ZoRndrStatPatchMtlPacket(&walk_, &b, pb, &record_, nullptr); // same program, same lights
    EXPECT_EQ(pb[4].id, ZODL_TAG_CNT);
    EXPECT_EQ(pb[5].id, ZODL_TAG_CNT);
    b.stream.program = programB;
    b.attr = ZoMtlSet(b.attr, ZOMTL_A_LIGHTING, 2); // effect lighting without its type
    Build(pb);
    ZoRndrStatPatchMtlPacket(&walk_, &b, pb, &record_, nullptr);
    EXPECT_EQ(pb[4].id, ZODL_TAG_CALL);
    EXPECT_EQ(pb[5].id, ZODL_TAG_CNT);
}

TEST_F(StatPatch, ASharedTextureSkipsTheSecondUploadAndAChangeFlushesFirst) {
    ZoMtl a{}, b{};
    a.texture = b.texture = 3;
    alignas(16) ZoDmaTag pa[8], pb[8];
    Build(pa, true, true);
    Build(pb, true, true);
    ZoRndrStatPatchMtlPacket(&walk_, &a, pa, &record_, nullptr);
    EXPECT_EQ(pa[1].id, ZODL_TAG_CALL);
    EXPECT_EQ(pa[1].vif[0], 0u); // nothing written before
    ZoRndrStatPatchMtlPacket(&walk_, &b, pb, &record_, nullptr);
    EXPECT_EQ(pb[1].id, ZODL_TAG_CNT);
    EXPECT_EQ(pb[2].id, ZODL_TAG_CNT);
    b.texture = 4;
    ZoRndrStatPatchMtlPacket(&walk_, &b, pb, &record_, nullptr);
    EXPECT_EQ(pb[2].id, ZODL_TAG_CALL);
    EXPECT_EQ(pb[1].vif[0], 0x13000000u);
    pb[4].mark = ZODL_DUMMY;
    zotest::ConsoleCapture console;
    zotest::FatalTrap trap;
    ZoRndrStatPatchMtlPacket(&walk_, &b, pb, &record_, nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(console.text().find("ucode out of sync."), std::string::npos);
}

// A texture without palette has no chain behind its palette item: that item
// stays an empty CNT (never a call of address 0) and still carries the flush.
TEST_F(StatPatch, ADummyPaletteItemIsNeverMadeACall) {
    ZoMtl a{}, b{};
    a.texture = 3;
    b.texture = 4;
    alignas(16) ZoDmaTag pa[8], pb[8];
    Build(pa, false, true);
    Build(pb, false, true);
    ZoRndrStatPatchMtlPacket(&walk_, &a, pa, &record_, nullptr);
    ZoRndrStatPatchMtlPacket(&walk_, &b, pb, &record_, nullptr);
    for (const ZoDmaTag *p : {pa, pb}) {
        EXPECT_EQ(p[1].id, ZODL_TAG_CNT);
        EXPECT_EQ(p[1].mark, ZODL_DUMMY);
        EXPECT_EQ(p[2].id, ZODL_TAG_CALL);
    }
    EXPECT_EQ(pb[1].vif[0], 0x13000000u);
}

} // namespace
