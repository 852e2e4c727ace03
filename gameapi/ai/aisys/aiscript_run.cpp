// The AI script run time: one update of one instance per frame, on the main
// thread. The instance runs its state's actions in order, each for as many
// updates as it needs, lets referenced scripts take over (up to four deep)
// and hand back, fires its timed interrupt and evaluates its conditions.
// The AI record and instance of the expression being worked out are module
// state, set around each evaluation; evaluations do not nest.
#include "gameapi/ai/aisys/aiscript_local.h"
#include "gameapi/ai/aisys/aisys.h"
#include "zoplane.h"
#include "zordpf.h"
#include "zostring.h"

namespace {

// Finished actions one update runs at most: a state whose actions keep
// entering it again goes on at the next update instead of hanging the frame.
constexpr int kActionsPerUpdate = 1024;

// The module's record: the creature and script instance being evaluated.
struct RunState {
    AICreature *ai;
    AIScriptInst *inst;
};
// RunVariable gets only a name and two result pointers, so AIScriptParamFloat leaves the creature
// and the instance here for it and puts both back to null afterwards.
RunState run;

bool Is(const char *a, const char *b) {
    return ZoStrICmp(a, b) == 0;
}

// Digits, sign and point only: read as a plain number.
bool PlainNumber(const char *text) {
    // The cast keeps bytes of 0x80 and above from turning negative where char is signed, so they
    // are rejected just as letters are. An empty text passes.
    for (const char *c = text; *c; c++)
        if (static_cast<unsigned char>(*c) >= ':' || *c == '/')
            return false;
    return true;
}

// A name as a parameter of the running script, else as a number.
float InstanceValue(const AIScriptInst *inst, const char *name) {
    // The word may stand anywhere in the name, in either case: "param2" reads params[2]. A slot at
    // or past AINUMSCRIPTPARAMS is not read; the whole name is then converted as a number.
    const char *param = ZoStrIStr(name, "param");
    if (param) {
        const int slot = AIScriptParamSlot(param + 5);
        return slot < AINUMSCRIPTPARAMS ? inst->params[slot] : ZoAToF(name);
    }
    // Without a "param" in the name, the script's own parameter names are tried; slots that have
    // no name are passed over and the first match wins.
    if (inst->script)
        for (int i = 0; i < AINUMSCRIPTPARAMS; i++)
            if (inst->script->params[i].name && Is(inst->script->params[i].name, name))
                return inst->params[i];
    return ZoAToF(name);
}

// Callback for ZoRdpfEvalVar. The order decides which meaning wins: the three fixed words, then
// the game's hook, then the instance's parameters, then a plain number. A hook can therefore
// shadow a script parameter, but not Rand, true or false.
int RunVariable(const char *name, float *f, int *i) {
    float value = 0.0f;
    if (Is(name, "Rand"))
        value = ZoRandFloat();
    else if (Is(name, "false"))
        value = 0.0f;
    else if (Is(name, "true"))
        value = 1.0f;
    else if (AISysHooks.ScriptVariableHook &&
             AISysHooks.ScriptVariableHook(run.ai, run.inst, name, &value))
        ;
    else if (run.inst)
        value = InstanceValue(run.inst, name);
    else
        value = ZoAToF(name);
    if (f)
        *f = value;
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (i)
        *i = static_cast<int>(value);
    return 0;
}

// Priority 0 lets AISysRaiseInterrupt accept any priority from 0 up again. AIScriptInstInit calls
// this because interruptState points into the script that was running when the interrupt was
// raised.
void ClearInterrupt(AIScriptInst *inst) {
    inst->interruptPriority = 0;
    inst->interruptId = 0;
    inst->interruptTime = 0.0f;
    inst->interruptState = nullptr;
}

AIPlacedCreature *PlacedOf(AILevelData *level, const AICreature *ai) {
    // 255 means no placed creature, so it needs its own test: in a level with 300 creatures it
    // would pass the range check.
    if (!level || !ai || !level->creatures || ai->placed_index == 255 ||
        ai->placed_index >= level->num_creatures)
        return nullptr;
    return &level->creatures[ai->placed_index];
}

// Re-initialises the instance into the script below refStack[depth] at the
// reference's return state (none: that script's Base state).
void ReturnBelow(AILevelData *level, AICreature *ai, AIScriptInst *inst, int depth) {
    // With three references on the stack and depth 1, refDepth becomes 1, entries 1 and 2 are
    // dropped, and the script of refStack[0] runs again.
    const AIScriptRef *ref = inst->refStack[depth];
    inst->refDepth = depth;
    AIScript *below = depth == 0 ? inst->baseScript : inst->refStack[depth - 1]->script;
    // Only the base script takes the placed creature's parameter overrides; a sub-script gets its
    // own default values, as it did when AIScriptCheckRefs started it.
    AIPlacedCreature *placed = depth == 0 ? PlacedOf(level, ai) : nullptr;
    AIScriptInstInit(level, inst, placed, nullptr, nullptr, 0, below, ref->returnState);
}

// Equality is exact, with no tolerance. Any op other than the three named ones compares as not
// equal.
bool Holds(float left, uint8_t op, float right) {
    switch (op) {
    case AISCRIPT_OP_EQUAL:
        return left == right;
    case AISCRIPT_OP_LESS:
        return left < right;
    case AISCRIPT_OP_GREATER:
        return left > right;
    default:
        return left != right;
    }
}

// The same index serves exprValues and params. When it is out of range, Fires falls back to the
// condition's literal value.
bool ValidSlot(const AIScriptCondition *c) {
    return c->index >= 0 && c->index < AINUMSCRIPTPARAMS;
}

// An expression comparand is worked out at the first evaluation after a
// state was entered and kept until the next entry.
void FillExpression(AIScriptCondition *c, AICreature *ai, AIScriptInst *inst) {
    // The flag stays up from AIScriptEnterState until AIScriptUpdate has evaluated the state's
    // conditions, so each call in between works the expression out again.
    if (c->isExpr && ValidSlot(c) && (inst->flags & AISCRIPTINST_STATE_ENTERED))
        inst->exprValues[c->index] = AIScriptParamFloat(ai, inst, c->expr);
}

bool Fires(AILevelData *level, AIScriptCondition *c, AICreature *ai, AIScriptInst *inst,
           float *previous) {
    if (!c->row)
        return false;
    // If the row before gave 5 and this one has no evaluate and asks for less than 10, the test is
    // 5 < 10.
    float left = *previous; // a row without evaluate re-compares the last left side
    if (c->row->evaluate) {
        left = c->row->evaluate(level, inst, ai, c->arg, c->parsed);
        *previous = left;
    }
    // The right side is the expression's kept value, else the instance's parameter, else this
    // literal.
    float right = c->value;
    if (c->isExpr && ValidSlot(c)) {
        FillExpression(c, ai, inst);
        right = inst->exprValues[c->index];
    } else if (c->isParam && ValidSlot(c)) {
        right = inst->params[c->index];
    }
    return Holds(left, c->op, right);
}

// The action after a, or the state's first when the action cleared the current one.
void NextAction(AIScriptInst *inst, const AIScriptAction *a) {
    ZoList *actions = &inst->state->actions;
    AIScriptAction *next =
        inst->action ? AIListNext(actions, a) : AIListFirst<AIScriptAction>(actions);
    // Null at the end of the list: the state stays current with no action to run, while its
    // conditions go on being evaluated.
    inst->action = next;
    // RunActions calls this only with the flag down, so it stays down when there is no next
    // action.
    if (next)
        inst->flags |= AISCRIPTINST_ACTION_STARTING;
}

void RunActions(AILevelData *level, AICreature *ai, AIScriptInst *inst, float frameTime) {
    // Both pointers are tested on each pass because an action's run can change the instance's
    // state and current action.
    for (int runs = 0; inst->action && inst->state && runs < kActionsPerUpdate; runs++) {
        // Kept in a local because run may replace inst->action, and NextAction needs the node that
        // was just finished.
        AIScriptAction *a = inst->action;
        // An action without a run function counts as finished at once, though it still uses up one
        // of the passes.
        if (!a->row || !a->row->run) {
            inst->flags &= ~AISCRIPTINST_ACTION_STARTING;
            NextAction(inst, a);
            continue;
        }
        const int first = inst->flags & AISCRIPTINST_ACTION_STARTING ? 1 : 0;
        if (first) {
            // Every action starts from zeroed working fields, whatever the one before left in
            // them.
            inst->actionFrames = 0;
            inst->actionByte = 0;
            for (uint32_t &w : inst->actionScratch)
                w = 0;
            inst->actionPath = AIPathPos{};
            inst->actionTime = 0.0f;
            // Level scripts may run without a creature, so its movement fields are reset only when
            // there is one.
            if (ai) {
                ai->speed_mode = 0;
                ai->goal_node = nullptr;
                ai->action_range = 0.0f;
                ai->face_target = nullptr;
                if (AISysHooks.ScriptStateResetHook)
                    AISysHooks.ScriptStateResetHook(level, ai, inst);
            }
            // Must drop before run is called: if the flag is up afterwards, run itself entered a
            // state, and NextAction would then skip that state's first action.
            inst->flags &= ~AISCRIPTINST_ACTION_STARTING;
        }
        // Zero means the action needs more time. It stays current and is called again at the next
        // update, with first at 0 unless it entered a state meanwhile.
        if (!a->row->run(level, inst, ai, a->params, a->count, first, frameTime))
            return;
        if (!(inst->flags & AISCRIPTINST_ACTION_STARTING))
            NextAction(inst, a); // else the action entered a state: its first is current
    }
}

} // namespace

// Entering the state that is already current restarts it from its first action. A null state
// changes nothing, and a pending state is dropped because this entry replaces it.
void AIScriptEnterState(AIScriptInst *inst, AIScriptState *state) {
    if (!inst || !state)
        return;
    inst->state = state;
    inst->pendingState = nullptr;
    inst->flags |= AISCRIPTINST_STATE_ENTERED;
    inst->action = AIListFirst<AIScriptAction>(&state->actions);
    if (inst->action)
        inst->flags |= AISCRIPTINST_ACTION_STARTING;
    else
        inst->flags &= ~AISCRIPTINST_ACTION_STARTING;
}

// A null name gives null, which AIScriptInstInit relies on when its caller names no state. Case is
// ignored and the first match wins.
AIScriptState *AIScriptFindState(const char *stateName, AIScript *script) {
    if (!stateName || !script)
        return nullptr;
    AI_FOR_EACH(AIScriptState, state, &script->states) {
        if (state->name && Is(state->name, stateName))
            return state;
    }
    return nullptr;
}

// The level's list comes first, so a level script shadows a global one of the same name. The
// fallback looks for "default" in the global list only.
AIScript *AIScriptFind(AILevelData *level, const char *name, int fallBack, int searchLevel,
                       int searchGlobal) {
    AIScript *s = nullptr;
    if (searchLevel && level)
        s = AIScriptFindInList(&level->scripts, name);
    if (!s && searchGlobal)
        s = AIScriptFindInList(&AIScriptGlobalList, name);
    if (!s && fallBack)
        s = AIScriptFindInList(&AIScriptGlobalList, "default");
    return s;
}

// Numbers the level's scripts first, then the global ones that no level script shadows. With A and
// B in the level and B and C global, 0 is A, 1 is B and 2 is C.
const char *AIScriptGetNameByIndex(AILevelData *level, int n) {
    if (n < 0)
        return nullptr;
    if (level) {
        AI_FOR_EACH(AIScript, s, &level->scripts) {
            if (n-- == 0)
                return s->name;
        }
    }
    AI_FOR_EACH(AIScript, s, &AIScriptGlobalList) {
        // A shadowed script is passed over without using up an index.
        if (level && AIScriptFindInList(&level->scripts, s->name))
            continue;
        if (n-- == 0)
            return s->name;
    }
    return nullptr;
}

// The script pointer wins over scriptName, and "default" is the last resort. If none is found, the
// instance keeps its script, state and parameters and loses only its interrupt.
void AIScriptInstInit(AILevelData *level, AIScriptInst *inst, AIPlacedCreature *placed,
                      const char *scriptName, const char *stateName, int fallBack, AIScript *script,
                      AIScriptState *state) {
    if (!inst)
        return;
    AIScript *chosen = script;
    if (!chosen && scriptName)
        chosen = AIScriptFind(level, scriptName, 0, 1, 1);
    if (!chosen && fallBack)
        chosen = AIScriptFindInList(&AIScriptGlobalList, "default");
    if (!chosen) {
        ClearInterrupt(inst);
        return;
    }
    inst->script = chosen;
    inst->pendingState = nullptr;
    // Set once and kept while sub-scripts run, since ReturnBelow and AIScriptSetState use it to
    // find the way back.
    if (!inst->baseScript)
        inst->baseScript = chosen;
    // Slot i is governed by bit i + 1, as bit 0 has another use: option_bits of 4 takes only
    // params[1] from the placed creature and the rest from the script.
    for (int i = 0; i < AINUMSCRIPTPARAMS; i++)
        inst->params[i] = placed && (placed->option_bits & (2 << i)) ? placed->params[i]
                                                                     : chosen->params[i].value;
    AIScriptState *start = state;
    if (!start)
        start = AIScriptFindState(stateName, chosen);
    if (!start)
        start = AIScriptFindState("Base", chosen);
    AIScriptEnterState(inst, start);
    ClearInterrupt(inst);
}

// Order matters here: ending references, entering a pending state, running actions, starting a
// reference, the interrupt, then the conditions. The early returns leave the entered flag up, so a
// newly entered state has its own conditions evaluated from the next update on.
void AIScriptUpdate(AILevelData *level, AICreature *ai, AIScriptInst *inst, float frameTime) {
    if (!inst)
        return;
    inst->timer += frameTime;
    // Goes from the oldest reference to the newest. One with conditions lasts only while they
    // still fire; one without is not ended here.
    for (int k = 0; k < inst->refDepth && k < AISCRIPT_MAX_REF_DEPTH; k++) {
        AIScriptRef *ref = inst->refStack[k];
        if (!ZoListGetHead(&ref->conditions) ||
            AIScriptEvalConditions(level, &ref->conditions, ai, inst))
            continue;
        ReturnBelow(level, ai, inst, k); // drops every newer sub-script too
        break;
    }
    // A sub-script hands back by reaching its base state. AIScriptCheckRefs refuses to start one
    // there, so it does not end before it has begun; a pending state is entered first instead.
    if (inst->refDepth > 0 && !inst->pendingState && inst->script && inst->state &&
        inst->state == inst->script->baseState)
        ReturnBelow(level, ai, inst, inst->refDepth - 1);
    if (inst->pendingState)
        AIScriptEnterState(inst, inst->pendingState);
    else if (!inst->state && inst->script)
        AIScriptEnterState(inst, AIListFirst<AIScriptState>(&inst->script->states));
    RunActions(level, ai, inst, frameTime);
    if (AIScriptCheckRefs(level, ai, inst))
        return;
    // Only a time above zero counts down. With 0.5 left and frames of 0.2 the rest is 0.3, 0.1,
    // then below zero, so the state is entered at the third update.
    if (inst->interruptTime > 0.0f) {
        inst->interruptTime -= frameTime;
        if (inst->interruptTime <= 0.0f && inst->interruptState) {
            AIScriptEnterState(inst, inst->interruptState);
            inst->interruptState = nullptr;
            inst->interruptPriority = 0;
            return;
        }
    }
    if (!inst->state)
        return;
    AIScriptCondition *fired = AIScriptEvalConditions(level, &inst->state->conditions, ai, inst);
    // Cleared after the evaluation, which fills the expressions, and before the entry below, which
    // raises it again for the new state.
    inst->flags &= ~AISCRIPTINST_STATE_ENTERED;
    // A condition that fires without a target state changes nothing, yet it keeps those after it
    // from being reached in this update.
    if (fired && fired->gotoState)
        AIScriptEnterState(inst, fired->gotoState);
}

// Looks the state up in the base script even while a sub-script runs; finding it abandons every
// reference on the stack.
int AIScriptSetState(AIScriptInst *inst, const char *stateName) {
    if (!inst || !stateName || !inst->script)
        return 0;
    AIScriptState *state = AIScriptFindState(stateName, inst->baseScript);
    if (!state)
        return 0;
    if (inst->refDepth > 0 || inst->script != inst->baseScript) {
        AIScriptInstInit(nullptr, inst, nullptr, nullptr, nullptr, 0, inst->baseScript, state);
        inst->refDepth = 0;
    } else {
        AIScriptEnterState(inst, state);
    }
    return 1;
}

// Searches the script now running, which may be a sub-script, and leaves the reference stack as it
// is.
int AIScriptGotoState(AIScriptInst *inst, const char *stateName) {
    AIScriptState *state = inst ? AIScriptFindState(stateName, inst->script) : nullptr;
    if (!state)
        return 0;
    AIScriptEnterState(inst, state);
    return 1;
}

float AIScriptParamFloat(AICreature *ai, AIScriptInst *inst, const char *text) {
    if (!text)
        return 0.0f;
    if (PlainNumber(text))
        return ZoAToF(text);
    run.ai = ai;
    run.inst = inst;
    const float value = ZoRdpfEvalVar(text, RunVariable);
    run.ai = nullptr;
    run.inst = nullptr;
    return value;
}

// Takes a single parameter name or number. Unlike AIScriptParamFloat it works out no expression
// and asks no hook.
float AIScriptParamValue(AIScriptInst *inst, const char *text) {
    if (!text)
        return 0.0f;
    return inst ? InstanceValue(inst, text) : ZoAToF(text);
}

// chainAnd ties a condition to the next one, and the last link is returned, so its gotoState is
// the one that counts. For A and B, then C: if A fails, B is skipped and C is tried. A chain still
// open at the end of the list does not fire.
AIScriptCondition *AIScriptEvalConditions(AILevelData *level, ZoList *conditions, AICreature *ai,
                                          AIScriptInst *inst) {
    if (!inst || !conditions)
        return nullptr;
    float previous = 0.0f;
    AIScriptCondition *c = AIListFirst<AIScriptCondition>(conditions);
    while (c) {
        const bool fires = Fires(level, c, ai, inst, &previous);
        const bool chained = c->chainAnd;
        if (fires && !chained)
            return c;
        c = AIListNext(conditions, c);
        if (fires || !chained)
            continue;
        // A failed link skips the rest of its chain unevaluated; the
        // expressions still take their values at a state's entry.
        while (c) {
            FillExpression(c, ai, inst);
            const bool last = !c->chainAnd;
            c = AIListNext(conditions, c);
            if (last)
                break;
        }
    }
    return nullptr;
}

int AIScriptCheckRefs(AILevelData *level, AICreature *ai, AIScriptInst *inst) {
    if (!level || !inst || !inst->script || inst->refDepth >= AISCRIPT_MAX_REF_DEPTH)
        return 0;
    // The script's own references are tried before those of its current state.
    ZoList *lists[2] = {&inst->script->refs, inst->state ? &inst->state->refs : nullptr};
    for (ZoList *list : lists) {
        if (!list)
            continue;
        AI_FOR_EACH(AIScriptRef, ref, list) {
            // A reference without conditions is a candidate at every check.
            if (ZoListGetHead(&ref->conditions) &&
                !AIScriptEvalConditions(level, &ref->conditions, ai, inst))
                continue;
            AIScript *sub = ref->script;
            if (!sub || !sub->baseState || !ZoListGetHead(&sub->baseState->conditions))
                continue;
            // The sub-script's base state acts as its entry test, evaluated while the instance
            // still holds the outer script's parameters. The state it leads to becomes the
            // starting state.
            AIScriptCondition *fired =
                AIScriptEvalConditions(level, &sub->baseState->conditions, ai, inst);
            if (!fired || !fired->gotoState || fired->gotoState == sub->baseState)
                continue;
            // The depth test at the top leaves room for this entry. The return straight after the
            // switch matters, since the lists being walked belong to the script just left.
            inst->refStack[inst->refDepth++] = ref;
            AIScriptInstInit(level, inst, nullptr, nullptr, nullptr, 0, sub, fired->gotoState);
            return 1;
        }
    }
    return 0;
}

void AIScriptRunReset() {
    run = RunState{};
}
