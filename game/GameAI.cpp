// The game AI thing: runs the level's AI scripts.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "GameAI.h"

GameAI::GameAI() : Thing(QF_GAMEAI) {}
