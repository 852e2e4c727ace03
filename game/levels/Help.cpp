// The help thing: the level's hints.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "Help.h"

Help::Help(LevelRecord *, int, PoolRecord *, uint32_t) : Thing(QF_HELP) {}
