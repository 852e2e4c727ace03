// The library's hooks into the game framework: unfilled, its units answer as
// the framework does with nothing loaded; filled (this program links the
// framework's fill, as the program's start-up runs it), they reach its
// terrain glue. One library reset, the engine reset's, brings the modules back.
#include "zo2api/gamelib/zogamelib_hooks.h"
#include "zo2api/gamelib/zogamelib_state.h"

#include <gtest/gtest.h>

#include "gameapi/gamelib/NewTerrain.h"
#include "gcutscn.h"
#include "zoapi.h"
#include "zoobject.h"
#include "zorain.h"

namespace {

// Every hook null for the test, the framework's put back afterwards.
class UnfilledHooks : public testing::Test {
  protected:
    void SetUp() override { ZoGameLibFramework = {}; }
    void TearDown() override { ZoGameLibFramework = kept_; }
    const ZoGameLibFrameworkHooks kept_ = ZoGameLibFramework;
};

TEST_F(UnfilledHooks, NoDebrisTypeIsFoundAndNoKeyIsMade) {
    EXPECT_EQ(zogame::DebrisFindTypeNoFallback("ORLO_RAIN", 0), -1);
    EXPECT_EQ(zogame::DebrisRingStart("ORLO_RAIN", 640), -1);
    int key = -1;
    zogame::DebrisKeyInit(&key, 1, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(key, -1);
    const ZoVec at{1.0f, 2.0f, 3.0f};
    zogame::DebrisKeyStart(&key, 1, &at, 1);
    EXPECT_EQ(key, -1);
    zogame::DebrisKeyKill(&key);
    EXPECT_EQ(key, -1);
    EXPECT_EQ(zogame::DebrisRingTopUp(0), 0);
    EXPECT_EQ(zogame::DebrisRingChunks(0), 0);
    EXPECT_EQ(zogame::DebrisRingCursor(0), nullptr);
    const ZoGameParticle drop{};
    EXPECT_EQ(zogame::DebrisRingPut(0, 0, &drop), 0);
    void *chunk = nullptr, *envelopes = nullptr;
    EXPECT_EQ(zogame::DebrisRingDrawTables(0, &chunk, &envelopes), 0);
    EXPECT_EQ(zogame::DebrisMaterial(0), nullptr);
    EXPECT_EQ(zogame::DebrisClock(0), 0.0f);
}

TEST_F(UnfilledHooks, TheGroundIsAsWithoutTerrain) {
    const ZoVec at{2.0f, 3.0f, 4.0f};
    ZoGameLibFramework = kept_;
    ASSERT_EQ(NewTerrainGetCurrent(), nullptr);
    ZoVec framework{};
    ZoTerrainHeightTilt(&framework, &at);
    ZoGameLibFramework = {};
    ZoVec alone{};
    ZoTerrainHeightTilt(&alone, &at);
    EXPECT_EQ(alone.x, framework.x);
    EXPECT_EQ(alone.y, framework.y);
    EXPECT_EQ(alone.z, framework.z);
    EXPECT_EQ(alone.y, ZOGAMELIB_NO_HEIGHT);
    EXPECT_EQ(zogame::TerrainGetCurrent(), nullptr);
    EXPECT_EQ(zogame::TerrainPlatformAdd(nullptr, 0), 0);
    EXPECT_EQ(zogame::TerrainPlatformQuery(0), 0);
    EXPECT_EQ(zogame::TerrainSpecialData(), 0);
}

TEST(FilledHooks, ReachTheFrameworksCurrentTerrain) {
    ASSERT_NE(ZoGameLibFramework.terrainSetCurrent, nullptr);
    KdTerrain *kept = NewTerrainGetCurrent();
    auto *marker = reinterpret_cast<KdTerrain *>(uintptr_t(0x00200000));
    zogame::TerrainSetCurrent(marker);
    EXPECT_EQ(NewTerrainGetCurrent(), marker);
    EXPECT_EQ(zogame::TerrainGetCurrent(), marker);
    NewTerrainSetCurrent(kept);
}

TEST(GameLibStateReset, OneResetBringsTheModulesBack) {
    EXPECT_EQ(ZoGameLibServices.library, ZOLIB_GAMELIB);
    EXPECT_EQ(ZoGameLibServices.reset, &ZoGameLibStateReset);
    ZoRainSetLevel(0.5f);
    ZoGCutScene.frame = 7;
    ZoGameLibStateReset();
    EXPECT_EQ(ZoRainGetLevel(), 0.0f);
    EXPECT_EQ(ZoGCutScene.frame, 1);
}

} // namespace
