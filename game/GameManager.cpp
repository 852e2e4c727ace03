// The game manager: the permanent thing of the game's own rules.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "GameManager.h"

GameManager::GameManager() : Thing(QF_GAMEMANAGER) {}
