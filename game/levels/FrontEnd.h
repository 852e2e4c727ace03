#pragma once
// The front end's thing.
#include "game/framework/things.h"
#include "game/world/levelviews.h"

class FrontEnd;
extern FrontEnd *TheFrontEnd; // null while none exists

class FrontEnd : public SoleThing<FrontEnd, TheFrontEnd>, public FrontEndView {
  public:
    explicit FrontEnd(LevelRecord *level, int setArgument, PoolRecord *poolTop, uint32_t poolEnd);
};
