#pragma once
// The target manager: the level's targets.
#include "things.h"
#include "zomath.h"

struct RuntimeSpline;

class TargetManager : public Thing {
  public:
    // Last frame's targets inside the area (with flag8Only, only those with
    // target flag 8). No targets are registered yet, so none is inside.
    static int CountTargetsInArea(const RuntimeSpline *area, int flag8Only);
    explicit TargetManager(PoolRecord *poolTop, uint32_t poolEnd);
    // Damages the targets of the mask's kinds in the ring between the two
    // radii. No targets are registered yet, so nothing is hit.
    static void ShockWaveHit(const VuVec &centre, uint32_t mask, void *owner, float innerRadius,
                             float radius, float oldRadius, float newRadius, float damage);
};
