// The engine's own condition and action rows. The game's tables are searched
// before these, so a game row shadows an engine row of the same name.
#include "gameapi/ai/aisys/aiscript.h"

const AIConditionRow AIEngineConditions[] = {
    {nullptr, nullptr, nullptr},
};

const AIActionRow AIEngineActions[] = {
    {nullptr, nullptr},
};
