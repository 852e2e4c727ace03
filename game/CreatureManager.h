#pragma once
// The creature manager: the level's creatures.
#include "things.h"

class CreatureManager;
extern CreatureManager *TheCreatureManager; // null while none exists

class CreatureManager : public SoleThing<CreatureManager, TheCreatureManager> {
  public:
    explicit CreatureManager();
};
