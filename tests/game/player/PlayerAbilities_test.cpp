// The heroes' abilities on the level's element rays: the climber starts and
// ends a climb and is guided along the wall, the fire and water walkers take
// their ground, a jump ray's target launches the Green hero, no-respawn
// areas keep the safe position, the respawn flags choose where a lost hero
// comes back, and the Brown hero acts on a creature.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "game/creatures/creature.h"
#include "game/framework/gamesys.h"
#include "game/framework/levcontrol.h"
#include "game/levels/LevelManager.h"
#include "game/player/DownloadManager.h"
#include "game/player/FPSPlayer.h"
#include "game/player/player_local.h"
#include "game/world/TargetManager.h"
#include "samplelevel.h"
#include "tests/game/player_fixture.h"

namespace {

using Points = std::vector<std::array<float, 3>>;

// A closed square on the ground from (x, z), size 4.
Points Square(float x, float z) {
    return {{x, 0, z}, {x + 4, 0, z}, {x + 4, 0, z + 4}, {x, 0, z + 4}, {x, 0, z}};
}

// The player starts at (0, 1, -5) facing +Z, inside the climbing area.
class AbilityTest : public gametest::SamplePlayerFixture {
  protected:
    std::vector<uint8_t> SceneFile() const override {
        return zotools::SampleLevelSceneWith({
            {"EnterAbilityClimbWall", Square(-2, -7)},
            {"EnterAbilityFire1", Square(20, -2)},
            {"EnterAbilityWater1", Square(80, -2)},
            {"ExitAbilityClimbTop", Square(30, -2)},
            {"ExitAbilityWaterPool", Square(40, -2)},
            {"NoRespawnPit", Square(50, -2)},
            {"EnterAbilityJump1", Square(60, -2)},
            {"AbilityDirEnterAbilityJump1", {{62, 0, 6}, {62, 2, 10}}},
        });
    }
    void AddThings() override {
        jumpRecord_.name = "EnterAbilityJump1";
        jumpRecord_.progress = 1;
        Level.record.controlLists.abilities = &jumpRecord_;
        auto [traps, text] = gametest::Trapped([&] {
            level_ = static_cast<LevelManager *>(ThingsAdd(new LevelManager(&top_, end_)));
        });
        ASSERT_EQ(traps, 0) << text;
    }
    void TearDown() override {
        Level.record.controlLists.abilities = nullptr;
        SamplePlayerFixture::TearDown();
    }
    // The hero of that slot collected and current.
    void Become(int slot) {
        player_->Collect(5, slot);
        ASSERT_EQ(player_->currentSlot, slot);
    }
    void MoveTo(float x, float z) {
        const VuVec at{x, 1, z, 1};
        TerrCharTeleport(&player_->Terr(), &at);
    }
    void Abilities(uint32_t buttons) {
        GameControls c{};
        c.buttons = buttons;
        player_->UpdateAbilities(&c);
    }
    bool Climbing() const { return (player_->Terr().flags & PLAYER_TERR_CLIMBING) != 0; }
    ElementRay *Ray(const char *name) const {
        for (int i = 0; i < level_->elementRayCount; i++)
            if (std::strcmp(level_->elementRays[i].name, name) == 0)
                return &level_->elementRays[i];
        return nullptr;
    }
    AbilityPlace jumpRecord_{};
    LevelManager *level_ = nullptr;
};

struct ClimbCase {
    const char *what;
    int slot;
    uint32_t buttons;
    bool facingAway;
    bool climbs;
};

TEST_F(AbilityTest, TheClimberStartsAClimbFacingTheRayWithTheActionHeld) {
    const ClimbCase cases[] = {
        {"the climber with the action held", HERO_BLACK, CONTROL_ACTION_HELD, false, true},
        {"without the action", HERO_BLACK, 0, false, false},
        {"facing away", HERO_BLACK, CONTROL_ACTION_HELD, true, false},
        {"another hero", HERO_BLUE, CONTROL_ACTION_HELD, false, false},
    };
    for (const ClimbCase &k : cases) {
        SCOPED_TRACE(k.what);
        player_->ResetPlayer(1);
        player_->Terr().flags &= ~PLAYER_TERR_CLIMBING;
        ElementRay *ray = Ray("EnterAbilityClimbWall");
        ASSERT_NE(ray, nullptr);
        ray->flags = 0;
        Become(k.slot);
        if (k.facingAway)
            ZoMtxPreRotateY(&player_->Terr().orient, ZoAngle(32768));
        Abilities(k.buttons);
        EXPECT_EQ(player_->abilityArea, ray);
        EXPECT_EQ(Climbing(), k.climbs);
        EXPECT_EQ((ray->flags & ELEMENTRAY_USED) != 0, k.climbs);
        if (!k.climbs)
            continue;
        // Pushed onto the wall along the ray's facing, with the record-less
        // ray's vertical strafing.
        EXPECT_EQ(player_->launchArea, ray);
        EXPECT_FLOAT_EQ(player_->pushVector.z, 4.0f);
        EXPECT_FLOAT_EQ(player_->launchBlend, 1.0f);
        EXPECT_EQ(player_->actionCoolDown, 1.0f);
        EXPECT_EQ(player_->actionObjective, 1);
        // While the cool-down runs the climb goes on without the button.
        Abilities(0);
        EXPECT_TRUE(Climbing());
        EXPECT_EQ(player_->climbRunning, 0); // renewed this frame
    }
}

TEST_F(AbilityTest, AClimbEndsUprightInAClimbExitAreaOnceTheCoolDownIsOut) {
    struct Case {
        const char *what;
        float x, upY, coolDown;
        bool ends;
    };
    const Case cases[] = {
        {"in the climb exit", 32, 1.0f, 0, true},  {"cool-down running", 32, 1.0f, 0.5f, false},
        {"still on the wall", 32, 0.9f, 0, false}, {"in a water exit", 42, 1.0f, 0, false},
        {"in no exit", 12, 1.0f, 0, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        MoveTo(k.x, 0);
        player_->Terr().flags |= PLAYER_TERR_CLIMBING;
        player_->Terr().up = VuVec{std::sqrt(1 - k.upY * k.upY), k.upY, 0, 0};
        player_->actionCoolDown = k.coolDown;
        Abilities(0);
        EXPECT_EQ(Climbing(), !k.ends);
        EXPECT_EQ(player_->climbRunning, k.ends ? 0 : 1);
    }
}

TEST_F(AbilityTest, TheClimbGuideRunsAlongTheClimbingFramesSide) {
    Become(HERO_BLACK);
    Abilities(CONTROL_ACTION_HELD);
    ASSERT_TRUE(Climbing());
    // On a wall facing +X the vertical strafe runs along Z.
    TerrChar &terr = player_->Terr();
    terr.up = VuVec{1, 0, 0, 0};
    terr.orientRows[0] = VuVec{0, -1, 0, 0};
    terr.orientRows[1] = terr.up;
    player_->aim.autoStrafe = 1;
    GameControls c{};
    player_->UpdateMovement(&c);
    EXPECT_EQ(player_->contextResult, 1);
    EXPECT_NEAR(player_->railDirection.x, 0, 1e-6f);
    EXPECT_NEAR(player_->railDirection.z, 1, 1e-6f);
    EXPECT_NEAR(player_->climbFrame.m[2][1], 1, 1e-6f); // its Z is the world up
    const VuVec &at = player_->Position();
    EXPECT_NEAR(player_->railPoint.z, at.z + 1, 1e-5f);
}

TEST_F(AbilityTest, AClimberTurnsTowardsThePushOntoTheWall) {
    Become(HERO_BLACK);
    GameControls c{};
    for (float blend : {0.0f, 1.0f}) {
        SCOPED_TRACE(blend);
        player_->ResetPlayer(2);
        player_->Terr().flags |= PLAYER_TERR_CLIMBING;
        player_->launchDirection = VuVec{4, 0, 0, 0}; // the wall lies to the right
        player_->launchBlend = blend;
        player_->UpdateMovement(&c);
        if (blend == 0)
            EXPECT_NEAR(player_->Forward().x, 0, 1e-6f);
        else
            EXPECT_GT(player_->Forward().x, 0.05f);
    }
}

TEST_F(AbilityTest, FireAndWaterRaysRaiseTheirHerosFlagOnly) {
    struct Case {
        const char *what;
        float x;
        int slot, autoSelect;
        uint64_t flag;
    };
    const Case cases[] = {
        {"Red on fire", 22, HERO_RED, 0, PLAYER_TERR_RED},
        {"Blue on water", 82, HERO_BLUE, 0, PLAYER_TERR_BLUE},
        {"Blue on fire", 22, HERO_BLUE, 0, 0},
        {"Blue on fire with AutoSelectAma", 22, HERO_BLUE, 1, PLAYER_TERR_RED},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Become(HERO_RED);
        Become(HERO_BLUE);
        player_->SelectHero(k.slot);
        GenFlags[GF_AutoSelectAma] = uint8_t(k.autoSelect);
        MoveTo(k.x, 0);
        Abilities(0);
        EXPECT_EQ(player_->Terr().flags & (PLAYER_TERR_RED | PLAYER_TERR_BLUE), k.flag);
        EXPECT_FALSE(Climbing());
        // The flags last the frame the ray holds the hero.
        MoveTo(12, 0);
        Abilities(0);
        EXPECT_EQ(player_->Terr().flags & (PLAYER_TERR_RED | PLAYER_TERR_BLUE), 0u);
    }
    GenFlags[GF_AutoSelectAma] = 0;
}

TEST_F(AbilityTest, AJumpRaysTargetLaunchesTowardsItsFrameAndMovesTheObjectiveOn) {
    ElementRay *ray = Ray("EnterAbilityJump1");
    ASSERT_NE(ray, nullptr);
    ASSERT_NE(ray->jumpTarget, nullptr);
    ASSERT_NE(level_->GetCurrentObjective(), nullptr);
    EXPECT_EQ(level_->GetCurrentObjective()->item, ray);
    MoveTo(62, 0);
    // Standing in the jump area announces the target instead of the ray.
    Abilities(0);
    EXPECT_EQ(player_->abilityArea, nullptr);
    // A target that serves no ability launches nothing.
    Target plain{};
    player_->aim.actionTarget = &plain;
    player_->launchRequest = 1;
    Abilities(0);
    EXPECT_EQ(player_->launchRequest, 0);
    EXPECT_EQ(player_->launchInProgress, 0);
    player_->aim.actionTarget = &ray->jumpTarget->target;
    player_->launchRequest = 1;
    Abilities(0);
    EXPECT_EQ(player_->actionArea, ray);
    EXPECT_EQ(player_->launchRequest, 0);
    ASSERT_EQ(player_->launchInProgress, 1);
    const VuVec &v = player_->Terr().velocity;
    EXPECT_NEAR(v.x, 0, 1e-4f);
    EXPECT_GT(v.z, 0);
    EXPECT_GT(v.y, 0);
    EXPECT_EQ(level_->GetCurrentObjective(), nullptr);
}

TEST_F(AbilityTest, TheSafePositionIsNotTakenInANoRespawnArea) {
    struct Case {
        const char *what;
        float x;
        bool taken;
    };
    for (const Case &k : {Case{"in the pit", 52, false}, Case{"beside it", 12, true}}) {
        SCOPED_TRACE(k.what);
        player_->safeTransform = ZoMtxIdentityConst;
        MoveTo(k.x, 0);
        TerrChar &terr = player_->Terr();
        terr.onGround = 1;
        terr.flags &= ~PLAYER_TERR_SETTLING;
        player_->UpdateMaskLoss();
        EXPECT_EQ(player_->safeTransform.m[3][0], k.taken ? k.x : 0.0f);
    }
}

TEST_F(AbilityTest, TheRespawnFlagsChooseTheSafePositionOrTheCheckpoint) {
    struct Case {
        const char *what;
        bool another;
        uint8_t noVykDeath, clockDeath, checkPointDeath;
        bool atSafe;
    };
    const Case cases[] = {
        {"another hero", true, 0, 0, 0, true},
        {"the last hero", false, 0, 0, 0, false},
        {"the last hero with ClockDeath", false, 0, 1, 0, false},
        {"NoVykDeath", true, 1, 0, 0, false},
        {"NoVykDeath and ClockDeath", true, 1, 1, 0, true},
        {"NoVykDeath, ClockDeath and CheckPointDeath", true, 1, 1, 1, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        player_->ResetPlayer(1);
        Become(HERO_BLUE);
        Become(HERO_RED);
        for (int slot = HERO_BLUE; slot < PLAYER_SLOTS; slot++)
            player_->slotUnavailable[slot] = k.another && slot == HERO_BLUE ? 0.0f : 1.0f;
        GenFlags[GF_NoVykDeath] = k.noVykDeath;
        GenFlags[GF_ClockDeath] = k.clockDeath;
        GenFlags[GF_CheckPointDeath] = k.checkPointDeath;
        MoveTo(12, 0);
        player_->safeTransform = player_->Transform();
        player_->maskLossDuration = 2.0f;
        player_->maskLossTimer = 2.0f - 0.5f * FrameTiming.dt;
        player_->UpdateMaskLoss();
        EXPECT_EQ(player_->maskLossTimer, 0);
        EXPECT_FLOAT_EQ(player_->Position().x, k.atSafe ? 12.0f : 0.0f);
    }
    GenFlags[GF_NoVykDeath] = GenFlags[GF_ClockDeath] = GenFlags[GF_CheckPointDeath] = 0;
}

TEST_F(AbilityTest, TheBrownHeroActsOnTheCreatureAtHand) {
    auto creature = std::make_unique<Creature>();
    Target &t = creature->owner;
    t.creatureLinks[0] = creature.get();
    struct Case {
        const char *what;
        int slot;
        uint32_t buttons;
        bool acted;
    };
    const Case cases[] = {
        {"Brown pressing", HERO_BROWN, CONTROL_ACTION, true},
        {"Brown holding on", HERO_BROWN, CONTROL_ACTION_HELD, true},
        {"Brown letting go", HERO_BROWN, 0, false},
        {"Brown holding without pressing first", HERO_BROWN, CONTROL_ACTION_HELD, false},
        {"Red pressing", HERO_RED, CONTROL_ACTION, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        creature->flags = 0;
        player_->currentSlot = k.slot;
        player_->nearbyObject = &t;
        player_->interaction = nullptr;
        GameControls c{};
        c.buttons = k.buttons;
        PlayerUseNearbyObject(player_, &c);
        EXPECT_EQ((creature->flags & (1u << 13)) != 0, k.acted);
        EXPECT_EQ(player_->interaction, k.acted ? &t : nullptr);
    }
    // The player's own record is no creature to act on.
    player_->currentSlot = HERO_BROWN;
    player_->nearbyObject = &player_->character.owner;
    const uint32_t before = player_->character.flags;
    GameControls c{};
    c.buttons = CONTROL_ACTION;
    PlayerUseNearbyObject(player_, &c);
    EXPECT_EQ(player_->character.flags, before);
}

} // namespace

namespace {

// With the character model: the take-off and the climb's model actions.
class AbilityModelTest : public AbilityTest {
  protected:
    void AddThings() override {
        AbilityTest::AddThings();
        auto [traps, text] = gametest::Trapped([&] {
            download_ = static_cast<DownloadManager *>(ThingsAdd(new DownloadManager(&top_, end_)));
        });
        ASSERT_EQ(traps, 0) << text;
    }
    DownloadManager *download_ = nullptr;
};

TEST_F(AbilityModelTest, TheGreenHeroTakesOffFromTheGroundAtAJumpTarget) {
    ElementRay *ray = Ray("EnterAbilityJump1");
    ASSERT_NE(ray, nullptr);
    struct Case {
        const char *what;
        int slot;
        uint32_t buttons;
        int onGround;
        bool jumps;
    };
    const Case cases[] = {
        {"Green holding the action", HERO_GREEN, CONTROL_ACTION_HELD, 1, true},
        {"without the action", HERO_GREEN, 0, 1, false},
        {"in the air", HERO_GREEN, CONTROL_ACTION_HELD, 0, false},
        {"another hero", HERO_RED, CONTROL_ACTION_HELD, 1, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Become(k.slot);
        download_->toy.action = TOYACT_IDLE;
        MoveTo(62, 0);
        player_->Terr().onGround = k.onGround;
        player_->aim.actionTarget = &ray->jumpTarget->target;
        Abilities(k.buttons);
        EXPECT_EQ(download_->toy.action == TOYACT_JUMP, k.jumps);
    }
}

TEST_F(AbilityModelTest, AClimbHoldsTheModelOnTheWall) {
    Become(HERO_BLACK);
    Abilities(CONTROL_ACTION_HELD);
    ASSERT_TRUE(Climbing());
    EXPECT_EQ(download_->toy.action, TOYACT_CLIMB_IDLE);
    // A running climb renews the climb action, but for the strafe right.
    for (int action : {int(TOYACT_CLIMB), int(TOYACT_CLIMB_RIGHT)}) {
        download_->toy.action = action;
        player_->actionCoolDown = 0.5f;
        MoveTo(12, 0);
        Abilities(0);
        EXPECT_EQ(download_->toy.action, action == TOYACT_CLIMB_RIGHT ? action : TOYACT_CLIMB_IDLE);
    }
}

} // namespace
