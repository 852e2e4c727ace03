#pragma once
// The game's global state put back around every test: the game system and
// its flags, the start settings, the command-file table, the registry, the
// pool (a buffer of the test's own), the views, the timing, the configuration pools and
// what the configuration filled.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Camera.h"
#include "FPSPlayer.h"
#include "GenWeapon.h"
#include "DebugSettings.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edman.h"
#include "levedges.h"
#include "terrchar.h"
#include "GlobalAllocator.h"
#include "fatal_trap.h"
#include "gameapi/charsys/charbase.h"
#include "gamesys.h"
#include "main.h"
#include "Debris.h"
#include "DownloadManager.h"
#include "GameManager.h"
#include "LevelManager.h"
#include "LoadingScreen.h"
#include "loadingstatus.h"
#include "SplineEditor.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "gameapi/rtl/rtl.h"
#include "gameloop.h"
#include "creature.h"
#include "gameaihooks.h"
#include "CreatureManager.h"
#include "CreatureSounds.h"
#include "readcfg.h"
#include "screenshot.h"
#include "support.h"
#include "things.h"
#include "unlock.h"
#include "zotrig.h"

namespace gametest {

inline void ResetGameState() {
    ThingsClear();
    GameSys = GameSystem();
    StartSettingsReset();
    CommandFileReset();
    std::strcpy(DataRoot, "TARNEVOX");
    DebugSettings = DebugOptions{};
    GlobalAllocator = GlobalAllocatorState{};
    VpPoolTop = nullptr;
    VpPoolEnd = 0;
    ViewListReset();
    FrameTiming = FrameTimingRecord{};
    ConfigResetAll();
    GameLoopReset();
    LoadingScreenReset();
    ScreenshotReset();
    SplineEditorReset();
    GUIMakerReset();
    DebrisReset();
    NewTerrainReset();
    LevelManagerReset();
    UnlockReset();
    GameManagerReset();
    LoadingStatusReset();
    Audio_Reset();
    LevelQuit = LevelQuitState{-1};
    EditorActive = 0;
    charbaseReset();
    DownloadManagerReset();
    rtlReset();
    DebugDrawStateReset();
    TerrCharStateReset();
    CameraStateReset();
    PlayerReset();
    LevelEdgesReset();
    edcamReset();
    edmanViewReset();
    CreatureReset();
    CreatureSoundsReset();
    AIScriptReset();
    AISysResetHooks();
    GameAISetMessageBoard(nullptr);
    CreatureMgrReset();
    CreatureMoveReset();
    GenWeaponReset();
}

class GameTest : public testing::Test {
  protected:
    static constexpr uint32_t kPoolBytes = 1024 * 1024;
    void SetUp() override {
        ResetGameState();
        ZoTrigInit();
        pool_.assign(kPoolBytes + 16, 0);
        top_ = (Address(pool_.data()) + 15) & ~15u;
        end_ = top_ + kPoolBytes;
    }
    void TearDown() override { ResetGameState(); }

    // The game pool over the test's buffer.
    void UsePool() { GlobalAllocatorInit(&top_, end_); }
    static uint32_t Address(const void *p) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    }

    std::vector<uint8_t> pool_;
    PoolRecord top_ = 0;
    uint32_t end_ = 0;
};

// Runs f with fatal reports trapped and console output captured; the
// number of traps and the text.
template <class F> std::pair<int, std::string> Trapped(F f) {
    zotest::ConsoleCapture capture;
    zotest::FatalTrap trap;
    f();
    return {trap.count(), capture.text()};
}

} // namespace gametest
