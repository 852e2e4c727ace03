#pragma once
// The game AI thing: runs the level's AI scripts.
#include "things.h"

class GameAI : public Thing {
  public:
    explicit GameAI();
};
