// The cut-scenes' part: the cut-scene manager.
#include "cutscene_part.h"

#include "CutSceneManager.h"
#include "gameapi/gamelib/gcutscn.h"
#include "gameapi/gamelib/script.h"
#include "gameapi/gamelib/specterr.h"
#include "gameapi/gamelib/trigger.h"
#include "gameapi/gamelib/zorain.h"
#include "gameapi/gamelib/zostrip.h"
#include "gameapi/gamelib/zoobject.h"
#include "gameapi/gamelib/zowind.h"

namespace {

const ThingMaker kThings[] = {
    {QF_CUTSCENEMANAGER, "Cutscene Manager Code", nullptr,
     [](const ThingMakeArgs &) -> Thing * { return new CutSceneManager(); }},
    {QF_THING, nullptr, nullptr, nullptr},
};

} // namespace

const GamePart CutScenePart = {
    .name = "cutscene",
    .reset =
        [] {
            ZoGCutSceneStateReset();
            TriggerStateReset();
            ScriptStateReset();
            SpecialTerrainStateReset();
            ZoStripStateReset();
            ZoWindStateReset();
            ZoObjectStateReset();
            ZoRainStateReset();
            CutSceneControllerHooksReset();
        },
    .things = kThings,
};
