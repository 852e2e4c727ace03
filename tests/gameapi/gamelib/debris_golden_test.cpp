// One burst of each sample debris type drawn through the particle program:
// the picture the chunk chains leave in video memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fatal_trap.h"
#include "frame_fixture.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/ptlfile.h"
#include "golden.h"
#include "platform/display/display.h"
#include "platform/machine.h"
#include "ps2video.h"
#include "ptlfile.h"
#include "zomem.h"
#include "zorndr.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

constexpr int kW = 256, kH = 112;

class DebrisPicture : public zotest::FrameSystem {
  protected:
    static constexpr int kPool = 1024 * 1024;
    DebrisPicture() : FrameSystem(kW, kH, false) {}
    void SetUp() override {
        FrameSystem::SetUp();
        const std::vector<uint8_t> tex = zotools::SampleParticleTexture();
        zotest::WriteHostFile("PARTICLE.PNT", std::string(tex.begin(), tex.end()));
        const std::vector<uint8_t> ptl =
            zotools::WritePtlFile(zotools::SampleGeneralTypes(), false);
        zotest::WriteHostFile("GENERAL.PTL", std::string(ptl.begin(), ptl.end()));
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        fwtest::ResetFramework();
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        DebrisInitEx(&top, top + kPool, nullptr, 0xFFFFFFFFu, "host0:particle", 32, 16, 16);
        PtlReadFile("host0:general.ptl", PTL_LIST_GENERAL, nullptr);
    }
    void TearDown() override {
        fwtest::ResetFramework();
        ZO_FREE(pool_);
        FrameSystem::TearDown();
    }
    uint8_t *pool_ = nullptr;
};

TEST_F(DebrisPicture, OneBurstOfEachSampleType) {
    ASSERT_NE(DebrisMaterial(0), nullptr);
    DebrisSetRandomSeed(0);
    DebrisUpdate(false);
    const char *names[3] = {"Sparks", "Chunks", "DustPuff"};
    for (int i = 0; i < 3; i++) {
        const ZoVec at{-1.5f + 1.5f * float(i), 0.0f, 5.0f};
        const int type = DebrisFindType(names[i]);
        ASSERT_NE(type, -1) << names[i];
        DebrisBurstStd(type, &at, nullptr, 30, nullptr, nullptr);
    }
    EXPECT_GT(DebrisKeysInUse(), 2);
    for (int i = 0; i < 6; i++)
        DebrisUpdate(false);
    uint64_t draw = 0;
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80605850, 1.0f); // grey: the subtractive chunks show on it
    ZoRndrEndScene();
    // As the frame draws them: a scene of their own after the view's.
    ZoRndrBeginSceneTarget(-1);
    DebrisDrawList(0, 1);
    DebrisDrawList(0, 0);
    ZoRndrEndScene();
    DebrisDrawLate();
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    int lit = 0;
    for (uint32_t p : px)
        lit += p != 0x506058u;
    EXPECT_GT(lit, 20);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("debris_bursts.bmp", std::string(bmp.begin(), bmp.end()));
}

// A drawn chunk leaves neither a chunk nor a batch header in its buffer: the
// matrix set-up's continue that may follow the last chunk on the other
// buffer draws nothing (it drew the chunk's slots as a batch before).
TEST_F(DebrisPicture, DrawnChunksLeaveTheirBuffersEmpty) {
    DebrisSetRandomSeed(0);
    DebrisUpdate(false);
    const ZoVec at{0.0f, 0.0f, 5.0f};
    DebrisBurstStd(DebrisFindType("Sparks"), &at, nullptr, 40, nullptr, nullptr);
    for (int i = 0; i < 3; i++)
        DebrisUpdate(false);
    ZoRndrBeginSceneTarget(-1);
    DebrisDrawList(0, 1);
    DebrisDrawList(0, 0);
    ZoRndrEndScene();
    DebrisDrawLate();
    ZoRndrFrameEnd(-1, nullptr);
    const uint8_t *vu = hw::Current()->vu1.DataMemory();
    for (uint32_t top : {0x100u, 0x280u}) { // the two buffers
        const uint32_t *q = reinterpret_cast<const uint32_t *>(vu + 16 * top);
        EXPECT_NE(q[2], 0x35353513u) << top; // no chunk's tag
        EXPECT_EQ(q[8], 0u) << top;          // no batch header (quadword 2, x)
    }
}

} // namespace
