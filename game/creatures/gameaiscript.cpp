// The game's AI script tables, searched before the engine's, so a game row
// shadows an engine row of the same name.
#include "gameaiscript.h"
#include "gameaiscript_local.h"

#define GAMEAI_ROW(name) {#name, GameAIAct##name},

const AIActionRow GameAIActions[] = {
    // combat, spawning and movement rows
    GAMEAI_COMBAT_SPAWN_MOVE_ACTIONS(GAMEAI_ROW){nullptr, nullptr}};

#undef GAMEAI_ROW

const AIConditionRow GameAIConditions[] = {{nullptr, nullptr, nullptr}};
