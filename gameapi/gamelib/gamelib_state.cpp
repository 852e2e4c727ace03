// The library's one reset: its modules' resets, in a fixed order.
#include "gameapi/gamelib/gamelib_state.h"

#include "gameapi/gamelib/NewTerrain.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edanim.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edgra.h"
#include "gameapi/gamelib/edobjt.h"
#include "gameapi/gamelib/edprelit.h"
#include "gameapi/gamelib/platsearch.h"
#include "gameapi/gamelib/ptledit.h"
#include "gameapi/gamelib/ptlfile.h"

// The particle positioner is reset before debris and the particle files: closing its menus runs
// their close callbacks, which then still find the debris and emitter records in place.
void GamelibStateReset() {
    NewTerrainReset();
    PlatSearchStateReset();
    Audio_Reset();
    edbitsReset();
    edobjtReset();
    edanimReset();
    edprelitReset();
    edgraEditorReset();
    ptleditReset();
    edgraReset();
    DebrisReset();
    PtlReset();
}

// Lets the framework reach the reset through a table entry, under the library's own id.
const FrameworkServices GamelibServices = {.library = FWLIB_GAMELIB, .reset = GamelibStateReset};
