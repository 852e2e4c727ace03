// The effects manager: drives the game's named effect parameters.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "EffectsManager.h"

EffectsManager *theEffectsManager;

EffectsManager::EffectsManager() : SoleThing(this, QF_EFFECTSMANAGER) {}
