#pragma once
// The visual-effects library's modules back to their program-start state:
// the system record and its editor.
#include "gameapi/support/framework.h"

void VfxStateReset();
extern const FrameworkServices VfxServices;
