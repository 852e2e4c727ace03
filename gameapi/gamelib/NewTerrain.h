#pragma once
// The game's one entry to the level terrain: the current terrain shape,
// which the terrain queries use. The physics world sets it when it loads a
// level's terrain, the level cycle clears it after releasing the level's
// scenes, and editors swap it for a while and set the saved one back.
class KdTerrain;

struct NewTerrainState {
    KdTerrain *current; // null: no terrain, every query misses
};

void NewTerrainSetCurrent(KdTerrain *terrain); // null allowed
KdTerrain *NewTerrainGetCurrent();
void NewTerrainReset(); // no current terrain
