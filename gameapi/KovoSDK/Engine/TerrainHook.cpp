/*
 * Holds the one terrain-built callback: setting replaces it, resetting clears it, and reports
 * without one do nothing.
 */
#include "gameapi/KovoSDK/Engine/TerrainHook.h"

KovoHookState KovoHooks = {nullptr};

void KovoSetTerrainBuiltHook(KovoTerrainBuiltFn fn) {
    KovoHooks.terrainBuilt = fn;
}

void KovoTerrainBuilt(KdTerrain *terrain) {
    if (KovoHooks.terrainBuilt)
        KovoHooks.terrainBuilt(terrain);
}

void KovoResetHooks() {
    KovoHooks = KovoHookState{nullptr};
}
