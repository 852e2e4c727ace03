// The sample disc's effects drawn at a fixed time: the muzzle flash, the
// shot's impact with its chips bouncing on a floor, the combined shot and
// the level's smoke column.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "frame_fixture.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/effects/objects/part.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/ptlfile.h"
#include "gameapi/vfx/vfx_sys.h"
#include "golden.h"
#include "parfile.h"
#include "platform/display/display.h"
#include "ps2video.h"
#include "ptlfile.h"
#include "tests/gameapi/KovoSDK/kdterrain_fixture.h"
#include "zomem.h"
#include "zorndr.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// The frame fixture and the BMP encoder both take this size, so a picture is 256 * 160 = 40960
// pixels, and the goldens depend on it.
constexpr int kW = 256, kH = 160;

// Copies by range, so zero bytes inside the binary data survive and the length is the vector's
// own.
std::string Bytes(const std::vector<uint8_t> &b) {
    return std::string(b.begin(), b.end());
}

// SetUp writes the sample files to the host folder and loads them back through the game's own
// readers. A test then starts one effect, and Run steps the game and returns the finished picture
// as BMP bytes for the golden compare.
class EffectPicture : public zotest::FrameSystem {
  protected:
    static constexpr int kPool = 2 * 1024 * 1024;
    EffectPicture() : FrameSystem(kW, kH, false) {}
    void SetUp() override {
        FrameSystem::SetUp();
        zotest::WriteHostFile("PARTICLE.PNT", Bytes(zotools::SampleParticleTexture()));
        std::vector<zotools::PtlTypeDesc> general = zotools::SampleGeneralTypes();
        // The effect types are appended to the general ones so that one GENERAL.PTL, read once,
        // serves both.
        for (const zotools::PtlTypeDesc &t : zotools::SampleEffectGeneralTypes())
            general.push_back(t);
        zotest::WriteHostFile("GENERAL.PTL", Bytes(zotools::WritePtlFile(general, false)));
        zotest::WriteHostFile("LEVEL.PTL",
                              Bytes(zotools::WritePtlFile(zotools::SampleLevelPtlTypes(), true)));
        zotest::WriteHostFile("GENERAL.PAR",
                              Bytes(zotools::WritePar(zotools::SampleGeneralPartTypes(), {})));
        zotest::WriteHostFile("LEVEL.PAR",
                              Bytes(zotools::WritePar(zotools::SampleLevelPartTypes(), {})));
        zotest::WriteHostFile("VFX.CFG", zotools::WriteVfxCfg(zotools::SampleVfx()));
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        fwtest::ResetFramework();
        // Rounds up to a multiple of 16: an address ending in 0x09 becomes one ending in 0x10.
        // That skips at most 15 bytes, so the 16 taken off the end keep the range inside the
        // block.
        uint32_t top = (uint32_t(reinterpret_cast<uintptr_t>(pool_)) + 15) & ~15u;
        const uint32_t end = top + kPool - 16;
        // The same top goes by address through the debris, part and VFX set-up below, so each
        // carves from where the one before left it. Their order therefore decides the layout of
        // the pool.
        DebrisInitEx(&top, end, nullptr, 0xFFFFFFFFu, "host0:particle", 64, 32, 16);
        ASSERT_EQ(PtlReadFile("host0:general.ptl", PTL_LIST_GENERAL, nullptr), 0);
        ASSERT_GE(PtlReadFile("host0:level.ptl", PTL_LIST_LEVEL, nullptr), 0);
        InitParts(110, &top, end);
        PartStartPage(PartLoadList("host0:general.par", PART_LIST_GENERAL, nullptr));
        level_ = PartLoadList("host0:level.par", PART_LIST_LEVEL, nullptr);
        PartStartPage(level_);
        VFX_Init(&top, end, 20, 4096);
        // Read last, after the particle and part lists that its keys refer to by name.
        ASSERT_EQ(LoadVFXData("host0:vfx.cfg", &top, end, 0), 1);
        // A floor at y = -1 for the chips.
        physics_.assign((1 << 20) + 16, 0);
        // The buffer has 16 bytes to spare, so a full 1 << 20 bytes still fit after the start is
        // rounded up.
        uint32_t p = (uint32_t(uintptr_t(physics_.data())) + 15) & ~15u;
        KovoMemInit(&p, p + (1 << 20));
        world_ = new KovoScene(4, 16);
        // Held in a member because the terrain is built on this data and is used long after SetUp
        // returns.
        image_ = std::make_unique<kovotest::LoadedTerrain>(
            zotools::WriteKdTerrain({kovotest::FaceFloor(-50, 50, -50, 50, -1)}));
        world_->terrain = new KdTerrain(image_->data);
        PartTerrSetScene(world_, 0xFFFF);
        // Fixed seeds make the random spread repeat from run to run. Setting them after the
        // loading means that numbers drawn while loading can't shift the picture.
        DebrisSetRandomSeed(0);
        PartSetRandomSeed(0x5C0999);
    }
    void TearDown() override {
        // The particles let go of the scene before it is deleted, and the framework is reset
        // before the pool it was set up in is freed.
        PartTerrSetScene(nullptr, 0);
        delete world_;
        KovoMemInit(nullptr, 0);
        fwtest::ResetFramework();
        ZO_FREE(pool_);
        FrameSystem::TearDown();
    }
    // Frames of 1/30 s as the game runs them, then the picture.
    std::string Run(int frames) {
        for (int f = 0; f < frames; f++) {
            // The order shapes the picture: a part started by VFX_Update waits until the next
            // frame for its PartUpdate, while debris started there gets its DebrisUpdate in the
            // same frame.
            PartUpdate(1.0f / 30.0f);
            VFX_Update(1.0f / 30.0f);
            DebrisUpdate(false);
        }
        uint64_t draw = 0;
        // Noted before ZoRndrFrameEnd, because FinishedPicture needs the buffer that this frame
        // was drawn into.
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80302820, 1.0f);
        ZoRndrEndScene();
        ZoRndrBeginSceneTarget(-1);
        DebrisDrawList(0, 1);
        DebrisDrawList(0, 0);
        ZoRndrEndScene();
        DebrisDrawLate();
        ZoRndrFrameEnd(-1, nullptr);
        const std::vector<uint32_t> px = FinishedPicture(draw);
        lit_ = 0;
        for (uint32_t c : px)
            lit_ += c != 0x203028u;
        const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
        return Bytes(bmp);
    }
    VuMtx At(float x, float y, float z) {
        // Row 3 holds the position; the identity rows above it leave the effect unturned and
        // unscaled.
        VuMtx m = ZoMtxIdentityConst;
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
        return m;
    }
    uint8_t *pool_ = nullptr;
    int level_ = -1;
    int lit_ = 0;
    // KovoMemInit is given raw addresses inside this vector, so it must not be resized until
    // TearDown has withdrawn them.
    std::vector<uint8_t> physics_;
    // Starts null because TearDown runs even when an ASSERT in SetUp fails early, and deleting
    // null does nothing.
    KovoScene *world_ = nullptr;
    std::unique_ptr<kovotest::LoadedTerrain> image_;
};

TEST_F(EffectPicture, MuzzleFlash) {
    const VuMtx m = At(0, 0, 4);
    ASSERT_GE(VFX_TriggerByName("MuzzleFlash", &m), 0);
    const std::string bmp = Run(3);
    // Three frames are 0.1 s, early enough to catch a short flash.
    EXPECT_GT(lit_, 20);
    EXPECT_GOLDEN("vfx_muzzle_flash.bmp", bmp);
}

TEST_F(EffectPicture, ShotImpactWithItsChips) {
    // The y of -1 puts the impact exactly on the floor, and 12 frames (0.4 s) give the chips time
    // to bounce.
    const VuMtx m = At(0, -1, 5);
    ASSERT_GE(VFX_TriggerByName("ShotImpact", &m), 0);
    const std::string bmp = Run(12);
    EXPECT_GT(lit_, 20);
    EXPECT_GOLDEN("vfx_shot_impact.bmp", bmp);
}

TEST_F(EffectPicture, TheCombinedShot) {
    const VuMtx m = At(-0.5f, -0.5f, 3);
    ASSERT_GE(VFX_TriggerByName("ShotFx", &m), 0);
    const std::string bmp = Run(10);
    EXPECT_GT(lit_, 20);
    EXPECT_GOLDEN("vfx_shot.bmp", bmp);
}

TEST_F(EffectPicture, SmokeColumn) {
    const ZoVec at = {0, -1.5f, 6};
    // Started straight from the part type, with no VFX description involved; 60 frames let the
    // column build up for 2 s.
    ASSERT_GE(PartAllocEmitter(PartFindType("SmokeColumn"), &at), 0);
    const std::string bmp = Run(60);
    EXPECT_GT(lit_, 20);
    EXPECT_GOLDEN("part_smoke_column.bmp", bmp);
}

} // namespace
