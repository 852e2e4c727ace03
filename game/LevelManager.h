#pragma once
// The level manager: lights, burnouts and the level's features.
#include "things.h"

class LevelManager;
extern LevelManager *TheLevelManager; // null while none exists

class LevelManager : public SoleThing<LevelManager, TheLevelManager> {
  public:
    explicit LevelManager(PoolRecord *poolTop, uint32_t poolEnd);
};
