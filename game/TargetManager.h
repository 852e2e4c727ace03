#pragma once
// The target manager: the level's targets.
#include "things.h"
#include "zomath.h"

class TargetManager : public Thing {
  public:
    explicit TargetManager(PoolRecord *poolTop, uint32_t poolEnd);
    // Damages the targets of the mask's kinds in the ring between the two
    // radii. No targets are registered yet, so nothing is hit.
    static void ShockWaveHit(const VuVec &centre, uint32_t mask, void *owner, float innerRadius,
                             float radius, float oldRadius, float newRadius, float damage);
};
