// The cut-scenes' part: the cut-scene manager.
#include "cutscene_part.h"

#include "CutSceneManager.h"
#include "gcutscn.h"
#include "script.h"
#include "specterr.h"
#include "trigger.h"
#include "zorain.h"
#include "zostrip.h"
#include "zoobject.h"
#include "zowind.h"

namespace {

// Makes the folder's one thing, a new CutSceneManager, when the framework asks for
// QF_CUTSCENEMANAGER, and hands the table over in CutScenePart beside a reset that runs the state
// resets of the modules listed there. The QF_THING row of null pointers ends the table.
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
