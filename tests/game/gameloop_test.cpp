#include <gtest/gtest.h>

#include <strings.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "gui_fixture.h"
#include "game/levels/LoadingScreen.h"
#include "game_frame.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "game/gameloop.h"
#include "game/framework/lev.h"
#include "iop_modules.h"
#include "game/main.h"
#include "samplelevel.h"
#include "thingsscene.h"
#include "game/framework/screenshot.h"
#include "zoapi.h"
#include "zoheap.h"
#include "zomem.h"
#include "zopad.h"
#include "zothread.h"

namespace {

using gametest::GameFrameTest;

void WriteFile(const std::string &path, const std::string &bytes) {
    std::filesystem::create_directories(
        std::filesystem::path(zotest::HostRoot() + "/" + path).parent_path());
    zotest::WriteHostFile(path, bytes);
}

// The host folder holds the file, in any letter case.
bool HostHas(const std::string &name) {
    for (const auto &e : std::filesystem::directory_iterator(zotest::HostRoot()))
        if (strcasecmp(e.path().filename().c_str(), name.c_str()) == 0)
            return true;
    return false;
}

std::string Bytes(const std::vector<uint8_t> &v) {
    return std::string(v.begin(), v.end());
}

// What the test loader saw of the hand-over.
struct LoaderLog {
    std::vector<int> stages;
    int calls = 0;
    bool splash = false; // a splash picture was up when the loader began
};
LoaderLog loaderLog;

// A loader that asks for the fade and returns, as the level loader does
// when it reaches its hand-over with nothing to wait for.
void TestLoader(BackgroundRequest *) {
    loaderLog.calls++;
    loaderLog.stages.push_back(int(Loading.fadeStage));
    if (Loading.fadeStage == 0)
        Loading.fadeStage = LOADING_FADE_REQUESTED;
    loaderLog.stages.push_back(int(Loading.fadeStage));
}

class LoadingScreenTest : public GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        loaderLog = LoaderLog{};
        gui_ = zotest::MakeGui();
        for (const char *name : {"Loading", "LoadingInfo", "StatusLoadingBar", "LoadingDone",
                                 "LoadingStatus", "Fadein"})
            zotest::AddGuiWindow(gui_, 0, name);
        pad_ = static_cast<ZoPad *>(ZO_MALLOC(sizeof(ZoPad)));
        std::memset(pad_, 0, sizeof(ZoPad));
        pad_->leftX = pad_->leftY = pad_->rightX = pad_->rightY = 128;
        // The pad record is the test's: the frame does not read the port.
        DebugSettings.pad0Hold = 1;
        GamePadRecords[0] = pad_;
        launcher_ = LauncherParams{{0, 0, 0, 300, 1800}};
        Launcher = &launcher_;
    }
    void TearDown() override {
        GamePadRecords[0] = nullptr;
        Launcher = nullptr;
        bgThreadEnabled = 1;
        ZO_FREE(pad_);
        GameFrameTest::TearDown();
    }
    GUIWindow *Window(const char *name) { return gui_->FindWindow(name, 1); }

    GUIMaker *gui_ = nullptr;
    ZoPad *pad_ = nullptr;
    LauncherParams launcher_{};
};

// The request queue without a thread of its own: the frame end's slice runs
// the loader to completion.
void QueueWithoutThread() {
    bgThreadEnabled = 0;
    bgProcStart();
    bgThreadEnabled = 1;
}

TEST_F(LoadingScreenTest, TheLoaderRequestsTheFadeAndTheScreenFadesInWithoutASplash) {
    QueueWithoutThread();
    ShowLoadingScreen(TestLoader, 0);
    EXPECT_EQ(loaderLog.calls, 1);
    ASSERT_EQ(loaderLog.stages.size(), 2u);
    EXPECT_EQ(loaderLog.stages[0], 0);
    EXPECT_EQ(loaderLog.stages[1], LOADING_FADE_REQUESTED);
    EXPECT_EQ(Loading.fadeStage, LOADING_NOTHING_TO_FADE); // no splash picture was found
    EXPECT_EQ(Loading.done, 1);
    EXPECT_EQ(GameSys.loading, 0);
    EXPECT_EQ(Window("Fadein")->m_state, 1);
    EXPECT_EQ(Window("LoadingDone")->m_state, 0); // not waiting: no done window
    EXPECT_EQ(Window("StatusLoadingBar")->m_state, 0);
}

// The level loader's hand-over, with the splash pictures the screen shows.
void HandOverLoader(BackgroundRequest *) {
    loaderLog.calls++;
    loaderLog.splash = GameSys.splashMtl[0] != nullptr;
    loaderLog.stages.push_back(int(Loading.fadeStage));
    GameSys.AddLevelThings(&BigBufferTop, BigBufferEnd);
    loaderLog.stages.push_back(int(Loading.fadeStage));
}

TEST_F(LoadingScreenTest, ALoaderWithoutAThreadOfItsOwnHandsOverWithoutWaiting) {
    QueueWithoutThread();
    WriteFile("gui/gfx/SplashScreen/ps2_cntrlcfg.pnt", Bytes(zotools::SampleSplashPicture()));
    BigBufferStart = BigBufferTop = top_;
    BigBufferEnd = end_;
    Startup.pal = 1; // no rating picture
    ShowLoadingScreen(HandOverLoader, 0);
    ASSERT_EQ(loaderLog.stages.size(), 2u);
    EXPECT_EQ(loaderLog.stages[0], 0);
    EXPECT_EQ(loaderLog.stages[1], LOADING_FADE_REQUESTED);
    EXPECT_TRUE(loaderLog.splash);
    EXPECT_EQ(GameSys.splashMtl[0], nullptr); // released by the hand-over
    EXPECT_EQ(GameSys.splashStart, 0u);
    EXPECT_EQ(BigBufferEnd, end_); // the splash area given back
    EXPECT_EQ(Loading.fadeStage, LOADING_NOTHING_TO_FADE);
    EXPECT_EQ(Window("Fadein")->m_state, 1);
    BigBufferStart = BigBufferTop = BigBufferEnd = 0;
}

TEST_F(LoadingScreenTest, WithoutBackgroundLoadingTheLoaderRunsInline) {
    bgThreadEnabled = 0;
    const uint32_t before = ZoFrame.frameCount;
    ShowLoadingScreen(TestLoader, 0);
    EXPECT_EQ(loaderLog.calls, 1);
    EXPECT_EQ(loaderLog.stages[0], LOADING_NOTHING_TO_FADE);
    EXPECT_EQ(ZoFrame.frameCount - before, 60u); // 30 frames either side
    EXPECT_EQ(Loading.done, 1);
    EXPECT_EQ(Window("Fadein")->m_state, 1);
    EXPECT_EQ(Window("LoadingStatus")->m_state, 0); // faded out with the rest
    EXPECT_EQ(Window("StatusLoadingBar")->m_state, 0);
}

TEST_F(LoadingScreenTest, ADemoThatIsNotAttractWaitsForCross) {
    QueueWithoutThread();
    GameSys.genFlags[GF_Demo] = 1;
    pad_->buttons = ZOPAD_CROSS;
    ShowLoadingScreen(TestLoader, 0);
    EXPECT_EQ(Window("LoadingDone")->m_state, 0); // shown, then closed with the rest
    EXPECT_EQ(Window("Fadein")->m_state, 1);
    EXPECT_EQ(Loading.windows[8], Window("LoadingDone"));

    // In attract mode there is nothing to wait for.
    launcher_.values[2] = 1;
    ShowLoadingScreen(TestLoader, 0);
    EXPECT_EQ(Loading.windows[8], nullptr);
}

TEST_F(LoadingScreenTest, TheHiddenSequenceShowsTheBuildString) {
    int32_t state = 0;
    const uint32_t chords[6] = {
        ZOPAD_L1, ZOPAD_R1, ZOPAD_L2, ZOPAD_R2, ZOPAD_L1 | ZOPAD_R1, ZOPAD_L2 | ZOPAD_R2};
    for (uint32_t chord : chords) {
        pad_->buttons = 0;
        CheckBuildInfoCombo(&state);
        pad_->buttons = chord;
        CheckBuildInfoCombo(&state);
    }
    EXPECT_EQ(state, 11);
    EXPECT_EQ(GameSys.buildInfoFrames, 0);
    pad_->buttons = ZOPAD_L2 | ZOPAD_R2 | ZOPAD_TRIANGLE;
    CheckBuildInfoCombo(&state);
    EXPECT_EQ(GameSys.buildInfoFrames, 60);
    state = 5;
    pad_->buttons = ZOPAD_L1;
    CheckBuildInfoCombo(&state);
    EXPECT_EQ(state, 0); // the first chord again starts over
}

TEST_F(LoadingScreenTest, AFrameDumpSkipsTheNumbersOfExistingFiles) {
    GameSys.genFlags[GF_AllowAviDump] = 1;
    zotest::WriteHostFile("tarnevox000.avi", "x");
    zotest::WriteHostFile("tarnevox001.avi", "x");
    ZoPad pad1{};
    GamePadRecords[1] = &pad1;
    pad1.pressed = 0x4000;
    FrameDumpStep();
    EXPECT_NE(AviCaptureHandle(), 0);
    EXPECT_EQ(Screenshots.fileNumber, 3);
    EXPECT_TRUE(HostHas("tarnevox002.avi"));
    pad1.pressed = 0;
    FrameDumpStep(); // a frame
    pad1.pressed = 0x4000;
    FrameDumpStep(); // the second trigger stops the capture
    EXPECT_EQ(AviCaptureHandle(), 0);
    FrameDumpStep(); // and the next starts after the last file
    EXPECT_EQ(Screenshots.fileNumber, 4);
    Screenshots.levelEnded = 1; // a level unload ends it
    pad1.pressed = 0;
    FrameDumpStep();
    EXPECT_EQ(AviCaptureHandle(), 0);
    GamePadRecords[1] = nullptr;
}

TEST_F(LoadingScreenTest, TheTextureAnimationListNamesOneScriptALine) {
    auto [traps, text] =
        gametest::Trapped([&] { LoadTexAnimConfig("host0:none.cfg", &top_, end_); });
    EXPECT_EQ(traps, 0);
    EXPECT_NE(text.find("could not load texanim cfg file \"host0:none.cfg\""), std::string::npos);
    zotest::WriteHostFile("ats.cfg", "water ; the pools\n  lava\tslow\n");
    const uint32_t before = top_;
    std::tie(traps, text) =
        gametest::Trapped([&] { LoadTexAnimConfig("host0:ats.cfg", &top_, end_); });
    EXPECT_EQ(traps, 0);
    EXPECT_NE(text.find("Unable to load animated texture script \"water\""), std::string::npos);
    EXPECT_NE(text.find("Unable to load animated texture script \"lava\""), std::string::npos);
    EXPECT_EQ(top_, before);
    EXPECT_EQ(GameSys.texAnimSwitches, 65535u);
    EXPECT_EQ(GameSys.mtlWordRunning, 0xFFFFFFFFu);
    zotest::WriteHostFile("bad.cfg", "water\n\t\nlava\n");
    std::tie(traps, text) =
        gametest::Trapped([&] { LoadTexAnimConfig("host0:bad.cfg", &top_, end_); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("texanim cfg file - errm at 2!"), std::string::npos);
}

// A whole level cycle over the sample level, with background loading off.
struct SkipCase {
    int skippable;
    uint16_t buttons; // held on the controller of port 0 when the check reads it
    int skips;
};

// A ready controller in port 0: only a skippable movie and a fresh press of
// 0x800 or 0x40 skip.
TEST_F(GameFrameTest, AMovieIsSkippedByAFreshPressOnAReadyPad) {
    zotest::WriteIopModules();
    hw::Pads &pads = hw::Current()->pads;
    pads.Reset();
    hw::PadInput input;
    input.connected = true;
    pads.SetInput(0, 0, input);
    ZoPad *pad = ZoPadOpen(0, 0);
    ASSERT_NE(pad, nullptr);
    for (int i = 0; i < 20 && pad->state != ZOPAD_READY; i++)
        ZoPadUpdate(pad);
    ASSERT_EQ(pad->state, ZOPAD_READY);
    GamePadRecords[0] = pad;
    const SkipCase cases[] = {
        {1, 0x800, 1}, {1, 0x40, 1}, {0, 0x800, 0}, {1, 0x10, 0}, {1, 0, 0},
    };
    for (const SkipCase &c : cases) {
        SCOPED_TRACE(c.buttons);
        input.buttons = 0;
        pads.SetInput(0, 0, input);
        ZoPadUpdate(pad);
        input.buttons = c.buttons;
        pads.SetInput(0, 0, input);
        GameLoopRun.movieSkippable = c.skippable;
        EXPECT_EQ(MovieSkipCheck(), c.skips);
        EXPECT_EQ(pad->buttons, c.buttons);
    }
    GamePadRecords[0] = nullptr;
    ZoPadClose(pad);
    pads.Reset();
}

class LevelCycle : public LoadingScreenTest {
  protected:
    void SetUp() override {
        LoadingScreenTest::SetUp();
        bgThreadEnabled = 0;
        launcher_.values[2] = 1;
        // Creature definition 0 is the player's.
        WriteFile("Tarnevox.cfg", "GLOBAL\nGSCENE misc/things.gsc\nENDGLOBAL\n"
                                  "CREATURE\nHEALTH 100\nENDCREATURE\n"
                                  "LEVELSAVAIL default\nLEVELSET Water\n"
                                  "LEVEL Water1 Levels\\Water1\\Water1.cfg GraphicsWIP\n"
                                  "LEVEL Water2 Levels\\Water2\\Water2.cfg GraphicsWIP\n"
                                  "ENDLEVELSAVAIL\n");
        for (const char *name : {"Water1", "Water2"})
            WriteFile(std::string("Levels/") + name + "/" + name + ".cfg",
                      std::string("LEVEL ") + name + "\nPATH Levels\\Water1\nSCENE Water1\n" +
                          "SKIES 0 0\nEXTRATHING Standard 0\nENDLEVEL\n");
        WriteFile("Levels/Water1/Water1.gsc", Bytes(zotools::SampleLevelScene()));
        WriteFile("Levels/skydomes/Sky0.gsc", Bytes(zotools::SampleSkyScene()));
        WriteFile("misc/things.gsc", Bytes(zotools::WriteThingsScene()));
        GameSys.configFileName = "Tarnevox.cfg";
        GameSys.levelsAvailName = "default";
        GameSys.startLevelName = "Water1";
        BigBufferStart = top_;
        BigBufferTop = top_;
        BigBufferEnd = end_;
        GlobalAllocatorInit(&BigBufferTop, BigBufferEnd);
        // The engine's allocations of the cycle come from a heap of the test's
        // own, in console memory: the frame's DMA reads materials made there.
        heapArea_ = ConsoleMemory(kHeapBytes + 16);
        uint32_t cursor =
            (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(heapArea_)) + 15) & ~15u;
        heap_ = ZoHeapCreate(&cursor, 0, kHeapBytes);
        ZoMemSetHeap(heap_);
    }
    void TearDown() override {
        ZoMemSetHeap(nullptr);
        if (heapArea_)
            ZO_FREE(heapArea_);
        heapArea_ = nullptr;
        BigBufferStart = BigBufferTop = BigBufferEnd = 0;
        LoadingScreenTest::TearDown();
    }
    static constexpr uint32_t kHeapBytes = 512 * 1024;
    uint8_t *heapArea_ = nullptr;
    ZoHeap *heap_ = nullptr;
};

TEST_F(LevelCycle, LoadsRunsUntilTheQuitFlagAndUnloads) {
    GameLoopRun.frameLimit = 60 + 15; // the inline loading screen's frames, then the level's
    const uint32_t before = ZoFrame.frameCount;
    PlayLevelCycle();
    EXPECT_EQ(GameLoopRun.levelsLoaded, 1);
    EXPECT_EQ(GameSys.levelList->current, 0);
    EXPECT_EQ(GameSys.randomValue, 12345);
    EXPECT_EQ(GameSys.quit, 1);
    // The loading screen's 60 frames and the level's, then five blank frames.
    EXPECT_EQ(ZoFrame.frameCount - before, 60u + 15u + 5u);
    EXPECT_EQ(GameSys.levelFrameCount, 15);
    EXPECT_EQ(LevelWorld, nullptr);
    EXPECT_EQ(NewTerrainGetCurrent(), nullptr);
    EXPECT_EQ(ThingRegistry.count, ThingRegistry.permanentCount);
    EXPECT_EQ(Screenshots.levelEnded, 1);
}

// The hook sees every counted frame once, the loading screen's too, after
// the count; the blank frames after the quit are not counted.
int HookCalls, HookMisses;
void CountingHook() {
    if (GameLoopRun.frames != ++HookCalls)
        HookMisses++;
}

TEST_F(LevelCycle, TheFrameHookRunsAfterEveryCountedFrame) {
    HookCalls = HookMisses = 0;
    GameLoopRun.frameLimit = 60 + 15;
    GameLoopRun.frameHook = CountingHook;
    PlayLevelCycle();
    EXPECT_EQ(HookCalls, 75);
    EXPECT_EQ(HookMisses, 0);
}

TEST_F(LevelCycle, ALevelChangeLoadsTheNextLevelAndFreesTheFirst) {
    GameLoopRun.frameLimit = 0;
    // The first cycle ends on a level change asked for in its first frames.
    ShowLoadingScreen(LoadLevelBackground, 0);
    GameSys.StartLevel();
    ASSERT_NE(LevelWorld, nullptr);
    ASSERT_EQ(RequestLevelChangeByName("Water2"), 1);
    LevelLoop();
    const uint32_t mark = GameLoopRun.poolMark;
    GameSys.UnloadThings(LevelWorld, 0);
    GameSys.RemoveLevelThings();
    ReleaseSceneHandle(&LevelWorld->scene);
    ReleaseSceneHandle(&LevelWorld->skyScene);
    LevelWorld = nullptr;
    EXPECT_EQ(ZoHeapCheck(heap_), nullptr);
    GameLoopRun.frameLimit = GameLoopRun.frames + 3;
    PlayLevelCycle();
    EXPECT_EQ(GameLoopRun.levelsLoaded, 2);
    EXPECT_EQ(GameSys.levelList->current, 1);
    EXPECT_EQ(GameLoopRun.poolMark, mark); // the second level starts from the same mark
    EXPECT_EQ(LevelWorld, nullptr);
    EXPECT_EQ(ZoHeapCheck(heap_), nullptr);
}

TEST_F(LevelCycle, OneScreenshotPerPress) {
    Startup.screenshots = 1;
    GameLoopRun.frameLimit = 0;
    ShowLoadingScreen(LoadLevelBackground, 0);
    GameSys.StartLevel();
    auto shots = [] {
        int n = 0;
        for (const auto &e : std::filesystem::directory_iterator(zotest::HostRoot() + "/pictures"))
            n += e.path().extension() == ".bmp" || e.path().extension() == ".BMP";
        return n;
    };
    std::filesystem::create_directories(zotest::HostRoot() + "/pictures");
    pad_->buttons = 1; // held for four frames
    for (int i = 0; i < 4; i++)
        GameFrame();
    pad_->buttons = 0;
    EXPECT_EQ(shots(), 0);
    for (int i = 0; i < 5; i++)
        GameFrame();
    EXPECT_EQ(shots(), 1);
    EXPECT_EQ(GameSys.IsPaused(), 0);
    pad_->buttons = 1;
    GameFrame();
    pad_->buttons = 0;
    for (int i = 0; i < 5; i++)
        GameFrame();
    EXPECT_EQ(shots(), 2);
    GameLoopRun.stopping = 1;
    LevelLoop();
    GameSys.UnloadThings(LevelWorld, 0);
    GameSys.RemoveLevelThings();
    ReleaseSceneHandle(&LevelWorld->scene);
    ReleaseSceneHandle(&LevelWorld->skyScene);
    LevelWorld = nullptr;
}

} // namespace
