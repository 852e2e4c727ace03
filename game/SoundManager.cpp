// The sound manager: a permanent thing, made unless sound is off.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "SoundManager.h"

SoundManager *TheSoundManager;

SoundManager::SoundManager() : SoleThing(this, QF_SOUNDMANAGER) {}
