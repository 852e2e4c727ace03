#pragma once
// The game keeps its record of the current level terrain above the physics
// SDK, which builds that terrain. The SDK reports each terrain it builds
// (or null when a level has none) through this hook, installed by the game's
// terrain query module, so that the SDK needs no link to the game's modules.
class KdTerrain;

typedef void (*KovoTerrainBuiltFn)(KdTerrain *terrain);

struct KovoHookState {
    KovoTerrainBuiltFn terrainBuilt; // null: nobody is told
};
extern KovoHookState KovoHooks;

void KovoSetTerrainBuiltHook(KovoTerrainBuiltFn fn);
void KovoTerrainBuilt(KdTerrain *terrain); // calls the hook when there is one
void KovoResetHooks();
