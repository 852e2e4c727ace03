#pragma once
// The effects manager: drives the game's named effect parameters.
#include "things.h"

class EffectsManager : public Thing {
  public:
    explicit EffectsManager();
};
