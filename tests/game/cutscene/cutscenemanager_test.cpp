// The cut-scene manager: the global and level sets read with their
// instances, playing by name, the cinematic countdown with its letterbox,
// signal, music and fade-out, the camera the view takes, live characters,
// sound locators and the VFX system's enumeration.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cu2file.h"
#include "fatal_trap.h"
#include "gameapi/ai/aisys/aisys.h"
#include "gameapi/gamelib/audio.h"
#include "tests/common/gui_fixture.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/lev.h"
#include "game/framework/support.h"
#include "tests/game/game_state.h"
#include "gcutscn.h"
#include "zoanim.h"
#include "zocamera.h"
#include "zogscn.h"
#include "zomem.h"
#include "zostring.h"

namespace {

using gametest::Trapped;

// A cut-scene of 11 frames whose one camera stands at x; or no camera.
zotools::Cu2Scene Scene(float x, bool camera = true) {
    // The camera's x is the argument while y and z stay at 1 and 2, so a test can tell by x which
    // scene's camera the view took.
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

// Holds a level cut-scene list that tests fill with Add and then read with LoadLevel, plus a
// second store of nodes for sets built with Record. Nothing is read before LoadLevel, so Add calls
// belong ahead of it.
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
        // The scenes are added with a rate of 30, so one call of Frame advances a scene by one of
        // its frames.
        FrameTiming.dt = 1.0f / 30.0f;
        manager = new CutSceneManager();
    }
    void TearDown() override {
        // The manager is deleted before the animation pool it was created after is given back.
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
        // The node keeps a bare pointer to the path, so the string has to stay alive and in place.
        // paths_ is a fixed array for that reason and, like nodes_, has room for four scenes per
        // test.
        paths_[count_ - 1] = "host0:" + file;
        n.file = paths_[count_ - 1].c_str();
        n.rate = 30.0f;
        // Links the node behind the current tail, or makes it the head if the list is empty. The
        // order of the Add calls is therefore the order of the list.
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
    // A node of a set of the test's own for the image written to file.
    CutSceneNode *Record(CutSceneLists *set, const char *cutScene, const std::string &file,
                         const zotools::Cu2Scene &s) {
        const zotools::Cu2Bytes b = zotools::WriteCu2(s);
        zotest::WriteHostFile(file, std::string(b.begin(), b.end()));
        // Works like Add but links into the set passed in and uses its own arrays, so a test can
        // hold a level set and another set side by side. The image is written to the host here but
        // not read.
        CutSceneNode &n = extra_[extraCount_];
        n = CutSceneNode{};
        n.name = cutScene;
        extraPaths_[extraCount_] = "host0:" + file;
        // The counter moves on only after the path of this slot has been stored and its pointer
        // taken.
        n.file = extraPaths_[extraCount_++].c_str();
        n.rate = 30.0f;
        n.link.prev = set->cutScenes.tail;
        (set->cutScenes.tail ? set->cutScenes.tail->link.next : set->cutScenes.head) = &n;
        set->cutScenes.tail = &n;
        set->cutScenes.count++;
        return &n;
    }
    void Frame() {
        // PreUpdate runs ahead of Update, as one step of the manager. Both are needed for the
        // state and countdown values the tests expect after a frame.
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
    CutSceneNode extra_[4]{};
    std::string extraPaths_[4];
    int extraCount_ = 0;
};

// What the manager told the player, the AI messages and the music.
struct Seen {
    // Calls are kept as text in the order they arrive, so one comparison checks which calls were
    // made, how often and in what order.
    std::vector<std::string> calls;
    float levelComplete = 0;
    float hudTimer = 0;
    std::vector<void *> posed;
    VuMtx lastPose{};
};
// The links below are lambdas without captures and cannot reach the fixture, so they record into
// this global. SetUp clears it for each test.
Seen seen;

// Adds a faked game around the manager: a player is present, the letterbox, HUD and music calls
// are recorded, and a real message board takes the signals. Tests may replace single links after
// SetUp.
class CinematicTest : public CutSceneManagerTest {
  protected:
    void SetUp() override {
        CutSceneManagerTest::SetUp();
        seen = Seen{};
        board_.assign(8192, 0);
        uint8_t *cursor = board_.data();
        board = AISysCreateMessageBoard(&cursor, board_.data() + board_.size(), 16);
        // A static copy of the pointer, because a lambda without captures cannot use the member.
        // It is assigned on its own line since the initialiser of a static runs once, while the
        // board is new for each test.
        static AIMessageBoard *theBoard;
        theBoard = board;
        // Starts from empty links, so that a link one test installed for itself does not reach the
        // next.
        CutSceneGame = CutSceneLinks{};
        CutSceneGame.hasPlayer = [] { return 1; };
        CutSceneGame.showLetterbox = [](int on) {
            seen.calls.push_back(on ? "letterbox on" : "letterbox off");
        };
        CutSceneGame.showHud = [](int on) { seen.calls.push_back(on ? "hud on" : "hud off"); };
        CutSceneGame.hudTimer = [] { return seen.hudTimer; };
        CutSceneGame.messageBoard = [] { return theBoard; };
        CutSceneGame.levelComplete = [] { return seen.levelComplete; };
        CutSceneGame.playLevelMusic = [] { seen.calls.push_back("music"); };
        // A creature's own address passes for its model, so a non-null creature has a model and a
        // null one has none.
        CutSceneGame.creatureModel = [](void *c) { return static_cast<ZoHGobj *>(c); };
        CutSceneGame.poseCreature = [](void *c, const VuMtx *m, int) {
            seen.posed.push_back(c);
            seen.lastPose = *m;
        };
    }
    float Message(const char *name) {
        const AIMessage *m = AISysFindMessage(board, name, nullptr);
        // -1 means that no such message was sent. The manager's own signals are 1 for a started
        // cut-scene and 2 for an ended one.
        return m ? m->value : -1.0f;
    }
    std::vector<uint8_t> board_;
    AIMessageBoard *board = nullptr;
};

TEST_F(CutSceneManagerTest, LoadMakesAnInstanceOfEveryCutSceneOfTheLevel) {
    Add("Intro", "intro.cu2", Scene(5));
    Add("Broken", "missing.cu2", Scene(5));
    // Add wrote a valid image, and this replaces it with an empty file. The level thus keeps a
    // record for "Broken" that cannot be read, and loading must go on without it.
    zotest::WriteHostFile("missing.cu2", "");
    const PoolRecord before = top_;
    LoadLevel();
    // The images and instances are taken from the level's pool, so its cursor has to move up.
    EXPECT_GT(top_, before);
    ZoGCutSceneInst *intro = manager->GetCutSceneInstance("INTRO");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->rate, 30.0f);
    EXPECT_EQ(ZoGCutScene.active, intro);
    EXPECT_STREQ(intro->name, "Intro");
    EXPECT_EQ(manager->GetCutSceneInstance("Broken"), nullptr);
    // A scene whose image failed and a name that was never there give the same answer: 0, nothing
    // played.
    EXPECT_EQ(manager->PlayByName("Broken", 0, 1, 0, 1), 0);
    EXPECT_EQ(manager->PlayByName("Nothing", 0, 1, 0, 1), 0);
}

TEST_F(CutSceneManagerTest, ACameraCutSceneDrivesTheViewWhileItsCameraRuns) {
    Add("Intro", "intro.cu2", Scene(5));
    LoadLevel();
    ASSERT_EQ(manager->PlayByName("Intro", 0, 1, 0, 1), 1);
    EXPECT_EQ(manager->currentCinematic, manager->GetCutSceneInstance("Intro"));
    Frame();
    // State 3 means that the cinematic camera is running. The value counts down to 0 once the
    // camera lets go.
    EXPECT_EQ(manager->state, 3);
    EXPECT_TRUE(manager->DrivesView());
    auto *view = static_cast<CutSceneCamera *>(manager->CameraThing());
    ASSERT_NE(view->camera, nullptr);
    // Row 3 of the matrix is the position, so 5 and 2 are the x and z that Scene gave the camera.
    EXPECT_EQ(view->camera->mtx.m[3][0], 5.0f);
    EXPECT_EQ(view->camera->mtx.m[3][2], 2.0f);
    // Together with the call above this makes nine frames. The scene has frames 0 to 10, so the
    // tenth call, in the loop below, is the one that reaches the end.
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_EQ(manager->state, 3);
    // Frame 10 is the end: the camera is let go and the countdown runs out.
    for (int want : {2, 1, 0, 0}) {
        // The expected states hold one value per frame; the second 0 shows that the countdown
        // stops there and does not go below.
        Frame();
        EXPECT_EQ(manager->state, want);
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
    // A scene without a camera plays beside the cinematic and does not replace it, so One stays
    // current.
    manager->PlayByName("Quiet", 0, 1, 0, 1);
    EXPECT_EQ(manager->currentCinematic, one);
    EXPECT_TRUE(manager->GetCutSceneInstance("Quiet")->flags & ZOGCUTF_PLAYING);
    // Two has a camera and takes over, which also stops One: two cinematics do not run at the same
    // time.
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
    // Two frames have moved the scene on, so the check after Reset shows a real rewind. The
    // rewound time is 1.0 and not 0.
    manager->Reset();
    EXPECT_FALSE(intro->flags & ZOGCUTF_PLAYING);
    EXPECT_EQ(intro->time, 1.0f);
    // Unload must leave nothing pointing into the released level: the active list is empty, the
    // set counts as not loaded, and the node has lost its image.
    manager->Unload(&level_, 0);
    EXPECT_EQ(ZoGCutScene.active, nullptr);
    EXPECT_EQ(lists_.loaded, 0u);
    EXPECT_EQ(nodes_[0].image, nullptr);
    EXPECT_EQ(manager->GetCutSceneInstance("Intro"), nullptr);
}

TEST_F(CutSceneManagerTest, TheGlobalSetIsSearchedFirstButInstancesComeFromTheLevelsOnly) {
    static CutSceneLists global;
    // A static keeps its contents from one run of the test to the next, so it is cleared by hand.
    global = CutSceneLists{};
    Record(&global, "Intro", "global_intro.cu2", Scene(7));
    Record(&global, "Only", "global_only.cu2", Scene(8));
    CutScenes.global = &global;
    // The constructor is what reads the global set, so the manager that SetUp made before the set
    // existed has to be replaced.
    delete manager;
    manager = new CutSceneManager(); // reads the global set, without instances
    EXPECT_EQ(global.loaded, 1u);
    EXPECT_EQ(extra_[0].instance, nullptr);
    Add("Intro", "intro.cu2", Scene(5));
    LoadLevel();
    ASSERT_NE(extra_[0].image, nullptr);
    // "Intro" exists in both sets. The data search returns the global image, while the instance
    // search returns the level's, because the global set is read without making instances.
    EXPECT_EQ(manager->FindCutSceneData("intro"), extra_[0].image);
    EXPECT_NE(manager->FindCutSceneData("Intro"), nodes_[0].image);
    EXPECT_EQ(manager->GetCutSceneInstance("Intro"), nodes_[0].instance);
    EXPECT_EQ(manager->GetCutSceneInstance("Only"), nullptr);
    EXPECT_EQ(manager->FindCutSceneData("Only"), extra_[1].image);
    // The VFX system sees the global set, then the characters' set.
    EXPECT_EQ(CutSceneCount(), 2);
    ASSERT_NE(manager->CreateCharacterSet(top_, top_ + 4096), nullptr);
    // The set received the 4096 bytes at top_, so the cursor is moved past them by hand. Otherwise
    // the cut-scene added next would be given the same memory.
    top_ += 4096;
    CutSceneNode *mine =
        manager->AddCharacterCutScene("Wave", "host0:wave.cu2", "hero.gsc", top_, top_ + 1024);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(CutSceneCount(), 3);
    const char *names[3] = {"Intro", "Only", "Wave"};
    for (int i = 0; i < 3; ++i) {
        char *name = nullptr;
        // Starts as a non-null pointer, so the null expected for "Wave" proves that the call wrote
        // it. That scene is listed although no image has been read for it.
        void *image = this;
        CutSceneEnumerate(i, &name, &image);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, names[i]);
        EXPECT_EQ(image, i < 2 ? static_cast<void *>(extra_[i].image) : nullptr);
    }
    char *name = names[0] ? const_cast<char *>("x") : nullptr;
    // Index 3 is one past the end. The name is non-null beforehand, so the null must come from the
    // call, and the image pointer may be left out.
    CutSceneEnumerate(3, &name, nullptr);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(manager->RemoveCharacterCutScene(mine), 0);
    EXPECT_EQ(CutSceneCount(), 2);
    // The level goes; the global set stays for the run.
    manager->Unload(&level_, 0);
    EXPECT_EQ(lists_.loaded, 0u);
    EXPECT_EQ(global.loaded, 1u);
    EXPECT_EQ(manager->FindCutSceneData("Only"), extra_[1].image);
    level_.cutSceneLists = nullptr;
    // Loading and unloading a level that has no set must leave the global set's count at 1, as it
    // was read once and serves for the whole run.
    manager->Load(&level_, &top_, nullptr); // a level without a set
    manager->Unload(&level_, 0);
    EXPECT_EQ(global.loaded, 1u);
}

TEST_F(CutSceneManagerTest, OneRecordReadAloneMakesItsInstanceInAGivenBuffer) {
    LoadLevel(); // an empty level set is current
    static CutSceneLists other;
    other = CutSceneLists{};
    zotools::Cu2Scene s = Scene(3);
    s.locatorTable = true;
    s.kinds = {{"spark", ZOGCUTKIND_DEBRIS}, {"aiLock_A", ZOGCUTKIND_GAME}};
    // One "spark" locator and two "aiLock_A" locators follow each other, so a search for the
    // second kind has two candidates at indices 1 and 2.
    for (uint8_t k : {uint8_t(0), uint8_t(1), uint8_t(1)}) {
        zotools::Cu2Locator l;
        l.kind = k;
        s.locators.push_back(l);
    }
    CutSceneNode *c = Record(&other, "Alone", "alone.cu2", s);
    // A copy of the pool's cursor, so the read advances this one and top_ stays where it was.
    uint32_t cursor = top_;
    CutSceneWindow w{&cursor, end_, 0, end_ - top_};
    manager->ReadCutScene(c, &w);
    ASSERT_NE(c->image, nullptr);
    EXPECT_TRUE(c->flags & CUTSCENE_USABLE);
    EXPECT_GT(w.used, 0u);
    // The window's remaining size and its cursor move together: what is left is the distance from
    // the cursor to the end.
    EXPECT_EQ(w.left, end_ - cursor);
    // Reading a record brings in the image alone; the instance is a separate step that needs a
    // buffer.
    EXPECT_EQ(c->instance, nullptr);
    // Rounds the cursor up to the next multiple of 16 and leaves an aligned one as it is: 0x1001
    // becomes 0x1010, and 0x1010 stays.
    uint8_t *buffer = reinterpret_cast<uint8_t *>(uintptr_t((cursor + 15u) & ~15u));
    uint8_t *at = buffer;
    ZoGCutSceneInst *inst = manager->CreateInstanceInBuffer(c, &at);
    ASSERT_NE(inst, nullptr);
    EXPECT_GT(at, buffer);
    // A second request returns the instance the record already holds and does not build another
    // one behind it.
    EXPECT_EQ(manager->CreateInstanceInBuffer(c, &at), inst); // made once
    // The search ignores case and matches the start of the kind's name, so "ailock" finds
    // "aiLock_A". It returns the first of the two, at index 1.
    EXPECT_EQ(CutSceneManager::FindLocator(inst, "ailock"), &c->image->locators->locators[1]);
    EXPECT_EQ(CutSceneManager::FindLocator(inst, "halo"), nullptr);
    EXPECT_EQ(CutSceneManager::FindLocator(nullptr, "spark"), nullptr);
    EXPECT_EQ(other.FindInstance("ALONE"), inst);
    EXPECT_EQ(other.FindData("alone"), c->image);
    EXPECT_EQ(other.FindRecord("Nobody"), nullptr);
    manager->PlayInstance(inst, 0, 1, 0, 1);
    manager->ResetSetInstances(&other);
    EXPECT_FALSE(inst->flags & ZOGCUTF_PLAYING);
    // Releasing clears both pointers in the record, so it can no longer lead to the image or to
    // the instance in the test's buffer.
    ReleaseCutSceneAssets(&other);
    EXPECT_EQ(c->image, nullptr);
    EXPECT_EQ(c->instance, nullptr);
}

TEST_F(CinematicTest, TheCountdownRunsTheLetterboxSignalAndMusicOnce) {
    Add("Intro", "intro.cu2", Scene(5));
    LoadLevel();
    manager->PlayByName("Intro", 0, 1, 0, 1);
    Frame();
    // The letterbox comes on in the first frame after the start, together with the message value
    // 1, and nothing else is called yet.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"letterbox on"}));
    EXPECT_EQ(Message("Intro"), 1.0f);
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_EQ(manager->state, 3);
    // Emptied here so that the comparison below holds just the calls made during the countdown.
    seen.calls.clear();
    for (int want : {2, 1, 0, 0}) {
        Frame();
        EXPECT_EQ(manager->state, want);
    }
    // The HUD returns first, then the letterbox goes, and the level music comes last. Each appears
    // once even though a further frame runs at state 0.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"hud on", "letterbox off", "music"}));
    EXPECT_EQ(Message("Intro"), 2.0f);
}

TEST_F(CinematicTest, ACutSceneWithoutACameraLeavesTheCinematicAlone) {
    Add("Quiet", "quiet.cu2", Scene(0, false));
    LoadLevel();
    manager->PlayByName("Quiet", 0, 1, 0, 1);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(manager->state, 0);
    EXPECT_EQ(manager->currentCinematic, nullptr);
    // The links stay silent too: without a camera there is no letterbox, no HUD change and no
    // music.
    EXPECT_TRUE(seen.calls.empty());
}

TEST_F(CinematicTest, ACompletedLevelFadesOutInTheLastMomentsAndOnStop) {
    GUIMaker *gui = zotest::MakeGui();
    GUIWindow *fade = zotest::AddGuiWindow(gui, 0, "Fadeout");
    zotools::Cu2Scene s = Scene(5);
    s.frames = 31; // one second at 30 a second
    Add("Outro", "outro.cu2", s);
    LoadLevel();
    seen.levelComplete = 1.0f;
    ZoGCutSceneInst *outro = manager->GetCutSceneInstance("Outro");
    manager->PlayInstance(outro, 0, 1, 1, 1);
    std::vector<int> faded;
    for (int i = 0; i < 30; ++i) {
        // The window's state is cleared before each frame, so a 1 in the list means that this very
        // update asked for the fade.
        fade->m_state = 0;
        Frame();
        faded.push_back(fade->m_state);
    }
    // Set on every update once less than 0.35 s is left, never before.
    const int first = int(std::find(faded.begin(), faded.end(), 1) - faded.begin());
    // 0.35 seconds are 10.5 frames at 30 a second, so the fade is due when 20 of the 30 frames
    // have run, at index 19. The range up to 21 allows for rounding in the summed time.
    EXPECT_GE(first, 19);
    EXPECT_LE(first, 21);
    for (int i = first; i < 30; ++i)
        EXPECT_EQ(faded[size_t(i)], 1) << i;
    fade->m_state = 0;
    // Stopping the scene early on a completed level must ask for the fade as well. The scene is no
    // longer current afterwards, yet the state is still 3, as no update has counted it down.
    manager->StopInstance(outro);
    EXPECT_EQ(fade->m_state, 1);
    EXPECT_EQ(manager->state, 3);
    EXPECT_EQ(manager->currentCinematic, nullptr);
    EXPECT_EQ(Message("Outro"), 2.0f);
    // The same stop without a completed level leaves the window alone, so the fade depends on the
    // level and not on the stop.
    seen.levelComplete = 0.0f;
    manager->PlayInstance(outro, 0, 1, 1, 1);
    fade->m_state = 0;
    manager->StopInstance(outro);
    EXPECT_EQ(fade->m_state, 0);
    // This global would otherwise still lead later tests to the window made here.
    g_guiMaker = nullptr;
}

// A cut-scene of one visible character standing at (1, 2, 3).
zotools::Cu2Scene OneCharacter(const char *name) {
    // No camera, so playing the scene does not start a cinematic and the tests see the character's
    // handling by itself.
    zotools::Cu2Scene s = Scene(0, false);
    s.charTable = true;
    zotools::Cu2Char c;
    c.name = name;
    c.flags = ZOGCUTCHAR_VISIBLE;
    c.rest = zotools::Cu2Translation(1, 2, 3);
    s.chars = {c};
    return s;
}

TEST_F(CinematicTest, ALiveCharacterIsDrawnUnboundThenMovesItsCreatureAndStaysAfterTheStop) {
    Add("Meet", "meet.cu2", OneCharacter("Vorsek"));
    LoadLevel();
    ZoGCutSceneInst *meet = manager->GetCutSceneInstance("Meet");
    ASSERT_NE(meet, nullptr);
    // Loading made the binding from the character's name. No creature is attached to it yet.
    ASSERT_EQ(manager->bindingCount, 1);
    CutSceneBinding &b = manager->bindings[0];
    EXPECT_STREQ(b.name, "Vorsek");
    ZoGCutSceneData *image = meet->image;
    ZoGCutChar *record = &image->chars->records[0];
    EXPECT_EQ(record->spare95, CUTSCENE_CHAR_LIVE);
    // The instance's character points at the manager's binding where a model would otherwise be,
    // and the mark in the record above tells the drawing code to treat it so.
    ASSERT_EQ(meet->chars[0].object, &b);
    // Called directly, as no renderer runs here. Without a creature the call just notes in the
    // binding's flags that it was drawn unbound, and no pose is passed on.
    CutSceneCharDraw(meet, image, &meet->chars[0], record, 0, 1.0f);
    EXPECT_EQ(b.flags, CUTSCENE_BINDING_MADE | CUTSCENE_BINDING_UNBOUND_DRAWN);
    EXPECT_TRUE(seen.posed.empty());
    // A creature without a model cannot bind; one with a model can.
    EXPECT_EQ(manager->BindCreature("Vorsek", nullptr), 0);
    // A non-null creature is given, so it is the unknown name that makes this fail.
    EXPECT_EQ(manager->BindCreature("Nobody", this), 0);
    alignas(16) static uint8_t creature[64];
    EXPECT_EQ(manager->BindCreature("vorsek", creature), 1);
    // The creature's own model is drawn (asked for here; no renderer runs).
    static int asked;
    asked = 0;
    // Replaces the fixture's link, which would hand out the creature's bytes as a model. This one
    // counts the request and returns null, so nothing is drawn, while the pose is still passed on.
    CutSceneGame.creatureModel = [](void *) -> ZoHGobj * {
        ++asked;
        return nullptr;
    };
    CutSceneCharDraw(meet, image, &meet->chars[0], record, 0, 1.0f);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(seen.posed.size(), 1u);
    EXPECT_EQ(seen.posed[0], creature);
    EXPECT_EQ(seen.lastPose.m[3][1], 2.0f);
    manager->PlayInstance(meet, 0, 1, 0, 1);
    // Stopping passes the creature its last pose once more, so that it stays where the scene left
    // it. The y grows from 2 to 3 while x and z are unchanged, and the count of 2 shows that
    // starting the scene posed nothing.
    instZoGCutSceneStop(meet);
    ASSERT_EQ(seen.posed.size(), 2u);
    EXPECT_EQ(seen.lastPose.m[3][0], 1.0f);
    EXPECT_EQ(seen.lastPose.m[3][1], 3.0f); // the last pose, 1.0 higher
    EXPECT_EQ(seen.lastPose.m[3][2], 3.0f);
}

TEST_F(CinematicTest, BindingsTakeTheModelsOfTheAICreaturesOfTheirNames) {
    Add("Pair", "pair.cu2", OneCharacter("Vorsek"));
    LoadLevel();
    static uint8_t model[16];
    CutSceneGame.aiCreatureModel = [](const char *name) {
        return ZoStrICmp(name, "vorsek") == 0 ? reinterpret_cast<ZoHGobj *>(model) : nullptr;
    };
    ASSERT_EQ(manager->bindingCount, 1);
    EXPECT_EQ(manager->bindings[0].model, nullptr);
    // The names are matched again on each refresh and the stored model is overwritten, so a model
    // that has gone away does not linger in the binding.
    manager->RefreshBindingModels();
    EXPECT_EQ(manager->bindings[0].model, reinterpret_cast<ZoHGobj *>(model));
    CutSceneGame.aiCreatureModel = nullptr; // no AI system: no model
    manager->RefreshBindingModels();
    EXPECT_EQ(manager->bindings[0].model, nullptr);
    // Every load starts the table afresh.
    manager->Unload(&level_, 0);
    // The count would be 2 if a load added to the bindings of the one before.
    manager->Load(&level_, &top_, nullptr);
    EXPECT_EQ(manager->bindingCount, 1);
}

TEST_F(CinematicTest, TheThirtyThirdLiveCharacterIsRefused) {
    std::vector<std::string> names;
    // One name more than the table holds: "Live0" to "Live31" fill the 32 places and "Live32" is
    // left over.
    for (int i = 0; i < CUTSCENE_BINDINGS + 1; ++i)
        names.push_back("Live" + std::to_string(i));
    zotools::Cu2Scene s = Scene(0, false);
    s.charTable = true;
    for (const std::string &n : names) {
        zotools::Cu2Char c;
        c.name = n;
        s.chars.push_back(c);
    }
    Add("Crowd", "crowd.cu2", s);
    const auto [traps, text] = gametest::Trapped([&] { LoadLevel(); });
    // The message is printed without a trap, so a crowded scene still loads and plays with the
    // characters that found room.
    EXPECT_EQ(traps, 0);
    EXPECT_NE(text.find("no room for live character Live32"), std::string::npos);
    EXPECT_EQ(manager->bindingCount, CUTSCENE_BINDINGS);
    ZoGCutSceneInst *crowd = manager->GetCutSceneInstance("Crowd");
    ASSERT_NE(crowd, nullptr);
    // The character left out has a null object in the record and in the instance. The drawing code
    // has to accept that null, which the call below exercises.
    EXPECT_EQ(crowd->image->chars->records[CUTSCENE_BINDINGS].object, nullptr);
    EXPECT_EQ(crowd->chars[CUTSCENE_BINDINGS].object, nullptr);
    // Drawing passes over the character that has no binding.
    CutSceneCharDraw(crowd, crowd->image, &crowd->chars[CUTSCENE_BINDINGS],
                     &crowd->image->chars->records[CUTSCENE_BINDINGS], 0, 1.0f);
}

// Sounds: a stand-in engine counts the 3-D plays.
int plays;
// The arguments are ignored, as the test asks how often a sound starts and not where.
void Play3D(const VuVec *, int, int, int, int, int, float, float, float) {
    ++plays;
}
float nearD = 10, farD = 100;
// Play3D stands in two places of the table, so a sound started through either entry is counted.
// The distances are passed by address, which is why they are variables.
const AudioEngine kEngine = {nullptr, nullptr, Play3D,  nullptr, Play3D,  &nearD,  &farD,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, 1,       nullptr, nullptr, nullptr};

TEST_F(CinematicTest, AOneShotSoundLocatorPlaysOncePerSwitchOnAndAnUnknownOneNever) {
    Audio_SetEngine(&kEngine);
    // The configuration knows "beep" and no other sample, which makes "whistle" the unknown name.
    zotest::WriteHostFile("audio.cfg", "Sample name \"beep\" fname \"sfx\\beep\"\n");
    alignas(16) static char pool[1024];
    uint32_t at = uint32_t(reinterpret_cast<uintptr_t>(pool));
    Audio_LoadConfig(&at, at + sizeof pool, "host0:audio.cfg");
    static int requested;
    // The static keeps its value between runs, and -1 tells that no sample was requested.
    requested = -1;
    // Installed before LoadLevel, because the samples are requested while the level loads. The
    // check of requested comes before the scene is played.
    CutSceneGame.requestSample = [](int index) { requested = index; };
    // Locators without animation: on while their flag bit 3 is set.
    zotools::Cu2Scene s = Scene(0, false);
    // The loop below runs nine frames, well inside the 30 of the scene, so the sound is switched
    // by the flag and not by the scene's end.
    s.frames = 30;
    s.locatorTable = true;
    s.kinds = {{"beep", ZOGCUTKIND_HOOK}, {"whistle", ZOGCUTKIND_HOOK}};
    for (uint8_t k = 0; k < 2; ++k) {
        zotools::Cu2Locator l;
        l.kind = k;
        l.flags = ZOGCUTLOC_STATIC;
        s.locators.push_back(l);
    }
    Add("Noise", "noise.cu2", s);
    const auto [traps, text] = gametest::Trapped([&] { LoadLevel(); });
    EXPECT_EQ(traps, 0);
    EXPECT_NE(text.find("CUTSCENE SOUND ERROR!------>No sound named: whistle"), std::string::npos)
        << text;
    EXPECT_EQ(requested, Audio_FindSfx("beep"));
    plays = 0;
    manager->PlayByName("Noise", 0, 1, 0, 1);
    // Points into the image itself, so changing the flags here switches the locator on and off for
    // the playing instance.
    ZoGCutLocator *beep = &manager->GetCutSceneInstance("Noise")->image->locators->locators[0];
    // Three frames on, three off and three on again make two switches to on, hence two plays. One
    // play per frame would give six, and "whistle", which stays on throughout, adds none.
    for (uint8_t flags : {ZOGCUTLOC_STATIC, uint8_t(0), ZOGCUTLOC_STATIC})
        for (int i = 0; i < 3; ++i) {
            beep->flags = flags;
            Frame();
            manager->RenderLate(0); // the locators run as the instance is drawn
        }
    EXPECT_EQ(plays, 2);
}

} // namespace
