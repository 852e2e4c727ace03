#pragma once
// The effects library's modules back to their program-start state: the
// particle instances and tables and the particle editor.
#include "gameapi/support/framework.h"

void EffectsStateReset();
extern const FrameworkServices EffectsServices;
