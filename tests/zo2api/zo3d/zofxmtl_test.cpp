/*
 * Checks the effect-material code: the random offset records, the draw callback that puts them
 * into a stream as DMA blocks, and the parameter setter. FxOffsets supplies offset buffers and
 * fills in materials, and FxDraw adds a stream whose tail starts at a local buffer, so a test can
 * read back the words written there. FxParams works on materials from the material system instead.
 * The effect state is module-wide, so FxDraw and FxParams reset it in TearDown before the base
 * class goes down.
 */
#include "zofxmtl.h"

#include <gtest/gtest.h>

#include <cstring>

#include "camera_fixture.h"
#include "mtl_fixture.h"
#include "ps2dma.h"
#include "zo2api/zo3d/zofxmtl_local.h"
#include "zocamera.h"
#include "zomtl.h"

namespace {

class FxOffsets : public zotest::CameraTest {
  protected:
    // Words 0 and 3 of the parameters hold frequency and amplitude as raw float bits, so they are
    // copied unconverted.
    static void Set(ZoMtl *m, float frequency, float amplitude) {
        std::memcpy(&m->p[0], &frequency, 4);
        std::memcpy(&m->p[3], &amplitude, 4);
    }
    alignas(16) float a_[32][4]{}, b_[32][4]{};
};

TEST_F(FxOffsets, TheSameTimeGivesTheSameOffsetsAndOnlyTimeMovesThem) {
    ZoMtl m{};
    Set(&m, 3.0f, 2.0f);
    MakeCurrent();
    // One call fills 32 records of four floats and returns the position behind the last, here
    // a_[32].
    EXPECT_EQ(ZoFxMtlRandomOffsets(&m, a_[0], 0.1f, 1.5f), a_[32]);
    ZoFxMtlRandomOffsets(&m, b_[0], 0.1f, 1.5f);
    EXPECT_EQ(std::memcmp(a_, b_, sizeof a_), 0);
    bool moved = false, sized = true;
    ZoFxMtlRandomOffsets(&m, b_[0], 0.1f, 2.5f);
    for (int i = 0; i < 32; i++) {
        moved |= a_[i][3] != b_[i][3];
        // The bound is the amplitude times the 0.1 argument, 2.0 * 0.1 = 0.2, with a little room
        // for rounding.
        sized &= a_[i][2] == 1.0f && std::abs(a_[i][3]) <= 0.2f + 1e-6f;
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(sized);
}

TEST_F(FxOffsets, NoAmplitudeGivesCentredRecords) {
    ZoMtl m{};
    Set(&m, 3.0f, 0.0f);
    MakeCurrent();
    ZoFxMtlRandomOffsets(&m, a_[0], 0.1f, 1.5f);
    for (const auto &r : a_) {
        EXPECT_EQ(r[0], 0.0f);
        EXPECT_EQ(r[1], 0.0f);
        EXPECT_EQ(r[2], 1.0f);
        EXPECT_EQ(r[3], 0.0f);
    }
}

// The draw callback writing into a plain stream buffer; the effect state is
// put back afterwards.
class FxDraw : public FxOffsets {
  protected:
    void SetUp() override {
        FxOffsets::SetUp();
        MakeCurrent();
        stream_.tail = buffer_;
    }
    void TearDown() override {
        ZoFxMtlModuleReset();
        FxOffsets::TearDown();
    }
    const ZoDmaTag *Tag(const uint32_t *at) const { return reinterpret_cast<const ZoDmaTag *>(at); }
    // Room for 20 full blocks of 34 quadwords; the longest test writes 18.
    alignas(16) uint32_t buffer_[34 * 4 * 20]{};
    ZoRndrStream stream_{};
};

TEST_F(FxDraw, EqualPairsShareOneBlockThroughARef) {
    ZoMtl a{}, b{};
    Set(&a, 2.0f, 0.5f);
    Set(&b, 2.0f, 0.5f);
    a.effectType = b.effectType = 133;
    ZoFxMtlFrameBegin();
    ZoFxMtlDraw(&a, &stream_, 1);
    ZoFxMtlDraw(&a, &stream_, 3);
    EXPECT_EQ(stream_.tail, buffer_); // only phase 2 writes
    ZoFxMtlDraw(&a, &stream_, 2);
    ZoFxMtlDraw(&b, &stream_, 2);
    // A full block is a tag, a quadword ending in two VIF words, and 32 offset records: 34
    // quadwords, 33 of them behind the tag. The second draw with an equal pair adds one REF
    // quadword that points at the records from word 8 on, so the tail ends at quadword 35.
    const ZoDmaTag *cnt = Tag(buffer_), *ref = Tag(buffer_ + 34 * 4);
    EXPECT_EQ(cnt->id >> 4 & 7, ZODMA_CNT);
    EXPECT_EQ(cnt->qwc, 33);
    EXPECT_EQ(buffer_[6], 0x10000000u);
    EXPECT_EQ(buffer_[7], 0x6C2001B2u);
    EXPECT_EQ(ref->id >> 4 & 7, ZODMA_REF);
    EXPECT_EQ(ref->qwc, 32);
    EXPECT_EQ(ref->addr, uint32_t(uintptr_t(buffer_ + 8)));
    EXPECT_EQ(ref->vif[0], 0x10000000u);
    EXPECT_EQ(ref->vif[1], 0x6C2001B2u);
    EXPECT_EQ(stream_.tail, buffer_ + 35 * 4);
}

TEST_F(FxDraw, WithoutTheCacheOrBeyondSixteenPairsEveryDrawWritesItsBlock) {
    ZoMtl m{};
    Set(&m, 2.0f, 0.5f);
    ZoFxMtlDraw(&m, &stream_, 2); // before the first frame begin
    ZoFxMtlDraw(&m, &stream_, 2);
    EXPECT_EQ(stream_.tail, buffer_ + 2 * 34 * 4);
    ZoFxMtlFrameBegin();
    stream_.tail = buffer_;
    // Sixteen distinct frequencies fill the cache. The seventeenth pair finds no place, so drawing
    // it twice writes two full blocks and no REF.
    for (int k = 0; k < 16; k++) {
        Set(&m, float(k), 0.5f);
        ZoFxMtlDraw(&m, &stream_, 2);
    }
    Set(&m, 99.0f, 0.5f);
    const uint32_t *seventeenth = stream_.tail;
    ZoFxMtlDraw(&m, &stream_, 2);
    ZoFxMtlDraw(&m, &stream_, 2);
    EXPECT_EQ(Tag(seventeenth)->id >> 4 & 7, ZODMA_CNT);
    EXPECT_EQ(stream_.tail, seventeenth + 2 * 34 * 4);
    EXPECT_EQ(ZoFxMtlData.cacheCount, 16);
}

class FxParams : public zotest::MtlSystem {
  protected:
    void TearDown() override {
        ZoFxMtlModuleReset();
        MtlSystem::TearDown();
    }
    static float P(const ZoMtl *m, int k) {
        float f;
        std::memcpy(&f, &m->p[k], 4);
        return f;
    }
    static float Vu(const ZoMtl *m, int k) {
        float f;
        std::memcpy(&f, &m->paramBlock[k], 4);
        return f;
    }
};

TEST_F(FxParams, TheKeepValueLeavesWordsAndParameterTwoIsRecomputed) {
    ZoMtl *haze = ZoMtlCreateOnPlane(1, 3), *water = ZoMtlCreateOnPlane(1, 4);
    ZoMtl *plain = ZoMtlCreateOnPlane(1, 4);
    haze->effectType = 133;
    water->effectType = 142;
    for (ZoMtl *m : {haze, water, plain}) {
        const float p[4] = {1.0f, 96.0f, 3.0f, 2.0f};
        std::memcpy(m->p, p, sizeof p);
        ZoMtlUpdate(m);
    }
    ZoFxMtlSetParams(ZOFXMTL_KEEP, ZOFXMTL_KEEP, ZOFXMTL_KEEP, 0.5f);
    EXPECT_EQ(P(haze, 0), 1.0f);
    EXPECT_EQ(P(haze, 1), 96.0f);
    EXPECT_EQ(P(haze, 2), 3.0f);
    EXPECT_EQ(P(haze, 3), 0.5f);
    // Haze takes parameter 1 / 48 / parameter 3, 96 / 48 / 0.5 = 4; water takes parameter 2 /
    // parameter 3, 3 / 0.5 = 6. The plain material is given no effect type and keeps its 2.0.
    EXPECT_EQ(Vu(haze, 2), 96.0f / 48 / 0.5f);
    EXPECT_EQ(Vu(water, 2), 3.0f / 0.5f);
    EXPECT_EQ(P(plain, 3), 2.0f);
    for (ZoMtl *m : {haze, water, plain})
        ZoMtlRelease(m);
}

} // namespace
