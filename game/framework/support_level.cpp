// Lifetime helpers of level data: scenes and character definitions.
#include "gameapi/charsys/charbase.h"
#include "gamesys.h"
#include "support.h"
#include "zogscn.h"

void ReleaseSceneHandle(ZoGScn **slot) {
    if (!slot || !*slot)
        return;
    ZoGScnDestroy(*slot);
    *slot = nullptr;
}

// Every thing lets go of the definition before its use is released, so that
// none holds it when its assets go.
int DeleteCharacterInstance(CHARDEF *def) {
    if (!def)
        return 0;
    GameSys.RemoveThingDependancies(0, def);
    return charbaseReleaseAssets(def);
}
