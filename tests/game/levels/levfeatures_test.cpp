// The level's small features: damage areas against real constructions, the
// context camera path over the ground, boss vortices, template
// constructions, the button hint of a stage, camera point visibility and
// the light shaft's fade and cross-fade.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cu2file.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/levcontrol.h"
#include "game/framework/spline.h"
#include "game/levels/LevelManager.h"
#include "game/levels/levconstruct.h"
#include "game/levels/levshootable.h"
#include "game/player/FPSPlayer.h"
#include "game/player/player_local.h"
#include "game/world/TargetManager.h"
#include "gcutscn.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/game_frame.h"
#include "tests/game/player_fixture.h"
#include "zoanim.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zomem.h"

namespace {
using gametest::Trapped;

VuVec At(float x, float z) {
    return {x, 0, z, 1};
}

class LevelFeatureTest : public gametest::GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        std::memset(GenFlags, 0, sizeof GenFlags);
    }
    void TearDown() override {
        // The tests' constructions and records lived on their stacks: the
        // manager's end must not walk them.
        level_.controlLists.puzzles = nullptr;
        level_.controlLists.shootables = nullptr;
        Trapped([&] { delete manager_; });
        Trapped([&] { delete player_; });
        LevelWorld = nullptr;
        std::memset(GenFlags, 0, sizeof GenFlags);
        GameFrameTest::TearDown();
    }
    LevelManager *Make() {
        LevelWorld = &level_;
        auto [traps, text] = Trapped([&] { manager_ = new LevelManager(&top_, end_); });
        EXPECT_EQ(traps, 0) << text;
        return manager_;
    }
    void PostLoad() {
        uint32_t end = end_;
        auto [traps, text] = Trapped([&] { manager_->PostLoad(&level_, &top_, &end); });
        EXPECT_EQ(traps, 0) << text;
    }
    FPSPlayer *MakePlayer() {
        gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
        auto [traps, text] = Trapped([&] { player_ = new FPSPlayer(&top_, end_); });
        EXPECT_EQ(traps, 0) << text;
        return player_;
    }
    // Closed squares of the level scene, in scene splines.
    void Square(const char *name, float x0, float z0, float size) {
        names_.emplace_back(name);
        points_.push_back({x0, 0, z0, x0 + size, 0, z0, x0 + size, 0, z0 + size, x0, 0, z0 + size});
    }
    void BuildScene() {
        recs_.assign(names_.size(), ZoGScnSpline{});
        for (size_t i = 0; i < names_.size(); i++)
            recs_[i] = {int16_t(points_[i].size() / 3), 12, names_[i].c_str(), points_[i].data()};
        scene_.splines = recs_.data();
        scene_.splineCount = int32_t(recs_.size());
        level_.scene = &scene_;
    }
    LevelRecord level_{};
    ZoGScn scene_{};
    std::vector<std::string> names_;
    std::vector<std::vector<float>> points_;
    std::vector<ZoGScnSpline> recs_;
    LevelManager *manager_ = nullptr;
    FPSPlayer *player_ = nullptr;
    CreatureDef playerDef_{};
};

// A "Dam" area hurts unless its named construction is built; a stage with a
// cut-scene instance counts once it is built; an unknown name always hurts.
TEST_F(LevelFeatureTest, ADamAreaStopsHurtingWhenItsConstructionIsBuilt) {
    Square("ActionDamPuzzleBridge", 0, 0, 4);
    Square("ActionDamPuzzleNobody", 10, 0, 4);
    BuildScene();
    alignas(16) ZoGCutSceneInst build{};
    PuzzleStage stage{};
    Puzzle bridge{};
    bridge.name = "Bridge";
    bridge.firstStage = &stage;
    bridge.stageCount = 1;
    stage.puzzle = &bridge;
    stage.flags = 1;
    level_.controlLists.puzzles = &bridge;
    MakePlayer();
    LevelManager *m = Make();
    PostLoad();
    ASSERT_EQ(m->actionAreaCount, 2);
    EXPECT_EQ(m->actionAreas[0].construction, &bridge);
    EXPECT_EQ(m->actionAreas[1].construction, nullptr);
    StageRunOf(&stage).instance = &build;
    struct Case {
        float x;
        uint32_t built;
        float loss;
    } cases[] = {
        {2, 0, 10.0f}, {2, STAGERUN_BUILT, 0.0f}, {12, 0, 10.0f}, {12, STAGERUN_BUILT, 10.0f}};
    for (const Case &c : cases) {
        StageRunOf(&stage).flags = c.built;
        player_->health = 50.0f;
        player_->hurtCoolDown = 0;
        player_->character.terr.centre = At(c.x, 2);
        m->UpdateActionAreas();
        EXPECT_EQ(player_->health, 50.0f - c.loss) << c.x << " " << c.built;
    }
    // Every frame the cool-down allows takes 10.
    StageRunOf(&stage).flags = 0;
    player_->character.terr.centre = At(2, 2);
    player_->health = 50.0f;
    for (int frame = 0; frame < 3; frame++) {
        player_->hurtCoolDown = 0;
        m->UpdateActionAreas();
    }
    EXPECT_EQ(player_->health, 20.0f);
    StageRunOf(&stage).instance = nullptr;
    level_.controlLists.puzzles = nullptr; // the list dies with this body
}

// Three creature areas (common, A and the end marker) give one record.
TEST_F(LevelFeatureTest, ThreeCreatureAreasGiveOneRecordWithIndexOne) {
    Square("CaveA", 0, 0, 4);
    BuildScene();
    level_.areaNames[0] = "Common";
    level_.areaNames[1] = "CaveA";
    level_.areaNames[2] = "End";
    level_.areaCount = 3;
    MakePlayer();
    LevelManager *m = Make();
    ASSERT_EQ(m->creatureAreaCount, 1);
    EXPECT_EQ(m->creatureAreas[0].index, 1);
    EXPECT_STREQ(m->creatureAreas[0].name, "CaveA");
    player_->character.terr.centre = At(2, 2);
    m->UpdateCreatureAreas();
    EXPECT_EQ(m->creatureAreaHere, &m->creatureAreas[0]);
    player_->character.terr.centre = At(20, 2);
    m->UpdateCreatureAreas();
    EXPECT_EQ(m->creatureAreaHere, nullptr);
}

// The boss vortices: one per BOSSVORTEX record, breakable below the whole
// Kelo count, never behind a standing HIDDEN shootable; too few instances
// stop the set-up.
TEST_F(LevelFeatureTest, ABossVortexBreaksOnlyBelowTheWholeKeloCount) {
    MakePlayer();
    LevelManager *m = Make();
    Shootable vortex{}, plain{};
    vortex.name = "Vortex";
    vortex.flags = SHOOT_BOSS_VORTEX;
    vortex.hidden = "Cover";
    vortex.next = &plain;
    plain.name = "Plain";
    level_.controlLists.shootables = &vortex;
    std::vector<ShootableInstance> instances(3);
    instances[0].name = "Plain1";
    instances[0].record = &plain;
    instances[1].name = "Vortex1";
    instances[1].record = &vortex;
    instances[1].health = 5;
    instances[2].name = "Cover";
    instances[2].record = &plain;
    m->shootables = instances.data();
    m->shootableSize = m->shootableCount = 3;
    auto [traps, text] = Trapped([&] { m->SetupBossVortices(&top_, end_); });
    ASSERT_EQ(traps, 0) << text;
    ASSERT_EQ(m->bossVortexCount, 1);
    EXPECT_EQ(m->bossVortices[0], &instances[1]);
    struct Case {
        float kelo;
        int16_t cover;
        int breakable;
    } cases[] = {{5.9f, 0, 0}, {6.0f, 0, 1}, {6.0f, 1, 0}, {100.0f, 1, 0}, {100.0f, 0, 1}};
    for (const Case &c : cases) {
        player_->keloCount = c.kelo;
        instances[2].enabled = c.cover;
        EXPECT_EQ(m->BossVortexBreakable(), c.breakable) << c.kelo << " " << c.cover;
    }
    instances[1].health = 0;
    EXPECT_EQ(m->BossVortexBreakable(), 0);
    // A second BOSSVORTEX record without an instance.
    Shootable orphan{};
    orphan.name = "Orphan";
    orphan.flags = SHOOT_BOSS_VORTEX;
    plain.next = &orphan;
    auto [traps2, text2] = Trapped([&] { m->SetupBossVortices(&top_, end_); });
    EXPECT_EQ(traps2, 1);
    EXPECT_NE(text2.find("Mismatch in BossVortices"), std::string::npos) << text2;
    m->shootables = nullptr;
    m->shootableSize = m->shootableCount = 0;
    m->bossVortices = nullptr;
    m->bossVortexCount = 0;
    level_.controlLists.shootables = nullptr;
}

// Template constructions are those named "TCons..." in list order, up to
// the capacity.
TEST_F(LevelFeatureTest, TemplateConstructionsStopAtTheCapacity) {
    std::vector<Puzzle> list(6);
    const char *names[6] = {"Gate", "TConst1", "TConst2", "TCONST3", "TCons4", "TConst5"};
    for (int i = 0; i < 6; i++) {
        list[i].name = names[i];
        list[i].next = i + 1 < 6 ? &list[i + 1] : nullptr;
        list[i].prev = i > 0 ? &list[i - 1] : nullptr;
    }
    level_.controlLists.puzzles = &list[0];
    LevelManager *m = Make();
    Puzzle *out[6] = {};
    EXPECT_EQ(m->CollectTemplateConstructions(out, 2), 2);
    EXPECT_EQ(out[0], &list[1]);
    EXPECT_EQ(out[1], &list[2]);
    EXPECT_EQ(m->CollectTemplateConstructions(out, 6), 4); // case counts; "TCons" is enough
    EXPECT_EQ(out[2], &list[4]);
    EXPECT_EQ(out[3], &list[5]);
    EXPECT_EQ(m->CollectTemplateConstructions(out, 0), 0);
    EXPECT_EQ(m->CollectTemplateConstructions(nullptr, 6), 0);
    level_.controlLists.puzzles = nullptr;
}

// The button hint: a hold stage asks until its NOHOLD time has played, a
// gold stage asks only before its cut-scene plays.
TEST(StageButtonTest, ANoHoldStageAsksUntilItsTimeHasPlayed) {
    ZoGCutSceneData image{};
    alignas(16) ZoGCutSceneInst inst{};
    inst.image = &image;
    inst.rate = 30.0f;
    PuzzleStage stage{};
    StageRunOf(&stage).instance = &inst;
    stage.flags = 1 | STAGE_NO_HOLD;
    stage.noHoldValue = 2.0f;
    EXPECT_EQ(StageNeedsButton(&stage), 1); // not playing: the button starts it
    inst.flags = ZOGCUTF_PLAYING;
    inst.time = 2.0f * 30.0f + 1.0f; // exactly 2.0 seconds played
    EXPECT_EQ(StageNeedsButton(&stage), 1);
    inst.time += 0.5f;
    EXPECT_EQ(StageNeedsButton(&stage), 0);
    stage.noHoldValue = 0.0f;
    EXPECT_EQ(StageNeedsButton(&stage), 0);
    stage.flags = 1 | (uint64_t(7) << STAGE_COLOUR_SHIFT); // gold
    EXPECT_EQ(StageNeedsButton(&stage), 0);
    inst.flags = 0;
    EXPECT_EQ(StageNeedsButton(&stage), 1);
    stage.flags = 1 | STAGE_NO_BUTTON;
    EXPECT_EQ(StageNeedsButton(&stage), 0);
    StageRunOf(&stage).instance = nullptr;
    EXPECT_EQ(StageNeedsButton(&stage), 0);
    EXPECT_EQ(StageNeedsButton(nullptr), 0);
}

// Camera points: one refreshed a frame; visible only between 2 and 500
// units and no more than 30 degrees above or below the view.
TEST_F(LevelFeatureTest, ACameraPointIsSeenBetweenItsDistancesAndAngles) {
    const float r20 = 20.0f * 3.14159265f / 180.0f;
    struct Case {
        const char *name;
        float x, y;
        bool visible;
    } cases[] = {
        {"CamPoiNoRayNear", 2.0f, 0, false},
        {"CamPoiNoRayFar", 500.0f, 0, false},
        {"CamPoiNoRayHigh", 7.0710678f, 7.0710678f, false},
        {"CamPoiNoRayLow", 10.0f * std::cos(r20), -10.0f * std::sin(r20), true},
        {"CamPoiNoRayAhead", 10.0f, 0, true},
        {"CamPoiNoRayBetween", 499.0f, 0, true},
    };
    constexpr int n = sizeof cases / sizeof cases[0];
    ZoDisplayScene display{};
    alignas(16) ZoDisplayInstance instances[n]{};
    for (int i = 0; i < n; i++) {
        ZoDisplayInstance &d = instances[i];
        d.name = cases[i].name;
        d.object = -1;
        for (int k = 0; k < 4; k++)
            d.base[k][k] = d.drawn[k][k] = 1.0f;
        d.base[3][0] = d.drawn[3][0] = cases[i].x;
        d.base[3][1] = d.drawn[3][1] = cases[i].y;
    }
    display.instances = instances;
    display.instanceCount = n;
    scene_.displayScene = &display;
    level_.scene = &scene_;
    MakePlayer();
    player_->cameraMatrix = ZoMtxIdentityConst;
    LevelManager *m = Make();
    ASSERT_EQ(m->cameraPointCount, n);
    for (int i = 0; i < n; i++)
        EXPECT_NE(m->cameraPoints[i].flags & CAMPOINT_VISIBLE, 0u); // every point starts visible
    for (int frame = 0; frame < n - 1; frame++)
        m->UpdateCameraPoints();
    // The last point is refreshed only in the n-th frame.
    EXPECT_NE(m->cameraPoints[n - 1].flags & CAMPOINT_VISIBLE, 0u);
    player_->cameraMatrix.m[3][0] = 498.5f; // now 0.5 away from the last point
    m->UpdateCameraPoints();
    player_->cameraMatrix.m[3][0] = 0;
    for (int i = 0; i < n - 1; i++) {
        const CameraPoint &c = m->cameraPoints[i];
        EXPECT_EQ((c.flags & CAMPOINT_VISIBLE) != 0, cases[i].visible) << c.name;
    }
    EXPECT_EQ(m->cameraPoints[n - 1].flags & CAMPOINT_VISIBLE, 0u);
    // A reset shows every active point again.
    m->ResetCameraPoints();
    EXPECT_NE(m->cameraPoints[0].flags & CAMPOINT_VISIBLE, 0u);
    scene_.displayScene = nullptr;
}

// The shaft fades with the player's horizontal distance; its target holds
// while a stage is built; the old beam fades out over one second.
TEST_F(LevelFeatureTest, TheLightShaftFadesWithDistanceAndCrossFades) {
    MakePlayer();
    LevelManager *m = Make();
    FrameTiming.dt = 0.25f;
    const VuVec target = {0, 0, 0, 1};
    struct Case {
        float h, fade;
    } cases[] = {{11.9f, 0}, {12.0f, 0}, {22.0f, 0.5f}, {32.0f, 1.0f}, {32.5f, 1.0f}, {100, 1.0f}};
    for (const Case &c : cases) {
        player_->character.terr.centre = VuVec{c.h * 0.6f, 30.0f, c.h * 0.8f, 1};
        m->SetShaftTarget(&target);
        m->UpdateLightShaft();
        EXPECT_NEAR(m->shaftFade, c.fade, 1e-5f) << c.h;
    }
    // While a stage is built the target stays.
    const VuVec other = {5, 0, 5, 1};
    m->constructionBuilding = 1;
    m->SetShaftTarget(&other);
    EXPECT_EQ(m->shaftTarget.x, 0.0f);
    m->UpdateLightShaft();
    // A new target: the old beam keeps its fade and fades out in a second.
    while (m->shaftTimer > 0)
        m->UpdateLightShaft();
    m->SetShaftTarget(&target); // the update parked it out of sight
    m->UpdateLightShaft();
    while (m->shaftTimer > 0) {
        m->SetShaftTarget(&target);
        m->UpdateLightShaft();
    }
    m->SetShaftTarget(&other);
    EXPECT_EQ(m->shaftTarget.x, 5.0f);
    EXPECT_EQ(m->shaftOldTarget.x, 0.0f);
    EXPECT_EQ(m->shaftOldFade, 1.0f);
    EXPECT_EQ(m->shaftTimer, 1.0f);
    float timers[4];
    for (float &t : timers) {
        m->SetShaftTarget(&other);
        m->UpdateLightShaft();
        t = m->shaftTimer;
    }
    EXPECT_FLOAT_EQ(timers[0], 0.75f);
    EXPECT_FLOAT_EQ(timers[2], 0.25f);
    EXPECT_LE(timers[3], 0.0f);
    // Without a target this frame the beam goes out of sight.
    m->UpdateLightShaft();
    EXPECT_EQ(m->shaftTarget.y, -10000.0f);
}

// The player's camera area value and its context move's kind and blend.
TEST_F(LevelFeatureTest, ThePlayerAsksTheLevelForItsContextValues) {
    EXPECT_EQ(PlayerViewFactor(), 1.0f);
    EXPECT_EQ(PlayerContextAreaKind(), 0);
    LevelManager *m = Make();
    ContextCamera record{};
    record.camDist = 0.75f;
    ContextCameraArea area{};
    area.record = &record;
    m->contextCameraHere = &area;
    EXPECT_EQ(PlayerViewFactor(), 0.75f);
    VuVec points[3];
    const VuMtx at = ZoMtxIdentityConst;
    EXPECT_EQ(PlayerLookAheadPoints(&at, points), 0); // no path
    m->contextCameraHere = nullptr;
    LevelContextMove move{};
    move.kind = CONTEXT_POINT;
    m->currentContextMove = &move;
    m->contextMoveBlend = 0.5f;
    EXPECT_EQ(PlayerContextAreaKind(), 2);
    EXPECT_EQ(PlayerContextAreaFactor(), 0.5f);
    move.kind = CONTEXT_CORRIDOR;
    EXPECT_EQ(PlayerContextAreaKind(), 1);
    m->currentContextMove = nullptr;
    EXPECT_EQ(PlayerContextAreaKind(), 0);
    EXPECT_EQ(PlayerContextAreaFactor(), 0.0f);
}

// The context camera path over the sample floor: ground points ahead at
// the spacing, -1 where the path has no ground under it, and a stop for 100.
class CameraPathTest : public gametest::SamplePlayerFixture {
  protected:
    std::vector<uint8_t> SceneFile() const override {
        // Two camera points under the floor, one that looks through it.
        std::vector<zotools::SampleShape> shapes = zotools::SampleLevelShapes();
        shapes.push_back({"CamPoiUnder", {2, -1, 2}, {0.1f, 0.1f, 0.1f}});
        shapes.push_back({"CamPoiNoRayUnder", {2, -1, 2}, {0.1f, 0.1f, 0.1f}});
        return zotools::SampleLevelSceneWith(
            {
                {"CamBoundsOn", {{-5, 0, -5}, {15, 0, -5}, {15, 0, 5}, {-5, 0, 5}}},
                {"CamPathOn", {{0, 1, 0}, {4, 1, 0}, {8, 1, 0}, {12, 1, 0}, {16, 1, 0}}},
                {"CamBoundsOff", {{95, 0, -5}, {115, 0, -5}, {115, 0, 5}, {95, 0, 5}}},
                {"CamPathOff", {{100, 1, 0}, {104, 1, 0}, {108, 1, 0}}},
            },
            shapes);
    }
    void AddThings() override {
        on_.name = "On";
        on_.bounds = "CamBoundsOn";
        on_.spline = "CamPathOn";
        on_.camDist = 1.0f;
        on_.next = &off_;
        off_.name = "Off";
        off_.bounds = "CamBoundsOff";
        off_.spline = "CamPathOff";
        off_.camDist = 1.0f;
        Level.record.controlLists.contextCameras = &on_;
        auto [traps, text] = Trapped([&] { manager_ = new LevelManager(&top_, end_); });
        EXPECT_EQ(traps, 0) << text;
    }
    void TearDown() override {
        Trapped([&] { delete manager_; });
        gametest::SamplePlayerFixture::TearDown();
    }
    ContextCameraArea *Area(const char *name) {
        for (int i = 0; i < manager_->contextCameraCount; i++)
            if (std::strcmp(manager_->contextCameras[i].name, name) == 0)
                return &manager_->contextCameras[i];
        return nullptr;
    }
    ContextCamera on_{}, off_{};
    LevelManager *manager_ = nullptr;
};

TEST_F(CameraPathTest, PointsLieOnTheGroundAheadAndNoneOffIt) {
    ASSERT_EQ(manager_->contextCameraCount, 2);
    VuVec points[4];
    VuMtx view = ZoMtxIdentityConst;
    // Facing along the path (+x): Z is the matrix's third row.
    view.m[2][0] = 1;
    view.m[2][2] = 0;
    view.m[0][0] = 0;
    view.m[0][2] = -1;
    view.m[3][0] = 2;
    view.m[3][1] = 1.7f;
    EXPECT_EQ(manager_->GetContextCameraPath(&view, points, 3, 2.0f), 0); // none selected
    manager_->contextCameraHere = Area("On");
    ASSERT_NE(manager_->contextCameraHere, nullptr);
    ASSERT_EQ(manager_->GetContextCameraPath(&view, points, 3, 2.0f), 3);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(points[k].x, 4.0f + 2.0f * float(k), 0.05f) << k;
        EXPECT_NEAR(points[k].y, 0.0f, 0.05f) << k;
    }
    // The player's look-ahead takes the same three points.
    VuVec look[3];
    EXPECT_EQ(PlayerLookAheadPoints(&view, look), 3);
    EXPECT_NEAR(look[0].x, points[0].x, 1e-5f);
    manager_->contextCameraHere = Area("Off");
    view.m[3][0] = 101;
    EXPECT_EQ(manager_->GetContextCameraPath(&view, points, 3, 2.0f), -1);
    EXPECT_EQ(PlayerLookAheadPoints(&view, look), 0);
    auto [traps, text] = Trapped([&] { manager_->GetContextCameraPath(&view, points, 100, 2.0f); });
    EXPECT_GE(traps, 1);
    EXPECT_NE(text.find("MaxPoints < 100"), std::string::npos) << text;
    manager_->contextCameraHere = nullptr;
}

// A Point move on the sample floor steers the player itself: walked from the
// start to the move's Point, held there, then turned to the Interest point
// chosen for it; outside the room nothing steers.
class PointMoveWalkTest : public gametest::SamplePlayerFixture {
  protected:
    std::vector<uint8_t> SceneFile() const override {
        return zotools::SampleLevelSceneWith({
            {"WalkRoom", {{-3, 0, -8}, {3, 0, -8}, {3, 0, -1}, {-3, 0, -1}, {-3, 0, -8}}},
            {"WalkRoomPoint", {{0, 0, -3}, {0, 0, 0}}},
            {"WalkRoomInterest", {{-3, 1.5f, -3}, {3, 1.5f, -3}}},
        });
    }
    void AddThings() override {
        room_.name = room_.bounds = "WalkRoom";
        room_.point = "WalkRoomPoint";
        room_.interest = "WalkRoomInterest";
        room_.active = 1;
        room_.setValue = room_.waitStartValue = room_.waitEndValue = -1;
        Level.record.controlLists.contextMoves = &room_;
        auto [traps, text] = Trapped([&] { manager_ = new LevelManager(&top_, end_); });
        EXPECT_EQ(traps, 0) << text;
    }
    void TearDown() override {
        Trapped([&] { delete manager_; });
        Level.record.controlLists.contextMoves = nullptr;
        gametest::SamplePlayerFixture::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; i++) {
            GameControls c{};
            manager_->UpdateContextMoves();
            player_->Update(&c, nullptr);
        }
    }
    ContextMove room_{};
    LevelManager *manager_ = nullptr;
};

TEST_F(PointMoveWalkTest, ThePlayerIsWalkedToThePointAndTurnedToTheInterest) {
    ASSERT_EQ(manager_->contextMoveCount, 1);
    LevelContextMove &move = manager_->contextMoves[0];
    ASSERT_EQ(move.kind, CONTEXT_POINT);
    Frames(60);
    ASSERT_EQ(manager_->currentContextMove, &move);
    const VuVec at = player_->Position();
    EXPECT_LT(std::fabs(at.x), 0.35f);
    EXPECT_LT(std::fabs(at.z + 3.0f), 0.35f);
    EXPECT_GT(player_->Forward().z, 0.99f); // still facing the Point's way
    EXPECT_EQ(player_->contextMode, 2);     // held where it stands
    move.interestIndex = 1;
    Frames(60);
    const VuVec f = player_->Forward();
    EXPECT_GT(f.x, 0.99f) << f.z; // facing Interest point 1 at +x
    const VuVec still = player_->Position();
    EXPECT_NEAR(still.x, at.x, 0.05f);
    EXPECT_NEAR(still.z, at.z, 0.05f);
    // Back to Interest point 0 at -x: the turn goes the other way.
    move.interestIndex = 0;
    Frames(60);
    EXPECT_LT(player_->Forward().x, -0.99f);
}

// The sample level's camera point over its damaging ground: seen from the
// walk, not from too close or from straight above; a point under the floor
// is hidden by it unless it asks for no ray.
TEST_F(CameraPathTest, ACameraPointIsSeenFromTheWalkAndHiddenByTheFloor) {
    uint32_t end = end_;
    auto [traps, text] = Trapped([&] { manager_->PostLoad(&Level.record, &top_, &end); });
    ASSERT_EQ(traps, 0) << text;
    ASSERT_EQ(manager_->cameraPointCount, 3);
    ASSERT_EQ(manager_->actionAreaCount, 1);
    EXPECT_EQ(manager_->actionAreas[0].damage, 1);
    struct Case {
        const char *name;
        float x, y, z;
        bool visible;
    } cases[] = {{"CamPoiDam", 4, 1.7f, 2, true}, {"CamPoiDam", -2, 1.5f, 2.5f, false},
                 {"CamPoiDam", -2, 8, 2, false},  {"CamPoiDam", 4, 1.7f, 2, true},
                 {"CamPoiUnder", 2, 1, 8, false}, {"CamPoiNoRayUnder", 2, 1, 8, true}};
    for (const Case &c : cases) {
        int index = -1;
        for (int i = 0; i < manager_->cameraPointCount; i++)
            if (std::strcmp(manager_->cameraPoints[i].name, c.name) == 0)
                index = i;
        ASSERT_GE(index, 0) << c.name;
        player_->cameraMatrix = ZoMtxIdentityConst;
        player_->cameraMatrix.m[3][0] = c.x;
        player_->cameraMatrix.m[3][1] = c.y;
        player_->cameraMatrix.m[3][2] = c.z;
        manager_->cameraPointCursor = index;
        manager_->UpdateCameraPoints();
        EXPECT_EQ((manager_->cameraPoints[index].flags & CAMPOINT_VISIBLE) != 0, c.visible)
            << c.name << " " << c.x;
    }
}

// A "cutscene" area plays its cut-scene once; a reset plays it again.
TEST_F(LevelFeatureTest, ACutSceneAreaPlaysItsCutSceneOnceUntilAReset) {
    VpPoolTop = &top_;
    VpPoolEnd = end_;
    auto *anims = static_cast<uint8_t *>(ZO_MALLOC(8192));
    uint32_t a = uint32_t(uintptr_t(anims));
    ZoAnimInit(64, &a, a + 8192);
    FrameTiming.dt = 1.0f / 30.0f;
    zotools::Cu2Scene intro;
    intro.frames = 11;
    intro.cameraTable = true;
    intro.startCamera = 0;
    zotools::Cu2Camera camera;
    camera.rest = zotools::Cu2Translation(5, 1, 2);
    intro.cameras = {camera};
    const zotools::Cu2Bytes bytes = zotools::WriteCu2(intro);
    zotest::WriteHostFile("intro.cu2", std::string(bytes.begin(), bytes.end()));
    CutSceneLists lists{};
    CutSceneNode node{};
    node.name = "Intro";
    node.file = "host0:intro.cu2";
    node.rate = 30.0f;
    lists.cutScenes.head = lists.cutScenes.tail = &node;
    lists.cutScenes.count = 1;
    Square("cutsceneIntro", 0, 0, 4);
    BuildScene();
    level_.cutSceneLists = &lists;
    auto *cutScenes = new CutSceneManager();
    Trapped([&] { cutScenes->Load(&level_, &top_, nullptr); });
    ASSERT_NE(cutScenes->GetCutSceneInstance("Intro"), nullptr);
    LevelManager *m = Make();
    ASSERT_EQ(m->cutSceneAreaCount, 1);
    EXPECT_STREQ(m->cutSceneNames[0], "Intro");
    EXPECT_EQ(m->UpdateCutSceneAreas(At(8, 2)), 0);
    EXPECT_EQ(m->UpdateCutSceneAreas(At(2, 2)), 1);
    EXPECT_EQ(m->cutScenePlayed[0], 1);
    EXPECT_EQ(cutScenes->currentCinematic, cutScenes->GetCutSceneInstance("Intro"));
    EXPECT_EQ(m->UpdateCutSceneAreas(At(2, 2)), 0); // played: never again
    m->Reset();
    EXPECT_EQ(m->cutScenePlayed[0], 0);
    EXPECT_EQ(m->UpdateCutSceneAreas(At(2, 2)), 1);
    EXPECT_EQ(m->cutScenePlayed[0], 1);
    Trapped([&] { delete cutScenes; });
    ZO_FREE(anims);
    level_.cutSceneLists = nullptr;
}

// The Brown hero uses the object at hand: a press starts the use, holding
// keeps it from frame to frame, letting go ends it; other heroes do not.
TEST_F(LevelFeatureTest, TheBrownHeroUsesTheObjectAtHandWhileTheButtonHolds) {
    MakePlayer();
    Target object{};
    object.ownerKind = 3;
    player_->nearbyObject = &object;
    GameControls held{}, pressed{}, none{};
    held.buttons = CONTROL_ACTION_HELD;
    pressed.buttons = CONTROL_ACTION | CONTROL_ACTION_HELD;
    struct Case {
        int slot;
        const GameControls *controls;
        bool used;
    } cases[] = {{4, &held, false}, {4, &pressed, true}, {4, &held, true},
                 {4, &none, false}, {4, &held, false},   {1, &pressed, false}};
    for (const Case &c : cases) {
        player_->currentSlot = c.slot;
        object.flags = 0;
        player_->interaction = nullptr;
        PlayerUseNearbyObject(player_, c.controls);
        EXPECT_EQ(player_->usedObjects[0] == &object, c.used);
        EXPECT_EQ(player_->interaction == &object, c.used);
        EXPECT_EQ((object.flags & 0x100) != 0, c.used);
    }
    // What no hero can use is never remembered.
    object.ownerKind = 2;
    player_->currentSlot = 4;
    PlayerUseNearbyObject(player_, &pressed);
    EXPECT_EQ(player_->usedObjects[0], nullptr);
    player_->nearbyObject = nullptr;
    player_->interaction = nullptr;
}

} // namespace
