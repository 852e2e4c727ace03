#pragma once
// The game's answers to the engine AI's hooks, and their installation. The
// creature definitions and the hero table these answers consult come with
// the creature modules; until then every lookup among them finds nothing.
#include <cstdint>

#include "gameapi/ai/aisys/aisys.h"

constexpr uint8_t GAMEAI_ROUTE_EVERYONE = 64;
// Route users below this are the hero slots (2 x group + member); from it
// on, the current level's creature types.
constexpr uint8_t GAMEAI_ROUTE_HEROES = 6;
constexpr uint8_t GAMEAI_ROUTE_UNKNOWN = 255;

uint8_t GameAIRouteUserFromName(const char *name);
const char *GameAIRouteUserName(uint8_t index);
uint8_t GameAIRouteUserAIType(uint8_t index); // 255 for none
int GameAITypeFromName(const char *name);     // -1 for none
const char *GameAITypeName(int type);         // null for none
void *GameAITypeSize(int type);               // the character model, or null
float GameAIMoveDistance(AIBody *body);
float GameAITypeViewDistance(int type);
float GameAITypeHearDistance(int type);
float GameAITypeMaxViewHeight(int type);
float GameAITypeMinViewHeight(int type);
// "RUN" 0, "WALK" 1, "CHARGE" 2 into *speedMode; 0 (byte unchanged) for other words.
int GameAIMoveModeFromName(const char *word, uint8_t *speedMode, int unused);
// A message of the game's board named name, else a named value of the
// record's creature; 1 when found.
int GameAIScriptVariable(AICreature *ai, AIScriptInst *inst, const char *name, float *out);
void GameAIWriteLevelData(ZoFileHandle out); // the game's block: 5, "KELO", 0, 1
int GameAITraverseConnection(AICreature *ai, AIBody *body, int keepGoing);  // 1: the game steered
int GameAIUpdateJumpNode(AILevelData *level, AICreature *ai, AIBody *body); // 1: held
void GameAIDrawAIType(const ZoVec *position, uint16_t yaw, int type, int drawCollision,
                      void *editorRecord);

// The board GameAIScriptVariable reads (the game AI thing's); may be null.
void GameAISetMessageBoard(AIMessageBoard *board);
AIMessageBoard *GameAIMessageBoard();
// Installs the hooks and the AI settings the game uses; the argument words
// "NOPAK", "FORCEPAK" and "SCRIPTPRINT" are passed in by the caller.
void GameAIInstallHooks(bool noPak, bool forcePak, bool scriptPrint);
