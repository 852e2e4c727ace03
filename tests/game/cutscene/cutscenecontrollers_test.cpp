// The cut-scene manager's controllers (armed by a watched set or cut-scene,
// counted down, then a message and the cut-scene played forward) and the
// script's cut-scene play with a music track that keeps the start waiting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cu2file.h"
#include "fatal_trap.h"
#include "game/creatures/gameaiscript.h"
#include "game/creatures/gameaiscript_local.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/support.h"
#include "gameapi/gamelib/audio_local.h"
#include "gameapi/gamelib/gcutscn.h"
#include "tests/game/game_state.h"
#include "zoanim.h"
#include "zogscn.h"
#include "zomem.h"

namespace {

using gametest::Trapped;

// What the controllers' links saw: a set that is complete or not, and the
// last message set.
struct FakeLinks {
    int complete = 0;
    std::string message;
    float value = 0.0f;
    int messages = 0;
};
FakeLinks *links = nullptr;

class CutSceneControllerTest : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        UsePool();
        VpPoolTop = &top_;
        VpPoolEnd = end_;
        animPool_ = static_cast<uint8_t *>(ZO_MALLOC(8192));
        uint32_t a = Address(animPool_);
        ZoAnimInit(64, &a, a + 8192);
        FrameTiming.dt = 0.25f;
        manager = new CutSceneManager();
        links = &links_;
        CutSceneControllerHooks.creatureSet = [](int n) -> void * {
            return n == 3 ? static_cast<void *>(links) : nullptr;
        };
        CutSceneControllerHooks.setComplete = [](const void *) { return links->complete; };
        CutSceneControllerHooks.setMessage = [](const char *name, float value) {
            links->message = name;
            links->value = value;
            links->messages++;
        };
        zotools::Cu2Scene s;
        s.frames = 11;
        const zotools::Cu2Bytes b = zotools::WriteCu2(s);
        zotest::WriteHostFile("boss.cu2", std::string(b.begin(), b.end()));
        zotest::WriteHostFile("gate.cu2", std::string(b.begin(), b.end()));
        Add(0, "Boss", "host0:boss.cu2");
        Add(1, "Gate", "host0:gate.cu2");
        level_.cutSceneLists = &lists_;
        level_.scene = &scene_;
        manager->Load(&level_, &top_, nullptr);
        boss = manager->GetCutSceneInstance("Boss");
        gate = manager->GetCutSceneInstance("Gate");
        ASSERT_TRUE(boss && gate);
    }
    void TearDown() override {
        links = nullptr;
        Trapped([&] { delete manager; });
        ZO_FREE(animPool_);
        GameTest::TearDown();
    }
    void Add(int i, const char *name, const char *file) {
        CutSceneNode &n = nodes_[i];
        n = CutSceneNode{};
        n.name = name;
        n.file = file;
        n.rate = 30.0f;
        CutSceneNode *prev = lists_.cutScenes.tail;
        n.link.prev = prev;
        (prev ? prev->link.next : lists_.cutScenes.head) = &n;
        lists_.cutScenes.tail = &n;
        lists_.cutScenes.count++;
    }
    void Frame() {
        manager->PreUpdate(nullptr, nullptr);
        manager->Update(nullptr, nullptr);
    }
    // The script action on a level script's record (no creature).
    int Play(std::vector<std::string> words, int first, float dt = 0.25f) {
        const AIActionRow *row = nullptr;
        for (const AIActionRow *r = GameAIActions; r->name; r++)
            if (ZoStrICmp(r->name, "PlayCutscene") == 0)
                row = r;
        EXPECT_NE(row, nullptr);
        if (first) // the run time starts every action with clean scratch
            std::memset(ai_.inst.actionScratch, 0, sizeof ai_.inst.actionScratch);
        words_ = std::move(words);
        std::vector<char *> ptrs;
        for (std::string &w : words_)
            ptrs.push_back(w.data());
        return row->run(nullptr, &ai_.inst, &ai_, ptrs.data(), static_cast<int>(ptrs.size()), first,
                        dt);
    }

    CutSceneManager *manager = nullptr;
    ZoGCutSceneInst *boss = nullptr, *gate = nullptr;
    FakeLinks links_;
    uint8_t *animPool_ = nullptr;
    LevelRecord level_{};
    ZoGScn scene_{};
    CutSceneLists lists_{};
    CutSceneNode nodes_[2]{};
    AICreature ai_{};
    std::vector<std::string> words_;
};

TEST_F(CutSceneControllerTest, ACompleteSetStartsTheCountdownThenTheMessageAndTheScene) {
    CutSceneController *c = manager->FreeController();
    ASSERT_EQ(c, &manager->controllers[0]);
    c->SetCutScene("Boss", 0.5f);
    c->SetCreatureSet(3);
    c->SetMessage("BossStartsNowReally", 2.0f);
    EXPECT_STREQ(c->messageName, "BossStartsNowRe") << "15 characters kept";
    EXPECT_TRUE(c->InUse());
    Frame();
    EXPECT_EQ(c->countdown, 0.0f) << "the set is not complete";
    links_.complete = 1;
    Frame();
    EXPECT_EQ(c->countdown, 0.25f) << "started at the delay and stepped once";
    EXPECT_EQ(links_.messages, 0);
    EXPECT_FALSE(boss->flags & ZOGCUTF_PLAYING);
    Frame();
    EXPECT_EQ(c->countdown, 0.0f);
    EXPECT_EQ(links_.messages, 1);
    EXPECT_EQ(links_.message, "BossStartsNowRe");
    EXPECT_EQ(links_.value, 2.0f);
    EXPECT_TRUE(boss->flags & ZOGCUTF_PLAYING);
    EXPECT_FALSE(boss->flags & ZOGCUTF_REVERSED);
    EXPECT_FALSE(boss->options & ZOGCUTO_HOLDEND);
    for (int i = 0; i < 4; i++)
        Frame();
    EXPECT_EQ(links_.messages, 1) << "no new rising edge while the set stays complete";
    links_.complete = 0;
    Frame();
    links_.complete = 1;
    Frame();
    EXPECT_GT(c->countdown, 0.0f) << "armed again by the next edge";
}

TEST_F(CutSceneControllerTest, AWatchedSceneArmsWhenItFinishes) {
    CutSceneController *c = manager->FreeController();
    c->SetWaitFinish("gate");
    c->SetCutScene("Boss", 1.1920929e-7f);
    c->SetCreatureSet(3);
    links_.complete = 1; // the watched scene decides, not the set
    manager->PlayInstance(gate, 0, 1, 0, 1);
    Frame();
    EXPECT_EQ(c->countdown, 0.0f);
    EXPECT_FALSE(boss->flags & ZOGCUTF_PLAYING);
    instZoGCutSceneStop(gate);
    Frame();
    EXPECT_TRUE(boss->flags & ZOGCUTF_PLAYING) << "the tiny delay runs out in the same frame";
}

TEST_F(CutSceneControllerTest, ControllersAreFoundByNameAndEightAtMost) {
    for (int i = 0; i < CUTSCENE_DELAYED_PLAYS; i++) {
        CutSceneController *c = manager->FreeController();
        ASSERT_EQ(c, &manager->controllers[i]);
        std::snprintf(c->uniqueName, sizeof c->uniqueName, "Cue%d", i);
    }
    EXPECT_EQ(manager->FreeController(), nullptr) << "a ninth is refused";
    EXPECT_EQ(manager->FindController("CUE5"), &manager->controllers[5]);
    EXPECT_EQ(manager->FindController("Cue9"), nullptr);
    manager->controllers[2].SetCreatureSet(4);
    EXPECT_EQ(manager->controllers[2].creatureSet, nullptr) << "set 4 does not exist here";
    manager->controllers[2].SetCreatureSet(33);
    EXPECT_EQ(manager->controllers[2].creatureSet, nullptr);
    manager->Reset();
    EXPECT_EQ(manager->FreeController(), &manager->controllers[0]);
    EXPECT_EQ(manager->FindController("Cue5"), nullptr);
}

TEST_F(CutSceneControllerTest, PlayCutscenePlaysAtOnceOrUntilFinished) {
    EXPECT_EQ(Play({"name=Boss", "nohold"}, 1), 1);
    EXPECT_TRUE(boss->flags & ZOGCUTF_PLAYING);
    EXPECT_FALSE(boss->options & ZOGCUTO_HOLDEND);
    EXPECT_EQ(Play({"name=Gate", "untilfinished"}, 1), 0);
    EXPECT_TRUE(gate->options & ZOGCUTO_HOLDEND);
    EXPECT_EQ(Play({}, 0), 0);
    instZoGCutSceneStop(gate);
    EXPECT_EQ(Play({}, 0), 1);
    auto [traps, text] = Trapped([&] { EXPECT_EQ(Play({"name=Nothing"}, 1), 1); });
    EXPECT_NE(text.find("Can not find cutscene Nothing"), std::string::npos) << text;
    EXPECT_EQ(Play({"name=Boss", "stop"}, 1), 1);
    EXPECT_TRUE(instZoGCutSceneIsFinished(boss));
}

TEST_F(CutSceneControllerTest, AMusicTrackDelaysTheStartWithoutLosingItOrThePause) {
    AudioS.music.primePending = 1; // the music system is busy
    EXPECT_EQ(Play({"name=Boss", "sfx=BossTheme", "pause"}, 1), 0);
    EXPECT_EQ(manager->scriptStarted, 1);
    EXPECT_EQ(GameSys.requestedPause, 1);
    EXPECT_FALSE(boss->flags & ZOGCUTF_PLAYING);
    EXPECT_EQ(Play({}, 0, 1.0f), 0) << "still waiting for the music";
    AudioS.music.primePending = 0;
    EXPECT_EQ(Play({}, 0), 1);
    EXPECT_EQ(GameSys.requestedPause, 0) << "the pause is released";
    EXPECT_TRUE(boss->flags & ZOGCUTF_PLAYING);

    // A busy music system is waited for at most 3 seconds.
    instZoGCutSceneReset(boss);
    AudioS.music.primePending = 1;
    EXPECT_EQ(Play({"name=Boss", "sfx=BossTheme"}, 1, 2.0f), 0);
    EXPECT_EQ(Play({}, 0, 1.0f), 0);
    EXPECT_EQ(Play({}, 0, 0.5f), 1);
    EXPECT_TRUE(boss->flags & ZOGCUTF_PLAYING);
    AudioS.music.primePending = 0;
}

} // namespace
