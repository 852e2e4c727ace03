// The modules' resets, in a fixed order: a module's reset never depends on
// another module of this library having been reset first. The framework's
// hooks are not state: they stay as the framework filled them.
#include "zogamelib_state.h"

#include "gcutscn.h"
#include "script.h"
#include "specterr.h"
#include "trigger.h"
#include "zoobject.h"
#include "zorain.h"
#include "zosave.h"
#include "zostrip.h"
#include "zowind.h"

void ZoGameLibStateReset() {
    ZoGCutSceneStateReset();
    TriggerStateReset();
    ScriptStateReset();
    SpecialTerrainStateReset();
    ZoStripStateReset();
    ZoWindStateReset();
    ZoObjectStateReset();
    ZoRainStateReset();
    ZoSaveReset();
}
