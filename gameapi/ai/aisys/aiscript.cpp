// The AI script loader. Scripts are read through the engine's text parser
// with one table of top-level keywords and one of state keywords; every
// record and every kept word is carved from the caller's buffer, which the
// loading context holds while one load runs (one at a time, inside the level
// loader). Global scripts come from "<dir>\ai.pak" when packs are in use and
// the pack exists, placed at the top of the same buffer only while they
// load; else from loose files of the directory. Level scripts are derived
// from their bases at once and every script is bound again at each level.
#include <cstdio>
#include <initializer_list>

#include "gameapi/ai/aisys/aiscript_local.h"
#include "gameapi/ai/aisys/aisys.h"
#include "zoerror.h"
#include "zofilepak.h"
#include "zofpar.h"
#include "zomemfile.h"
#include "zordpf.h"
#include "zostring.h"

namespace {

// Words are read as the parser's own number and expression readers read
// them: at most 63 characters, which also bounds the expression reader's
// nesting on hostile text.
constexpr int kWordSize = 64;

// AIScriptLoadList saves the context, fills a new one and puts the old one back on both of its
// ways out. AIScriptBufferAlloc carves through cursor and end, so it has a buffer only while a
// load runs.
struct LoadContext {
    uint8_t **cursor;
    uint8_t *end;
    AIScript *script;     // being built
    AIScriptState *state; // being built; null outside a STATE block
    ZoList *refList;      // where REFERENCESCRIPT blocks go; may be null
    ZoFilePak *pak;       // of the current load; may be null
    const char *dir;
    int exprCount; // expression comparands of the CONDITIONS block being read
    // Set by the "}" row of kStateCommands to end the loop in State.
    bool stateDone;
};
// The module's record: the global scripts, the load under way, the game's
// action and condition tables and the names a script list reads.
struct LoaderState {
    ZoList globalList;
    LoadContext ctx;
    // Carries the answer of ParseVariable out of the expression reader to ReadComparand, which
    // clears it before each evaluation.
    bool parseDependsOnRun;
    const AIActionRow *gameActions;
    const AIConditionRow *gameConditions;
    // A listed name has at most AISCRIPT_NAME_SIZE - 1 characters, so the four extra bytes hold
    // ".scp" and leave room for the closing zero.
    char listNames[AISCRIPT_MAX_LIST][AISCRIPT_NAME_SIZE + 4];
};
LoaderState loader;

// Lets messages print a missing name with %s.
const char *Text(const char *s) {
    return s ? s : "";
}

// Names and most keywords are compared without regard to case; operators and "}" go through
// ZoStrCmp instead.
bool Is(const char *word, const char *keyword) {
    return ZoStrICmp(word, keyword) == 0;
}

// A copy of n characters of text in the buffer; no text for an empty word.
char *CopyText(const char *text, int n) {
    // Empty text gives null, not an empty string, so other code can test for "no name" by the
    // pointer alone. A failed carve gives null too.
    if (!text || n <= 0)
        return nullptr;
    auto *out = static_cast<char *>(AIScriptBufferAlloc(n + 1));
    if (!out)
        return nullptr;
    for (int i = 0; i < n; i++)
        out[i] = text[i];
    out[n] = 0;
    return out;
}

char *CopyWord(const char *text) {
    return CopyText(text, text ? ZoStrLen(text) : 0);
}

// The text that starts skip characters after at, as a block word's value.
char *CopyAfter(const char *at, int skip) {
    // "Script=guard" with skip 7 gives "guard": six letters and one separator are passed over.
    // "Script=" has nothing after the separator and gives null.
    const int n = ZoStrLen(at);
    return n > skip ? CopyWord(at + skip) : nullptr;
}

// No constructor runs. Callers such as State set only a few fields and then use the lists inside
// the record, so they count on the carved memory being zero.
template <class T> T *New() {
    return static_cast<T *>(AIScriptBufferAlloc(static_cast<int>(sizeof(T))));
}

// path = "<dir>\<name>"; false (with a warning) when it does not fit.
bool JoinPath(char *path, int size, const char *dir, const char *name) {
    const int n = std::snprintf(path, size, "%s\\%s", Text(dir), Text(name));
    // snprintf returns the length that the whole path needs, so a result equal to size already
    // means that the end was cut off.
    if (n < 0 || n >= size) {
        ZO_WARNING("AI script path too long: %.64s\\%.64s", Text(dir), Text(name));
        return false;
    }
    return true;
}

// The pack entry of that name as a parser, or null after the messages.
ZoFPar *OpenFromPak(ZoFilePak *pak, const char *name) {
    void *data = nullptr;
    int size = 0;
    const int entry = ZoFilePakFind(pak, name);
    ZoFileHandle file = 0;
    // The three steps are find, read and open as a memory file; a failure in one of them reaches
    // the shared error report at the end.
    if (!entry || !ZoFilePakGetEntry(pak, entry, &data, &size)) {
        ZO_DEBUGMSG("Pakfile does not contain %s", name);
    } else if (!(file = ZoMemFileOpen(data, size, 0))) {
        ZO_DEBUGMSG("ZoMemFileOpen failed for %s", name);
    } else {
        ZoFPar *p = ZoFParCreateFromHandle(file);
        // On success the handle goes with the parser; if no parser could be made it must be closed
        // here.
        if (!p)
            ZoMemFileClose(file);
        return p;
    }
    if (AISysReportMissingFiles)
        ZO_ERROR("File %s not found in packfile", name);
    return nullptr;
}

ZoFPar *OpenFromDir(const char *dir, const char *name) {
    char path[ZOFPAR_NAME_SIZE];
    return JoinPath(path, sizeof path, dir, name) ? ZoFParCreate(path) : nullptr;
}

// Words up to the word "}", over as many lines as needed.
template <class OnWord> void ReadBlock(ZoFPar *p, OnWord onWord) {
    // onWord may read on from the same parser, as ReferenceScript does for a nested CONDITIONS
    // block. That block takes its own "}", and this loop goes on behind it. p->word changes with
    // each read, so a callback must copy what it wants to keep.
    for (;;) {
        while (ZoFParGetWord(p) > 0) {
            if (ZoStrCmp(p->word, "}") == 0)
                return;
            onWord(p->word);
        }
        // The end of the text closes the block as well, so a missing "}" does not loop forever.
        if (ZoFParGetLine(p) <= 0)
            return;
    }
}

// Lines up to one whose first word is "}"; each other line's first word is
// handed to onLine.
template <class OnLine> void ReadLines(ZoFPar *p, OnLine onLine) {
    // A "}" ends the block only as the first word of a line. Words that onLine leaves unread are
    // dropped when the next line is fetched.
    while (ZoFParGetLine(p) > 0) {
        if (ZoFParGetWord(p) <= 0)
            continue;
        if (ZoStrCmp(p->word, "}") == 0)
            return;
        onLine();
    }
}

// ---- Conditions ----

int OperatorOf(const char *word) {
    if (ZoStrCmp(word, "=") == 0 || ZoStrCmp(word, "==") == 0)
        return AISCRIPT_OP_EQUAL;
    if (ZoStrCmp(word, "<") == 0)
        return AISCRIPT_OP_LESS;
    if (ZoStrCmp(word, ">") == 0)
        return AISCRIPT_OP_GREATER;
    if (ZoStrCmp(word, "!=") == 0)
        return AISCRIPT_OP_NOTEQUAL;
    // Tells ReadCondition that the word is not an operator and may be the condition's argument.
    return -1;
}

// While a comparand is read, a name that the game does not know depends on
// the run: the condition then works the expression out when it runs.
int ParseVariable(const char *name, float *f, int *i) {
    float value = 0.0f;
    // The first two arguments are null because no script is running during a load.
    if (!AISysHooks.ScriptVariableHook ||
        !AISysHooks.ScriptVariableHook(nullptr, nullptr, name, &value))
        loader.parseDependsOnRun = true;
    if (f)
        *f = value;
    if (i)
        *i = static_cast<int>(value);
    return 0;
}

// Fills the comparand fields of c from word; false when the line is dropped.
bool ReadComparand(AIScriptCondition *c, const char *word) {
    // Tried in this order: a numbered parameter, a parameter's name, a value that can be worked
    // out now, and last an expression kept as text for the run.
    const char *param = ZoStrIStr(word, "param");
    if (param) {
        const int slot = AIScriptParamSlot(param + 5);
        // A slot number past the end falls through to the evaluation below; such a word is not
        // compared with the parameter names.
        if (slot < AINUMSCRIPTPARAMS) {
            c->isParam = 1;
            c->index = static_cast<int8_t>(slot);
            return true;
        }
    } else {
        for (int i = 0; i < AINUMSCRIPTPARAMS; i++) {
            // Only names that are already set can match, so a PARAM line has to stand before the
            // conditions that use its name. Names taken over from a base script arrive later, in
            // Derive, and are not seen here.
            const char *name = loader.ctx.script->params[i].name;
            if (name && Is(name, word)) {
                c->isParam = 1;
                c->index = static_cast<int8_t>(i);
                return true;
            }
        }
    }
    // Has to be cleared for each comparand, or one unknown name would turn the constants after it
    // into expressions.
    loader.parseDependsOnRun = false;
    const float value = ZoRdpfEvalVar(word, ParseVariable);
    if (!loader.parseDependsOnRun) {
        c->value = value;
        return true;
    }
    // Each expression takes one of AINUMCOMPLEXNPARAMS numbered places in its block. When they are
    // used up, the whole condition is dropped.
    if (loader.ctx.exprCount >= AINUMCOMPLEXNPARAMS) {
        ZO_ERROR("Too many complex params in condition, increase AINUMCOMPLEXNPARAMS");
        return false;
    }
    c->isExpr = 1;
    c->index = static_cast<int8_t>(loader.ctx.exprCount++);
    c->expr = CopyWord(word);
    return true;
}

// One "IF" line, the IF already read.
void ReadCondition(ZoFPar *p, ZoList *list, bool refMode) {
    // The line reads: name, optional argument, operator, comparand, then "goto" with a state or
    // "and". "IF range < 10 goto Flee" has no argument; "IF range near < 10 goto Flee" has the
    // argument "near".
    char word[kWordSize];
    ZoFParGetWord(p);
    const AIConditionRow *row = AIScriptFindCondition(p->word);
    if (!row) {
        ZoStrNCpy(word, p->word, sizeof word);
        ZO_ERROR("Condition not found (%s)", word);
        return;
    }
    // Built on the stack and copied to the buffer only once the line has proved good, so a
    // rejected line leaves no record on the list. Words already copied for it still use up buffer
    // space.
    AIScriptCondition c{};
    c.row = row;
    ZoFParGetWord(p);
    int op = OperatorOf(p->word);
    // Not an operator, so this word is the argument and the operator is expected next.
    if (op < 0) {
        c.arg = CopyWord(p->word);
        ZoFParGetWord(p);
        op = OperatorOf(p->word);
        if (op < 0)
            op = AISCRIPT_OP_EQUAL; // the word stood in the operator's place
    }
    c.op = static_cast<uint8_t>(op);
    ZoFParGetWord(p);
    // The reads that follow replace p->word, so the comparand is worked on in a copy.
    ZoStrNCpy(word, p->word, sizeof word);
    if (!ReadComparand(&c, word))
        return;
    // Outside reference blocks a condition must end in "goto" or "and". In refMode the line may
    // also stop after the comparand, since there the reference itself says where to go.
    const int n = ZoFParGetWord(p);
    if (Is(p->word, "goto")) {
        ZoFParGetWord(p);
        c.gotoName = CopyWord(p->word);
    } else if (Is(p->word, "and")) {
        c.chainAnd = 1;
    } else if (n > 0 || !refMode) {
        ZO_ERROR("Script parse error '%s/%s' (%s)", Text(loader.ctx.script->name),
                 Text(loader.ctx.state ? loader.ctx.state->name : nullptr), p->line);
        return;
    }
    auto *record = New<AIScriptCondition>();
    if (!record)
        return;
    *record = c;
    ZoListAddTail(list, record);
}

void ReadConditions(ZoFPar *p, ZoList *list, bool refMode) {
    // The places for expressions are numbered afresh in each block.
    loader.ctx.exprCount = 0;
    ReadLines(p, [&] {
        // Lines that start with another word are skipped without a message.
        if (Is(p->word, "IF"))
            ReadCondition(p, list, refMode);
    });
}

// ---- Keyword handlers ----

void ReferenceScript(ZoFPar *p);

// In force between a STATE line and its "}". The handlers get only the parser, so they find the
// state to fill through loader.ctx.
const ZoFParCommand kStateCommands[] = {
    {"CONDITIONS",
     [](ZoFPar *p) {
         if (loader.ctx.state)
             ReadConditions(p, &loader.ctx.state->conditions, false);
     }},
    {"ACTIONS",
     [](ZoFPar *p) {
         if (!loader.ctx.state)
             return;
         ReadLines(p, [p] {
             // A line whose first word is no known action is skipped silently.
             const AIActionRow *row = AIScriptFindAction(p->word);
             if (!row)
                 return;
             // The words are collected first because each read replaces p->word and the pointer
             // array can be carved only when their number is known.
             char words[AISCRIPT_MAX_ACTION_PARAMS][kWordSize];
             int count = 0;
             while (ZoFParGetWord(p) > 0) {
                 // Too many words or an overlong one stops the reading of this line, but the
                 // action is still added with the words read before.
                 if (count == AISCRIPT_MAX_ACTION_PARAMS) {
                     ZO_ERROR("Too many AI script params");
                     break;
                 }
                 if (ZoStrLen(p->word) >= AISCRIPT_MAX_PARAM_LENGTH) {
                     ZO_ERROR("AI script param string too long");
                     break;
                 }
                 ZoStrNCpy(words[count++], p->word, kWordSize);
             }
             auto *action = New<AIScriptAction>();
             if (!action)
                 return;
             action->row = row;
             if (count > 0)
                 action->params = static_cast<char **>(
                     AIScriptBufferAlloc(count * static_cast<int>(sizeof(char *))));
             // count is set only together with the array, so an action without parameters, or one
             // whose array could not be carved, keeps a count of 0 and no loop touches the null
             // pointer.
             if (action->params) {
                 action->count = count;
                 for (int i = 0; i < count; i++)
                     action->params[i] = CopyWord(words[i]);
             }
             ZoListAddTail(&loader.ctx.state->actions, action);
         });
     }},
    {"REFERENCESCRIPT", ReferenceScript},
    {"}", [](ZoFPar *) { loader.ctx.stateDone = true; }},
    {nullptr, nullptr},
};

void ReferenceScript(ZoFPar *p) {
    if (!loader.ctx.script)
        return;
    // Taken before the record is carved, so that going back to it also gives up the words and
    // conditions read for the block.
    uint8_t *const mark = *loader.ctx.cursor;
    auto *ref = New<AIScriptRef>();
    if (!ref)
        return;
    ReadBlock(p, [&](const char *word) {
        const char *at;
        // The keyword is looked for anywhere in the word and its value starts one character behind
        // it: "Script=patrol" gives "patrol" and "ReturnState=Idle" gives "Idle".
        if ((at = ZoStrIStr(word, "Script"))) {
            ref->scriptName = CopyAfter(at, 7);
        } else if ((at = ZoStrIStr(word, "ReturnState"))) {
            ref->returnName = CopyAfter(at, 12);
        } else if (Is(word, "CONDITIONS")) {
            ReadConditions(p, &ref->conditions, true);
        } else if (ZoStrIStr(word, "Source")) {
            // One word may name both places, in which case both bits are set.
            if (ZoStrIStr(word, "Global"))
                ref->sources |= AISCRIPTREF_GLOBAL;
            if (ZoStrIStr(word, "Level"))
                ref->sources |= AISCRIPTREF_LEVEL;
        }
    });
    // A reference without a script cannot be bound. It is on no list yet, so the cursor may go
    // back over it.
    if (!ref->scriptName) {
        ZO_WARNING("xRefScript");
        *loader.ctx.cursor = mark;
        return;
    }
    // Without a Source word both places are allowed; ResolveRefs then tries the level first.
    if (!ref->sources)
        ref->sources = AISCRIPTREF_GLOBAL | AISCRIPTREF_LEVEL;
    // After an INCLUDE refList is null until the next STATE. The block is still read to its end,
    // but the reference is not kept.
    if (loader.ctx.refList)
        ZoListAddTail(loader.ctx.refList, ref);
}

void State(ZoFPar *p) {
    ZoFParGetWord(p);
    auto *state = New<AIScriptState>();
    if (!state)
        return;
    state->name = CopyWord(p->word);
    // The Base state goes to the front of the list wherever it stands in the file; the others keep
    // the file's order.
    if (Is(state->name, "Base"))
        ZoListAddHead(&loader.ctx.script->states, state);
    else
        ZoListAddTail(&loader.ctx.script->states, state);
    // From here the handlers in kStateCommands fill this state, and error messages name it.
    loader.ctx.state = state;
    loader.ctx.refList = &state->refs; // stays in force after the closing brace
    if (ZoFParPushCommands(p, kStateCommands) < 0)
        return;
    loader.ctx.stateDone = false;
    // stateDone is tested before the next line is fetched, so the line behind the closing brace is
    // left for the top-level loop in LoadFile.
    while (!loader.ctx.stateDone && ZoFParGetLine(p) > 0)
        if (ZoFParGetWord(p) > 0)
            ZoFParInterpretWord(p);
    loader.ctx.stateDone = false;
    ZoFParPopCommands(p);
    loader.ctx.state = nullptr;
}

void Param(ZoFPar *p) {
    const int slot = ZoFParGetInt(p);
    // "PARAM 2 reach 15" stores the name "reach" and the value 15 in slot 2. A slot outside the
    // array is ignored, and a later line for the same slot replaces the earlier one.
    if (slot < 0 || slot >= AINUMSCRIPTPARAMS)
        return;
    ZoFParGetWord(p);
    char *name = CopyWord(p->word);
    const float value = ZoFParGetFloat(p);
    loader.ctx.script->params[slot] = {name, value};
}

void DeriveFromScript(ZoFPar *p) {
    AIScript *s = loader.ctx.script;
    if (s->deriveFrom)
        return; // only the first block counts
    // Without a Source word the base is looked for among the global scripts.
    s->flags &= ~AISCRIPT_DERIVE_FROM_LEVEL;
    char *base = nullptr;
    ReadBlock(p, [&](const char *word) {
        const char *at = ZoStrIStr(word, "Script");
        if (at) {
            base = CopyAfter(at, 7);
        } else if (ZoStrIStr(word, "Source")) {
            if (ZoStrIStr(word, "Global"))
                s->flags &= ~AISCRIPT_DERIVE_FROM_LEVEL;
            else if (ZoStrIStr(word, "Level"))
                s->flags |= AISCRIPT_DERIVE_FROM_LEVEL;
        }
    });
    // Only a block that names a script counts. The mark makes DeriveAll pick the script up once
    // the whole list is loaded.
    if (base) {
        s->deriveFrom = base;
        s->flags |= AISCRIPT_DERIVE_PENDING;
    }
}

AIScript *LoadFile(const char *name, AIScript *script);

void Include(ZoFPar *p) {
    if (ZoFParGetWord(p) <= 0)
        return;
    char name[ZOFPAR_NAME_SIZE];
    // The word belongs to the parser, which is about to be suspended for the nested file, so the
    // name is copied.
    ZoStrNCpy(name, p->word, sizeof name);
    AIScriptState *const state = loader.ctx.state;
    ZoFParSuspend(p);
    // Handing over the current script makes the included file add its states and parameters to it
    // instead of starting a new one.
    LoadFile(name, loader.ctx.script);
    ZoFParResume(p);
    // LoadFile clears the state for the nested file and does not put it back, so that is done
    // here. It does restore ctx.script itself.
    loader.ctx.state = state;
    loader.ctx.refList = nullptr; // until the next STATE block
}

// Pushed once for each file by LoadFile, so an included file starts again with the top-level
// keywords.
const ZoFParCommand kTopCommands[] = {
    {"STATE", State},
    {"PARAM", Param},
    {"REFERENCESCRIPT", ReferenceScript},
    {"DERIVEFROMSCRIPT", DeriveFromScript},
    {"INCLUDE", Include},
    {nullptr, nullptr},
};

// Global scripts only: a word that a keyword of the table in force begins is
// a misspelt keyword.
void PartialMatch(ZoFPar *p) {
    // A negative depth means that no keyword table is in force, and the lookup below would have no
    // row to start from.
    if (p->depth < 0 || !loader.ctx.script)
        return;
    char word[kWordSize];
    ZoStrNCpy(word, p->word, sizeof word);
    for (const ZoFParCommand *row = p->commands[p->depth]; row->keyword; row++)
        if (ZoStrNICmp(row->keyword, word, -1) == 0) {
            ZO_ERROR("Partial match found on '%s' in '%s/%s'", word, Text(loader.ctx.script->name),
                     Text(loader.ctx.state ? loader.ctx.state->name : nullptr));
            return;
        }
}

// Reads one file into script (a new record when null); the record, or null
// when nothing was made.
AIScript *LoadFile(const char *name, AIScript *script) {
    // A name without ".scp" is not read. The script passed in is returned unchanged, which is null
    // for a new one.
    const char *ext = name ? ZoStrIStr(name, ".scp") : nullptr;
    if (!ext)
        return script;
    // With a pack the file is looked for in the pack only; there is no fallback to the directory
    // for a single script.
    ZoFPar *p =
        loader.ctx.pak ? OpenFromPak(loader.ctx.pak, name) : OpenFromDir(loader.ctx.dir, name);
    if (!p)
        return script;
    // The record is carved after the file has been opened, so a missing file costs no buffer
    // space.
    if (!script) {
        script = New<AIScript>();
        if (!script) {
            ZoFParDestroy(p);
            return nullptr;
        }
        // The text before the extension: "guard.scp" gives the name "guard".
        script->name = CopyText(name, static_cast<int>(ext - name));
        // References ahead of the first STATE belong to the script itself.
        loader.ctx.refList = &script->refs;
    }
    // Files nest through INCLUDE, so the script of the outer file is kept here and put back at the
    // end.
    AIScript *const outer = loader.ctx.script;
    loader.ctx.script = script;
    loader.ctx.state = nullptr;
    ZoFParPushCommands(p, kTopCommands);
    while (ZoFParGetLine(p) > 0)
        if (ZoFParGetWord(p) > 0)
            ZoFParInterpretWord(p);
    ZoFParDestroy(p);
    loader.ctx.script = outer;
    return script;
}

// Goto targets against the script's own states; derived selects the message.
void ResolveGotos(AIScript *s, bool derived) {
    // Needs the complete list of states, because a goto may name one that stands further down. A
    // name that is not found is reported and its gotoState stays null.
    AI_FOR_EACH(AIScriptState, state, &s->states) {
        AI_FOR_EACH(AIScriptCondition, c, &state->conditions) {
            if (!c->gotoName)
                continue;
            c->gotoState = AIScriptFindState(c->gotoName, s);
            if (c->gotoState)
                continue;
            if (derived)
                ZO_ERROR("State '%s' not found in '%s\\%s'", c->gotoName, Text(s->name),
                         Text(state->name));
            else
                ZO_ERROR("State '%s' not found from '%s/%s'", c->gotoName, Text(s->name),
                         Text(state->name));
        }
    }
}

AIScript *Load(const char *name) {
    AIScript *s = LoadFile(name, nullptr);
    if (!s)
        return nullptr;
    ResolveGotos(s, false);
    AI_FOR_EACH(AIScriptState, state, &s->states) {
        if (!state->name)
            continue;
        // Each state is compared only with those behind it, and the search stops at the first
        // match, so three states of one name give two messages. Duplicates are reported, not
        // removed.
        for (AIScriptState *later = AIListNext(&s->states, state); later;
             later = AIListNext(&s->states, later))
            if (later->name && Is(later->name, state->name)) {
                ZO_ERROR("Duplicated script state '%s' in '%s'", state->name, Text(s->name));
                break;
            }
    }
    return s;
}

// ---- Derivation ----

void CopyConditions(ZoList *dst, const ZoList *src) {
    AI_FOR_EACH(const AIScriptCondition, c, src) {
        auto *copy = New<AIScriptCondition>();
        if (!copy)
            return;
        *copy = *c;
        // The plain copy also took the list links of the source, which must not be carried into
        // the new list.
        copy->link = ZoListNode{};
        // Text is copied as well, so the derived script shares none of these strings with its
        // base.
        copy->expr = CopyWord(c->expr);
        copy->arg = CopyWord(c->arg);
        copy->gotoName = CopyWord(c->gotoName);
        // The old pointer leads to a state of the base. ResolveGotos sets it again from the
        // derived script's own states.
        copy->gotoState = nullptr;
        ZoListAddTail(dst, copy);
    }
}

// When the buffer runs out midway, the state is returned with what has been copied so far.
AIScriptState *CopyState(const AIScriptState *src) {
    auto *state = New<AIScriptState>();
    if (!state)
        return nullptr;
    state->name = CopyWord(src->name);
    CopyConditions(&state->conditions, &src->conditions);
    AI_FOR_EACH(const AIScriptAction, a, &src->actions) {
        auto *copy = New<AIScriptAction>();
        if (!copy)
            return state;
        copy->row = a->row;
        if (a->count > 0)
            copy->params = static_cast<char **>(
                AIScriptBufferAlloc(a->count * static_cast<int>(sizeof(char *))));
        if (copy->params) {
            copy->count = a->count;
            for (int i = 0; i < a->count; i++)
                copy->params[i] = CopyWord(a->params[i]);
        }
        ZoListAddTail(&state->actions, copy);
    }
    AI_FOR_EACH(const AIScriptRef, r, &src->refs) {
        auto *copy = New<AIScriptRef>();
        if (!copy)
            return state;
        // The bound script and return state are not copied; ResolveRefs fills them in at binding.
        copy->scriptName = CopyWord(r->scriptName);
        copy->returnName = CopyWord(r->returnName);
        copy->sources = r->sources;
        CopyConditions(&copy->conditions, &r->conditions);
        ZoListAddTail(&state->refs, copy);
    }
    return state;
}

// true when the script's mark is cleared; false while its base still waits.
bool Derive(AILevelData *level, AIScript *s) {
    const ZoList *list =
        s->flags & AISCRIPT_DERIVE_FROM_LEVEL ? &level->scripts : &loader.globalList;
    AIScript *base = AIScriptFindInList(list, s->deriveFrom);
    if (!base) {
        // A missing base is reported once and the mark is cleared all the same, so the script goes
        // on with only its own states. A script that names itself as base takes nothing over
        // either.
        ZO_ERROR("Failed to find '%s' from '%s'", Text(s->name), Text(s->deriveFrom));
    } else if (base != s) {
        // A base that still waits lacks the states it will inherit, and copying now would miss
        // them.
        if (base->flags & AISCRIPT_DERIVE_PENDING)
            return false;
        AI_FOR_EACH(const AIScriptState, state, &base->states) {
            // The script's own states win over those of the same name in the base, and base states
            // without a name are not taken over.
            if (AIScriptFindState(state->name, s) || !state->name)
                continue;
            AIScriptState *copy = CopyState(state);
            if (copy)
                ZoListAddTail(&s->states, copy);
        }
        // Taken over slot by slot, name and value together, where the script has not named the
        // slot itself.
        for (int i = 0; i < AINUMSCRIPTPARAMS; i++)
            if (!s->params[i].name)
                s->params[i] = base->params[i];
        // Comes after all the copying, so a copied state whose goto names "Attack" leads to the
        // script's own "Attack" if it has one.
        ResolveGotos(s, true);
    }
    s->flags &= ~AISCRIPT_DERIVE_PENDING;
    return true;
}

// Passes over the list until nothing waits. A pass that derives nothing
// means a cycle or a base that can never be derived (a global script with a
// base of its own): that is fatal, and the marks are dropped.
void DeriveAll(AILevelData *level) {
    for (;;) {
        // If the list holds C from B, B from A, and A, the first pass derives B while C waits, the
        // second derives C and the third finds nothing left to do.
        bool pending = false, progress = false;
        AI_FOR_EACH(AIScript, s, &level->scripts) {
            if (!(s->flags & AISCRIPT_DERIVE_PENDING))
                continue;
            pending = true;
            if (Derive(level, s))
                progress = true;
        }
        if (!pending)
            return;
        if (progress)
            continue;
        // Nothing was derived, so the scripts that waited are still marked and stuck cannot stay
        // null. The first of them is named in the message.
        AIScript *stuck = nullptr;
        AI_FOR_EACH(AIScript, s, &level->scripts) {
            if (s->flags & AISCRIPT_DERIVE_PENDING) {
                stuck = stuck ? stuck : s;
                s->flags &= ~AISCRIPT_DERIVE_PENDING;
            }
        }
        ZO_ERROR("Failed to derive '%s' from '%s'", Text(stuck->name), Text(stuck->deriveFrom));
        return;
    }
}

// ---- Binding ----

void ParseArguments(AILevelData *level, ZoList *conditions) {
    // The parse function gets the level, so its result may depend on it; this is why it runs again
    // at each binding and not once at load.
    AI_FOR_EACH(AIScriptCondition, c, conditions) {
        if (c->row && c->row->parse)
            c->parsed = c->row->parse(level, c->arg);
    }
}

void ResolveRefs(AILevelData *level, AIScript *s, ZoList *list, const AIScriptState *state) {
    AIScriptRef *next;
    for (AIScriptRef *r = AIListFirst<AIScriptRef>(list); r; r = next) {
        // Fetched first because r may be removed from the list below.
        next = AIListNext(list, r);
        AIScript *found = nullptr;
        if (level && (r->sources & AISCRIPTREF_LEVEL))
            found = AIScriptFindInList(&level->scripts, r->scriptName);
        if (!found && (r->sources & AISCRIPTREF_GLOBAL))
            found = AIScriptFindInList(&loader.globalList, r->scriptName);
        // The global script "default" stands in when neither permitted place has the name, even
        // for a reference limited to the level.
        if (!found)
            found = AIScriptFindInList(&loader.globalList, "default");
        if (!found || found == s) {
            ZoListRemove(list, r); // for good: later levels do not see it either
            continue;
        }
        r->script = found;
        // The return state is looked up in the script that holds the reference, not in the one it
        // refers to.
        r->returnState = r->returnName ? AIScriptFindState(r->returnName, s) : nullptr;
        // The reference stays in use without a return state; only the message tells of it.
        if (r->returnName && !r->returnState) {
            if (state)
                ZO_ERROR("Return state '%s' not found in '%s/%s'", r->returnName, Text(s->name),
                         Text(state->name));
            else
                ZO_ERROR("Return state '%s' not found in '%s'", r->returnName, Text(s->name));
        }
        ParseArguments(level, &r->conditions);
    }
}

// Global scripts can refer to scripts of a level, so these pointers hold only for the level they
// were bound with and have to be set again for the next one.
void Bind(AILevelData *level, AIScript *s) {
    AI_FOR_EACH(AIScriptState, state, &s->states) {
        ParseArguments(level, &state->conditions);
    }
    s->baseState = AIScriptFindState("Base", s);
    ResolveRefs(level, s, &s->refs, nullptr);
    AI_FOR_EACH(AIScriptState, state, &s->states) {
        ResolveRefs(level, s, &state->refs, state);
    }
}

template <class Row> const Row *FindRow(const Row *game, const Row *engine, const char *name) {
    if (!name || !*name)
        return nullptr;
    // The game's table comes first, so a game row replaces an engine row of the same name. A table
    // may be null, and a row without a name ends it.
    for (const Row *table : {game, engine})
        for (const Row *row = table; row && row->name; row++)
            if (Is(row->name, name))
                return row;
    return nullptr;
}

} // namespace

// A second name for the list inside the loader's record; it stays valid over AIScriptReset, which
// assigns to that record in place.
ZoList &AIScriptGlobalList = loader.globalList;

// Moves the cursor of the load under way. Callers must expect null when the buffer is missing or
// full.
void *AIScriptBufferAlloc(int size) {
    return AIBufferCarve(loader.ctx.cursor, loader.ctx.end, size,
                         "AIScriptBufferAlloc: No buffer!!!!!",
                         "AIScriptBufferAlloc: Buffer not big enough!!!!!!!!!!!!");
}

AIScript *AIScriptFindInList(const ZoList *list, const char *name) {
    if (!name)
        return nullptr;
    AI_FOR_EACH(AIScript, s, list) {
        // The first match in list order wins.
        if (s->name && Is(s->name, name))
            return s;
    }
    return nullptr;
}

const AIConditionRow *AIScriptFindCondition(const char *name) {
    return FindRow(loader.gameConditions, AIEngineConditions, name);
}

const AIActionRow *AIScriptFindAction(const char *name) {
    return FindRow(loader.gameActions, AIEngineActions, name);
}

void AIScriptSetGameActions(const AIActionRow *table) {
    // Only the pointer is kept, so the table has to outlive its use. Rows are looked up while a
    // script is read, so the table must be set before scripts are loaded.
    loader.gameActions = table;
}

void AIScriptSetGameConditions(const AIConditionRow *table) {
    loader.gameConditions = table;
}

void AIScriptReset() {
    // This also forgets the game's two tables, which have to be set again afterwards, and empties
    // the list of global scripts.
    loader = LoaderState{};
    AIScriptRunReset();
}

void AIScriptLoadList(ZoFilePak *pak, const char *dir, uint8_t **cursor, uint8_t *end,
                      AILevelData *level) {
    const LoadContext outer = loader.ctx;
    loader.ctx = LoadContext{};
    loader.ctx.cursor = cursor;
    loader.ctx.end = end;
    loader.ctx.pak = pak;
    loader.ctx.dir = dir;
    // If the pack has no list, script.txt is read from the directory, but ctx.pak stays set and
    // the scripts named there are still taken from the pack.
    ZoFPar *p = pak ? OpenFromPak(pak, "script.txt") : nullptr;
    if (!p)
        p = OpenFromDir(dir, "script.txt");
    if (!p) {
        loader.ctx = outer;
        return;
    }
    char(&names)[AISCRIPT_MAX_LIST][AISCRIPT_NAME_SIZE + 4] = loader.listNames;
    int count = 0;
    while (ZoFParGetLine(p) > 0) {
        if (ZoFParGetWord(p) <= 0)
            continue;
        // A name that is too long is skipped and the list goes on behind it.
        if (ZoStrLen(p->word) >= AISCRIPT_NAME_SIZE) {
            ZO_ERROR("Script name too long");
            continue;
        }
        if (count == AISCRIPT_MAX_LIST) {
            ZO_WARNING("script.txt names more than %d scripts: the rest are not loaded",
                       AISCRIPT_MAX_LIST);
            break;
        }
        ZoStrCpy(names[count], p->word);
        ZoStrCat(names[count++], ".scp");
    }
    // The names are in the loader's record by now, so the list's parser can go before the scripts
    // open parsers of their own.
    ZoFParDestroy(p);
    ZoList *list = level ? &level->scripts : &loader.globalList;
    for (int i = 0; i < count; i++) {
        AIScript *s = Load(names[i]);
        if (!s)
            continue;
        if (level)
            s->flags |= AISCRIPT_LEVEL;
        ZoListAddTail(list, s);
    }
    // Waits until the whole list is loaded, because a script may derive from one that is named
    // further down.
    if (level)
        DeriveAll(level);
    loader.ctx = outer;
}

void AIScriptLoadAll(const char *dir, uint8_t **cursor, uint8_t *end, AILevelData *level) {
    ZoFilePak *pak = nullptr;
    uint8_t *top = end;
    char name[ZOFPAR_NAME_SIZE];
    if (AISysUsePakFiles && cursor && *cursor && end &&
        JoinPath(name, sizeof name, dir, "ai.pak")) {
        const int size = ZoFileSize(name);
        if (size > 0) {
            // Adds 16 bytes of slack and rounds up to a multiple of 16: a pack of 100 bytes takes
            // 128.
            const uint32_t need = (uint32_t(size) + 16 + 15) & ~15u;
            // The pack must leave some room below it for the scripts. If it does not fit, pak
            // stays null and the loose files are used.
            if (end <= *cursor || need >= uint32_t(end - *cursor)) {
                ZO_ERROR("AIScriptBufferAlloc: Buffer not big enough!!!!!!!!!!!!");
            } else {
                uint8_t *at = end - need;
                pak = ZoFilePakLoad(name, &at, end, 16);
                // Scripts are carved only up to the start of the pack, so they cannot overwrite it
                // while it is being read. The words they keep are copies, so the pack's space is
                // free again after the load.
                top = end - need;
            }
        }
    }
    // The handler is a setting of the parser, not of this load, so the one found here is put back
    // afterwards.
    const ZoFParHandler previous = ZoFParSetUnknownWordHandler(PartialMatch);
    AIScriptLoadList(pak, dir, cursor, top, level);
    ZoFParSetUnknownWordHandler(previous);
}

void AIScriptBindLevel(AILevelData *level) {
    // Without a level only the global scripts are bound, and their references can then lead only
    // to other global scripts.
    if (level) {
        AI_FOR_EACH(AIScript, s, &level->scripts) {
            Bind(level, s);
        }
    }
    AI_FOR_EACH(AIScript, s, &loader.globalList) {
        Bind(level, s);
    }
}
