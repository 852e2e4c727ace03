// The level manager: lights, burnouts and the level's features.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "LevelManager.h"

#include "gamesys.h"
#include "lev.h"

LevelManager *TheLevelManager;

LevelQuitState LevelQuit = {-1};

void QuitLevel() {
    LevelQuit.returnLevel = GameSys.levelList ? GameSys.levelList->current : -1;
    RequestLevelChangeByName("FrontEnd_Hub");
}

LevelManager::LevelManager(PoolRecord *, uint32_t) : SoleThing(this, QF_LEVELMANAGER) {}
