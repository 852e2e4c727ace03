// The hub level's thing; while it exists the pause menu is not offered.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "Hub.h"

Hub *TheHub;

Hub::Hub(LevelRecord *, int, PoolRecord *, uint32_t) : SoleThing(this, QF_HUB) {}
