#pragma once
// The creature manager: the level's creatures.
#include "things.h"

class CreatureManager : public Thing {
  public:
    explicit CreatureManager();
    ~CreatureManager() override;
};
extern CreatureManager *TheCreatureManager; // null while none exists
