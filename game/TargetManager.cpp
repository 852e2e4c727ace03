// The target manager: the level's targets.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "TargetManager.h"

TargetManager::TargetManager(PoolRecord *, uint32_t) : Thing(QF_TARGETMANAGER) {}

void TargetManager::ShockWaveHit(const VuVec &, uint32_t, void *, float, float, float, float,
                                 float) {}

int TargetManager::CountTargetsInArea(const RuntimeSpline *, int) {
    return 0;
}
