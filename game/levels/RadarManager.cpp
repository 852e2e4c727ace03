// The radar manager: the level's radar blips.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "RadarManager.h"

RadarManager *TheRadarManager;

RadarManager::RadarManager(PoolRecord *, uint32_t) : SoleThing(this, QF_RADAR) {}
