#pragma once
// The character library's modules back to their program-start state: the
// characters, their billboards and their effects.
#include "gameapi/support/framework.h"

void CharSysStateReset();
extern const FrameworkServices CharSysServices;
