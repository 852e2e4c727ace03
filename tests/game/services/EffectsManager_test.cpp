// The effects manager: the things scene from the cut-scene manager with its
// specials and rigid explosions, the level's particle files, and the frame
// step of the effects and of the beams and arcs while the game is halted.
#include <gtest/gtest.h>

#include "game/cutscene/CutSceneManager.h"
#include "game/framework/VPAllocator.h"
#include "game/framework/lev.h"
#include "game/framework/readcfg_global.h"
#include "game/services/EffectsManager.h"
#include "mtl_fixture.h"
#include "tests/game/game_state.h"
#include "zodlist.h"
#include "zotrig.h"
#include "zogscn.h"
#include "zospecial.h"

namespace {

// Scenes are read with their materials: the material system runs.
class EffectsTest : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        gametest::ResetGameState();
        ZoDisplayListsInit();
        ZoTrigInit();
        pool_.assign(kPoolBytes + 16, 0);
        // Rounding up to a multiple of 16 skips at most 15 bytes, so the 16 spare bytes in the
        // vector keep the full kPoolBytes inside it.
        top_ = (uint32_t(uintptr_t(pool_.data())) + 15) & ~15u;
        end_ = top_ + kPoolBytes;
        GlobalAllocatorInit(&top_, end_);
        // Both allocators advance the same top_, so their blocks follow each other in one pool and
        // cannot overlap.
        VpPoolTop = &top_;
        VpPoolEnd = end_;
        FrameTiming.dt = 0.1f;
    }
    void TearDown() override {
        // Traps raised while deleting are caught and their count is dropped. The effects manager
        // goes first because its things scene was obtained from the cut-scene manager. Either
        // pointer may still be null when Make did not finish, and deleting null does nothing.
        gametest::Trapped([&] {
            delete effects;
            delete cuts;
        });
        gametest::ResetGameState();
        ZoDisplayListsInit();
        MtlSystem::TearDown();
    }
    static constexpr uint32_t kPoolBytes = 2 << 20;
    std::vector<uint8_t> pool_;
    PoolRecord top_ = 0;
    uint32_t end_ = 0;
    // The order matters: the effects manager looks for the things scene in the cut-scene manager
    // while it is being constructed.
    void Make() {
        cuts = new CutSceneManager();
        effects = new EffectsManager();
    }
    CutSceneManager *cuts = nullptr;
    EffectsManager *effects = nullptr;
};

TEST_F(EffectsTest, WithoutTheThingsSceneTheGameStops) {
    const auto [traps, text] = gametest::Trapped([&] { Make(); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("things scene not found in cutscene manager"), std::string::npos);
}

TEST_F(EffectsTest, TheThingsSceneGivesTheSpecialsTheLaserTheShieldAndTheRigidExplosions) {
    gametest::UseThingsScene();
    // Two definitions of one special share its entry; an unknown one gets none.
    static RigidExplosion d[3];
    // The definitions form a linked list through their last member. Every slot starts at -1, so a
    // slot that was given out can be told from one that was not.
    d[0] = RigidExplosion{"Halo1", -1, 0, 0, {}, &d[1]};
    d[1] = RigidExplosion{"HALO1", -1, 0, 0, {}, &d[2]};
    d[2] = RigidExplosion{"NoSuchThing", -1, 0, 0, {}, nullptr};
    // The configuration still holds this pointer when TearDown begins, after the test's locals are
    // gone, so the array has to be static.
    GlobalConfig.explosions = &d[0];
    const auto [traps, text] = gametest::Trapped([&] { Make(); });
    ASSERT_EQ(traps, 0) << text;
    ASSERT_NE(effects->thingsScene, nullptr);
    EXPECT_EQ(effects->thingsScene, cuts->FindScene("MISC/things.gsc"));
    EXPECT_STREQ(ZoSpecialGetName(&effects->thingSpecials[0]), "KeloAmmo_A_Lvl1");
    EXPECT_STREQ(ZoSpecialGetName(&effects->thingSpecials[17]), "KeloAmmo_F_Lvl3");
    EXPECT_STREQ(ZoSpecialGetName(&effects->thingSpecials[20]), "Tarnevox_HealthHeart");
    // A null scene marks an entry without a special. It does not end the filling: entry 26 further
    // on has its own.
    EXPECT_EQ(effects->thingSpecials[21].scene, nullptr);
    EXPECT_STREQ(ZoSpecialGetName(&effects->thingSpecials[26]), "Pelzo_Black");
    EXPECT_STREQ(ZoSpecialGetName(&effects->greenLaser), "green_laser");
    // Names are matched without regard to case, so "HALO1" reuses the entry of "Halo1" and the one
    // after it stays empty.
    EXPECT_EQ(d[0].slot, EFFECTS_RIGID_FIRST);
    EXPECT_EQ(d[1].slot, EFFECTS_RIGID_FIRST);
    EXPECT_EQ(d[2].slot, -1);
    EXPECT_EQ(effects->thingSpecials[EFFECTS_RIGID_FIRST + 1].scene, nullptr);
    // Of two definitions with the same name, the first in the list is returned.
    EXPECT_EQ(EffectsManager::FindRigidExplosion("halo1"), &d[0]);
    EXPECT_EQ(effects->enemyShield.scene, nullptr); // found after the load
    effects->PostLoad(nullptr, nullptr, nullptr);
    EXPECT_STREQ(ZoSpecialGetName(&effects->enemyShield), "ENEMY_SHIELD");
}

TEST_F(EffectsTest, TheHalosAndTheLightShaftAreThingsOthersFindByName) {
    gametest::UseThingsScene();
    Make();
    for (const char *name : {"Halo1", "halo2", "LightShaft"}) {
        ZoHSpecial h;
        EXPECT_EQ(effects->FindThing(name, &h), 1) << name;
        EXPECT_EQ(h.scene, effects->thingsScene);
    }
    // The handle is left unset on purpose of the check below: a failed search must itself clear
    // the scene, not leave the caller's old value.
    ZoHSpecial h;
    EXPECT_EQ(effects->FindThing("Halo3", &h), 0);
    EXPECT_EQ(h.scene, nullptr);
    EXPECT_EQ(effects->FindThing(nullptr, &h), 0);
}

TEST_F(EffectsTest, LoadingWithAParticleListStillSetStops) {
    gametest::UseThingsScene();
    Make();
    ZoGScn scene{};
    LevelRecord level{};
    level.scene = &scene;
    level.path = "nowhere";
    effects->Load(&level, nullptr, nullptr); // no files: nothing read
    EXPECT_EQ(effects->particleList, -1);
    EXPECT_EQ(effects->levelPartPage, -1);
    // Only -1 means that no list is set; 0 is already a list, and loading over it traps.
    effects->particleList = 0;
    const auto [traps, text] = gametest::Trapped([&] { effects->Load(&level, nullptr, nullptr); });
    EXPECT_GE(traps, 1);
    EXPECT_NE(text.find("ParticlePage already set"), std::string::npos);
    effects->particleList = -1;
    effects->Load(nullptr, nullptr, nullptr); // without a level nothing happens
}

TEST_F(EffectsTest, HaltedTheEffectsStandWhileBeamsAndArcsGoOn) {
    gametest::UseThingsScene();
    Make();
    int32_t cursor = -1;
    // The beam gets a life of 1 second, and the cursor receives the index of its slot.
    ASSERT_EQ(EffectsManager::KeepTrackedEffect(effects->tracked, 7, &cursor, {0, 0, 0, 1},
                                                {4, 0, 0, 1}, nullptr, 1.0f),
              1);
    const ZoAngle phase = effects->arcs.phaseA;
    GameSys.halted = 1;
    GameSys.screenTintOn = 1;
    // While halted the common step is 0, yet Update still moves beams and arcs by FrameTiming.dt:
    // the life goes from 1.0 to 0.9.
    EXPECT_EQ(EffectsManager::TimeStep(), 0.0f);
    effects->Update(nullptr, nullptr);
    EXPECT_FLOAT_EQ(effects->tracked[cursor].lifeLeft, 0.9f);
    // The phase gains 32768 a second, here 3276.8 cut to 3276. The cast back to ZoAngle makes the
    // comparison hold if the sum wraps.
    EXPECT_EQ(effects->arcs.phaseA, ZoAngle(phase + int(0.1f * 32768)));
    EXPECT_EQ(GameSys.screenTintOn, 0); // a one-frame request
    GameSys.runWhileHalted = 1;
    EXPECT_EQ(EffectsManager::TimeStep(), 0.1f);
    GameSys.halted = 0;
    GameSys.runWhileHalted = 0;
    EXPECT_EQ(EffectsManager::TimeStep(), 0.1f);
}

TEST_F(EffectsTest, APathPositionOfExactlyOneStaysAndOnlyMoreWraps) {
    TrackedEffect t{};
    t.lifeTotal = t.lifeLeft = 1.0f;
    // The timer outlasts both steps, so flicker cannot switch the beam off in between.
    t.flickerTimer = 100.0f;
    t.flags = TRACKED_ON;
    t.settings[4] = 1.0f; // a turn a second, no modulation
    t.pathPosition = 0.5f;
    // 0.5 + 0.5 lands on 1.0 and is kept; the next step reaches 1.25 and wraps to 0.25.
    EffectsManager::UpdateTrackedEffect(&t, 0.5f);
    EXPECT_EQ(t.pathPosition, 1.0f);
    EffectsManager::UpdateTrackedEffect(&t, 0.25f);
    EXPECT_FLOAT_EQ(t.pathPosition, 0.25f);
}

TEST_F(EffectsTest, TheEffectNameTableStartsNothingForTypesThatAreMissing) {
    gametest::UseThingsScene();
    Make();
    for (int i = 0; i < EFFECTS_EFFECT_TYPES; ++i)
        EXPECT_EQ(effects->effectTypes[i], -1);
    // The result is -1 both for a type that was not found and for a name that is not known, so
    // callers cannot tell the two apart.
    EXPECT_EQ(effects->StartNamedEffect("gen01", {0, 0, 0, 1}), -1);
    EXPECT_EQ(effects->StartNamedEffect("unknown", {0, 0, 0, 1}), -1);
    EXPECT_EQ(effects->StartEffect(4, {0, 0, 0, 1}), -1);
    EXPECT_EQ(effects->FindParticleType(""), -1);
    // A failed search's -1 can be passed straight on as the type: nothing starts and -1 comes
    // back.
    EXPECT_EQ(effects->StartParticles(-1, {0, 0, 0, 1}), -1);
}

} // namespace
