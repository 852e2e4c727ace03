// The world's part: the scene manager and its physics limits, the targets,
// terrain characters and edges, and debris; its reset also lets go of the
// physics pool and the terrain hook the scene manager's load takes.
#include "world_part.h"

#include "gameapi/gamelib/debris.h"
#include "SceneMgr.h"
#include "TargetManager.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Engine/TerrainHook.h"
#include "terrchar.h"

namespace {

void Reset() {
    DebrisReset();
    TerrCharStateReset();
    SceneLimits = PhysicsLimits{};
    SceneStateReset();
    KovoResetHooks();
    KovoMemInit(nullptr, 0);
}

const ThingMaker kThings[] = {
    {QF_SCENEMANAGER, "Scene Manager", nullptr,
     [](const ThingMakeArgs &) -> Thing * { return new SceneManager(); }},
    {QF_TARGETMANAGER, "Target manager", nullptr,
     [](const ThingMakeArgs &a) -> Thing * { return new TargetManager(a.poolTop, a.poolEnd); }},
    {QF_THING, nullptr, nullptr, nullptr},
};

const CfgRows kConfig[] = {{"GLOBAL", SceneGlobalRows}, {nullptr, nullptr}};

} // namespace

const GamePart WorldPart = {
    .name = "world",
    .reset = Reset,
    .things = kThings,
    .config = kConfig,
    .startLevel = []() { DebrisSetRandomSeed(0); },
};
