#pragma once
// The game's AI script tables, searched before the engine's. Each ends with
// a row whose name is null.
#include "gameapi/ai/aisys/aiscript.h"

extern const AIActionRow GameAIActions[];
extern const AIConditionRow GameAIConditions[];
