#pragma once
// The front end's thing.
#include "things.h"
#include "zomath.h"

class FrontEnd;
extern FrontEnd *TheFrontEnd; // null while none exists

class FrontEnd : public SoleThing<FrontEnd, TheFrontEnd> {
  public:
    explicit FrontEnd(LevelRecord *level, int setArgument, PoolRecord *poolTop, uint32_t poolEnd);

    // While set, the game camera eases toward cameraMatrix.
    int32_t cameraOverride;
    VuMtx cameraMatrix;
};
