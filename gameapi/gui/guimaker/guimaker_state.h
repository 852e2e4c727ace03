#pragma once
// The interface maker's modules back to their program-start state: the
// interface, its source scratch and its editor.
#include "gameapi/support/framework.h"

void GuiMakerStateReset();
extern const FrameworkServices GuiMakerServices;
