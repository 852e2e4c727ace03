#pragma once
// What this folder lends the framework: its state reset (see gamepart.h).
#include "game/framework/gamepart.h"

extern const GamePart EditorsPart;
