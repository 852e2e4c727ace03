#pragma once
// The menu screens' modules back to their program-start state: the save
// screens, the menu stack and its screens, and the texts.
#include "gameapi/support/framework.h"

void GameMenuStateReset();
extern const FrameworkServices GameMenuServices;
