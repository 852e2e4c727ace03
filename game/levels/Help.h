#pragma once
// The help thing: the level's hints.
#include "game/framework/things.h"

class Help : public Thing {
  public:
    explicit Help(LevelRecord *level, int setArgument, PoolRecord *poolTop, uint32_t poolEnd);
};
