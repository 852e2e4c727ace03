#pragma once
// The engine AI's run-time services for scripts and the game: movement goals
// and paths, the lookups of named paths, nodes, locators and areas, creature
// separation and formation groups, the AI debug drawing and the AI editor
// module table.
#include <cstdint>

#include "gameapi/ai/aisys/aisys.h"

// ---- Goals and paths (AISysSetPath is with the path network) ----

// mode: AIMODE_...
void AISysSetMoveGoal(AICreature *ai, const ZoVec *position, const AIPathPos *pathPos, int mode,
                      float rangeA, float rangeB);
int AISysSetCurrentPath(AILevelData *level, const char *name); // 1 when changed

// Case-insensitive, first match; null when the level, list or name is missing.
AIPath *AISysFindPath(AILevelData *level, const char *name);
AIPathNode *AISysFindPathNode(AILevelData *level, AIPath *path, const char *name);
AILocator *AISysFindLocator(AILevelData *level, const char *name);
AIArea *AISysFindArea(AILevelData *level, const char *name);

// The level AI data from levels\<dir>\<subLevel>\<baseName>.ai2 and the
// level's scripts; with packs in use the pack levels\<dir>\<subLevel>\ai.pak,
// when there is one, is loaded at the top end of the pool first (a pack that
// leaves no room below it is not used). The record is carved from *pool.
AILevelData *AISysLoadLevel(uint8_t **pool, uint8_t *poolEnd, uint32_t subPoolSize, ZoGScn *scene,
                            const char *dir, const char *subLevel, const char *baseName);

// ---- Separation and groups ----

void AISysSeparate(AILevelData *level, int count, AIBody **bodies, uint32_t *pushFlags, float dt);
AIGroup *AISysGroupAlloc(AILevelData *level, int perSlot, float spacing, float rowSpacing,
                         float speed);
void AISysGroupClear(AIGroup *group);
void AISysFormationGoal(AICreature *ai);
typedef int (*AIGroupSlotFn)(AIGroup *group, AIGroupSlot *slot, AIGroupSlot *ahead, AIBody *leader);
int AISysGroupWanderSlot(AIGroup *group, AIGroupSlot *slot, AIGroupSlot *ahead, AIBody *leader);
int AISysGroupApproachSlot(AIGroup *group, AIGroupSlot *slot, AIGroupSlot *ahead, AIBody *leader);
void AISysGroupApply(AIGroup *group, AIGroupSlotFn fn);

// ---- Debug drawing ----

// Set every frame by the game from its flags "DrawPathsSolid", "DrawPathsAll"
// and "DrawPathsLevelPath".
struct AISysPathDebugFlags {
    int solid;
    int all;
    int levelPath;
};
extern AISysPathDebugFlags &AISysPathDebug;

void AISysDrawPaths(AILevelData *level, AICreature *ai);
void AISysDrawPath(AILevelData *level, AIPath *path, uint32_t colour, int unused, AICreature *ai);
void AISysDrawConnection(const AIPathNode *a, const AIPathNode *b, uint32_t colour, int solid);
void AISysDrawCylinder(const ZoVec *centre, uint32_t colour, int unused, int segments, float radius,
                       float bottom, float top);
void AISysDrawCircle(const ZoVec *centre, uint32_t colour, int unused, int segments, float radius);
void AISysDrawRotatedCylinder(const ZoVec *position, ZoAngle yaw, uint32_t colour, int unused,
                              int segments, float semiX, float semiZ, float bottom, float top);

// ---- AI editor modules ----

constexpr int MAXAIEDITORMODULES = 8;
constexpr int AIEDITOR_MODULE_NAME_SIZE = 32;

typedef void (*AIEditorStartFn)();
typedef void *(*AIEditorUpdateFn)(void *pad);
typedef void (*AIEditorDrawFn)(int x, int y, float scaleX, float scaleY);
typedef void (*AIEditorLeaveFn)();

struct AIEditorModule {
    char name[AIEDITOR_MODULE_NAME_SIZE]; // 32 characters keep no terminator
    AIEditorStartFn start;
    AIEditorUpdateFn update;
    AIEditorDrawFn draw;
    AIEditorLeaveFn leave;
};

struct AIEditorModuleTable {
    AIEditorModule modules[MAXAIEDITORMODULES];
    int16_t num_modules;
    int16_t current_module;
};
extern AIEditorModuleTable &AIEditorModules;

// The module index; -1 after the fatal report when the table is full.
int aieditor_Register(const char *name, AIEditorStartFn start, AIEditorUpdateFn update,
                      AIEditorDrawFn draw, AIEditorLeaveFn leave);
void AISysEditorSelectModule(int index);
// The module table and the path debug flags back to their start.
void AISysResetGoal();
