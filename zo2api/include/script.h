#pragma once
// Command scripts: text files of named scripts that drive cut-scene
// instances, triggers, specials and small parameters.
#include <cstdint>

struct ZoFPar;
struct ZoGScn;
struct TriggerInstance;

constexpr int32_t SCRIPT_STARTCUTSCENEINST = 0, SCRIPT_PLAYCUTSCENEINST = 1,
                  SCRIPT_CHAINCUTSCENEINST = 2, SCRIPT_REPEATCUTSCENEINST = 3,
                  SCRIPT_RESETCUTSCENEINST = 4, SCRIPT_SETTRIGGERFLAG = 5, SCRIPT_RESETTRIGGER = 6,
                  SCRIPT_SETVISIBILITY = 7, SCRIPT_IFPARAM = 8, SCRIPT_SETPARAM = 9,
                  SCRIPT_IFTRIGGERPULLED = 10, SCRIPT_ENABLETRIGGER = 11,
                  SCRIPT_PAUSECUTSCENEINST = 12, SCRIPT_UNPAUSECUTSCENEINST = 13,
                  SCRIPT_APPCOMMAND = 14;

// One command; which operands a kind uses follows the command table. Names
// are copies kept right after the node.
struct ScriptNode {
    ScriptNode *next;
    int32_t kind;
    int32_t a, b;      // index or flag number; value, direction, count or on
    const char *name;  // instance, trigger, special or function
    const char *other; // second instance name or the argument
    ScriptNode *then;  // IF: the equal or pulled case
    ScriptNode *otherwise;
};
static_assert(sizeof(ScriptNode) == 32);

struct Script {
    Script *next;
    const char *name;
    ScriptNode *commands;
};

// The application's functions: rows ended by a null name.
typedef void (*ScriptAppFn)(const char *argument);
struct ScriptAppFunction {
    const char *name;
    ScriptAppFn fn;
};

void ScriptStateReset();
void ScriptSetAppFunctions(const ScriptAppFunction *table); // null unless the application sets it

Script *ScriptFileLoad(const char *name, uint8_t **cursor, uint8_t *end);
void ScriptRunByName(Script *scripts, const char *name, ZoGScn *scene, TriggerInstance *inst);
void ScriptRun(ScriptNode *node, ZoGScn *scene, TriggerInstance *inst);
ScriptNode *ScriptParseBlock(ZoFPar *parser, uint8_t **cursor, uint8_t *end);
ScriptNode *ScriptNodeAlloc(int32_t kind, ScriptNode **previous, uint8_t **cursor, uint8_t *end);
