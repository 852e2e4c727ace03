// Collider moves. On each axis the end point that leads the move goes
// first, so a minimum never passes its own maximum while the list re-sorts.
#include "gameapi/KovoSDK/Engine/Collider.h"

#include "gameapi/KovoSDK/Engine/BroadPhase.h"
#include "zoerror.h"

// The -1 in the first slot is what InBroadPhase tests, so a new collider counts as outside until
// it is inserted.
Collider::Collider(Geom *g) : geom(g), broadPhase(nullptr), overlapCount(0) {
    for (int16_t &i : index)
        i = -1;
}

void Collider::UpdateAABB(const VuVec &min, const VuVec &max) {
    if (!InBroadPhase())
        return;
    const float lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
    // All three axes are tested before any list changes, so a refused box leaves the old one
    // whole. The negated comparison also refuses NaN.
    for (int k = 0; k < 3; ++k)
        if (!(lo[k] < hi[k])) {
            ZO_ERROR("Inverted AABB.. Probably caused by a bad transform");
            return;
        }
    // An insertion leaves the shifted entries' indices stale, so Index must not be read before
    // this.
    broadPhase->Reindex();
    for (int k = 0; k < 3; ++k) {
        EndPointList &l = broadPhase->lists[k];
        // From [0, 1] to [2, 3] the old maximum 1 is below 2, so the maximum goes first; to [-3,
        // -2] the minimum does.
        if (l.entries[Index(k, 1)].value < lo[k]) {
            l.Update(Index(k, 1), 1, hi[k]);
            l.Update(Index(k, 0), 0, lo[k]);
        } else {
            l.Update(Index(k, 0), 0, lo[k]);
            l.Update(Index(k, 1), 1, hi[k]);
        }
    }
}

void Collider::GetAABB(VuVec *min, VuVec *max) const {
    if (!InBroadPhase())
        return;
    broadPhase->Reindex();
    const EndPoint *x = broadPhase->lists[0].entries, *y = broadPhase->lists[1].entries,
                   *z = broadPhase->lists[2].entries;
    *min = {x[Index(0, 0)].value, y[Index(1, 0)].value, z[Index(2, 0)].value, 1.0f};
    *max = {x[Index(0, 1)].value, y[Index(1, 1)].value, z[Index(2, 1)].value, 1.0f};
}
