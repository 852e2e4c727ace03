#pragma once
// The player thing.
#include "things.h"

class FPSPlayer;
extern FPSPlayer *ThePlayer; // null while none exists

class FPSPlayer : public SoleThing<FPSPlayer, ThePlayer> {
  public:
    explicit FPSPlayer(PoolRecord *poolTop, uint32_t poolEnd);
};
