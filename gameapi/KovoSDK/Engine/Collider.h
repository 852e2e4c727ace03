#pragma once
// A geom's entry in the broad phase: the indices of its six end points in
// the three sorted lists, and the broad phase's per-operation counter.
#include <cstdint>

#include "gameapi/KovoSDK/Engine/Memory.h"
#include "zomath.h"

class Geom;
class BroadPhase;

class Collider : public KovoMem<Collider> {
  public:
    explicit Collider(Geom *g);

    // Moves the six end points to the new box; fatal "Inverted AABB.."
    // for a box without size on an axis. Nothing while outside a broad phase.
    void UpdateAABB(const VuVec &min, const VuVec &max);
    void GetAABB(VuVec *min, VuVec *max) const;

    // Index of the minimum (isMax 0) or maximum end point in list axis.
    int16_t &Index(int axis, int isMax) { return index[axis * 2 + isMax]; }
    int16_t Index(int axis, int isMax) const { return index[axis * 2 + isMax]; }
    bool InBroadPhase() const { return broadPhase && index[0] != -1; }

    Geom *geom;
    BroadPhase *broadPhase; // null until added
    int16_t index[6];       // minX, maxX, minY, maxY, minZ, maxZ; minX -1 outside
    uint16_t overlapCount;  // broad-phase scratch, 0 between operations
};
static_assert(sizeof(Collider) == 24);
static_assert(offsetof(Collider, index) == 8 && offsetof(Collider, overlapCount) == 20);
