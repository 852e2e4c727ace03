#pragma once
// The game library's modules back to their program-start state: the terrain
// records, the platform search, the audio and its editor, the object, animation,
// prelight, graphics and particle editors, debris and the particle files.
#include "gameapi/support/framework.h"

void GamelibStateReset();
extern const FrameworkServices GamelibServices;
