#pragma once
// The pickup manager: the level's pickups.
#include "game/framework/things.h"

class PickupManager : public Thing {
  public:
    explicit PickupManager(PoolRecord *poolTop, uint32_t poolEnd);
};

// The pickup system's once-only set-up.
void PickupOnceInit(PoolRecord *poolTop, uint32_t poolEnd);
