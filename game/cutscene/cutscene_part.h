#pragma once
// What this folder lends the framework: its things, configuration rows,
// state reset and stages (see gamepart.h).
#include "game/framework/gamepart.h"

extern const GamePart CutScenePart;
