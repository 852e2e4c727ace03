#pragma once
// The engine AI's shared state: the level and creature records the script
// run time works on, the game's hooks and the AI settings, the message
// board, and the script interrupts.
//
// Hand-over to the game: the AI never reads the game's settings itself. At
// start-up the game calls AISysSetUsePakFiles(0) for the argument word
// "NOPAK", AISysSetReportMissingFiles(1) for "FORCEPAK" and
// AISysSetScriptPrint(1) for "SCRIPTPRINT", installs its hooks through the
// setters below, and passes its pool to AIScriptLoadAll and
// AISysCreateMessageBoard as (cursor, end).
#include <cstdint>

#include "gameapi/ai/aisys/aiscript.h"
#include "zofile.h"
#include "zolist.h"
#include "zomath.h"
#include "zospecial.h"

#include "gameapi/ai/aisys/aipath.h"

struct ZoFilePak;

// The level AI data of one level, carved with everything it points to from
// the level buffer (the records below from its own sub-pool).
struct AILevelData {
    uint8_t *pool_start;
    uint8_t *pool_end;
    uint32_t pool_size;
    AIPathNetwork *network; // null when the file could not be read
    int32_t num_creatures;
    AIPlacedCreature *creatures;
    ZoList scripts; // the level's AI scripts
    int32_t num_locators;
    AILocator *locators;
    int32_t num_areas;
    AIArea *areas;
    AIGroup groups[AINUM_GROUPS];
    int32_t num_antinodes;
    AIAntinode *antinodes;
    AIBody *player_body;  // set by the game after loading and by every level update
    AIBody *player_body2; // the level update stores null
    ZoGScn *scene;        // where nodes' and antinodes' specials are found
};
static_assert(__builtin_offsetof(AILevelData, scripts) == 24);

// One creature placed with the creature editor.
struct AIPlacedCreature {
    char name[16];
    char script[16]; // "default" when the file has none
    ZoVec pos;
    int32_t yaw; // ZoAngle
    AIPathPos path_pos;
    int32_t
        option_bits; // bit 0 ignores wall splines; bits 1-4: params slot 0-3 override the script
    uint8_t creature_set;
    int16_t type_id;
    uint8_t group_size;
    uint8_t formation_width;
    int32_t formation_bits;
    float spacing_x, spacing_z;
    float params[AINUMSCRIPTPARAMS];
    AIArea *activation_area;
    AIArea *area;
    AILocator *locator;
    AILocator *respawn_locator;
    uint8_t activation_difficulty;
    int8_t min_respawns, max_respawns; // -1: no limit
    uint8_t activation;                // 0 automatic, 1 area, 2 script
    float min_respawn_time, max_respawn_time;
    float stagger_time;
    float view_distance;
    float hear_distance;
    float max_view_height;
    float min_view_height;
};
static_assert(__builtin_offsetof(AIPlacedCreature, path_pos) == 48 &&
              __builtin_offsetof(AIPlacedCreature, params) == 96);

// The AI system's record of one creature; it begins with the script instance,
// so the same object serves as both.
struct AICreature {
    AIScriptInst inst;
    AIBody *body; // null for level scripts
    AIBody *nearest_opponent;
    float nearest_opponent_range;
    AIBody *opponent;
    float opponent_range;
    ZoVec goal_point;
    float goal_radius;
    ZoVec step_point;
    float radius;
    int16_t node_index; // -1 none
    uint64_t type_bits;
    uint8_t placed_index; // 255 none
    uint8_t at_goal;
    uint16_t route_mask;
    uint8_t route; // 255 none
    uint8_t route_cursor;
    uint8_t speed_mode; // RUN 0, WALK 1, CHARGE 2
    uint64_t no_push_bits;
    AIGroup *group;
    uint8_t group_member;
    uint8_t group_rank;
    uint8_t group_slot;
    uint8_t wander_end;
    AIArea *area;
    AILocator *locator;
    ZoVec position;
    AIPathPos path_pos;
    ZoVec path_point;
    AIPathNode *goal_node;
    float action_range;
    AIPathNode *jump_node;
    AIPathCnx *wander_cnx;
    float push_timer;
    AIPathCnx *corner_cnx[2];
    ZoVec corner_point[2];
    AILocator *respawn_locator;
    ZoVec goal_target_pos;
    float goal_range_a;
    float goal_range_b;
    AIPathPos goal_target;
    ZoVec *face_target; // cleared by every update
    uint64_t move_flags;
    float leash; // 0: none
    uint32_t cnx_types;
    uint32_t blocked_flags;
    int32_t spawn_count;
    float time_off_path; // seconds
};
static_assert(__builtin_offsetof(AICreature, body) == sizeof(AIScriptInst));

// ---- Hooks: null until the game installs one; callers fall back ----

typedef uint8_t (*AIRouteUserFromNameFn)(const char *name);
typedef const char *(*AIRouteUserNameFn)(uint8_t index);
typedef uint8_t (*AIRouteUserAITypeFn)(uint8_t index);
typedef int (*AITypeFromNameFn)(const char *name);
typedef const char *(*AITypeNameFn)(int type);
typedef void (*AIDrawAITypeFn)(const ZoVec *position, uint16_t yaw, int type, int drawCollision,
                               void *editorRecord);
typedef void *(*AITypeSizeFn)(int type);
typedef float (*AIMoveDistanceFn)(AIBody *body);
typedef float (*AITypeDistanceFn)(int type);
typedef void (*AIReadGameLevelDataFn)(void *reader, AILevelData *level, int32_t a, int32_t b,
                                      int32_t c);
typedef int (*AIConnectionTraverseFn)(AICreature *ai, AIBody *body, int keepGoing);
typedef int (*AIJumpNodeFn)(AILevelData *level, AICreature *ai, AIBody *body);
typedef int (*AIMoveModeFromNameFn)(const char *word, uint8_t *speedMode, int unused);
typedef int (*AICreatureUpdateFn)(AIBody *body);
typedef int (*AIHiddenObjectFn)(AILevelData *level, ZoHSpecial *object, void *record);
typedef AIBody *(*AIIAmFn)(AILevelData *level, const char *name, int unused);
typedef int (*AIScriptVariableFn)(AICreature *ai, AIScriptInst *inst, const char *name,
                                  float *value);
typedef void (*AIWriteGameLevelDataFn)(ZoFileHandle out);
typedef void (*AINotifyFn)();
typedef void (*AIScriptStateResetFn)(AILevelData *level, AICreature *ai, AIScriptInst *inst);
typedef void (*AIEditorLevelFn)(AILevelData *level, uint8_t **cursor, uint8_t *end);

// Every hook in one record; each setter below stores its argument in the
// field of its name.
struct AISysHookTable {
    AIRouteUserFromNameFn RouteUserFromNameHook;
    AIRouteUserNameFn RouteUserNameHook;
    AIRouteUserAITypeFn RouteUserAITypeHook;
    AITypeFromNameFn AITypeFromNameHook;
    AITypeNameFn AITypeNameHook;
    AIDrawAITypeFn DrawAITypeHook;
    AITypeSizeFn AITypeSizeHook;
    AIMoveDistanceFn MoveDistanceHook;
    AITypeDistanceFn AITypeViewDistanceHook;
    AITypeDistanceFn AITypeHearDistanceHook;
    AITypeDistanceFn AITypeMaxViewHeightHook;
    AITypeDistanceFn AITypeMinViewHeightHook;
    AIReadGameLevelDataFn ReadGameLevelDataHook;
    AIConnectionTraverseFn ConnectionTraverseHook;
    AIJumpNodeFn JumpNodeHook;
    AIMoveModeFromNameFn MoveModeFromNameHook;
    AICreatureUpdateFn CreatureUpdateHook;
    AIHiddenObjectFn HiddenObjectHook;
    AIIAmFn IAmHook;
    AIScriptVariableFn ScriptVariableHook;
    AIWriteGameLevelDataFn WriteGameLevelDataHook;
    AINotifyFn CreatureEditorChangedHook;
    AIScriptStateResetFn ScriptStateResetHook;
    AIEditorLevelFn EditorLevelHook;
    AINotifyFn EditorNodeChangedHook;
    AINotifyFn EditorNodeDeletedHook;
    AINotifyFn EditorNetworkChangedHook;
};
static_assert(sizeof(AISysHookTable) == 27 * sizeof(void *), "one pointer a hook");
extern AISysHookTable &AISysHooks;

void AISysSetRouteUserFromNameHook(AIRouteUserFromNameFn fn);
void AISysSetRouteUserNameHook(AIRouteUserNameFn fn);
void AISysSetRouteUserAITypeHook(AIRouteUserAITypeFn fn);
void AISysSetAITypeFromNameHook(AITypeFromNameFn fn);
void AISysSetAITypeNameHook(AITypeNameFn fn);
void AISysSetDrawAITypeHook(AIDrawAITypeFn fn);
void AISysSetAITypeSizeHook(AITypeSizeFn fn);
void AISysSetMoveDistanceHook(AIMoveDistanceFn fn);
void AISysSetAITypeViewDistanceHook(AITypeDistanceFn fn);
void AISysSetAITypeHearDistanceHook(AITypeDistanceFn fn);
void AISysSetAITypeMaxViewHeightHook(AITypeDistanceFn fn);
void AISysSetAITypeMinViewHeightHook(AITypeDistanceFn fn);
void AISysSetReadGameLevelDataHook(AIReadGameLevelDataFn fn);
void AISysSetConnectionTraverseHook(AIConnectionTraverseFn fn);
void AISysSetJumpNodeHook(AIJumpNodeFn fn);
void AISysSetMoveModeFromNameHook(AIMoveModeFromNameFn fn);
void AISysSetCreatureUpdateHook(AICreatureUpdateFn fn);
void AISysSetHiddenObjectHook(AIHiddenObjectFn fn);
void AISysSetIAmHook(AIIAmFn fn);
void AISysSetScriptVariableHook(AIScriptVariableFn fn);
void AISysSetWriteGameLevelDataHook(AIWriteGameLevelDataFn fn);
void AISysSetCreatureEditorChangedHook(AINotifyFn fn);
void AISysSetScriptStateResetHook(AIScriptStateResetFn fn);
void AISysSetEditorLevelHook(AIEditorLevelFn fn);
void AISysSetEditorNodeChangedHook(AINotifyFn fn);
void AISysSetEditorNodeDeletedHook(AINotifyFn fn);
void AISysSetEditorNetworkChangedHook(AINotifyFn fn);

// ---- Settings ----

// Fields of the AI system's record, with their start values.
struct AISysSettings {
    int usePakFiles = 1;                   // 1: scripts and level data from "ai.pak" packs
    int reportMissingFiles = 0;            // 1: a file missing from its pack is fatal
    int scriptPrint = 0;                   // 1: the script Print action prints
    int16_t editorDisabled = 0;            // the negation of the editor switch
    float nodeHeight = 0.2f;               // half height of old-file and new nodes
    float nodeRadius = 0.25f;              // radius of new nodes
    float pathDrawHeight = 0.25f;          // above the nodes
    float locatorSize = 0.25f;             // locator markers
    float lookAhead = 0.1f;                // steering look-ahead
    uint8_t placedFlags[4] = {1, 0, 0, 0}; // placed-creature defaults
    float placedFloats[2] = {0.0f, 0.0f};
};
// The settings by their names.
extern int &AISysUsePakFiles;
extern int &AISysReportMissingFiles;
extern int &AISysScriptPrint;
extern int16_t &AISysEditorDisabled;
extern float &AISysNodeHeight;
extern float &AISysNodeRadius;
extern float &AISysPathDrawHeight;
extern float &AISysLocatorSize;
extern float &AISysLookAhead;
extern uint8_t (&AISysPlacedFlags)[4];
extern float (&AISysPlacedFloats)[2];

void AISysSetUsePakFiles(int on);
void AISysSetReportMissingFiles(int on);
void AISysSetScriptPrint(int on);
void AISysSetEditorEnabled(int on);
void AISysSetNodeHeight(float height);
void AISysSetNodeRadius(float radius);
void AISysSetPathDrawHeight(float height);
void AISysSetLocatorSize(float size);
void AISysSetLookAhead(float distance);
void AISysSetPlacedDefaults(const uint8_t flags[4], float a, float b);
// Every hook null (the table's one reset), every setting at its default, the
// dynamic antinodes empty and the goal module's state (AISysResetGoal) back to
// its start.
void AISysResetHooks();

// ---- Buffers ----

// A zeroed 16-aligned block of size bytes at *cursor, which moves past it;
// fatal (null) without a buffer or when the block would not end before end.
void *AISysBufferAlloc(uint8_t **cursor, uint8_t *end, int size);

// ---- Message board ----

constexpr int AIMESSAGE_NAME_SIZE = 32; // a name of 32 characters has no terminator

struct AIMessage {
    ZoListNode link;
    char name[AIMESSAGE_NAME_SIZE];
    float value;
};
static_assert(sizeof(AIMessage) == 44);

struct AIMessageBoard {
    int32_t count;
    AIMessage *records; // count records
    ZoList freeList;
    ZoList usedList; // in order of creation
};
static_assert(sizeof(AIMessageBoard) == 24);

// Null (after a fatal report) when the pool cannot hold it.
AIMessageBoard *AISysCreateMessageBoard(uint8_t **cursor, uint8_t *end, int count);
void AISysResetMessageBoard(AIMessageBoard *board); // null: ignored
// record when given; else the used record of that name, else a new one; null
// when the board is full or neither is given.
AIMessage *AISysFindMessage(AIMessageBoard *board, const char *name, AIMessage *record);
AIMessage *AISysSetMessage(AIMessageBoard *board, const char *name, AIMessage *record, float value);
float AISysGetMessage(AIMessageBoard *board, const char *name, AIMessage *record); // creates it
AIMessage *AISysNextMessage(AIMessageBoard *board, AIMessage *previous);
// The name as terminated text, for printing.
void AISysMessageName(const AIMessage *message, char out[AIMESSAGE_NAME_SIZE + 1]);

// ---- Interrupts ----

// 1 when stored; 0 when priority is below the pending one or the running
// script has no such state.
int AISysRaiseInterrupt(AIScriptInst *inst, int priority, int id, const char *stateName,
                        float time);
// Clears the interrupt when a state is pending and its name is stateName (case counts).
void AISysClearInterrupt(AIScriptInst *inst, const char *stateName);
