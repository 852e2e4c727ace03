#pragma once
// The hub level's thing; while it exists the pause menu is not offered.
#include "game/framework/things.h"
#include "game/world/levelviews.h"

class Hub;
extern Hub *TheHub; // null while none exists

class Hub : public SoleThing<Hub, TheHub>, public HubView {
  public:
    explicit Hub(LevelRecord *level, int setArgument, PoolRecord *poolTop, uint32_t poolEnd);
};
