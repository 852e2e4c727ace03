// The engine's actions that do not move the creature: waiting, state
// changes, the state timer, movement and perception settings and flags,
// locators, blocking path connections, interrupts and script parameters.
// Unless a row says otherwise they act at their first call and finish.
#include "gameapi/ai/aisys/aisys_goal.h"
#include "gameapi/ai/aisys/aisys_rows_local.h"

#include "zoerror.h"
#include "zoplane.h"
#include "zostring.h"

namespace {

// Marks in actionFrames that actionTime holds a running time. The movement actions use the same
// bit for the same purpose, so the two values have to stay equal.
constexpr uint8_t kTimed = 1u << 6;

float Value(AICreature *ai, AIScriptInst *inst, const char *word) {
    return AIScriptParamFloat(ai, inst, word);
}

bool AnyWordIs(char **params, int count, const char *keyword) {
    for (int i = 0; i < count; i++)
        if (AIWordIs(params[i], keyword))
            return true;
    return false;
}

// A flag set (or, with set false, cleared) at the first call, every word
// "false" doing the opposite.
uint64_t FlagWord(uint64_t word, uint64_t bit, bool set, char **params, int count) {
    // The wanted state is written first and each "false" then toggles it, so the words count by
    // parity. With set true and bit 0x80, one "false" leaves the bit clear and two leave it set
    // again.
    word = set ? word | bit : word & ~bit;
    for (int i = 0; i < count; i++)
        if (AIWordIs(params[i], "false"))
            word ^= bit;
    return word;
}

// Takes a bit number, not a mask, and shifts it in 64 bits because the flag word is wider than an
// int. A missing creature still finishes the action, so the script moves on.
int MoveFlag(AICreature *ai, int bit, char **params, int count, int first) {
    if (ai && first)
        ai->move_flags = FlagWord(ai->move_flags, 1ull << bit, true, params, count);
    return 1;
}

// The same for the flags kept on the body. set is false for a row whose bare name has to clear its
// bit; the word "false" then sets it.
int BodyFlag(AICreature *ai, int bit, bool set, char **params, int count, int first) {
    if (ai && ai->body && first)
        ai->body->flags = FlagWord(ai->body->flags, 1ull << bit, set, params, count);
    return 1;
}

// A perception distance: its default, then the first word unless "default".
int Distance(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params, int count,
             int first, float AIPlacedCreature::*placedValue, AITypeDistanceFn hook,
             float AIBody::*field) {
    if (!first || !ai || !ai->body)
        return 1;
    AIBody *b = ai->body;
    const AIPlacedCreature *placed = AIPlacedOf(level, ai);
    // The default is chosen in this order: the value of the placed creature, then what the type
    // hook gives for this body type, then 1.0 when there is neither.
    float value = placed ? placed->*placedValue : hook ? hook(b->type) : 1.0f;
    // Only the first word counts. "default" keeps the value chosen above, so a script can return
    // to it after setting a number.
    if (count > 0 && !AIWordIs(params[0], "default"))
        value = Value(ai, inst, params[0]);
    // The distance lands in the body, so the placed creature's own value stays intact as the
    // default for the next call.
    b->*field = value;
    return 1;
}

// The node of that name in the current path, and its index there.
AIPathNode *CurrentNode(AILevelData *level, const char *name, int *index) {
    // Names are looked up in the network's current path, which need not be the path the creature
    // stands on.
    AIPath *path = level->network ? level->network->current_path : nullptr;
    AIPathNode *n = name && path ? AISysFindPathNode(level, path, name) : nullptr;
    // The index is a pointer difference, so it holds only for a node inside path->nodes. It is
    // written only on success; callers test the returned node before they use it.
    if (n)
        *index = static_cast<int>(n - path->nodes);
    return n;
}

// Marks (or clears) the blocked bit of the travel from one node to another.
void BlockDirection(const AIPathNode *from, int to, bool block) {
    if (!from->cnx_list)
        return;
    for (int i = 0; i < from->num_cnx; i++) {
        AIPathCnx *c = from->cnx_list[i];
        // A connection may store its two nodes in either order, so both ends are compared with the
        // destination.
        if (!c || (c->node_a != to && c->node_b != to))
            continue;
        // Each direction has its own flag word, and the one to change is the one leading to the
        // destination. For a connection with node_a 3 and node_b 7, going from 3 to 7 uses
        // flags_ab, and going from 7 to 3 finds node_a equal to the destination and uses flags_ba.
        uint32_t &flags = c->node_a == to ? c->flags_ba : c->flags_ab;
        flags = block ? flags | AICNX_TEMPORARY_BLOCK : flags & ~AICNX_TEMPORARY_BLOCK;
        // Stops at the first connection that matches, so a second one between the same nodes keeps
        // its flags.
        return;
    }
}

// The words from= and to= of the connection actions.
struct Ends {
    const char *from = nullptr, *to = nullptr;
    // Returns 1 when it took the word, so a caller can try its own words on the rest. A repeated
    // from= or to= replaces the earlier one.
    int Read(const char *w) {
        if (const char *v = AIWordValue(w, "from"))
            from = v;
        else if (const char *v2 = AIWordValue(w, "to"))
            to = v2;
        else
            return 0;
        return 1;
    }
};

// Gives null unless both names were read and there is a network to search. The end that the search
// reports is not needed here.
AIPathCnx *NamedConnection(AILevelData *level, const Ends &e) {
    if (!level || !level->network || !e.from || !e.to)
        return nullptr;
    int end = 0;
    return AISysFindPathConnection(level, level->network->current_path, e.from, e.to, &end);
}

} // namespace

// ---- waiting and state control ----

int AIActIdle(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
              int first, float frameTime) {
    if (!ai || !inst)
        return 1;
    // The first call only stores what to wait for and returns 0 whatever the words are, so an idle
    // lasts at least one further call.
    if (first) {
        float minTime = 0.0f, maxTime = 0.0f, frames = 0.0f, v;
        bool timed = false;
        for (int i = 0; i < count; i++) {
            const char *w = params[i];
            if (AITimeRangeWord(ai, inst, w, &minTime, &maxTime))
                continue;
            if (AIWordFloat(ai, inst, w, "frames", &v)) {
                frames = v;
            } else {
                // A word that is neither a range nor a frame count is read as the time itself; the
                // last such word wins.
                inst->actionTime = Value(ai, inst, w);
                timed = true;
            }
        }
        // The count is cut to a whole number before the test, so frames=0.5 becomes 0 and the time
        // words decide instead.
        const int n = static_cast<int>(frames);
        if (n != 0) {
            // The counter is a single byte, hence the clamp: frames=300 waits 255 calls. Returning
            // here means that a frame count wins over any time given with it.
            inst->actionByte = static_cast<uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n);
            return 0;
        }
        // A time given outright wins over the range. Equal bounds draw nothing and leave the idle
        // without a time.
        if (!timed && minTime < maxTime) {
            inst->actionTime = AIRandomTime(minTime, maxTime, 0.0f);
            timed = true;
        }
        if (timed)
            inst->actionFrames |= kTimed;
        return 0;
    }
    // Counts calls and ignores frameTime. With frames=3 the byte goes to 2, 1 and 0 over the next
    // three calls, and the third one finishes.
    if (inst->actionByte)
        return --inst->actionByte == 0;
    // Without a time, or with one that starts at zero or below, the idle never finishes by itself
    // and lasts until something else ends it.
    if (!(inst->actionFrames & kTimed) || inst->actionTime <= 0.0f)
        return 0;
    inst->actionTime -= frameTime;
    return inst->actionTime <= 0.0f;
}

// Only records the wanted state in pendingState; the switch is not made here. With a creature and
// an instance it returns 0 at each call, so it never reports itself finished.
int AIActSetState(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                  int first, float) {
    if (!ai || !inst)
        return 1;
    if (!first || count < 1)
        return 0;
    AIScriptState *state = AIScriptFindState(params[0], inst->script);
    // An unknown name leaves pendingState as it was, so the creature stays in its state and the
    // script author gets a warning.
    if (state)
        inst->pendingState = state;
    else
        ZO_WARNING("State '%s' not found in '%s/%s", params[0],
                   inst->script && inst->script->name ? inst->script->name : "",
                   inst->state && inst->state->name ? inst->state->name : "");
    return 0;
}

int AIActResetTimer(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                    int first, float) {
    if (!ai || !inst || !first)
        return 1;
    float minTime = 0.0f, maxTime = 0.0f, time = 0.0f, v;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        if (!AITimeRangeWord(ai, inst, w, &minTime, &maxTime) &&
            AIWordFloat(ai, inst, w, "time", &v))
            time = v;
    }
    // With both bounds at zero the fixed time is used, which is 0 when no word gave one. Otherwise
    // the range wins: mintime 2 and maxtime 6 with a draw of 0.25 give 3. Equal bounds give
    // exactly that value here, unlike AIRandomTime, which would return its fallback.
    inst->timer =
        minTime == 0.0f && maxTime == 0.0f ? time : minTime + (maxTime - minTime) * ZoRandFloat();
    return 1;
}

// Reads the words as pairs of a parameter name and a value, so one action can set several
// parameters.
int AIActSetParam(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params, int count,
                  int first, float) {
    if (!inst || !inst->script || !first)
        return 1;
    AIScript *script = inst->script;
    const AIPlacedCreature *placed = AIPlacedOf(level, ai);
    for (int i = 0; i < count; i++) {
        int slot = -1;
        // Names are compared without regard to case, and the loop condition ends the search at the
        // first match.
        for (int k = 0; k < AINUMSCRIPTPARAMS && slot < 0; k++)
            if (script->params[k].name && ZoStrICmp(script->params[k].name, params[i]) == 0)
                slot = k;
        // A word that names no parameter is skipped alone, so the next word is tried as a name. A
        // name at the very end has no value and changes nothing.
        if (slot < 0 || i + 1 >= count)
            continue;
        // Steps over the value as well, so that it is not taken for the next name.
        const char *value = params[++i];
        // Refers to the instance's own copy. The script's params hold the defaults and are only
        // read, so other instances are not affected. inc= and dec= work on the current value:
        // inc=2 on 5 gives 7.
        float &p = inst->params[slot];
        // The placed creature overrides a default only where its option bit says so. The bits
        // start at 1, so slot 0 is tested with bit 1 and slot 2 with bit 3; where the bit is clear
        // the script's default is used.
        if (AIWordIs(value, "default"))
            p = placed && (placed->option_bits >> (slot + 1) & 1) ? placed->params[slot]
                                                                  : script->params[slot].value;
        else if (const char *inc = ZoStrIStr(value, "inc="))
            p += Value(ai, inst, inc + 4);
        else if (const char *dec = ZoStrIStr(value, "dec="))
            p -= Value(ai, inst, dec + 4);
        else
            p = Value(ai, inst, value);
    }
    return 1;
}

int AIActOverrideAnimation(AILevelData *, AIScriptInst *, AICreature *, char **, int, int, float) {
    return 1;
}

// ---- flags ----

#define AI_MOVE_FLAG_ACTION(name, bit)                                                             \
    int AIAct##name(AILevelData *, AIScriptInst *, AICreature *ai, char **params, int count,       \
                    int first, float) {                                                            \
        return MoveFlag(ai, bit, params, count, first);                                            \
    }
#define AI_BODY_FLAG_ACTION(name, bit, set)                                                        \
    int AIAct##name(AILevelData *, AIScriptInst *, AICreature *ai, char **params, int count,       \
                    int first, float) {                                                            \
        return BodyFlag(ai, bit, set, params, count, first);                                       \
    }
// Each row expands to a function whose name the table at the end of the file builds again, so the
// two have to agree. The numbers are bit positions. SetFullPathSearch is the one row that clears
// its bit, and there "false" sets it.
AI_MOVE_FLAG_ACTION(IgnoreWallSplines, 7)
AI_MOVE_FLAG_ACTION(RequiresLOS, 17)
AI_BODY_FLAG_ACTION(NoTerrain, 37, true)
AI_BODY_FLAG_ACTION(FlatTerrain, 36, true)
AI_BODY_FLAG_ACTION(ShadowTerrain, 35, true)
AI_BODY_FLAG_ACTION(DontUseShadowTerrain, 38, true)
AI_BODY_FLAG_ACTION(DontPush, 33, true)
AI_BODY_FLAG_ACTION(CanSeeBehind, 43, true)
AI_BODY_FLAG_ACTION(NoLosCheck, 42, true)
AI_BODY_FLAG_ACTION(NoShadows, 13, true)
AI_BODY_FLAG_ACTION(SetFullPathSearch, 51, false)
#undef AI_MOVE_FLAG_ACTION
#undef AI_BODY_FLAG_ACTION

int AIActCheckWallSplines(AILevelData *, AIScriptInst *, AICreature *ai, char **params, int count,
                          int first, float) {
    MoveFlag(ai, 8, params, count, first);
    // Tested after MoveFlag, so the outcome of the words counts. Bit 8 brings bit 7 with it, the
    // one IgnoreWallSplines sets; clearing bit 8 with "false" leaves bit 7 alone.
    if (ai && first && (ai->move_flags & (1ull << 8)))
        ai->move_flags |= 1ull << 7;
    return 1;
}

int AIActSetIgnoreAntinodes(AILevelData *level, AIScriptInst *, AICreature *ai, char **params,
                            int count, int first, float) {
    if (!first)
        return 1;
    // The creature's own body is the target unless a "character=" word names another. With several
    // such words the last one decides, even when its lookup gives null, and then nothing is
    // changed.
    AIBody *target = ai ? ai->body : nullptr;
    for (int i = 0; i < count; i++) {
        const char *at = ZoStrIStr(params[i], "character");
        if (!at)
            continue;
        // The name starts ten characters on ("character="); a shorter word names nothing.
        const char *name = ZoStrLen(at) >= 10 ? at + 10 : at + ZoStrLen(at);
        if (AISysHooks.IAmHook)
            target = AISysHooks.IAmHook(level, name, 0);
    }
    // One or more "FALSE" words clear the flag. Repeats do not cancel out as they do in FlagWord.
    if (target)
        target->flags = AnyWordIs(params, count, "FALSE") ? target->flags & ~AIBODY_IGNORE_ANTINODES
                                                          : target->flags | AIBODY_IGNORE_ANTINODES;
    return 1;
}

// ---- perception and movement distances ----

#define AI_DISTANCE_ACTION(name, field, hook)                                                      \
    int AIAct##name(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,         \
                    int count, int first, float) {                                                 \
        return Distance(level, inst, ai, params, count, first, &AIPlacedCreature::field,           \
                        AISysHooks.hook, &AIBody::field);                                          \
    }
// Each row ties a field of the placed creature to the body field of the same name and to the hook
// for its default. The hook is read when the action runs, so it may be installed after start-up.
AI_DISTANCE_ACTION(SetViewDistance, view_distance, AITypeViewDistanceHook)
AI_DISTANCE_ACTION(SetHearDistance, hear_distance, AITypeHearDistanceHook)
AI_DISTANCE_ACTION(SetMaxViewHeight, max_view_height, AITypeMaxViewHeightHook)
AI_DISTANCE_ACTION(SetMinViewHeight, min_view_height, AITypeMinViewHeightHook)
#undef AI_DISTANCE_ACTION

int AIActSetMoveRadius(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                       int first, float) {
    if (!first || !ai || !ai->body)
        return 1;
    // The default is twice the body's radius, so a body of 0.5 gives 1.0. Creatures that follow,
    // circle or retreat from this one use the value as their range to it.
    ai->radius = 2.0f * ai->body->radius;
    if (count > 0 && !AIWordIs(params[0], "default"))
        ai->radius = Value(ai, inst, params[0]);
    return 1;
}

// ---- locators ----

int AIActSetLocator(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                    int count, int first, float) {
    if (!first || !ai || !ai->body || !ai->body->owner || !ai->path_pos.path || !ai->path_pos.cnx ||
        count < 1)
        return 1;
    // Cleared before the search, so a missing or unknown name leaves no locator instead of the
    // previous one.
    ai->locator = nullptr;
    const char *base = nullptr;
    // The modifiers are gathered from all words before the lookup below, so they may stand before
    // or after name=.
    AILocatorName mods = {};
    float v;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        if (const char *b = AIWordValue(w, "name"))
            base = b;
        else if (AIWordHas(w, "personal"))
            mods.personal = 1;
        else if (AIWordHas(w, "indexed"))
            mods.indexed = 1;
        else if (AIWordFloat(ai, inst, w, "random", &v))
            mods.random = static_cast<int>(v);
    }
    if (base)
        ai->locator = AIFindNamedLocator(level, base, &mods, ai->body);
    return 1;
}

int AIActSetRespawnLocator(AILevelData *level, AIScriptInst *, AICreature *ai, char **params,
                           int count, int first, float) {
    if (!first || !ai || !ai->body || !ai->body->owner)
        return 1;
    // The creature's current locator, which may be null, is the fallback when no word names one
    // that exists.
    ai->respawn_locator = ai->locator;
    // Room for 32 candidates; the loop stops when it is full, and later words are ignored.
    AILocator *found[32];
    int n = 0;
    for (int i = 0; i < count && n < 32; i++) {
        const char *at = ZoStrIStr(params[i], "locator");
        if (!at)
            continue;
        // The name starts eight characters on ("locator="); a shorter word names nothing.
        if (AILocator *l = ZoStrLen(at) >= 8 ? AISysFindLocator(level, at + 8) : nullptr)
            found[n++] = l;
    }
    // The test keeps the remainder from dividing by zero. A locator named twice is in the list
    // twice and is drawn twice as often.
    if (n > 0)
        ai->respawn_locator = found[ZoRandMinStd(nullptr) % n];
    return 1;
}

// ---- path connections ----

int AIActBlockPath(AILevelData *level, AIScriptInst *, AICreature *ai, char **params, int count,
                   int first, float) {
    if (!first || !ai || !level || !level->network)
        return 1;
    Ends e;
    bool bothWays = false, unblock = false;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        // The option words are tested first; anything else is offered to Ends, and a word it does
        // not know is ignored.
        if (AIWordIs(w, "bothways"))
            bothWays = true;
        else if (AIWordIs(w, "FALSE"))
            unblock = true;
        else
            e.Read(w);
    }
    int from = 0, to = 0;
    AIPathNode *a = CurrentNode(level, e.from, &from);
    AIPathNode *b = CurrentNode(level, e.to, &to);
    // Both nodes have to be found in the current path, otherwise neither direction is touched.
    if (!a || !b)
        return 1;
    BlockDirection(a, to, !unblock);
    // The way back is looked up from the other node's own connection list. With "FALSE" as well,
    // both directions are opened again.
    if (bothWays)
        BlockDirection(b, from, !unblock);
    return 1;
}

int AIActPathConnectionObstacle(AILevelData *level, AIScriptInst *, AICreature *ai, char **params,
                                int count, int first, float) {
    if (!first || !ai || !level)
        return 1;
    Ends e;
    bool open = false;
    for (int i = 0; i < count; i++) {
        if (AIWordIs(params[i], "open"))
            open = true;
        else
            e.Read(params[i]);
    }
    AIPathCnx *c = NamedConnection(level, e);
    // Only a connection marked as an obstacle link reacts. Leaving out "open" closes it, so the
    // same action serves both ways.
    if (c && (c->flags_ab & AICNX_LINK_OBSTACLE))
        c->open = open ? 1 : 0;
    return 1;
}

int AIActPathConnectionMaxLength(AILevelData *level, AIScriptInst *inst, AICreature *ai,
                                 char **params, int count, int first, float) {
    if (!first || !ai || !level)
        return 1;
    Ends e;
    float length = 0.0f;
    // from= and to= are taken first and only the remaining words are tried as the length. Without
    // one the length stays 0, which means no limit.
    for (int i = 0; i < count; i++)
        if (!e.Read(params[i]))
            AIWordFloat(ai, inst, params[i], "length", &length);
    AIPathCnx *c = NamedConnection(level, e);
    const AIPath *path = level->network ? level->network->current_path : nullptr;
    // The node numbers are checked here because they index path->nodes below.
    if (!c || !path || c->node_a >= path->num_nodes || c->node_b >= path->num_nodes)
        return 1;
    c->length_limit = length;
    const float radii = path->nodes[c->node_a].radius + path->nodes[c->node_b].radius;
    // The limit is widened by the radii of both end nodes. A length of 10 with radii 1 and 2
    // allows 13: a connection of 14 is marked too long and one of 13 is not. Both directions are
    // treated alike.
    if (length != 0.0f && length + radii < c->length) {
        c->flags_ab |= AICNX_TOO_LONG;
        c->flags_ba |= AICNX_TOO_LONG;
    } else {
        c->flags_ab &= ~AICNX_TOO_LONG;
        c->flags_ba &= ~AICNX_TOO_LONG;
    }
    return 1;
}

// ---- interrupts ----

int AIActSetInterrupt(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                      int first, float) {
    if (!first || !ai || !inst)
        return 1;
    int priority = 0, id = 0;
    const char *state = nullptr;
    float time = 0.0f, v;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        // Priority and id are cut to whole numbers and kept to eight bits, so 300 becomes 44.
        if (AIWordFloat(ai, inst, w, "priority", &v))
            priority = static_cast<int>(v) & 0xff;
        else if (AIWordFloat(ai, inst, w, "id", &v))
            id = static_cast<int>(v) & 0xff;
        else if (const char *s = AIWordValue(w, "state"))
            state = s;
        else if (AIWordFloat(ai, inst, w, "time", &v))
            time = v;
    }
    // The state name is the one word that must be present; priority, id and time are zero when
    // left out.
    if (state)
        AISysRaiseInterrupt(inst, priority, id, state, time);
    return 1;
}

int AIActClearInterrupt(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params, int count,
                        int first, float) {
    if (!first || !ai || !inst)
        return 1;
    const char *state = nullptr;
    for (int i = 0; i < count; i++)
        if (const char *s = AIWordValue(params[i], "state"))
            state = s;
    // Interrupts are cleared by the name of their state. When several are given, only the last is
    // used.
    if (state)
        AISysClearInterrupt(inst, state);
    return 1;
}

// ---- origin ----

int AIActResetToOrigin(AILevelData *level, AIScriptInst *, AICreature *ai, char **, int, int first,
                       float) {
    const AIPlacedCreature *placed = AIPlacedOf(level, ai);
    // A found placed creature already proves that ai is not null, so ai->body can be read after
    // that test. The position is written straight into the body, with no movement goal.
    if (first && placed && ai->body && (ai->body->flags & AIBODY_HAS_HOME))
        ai->body->position = placed->pos;
    return 1;
}

#define AI_ACTION_ROW(name) {#name, AIAct##name},
// The script word and its function come from the same list entry, so they cannot drift apart. The
// null row lets a search stop without knowing the length.
const AIActionRow AIEngineActions[] = {
    AI_ENGINE_ACTIONS(AI_ACTION_ROW){nullptr, nullptr},
};
#undef AI_ACTION_ROW
// Fails the build when the list gains or loses an action; the number is the actions plus the end
// row, 50 + 1.
static_assert(sizeof(AIEngineActions) / sizeof(AIEngineActions[0]) == 51,
              "50 actions and the end row");
