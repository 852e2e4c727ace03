// The engine AI's hooks and settings, its bump allocator and the script
// interrupts. Hooks are plain pointers in one table that only their setters
// write; every caller tests them and falls back when one is null.
#include "gameapi/ai/aisys/aisys.h"

#include "gameapi/ai/aisys/aiscript_local.h"
#include "gameapi/ai/aisys/aisys_goal.h"

#include "zoerror.h"
#include "zostring.h"

namespace {
// The AI system's record: its hooks and settings.
struct AISysState {
    AISysHookTable hooks;
    AISysSettings settings;
};
// Static storage, so the hooks are null and the settings hold their defaults before any setter
// runs.
AISysState aisys;
} // namespace

// A reference into the record rather than a copy, so what a setter writes is seen at once by every
// reader.
AISysHookTable &AISysHooks = aisys.hooks;

// Storing null uninstalls a hook, and callers then use their fallback again.
#define AISYS_HOOK_SETTER(Hook, Type)                                                              \
    void AISysSet##Hook(Type fn) {                                                                 \
        AISysHooks.Hook = fn;                                                                      \
    }
AISYS_HOOK_SETTER(RouteUserFromNameHook, AIRouteUserFromNameFn)
AISYS_HOOK_SETTER(RouteUserNameHook, AIRouteUserNameFn)
AISYS_HOOK_SETTER(RouteUserAITypeHook, AIRouteUserAITypeFn)
AISYS_HOOK_SETTER(AITypeFromNameHook, AITypeFromNameFn)
AISYS_HOOK_SETTER(AITypeNameHook, AITypeNameFn)
AISYS_HOOK_SETTER(DrawAITypeHook, AIDrawAITypeFn)
AISYS_HOOK_SETTER(AITypeSizeHook, AITypeSizeFn)
AISYS_HOOK_SETTER(MoveDistanceHook, AIMoveDistanceFn)
AISYS_HOOK_SETTER(AITypeViewDistanceHook, AITypeDistanceFn)
AISYS_HOOK_SETTER(AITypeHearDistanceHook, AITypeDistanceFn)
AISYS_HOOK_SETTER(AITypeMaxViewHeightHook, AITypeDistanceFn)
AISYS_HOOK_SETTER(AITypeMinViewHeightHook, AITypeDistanceFn)
AISYS_HOOK_SETTER(ReadGameLevelDataHook, AIReadGameLevelDataFn)
AISYS_HOOK_SETTER(ConnectionTraverseHook, AIConnectionTraverseFn)
AISYS_HOOK_SETTER(JumpNodeHook, AIJumpNodeFn)
AISYS_HOOK_SETTER(MoveModeFromNameHook, AIMoveModeFromNameFn)
AISYS_HOOK_SETTER(CreatureUpdateHook, AICreatureUpdateFn)
AISYS_HOOK_SETTER(HiddenObjectHook, AIHiddenObjectFn)
AISYS_HOOK_SETTER(IAmHook, AIIAmFn)
AISYS_HOOK_SETTER(ScriptVariableHook, AIScriptVariableFn)
AISYS_HOOK_SETTER(WriteGameLevelDataHook, AIWriteGameLevelDataFn)
AISYS_HOOK_SETTER(CreatureEditorChangedHook, AINotifyFn)
AISYS_HOOK_SETTER(ScriptStateResetHook, AIScriptStateResetFn)
AISYS_HOOK_SETTER(EditorLevelHook, AIEditorLevelFn)
AISYS_HOOK_SETTER(EditorNodeChangedHook, AINotifyFn)
AISYS_HOOK_SETTER(EditorNodeDeletedHook, AINotifyFn)
AISYS_HOOK_SETTER(EditorNetworkChangedHook, AINotifyFn)
#undef AISYS_HOOK_SETTER

int &AISysUsePakFiles = aisys.settings.usePakFiles;
int &AISysReportMissingFiles = aisys.settings.reportMissingFiles;
int &AISysScriptPrint = aisys.settings.scriptPrint;
int16_t &AISysEditorDisabled = aisys.settings.editorDisabled;
float &AISysNodeHeight = aisys.settings.nodeHeight;
float &AISysNodeRadius = aisys.settings.nodeRadius;
float &AISysPathDrawHeight = aisys.settings.pathDrawHeight;
float &AISysLocatorSize = aisys.settings.locatorSize;
float &AISysLookAhead = aisys.settings.lookAhead;
uint8_t (&AISysPlacedFlags)[4] = aisys.settings.placedFlags;
float (&AISysPlacedFloats)[2] = aisys.settings.placedFloats;

// The assignment goes through the named reference, so it lands in aisys.settings.
#define AISYS_SETTING_SETTER(Name, Type)                                                           \
    void AISysSet##Name(Type value) {                                                              \
        AISys##Name = value;                                                                       \
    }
AISYS_SETTING_SETTER(UsePakFiles, int)
AISYS_SETTING_SETTER(ReportMissingFiles, int)
AISYS_SETTING_SETTER(ScriptPrint, int)
AISYS_SETTING_SETTER(NodeHeight, float)
AISYS_SETTING_SETTER(NodeRadius, float)
AISYS_SETTING_SETTER(PathDrawHeight, float)
AISYS_SETTING_SETTER(LocatorSize, float)
AISYS_SETTING_SETTER(LookAhead, float)
#undef AISYS_SETTING_SETTER
void AISysSetEditorEnabled(int on) {
    // Stored negated: any nonzero on gives 0, and 0 gives 1.
    AISysEditorDisabled = static_cast<int16_t>(!on);
}
// flags must point to at least four bytes; they are copied, so the caller's array need not outlive
// the call.
void AISysSetPlacedDefaults(const uint8_t flags[4], float a, float b) {
    for (int i = 0; i < 4; i++)
        AISysPlacedFlags[i] = flags[i];
    AISysPlacedFloats[0] = a;
    AISysPlacedFloats[1] = b;
}

void AISysResetHooks() {
    // Assigns over the same object, so the references bound to its fields stay valid and read the
    // defaults afterwards.
    aisys = AISysState{};
    AISysResetDynamicAntinodes();
    AISysResetGoal();
}

void *AIBufferCarve(uint8_t **cursor, uint8_t *end, int size, const char *noBuffer,
                    const char *tooSmall) {
    // A missing cursor, a null position and a missing end are all reported with the noBuffer text.
    if (!cursor || !*cursor || !end) {
        ZO_ERROR("%s", noBuffer);
        return nullptr;
    }
    // Rounds up to the next multiple of 16: 0x1004 becomes 0x1010, while 0x1010 stays as it is.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t(15);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(end);
    // The size is tested for a negative value before the unsigned cast, and at against limit
    // before the subtraction, which could otherwise wrap. A block that would end exactly at end is
    // refused: with 32 bytes left, 31 fit and 32 do not.
    if (size < 0 || at >= limit || uintptr_t(size) >= limit - at) {
        ZO_ERROR("%s", tooSmall);
        // The cursor has not moved on either failure, so a smaller request can still succeed.
        return nullptr;
    }
    auto *block = reinterpret_cast<uint8_t *>(at);
    for (int i = 0; i < size; i++)
        block[i] = 0;
    *cursor = block + size;
    // The cursor now stands right behind the block, unrounded; the next call does its own
    // aligning.
    return block;
}

void *AISysBufferAlloc(uint8_t **cursor, uint8_t *end, int size) {
    return AIBufferCarve(cursor, end, size, "AISysBufferAlloc: No buffer!!!!!",
                         "AISysBufferAlloc: Level buffer not big enough!!!!!!!!!!!!");
}

// An equal priority replaces the pending interrupt, so the latest of equals wins. The call only
// records it; AIScriptUpdate counts the time down and enters the state.
int AISysRaiseInterrupt(AIScriptInst *inst, int priority, int id, const char *stateName,
                        float time) {
    if (!inst || priority < inst->interruptPriority)
        return 0;
    // Looked up before anything is written, so an unknown name leaves the pending interrupt
    // untouched.
    AIScriptState *state = AIScriptFindState(stateName, inst->script);
    if (!state)
        return 0;
    inst->interruptState = state;
    // Priority and id are kept in eight bits, so values from 0 to 255 are stored unchanged.
    inst->interruptPriority = static_cast<uint8_t>(priority);
    inst->interruptId = static_cast<uint8_t>(id);
    inst->interruptTime = time;
    return 1;
}

// The name must match the state's own spelling, whereas raising ignores case: an interrupt raised
// as "attack" for a state called "Attack" is cleared only by "Attack".
void AISysClearInterrupt(AIScriptInst *inst, const char *stateName) {
    if (!inst || !inst->interruptState || !stateName ||
        ZoStrCmp(inst->interruptState->name, stateName) != 0)
        return;
    inst->interruptState = nullptr;
    // Back to 0 so that a later interrupt of low priority is not held off by the one just cleared.
    inst->interruptPriority = 0;
    inst->interruptId = 0;
    inst->interruptTime = 0.0f;
}
