// The current terrain of the game's terrain queries.
#include "gameapi/gamelib/NewTerrain.h"

namespace {

NewTerrainState newTerrain = {nullptr};

} // namespace

void NewTerrainSetCurrent(KdTerrain *terrain) {
    newTerrain.current = terrain;
}

KdTerrain *NewTerrainGetCurrent() {
    return newTerrain.current;
}

void NewTerrainReset() {
    newTerrain.current = nullptr;
}
