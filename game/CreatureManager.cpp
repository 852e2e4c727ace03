// The creature manager: the level's creatures.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "CreatureManager.h"

CreatureManager *TheCreatureManager;

CreatureManager::CreatureManager() : Thing(QF_CHARACTERMANAGER) {
    if (!TheCreatureManager)
        TheCreatureManager = this;
}

CreatureManager::~CreatureManager() {
    if (TheCreatureManager == this)
        TheCreatureManager = nullptr;
}
