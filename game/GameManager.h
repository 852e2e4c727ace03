#pragma once
// The game manager: the permanent thing of the game's own rules.
#include "things.h"

class GameManager : public Thing {
  public:
    explicit GameManager();
};
