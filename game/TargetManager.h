#pragma once
// The target manager: the level's targets.
#include "things.h"

class TargetManager : public Thing {
  public:
    explicit TargetManager(PoolRecord *poolTop, uint32_t poolEnd);
};
