// The level manager: lights, burnouts and the level's features.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "LevelManager.h"

LevelManager *TheLevelManager;

LevelManager::LevelManager(PoolRecord *, uint32_t) : SoleThing(this, QF_LEVELMANAGER) {}
