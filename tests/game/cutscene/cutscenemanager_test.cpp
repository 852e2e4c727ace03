// The cut-scene manager: the level's set read at load with its instances,
// playing by name, the cinematic countdown and the camera the view takes.
#include <gtest/gtest.h>

#include <string>

#include "cu2file.h"
#include "fatal_trap.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/lev.h"
#include "game/framework/support.h"
#include "tests/game/game_state.h"
#include "gameapi/gamelib/gcutscn.h"
#include "zoanim.h"
#include "zocamera.h"
#include "zogscn.h"
#include "zomem.h"

namespace {

using gametest::Trapped;

// A cut-scene of 11 frames whose one camera stands at x; or no camera.
zotools::Cu2Scene Scene(float x, bool camera = true) {
    zotools::Cu2Scene s;
    s.frames = 11;
    if (camera) {
        s.cameraTable = true;
        s.startCamera = 0;
        zotools::Cu2Camera c;
        c.rest = zotools::Cu2Translation(x, 1, 2);
        s.cameras = {c};
    }
    return s;
}

class CutSceneManagerTest : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        UsePool();
        VpPoolTop = &top_;
        VpPoolEnd = end_;
        animPool_ = static_cast<uint8_t *>(ZO_MALLOC(8192));
        uint32_t a = Address(animPool_);
        ZoAnimInit(64, &a, a + 8192);
        FrameTiming.dt = 1.0f / 30.0f;
        manager = new CutSceneManager();
    }
    void TearDown() override {
        Trapped([&] { delete manager; });
        ZO_FREE(animPool_);
        GameTest::TearDown();
    }
    // A record of the level's set for the image written to name.
    void Add(const char *cutScene, const std::string &file, const zotools::Cu2Scene &s) {
        const zotools::Cu2Bytes b = zotools::WriteCu2(s);
        zotest::WriteHostFile(file, std::string(b.begin(), b.end()));
        CutSceneNode &n = nodes_[count_++];
        n = CutSceneNode{};
        n.name = cutScene;
        paths_[count_ - 1] = "host0:" + file;
        n.file = paths_[count_ - 1].c_str();
        n.rate = 30.0f;
        CutSceneNode *prev = lists_.cutScenes.tail;
        n.link.prev = prev;
        (prev ? prev->link.next : lists_.cutScenes.head) = &n;
        lists_.cutScenes.tail = &n;
        lists_.cutScenes.count++;
    }
    void LoadLevel() {
        level_.cutSceneLists = &lists_;
        level_.scene = &scene_; // an empty scene: the default that makes the instances
        manager->Load(&level_, &top_, nullptr);
    }
    void Frame() {
        manager->PreUpdate(nullptr, nullptr);
        manager->Update(nullptr, nullptr);
    }

    CutSceneManager *manager = nullptr;
    uint8_t *animPool_ = nullptr;
    LevelRecord level_{};
    ZoGScn scene_{};
    CutSceneLists lists_{};
    CutSceneNode nodes_[4]{};
    std::string paths_[4];
    int count_ = 0;
};

TEST_F(CutSceneManagerTest, LoadMakesAnInstanceOfEveryCutSceneOfTheLevel) {
    Add("Intro", "intro.cu2", Scene(5));
    Add("Broken", "missing.cu2", Scene(5));
    zotest::WriteHostFile("missing.cu2", "");
    const PoolRecord before = top_;
    LoadLevel();
    EXPECT_GT(top_, before);
    ZoGCutSceneInst *intro = manager->GetCutSceneInstance("INTRO");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->rate, 30.0f);
    EXPECT_EQ(ZoGCutScene.active, intro);
    EXPECT_STREQ(intro->name, "Intro");
    EXPECT_EQ(manager->GetCutSceneInstance("Broken"), nullptr);
    EXPECT_EQ(manager->PlayByName("Broken", 0, 1, 0, 1), 0);
    EXPECT_EQ(manager->PlayByName("Nothing", 0, 1, 0, 1), 0);
}

TEST_F(CutSceneManagerTest, ACameraCutSceneDrivesTheViewWhileItsCameraRuns) {
    Add("Intro", "intro.cu2", Scene(5));
    LoadLevel();
    ASSERT_EQ(manager->PlayByName("Intro", 0, 1, 0, 1), 1);
    EXPECT_EQ(manager->currentCinematic, manager->GetCutSceneInstance("Intro"));
    Frame();
    EXPECT_EQ(manager->cinematicCountdown, 3);
    EXPECT_TRUE(manager->DrivesView());
    auto *view = static_cast<CutSceneCamera *>(manager->CameraThing());
    ASSERT_NE(view->camera, nullptr);
    EXPECT_EQ(view->camera->mtx.m[3][0], 5.0f);
    EXPECT_EQ(view->camera->mtx.m[3][2], 2.0f);
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_EQ(manager->cinematicCountdown, 3);
    // Frame 10 is the end: the camera is let go and the countdown runs out.
    for (int want : {2, 1, 0, 0}) {
        Frame();
        EXPECT_EQ(manager->cinematicCountdown, want);
    }
    EXPECT_FALSE(manager->DrivesView());
    EXPECT_EQ(manager->currentCinematic, nullptr);
}

TEST_F(CutSceneManagerTest, OnlyACameraCutSceneBecomesCurrentAndASecondHaltsTheFirst) {
    Add("One", "one.cu2", Scene(1));
    Add("Two", "two.cu2", Scene(2));
    Add("Quiet", "quiet.cu2", Scene(0, false));
    LoadLevel();
    ZoGCutSceneInst *one = manager->GetCutSceneInstance("One");
    manager->PlayByName("One", 0, 1, 0, 1);
    manager->PlayByName("Quiet", 0, 1, 0, 1);
    EXPECT_EQ(manager->currentCinematic, one);
    EXPECT_TRUE(manager->GetCutSceneInstance("Quiet")->flags & ZOGCUTF_PLAYING);
    manager->PlayByName("Two", 0, 1, 0, 1);
    EXPECT_EQ(manager->currentCinematic, manager->GetCutSceneInstance("Two"));
    EXPECT_FALSE(one->flags & ZOGCUTF_PLAYING);
    Frame();
    EXPECT_EQ(static_cast<CutSceneCamera *>(manager->CameraThing())->camera->mtx.m[3][0], 2.0f);
}

TEST_F(CutSceneManagerTest, UnloadReleasesTheSetAndResetRewinds) {
    Add("Intro", "intro.cu2", Scene(5));
    LoadLevel();
    ZoGCutSceneInst *intro = manager->GetCutSceneInstance("Intro");
    manager->PlayByName("Intro", 0, 1, 0, 1);
    Frame();
    Frame();
    manager->Reset();
    EXPECT_FALSE(intro->flags & ZOGCUTF_PLAYING);
    EXPECT_EQ(intro->time, 1.0f);
    manager->Unload(&level_, 0);
    EXPECT_EQ(ZoGCutScene.active, nullptr);
    EXPECT_EQ(lists_.loaded, 0u);
    EXPECT_EQ(nodes_[0].image, nullptr);
    EXPECT_EQ(manager->GetCutSceneInstance("Intro"), nullptr);
}

} // namespace
