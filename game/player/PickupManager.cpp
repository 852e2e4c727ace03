// The pickup manager: the level's pickups.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "PickupManager.h"

PickupManager::PickupManager(PoolRecord *, uint32_t) : Thing(QF_PICKUPMANAGER) {}

// No pickup definitions exist yet: nothing to lay out.
void PickupOnceInit(PoolRecord *, uint32_t) {}
