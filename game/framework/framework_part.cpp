// The framework's part: the registry, the game system, the configuration
// and what it fills, the allocators, views, debug settings and drawing,
// screenshots, splines, unlocks and the game manager; its reset also puts
// back the game framework libraries the game runs on.
#include "framework_part.h"

#include <cstring>

#include "DebugSettings.h"
#include "GameManager.h"
#include "GlobalAllocator.h"
#include "debugdraw.h"
#include "gameapi/support/framework.h"
#include "zosave.h"
#include "gamesys.h"
#include "lev.h"
#include "readcfg.h"
#include "readcfg_global.h"
#include "screenshot.h"
#include "startup.h"
#include "support.h"
#include "things.h"
#include "unlock.h"

namespace {

void Reset() {
    ThingsClear();
    GameSys = GameSystem();
    StartSettingsReset();
    std::strcpy(DataRoot, "TARNEVOX");
    DebugSettings = DebugOptions{};
    GlobalAllocator = GlobalAllocatorState{};
    VpPoolTop = nullptr;
    VpPoolEnd = 0;
    ViewListReset();
    FrameTiming = FrameTimingRecord{};
    ConfigResetAll();
    ScreenshotReset();
    UnlockReset();
    GameManagerReset();
    EditorActive = 0;
    LevelQuit = LevelQuitState{-1};
    DebugDrawStateReset();
    // The framework libraries below the game.
    FrameworkReset();
    ZoSaveReset();
}

const ThingMaker kThings[] = {
    {QF_GAMEMANAGER, "Game Manager Code", nullptr,
     [](const ThingMakeArgs &) -> Thing * { return new GameManager(); }},
    {QF_THING, nullptr, nullptr, nullptr},
};

const CfgRows kConfig[] = {
    {"", CfgTopRows},        {"GLOBAL", CfgGlobalRows}, {"DIFFICULTYREMAP", CfgRemapRows},
    {"LEVEL", CfgLevelRows}, {nullptr, nullptr},
};

} // namespace

const GamePart FrameworkPart = {
    .name = "framework",
    .reset = Reset,
    .things = kThings,
    .config = kConfig,
};
