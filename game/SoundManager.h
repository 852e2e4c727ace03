#pragma once
// The sound manager: a permanent thing, made unless sound is off.
#include "things.h"

class SoundManager : public Thing {
  public:
    explicit SoundManager();
    ~SoundManager() override;
};
extern SoundManager *TheSoundManager; // null while none exists
