#pragma once
// The front end's thing.
#include "things.h"

class FrontEnd;
extern FrontEnd *TheFrontEnd; // null while none exists

class FrontEnd : public SoleThing<FrontEnd, TheFrontEnd> {
  public:
    explicit FrontEnd(LevelRecord *level, int setArgument, PoolRecord *poolTop, uint32_t poolEnd);
};
