#pragma once
// The jiggy manager: a permanent thing, made unless the flag NoJiggy is set.
#include "things.h"

class JiggyManager : public Thing {
  public:
    explicit JiggyManager(PoolRecord *poolTop, uint32_t poolEnd);
};
