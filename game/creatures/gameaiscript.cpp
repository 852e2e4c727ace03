// The game's AI script tables. The game's own conditions and actions are
// added here as their handlers are written; until then the tables hold
// only their end rows and every name falls through to the engine's tables.
#include "gameaiscript.h"

const AIActionRow GameAIActions[] = {{nullptr, nullptr}};
const AIConditionRow GameAIConditions[] = {{nullptr, nullptr, nullptr}};
