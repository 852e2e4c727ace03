#pragma once
// The sound manager: a permanent thing, made unless sound is off.
#include "things.h"

class SoundManager;
extern SoundManager *TheSoundManager; // null while none exists

class SoundManager : public SoleThing<SoundManager, TheSoundManager> {
  public:
    explicit SoundManager();
};
