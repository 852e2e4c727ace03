// The library's one reset: its modules' resets, in a fixed order.
#include "gameapi/gui/gamemenu/gamemenu_state.h"

#include "gameapi/gui/gamemenu/apimenu.h"
#include "gameapi/gui/gamemenu/apisave.h"
#include "gameapi/gui/gamemenu/apitext.h"

void GameMenuStateReset() {
    apisaveReset();
    apimenuStateReset();
    apitextReset();
}

const FrameworkServices GameMenuServices = {.library = FWLIB_GAMEMENU, .reset = GameMenuStateReset};
