// Texture animation. Scripts are assembled once at start-up; the scene
// loader registers holder chains on the active list and each frame end runs
// every instance of every chain. Everything read from a script (positions,
// counts, table indices) is checked where it is used, so a damaged script
// stops its instance instead of running off its code.
#include "zotexanm.h"

#include <cstring>

#include "zo3d_state.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofpar.h"
#include "zomem.h"
#include "zomtl.h"
#include "zoplane.h"
#include "zoscoped.h"
#include "zostring.h"
#include "zotexanm_local.h"

// One state shared by three parts: the assembler (asm* fields and label tables), the script list,
// and the processor (active chains, trigger edges, step). The asm* fields describe one script at a
// time, so two scripts can't be assembled at once.
constinit ZoTexAnimState ZoTexAnimData{};

void ZoTexAnimModuleReset() {
    Zo3dStateRenew(ZoTexAnimData);
}

namespace {

constexpr int kLocalLabels = ZOTEXANIM_LOCAL_LABELS, kGlobalLabels = ZOTEXANIM_GLOBAL_LABELS,
              kLabelName = ZOTEXANIM_LABEL_NAME;
constexpr int kHeader = 442;          // bytes before the code
constexpr int kHeapBlock = 1024;      // the assembler's buffer without a cursor
// A script that loops without yielding, such as a goto to itself, is cut off here for this update
// and goes on from the same pc in the next one.
constexpr int kStepsPerUpdate = 4096; // instructions one instance may run in an update
constexpr uint16_t kNoLabel = 0xFFFF;

using Node = ZoTexAnimNode;
using Label = ZoTexAnimLabel;
ZoTexAnimState &st = ZoTexAnimData;

// The nodes are carved at the first registration when the game has not
// started the unit yet.
void Carve() {
    // Links the nodes in array order, the last one to null. The active list is emptied too, so
    // carving again drops every registered chain.
    for (int i = 0; i < ZOTEXANIM_NODES; i++)
        st.nodes[i].next = i + 1 < ZOTEXANIM_NODES ? &st.nodes[i + 1] : nullptr;
    st.freeList = &st.nodes[0];
    st.active = nullptr;
    st.carved = true;
}

// Instruction lengths in words; 0 for opcodes never written.
int Length(uint16_t op) {
    // A length counts the opcode word itself, so an instruction at pc ends at pc + length. Callers
    // must treat 0 as bad code; a walk that added it would never move on.
    static const uint8_t kLen[] = {2, 2, 4, 5, 3, 0, 0, 3, 0, 2, 2, 4, 1, 3, 1, 3, 1, 2};
    return op < sizeof kLen ? kLen[op] : 0;
}

uint8_t *Align4(uint8_t *p) {
    // Rounds up to a multiple of 4: an address ending in 13 becomes 16, and 16 stays 16.
    return reinterpret_cast<uint8_t *>((reinterpret_cast<uintptr_t>(p) + 3) & ~uintptr_t(3));
}

// The script list and the active chains are doubly linked lists through
// their items' next and prev.
template <typename T> void PushFront(T *&head, T *item) {
    // Both links are overwritten, so stale ones in the item don't matter. The newest item comes
    // first, which decides which of two scripts with the same name ZoTexAnimFindScript returns.
    item->prev = nullptr;
    item->next = head;
    if (head)
        head->prev = item;
    head = item;
}

// An item without a previous one moves the head only when it is the head
// (a script that was never linked leaves the list alone).
template <typename T> void Unlink(T *&head, T *item) {
    // The item keeps its own next and prev; callers clear or reuse them afterwards.
    if (item->prev)
        item->prev->next = item->next;
    else if (head == item)
        head = item->next;
    if (item->next)
        item->next->prev = item->prev;
}

void ClearHeader(ZoTexAnimScript *s) {
    // Clears only the bytes before the code. A trigger entry of -1 means none, since 0 is a valid
    // code position, and the mask of 1 lets a script without a scriptmask line run when bit 0 of
    // the state is set.
    std::memset(s, 0, kHeader);
    for (int i = 0; i < ZOTEXANIM_BITS; i++)
        s->on[i] = s->off[i] = -1;
    s->mask = 1;
}

int Rand(int32_t range) {
    // Avoids a division by zero: a range of 0 means no random part.
    if (range == 0)
        return 0;
    return ZoRandMinStd(nullptr) % range;
}

// --- assembler -------------------------------------------------------------

bool Fits(int words) {
    // The argument is the total length after the write, not the words to add. For the heap buffer
    // the end is 1023 bytes in, so 442 + 2 * 290 = 1022 still fits and 291 words do not. The cap
    // keeps lengths and label positions below 0xFFFF, which stands for an undefined one.
    return reinterpret_cast<uint8_t *>(st.asmScript) + kHeader + 2 * words <= st.asmEnd &&
           words <= 0xFFFE;
}

void Overflow() {
    // Reported once per script; the flag then turns each further Emit into a no-op and ends the
    // line loop in ZoTexAnimAssemble.
    if (!st.asmFailed)
        ZO_ERROR("TexAnimBuffer overflow while reading %s - you're gonna need a bigger buffer!",
                 st.asmName);
    st.asmFailed = true;
}

void Emit(int word) {
    ZoTexAnimScript *s = st.asmScript;
    if (st.asmFailed || !Fits(s->length + 1))
        return Overflow();
    // Only the low 16 bits are kept. A negative operand survives this: -1 is stored as 0xFFFF and
    // Execute reads it back as -1.
    s->code[s->length++] = uint16_t(word);
}

// Returns the label's index and adds the name with position -1 when it is new, so a jump may name
// a label that is defined further down. Names are cut before the comparison, so long names that
// differ only past the cut are one label.
int LocalLabel(const char *name) {
    char cut[kLabelName];
    ZoStrNCpy(cut, name, kLabelName);
    for (int i = 0; i < st.localCount; i++)
        if (!std::strcmp(st.local[i].name, cut))
            return i;
    if (st.localCount >= kLocalLabels) {
        ZO_ERROR("Tex Anim Assembler Fatal Error: too many labels");
        return kNoLabel;
    }
    Label &l = st.local[st.localCount];
    std::memcpy(l.name, cut, kLabelName);
    l.pos = -1;
    return st.localCount++;
}

// Unlike the local labels, this table lives on from script to script. That gives an xdef in one
// script and an xref in another the same number.
int GlobalLabel(const char *name) {
    char cut[kLabelName];
    ZoStrNCpy(cut, name, kLabelName);
    for (int i = 0; i < st.globalCount; i++)
        if (!std::strcmp(st.global[i], cut))
            return i;
    if (st.globalCount >= kGlobalLabels) {
        ZO_ERROR("Tex Anim Assembler Fatal Error: too many global labels");
        return kNoLabel;
    }
    std::memcpy(st.global[st.globalCount], cut, kLabelName);
    return st.globalCount++;
}

void DefineLabel(const char *name) {
    const int n = LocalLabel(name);
    // The label marks the next instruction to be written. Jumps are resolved after the whole
    // script is read, so if a name is defined twice the last position counts for all of them.
    if (n != kNoLabel)
        st.local[n].pos = st.asmScript->length;
}

// The parser's current word as 8-bit text (UTF-16 files too).
const char *Text(ZoFPar *p) {
    // For wide files the result lies in this one buffer and lasts until the next call, so callers
    // copy or use a word before they read another.
    static char text[ZOFPAR_LINE_SIZE / 2];
    if (!p->wide)
        return p->word;
    ZoWStrToAsc(text, p->wordW);
    return text;
}

// The parser counts lines from 0; messages name them from 1, as an editor does.
int Line(const ZoFPar *p) {
    return p->lineNumber + 1;
}

const char *Word(ZoFPar *p) {
    ZoFParGetWord(p);
    return Text(p);
}

// Converts script time to timer units: 60 becomes 4096, the step that ZoTexAnimUpdateWith computes
// for a frameTime of 1.0.
int Time(ZoFPar *p) {
    // Stored in 16 bits: a time too long for them wraps rather than overflows.
    return uint16_t(int64_t(float(ZoFParGetInt(p)) * 68.26667f));
}

// Returns the codes that Holds tests: 0 equal, 1 less, 2 greater, 3 less or equal, 4 greater or
// equal, 5 not equal. At most two characters count, so "=" and "==" are the same, as are "!=" and
// "<>". An unknown word is reported and taken as equal.
int Condition(ZoFPar *p) {
    const char *w = Word(p);
    if (w[0] == '=')
        return 0;
    if (w[0] == '!')
        return 5;
    if (w[0] == '<')
        return w[1] == '=' ? 3 : w[1] == '>' ? 5 : 1;
    if (w[0] == '>')
        return w[1] == '=' ? 4 : 2;
    ZO_ERROR("unknown condition '%s' at line %d", w, Line(p));
    return 0;
}

void Op(int op, ZoFPar *p, int ints) {
    Emit(op);
    for (int i = 0; i < ints; i++)
        Emit(ZoFParGetInt(p));
}

void Bit(ZoFPar *p, int32_t *entries, uint32_t *mask) {
    const int bit = ZoFParGetInt(p);
    // The range check keeps both the array index and the shift valid.
    if (bit < 0 || bit >= ZOTEXANIM_BITS) {
        ZO_ERROR("Tex Anim Assembler: trigger bit %d out of range at line %d", bit, Line(p));
        return;
    }
    // The entry is the next instruction. No code is written for it, so a script running into this
    // place from above simply passes through. A repeated bit replaces the earlier entry.
    entries[bit] = st.asmScript->length;
    *mask |= 1u << bit;
}

void KScriptMask(ZoFPar *p) {
    st.asmScript->mask = uint16_t(ZoFParGetInt(p));
}
void KTex(ZoFPar *p) {
    Op(ZOTEXANIM_TEX, p, 1);
}
void KTexR(ZoFPar *p) {
    Op(ZOTEXANIM_TEXR, p, 1);
}
void KTexAdj(ZoFPar *p) {
    Op(ZOTEXANIM_TEXADJ, p, 3);
}
void KTexAdjR(ZoFPar *p) {
    Op(ZOTEXANIM_TEXADJR, p, 4);
}
void Timed(int op, ZoFPar *p) {
    // The first time is the fixed part, the second the range of the random part that is added to
    // it.
    const int t = Time(p);
    const int r = Time(p);
    Emit(op);
    Emit(t);
    Emit(r);
}
void KWait(ZoFPar *p) {
    Timed(ZOTEXANIM_WAIT, p);
}
void KRate(ZoFPar *p) {
    Timed(ZOTEXANIM_RATE, p);
}
void KOn(ZoFPar *p) {
    Bit(p, st.asmScript->on, &st.asmScript->onMask);
}
void KOff(ZoFPar *p) {
    Bit(p, st.asmScript->off, &st.asmScript->offMask);
}
void KLabel(ZoFPar *p) {
    DefineLabel(Word(p));
}
void Jump(int op, ZoFPar *p) {
    Emit(op);
    // The operand holds the label's index for now; ZoTexAnimResolveLabels replaces it with a code
    // position.
    Emit(LocalLabel(Word(p)));
}
void KGoto(ZoFPar *p) {
    Jump(ZOTEXANIM_GOTO, p);
}
void KGosub(ZoFPar *p) {
    Jump(ZOTEXANIM_GOSUB, p);
}
void KBtex(ZoFPar *p) {
    const int c = Condition(p);
    const int v = ZoFParGetInt(p);
    Emit(ZOTEXANIM_BTEX);
    Emit(c);
    Emit(v);
    // The label is word 3 of this instruction, where ZoTexAnimResolveLabels looks for it; the
    // other jumps have it in word 1.
    Emit(LocalLabel(Word(p)));
}
void KRet(ZoFPar *) {
    Emit(ZOTEXANIM_RET);
}
void KRepeat(ZoFPar *p) {
    const int n = ZoFParGetInt(p);
    const int r = ZoFParGetInt(p);
    Emit(ZOTEXANIM_REPEAT);
    // A count of 0 in the script is stored as 0xFFFF and read back as -1. CloseLoop never counts a
    // negative value down, so without a random part the loop has no end.
    Emit(n ? n : 0xFFFF);
    Emit(r);
}
void KRepend(ZoFPar *) {
    Emit(ZOTEXANIM_REPEND);
}
void KUntilTex(ZoFPar *p) {
    const int c = Condition(p);
    const int v = ZoFParGetInt(p);
    Emit(ZOTEXANIM_UNTILTEX);
    Emit(c);
    Emit(v);
}
void KEnd(ZoFPar *) {
    Emit(ZOTEXANIM_END);
}
void KScriptName(ZoFPar *p) {
    ZoStrNCpy(st.asmScript->name, Word(p), sizeof st.asmScript->name);
}
void KXdef(ZoFPar *p) {
    ZoTexAnimScript *s = st.asmScript;
    const int g = GlobalLabel(Word(p));
    // The name's table is full and GlobalLabel has reported it; the script goes on without this
    // export.
    if (g == kNoLabel)
        return;
    if (s->exportCount >= ZOTEXANIM_EXPORTS) {
        ZO_ERROR("Tex Anim Assembler: more than %d exports at line %d", ZOTEXANIM_EXPORTS, Line(p));
        return;
    }
    s->exportLabel[s->exportCount] = uint16_t(g);
    s->exportPos[s->exportCount++] = s->length;
}
void KXref(ZoFPar *p) {
    Emit(ZOTEXANIM_XREF);
    // This index stays in the code and is matched against the exports at run time, so
    // ZoTexAnimResolveLabels leaves it alone.
    Emit(GlobalLabel(Word(p)));
}

const ZoFParCommand kKeywords[] = {
    {"scriptmask", KScriptMask},
    {"tex", KTex},
    {"texr", KTexR},
    {"texadj", KTexAdj},
    {"texadjr", KTexAdjR},
    {"wait", KWait},
    {"rate", KRate},
    {"on", KOn},
    {"off", KOff},
    {"label", KLabel},
    {"goto", KGoto},
    {"btex", KBtex},
    {"gosub", KGosub},
    {"ret", KRet},
    {"repeat", KRepeat},
    {"repend", KRepend},
    {"untiltex", KUntilTex},
    {"end", KEnd},
    {"scriptname", KScriptName},
    {"xdef", KXdef},
    {"xref", KXref},
    {nullptr, nullptr},
};

// Checks that the code is a whole number of known instructions.
bool CodeValid(const ZoTexAnimScript *s) {
    // Checks opcodes and lengths only. Operands such as jump targets and table indices are checked
    // in Execute and Show.
    for (int pc = 0; pc < s->length;) {
        const int n = Length(s->code[pc]);
        if (!n || pc + n > s->length)
            return false;
        pc += n;
    }
    return true;
}

// --- processor -------------------------------------------------------------

bool Holds(int cond, int left, int right) {
    switch (cond) {
    case 0:
        return left == right;
    case 1:
        return left < right;
    case 2:
        return left > right;
    case 3:
        return left <= right;
    case 4:
        return left >= right;
    case 5:
        return left != right;
    default:
        ZO_ERROR("unknown condition code %d", cond);
        return false;
    }
}

void Enter(ZoTexAnim *a, int32_t pc) {
    // Dropping the timer makes the new entry run at once, and dropping the stacks means a RET
    // there has nowhere to return to. The shown index and the rate are kept.
    a->pc = pc;
    a->timer = a->callDepth = a->loopDepth = 0;
}

// A fatal fault of one instance: reported with the pc; the instance goes idle.
void Halt(ZoTexAnim *a, const char *what) {
    ZO_ERROR("TexAnim Processor Alert: %s at (%d)", what, a->pc);
    // ZoTexAnimProcess skips an instance without a script, so the error appears once. A later
    // reset doesn't bring the script back.
    a->script = nullptr;
}

void Show(ZoTexAnim *a, int32_t index, int words) {
    // Stored even when it lies outside the table: the texture then stays as it is, but TEXADJ and
    // BTEX go on from the new number.
    a->index = index;
    if (a->mtl && a->table && index >= 0 && index < a->tableCount) {
        a->mtl->texture = a->table[index];
        a->mtl->renderState[0] = 1; // the display lists rebuild its uploads
    }
    a->pc += words;
    // Added, not assigned, so time overshot in this update is taken off the next delay: a timer of
    // -1096 and a rate of 4096 give 3000.
    a->timer += a->rate + Rand(a->rateRange);
}

// If lo is above hi, the result is hi.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

void CloseLoop(ZoTexAnim *a, int words, bool leave) {
    // Works on the innermost loop; the caller has checked that there is one. The count is the
    // number of jumps back, so a stored 2 goes 2, 1, 0 and the body runs three times.
    const int d = a->loopDepth - 1;
    if (!leave && a->loopCount[d] != 0) {
        if (a->loopCount[d] > 0) // a count of 0 runs for ever
            a->loopCount[d]--;
        a->pc = a->loopStart[d];
        return;
    }
    a->loopDepth = d;
    a->pc += words;
}

void Xref(ZoTexAnim *self, int g) {
    for (Node *n = st.active; n; n = n->next)
        for (ZoTexAnimHolder *h = n->first; h; h = h->next) {
            ZoTexAnim *a = h->instance;
            // The caller is left out because Execute still has to step its pc past the XREF.
            if (!a || a == self || !a->script)
                continue;
            const ZoTexAnimScript *s = a->script;
            const uint32_t count =
                s->exportCount < ZOTEXANIM_EXPORTS ? s->exportCount : ZOTEXANIM_EXPORTS;
            for (uint32_t i = 0; i < count; i++)
                if (s->exportLabel[i] == g) {
                    // The other instance is only redirected here. It runs in this update if the
                    // walk has yet to reach it, otherwise in the next. The first matching export
                    // wins.
                    Enter(a, s->exportPos[i]);
                    break;
                }
        }
}

// Runs instructions until one yields or the instance stops.
void Execute(ZoTexAnim *a) {
    for (int steps = 0; steps < kStepsPerUpdate && a->script; steps++) {
        const ZoTexAnimScript *s = a->script;
        const int pc = a->pc;
        // The pc stays at the end, so the instance idles until a trigger, an xref or a reset moves
        // it.
        if (pc == s->length)
            return; // ran off the end: as an end
        // A pc outside the code becomes an opcode of length 0 and so ends in the halt below. A
        // jump to an undefined label, resolved to -1, comes this way.
        const uint16_t op = pc >= 0 && pc < s->length ? s->code[pc] : 0xFFFF;
        const int n = Length(op);
        if (!n || pc + n > s->length)
            return Halt(a, "Bad Code");
        // Operands are read as signed words, with w[0] the opcode. The length check above
        // guarantees that they lie within the code.
        const int16_t *w = reinterpret_cast<const int16_t *>(&s->code[pc]);
        switch (op) {
        case ZOTEXANIM_TEX:
            return Show(a, w[1], 2);
        case ZOTEXANIM_TEXR:
            return Show(a, w[1] > 0 ? Rand(w[1]) : 0, 2);
        case ZOTEXANIM_TEXADJ:
            return Show(a, Clamp(a->index + w[1], w[2], w[3]), 4);
        case ZOTEXANIM_TEXADJR: {
            // Both bounds are included: -1 to 2 gives a span of 4, and Rand(4) adds 0 to 3 to -1.
            const int span = w[2] - w[1] + 1;
            return Show(a, Clamp(a->index + w[1] + (span > 0 ? Rand(span) : 0), w[3], w[4]), 5);
        }
        case ZOTEXANIM_WAIT:
            a->timer += w[1] + Rand(w[2]);
            a->pc += 3;
            return;
        case ZOTEXANIM_RATE:
            a->rate = w[1];
            a->rateRange = w[2];
            a->pc += 3;
            break;
        case ZOTEXANIM_GOTO:
            a->pc = w[1];
            break;
        case ZOTEXANIM_GOSUB:
            if (a->callDepth >= ZOTEXANIM_DEPTH)
                return Halt(a, "Call Stack Overflow");
            // Returns to the word after the two-word GOSUB.
            a->calls[a->callDepth++] = pc + 2;
            a->pc = w[1];
            break;
        case ZOTEXANIM_RET:
            if (a->callDepth <= 0)
                return Halt(a, "Call Stack Underflow");
            a->pc = a->calls[--a->callDepth];
            break;
        case ZOTEXANIM_BTEX:
            a->pc = Holds(w[1], a->index, w[2]) ? w[3] : pc + 4;
            break;
        case ZOTEXANIM_REPEAT:
            if (a->loopDepth >= ZOTEXANIM_DEPTH)
                return Halt(a, "Too Many Nested Repeat Loops");
            a->loopCount[a->loopDepth] = w[1] + Rand(w[2]);
            // The loop starts after the REPEAT, so the count is drawn once and not again on each
            // pass.
            a->loopStart[a->loopDepth++] = pc + 3;
            a->pc += 3;
            break;
        case ZOTEXANIM_REPEND:
            if (a->loopDepth <= 0)
                return Halt(a, "REPEND without REPEAT");
            CloseLoop(a, 1, false);
            break;
        case ZOTEXANIM_UNTILTEX:
            if (a->loopDepth <= 0)
                return Halt(a, "UNTILTEX without REPEAT");
            CloseLoop(a, 3, Holds(w[1], a->index, w[2]));
            break;
        case ZOTEXANIM_END:
            // The pc stays on the END and the script stays attached, so triggers and xrefs can
            // still wake the instance.
            return;
        case ZOTEXANIM_XREF:
            Xref(a, uint16_t(w[1]));
            a->pc += 2;
            break;
        }
    }
}

void Clear(ZoTexAnim *a) {
    // Script, material and table stay, and the material keeps its present texture until the next
    // TEX instruction.
    a->pc = a->index = a->loopDepth = a->callDepth = 0;
    a->rate = a->rateRange = a->timer = 0;
}

template <typename Fn> void EachInstance(Fn fn) {
    for (Node *n = st.active; n; n = n->next)
        for (ZoTexAnimHolder *h = n->first; h; h = h->next)
            if (h->instance)
                fn(h->instance);
}

uint8_t *Take(uint8_t **cursor, int bytes, bool *heap) {
    *heap = !cursor;
    // Without a cursor the block comes from the heap and may be null. With one, the caller must
    // make sure that the bytes and up to 3 bytes of padding fit.
    if (!cursor)
        return static_cast<uint8_t *>(ZO_MALLOC(bytes));
    uint8_t *at = Align4(*cursor);
    *cursor = at + bytes;
    return at;
}

} // namespace

void ZoTexAnimInit() {
    // Must come before Carve, since renewing the state would also undo the carved node list.
    ZoTexAnimModuleReset();
    Carve();
}

ZoTexAnimScript *ZoTexAnimAssemble(const char *name, uint8_t **cursor, uint8_t *end) {
    uint8_t *start, *heap = nullptr;
    if (cursor) {
        start = Align4(*cursor);
    } else {
        heap = static_cast<uint8_t *>(ZO_MALLOC(kHeapBlock));
        if (!heap)
            return nullptr;
        start = heap;
        end = heap + kHeapBlock - 1;
    }
    // Local labels belong to one script, so each assembly starts with none.
    for (Label &l : st.local)
        l.name[0] = 0;
    st.localCount = 0;
    ZoFPar *p = ZoFParCreate(name);
    if (!p) {
        ZO_FREE(heap);
        return nullptr;
    }
    ZoTexAnimScript *s = reinterpret_cast<ZoTexAnimScript *>(start);
    st.asmScript = s;
    st.asmEnd = end;
    st.asmName = name;
    st.asmFailed = false;
    // The header is cleared only when it fits. Otherwise the overflow flag keeps the line loop
    // from starting.
    if (!end || start + int(sizeof(ZoTexAnimScript)) > end)
        Overflow();
    else
        ClearHeader(s);
    // Words that match no keyword are handled in the loop below as possible labels; the previous
    // handler is put back afterwards.
    const ZoFParHandler unknown = ZoFParSetUnknownWordHandler(nullptr);
    ZoFParPushCommands(p, kKeywords);
    while (!st.asmFailed && ZoFParGetLine(p) > 0) {
        if (ZoFParGetWord(p) <= 0 || ZoFParInterpretWord(p))
            continue;
        char word[ZOFPAR_LINE_SIZE / 2];
        const int n = ZoStrNCpy(word, Text(p), sizeof word);
        // Takes "loop:" as a definition of "loop"; a colon alone is not a label.
        if (n > 1 && word[n - 1] == ':') {
            word[n - 1] = 0;
            DefineLabel(word);
        }
    }
    ZoFParSetUnknownWordHandler(unknown);
    ZoFParDestroy(p);
    st.asmScript = nullptr;
    if (st.asmFailed) {
        ZO_FREE(heap);
        return nullptr;
    }
    // Moved only on success, so a failed script leaves the caller's buffer position as it was.
    // Three words of code take 442 + 6 = 448 bytes.
    if (cursor)
        *cursor = start + kHeader + 2 * s->length;
    // Has to run before another script is assembled, while the local label table still belongs to
    // this one.
    ZoTexAnimResolveLabels(s);
    PushFront(st.scripts, s);
    return s;
}

void ZoTexAnimResolveLabels(ZoTexAnimScript *s) {
    for (int pc = 0; pc < s->length;) {
        const uint16_t op = s->code[pc];
        const int n = Length(op);
        if (!n || pc + n > s->length)
            return;
        const int at = op == ZOTEXANIM_BTEX ? 3 : 1;
        if (op == ZOTEXANIM_GOTO || op == ZOTEXANIM_GOSUB || op == ZOTEXANIM_BTEX) {
            const uint16_t label = s->code[pc + at];
            int32_t pos = -1;
            // Catches kNoLabel as well, the index given out when the label table was full.
            if (label < st.localCount)
                pos = st.local[label].pos;
            if (pos < 0)
                ZO_ERROR("Tex Anim Assembler: label '%s' is not defined",
                         label < st.localCount ? st.local[label].name : "?");
            s->code[pc + at] = uint16_t(pos); // -1 stops the instance when reached
        }
        pc += n;
    }
}

ZoTexAnimScript *ZoTexAnimScriptLoad(uint8_t **cursor, uint8_t *end, const char *name) {
    const ZoFileHandle f = ZoFileOpen(name, ZOFILE_MODE_READ);
    if (!f)
        return nullptr;
    const int size = ZoFileHandleSize(f);
    bool heap;
    uint8_t *at = nullptr;
    // The lower limit guarantees a whole header to look at, the upper one is the most that a
    // 16-bit length can need.
    if (size < int(sizeof(ZoTexAnimScript)) || size > kHeader + 2 * 0xFFFF + 2 ||
        (cursor && (!end || Align4(*cursor) + size > end))) {
        ZO_ERROR("Texture-animation script %s: size %d does not fit", name, size);
    } else {
        // Take moves the cursor before the contents are known, so the old position is kept for the
        // case that the script is rejected.
        uint8_t *keep = cursor ? *cursor : nullptr;
        at = Take(cursor, size, &heap);
        ZoTexAnimScript *s = reinterpret_cast<ZoTexAnimScript *>(at);
        // The order matters: the read must be complete before the length is used, and the length
        // must fit the file before CodeValid walks the code.
        if (at && ZoFileRead(f, at, size) == size && kHeader + 2 * s->length <= size &&
            s->exportCount <= ZOTEXANIM_EXPORTS && CodeValid(s)) {
            ZoFileClose(f);
            // The flags from the file are replaced, because they decide whether
            // ZoTexAnimScriptRemove frees the block. The name is ended by force for the
            // comparisons in ZoTexAnimFindScript.
            s->flags = heap ? ZOTEXANIM_F_HEAP : 0;
            s->name[sizeof s->name - 1] = 0;
            PushFront(st.scripts, s);
            return s;
        }
        ZO_ERROR("Texture-animation script %s is damaged", name);
        if (heap)
            ZO_FREE(at);
        else
            *cursor = keep;
    }
    ZoFileClose(f);
    return nullptr;
}

void ZoTexAnimScriptWrite(const char *name, const ZoTexAnimScript *s) {
    const ZoFileHandle f = ZoFileOpen(name, ZOFILE_MODE_WRITE);
    if (!f)
        return;
    // Links and flags are written as they stand in memory; ZoTexAnimScriptLoad sets them anew.
    ZoFileWrite(f, s, int(sizeof(ZoTexAnimScript)) + 2 * s->length);
    ZoFileClose(f);
}

ZoTexAnimScript *ZoTexAnimScriptCreate(uint8_t **cursor, int codeBytes, const char *name) {
    if (codeBytes < 0 || codeBytes > 2 * 0xFFFF)
        return nullptr;
    const int bytes = int(sizeof(ZoTexAnimScript)) + codeBytes;
    bool heap;
    ZoTexAnimScript *s = reinterpret_cast<ZoTexAnimScript *>(Take(cursor, bytes, &heap));
    if (!s)
        return nullptr;
    // Clears the code area too, which ClearHeader doesn't reach. The new script has length 0 and
    // is not put on the script list.
    std::memset(s, 0, bytes);
    ClearHeader(s);
    s->flags = heap ? ZOTEXANIM_F_HEAP : 0;
    ZoStrNCpy(s->name, name, sizeof s->name);
    return s;
}

void ZoTexAnimScriptRemove(ZoTexAnimScript *s) {
    if (!s)
        return;
    // The links are needed here, so this comes before they are cleared and the block is freed.
    // Instances keep their script pointer, so none may still run a script whose memory goes away.
    Unlink(st.scripts, s);
    s->next = s->prev = nullptr;
    if (s->flags & ZOTEXANIM_F_HEAP)
        ZO_FREE(s);
}

ZoTexAnimScript *ZoTexAnimFindScript(const char *name) {
    for (ZoTexAnimScript *s = st.scripts; s; s = s->next)
        if (!ZoStrICmp(s->name, name))
            return s;
    return nullptr;
}

ZoTexAnim *ZoTexAnimCreate(uint8_t **cursor, ZoMtl *mtl, const int16_t *table, int count,
                           ZoTexAnimScript *script) {
    bool heap;
    ZoTexAnim *a = reinterpret_cast<ZoTexAnim *>(Take(cursor, sizeof(ZoTexAnim), &heap));
    if (!a)
        return nullptr;
    *a = ZoTexAnim{};
    a->script = script;
    a->mtl = mtl;
    // The table is not copied and must outlive the instance; ZoTexAnimHolderCreate passes the
    // holder's own copy.
    a->table = table;
    a->tableCount = count;
    a->flags = heap ? 1 : 0;
    return a;
}

ZoTexAnimHolder *ZoTexAnimHolderCreate(uint8_t **cursor, ZoTexAnimScript *script, ZoMtl *mtl,
                                       const int16_t *table, int count) {
    if (count < 0 || count > 0xFFFF)
        return nullptr;
    bool heap;
    ZoTexAnimHolder *h = reinterpret_cast<ZoTexAnimHolder *>(
        Take(cursor, int(sizeof(ZoTexAnimHolder)) + 2 * count, &heap));
    if (!h)
        return nullptr;
    *h = ZoTexAnimHolder{};
    // The table lies directly behind the holder in the same block, so both are released together.
    h->table = reinterpret_cast<int16_t *>(h + 1);
    if (count)
        std::memcpy(h->table, table, 2u * count);
    h->count = uint16_t(count);
    h->heap = heap;
    h->mtl = mtl;
    // May be null when the heap is exhausted; the holder is returned all the same, and the code
    // that walks chains checks for it.
    h->instance = ZoTexAnimCreate(cursor, mtl, h->table, count, script);
    return h;
}

void ZoTexAnimFree(ZoTexAnim *a) {
    if (a && (a->flags & 1))
        ZO_FREE(a);
}

void ZoTexAnimDestroy(ZoTexAnimHolder *h) {
    if (!h)
        return;
    // The instance goes first, as its pointer is read from the holder. An active chain must be
    // taken off with ZoTexAnimListRemove before this, because updates follow the holders' links.
    ZoTexAnimFree(h->instance);
    h->instance = nullptr;
    if (h->heap)
        ZO_FREE(h);
}

ZoTexAnimHolder *ZoTexAnimFindHolder(ZoTexAnimHolder *first, const char *name) {
    for (ZoTexAnimHolder *h = first; h; h = h->next)
        if (h->name && !ZoStrICmp(h->name, name))
            return h;
    return nullptr;
}

void ZoTexAnimListAdd(ZoTexAnimHolder *first) {
    ZoScopedLock lock;
    if (!st.carved)
        Carve();
    Node *n = st.freeList;
    // With all nodes in use the chain is not registered, and the caller isn't told.
    if (!n)
        return;
    st.freeList = n->next;
    n->first = first;
    // The newest chain runs first. Adding a chain twice takes two nodes and runs it twice per
    // update; each removal takes off one.
    PushFront(st.active, n);
}

void ZoTexAnimListRemove(ZoTexAnimHolder *first) {
    ZoScopedLock lock;
    for (Node *n = st.active; n; n = n->next) {
        if (n->first != first)
            continue;
        // Must come before the node's next is reused for the free list, which is linked one way
        // only.
        Unlink(st.active, n);
        n->first = nullptr;
        n->prev = nullptr;
        n->next = st.freeList;
        st.freeList = n;
        return;
    }
}

int ZoTexAnimActiveChains() {
    int n = 0;
    for (Node *c = st.active; c; c = c->next)
        n++;
    return n;
}

void ZoTexAnimSetGlobalState(uint32_t state) {
    st.globalState = state;
}

void ZoTexAnimSetTriggers(uint32_t bits) {
    // The edges are worked out against the old bits, so those are replaced last. From 0101 to
    // 0110, bit 0 has turned off and bit 1 on. The edges stay until the next call, so without one
    // before each update the same entries fire again.
    st.turnedOff = st.triggers & ~bits;
    st.turnedOn = bits & ~st.triggers;
    st.triggers = bits;
}

int ZoTexAnimUpdate(float frameTime) {
    return ZoTexAnimUpdateWith(st.globalState, frameTime);
}

int ZoTexAnimUpdateWith(uint32_t state, float frameTime) {
    st.updateState = state;
    // Written so that NaN fails the test too and becomes 0. At the limit, 1.0e5 * 4096 is about
    // 410 million, which fits 32 bits.
    if (!(frameTime > -1.0e5f && frameTime < 1.0e5f)) // keeps the step an integer
        frameTime = 0.0f;
    st.step = int32_t(frameTime * 4096.0f);
    for (Node *n = st.active; n; n = n->next)
        ZoTexAnimRunChain(n->first);
    return st.step;
}

void ZoTexAnimRunChain(ZoTexAnimHolder *first) {
    for (ZoTexAnimHolder *h = first; h; h = h->next)
        if (h->instance)
            ZoTexAnimProcess(h->instance);
}

void ZoTexAnimProcess(ZoTexAnim *a) {
    const ZoTexAnimScript *s = a->script;
    // While the mask shuts an instance out, its timer stands still and trigger edges pass it by.
    if (!s || !(s->mask & st.updateState & 0xFFFF))
        return;
    // Off is handled before on, so when both happen in one update the on entry wins. Among several
    // bits the lowest counts: 1100 picks bit 2. The test for zero is needed because
    // __builtin_ctz(0) is undefined.
    if (const uint32_t off = st.turnedOff & s->offMask)
        Enter(a, s->off[__builtin_ctz(off)]);
    if (const uint32_t on = st.turnedOn & s->onMask)
        Enter(a, s->on[__builtin_ctz(on)]);
    // A timer of 0 means due now. Otherwise 3000 less a step of 4096 leaves -1096, and the script
    // runs with that overshoot for the next delay to absorb.
    if (a->timer != 0) {
        a->timer -= st.step;
        if (a->timer > 0)
            return;
    }
    Execute(a);
    // Overshoot that the script didn't use up is dropped, so an instance never runs several delays
    // behind.
    if (a->timer < 0)
        a->timer = 0;
}

void ZoTexAnimReset(ZoTexAnim *a) {
    if (a)
        Clear(a);
}

void ZoTexAnimResetChain(ZoTexAnimHolder *first) {
    for (ZoTexAnimHolder *h = first; h; h = h->next)
        ZoTexAnimReset(h->instance);
}

void ZoTexAnimResetAll() {
    // Reaches only registered chains; others need ZoTexAnimResetChain.
    EachInstance(Clear);
}
