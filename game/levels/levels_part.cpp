// The levels' part: the level manager, the front end and the hub, help,
// the radar and the loading screen, whose fade the loader waits for before
// it makes the level's own things.
#include "levels_part.h"

#include "FrontEnd.h"
#include "GameGuiFuncs.h"
#include "Help.h"
#include "HudDraw.h"
#include "Hub.h"
#include "LevelManager.h"
#include "LoadingScreen.h"
#include "RadarManager.h"
#include "levamb.h"
#include "game/framework/gamesys.h"
#include "zoobject.h"
#include "loadingstatus.h"
#include "sunflare.h"
#include "zothread.h"

namespace {

void Reset() {
    LoadingScreenReset();
    LevelManagerReset();
    LoadingStatusReset();
    RadarManagerReset();
    HudDrawReset();
    HelpReset();
    HubReset();
    GameGuiReset();
    SunFlareStateReset();
    ZoObjectStateReset();
}

const ThingMaker kThings[] = {
    {QF_LEVELMANAGER, "Level Manager", nullptr,
     [](const ThingMakeArgs &a) -> Thing * { return new LevelManager(a.poolTop, a.poolEnd); }},
    {QF_HELP, nullptr, nullptr,
     [](const ThingMakeArgs &a) -> Thing * {
         return new Help(a.level, a.setArgument, a.poolTop, a.poolEnd);
     }},
    {QF_RADAR, "Radar mgr", nullptr,
     [](const ThingMakeArgs &a) -> Thing * { return new RadarManager(a.poolTop, a.poolEnd); }},
    {QF_HUB, nullptr, nullptr,
     [](const ThingMakeArgs &a) -> Thing * {
         return new Hub(a.level, a.setArgument, a.poolTop, a.poolEnd);
     }},
    {QF_FRONTEND, nullptr, nullptr,
     [](const ThingMakeArgs &a) -> Thing * {
         return new FrontEnd(a.level, a.setArgument, a.poolTop, a.poolEnd);
     }},
    {QF_THING, nullptr, nullptr, nullptr},
};

// The loader asks the loading screen to fade and waits until it has; the
// screen raises the stage between the slices this thread is given, and
// each pass lets the machine's time move on (never a DMA poll: the main
// thread's untracked chains are its own business). A loader that runs
// inside the screen's own frame end (no background thread) would wait for
// ever: it goes on, and the screen fades after it.
void LevelThings() {
    if (Loading.fadeStage == 0)
        Loading.fadeStage = LOADING_FADE_REQUESTED;
    while (bgSliceActive && (Loading.fadeStage < LOADING_FADED || GameSys.loadingHold))
        bgWaitPoint();
}

const ZoFParCommand kLevelRows[] = {
    {"AMB_AREA", AmbientAreaRead},
    {"AMB_SFX", AmbientSoundRead},
    {nullptr, nullptr},
};

const CfgRows kConfig[] = {{"LEVEL", kLevelRows}, {nullptr, nullptr}};

} // namespace

const GamePart LevelsPart = {
    .name = "levels",
    .reset = Reset,
    .things = kThings,
    .config = kConfig,
    .levelThings = LevelThings,
};
