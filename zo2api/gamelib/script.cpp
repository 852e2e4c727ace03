// Command scripts. Scripts live in the caller's buffer; parsing stops
// quietly where the room runs out, keeping what fitted.
#include "script.h"

#include <cstring>

#include "gcutscn.h"
#include "trigger.h"
#include "ps2packet.h"
#include "zoerror.h"
#include "zofpar.h"
#include "zogscn.h"
#include "zospecial.h"
#include "zostring.h"

namespace {

// Module state: the game's own function table, held by pointer and not copied. The table must stay
// alive while scripts can still run.
struct ScriptModule {
    const ScriptAppFunction *app;
};
ScriptModule S;

// Rounds up to the next multiple of 16 and leaves an aligned address alone: 0x1001 becomes 0x1010,
// 0x1010 stays.
uint8_t *Align16(uint8_t *p) {
    return reinterpret_cast<uint8_t *>((uintptr_t(p) + 15) & ~uintptr_t(15));
}

// Takes size bytes at 16; null (and the room spent) when they do not fit.
void *Take(uint8_t **cursor, uint8_t *end, size_t size) {
    uint8_t *at = Align16(*cursor);
    // Alignment can carry the address past the end, so that is tested first. Otherwise the
    // negative difference would turn into a huge size_t and pass as plenty of room.
    if (at > end || size_t(end - at) < size) {
        *cursor = end;
        return nullptr;
    }
    *cursor = at + size;
    // The parser relies on this zeroing: links, branches and names start null, and numbers that a
    // command leaves out start at 0.
    std::memset(at, 0, size);
    return at;
}

// The parser reuses its word buffer for each word it reads, so a name that must outlive the line
// is copied into the caller's buffer. Null means it did not fit, and the cursor then stands at the
// end.
const char *CopyWord(const ZoFPar *p, uint8_t **cursor, uint8_t *end) {
    const size_t n = std::strlen(p->word) + 1;
    char *s = static_cast<char *>(Take(cursor, end, n));
    if (s)
        std::memcpy(s, p->word, n);
    return s;
}

const char *NextName(ZoFPar *p, uint8_t **cursor, uint8_t *end) {
    ZoFParGetWord(p);
    return CopyWord(p, cursor, end);
}

bool Is(const ZoFPar *p, const char *word) {
    return !ZoStrICmp(p->word, word);
}

// Tests the aligned address because that is where the next Take would start, so a few loose bytes
// before the end count as full. It is also true after any failed Take, which is how running out of
// room ends the nested blocks one after another.
bool Full(uint8_t *cursor, uint8_t *end) {
    return Align16(cursor) >= end;
}

// The table ends at the entry whose name is null. No table at all gives null too, and of two equal
// names the first wins.
const ScriptAppFunction *FindApp(const char *name) {
    for (const ScriptAppFunction *f = S.app; f && f->name; f++)
        if (!ZoStrICmp(f->name, name))
            return f;
    return nullptr;
}

// One set of closing words serves scripts and IF blocks alike. The word stays in the parser, so
// the caller can see which of them ended the block.
bool EndsBlock(const ZoFPar *p) {
    return Is(p, "ENDSCRIPT") || Is(p, "ELSE") || Is(p, "ENDIF");
}

// The nested blocks of an IF: the first, and after "ELSE" the second.
void ParseIf(ZoFPar *p, uint8_t **cursor, uint8_t *end, ScriptNode **first, ScriptNode **second) {
    *first = ScriptParseBlock(p, cursor, end);
    // Depends on the parser still holding the word that closed the first block. ScriptParseBlock
    // blanks that word when it stops for lack of room or lines, so no second block is begun then.
    if (Is(p, "ELSE"))
        *second = ScriptParseBlock(p, cursor, end);
}

bool Visibility(ZoGScn *scene, const char *name, int on) {
    if (!scene)
        return false;
    ZoHSpecial h;
    if (!ZoSpecialFind(scene, &h, name, 1))
        return false;
    // A special bound to an instance is shown or hidden through bit 0 of that instance's flags.
    // One without it goes through ZoSpecialSetVisible, and one with neither makes the command
    // fail.
    if (h.special && h.special->instance) {
        if (on)
            h.special->instance->flags |= 1u;
        else
            h.special->instance->flags &= ~1u;
        return true;
    }
    if (h.instance) {
        ZoSpecialSetVisible(&h, on);
        return true;
    }
    return false;
}

// Carries out one node and returns false when something it needs is missing, such as the cutscene,
// the scene or the trigger instance. ScriptRun just logs that and goes on to the next node.
bool RunOne(ScriptNode *n, ZoGScn *scene, TriggerInstance *inst) {
    ZoGCutSceneInst *c = nullptr;
    switch (n->kind) {
    case SCRIPT_STARTCUTSCENEINST:
        ZO_DEBUGMSG("STARTCUTSCENEINST %s", n->name);
        if (!(c = instZoGCutSceneFind(n->name)))
            return false;
        instZoGCutSceneStart(c);
        return true;
    case SCRIPT_PLAYCUTSCENEINST:
        ZO_DEBUGMSG("ZOCOMMAND_PLAYCUTSCENEINST %s %s", n->name, n->b ? "forward" : "backward");
        if (!(c = instZoGCutSceneFind(n->name)))
            return false;
        instZoGCutScenePlay(c, n->b);
        return true;
    case SCRIPT_CHAINCUTSCENEINST: {
        ZO_DEBUGMSG("CHAINCUTSCENEINST %s %s", n->name, n->other);
        c = instZoGCutSceneFind(n->name);
        ZoGCutSceneInst *next = instZoGCutSceneFind(n->other);
        // Both cutscenes are looked up before either is touched, so a misspelt second name leaves
        // the first unchained.
        if (!c || !next)
            return false;
        instZoGCutSceneChain(c, next);
        return true;
    }
    case SCRIPT_REPEATCUTSCENEINST:
        ZO_DEBUGMSG("REPEATCUTSCENEINST %s %d", n->name, n->b);
        if (!(c = instZoGCutSceneFind(n->name)))
            return false;
        instZoGCutSceneSetRepeat(c, n->b);
        return true;
    case SCRIPT_RESETCUTSCENEINST:
        ZO_DEBUGMSG("RESETCUTSCENEINST %s", n->name);
        if (!(c = instZoGCutSceneFind(n->name)))
            return false;
        instZoGCutSceneReset(c);
        return true;
    case SCRIPT_SETTRIGGERFLAG:
        ZO_DEBUGMSG("SETTRIGGERFLAG %d %s %s", n->a, n->name, n->b ? "ON" : "OFF");
        if (!inst)
            return false;
        // This call returns nothing, so an unknown trigger name or a flag outside 1 to 8 changes
        // nothing and the command still counts as done.
        TriggerSetEnableFlag(inst, n->name, n->a, n->b);
        return true;
    case SCRIPT_RESETTRIGGER:
        ZO_DEBUGMSG("RESETTRIGGER %s", n->name);
        if (!inst)
            return false;
        TriggerReset(inst, n->name);
        return true;
    case SCRIPT_SETVISIBILITY:
        ZO_DEBUGMSG("SETVISIBILITY %s", n->name);
        return Visibility(scene, n->name, n->b);
    case SCRIPT_IFPARAM: {
        // The index is checked against 0 to 31 before params is read. With no instance or a bad
        // index the test is false, and the ELSE branch runs.
        const bool equal = inst && n->a >= 0 && n->a < 32 && inst->params[n->a] == n->b;
        ZO_DEBUGMSG("IFPARAM %d %d  <TESTED %s>", n->a, n->b, equal ? "TRUE" : "FALSE");
        ScriptRun(equal ? n->then : n->otherwise, scene, inst);
        ZO_DEBUGMSG("ENDIF");
        // The result tells whether there was an instance to test, not how the test came out.
        // Without one, the ELSE branch has run and the command is still logged as failed.
        return inst != nullptr;
    }
    case SCRIPT_SETPARAM:
        ZO_DEBUGMSG("SETPARAM %d %d", n->a, n->b);
        if (!inst || n->a < 0 || n->a >= 32)
            return false;
        // Keeps the low byte as a signed value: -128 to 127 pass unchanged, while 200 becomes -56.
        inst->params[n->a] = int8_t(uint8_t(n->b));
        return true;
    // Serves IFTRIGGERNOTPULLED as well, since the parser stores that form with its two branches
    // swapped.
    case SCRIPT_IFTRIGGERPULLED: {
        const bool pulled = inst && TriggerIsPulled(inst, n->name);
        ZO_DEBUGMSG("IFTRIGGERPULLED %s  <TESTED %s>", n->name, pulled ? "TRUE" : "FALSE");
        ScriptRun(pulled ? n->then : n->otherwise, scene, inst);
        ZO_DEBUGMSG("ENDIF");
        return inst != nullptr;
    }
    case SCRIPT_ENABLETRIGGER:
        ZO_DEBUGMSG("ENABLETRIGGER %s  ", n->name);
        if (!inst)
            return false;
        TriggerEnable(inst, n->name);
        return true;
    case SCRIPT_PAUSECUTSCENEINST:
    case SCRIPT_UNPAUSECUTSCENEINST: {
        const int on = n->kind == SCRIPT_PAUSECUTSCENEINST;
        if (on)
            ZO_DEBUGMSG("PAUSECUTSCENEINST %s  ", n->name);
        else
            ZO_DEBUGMSG("UNPAUSECUTSCENEINST %s  ", n->name);
        if (!(c = instZoGCutSceneFind(n->name)))
            return false;
        instZoGCutScenePause(c, on);
        return true;
    }
    case SCRIPT_APPCOMMAND: {
        ZO_DEBUGMSG("APPCOMMAND %s", n->name);
        // The lookup happens at run time, so the table may be set after the scripts are loaded. An
        // unknown name or a null function fails the command.
        const ScriptAppFunction *f = FindApp(n->name);
        if (!f || !f->fn)
            return false;
        f->fn(n->other);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// Drops the table, so APPCOMMAND and names starting with "Fn" find nothing until
// ScriptSetAppFunctions is called again.
void ScriptStateReset() {
    S = ScriptModule{};
}

void ScriptSetAppFunctions(const ScriptAppFunction *table) {
    S.app = table;
}

// Takes a zeroed node and hangs it behind *previous, which must be null for the first node of a
// list. When there is no room, *previous is left as it was and the list stays well formed.
ScriptNode *ScriptNodeAlloc(int32_t kind, ScriptNode **previous, uint8_t **cursor, uint8_t *end) {
    ScriptNode *n = static_cast<ScriptNode *>(Take(cursor, end, sizeof(ScriptNode)));
    if (!n)
        return nullptr;
    n->kind = kind;
    if (*previous)
        (*previous)->next = n;
    *previous = n;
    return n;
}

// Reads lines into a list of nodes until a closing word, the end of the file or the end of the
// room. It calls itself through ParseIf for nested IFs, each level building its own list. An empty
// block gives null.
ScriptNode *ScriptParseBlock(ZoFPar *p, uint8_t **cursor, uint8_t *end) {
    ScriptNode *first = nullptr, *last = nullptr;
    while (true) {
        // Blanking the word keeps a leftover "ELSE" from being taken by ParseIf as the end of this
        // block.
        if (Full(*cursor, end) || !ZoFParGetLine(p)) {
            p->word[0] = 0;
            return first;
        }
        if (!ZoFParGetWord(p))
            continue;
        if (EndsBlock(p))
            return first;
        ScriptNode *n = nullptr;
        // Links the node into the list before its operands are read. A node whose operands then
        // fail is already reachable, which is why it is disabled further down and not just
        // dropped.
        auto node = [&](int32_t kind) {
            n = ScriptNodeAlloc(kind, &last, cursor, end);
            if (n && !first)
                first = n;
            return n;
        };
        if (Is(p, "STARTCUTSCENEINST") || Is(p, "RESETCUTSCENEINST") ||
            Is(p, "PAUSECUTSCENEINST") || Is(p, "UNPAUSECUTSCENEINST") || Is(p, "RESETTRIGGER") ||
            Is(p, "ENABLETRIGGER")) {
            // These six commands share one shape, a single name, so they differ in kind alone.
            const int32_t kind = Is(p, "STARTCUTSCENEINST")     ? SCRIPT_STARTCUTSCENEINST
                                 : Is(p, "RESETCUTSCENEINST")   ? SCRIPT_RESETCUTSCENEINST
                                 : Is(p, "PAUSECUTSCENEINST")   ? SCRIPT_PAUSECUTSCENEINST
                                 : Is(p, "UNPAUSECUTSCENEINST") ? SCRIPT_UNPAUSECUTSCENEINST
                                 : Is(p, "RESETTRIGGER")        ? SCRIPT_RESETTRIGGER
                                                                : SCRIPT_ENABLETRIGGER;
            if (node(kind))
                n->name = NextName(p, cursor, end);
        } else if (Is(p, "PLAYCUTSCENEINST")) {
            if (node(SCRIPT_PLAYCUTSCENEINST)) {
                n->name = NextName(p, cursor, end);
                ZoFParGetWord(p);
                // 1 means forward and the zeroed default means backward. Any other word is
                // reported and then plays backward.
                if (Is(p, "forward"))
                    n->b = 1;
                else if (!Is(p, "backward"))
                    ZO_DEBUGMSG("PLAYCUTSCENEINST: expecting forward or backward");
            }
        } else if (Is(p, "CHAINCUTSCENEINST")) {
            if (node(SCRIPT_CHAINCUTSCENEINST)) {
                n->name = NextName(p, cursor, end);
                n->other = NextName(p, cursor, end);
            }
        } else if (Is(p, "REPEATCUTSCENEINST")) {
            if (node(SCRIPT_REPEATCUTSCENEINST)) {
                n->name = NextName(p, cursor, end);
                n->b = ZoFParGetInt(p);
            }
        } else if (Is(p, "SETTRIGGERFLAG")) {
            if (node(SCRIPT_SETTRIGGERFLAG)) {
                n->a = ZoFParGetInt(p);
                n->name = NextName(p, cursor, end);
                ZoFParGetWord(p);
                n->b = Is(p, "ON");
            }
        } else if (Is(p, "SETVISIBILITY")) {
            if (node(SCRIPT_SETVISIBILITY)) {
                n->name = NextName(p, cursor, end);
                ZoFParGetWord(p);
                n->b = Is(p, "ON");
            }
        } else if (Is(p, "IFPARAM")) {
            if (node(SCRIPT_IFPARAM)) {
                n->a = ZoFParGetInt(p);
                n->b = ZoFParGetInt(p);
                // Consumes lines up to the matching ENDIF, so this loop goes on with the line
                // after it.
                ParseIf(p, cursor, end, &n->then, &n->otherwise);
            }
        } else if (Is(p, "SETPARAM")) {
            if (node(SCRIPT_SETPARAM)) {
                n->a = ZoFParGetInt(p);
                n->b = ZoFParGetInt(p);
            }
        } else if (Is(p, "IFTRIGGERPULLED") || Is(p, "IFTRIGGERNOTPULLED")) {
            // Must be noted before NextName, which overwrites the word being tested.
            const bool negated = Is(p, "IFTRIGGERNOTPULLED");
            if (node(SCRIPT_IFTRIGGERPULLED)) {
                n->name = NextName(p, cursor, end);
                if (negated)
                    ParseIf(p, cursor, end, &n->otherwise, &n->then);
                else
                    ParseIf(p, cursor, end, &n->then, &n->otherwise);
            }
        } else if (Is(p, "APPCOMMAND")) {
            if (node(SCRIPT_APPCOMMAND)) {
                n->name = NextName(p, cursor, end);
                n->other = NextName(p, cursor, end);
            }
        } else {
            // An unknown command is skipped with the rest of its line, since the loop starts again
            // by fetching a new one.
            continue;
        }
        // A node whose names did not fit is cut off: nothing half-made runs.
        if (!n || (!n->name && n->kind != SCRIPT_IFPARAM && n->kind != SCRIPT_SETPARAM) ||
            (!n->other && (n->kind == SCRIPT_CHAINCUTSCENEINST || n->kind == SCRIPT_APPCOMMAND))) {
            if (n) {
                // ScriptRun passes over negative kinds, so the node can stay linked without being
                // run.
                n->kind = -1;
                n->name = n->other = nullptr;
            }
            p->word[0] = 0;
            return first;
        }
    }
}

Script *ScriptFileLoad(const char *name, uint8_t **cursor, uint8_t *end) {
    ZoFPar *p = ZoFParCreate(name);
    if (!p)
        return nullptr;
    Script *first = nullptr, *last = nullptr;
    // Lines outside a script that do not start with SCRIPT are skipped. Each pass of the loop
    // takes in one whole script, as ScriptParseBlock reads on to its closing word.
    while (!Full(*cursor, end) && ZoFParGetLine(p)) {
        if (!ZoFParGetWord(p) || !Is(p, "SCRIPT"))
            continue;
        Script *s = static_cast<Script *>(Take(cursor, end, sizeof(Script)));
        const char *scriptName = s ? NextName(p, cursor, end) : nullptr;
        // A script without room for its record or its name is not linked, so each script in the
        // list has a name to compare.
        if (!s || !scriptName)
            break;
        s->name = scriptName;
        s->commands = ScriptParseBlock(p, cursor, end);
        (last ? last->next : first) = s;
        last = s;
    }
    if (Full(*cursor, end))
        ZO_WARNING("ScriptFileLoad: no room left for the scripts of <%s>", name);
    // The parser can go now because every name kept was copied into the caller's buffer.
    ZoFParDestroy(p);
    *cursor = Align16(*cursor);
    return first;
}

// Runs the nodes in order, and a failed command does not stop those after it. IF nodes come back
// here through RunOne with the branch chosen.
void ScriptRun(ScriptNode *node, ZoGScn *scene, TriggerInstance *inst) {
    for (ScriptNode *n = node; n; n = n->next)
        if (n->kind >= 0 && !RunOne(n, scene, inst))
            ZO_DEBUGMSG("Command FAILED");
}

void ScriptRunByName(Script *scripts, const char *name, ZoGScn *scene, TriggerInstance *inst) {
    if (!name)
        return;
    // The prefix settles the matter: "FnOpen" calls the game function "Open" with a null argument.
    // If there is no such function, nothing runs, and no script called "FnOpen" is looked for.
    if (!ZoStrNICmp(name, "Fn", 2)) {
        const ScriptAppFunction *f = FindApp(name + 2);
        if (f && f->fn) {
            ZO_DEBUGMSG("Found app fn <%s>, running app fn.", name);
            f->fn(nullptr);
        }
        return;
    }
    // The first script of that name runs and ends the search, so a later one with the same name is
    // not reached.
    for (Script *s = scripts; s; s = s->next)
        if (!ZoStrICmp(s->name, name)) {
            ZO_DEBUGMSG("Found script <%s>, running script commands", name);
            ScriptRun(s->commands, scene, inst);
            return;
        }
    ZO_DEBUGMSG("Could not find script <%s>", name);
}
