#pragma once
// The hub level's thing; while it exists the pause menu is not offered.
#include "things.h"

class Hub : public Thing {
  public:
    explicit Hub(LevelRecord *level, int setArgument, PoolRecord *poolTop, uint32_t poolEnd);
    ~Hub() override;
};
extern Hub *TheHub; // null while none exists
