#pragma once
// The weapon of one hero slot, as far as the player reads it. The weapons'
// own behaviour comes with the weapon manager; until then no slot holds one.
#include <cstdint>

#include "zomath.h"

class GenWeapon {
  public:
    float range;       // of lock-on and of the White hero's target search
    float zoom;        // above 1.0: the weapon has a scope
    float sensitivity; // the look rate while scoped
    VuMtx muzzle;      // the muzzle's world matrix
    int32_t resetWord;
};
