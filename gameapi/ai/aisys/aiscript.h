#pragma once
// AI scripts: the records that loading builds from ".scp" text, the loader,
// and the run time that steps one instance of a script per creature or per
// level script. Every record is carved from a caller's buffer and never
// freed singly.
#include <cstdint>

#include "zolist.h"

struct AILevelData;
struct AICreature;
struct AIPlacedCreature;
struct AIScript;
struct AIScriptState;
struct AIScriptInst;
struct ZoFilePak;

// One row of a condition table; a table ends with a row whose name is null.
// evaluate gives the left side of the comparison; parse turns the argument
// into a per-level word at binding. Either may be null.
struct AIConditionRow {
    const char *name;
    float (*evaluate)(AILevelData *level, AIScriptInst *inst, AICreature *ai, const char *arg,
                      uint32_t parsed);
    uint32_t (*parse)(AILevelData *level, const char *arg);
};
static_assert(sizeof(AIConditionRow) == 12);

// One row of an action table: run answers nonzero once the action is finished;
// first is 1 only at its first call.
struct AIActionRow {
    const char *name;
    int (*run)(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params, int count,
               int first, float frameTime);
};
static_assert(sizeof(AIActionRow) == 8);

constexpr int AINUMSCRIPTPARAMS = 4;
constexpr int AINUMCOMPLEXNPARAMS = 4; // expression comparands in one CONDITIONS block
constexpr int AISCRIPT_MAX_ACTION_PARAMS = 16;
constexpr int AISCRIPT_MAX_PARAM_LENGTH = 63; // a word must be shorter
constexpr int AISCRIPT_MAX_REF_DEPTH = 4;
constexpr int AISCRIPT_MAX_LIST = 128; // names in "script.txt"
constexpr int AISCRIPT_NAME_SIZE = 16; // a listed name must be shorter

enum : uint8_t { AISCRIPT_OP_EQUAL, AISCRIPT_OP_LESS, AISCRIPT_OP_GREATER, AISCRIPT_OP_NOTEQUAL };

struct AIScriptCondition {
    ZoListNode link;
    float value;          // the comparand as read (neither param nor expression)
    uint8_t op;           // AISCRIPT_OP_...
    int8_t index;         // parameter slot (isParam) or expression slot (isExpr)
    uint8_t chainAnd : 1; // chained with the next line
    uint8_t isParam : 1;
    uint8_t isExpr : 1;
    char *expr;      // the comparand's text when isExpr; may be null
    char *arg;       // the argument word; may be null
    uint32_t parsed; // the row's parse of arg for the level last bound
    const AIConditionRow *row;
    char *gotoName;           // may be null
    AIScriptState *gotoState; // resolved after loading; null when none
};
static_assert(sizeof(AIScriptCondition) == 40);
static_assert(__builtin_offsetof(AIScriptCondition, expr) == 16 &&
              __builtin_offsetof(AIScriptCondition, gotoState) == 36);

struct AIScriptAction {
    ZoListNode link;
    char **params; // count words
    int32_t count; // 0 to 16
    const AIActionRow *row;
};
static_assert(sizeof(AIScriptAction) == 20);

struct AIScriptState {
    ZoListNode link;
    ZoList conditions; // AIScriptCondition, file order
    ZoList actions;    // AIScriptAction, file order
    char *name;
    ZoList refs; // AIScriptRef, the state's own
};
static_assert(sizeof(AIScriptState) == 36);

constexpr uint32_t AISCRIPTREF_GLOBAL = 1;
constexpr uint32_t AISCRIPTREF_LEVEL = 2;

struct AIScriptRef {
    ZoListNode link;
    char *scriptName;
    AIScript *script; // resolved at binding
    char *returnName; // may be null
    AIScriptState *returnState;
    uint32_t sources;  // AISCRIPTREF_...
    ZoList conditions; // the block's own; they need no goto
};
static_assert(sizeof(AIScriptRef) == 36);

struct AIScriptParam {
    char *name; // may be null
    float value;
};

constexpr uint32_t AISCRIPT_LEVEL = 1;
constexpr uint32_t AISCRIPT_DERIVE_PENDING = 2;
constexpr uint32_t AISCRIPT_DERIVE_FROM_LEVEL = 4;

struct AIScript {
    ZoListNode link;
    char *name; // the file name without ".scp"
    char *deriveFrom;
    ZoList states; // "Base" at the head
    AIScriptParam params[AINUMSCRIPTPARAMS];
    AIScriptState *baseState; // found at binding
    uint32_t flags;           // AISCRIPT_...
    ZoList refs;              // the script's own
};
static_assert(sizeof(AIScript) == 72);
static_assert(__builtin_offsetof(AIScript, params) == 24 &&
              __builtin_offsetof(AIScript, refs) == 64);

// A place on the path network.
struct AIPath;
struct AIPathCnx;
struct AIPathPos {
    AIPath *path;
    AIPathCnx *cnx; // may be null
    uint8_t reverse;
    uint8_t pad[3];
    uint16_t scan_index; // low half of the word at 12
    uint16_t flags;      // its high half: bit 0 located (bit 16 of the word), ...
    float along;
    float side;
};
static_assert(sizeof(AIPathPos) == 24 && __builtin_offsetof(AIPathPos, scan_index) == 12 &&
              __builtin_offsetof(AIPathPos, along) == 16);

constexpr uint8_t AISCRIPTINST_ACTION_STARTING = 1;
constexpr uint8_t AISCRIPTINST_STATE_ENTERED = 2;

// One running script. Zeroed by its owner.
struct AIScriptInst {
    AIScript *baseScript; // the instance's own script
    AIScript *script;     // the running one: baseScript or a referenced script
    AIScriptState *state;
    AIScriptAction *action; // null once the list has run out
    AIScriptState *pendingState;
    float params[AINUMSCRIPTPARAMS];
    float timer; // seconds
    float exprValues[AINUMCOMPLEXNPARAMS];
    AIScriptRef *refStack[AISCRIPT_MAX_REF_DEPTH]; // oldest first
    int32_t refDepth;
    uint8_t flags; // AISCRIPTINST_...
    uint8_t actionFrames;
    uint8_t actionByte;
    uint32_t actionScratch[6];
    AIPathPos actionPath;
    float actionTime;
    uint8_t interruptPriority; // 0: none
    uint8_t interruptId;
    float interruptTime; // seconds
    AIScriptState *interruptState;
};
static_assert(sizeof(AIScriptInst) == 144);
static_assert(__builtin_offsetof(AIScriptInst, refDepth) == 72 &&
              __builtin_offsetof(AIScriptInst, actionScratch) == 80 &&
              __builtin_offsetof(AIScriptInst, actionTime) == 128 &&
              __builtin_offsetof(AIScriptInst, interruptTime) == 136);

// ---- Loading ----

// The global scripts, loaded once.
extern ZoList &AIScriptGlobalList;

// A 16-aligned block of size bytes at *cursor; fatal when there is no buffer
// or the block would not end before end.
void *AIScriptBufferAlloc(int size);
// Loads the scripts "script.txt" of dir names into the global list, from
// "<dir>\ai.pak" when packs are in use and it exists, else as loose files.
// *cursor is left past the last record.
void AIScriptLoadAll(const char *dir, uint8_t **cursor, uint8_t *end, AILevelData *level);
// Loads the scripts named by the list into the level's list (or the global
// list without a level), then derives a level's scripts.
void AIScriptLoadList(ZoFilePak *pak, const char *dir, uint8_t **cursor, uint8_t *end,
                      AILevelData *level);
// Binds the level's scripts, then the global ones: parsed arguments, Base
// states and references. level may be null (global scripts only).
void AIScriptBindLevel(AILevelData *level);
// The game's tables, searched before the engine's. Null: none.
void AIScriptSetGameActions(const AIActionRow *table);
void AIScriptSetGameConditions(const AIConditionRow *table);
// Drops the global list and the game's tables (the buffer stays the caller's).
void AIScriptReset();
const AIConditionRow *AIScriptFindCondition(const char *name);
const AIActionRow *AIScriptFindAction(const char *name);

// The engine's own tables.
extern const AIConditionRow AIEngineConditions[];
extern const AIActionRow AIEngineActions[];

// ---- Run time ----

void AIScriptInstInit(AILevelData *level, AIScriptInst *inst, AIPlacedCreature *placed,
                      const char *scriptName, const char *stateName, int fallBack, AIScript *script,
                      AIScriptState *state);
void AIScriptUpdate(AILevelData *level, AICreature *ai, AIScriptInst *inst, float frameTime);
// 1 when baseScript has the state and it was entered (leaving any sub-script).
int AIScriptSetState(AIScriptInst *inst, const char *stateName);
// 1 when the running script has the state and it was entered.
int AIScriptGotoState(AIScriptInst *inst, const char *stateName);
void AIScriptEnterState(AIScriptInst *inst, AIScriptState *state);
AIScriptState *AIScriptFindState(const char *stateName, AIScript *script);
AIScript *AIScriptFind(AILevelData *level, const char *name, int fallBack, int searchLevel,
                       int searchGlobal);
const char *AIScriptGetNameByIndex(AILevelData *level, int n); // null past the end
float AIScriptParamFloat(AICreature *ai, AIScriptInst *inst, const char *text);
float AIScriptParamValue(AIScriptInst *inst, const char *text);
AIScriptCondition *AIScriptEvalConditions(AILevelData *level, ZoList *conditions, AICreature *ai,
                                          AIScriptInst *inst);
int AIScriptCheckRefs(AILevelData *level, AICreature *ai, AIScriptInst *inst); // 1: entered
