#pragma once
// The physics library's modules back to their program-start state: the
// terrain hooks.
#include "gameapi/support/framework.h"

void KovoSdkStateReset();
extern const FrameworkServices KovoSdkServices;
