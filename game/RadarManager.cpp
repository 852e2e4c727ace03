// The radar manager: the level's radar blips.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "RadarManager.h"

RadarManager *TheRadarManager;

RadarManager::RadarManager(PoolRecord *, uint32_t) : Thing(QF_RADAR) {
    if (!TheRadarManager)
        TheRadarManager = this;
}

RadarManager::~RadarManager() {
    if (TheRadarManager == this)
        TheRadarManager = nullptr;
}
