#pragma once
// The radar manager: the level's radar blips.
#include "game/framework/things.h"

class RadarManager;
extern RadarManager *TheRadarManager; // null while none exists

class RadarManager : public SoleThing<RadarManager, TheRadarManager> {
  public:
    explicit RadarManager(PoolRecord *poolTop, uint32_t poolEnd);
};
