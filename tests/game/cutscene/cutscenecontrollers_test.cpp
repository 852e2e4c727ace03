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
#include "gcutscn.h"
#include "tests/game/game_state.h"
#include "zoanim.h"
#include "zogscn.h"
#include "zomem.h"

namespace {

using gametest::Trapped;

// What the controllers' links saw: a set that is complete or not, and the
// last message set.
struct FakeLinks {
    // The answer the setComplete hook gives for whatever set it is asked about. Tests switch it
    // between 0 and 1 to make the edges a controller reacts to.
    int complete = 0;
    std::string message;
    float value = 0.0f;
    // Counted apart from the name, because a second message with the same name and value would
    // otherwise go unseen.
    int messages = 0;
    // Creatures "aiLock_1".."aiLock_4" (any others unknown), and where and
    // how often each was placed.
    int creatures[4]{};
    // Counts each lookup, including one that finds nothing, so a test can tell a creature that was
    // kept from one looked up again.
    int looked = 0;
    int placed[4]{};
    float placedX[4]{};
};
// The hooks are plain function pointers made from lambdas without captures, so they reach the
// running test's record through this pointer. SetUp sets it before it installs them.
FakeLinks *links = nullptr;

// Builds a level with the cut-scenes Boss, Gate and Lock and replaces the controllers' links to
// creatures and messages with fakes. Tests set up a controller, step the manager with Frame, and
// read the controller, the instances and links_.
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
        // A quarter second is exact in binary, so a delay of 0.5 counts down through 0.25 to
        // exactly 0 and the tests can compare with EXPECT_EQ.
        FrameTiming.dt = 0.25f;
        manager = new CutSceneManager();
        links = &links_;
        CutSceneControllerHooks.creatureSet = [](int n) -> void * {
            // Set 3 is the one set that exists here. The returned pointer serves as a non-null
            // handle, since setComplete ignores its argument.
            return n == 3 ? static_cast<void *>(links) : nullptr;
        };
        CutSceneControllerHooks.setComplete = [](const void *) { return links->complete; };
        CutSceneControllerHooks.setMessage = [](const char *name, float value) {
            links->message = name;
            links->value = value;
            links->messages++;
        };
        CutSceneControllerHooks.findCreature = [](const char *name) -> void * {
            links->looked++;
            for (int i = 0; i < 4; i++)
                if (std::string(name) == "aiLock_" + std::string(1, char('1' + i)))
                    return &links->creatures[i];
            return nullptr;
        };
        CutSceneControllerHooks.placeCreature = [](void *creature, const VuMtx *m) {
            // The handle from findCreature is the address of an element of links->creatures, so
            // subtracting the array's start gives the creature's index back.
            const int i = static_cast<int>(static_cast<int *>(creature) - links->creatures);
            links->placed[i]++;
            // Row 3 of the matrix holds the translation, so this is the x at which the creature
            // was placed.
            links->placedX[i] = m->m[3][0];
        };
        zotools::Cu2Scene s;
        s.frames = 11;
        // Boss and Gate are written before the locators are added to s, so they carry none. The
        // same scene description is then extended for Lock.
        const zotools::Cu2Bytes b = zotools::WriteCu2(s);
        zotest::WriteHostFile("boss.cu2", std::string(b.begin(), b.end()));
        zotest::WriteHostFile("gate.cu2", std::string(b.begin(), b.end()));
        Add(0, "Boss", "host0:boss.cu2");
        Add(1, "Gate", "host0:gate.cu2");
        // Five "aiLock" locators (only four slots) and two "aiQuery" ones.
        s.locatorTable = true;
        s.kinds = {{"aiLock_here", ZOGCUTKIND_GAME},
                   {"halo", ZOGCUTKIND_GAME},
                   {"aiQuery", ZOGCUTKIND_GAME}};
        // These are indices into the kinds above: "aiLock_here" stands at locators 1, 2, 4, 5 and
        // 6, "halo" at 0, and "aiQuery" at 3 and 7.
        const uint8_t kinds[] = {1, 0, 0, 2, 0, 0, 0, 2};
        for (int i = 0; i < 8; i++) {
            zotools::Cu2Locator l;
            l.kind = kinds[i];
            // Each locator stands at an x equal to its own index, so the translation of a matrix
            // tells which locator it came from.
            l.rest = zotools::Cu2Translation(float(i), 0.0f, 0.0f);
            s.locators.push_back(l);
        }
        const zotools::Cu2Bytes lb = zotools::WriteCu2(s);
        zotest::WriteHostFile("lock.cu2", std::string(lb.begin(), lb.end()));
        Add(2, "Lock", "host0:lock.cu2");
        level_.cutSceneLists = &lists_;
        level_.scene = &scene_;
        // Load turns the linked nodes into instances, so the three Add calls and the scene pointer
        // have to come before it.
        manager->Load(&level_, &top_, nullptr);
        boss = manager->GetCutSceneInstance("Boss");
        gate = manager->GetCutSceneInstance("Gate");
        lock = manager->GetCutSceneInstance("Lock");
        ASSERT_TRUE(boss && gate && lock);
    }
    void TearDown() override {
        // The hooks read through links, so no frame may run from here on. The manager goes before
        // the animation pool that was set up ahead of it.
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
        // Appends the node by hand to the level's doubly linked list; with no tail yet, the node
        // becomes the head. The list points into nodes_, and the node stores the name and file
        // pointers as given, so these must outlive the manager.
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
        // The action table ends at a row without a name. Going through it by name runs the action
        // as the table offers it to scripts.
        for (const AIActionRow *r = GameAIActions; r->name; r++)
            if (ZoStrICmp(r->name, "PlayCutscene") == 0)
                row = r;
        EXPECT_NE(row, nullptr);
        if (first) // the run time starts every action with clean scratch
            std::memset(ai_.inst.actionScratch, 0, sizeof ai_.inst.actionScratch);
        // The action receives pointers into words_, and each call replaces those strings. A later
        // call with an empty list gives it no name at all, so what it needs for the wait has to
        // survive from the first call.
        words_ = std::move(words);
        std::vector<char *> ptrs;
        for (std::string &w : words_)
            ptrs.push_back(w.data());
        // The tests read 1 as done, so the script may go on, and 0 as still running, so the action
        // is to be called again with first at 0.
        return row->run(nullptr, &ai_.inst, &ai_, ptrs.data(), static_cast<int>(ptrs.size()), first,
                        dt);
    }

    CutSceneManager *manager = nullptr;
    ZoGCutSceneInst *boss = nullptr, *gate = nullptr, *lock = nullptr;
    FakeLinks links_;
    uint8_t *animPool_ = nullptr;
    LevelRecord level_{};
    ZoGScn scene_{};
    CutSceneLists lists_{};
    CutSceneNode nodes_[3]{};
    AICreature ai_{};
    std::vector<std::string> words_;
};

// Follows one controller through its cycle. The set becomes complete, the 0.5 second delay loses
// 0.25 in that same frame, and the next frame brings it to 0, which sends the message and plays
// Boss forward once.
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
    // The edge is noticed by comparing updates, so one frame has to run with the set incomplete
    // before a complete set can arm the controller again.
    links_.complete = 0;
    Frame();
    links_.complete = 1;
    Frame();
    EXPECT_GT(c->countdown, 0.0f) << "armed again by the next edge";
}

TEST_F(CutSceneControllerTest, AWatchedSceneArmsWhenItFinishes) {
    CutSceneController *c = manager->FreeController();
    c->SetWaitFinish("gate");
    // The delay is the smallest step above 1.0 in a float, about 0.00000012. It is above 0, so the
    // countdown can start, yet far below the 0.25 step, so it runs out in the update that started
    // it.
    c->SetCutScene("Boss", 1.1920929e-7f);
    c->SetCreatureSet(3);
    links_.complete = 1; // the watched scene decides, not the set
    manager->PlayInstance(gate, 0, 1, 0, 1);
    // Gate is still playing during this frame, so nothing may start even though the set already
    // reports complete.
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
        // Writing a name is enough to take a controller: the next FreeController call passes over
        // it although it has no scene, set or message.
        std::snprintf(c->uniqueName, sizeof c->uniqueName, "Cue%d", i);
    }
    EXPECT_EQ(manager->FreeController(), nullptr) << "a ninth is refused";
    EXPECT_EQ(manager->FindController("CUE5"), &manager->controllers[5]);
    EXPECT_EQ(manager->FindController("Cue9"), nullptr);
    // A set that cannot be found leaves the pointer null, which is the same as watching no set.
    manager->controllers[2].SetCreatureSet(4);
    EXPECT_EQ(manager->controllers[2].creatureSet, nullptr) << "set 4 does not exist here";
    manager->controllers[2].SetCreatureSet(33);
    EXPECT_EQ(manager->controllers[2].creatureSet, nullptr);
    // Reset clears the names as well, so the first controller is free again and the old names find
    // nothing.
    manager->Reset();
    EXPECT_EQ(manager->FreeController(), &manager->controllers[0]);
    EXPECT_EQ(manager->FindController("Cue5"), nullptr);
}

TEST_F(CutSceneControllerTest, PlayCutscenePlaysAtOnceOrUntilFinished) {
    // Without "untilfinished" the action is done as soon as the scene has started. "nohold" clears
    // the option to hold the last frame, which Gate below gets by default.
    EXPECT_EQ(Play({"name=Boss", "nohold"}, 1), 1);
    EXPECT_TRUE(boss->flags & ZOGCUTF_PLAYING);
    EXPECT_FALSE(boss->options & ZOGCUTO_HOLDEND);
    EXPECT_EQ(Play({"name=Gate", "untilfinished"}, 1), 0);
    EXPECT_TRUE(gate->options & ZOGCUTO_HOLDEND);
    // No words are passed, so the action must remember that it is waiting for Gate. It keeps
    // returning 0 until that instance has stopped.
    EXPECT_EQ(Play({}, 0), 0);
    instZoGCutSceneStop(gate);
    EXPECT_EQ(Play({}, 0), 1);
    // A wrong name is reported but still returns 1, so a script with a misspelt scene goes on and
    // does not wait for ever.
    auto [traps, text] = Trapped([&] { EXPECT_EQ(Play({"name=Nothing"}, 1), 1); });
    EXPECT_NE(text.find("Can not find cutscene Nothing"), std::string::npos) << text;
    EXPECT_EQ(Play({"name=Boss", "stop"}, 1), 1);
    EXPECT_TRUE(instZoGCutSceneIsFinished(boss));
}

TEST_F(CutSceneControllerTest, AMusicTrackDelaysTheStartWithoutLosingItOrThePause) {
    AudioS.music.primePending = 1; // the music system is busy
    // With the music busy the action returns 0 and leaves Boss unstarted, but the pause is
    // requested at once, so the game stands still during the wait.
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
    // The time of the first call counts too: 2.0 + 1.0 = 3.0 seconds still waits, and the call
    // that brings it to 3.5 starts the scene with the music still busy.
    EXPECT_EQ(Play({"name=Boss", "sfx=BossTheme"}, 1, 2.0f), 0);
    EXPECT_EQ(Play({}, 0, 1.0f), 0);
    EXPECT_EQ(Play({}, 0, 0.5f), 1);
    EXPECT_TRUE(boss->flags & ZOGCUTF_PLAYING);
    // The flag is global, so it is put back for the tests that follow.
    AudioS.music.primePending = 0;
}

TEST_F(CutSceneControllerTest, CuesAreNamedFoundAndCountedOnlyBelowEight) {
    CutSceneController *a = manager->FindOrAddCue("DoorCueWithALongName");
    ASSERT_EQ(a, manager->GetCue(0));
    EXPECT_STREQ(a->uniqueName, "DoorCueWithALon") << "15 characters kept";
    // The lookup uses the shortened name, which is the one the cue holds, and so returns the cue
    // made above and takes no second one.
    EXPECT_EQ(manager->FindOrAddCue("DoorCueWithALon"), a) << "the name in use";
    CutSceneController *b = manager->FindOrAddCue("Other");
    EXPECT_EQ(b, manager->GetCue(1)) << "a new name takes the first free cue";
    b->SetMessage("MessageNameOf20Chars", 1.0f);
    EXPECT_STREQ(b->messageName, "MessageNameOf20");
    // SetCutScene resolves the name to the level's instance, and FindCueByInstance compares that
    // pointer. Cue 0 has no instance, so asking for null must be refused by itself or it would
    // match that cue.
    b->SetCutScene("Gate", 0.5f);
    EXPECT_EQ(manager->FindCueByInstance(gate), b);
    EXPECT_EQ(manager->FindCueByInstance(boss), nullptr);
    EXPECT_EQ(manager->FindCueByInstance(nullptr), nullptr);
    for (int n : {-1, 8, 100})
        EXPECT_EQ(manager->GetCue(n), nullptr) << n;
    // GetCue goes by index from 0 to 7 and returns a cue whether or not it is in use.
    EXPECT_EQ(manager->GetCue(7), &manager->controllers[7]);
    // Two cues are taken already, so the names "2" to "7" fill the remaining six.
    for (int i = 2; i < CUTSCENE_DELAYED_PLAYS; i++)
        ASSERT_NE(manager->FindOrAddCue(std::to_string(i).c_str()), nullptr);
    EXPECT_EQ(manager->FindOrAddCue("Ninth"), nullptr) << "all eight in use";
    EXPECT_EQ(manager->FindOrAddCue("Other"), b);
    manager->Unload(&level_, 0);
    EXPECT_EQ(manager->FindController("Other"), nullptr) << "the level's end frees the cues";
    // Locator indices start at 0, so -1 has to stand for no locator.
    EXPECT_EQ(manager->GetCue(0)->lockIndex[0], -1);
    EXPECT_EQ(manager->GetCue(0)->queryIndex, -1);
}

// Gate has finished before the controller exists. The controller still sees a rising edge on its
// first update, because it starts out assuming that the watched scene was not finished.
TEST_F(CutSceneControllerTest, AFinishedWatchTriggersAtOnceAndNoWatchNever) {
    manager->PlayInstance(gate, 0, 1, 0, 1);
    instZoGCutSceneStop(gate);
    ASSERT_TRUE(instZoGCutSceneIsFinished(gate));
    CutSceneController *c = manager->FreeController();
    c->SetWaitFinish("Gate");
    c->SetCutScene("Boss", 0.5f);
    Frame();
    EXPECT_EQ(c->countdown, 0.25f) << "the edge bit starts clear";
    Frame();
    EXPECT_TRUE(boss->flags & ZOGCUTF_PLAYING);
    // This cue has a scene and a delay but neither a set nor a watched scene, so it has nothing
    // that could start its countdown.
    CutSceneController *idle = manager->FindOrAddCue("Idle");
    idle->SetCutScene("Lock", 0.5f);
    for (int i = 0; i < 6; i++)
        Frame();
    EXPECT_EQ(idle->countdown, 0.0f) << "a delay and no watch never starts";
    EXPECT_FALSE(lock->flags & ZOGCUTF_PLAYING);
}

TEST_F(CutSceneControllerTest, FourLockedCreaturesArePlacedEveryUpdateWhileTheScenePlays) {
    CutSceneController *c = manager->FindOrAddCue("Locks");
    // The locators are looked up and their matrices stored as soon as the scene is set, before any
    // update runs.
    c->SetCutScene("Lock", 0.25f);
    // Locators 1, 2, 4 and 5 take the slots; the fifth "aiLock" (6) is left.
    EXPECT_EQ(c->lockIndex[0], 1);
    EXPECT_EQ(c->lockIndex[1], 2);
    EXPECT_EQ(c->lockIndex[2], 4);
    EXPECT_EQ(c->lockIndex[3], 5);
    // The fourth slot holds locator 5, whose x is 5.
    EXPECT_EQ(c->lockMtx[3][3][0], 5.0f);
    EXPECT_EQ(c->queryIndex, 7) << "a later query replaces an earlier one";
    EXPECT_EQ(c->queryMtx[3][0], 7.0f);
    c->SetWaitFinish("Gate");
    manager->PlayInstance(gate, 0, 1, 0, 1);
    Frame();
    EXPECT_EQ(links_.looked, 0) << "nothing placed before the scene plays";
    instZoGCutSceneStop(gate);
    Frame(); // triggered and counted down to 0 in one update: the scene starts
    ASSERT_TRUE(lock->flags & ZOGCUTF_PLAYING);
    // Slot i moves the creature "aiLock_" followed by i + 1. The creature's name comes from the
    // slot and not from the locator, since the five lock locators share the name "aiLock_here".
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(links_.placed[i], 1) << i;
        EXPECT_EQ(links_.placedX[i], float(c->lockIndex[i])) << i;
    }
    EXPECT_EQ(links_.looked, 4);
    Frame();
    Frame();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(links_.placed[i], 3) << "every update, creature kept" << i;
    // The count is still 4 after three updates, so each creature was looked up once and its
    // pointer used again.
    EXPECT_EQ(links_.looked, 4);
    instZoGCutSceneStop(lock);
    Frame();
    EXPECT_EQ(links_.placed[0], 3) << "not once the scene stops";
}

TEST_F(CutSceneControllerTest, ScriptsMeasureToANamedLocatorOfTheLevelsCutScenes) {
    const AIConditionRow *row = nullptr;
    for (const AIConditionRow *r = GameAIConditions; r->name; r++)
        if (ZoStrICmp(r->name, "CSLocatorDist") == 0)
            row = r;
    ASSERT_NE(row, nullptr);
    AIBody body{};
    // From (3, 4, 0) the first aiQuery locator at (3, 0, 0) is 4 away. The second, at x 7, would
    // give about 5.66, so the result shows which one was taken.
    body.position = ZoVec{3.0f, 4.0f, 0.0f};
    ai_.body = &body;
    const auto dist = [&](const char *name) {
        // The name goes through parse first, as it would when a script is read, and evaluate then
        // gets the parsed value next to the text.
        return row->evaluate(nullptr, &ai_.inst, &ai_, name, row->parse(nullptr, name));
    };
    EXPECT_FLOAT_EQ(dist("aiQuery"), 4.0f) << "the first aiQuery locator, at x 3";
    // The largest float stands for no distance, so a script testing for nearness sees an unknown
    // locator as very far off.
    EXPECT_EQ(dist("nowhere"), 3.4028235e38f) << "unset";
    CutSceneNamedLocator *l = manager->LookupLocator("AIQUERY");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l, manager->LookupLocator("aiquery")) << "one record a name";
    EXPECT_EQ(l->set, 3);
    ai_.body = nullptr;
    EXPECT_EQ(dist("aiQuery"), 3.4028235e38f) << "no body";
    ai_.body = &body;
    // "aiQuery" holds a record already, so these names are at least one too many and the table is
    // full afterwards. A name takes a record even if no cut-scene has such a locator.
    for (int i = 0; i < CUTSCENE_NAMED_LOCATORS; i++)
        manager->LookupLocator(("name" + std::to_string(i)).c_str());
    EXPECT_EQ(manager->LookupLocator("ninth"), nullptr);
    EXPECT_EQ(row->parse(nullptr, "ninth"), 0u);
    EXPECT_EQ(dist("ninth"), 3.4028235e38f);
    // Unload keeps the record and marks it unset, so the pointer l stays usable and only the
    // locator behind it is gone.
    manager->Unload(&level_, 0);
    EXPECT_EQ(l->set, -1) << "unset until a level's cut-scenes hold it again";
    EXPECT_EQ(dist("aiQuery"), 3.4028235e38f);
    // body is a local of this test while ai_ belongs to the fixture, so the pointer is cleared
    // before body goes out of scope.
    ai_.body = nullptr;
}

} // namespace
