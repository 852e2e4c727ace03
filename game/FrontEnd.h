#pragma once
// The front end's thing.
#include "things.h"

class FrontEnd : public Thing {
  public:
    explicit FrontEnd(LevelRecord *level, int setArgument, PoolRecord *poolTop, uint32_t poolEnd);
};
