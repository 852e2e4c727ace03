#pragma once
// The physics library's modules back to their program-start state: the
// terrain hooks, the debug drawing, the scratch of the broad phase, the
// contacts, GJK and the terrain casts, and the pool.
#include "gameapi/support/framework.h"

void KovoSdkStateReset();
extern const FrameworkServices KovoSdkServices;
