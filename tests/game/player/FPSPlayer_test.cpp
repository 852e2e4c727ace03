// The player thing in the sample level: its creation at the start
// transform, walking, turning, the look limits, the HUD timer, freezing,
// health segments, free look, the position history and the one-shot flags.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "game/player/FPSPlayer.h"
#include "game/world/SceneMgr.h"
#include "game/framework/charattrib.h"
#include "game/creatures/creature.h"
#include "game/creatures/creaturedata.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Engine/TerrainHook.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "tests/game/game_state.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "tests/game/player_fixture.h"
#include "tests/game/scene_fixture.h"
#include "game/player/player_local.h"
#include "samplelevel.h"
#include "game/framework/support.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zomem.h"

namespace {

constexpr float kWalk = gametest::SamplePlayerFixture::kWalk,
                kStrafe = gametest::SamplePlayerFixture::kStrafe,
                kEye = gametest::SamplePlayerFixture::kEye;

// The player in the sample level (gametest::SamplePlayerFixture).
class PlayerTest : public gametest::SamplePlayerFixture {
  protected:
    // One frame of the player (and the world) with the given controls.
    void Frame(const GameControls &c) {
        GameControls copy = c;
        GameSys.playTime += FrameTiming.dt;
        player_->Update(&copy, nullptr);
    }
    void Frames(int n, const GameControls &c) {
        for (int i = 0; i < n; i++)
            Frame(c);
    }
    static GameControls Stick(float moveX, float moveY, float lookX = 0, float lookY = 0) {
        GameControls c{};
        c.moveX = moveX;
        c.moveY = moveY;
        c.lookX = lookX;
        c.lookY = lookY;
        return c;
    }
    VuVec Pos() const { return player_->Position(); }
    // Speed along the forward axis over n frames.
    float ForwardSpeedOver(int n, const GameControls &c) {
        const VuVec a = Pos();
        const VuVec f = player_->Forward();
        Frames(n, c);
        const VuVec b = Pos();
        return ((b.x - a.x) * f.x + (b.z - a.z) * f.z) / (float(n) * FrameTiming.dt);
    }
};

TEST_F(PlayerTest, IsMadeAtTheStartTransform) {
    EXPECT_EQ(thePlayer, player_);
    EXPECT_EQ(player_->thingType, QF_FPSPLAYER);
    EXPECT_EQ(player_->active, 1);
    EXPECT_FLOAT_EQ(Pos().x, 0);
    EXPECT_FLOAT_EQ(Pos().y, 1);
    EXPECT_FLOAT_EQ(Pos().z, -5);
    EXPECT_FLOAT_EQ(player_->Forward().z, 1);
    EXPECT_EQ(player_->currentSlot, 0);
    EXPECT_EQ(player_->healthSegments, 9);
    EXPECT_EQ(player_->GetSlotCharacter(-1), 0);
    EXPECT_EQ(player_->GetCharAttrib(-1), CharAttribGet(0));
    EXPECT_EQ(player_->GetSlotCharacter(HERO_SEVENTH), PLAYER_NO_CHARACTER);
    EXPECT_EQ(player_->GetCharAttrib(HERO_SEVENTH), nullptr);
}

// Backwards at full stick goes as fast as forwards for a hero of half the
// walking speed: the input is halved before the body's friction acts on it.
TEST_F(PlayerTest, WalksBackwardsAtHalfSpeed) {
    Frames(30, Stick(0, 0)); // settle on the floor
    ForwardSpeedOver(60, Stick(0, 1));
    const float forward = ForwardSpeedOver(10, Stick(0, 1));
    EXPECT_GT(forward, 0.5f * kWalk);
    EXPECT_LE(forward, kWalk);
    ForwardSpeedOver(90, Stick(0, -1));
    const float backward = ForwardSpeedOver(10, Stick(0, -1));
    EXPECT_LT(backward, 0);
    for (int id = 0; id < 6; id++)
        CharAttribGet(id)->WalkSpeed = kWalk * PLAYER_BACKWARD;
    ForwardSpeedOver(90, Stick(0, 1));
    const float halfForward = ForwardSpeedOver(10, Stick(0, 1));
    EXPECT_NEAR(-backward, halfForward, 0.02f);
}

TEST_F(PlayerTest, SideStickTurnsInPlace) {
    Frames(30, Stick(0, 0));
    const VuVec before = Pos();
    const VuVec facing = player_->Forward();
    Frames(20, Stick(1, 0));
    const VuVec after = Pos();
    EXPECT_NEAR(after.x, before.x, 0.05f);
    EXPECT_NEAR(after.z, before.z, 0.05f);
    const VuVec now = player_->Forward();
    EXPECT_LT(facing.x * now.x + facing.z * now.z, 0.9f); // it turned
    EXPECT_NEAR(now.x * now.x + now.z * now.z, 1.0f, 1e-3f);
    // Once the stick is let go the turn dies away and stays stopped.
    Frames(30, Stick(0, 0));
    const VuVec settled = player_->Forward();
    Frames(30, Stick(0, 0));
    EXPECT_FLOAT_EQ(player_->Forward().x, settled.x);
    EXPECT_FLOAT_EQ(player_->Forward().z, settled.z);
}

TEST_F(PlayerTest, PitchStaysWithinTheLookScaleLimits) {
    GameSys.genFlags[GF_NoFreeLookMove] = 1; // the right stick looks freely
    for (float scale : {1.0f, 0.25f, 2.0f}) {
        SCOPED_TRACE(scale);
        const float limit = 6400.0f * std::sqrt(scale);
        for (float y : {1.0f, -1.0f}) {
            for (int i = 0; i < 60; i++) {
                // Without a scope the look scale eases back to 1; hold it.
                player_->lookScale = scale;
                Frame(Stick(0, 0, 0, y));
                ASSERT_LE(std::abs(int(player_->angles[PANG_PITCH])), int(limit));
            }
        }
    }
}

// Each case with a player and a HUD of its own.
struct HudCase {
    int hudOff;
    int expectOpen;
};
class PlayerHudTest : public PlayerTest, public testing::WithParamInterface<HudCase> {};

TEST_P(PlayerHudTest, HudOffHidesTheHudOnceTheShowTimerRunsOut) {
    const HudCase &k = GetParam();
    GUIMaker *gui = zotest::MakeGui();
    GUIWindow *hex = zotest::AddGuiWindow(gui, 0, "hex_char");
    if (k.hudOff) // shown when it should go, hidden when it should come
        hex->SetState(1);
    GameSys.hudOff = k.hudOff;
    player_->PingHud();
    Frames(25, Stick(0, 0)); // 0.83 s
    EXPECT_EQ(hex->m_state, k.hudOff);
    Frames(6, Stick(0, 0));
    EXPECT_EQ(hex->m_state, k.expectOpen);
    EXPECT_EQ(player_->hudShowTimer, 0);
}

INSTANTIATE_TEST_SUITE_P(HudOffAndOn, PlayerHudTest, testing::Values(HudCase{1, 0}, HudCase{0, 1}),
                         [](const testing::TestParamInfo<HudCase> &i) {
                             return i.param.hudOff ? std::string("HudOff") : std::string("HudOn");
                         });

TEST_F(PlayerTest, InactiveFreezesEverything) {
    Frames(10, Stick(0, 1));
    player_->active = 0;
    player_->fireHold = 0.5f;
    GameSys.genFlags[GF_LotsKelo] = 1;
    std::vector<uint8_t> before(sizeof(FPSPlayer));
    std::memcpy(before.data(), static_cast<void *>(player_), sizeof(FPSPlayer));
    GameControls c = Stick(1, 1, 1, 1);
    c.buttons = CONTROL_FIRE | CONTROL_NEXT_HERO;
    Frames(20, c);
    EXPECT_EQ(std::memcmp(before.data(), static_cast<void *>(player_), sizeof(FPSPlayer)), 0);
    EXPECT_EQ(GameSys.genFlags[GF_LotsKelo], 1);
}

TEST_F(PlayerTest, HealthSegments) {
    struct Case {
        float fraction;
        int segments;
    } cases[] = {{1.0f, 9}, {0.001f, 1}, {0.0f, 0}, {0.5f, 5}, {-1.0f, 0}, {2.0f, 9}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.fraction);
        EXPECT_EQ(PlayerHealthSegments(k.fraction * 100.0f, 100.0f), k.segments);
    }
    Frame(Stick(0, 0));
    EXPECT_EQ(player_->healthSegments, 9);
}

TEST_F(PlayerTest, FreeLookByTheRightStickAloneStopsWalking) {
    GameSys.genFlags[GF_NoFreeLookMove] = 1;
    Frames(30, Stick(0, 0));
    Frame(Stick(0, 0, 0, 0.5f));
    EXPECT_EQ(player_->freeLook, 2);
    const VuVec before = Pos();
    Frame(Stick(0, 1, 0, 0.5f));
    EXPECT_NEAR(Pos().z, before.z, 1e-3f);
    Frames(20, Stick(0, 1));
    EXPECT_GT(Pos().z, before.z + 0.5f);
}

TEST_F(PlayerTest, PastPositionNeverReadsTheOldestSample) {
    GameSys.playTime = 10.0f;
    for (HistorySample &s : player_->history)
        s = HistorySample{{1, 2, 3, 1}, {1, 0, 0, 0}, 9.9f};
    player_->historyIndex = 31;
    player_->history[0] = HistorySample{{7, 7, 7, 1}, {0, 0, 0, 0}, 1.0f}; // the oldest
    VuVec out{-1, -1, -1, -1};
    player_->GetPastPosition(0.5f, 1.0f, &out);
    EXPECT_EQ(out.x, -1); // nothing old enough but the oldest: unwritten
    EXPECT_EQ(out.w, -1);

    player_->history[1].time = 5.0f; // now old enough, examined last
    player_->GetPastPosition(0.5f, 0.5f, &out);
    EXPECT_FLOAT_EQ(out.x, 1 + 1 * (10.0f - 5.0f) * 0.5f);
    EXPECT_FLOAT_EQ(out.y, 2);
    player_->GetPastPosition(0.5f, 0.0f, &out);
    EXPECT_FLOAT_EQ(out.x, 1);
}

TEST_F(PlayerTest, HistoryTakesOneSampleAtMostEveryInterval) {
    player_->ResetPlayer(1);
    EXPECT_EQ(player_->historyIndex, 0);
    VuVec out{-1, -1, -1, -1};
    GameSys.playTime = 0;
    player_->GetPastPosition(1.0f, 0.0f, &out);
    EXPECT_EQ(out.x, -1);    // before the level started: nothing
    Frames(30, Stick(0, 0)); // 1 s at 30 frames a second
    EXPECT_GE(player_->historyIndex, 7);
    EXPECT_LE(player_->historyIndex, 10); // at most one every 0.1 s
    player_->GetPastPosition(0.05f, 0.0f, &out);
    EXPECT_FLOAT_EQ(out.x, player_->history[player_->historyIndex].position.x);
}

TEST_F(PlayerTest, OneShotFlagsAreClearedOnceServed) {
    uint8_t *flags = GameSys.genFlags;
    flags[GF_LotsKelo] = 1;
    Frame(Stick(0, 0));
    EXPECT_EQ(flags[GF_LotsKelo], 0);
    EXPECT_FLOAT_EQ(player_->keloCount, 1000);
    EXPECT_FLOAT_EQ(player_->keloTotal, 1000);
    Frame(Stick(0, 0));
    EXPECT_FLOAT_EQ(player_->keloCount, 1000);

    player_->slotUnavailable[HERO_GREEN] = 1.0f;
    flags[GF_AllAma] = 1;
    Frame(Stick(0, 0));
    EXPECT_EQ(flags[GF_AllAma], 0);
    for (int slot = 0; slot < 6; slot++)
        EXPECT_EQ(player_->slotUnavailable[slot], 0) << slot;
    EXPECT_EQ(player_->currentSlot, HERO_BLACK); // the last non-empty slot selected

    flags[GF_DieNow] = 1;
    Frame(Stick(0, 0));
    EXPECT_EQ(flags[GF_DieNow], 0);
    EXPECT_GT(player_->maskLossTimer, 0); // full health, and still the mask goes
}

TEST_F(PlayerTest, AHitOnItsCreatureFlashesAndSoundsTheHurtNextFrame) {
    struct Case {
        int damage, invuln;
        bool marked;
    } cases[] = {{10, 0, true}, {0, 0, false}, {10, 1 << 0, false}};
    for (const Case &k : cases) {
        player_->hurtSoundRequest = 0;
        player_->flashKind = 0;
        player_->flashTimer = 0;
        player_->hurtCoolDown = 0;
        player_->character.invulnFlags = k.invuln;
        const float before = player_->health;
        Creature::ApplyDamage(&player_->character, k.damage, 0, nullptr, nullptr, 0);
        EXPECT_EQ(player_->hurtSoundRequest, k.marked ? 1 : 0) << k.damage << " " << k.invuln;
        EXPECT_FLOAT_EQ(player_->health, before - (k.marked ? k.damage : 0));
        Frame(Stick(0, 0));
        EXPECT_EQ(player_->hurtSoundRequest, 0);
        EXPECT_EQ(player_->flashKind, k.marked ? 3 : 0) << k.damage << " " << k.invuln;
    }
    player_->character.invulnFlags = 0;
}

TEST_F(PlayerTest, NonFiniteValuesAreRefused) {
    Frames(10, Stick(0, 1));
    // Facing straight along up: no side axis can be built from the two.
    player_->Terr().orient.m[2][0] = player_->Terr().orient.m[2][2] = 0;
    player_->Terr().orient.m[2][1] = 1;
    const VuMtx before = player_->Transform();
    player_->lookScale = 0; // an infinite view scale
    Frame(Stick(0, 1));
    Frame(Stick(NAN, INFINITY, -NAN, 1e30f)); // a recording's garbage
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++) {
            EXPECT_TRUE(std::isfinite(player_->Transform().m[r][k]));
            EXPECT_EQ(player_->Transform().m[r][k], before.m[r][k]);
        }
    for (const auto &row : player_->cameraMatrix.m)
        for (float v : row)
            EXPECT_TRUE(std::isfinite(v));
    for (float v :
         {player_->Terr().velocity.x, player_->Terr().velocity.y, player_->Terr().velocity.z})
        EXPECT_TRUE(std::isfinite(v));
}

} // namespace

namespace {

TEST_F(PlayerTest, DeadSkipsTheTerrainMoveAndTheSwitchLockLastsOneFrame) {
    Frames(30, Stick(0, 0));
    player_->heroSwitchLock = 1;
    Frame(Stick(0, 0));
    EXPECT_EQ(player_->heroSwitchLock, 0); // a level feature sets it again every frame
    player_->dead = 1;
    const VuVec before = Pos();
    Frames(20, Stick(0, 1));
    EXPECT_EQ(Pos().x, before.x);
    EXPECT_EQ(Pos().y, before.y);
    EXPECT_EQ(Pos().z, before.z);
}

} // namespace
