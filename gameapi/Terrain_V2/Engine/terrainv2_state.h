#pragma once
// The terrain tree's modules back to their program-start state: the tree's
// query state.
#include "gameapi/support/framework.h"

void TerrainV2StateReset();
extern const FrameworkServices TerrainV2Services;
