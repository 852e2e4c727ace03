// The level world's edges for the terrain movement.
#include "levedges.h"

#include "levelworld.h"

void LevelManagerCollectCrossings(const VuVec *boxMin, const VuVec *boxMax, const TerrChar *rec) {
    if (TheLevelWorld)
        TheLevelWorld->CrossAbilityEdges(boxMin, boxMax, rec);
}

void LevelManagerTouchedEdge(const EdgeSpline *spline) {
    if (TheLevelWorld)
        TheLevelWorld->AbilityEdgeStopped(spline);
}
