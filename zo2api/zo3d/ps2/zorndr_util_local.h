#pragma once
// The renderer utilities' state: the terrain height query lent to them.
#include "zorndr_util.h"

struct RndrUtilState {
    ZoRndrTerrainHeightFn terrainHeight = nullptr;
    void Reset() { *this = RndrUtilState{}; }
};
extern RndrUtilState rndrUtil;
