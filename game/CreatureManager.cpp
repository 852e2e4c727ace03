// The creature manager: the level's creatures.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "CreatureManager.h"

CreatureManager *TheCreatureManager;

CreatureManager::CreatureManager() : SoleThing(this, QF_CHARACTERMANAGER) {}
