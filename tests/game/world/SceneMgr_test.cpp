// The scene manager over the sample scene and over a world of hand-placed
// bodies: the level's physics, the shockwaves and their definitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/SceneMgr.h"
#include "tests/game/cfg_fixture.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/LevelPhysics.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Engine/TerrainHook.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "gameapi/edlevel/eddraw.h"
#include "gameapi/edlevel/edrigid.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "game/framework/GlobalAllocator.h"
#include "gscsample.h"
#include "game/framework/lev.h"
#include "mtl_fixture.h"
#include "tests/game/scene_fixture.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zomem.h"
#include "zomemblk.h"

namespace {

using gametest::CfgTest;

// Wraps definitions in the section they are read from, so each test writes just the lines it is
// about.
std::string Global(const std::string &body) {
    return "GLOBAL\n" + body + "ENDGLOBAL\n";
}

// A configuration with shockwave definitions, a scene manager loaded on the
// test's pool with no level scene, and bodies placed by hand.
class ShockWaveTest : public CfgTest {
  protected:
    void SetUp() override {
        CfgTest::SetUp();
        // The 16 spare bytes pay for rounding the start up to a multiple of 16, so a full kBytes
        // remain after it. A start ending in 9, for example, moves up by 7.
        pool_.assign(kBytes + 16, 0);
        top_ = (Address(pool_.data()) + 15) & ~15u;
        end_ = top_ + kBytes;
    }
    // The definitions are read before the manager exists, because they are kept in the global
    // Scene and not in the manager. A failed read is reported with its trap text, but the loading
    // goes on.
    SceneManager *Loaded(const std::string &defs) {
        auto [traps, text] = Read("g.cfg", Global(defs));
        EXPECT_EQ(traps, 0) << text;
        UsePool();
        auto *m = static_cast<SceneManager *>(ThingsAdd(new SceneManager()));
        // Load gets the address of this copy, so end_ keeps its value for later use, while top_
        // itself moves up by what the load takes.
        uint32_t end = end_;
        m->Load(nullptr, &top_, &end);
        m->scene->SetGravity(0); // only the waves move the bodies
        return m;
    }
    // A unit-mass sphere at x along the x axis that shockwaves may push upwards.
    RigidBody *Body(SceneManager *m, float x, BodyGameRecord *rec) {
        RigidBody *b = KovoCreateSphereBody(1, 0.5f);
        VuMtx at = ZoMtxIdentityConst;
        // Row 3 of the matrix holds the translation.
        at.m[3][0] = x;
        b->SetTransform(at);
        EXPECT_EQ(m->AddBody(b), 1);
        rec->flags = BODYREC_PHYSICAL | BODYREC_SHOCKWAVE;
        rec->bounceDir = {0, 1, 0, 0};
        // The body keeps just the address of the record, cut to 32 bits. The caller must keep the
        // record alive until the body is removed, and in memory whose addresses fit.
        b->SetUserData(uint32_t(uintptr_t(rec)));
        return b;
    }
    static constexpr uint32_t kBytes = 8 << 20;
};

// One run of the push test: the kinds are put at the end of the definition line, and velocity is
// what the body must have after a single step.
struct PushCase {
    const char *name;
    const char *kinds;
    bool flagged;
    VuVec velocity;
};

TEST_F(ShockWaveTest, AWavePushesAFlaggedBodyByItsKind) {
    const PushCase cases[] = {
        {"makebounce: along the bounce direction", "Makebounce", true, {0, 1.5f, 0, 0}},
        {"blowback: away from the centre", "Blowback", true, {1.5f, 0, 0, 0}},
        {"neither kind", "Red", true, {0, 0, 0, 0}},
        {"the body's shockwave flag clear", "Makebounce", false, {0, 0, 0, 0}},
    };
    for (const PushCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset game, so the trigonometry set-up and the start of the pool
        // are done again. Without the rewind of top_ each load would take further memory from the
        // same pool.
        gametest::ResetGameState();
        ZoTrigInit();
        top_ = (Address(pool_.data()) + 15) & ~15u;
        // The ring grows to radius 30 in 0.2 seconds, or 150 units a second. The body at 10 lies
        // inside the inner radius of 20 and so gets the full strength of 1.5.
        SceneManager *m = Loaded(std::string("MAXSHOCKWAVES 1\nSHOCKWAVE w 0.2 20 30 1.5 0 0 0 ") +
                                 c.kinds + "\n");
        BodyGameRecord rec{};
        RigidBody *b = Body(m, 10, &rec);
        // Body() sets the flag, so it has to be cleared after that call and before the wave is
        // added.
        if (!c.flagged)
            rec.flags &= uint8_t(~BODYREC_SHOCKWAVE);
        m->AddShockWave(0, {0, 0, 0, 1}, nullptr, 0);
        FrameTiming.dt = 0.1f; // the ring passes the body in the first step
        m->Update(nullptr, nullptr);
        EXPECT_NEAR(b->mass->velocity.x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(b->mass->velocity.y, c.velocity.y, 1e-4f);
        EXPECT_NEAR(b->mass->velocity.z, c.velocity.z, 1e-4f);
        // The body leaves the world before it is deleted, and both happen before rec goes out of
        // scope at the end of the pass.
        m->RemoveBody(b);
        SceneManager::DeleteBody(b);
    }
}

TEST_F(ShockWaveTest, AWaveHitsABodyOnceAndEndsAtItsFullRadius) {
    SceneManager *m = Loaded("MAXSHOCKWAVES 1\nSHOCKWAVE w 0.2 20 30 1.5 0 0 0 Makebounce\n");
    BodyGameRecord rec{};
    RigidBody *b = Body(m, 10, &rec);
    m->AddShockWave(0, {0, 0, 0, 1}, nullptr, 0);
    FrameTiming.dt = 0.05f; // rings 0-7.5, 7.5-15, 15-22.5, 22.5-30
    // The body at 10 is reached by the second ring. Its speed then stays at 1.5; a second hit
    // would have made it 3.
    const float pushedAfter[] = {0, 1.5f, 1.5f, 1.5f};
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(m->shockWaves.count, 1);
        // With the flag set again before each step, only the wave's own memory of whom it has hit
        // can prevent another push.
        rec.flags |= BODYREC_SHOCKWAVE; // as if the body had come to rest again
        m->Update(nullptr, nullptr);
        EXPECT_NEAR(b->mass->velocity.y, pushedAfter[step], 1e-4f);
    }
    // The fourth step brings the ring to 30, its full radius. The wave is then unlinked and its
    // block returned, so the pool is whole again.
    EXPECT_EQ(m->shockWaves.count, 0);
    EXPECT_EQ(m->shockWaves.head, nullptr);
    EXPECT_EQ(ZoMemBlkCheck(m->shockWavePool), SCENE_SHOCKWAVES);
    m->RemoveBody(b);
    SceneManager::DeleteBody(b);
}

TEST_F(ShockWaveTest, ANinthWaveIsDroppedAndUnloadReturnsThemAll) {
    SceneManager *m =
        Loaded("MAXSHOCKWAVES 2\nSHOCKWAVE a 1 1 2 1 0 0 0\nSHOCKWAVE B 1 1 2 1 0 0 0\n");
    // The definition is named B and asked for as b, so the lookup ignores case. The ninth call
    // finds no free block and adds nothing.
    for (int i = 0; i < 9; ++i)
        m->AddShockWaveByName("b", {0, 0, 0, 1}, nullptr);
    EXPECT_EQ(m->shockWaves.count, SCENE_SHOCKWAVES);
    m->AddShockWaveByName("none", {0, 0, 0, 1}, nullptr);
    m->Unload(nullptr, 0);
    EXPECT_EQ(m->shockWaves.count, 0);
    EXPECT_EQ(ZoMemBlkCheck(m->shockWavePool), SCENE_SHOCKWAVES);
    // Two definitions give the ids 0 and 1, so 2 is the first invalid one. Unlike a full pool, a
    // bad id traps.
    auto [traps, text] = gametest::Trapped([&] { m->AddShockWave(2, {0, 0, 0, 1}, nullptr, 0); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("Invalid shockwave id"), std::string::npos) << text;
}

TEST_F(ShockWaveTest, AnOwnersTeamJoinsTheWavesKinds) {
    SceneManager *m = Loaded("MAXSHOCKWAVES 1\nSHOCKWAVE a 1 1 2 1 0 0 0 Red\n");
    int owner = 0;
    m->AddShockWave(0, {0, 0, 0, 1}, &owner, 0x8);
    ASSERT_NE(m->shockWaves.head, nullptr);
    // The mask joins the definition's bit 0x1 with the owner's 0x8, and 0x20000 is set as well.
    // The definition itself stays as it was read; the union belongs to this wave.
    EXPECT_EQ(m->shockWaves.head->mask, 0x1u | 0x8u | 0x20000u);
}

// Each step sets the world's detailed casts from the game flag.
TEST_F(ShockWaveTest, UpdateSetsTheDetailedCastsFromTheGameFlag) {
    SceneManager *m = Loaded("");
    // The flag works in reverse: set, it turns the broad phase off. Both values are tried, so
    // neither result can be just the world's starting state.
    GenFlags[101] = 1; // NoKovoFancyCast
    m->Update(nullptr, nullptr);
    EXPECT_EQ(m->scene->useBroadPhase, 0u);
    GenFlags[101] = 0;
    m->Update(nullptr, nullptr);
    EXPECT_EQ(m->scene->useBroadPhase, 1u);
}

TEST_F(ShockWaveTest, TheCameraShakeIsRaisedNearbyAndNeverLowered) {
    SceneManager *m = Loaded("");
    ZoCameraGetCurrent()->mtx = ZoMtxIdentityConst; // at the origin
    // The point is 3 from the camera, within the range of 5, so the shake rises to 2. The weaker 1
    // doesn't lower it, and the 9 at distance 30 is out of range.
    m->ShakeCameraNear({3, 0, 0, 1}, 2, 5);
    EXPECT_EQ(GameSys.cameraShake, 2);
    m->ShakeCameraNear({3, 0, 0, 1}, 1, 5);
    EXPECT_EQ(GameSys.cameraShake, 2);
    m->ShakeCameraNear({30, 0, 0, 1}, 9, 5);
    EXPECT_EQ(GameSys.cameraShake, 2);
}

// Follows one definition line into its fields. The numbers are read by position, the words after
// them are kinds that join into targetMask, and the unknown word Nope is passed over without a
// trap.
TEST_F(CfgTest, ShockWaveDefinitions) {
    auto [traps, text] = Read(
        "g.cfg", Global("MAXSHOCKWAVES 2\nSHOCKWAVE Blast 0.5 10 25 2 5 0.3 40 Red ai Nope\n"));
    EXPECT_EQ(traps, 0) << text;
    // The check on the count has to stop the test, since the next line reads the first definition.
    ASSERT_EQ(Scene.defCount, 1);
    const ShockWaveDef &d = *Scene.defs[0];
    EXPECT_STREQ(d.name, "Blast");
    EXPECT_EQ(d.duration, 0.5f);
    EXPECT_EQ(d.innerRadius, 10);
    EXPECT_EQ(d.radius, 25);
    EXPECT_EQ(d.strength, 2);
    // A full turn is 65536 units: 5 * 65536 / 360 = 910.2, cut to 910.
    EXPECT_EQ(d.scatter, 910); // 5 degrees
    EXPECT_EQ(d.cameraShake, 0.3f);
    EXPECT_EQ(d.damage, 40);
    // The line gives no value for this field, so it stays 0.
    EXPECT_EQ(d.restitution, 0);
    EXPECT_EQ(d.targetMask, 0x1u | 0x20000u);
    UsePool();
    SceneManager *m = static_cast<SceneManager *>(ThingsAdd(new SceneManager()));
    // A manager made after the reading finds the definition through the shared Scene. The name is
    // compared without regard to case, and a missing one gives -1.
    EXPECT_EQ(m->FindShockWave("BLAST"), 0);
    EXPECT_EQ(m->FindShockWave("other"), -1);
}

// body is put inside the GLOBAL section as it stands; message is a part of the expected trap text,
// not the whole of it.
struct CfgFault {
    const char *name;
    const char *body;
    const char *message;
};

TEST_F(CfgTest, ShockWaveFaultsStopTheProgram) {
    // Before MAXSHOCKWAVES is read there is no room for a wave, so a wave placed ahead of it gives
    // the same message as one too many.
    const CfgFault cases[] = {
        {"a wave before the count", "SHOCKWAVE w 0.2 20 30 1.5 5 0 0\nMAXSHOCKWAVES 2\n",
         "MAXSHOCKWAVES reached!"},
        {"more waves than the count",
         "MAXSHOCKWAVES 1\nSHOCKWAVE a 1 1 1 1 1 1 1\n"
         "SHOCKWAVE b 1 1 1 1 1 1 1\n",
         "MAXSHOCKWAVES reached!"},
        {"a second count", "MAXSHOCKWAVES 1\nMAXSHOCKWAVES 1\n", "MAXSHOCKWAVES already set!"},
        {"a wave without a name", "MAXSHOCKWAVES 1\nSHOCKWAVE\n",
         "SceneManager::xShockWave missing param 1 name"},
    };
    for (const CfgFault &c : cases) {
        SCOPED_TRACE(c.name);
        // The count survives from one read to the next. Without the reset, a later case would trap
        // because it was already set and not for its own fault.
        gametest::ResetGameState();
        auto [traps, text] = Read("g.cfg", Global(c.body));
        // Reading can go on after a trap and meet another, so the number is a lower bound.
        EXPECT_GE(traps, 1);
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
}

// The sample scene read into memory of its own, made the level's scene.
class SceneLoadTest : public gametest::SceneLoadFixture {
  protected:
    std::vector<uint8_t> SceneFile() const override { return zotools::GscSampleScene(); }
};

TEST_F(SceneLoadTest, LoadBuildsTheWorldAndUnloadClearsTheCurrentTerrain) {
    auto *m = static_cast<SceneManager *>(ThingsAdd(new SceneManager()));
    // As Load gets a pointer to the limit, a copy is passed and end_ still marks the true end for
    // the check on top_ below.
    uint32_t end = end_;
    m->Load(&Level.record, &top_, &end);
    ASSERT_NE(m->scene, nullptr);
    EXPECT_EQ(Scene.world, m->scene);
    KdTerrain *terrain = m->GetTerrain();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(NewTerrainGetCurrent(), terrain);
    EXPECT_EQ(terrain->GetSkipMask(), 1);
    const ZoVec above{5, 3, 5};
    EXPECT_EQ(NewTerrainGetHeight(&above, 0, 0, 5), 0);
    RigidBody *bodies[64];
    const int n = m->scene->GetBodies(64, bodies);
    EXPECT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        // Load gives each body a record of its own through the 32-bit user data. Records start as
        // physical, with no owner, on a 16-byte boundary.
        const auto *rec = reinterpret_cast<const BodyGameRecord *>(uintptr_t(bodies[i]->userData));
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->flags, BODYREC_PHYSICAL);
        EXPECT_EQ(rec->owner, nullptr);
        EXPECT_EQ(uintptr_t(rec) & 15, 0u);
    }
    EXPECT_EQ(ZoMemBlkCheck(m->shockWavePool), SCENE_SHOCKWAVES);
    EXPECT_LE(top_, end_);
    m->Update(nullptr, nullptr); // the world steps
    // Unload lets go of the current terrain. Scene.world is checked after ThingsClear, when the
    // manager itself has gone.
    m->Unload(&Level.record, 0);
    EXPECT_EQ(NewTerrainGetCurrent(), nullptr);
    ThingsClear();
    EXPECT_EQ(Scene.world, nullptr);
}

// The level editor's physics objects and ground query follow the world: the
// load hands both the world, the physics reset puts the editor's bodies at
// their placements inside it, and the unload forgets them.
TEST_F(SceneLoadTest, TheEditorsBodiesAndGroundFollowTheWorld) {
    auto *m = static_cast<SceneManager *>(ThingsAdd(new SceneManager()));
    uint32_t end = end_;
    m->Load(&Level.record, &top_, &end);
    ASSERT_NE(m->scene, nullptr);
    EXPECT_EQ(EdGetGroundGeom(), m->scene->GetTerrain());
    EXPECT_EQ(TheRigidHelper.world, m->scene);
    EXPECT_FLOAT_EQ(EdGetGroundHeight({5, 3, 5}, 0, 0, 100), 0);
    Rigid *r = TheRigidHelper.Create();
    ASSERT_NE(r, nullptr);
    // The height is set on the placement, not on the body. It reaches the body's transform when
    // Reset puts the body into the world.
    r->placement.m[3][1] = 6;
    m->Reset();
    EXPECT_TRUE(r->body->Is(RIGIDBODY_INSCENE));
    EXPECT_EQ(r->body->transform.m[3][1], 6);
    // The editor's bodies are taken out while the world they stand in still exists; Unload then
    // clears the helper's pointer to it.
    TheRigidHelper.RemoveAll();
    m->Unload(&Level.record, 0);
    EXPECT_EQ(TheRigidHelper.GetNumObjects(), 0);
    EXPECT_EQ(TheRigidHelper.world, nullptr);
    EXPECT_EQ(EdGetGroundGeom(), nullptr);
    ThingsClear();
}

// The game's reset lets go of what the load took: the physics pool over the
// level's memory and the terrain hook.
TEST_F(SceneLoadTest, TheGameResetLetsGoOfThePhysicsPoolAndTheTerrainHook) {
    auto *m = static_cast<SceneManager *>(ThingsAdd(new SceneManager()));
    uint32_t end = end_;
    m->Load(&Level.record, &top_, &end);
    // Both must be set before the reset, or finding them null afterwards would prove nothing.
    // Unload is not called, so the reset alone has to release them.
    ASSERT_NE(KovoPool.top, nullptr);
    ASSERT_NE(KovoHooks.terrainBuilt, nullptr);
    GameReset();
    EXPECT_EQ(Scene.world, nullptr);
    EXPECT_EQ(KovoPool.top, nullptr);
    EXPECT_EQ(KovoHooks.terrainBuilt, nullptr);
    EXPECT_EQ(NewTerrainGetCurrent(), nullptr);
}

TEST_F(SceneLoadTest, ATerrainBuiltStraightFromTheSceneBecomesCurrent) {
    alignas(16) static uint8_t memory[sizeof(KdTerrain) + 32];
    // The cursor starts one byte off on purpose: the builder rounds it up to memory + 16,
    // constructs the terrain there and leaves the cursor just behind it. The 32 extra bytes cover
    // that rounding.
    uint8_t *cursor = memory + 1;
    KdTerrain *terrain = NewTerrainFromScene(0, &cursor, 0, 0, 0, scene_);
    ASSERT_EQ(terrain, reinterpret_cast<KdTerrain *>(memory + 16));
    EXPECT_EQ(cursor, memory + 16 + sizeof(KdTerrain));
    EXPECT_EQ(NewTerrainGetCurrent(), terrain);
    const ZoVec above{5, 3, 5};
    EXPECT_EQ(NewTerrainGetHeight(&above, 0, 0, 5), 0);
    ZoGScn bare{};
    // A scene without terrain data gives null and leaves the current terrain in place.
    EXPECT_EQ(NewTerrainFromScene(0, &cursor, 0, 0, 0, &bare), nullptr);
    EXPECT_EQ(NewTerrainGetCurrent(), terrain);
    // The terrain was constructed in the caller's memory, so its destructor is called by hand and
    // no memory is freed.
    terrain->~KdTerrain();
}

} // namespace
