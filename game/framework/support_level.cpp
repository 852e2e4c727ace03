// Lifetime helpers of level data: scenes and character definitions.
#include "gamesys.h"
#include "support.h"
#include "zogscn.h"

void ReleaseSceneHandle(ZoGScn **slot) {
    if (!slot || !*slot)
        return;
    ZoGScnDestroy(*slot);
    *slot = nullptr;
}

// The definitions' storage, which counts their uses, comes with the
// character system; until then no definition holds a use to release.
int DeleteCharacterInstance(CHARDEF *def) {
    if (!def)
        return 0;
    GameSys.RemoveThingDependancies(0, def);
    return 0;
}
