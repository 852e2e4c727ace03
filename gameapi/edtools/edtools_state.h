#pragma once
// The editor toolkit's modules back to their program-start state: the camera,
// the manager and its view, the menus and the file browser.
#include "gameapi/support/framework.h"

void EdToolsStateReset();
extern const FrameworkServices EdToolsServices;
