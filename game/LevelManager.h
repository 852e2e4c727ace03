#pragma once
// The level manager: lights, burnouts and the level's features.
#include "things.h"

class LevelManager : public Thing {
  public:
    explicit LevelManager(PoolRecord *poolTop, uint32_t poolEnd);
    ~LevelManager() override;
};
extern LevelManager *TheLevelManager; // null while none exists
