// The front end's thing.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "FrontEnd.h"

FrontEnd *TheFrontEnd;

FrontEnd::FrontEnd(LevelRecord *, int, PoolRecord *, uint32_t) : SoleThing(this, QF_FRONTEND) {}
