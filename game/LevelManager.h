#pragma once
// The level manager: lights, burnouts and the level's features.
#include "things.h"

class LevelManager;
extern LevelManager *TheLevelManager; // null while none exists

struct LevelQuitState {
    int returnLevel; // the level left for the hub; -1 none
};
extern LevelQuitState LevelQuit;
// Remembers the current level and asks for the level "FrontEnd_Hub".
void QuitLevel();

class LevelManager : public SoleThing<LevelManager, TheLevelManager> {
  public:
    explicit LevelManager(PoolRecord *poolTop, uint32_t poolEnd);
};
