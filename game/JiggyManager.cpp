// The jiggy manager: a permanent thing, made unless the flag NoJiggy is set.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "JiggyManager.h"

JiggyManager::JiggyManager(PoolRecord *, uint32_t) : Thing(QF_JIGGYMANAGER) {}
