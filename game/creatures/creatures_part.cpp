// The creatures' part: the creature record and definitions, the creature
// manager, creature sounds and movement, and the game's AI with the AI
// system's scripts and hooks.
#include "creatures_part.h"

#include "CreatureManager.h"
#include "CreatureSounds.h"
#include "GameAI.h"
#include "creature.h"
#include "creaturedata.h"
#include "gameaieditor.h"
#include "gameaihooks.h"
#include "gameaiscript_local.h"
#include "gameapi/ai/aisys/aiscript.h"
#include "gameapi/ai/aisys/aisys.h"

namespace {

// Clears the shared state of the modules this part joins. A new module with its own reset must be
// called from here too.
void Reset() {
    CreatureReset();
    CreatureDataReset();
    CreatureSoundsReset();
    AIScriptReset();
    AISysResetHooks();
    GameAISetMessageBoard(nullptr);
    CreatureMgrReset();
    CreatureMoveReset();
    GameAIEditorReset();
    GameAIScriptReset();
}

// The makers ignore their arguments and return a newly allocated object. The row with null fields
// closes the table, so new rows go above it.
const ThingMaker kThings[] = {
    {QF_GAMEAI, "game AI code", nullptr,
     [](const ThingMakeArgs &) -> Thing * { return new GameAI(); }},
    {QF_CHARACTERMANAGER, "Character Manager Code", nullptr,
     [](const ThingMakeArgs &) -> Thing * { return new CreatureManager(); }},
    {QF_THING, nullptr, nullptr, nullptr},
};

const ZoFParCommand kTopRows[] = {{"CREATURE", ReadCreatureBlock}, {nullptr, nullptr}};
const ZoFParCommand kLevelRows[] = {{"CREATURE", CreatureLevelLine}, {nullptr, nullptr}};
const ZoFParCommand kRemapRows[] = {{"CREATUREREMAP", CreatureRemapLine}, {nullptr, nullptr}};

// The CREATURE keyword appears under two names: the empty one leads to ReadCreatureBlock, LEVEL to
// CreatureLevelLine. The null row ends the list.
const CfgRows kConfig[] = {
    {"", kTopRows},
    {"DIFFICULTYREMAP", kRemapRows},
    {"LEVEL", kLevelRows},
    {nullptr, nullptr},
};

} // namespace

// Holds bare pointers to the tables above, which have static storage and so stay valid.
const GamePart CreaturesPart = {
    .name = "creatures",
    .reset = Reset,
    .things = kThings,
    .config = kConfig,
};
