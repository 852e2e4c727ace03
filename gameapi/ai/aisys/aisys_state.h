#pragma once
// The AI library's modules back to their program-start state: the scripts'
// lists and the game's actions, the hooks and settings, the dynamic antinodes,
// the goals and the AI editor.
#include "gameapi/support/framework.h"

void AISysStateReset();
extern const FrameworkServices AISysServices;
