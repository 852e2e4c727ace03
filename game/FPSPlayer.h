#pragma once
// The player thing.
#include "things.h"

class FPSPlayer : public Thing {
  public:
    explicit FPSPlayer(PoolRecord *poolTop, uint32_t poolEnd);
    ~FPSPlayer() override;
};
extern FPSPlayer *ThePlayer; // null while none exists
