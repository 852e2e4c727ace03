/*
 * Tests grass clumps that wind bends and pushers push aside, from the set-up of their record pool
 * through animation to the packets and the picture drawn. ZoWindSetup carves the pool out of a
 * test's own memory, the tests fill its records directly, ZoWindAnimate rewrites the clump
 * matrices in place and ZoWindDraw sends them to the renderer. The pool is global, so the fixtures
 * or the tests themselves reset it, and a record only points at its clumps, which must outlive the
 * calls that use it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "frame_fixture.h"
#include "golden.h"
#include "gscsample.h"
#include "platform/display/display.h"
#include "zogobj.h"
#include "zomem.h"
#include "zomtl.h"
#include "zowind.h"
#include "line_fixture.h"
#include "ps2packet.h"
#include "zoerror.h"
#include "zotrig.h"

namespace {

// The pool's records are filled here directly, as the grass editor's data
// would give them.
class Wind : public ::testing::Test {
  protected:
    void SetUp() override {
        ZoTrigInit();
        ZoWindStateReset();
        memory.assign(4096, 0);
    }
    void TearDown() override {
        ZoWindStateReset();
        ZoErrorStatus = 0;
    }
    // top starts 4 bytes in, so the set-up has to align it to 16. The returned pointer repeats
    // that sum to find the first record, and must change with it.
    ZoWindInst *Pool(int count) {
        uint32_t top = ZoAddr(memory.data()) + 4;
        ZoWindSetup(&top, ZoAddr(memory.data() + memory.size()), 2048, count);
        ZoWindClearAll();
        return ZoPtr<ZoWindInst>(ZoAlignUp(ZoAddr(memory.data()) + 4, 16));
    }
    // The matrix carries more than a transform: [3][0] and [3][2] place the clump, [3][3] is its
    // size and [2][3] a divisor, 1 for no shrinking. The height in [1][1] starts at 0 and is
    // filled in by ZoWindAnimate.
    static VuMtx Clump(float x, float z, float size = 1) {
        VuMtx m;
        ZoMtxIdentity(&m);
        m.m[1][1] = 0;
        m.m[3][0] = x, m.m[3][2] = z, m.m[3][3] = size;
        m.m[2][3] = 1;
        return m;
    }
    ZoWindInst *Field(ZoWindInst *r, VuMtx *clumps, int count, int interactive) {
        *r = ZoWindInst{};
        r->inUse = 1, r->interactive = int16_t(interactive), r->clumps = clumps;
        r->count = int16_t(count), r->drawn = 1, r->heightDivisor = 2, r->modelHeight = 1;
        r->centre = {0, 0, 0}, r->boundRadiusSq = 4, r->nearDist = 1, r->farDist = 1000;
        // Some fields hold worked-out values that must agree with others: fadeRange 999 is farDist
        // less nearDist, and maxStepSq 0.000625 is 0.025 squared.
        r->activeDistSq = 1e12f, r->fadeRange = 999, r->maxStep = 0.025f;
        r->maxStepSq = 0.000625f, r->response = 0.2f;
        return r;
    }
    std::vector<uint8_t> memory;
};

TEST_F(Wind, BeforeSetUpEverythingDoesNothing) {
    VuMtx c = Clump(0, 0);
    const ZoVec at{0, 0, 0};
    ZoWindUpdate(&at);
    ZoWindDraw();
    ZoWindClearAll();
    EXPECT_EQ(ZoWindCreate(nullptr, &c, 1, 0, 1, 1, 1, 2), nullptr);
}

TEST_F(Wind, SetUpCarvesThePoolOrIsFatal) {
    uint32_t top = ZoAddr(memory.data()) + 4;
    const uint32_t end = ZoAddr(memory.data()) + 100;
    {
        zotest::FatalTrap trap;
        std::vector<std::string> seen;
        // The hook is a plain function pointer, so its lambda can capture nothing; the static
        // pointer gives it a way to seen. The hook is taken off again before seen goes out of
        // scope.
        static std::vector<std::string> *lines;
        lines = &seen;
        ZoErrorHook = [](const char *l) { lines->push_back(l); };
        ZoWindSetup(&top, end, 2048, 2);
        ZoErrorHook = nullptr;
        EXPECT_EQ(trap.count(), 1);
        ASSERT_FALSE(seen.empty());
        EXPECT_NE(seen[0].find("ZoWindSetup - Buffer is too small by 60 bytes"), std::string::npos)
            << seen[0];
    }
    // 60 bytes more is exactly the shortage reported, so two records now fit and top ends right
    // behind them.
    ZoWindSetup(&top, end + 60, 2048, 2);
    EXPECT_EQ(top, ZoAlignUp(ZoAddr(memory.data()) + 4, 16) + 2 * sizeof(ZoWindInst));
    // A null clump array takes no record.
    ZoWindClearAll();
    EXPECT_EQ(ZoWindCreate(nullptr, nullptr, 1, 0, 1, 1, 1, 2), nullptr);
    EXPECT_EQ(ZoPtr<ZoWindInst>(top - 2 * sizeof(ZoWindInst))->inUse, 0);
}

TEST_F(Wind, TheFreePathLeansShrinksAndRemembers) {
    ZoWindInst *pool = Pool(2);
    VuMtx clumps[2] = {Clump(0, 0, 2), Clump(1, 1, 2)};
    VuMtx frozen[1] = {Clump(0, 0, 2)};
    Field(&pool[0], clumps, 2, 1);
    // Not interactive, with a height divisor of 0: animating this record would divide by it, so
    // its matrix must come through unchanged.
    Field(&pool[1], frozen, 1, 0)->heightDivisor = 0;
    const ZoVec *none[ZOWIND_PUSHERS] = {};
    ZoWindAnimate(none); // only null pushers: the free path
    const VuMtx &c = clumps[0];
    EXPECT_NE(c.m[1][0], 0.0f);
    const float k = 1.0f / c.m[2][3];
    EXPECT_GT(k, 0.05f);
    EXPECT_LE(k, 1.0f);
    // Size 2 over divisor 2, times the shrink factor k, which counts as at least 0.19: a k of 0.1
    // would give a height of 0.19.
    EXPECT_FLOAT_EQ(c.m[1][1], 2.0f / 2 * (k > 0.19f ? k : 0.19f));
    EXPECT_EQ(std::memcmp(&frozen[0], &pool[1].clumps[0], sizeof(VuMtx)), 0);
    const VuMtx still = Clump(0, 0, 2);
    EXPECT_EQ(std::memcmp(&frozen[0], &still, sizeof(VuMtx)), 0); // never animated
    EXPECT_TRUE(pool[1].visible);
}

TEST_F(Wind, OfTwoPushersAtOneDistanceTheFirstWins) {
    auto run = [&](std::vector<ZoVec> at) {
        ZoWindStateReset();
        ZoWindInst *pool = Pool(1);
        static VuMtx c[1];
        c[0] = Clump(0, 0);
        Field(pool, c, 1, 1);
        const ZoVec *list[ZOWIND_PUSHERS] = {};
        for (size_t i = 0; i < at.size(); i++)
            list[i] = &at[i];
        ZoWindAnimate(list);
        return std::vector<float>{c[0].m[1][0], c[0].m[1][2]};
    };
    const ZoVec low{0.2f, 0.1f, 0}, high{-0.2f, 1.5f, 0}; // same ground distance, above the top
    EXPECT_EQ(run({low, high}), run({low}));
    EXPECT_EQ(run({high, low}), run({high}));
    // Makes the two checks above mean something: each pusher alone bends the clump differently.
    EXPECT_NE(run({low}), run({high}));
}

class WindPacket : public zotest::LineScene {};

TEST_F(WindPacket, TheFadeQuadwordMatchesTheGoldenBytes) {
    ZoWindStateReset();
    const std::vector<uint32_t> golden = {0x10000001, 0, 0, 0x6C010013, kOne, kOne, kOne, kOne};
    EXPECT_EQ(NearFadeWords(ZoWindDrawCallback), golden);
}

// A field of grass clumps (one tapered blade each) in front of the camera,
// blown by the wind with a pusher standing in it, drawn through the burst
// renderer: the picture.
class WindPicture : public zotest::FrameSystem {
  protected:
    static constexpr int kW = 128, kH = 96, kAcross = 21, kDeep = 7;
    WindPicture() : FrameSystem(kW, kH, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        ZoWindStateReset();
        std::vector<uint8_t> bytes;
        const std::vector<zotools::GscStripVertex> blade = {{-0.08f, 0, 0, 0, 0, 0x20, 0x60, 0x10},
                                                            {0.08f, 0, 0, 0, 0, 0x20, 0x60, 0x10},
                                                            {-0.02f, 1, 0, 0, 0, 0x50, 0x80, 0x30},
                                                            {0.02f, 1, 0, 0, 0, 0x50, 0x80, 0x30}};
        zotools::GscStripBatch(&bytes, blade, false);
        zotools::PutTag(&bytes, zotools::GSC_TAG_RET, 0, 0);
        packet_ = ZO_MALLOC(int(bytes.size()));
        std::memcpy(packet_, bytes.data(), bytes.size());
        mtl_ = ZoMtlCreate(1);
        mtl_->texture = 0;
        mtl_->colour[0] = mtl_->colour[1] = mtl_->colour[2] = 1.0f;
        mtl_->attr = ZoMtlSet(mtl_->attr, ZOMTL_A_LIGHTING, 2); // the blade's own colours
        ZoMtlUpdate(mtl_);
        geom_.mtl = mtl_;
        geom_.packet = packet_;
        obj_.geom = &geom_;
        obj_.min[0] = obj_.min[2] = -0.5f, obj_.max[0] = obj_.max[2] = 0.5f;
        obj_.min[1] = 0.0f, obj_.max[1] = 1.0f;
        memory_.assign(4096, 0);
        uint32_t top = ZoAddr(memory_.data());
        ZoWindSetup(&top, ZoAddr(memory_.data() + memory_.size()), 2048, 1);
        ZoWindClearAll();
    }
    void TearDown() override {
        ZoWindStateReset();
        ZO_FREE(packet_);
        FrameSystem::TearDown();
    }
    // The one record of the pool, filled as the grass data would fill it.
    ZoWindInst *Field() {
        ZoWindInst *r = ZoPtr<ZoWindInst>(ZoAlignUp(ZoAddr(memory_.data()), 16));
        // Twenty-one columns from x -3 to 3 and seven rows from z 3 to 6, centred on 4.5 like the
        // record. 21 divides by 3, so a column has one size in every row.
        for (int i = 0; i < kAcross * kDeep; i++) {
            VuMtx &m = clumps_[i];
            ZoMtxIdentity(&m);
            m.m[1][1] = 0;
            m.m[3][0] = -3.0f + 0.3f * float(i % kAcross);
            m.m[3][1] = -1.0f;
            m.m[3][2] = 3.0f + 0.5f * float(i / kAcross);
            m.m[3][3] = 1.0f + 0.1f * float(i % 3); // sizes
            m.m[2][3] = 1;
        }
        *r = ZoWindInst{};
        r->inUse = 1, r->interactive = 1, r->object = &obj_, r->clumps = clumps_;
        r->count = kAcross * kDeep, r->drawn = 1, r->heightDivisor = 2, r->modelHeight = 1;
        r->centre = {0, -1, 4.5f}, r->boundRadiusSq = 14, r->nearDist = 1, r->farDist = 1000;
        r->activeDistSq = 1e12f, r->fadeRange = 999, r->maxStep = 0.025f;
        r->maxStepSq = 0.000625f, r->response = 0.2f;
        return r;
    }
    ZoGobj obj_{};
    ZoGeom geom_{};
    ZoMtl *mtl_ = nullptr;
    void *packet_ = nullptr;
    VuMtx clumps_[kAcross * kDeep];
    std::vector<uint8_t> memory_;
};

TEST_F(WindPicture, AGrassFieldBendsAroundAPusher) {
    Field();
    const ZoVec pusher{0.0f, -1.0f, 4.0f}; // between two clumps of the third row
    const ZoVec *pushers[ZOWIND_PUSHERS] = {&pusher};
    for (int i = 0; i < 90; i++)
        ZoWindAnimate(pushers);
    // Beside the pusher the blades are bent apart against the wind's lean;
    // the same blades of the back row lean with the wind alone.
    const VuMtx &left = clumps_[2 * kAcross + 9], &right = clumps_[2 * kAcross + 11];
    const VuMtx &back = clumps_[6 * kAcross + 9];
    EXPECT_LT(left.m[1][0], right.m[1][0]);
    EXPECT_LT(left.m[1][0], 0.5f * back.m[1][0]);
    uint64_t draw = 0;
    // Read before the frame ends, so that it names the buffer this frame is drawn into.
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80604830, 1.0f);
    ZoWindDraw();
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    int grass = 0;
    // The clear colour 0x604830 comes out as 0x304860 in the picture, its channels in the other
    // order; a pixel of another colour counts as grass.
    for (uint32_t p : px)
        grass += p != 0x304860u;
    EXPECT_GT(grass, 200);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("grass_pushed.bmp", std::string(bmp.begin(), bmp.end()));
}

TEST_F(WindPicture, AClumpAtTheNearDistanceIsInTheFadeBand) {
    ZoWindInst *r = Field();
    // With near 2, far 4 and range 0.5 these give 1, (4 - 2) / 0.5 = 4 and (4 - 3) / 0.5 = 2. A
    // clump at exactly 2 treated as inside would give 1, not 4; values above 1 are not clamped.
    const float z[3] = {1.5f, 2.0f, 3.0f}; // inside, exactly at and beyond the near distance
    for (int i = 0; i < 3; i++) {
        ZoMtxIdentity(&clumps_[i]);
        clumps_[i].m[3][2] = z[i];
        clumps_[i].m[2][3] = 1;
    }
    r->count = 3, r->nearDist = 2, r->farDist = 4, r->fadeRange = 0.5f, r->visible = 1;
    ZoRndrBeginSceneTarget(-1);
    // The half in use, its free part cleared: the packets written next land there.
    const int size = ZoRndrPacketBufferHalfSize();
    uint8_t *half = nullptr;
    for (int h = 0; h < 2; h++) {
        auto *at = static_cast<uint8_t *>(ZoRndrPacketBufferHalf(h));
        if (ZoRndrPacketCursor >= at && ZoRndrPacketCursor < at + size)
            half = at;
    }
    ASSERT_NE(half, nullptr);
    // Without this, fade quadwords left in the buffer by an earlier frame could be found by the
    // scan below.
    std::memset(ZoRndrPacketCursor, 0, size_t(half + size - ZoRndrPacketCursor));
    const uint8_t *from = half, *to = half + size;
    ZoWindDraw();
    ZoRndrEndScene();
    // The fade quadwords the callback wrote: (far - distance) / fadeRange,
    // or 1 inside the near distance.
    std::vector<float> alphas;
    const uint32_t unpack = ZoVifUnpack(ZOVIF_V4_32, 1, 19);
    // The code word is the last word of one quadword and its data is the next, so two are read at
    // a time and the loop runs only while both still fit in the half.
    for (const uint8_t *q = from; q + 32 <= to; q += 16) {
        uint32_t w[8];
        std::memcpy(w, q, sizeof w);
        float f[4];
        std::memcpy(f, w + 4, sizeof f);
        if (w[3] == unpack && f[0] == 1.0f && f[1] == 1.0f && f[2] == 1.0f)
            alphas.push_back(f[3]);
    }
    std::sort(alphas.begin(), alphas.end());
    EXPECT_EQ(alphas, (std::vector<float>{1.0f, 2.0f, 4.0f}));
    ZoRndrFrameEnd(-1, nullptr);
}

} // namespace
