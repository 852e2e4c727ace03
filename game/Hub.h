#pragma once
// The hub level's thing; while it exists the pause menu is not offered.
#include "things.h"
#include "zomath.h"

class Hub;
extern Hub *TheHub; // null while none exists

class Hub : public SoleThing<Hub, TheHub> {
  public:
    explicit Hub(LevelRecord *level, int setArgument, PoolRecord *poolTop, uint32_t poolEnd);

    // The hub's two fixed views, which the game camera shows while flagged.
    int32_t viewFlag[2];
    VuMtx viewMatrix[2];
};
