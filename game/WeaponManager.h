#pragma once
// The weapon manager: weapons and bullets.
#include "things.h"

class WeaponManager : public Thing {
  public:
    explicit WeaponManager();
};
