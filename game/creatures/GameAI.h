#pragma once
// The game AI thing: the permanent thing through which the game drives the
// engine AI. It binds the game's script tables and hooks, owns the message
// board and the global scripts, and per level the level AI data, its locator
// groups and path-connection controllers, the AI splines and up to eight
// level scripts, and keeps the areas' occupancy current.
#include <cstdint>

#include "gameaigroups.h"
#include "gameapi/ai/aisys/aisys.h"
#include "game/framework/things.h"

struct Creature;
struct CreatureDef;
struct RuntimeSpline;

constexpr int GAMEAI_LEVEL_SCRIPTS = 8;
constexpr int GAMEAI_SPLINES_PER_KIND = 64;
constexpr int GAMEAI_MESSAGES = 64;
constexpr uint32_t GAMEAI_LEVEL_SUBPOOL = 0x20000;
constexpr uint8_t GAMEAI_AREA_PLAYER = 1u << 0;
constexpr uint8_t GAMEAI_AREA_CREATURE = 1u << 2;

class GameAI;
extern GameAI *TheGameAI; // null while none exists

class GameAI : public SoleThing<GameAI, TheGameAI> {
  public:
    GameAI();
    void Load(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) override;
    void PostLoad(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) override;
    void Unload(LevelRecord *level, int flag) override;
    void Update(GameControls *controls, ZoPad **pads) override;
    void PreUpdate(GameControls *, ZoPad **) override {}
    void Reset() override;
    void DebugDisplay() override;

    AILevelData *levelData;         // null before the first level
    LocatorGroupSet *locatorGroups; // from the buffer Load is handed
    int32_t numLevelScripts;        // 0 to 8
    AIScriptInst levelScriptInst[GAMEAI_LEVEL_SCRIPTS];
    AICreature levelScriptAI[GAMEAI_LEVEL_SCRIPTS]; // no body
    PathCnxControllerPool *cnxControllers;
    AIMessageBoard *messageBoard;
    RuntimeSpline **splines; // "spath" ones first, then "aipath"
    int32_t numSplines;
};

// The game's bindings and hooks, then the engine AI settings.
void GameAIInit();
// Up to max splines whose names begin with prefix (any case), in list order.
int GameAIFindSplines(GameAI *ai, const char *prefix, RuntimeSpline **out, int max);
// The nearest spline start strictly within range of the creature, other than
// its current one, whose name contains filter (any case; null: any).
bool GameAIPickNearestSpline(GameAI *ai, Creature *creature, const char *filter, float range);
void GameAIAreaOccupancy(GameAI *ai, AIArea *area, bool playerOnly);
// Inside the area's box: x within half_x, y from -0.1 to height, z within
// half_z, all inclusive, in the area's own frame.
bool GameAIInsideArea(const AIArea *area, const ZoVec *position);
CreatureDef *GameAIDefinitionOfPlacedCreature(GameAI *ai, const char *name); // null when none
int GameAIHeroDefinitionId(GameAI *ai, int definitionId);
// The level's directory: the path after "levels" and one more character.
const char *GameAILevelDirectory(const char *path);
// A spline's closedness from the part of its name from its last "_".
int GameAISplineClosed(const char *name, bool aiPath);
