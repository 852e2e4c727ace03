// The library's one reset: its modules' resets, in a fixed order.
#include "gameapi/Terrain_V2/Engine/terrainv2_state.h"

#include "gameapi/Terrain_V2/Engine/Kd_Tree.h"

void TerrainV2StateReset() {
    KdTreeReset();
}

const FrameworkServices TerrainV2Services = {.library = FWLIB_TERRAINV2,
                                             .reset = TerrainV2StateReset};
