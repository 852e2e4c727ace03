// The character script reader: charbaseReadCharacter takes a definition and
// pushes the character keyword table; the keyword handlers below then fill
// the definition line by line from the surrounding section's parser, until
// ENDCHARACTER closes it. Records are appended to the shared pools; every
// table is checked against its capacity before a record is written, and a
// refused line leaves the definition as it was.
#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gameapi/charsys/charbase_local.h"
#include "zoanim.h"
#include "zoerror.h"
#include "zofiletype.h"
#include "zordpf.h"
#include "zostring.h"

namespace {

// Short access to the one state record. The handlers receive only the parser, so the open
// definition, group, entry and rule all pass between them through this record.
CharBaseState &S() {
    return CharBase;
}

void Report(bool fatal, const char *format, va_list args) {
    char text[512];
    const ZoFPar *p = S().parser;
    const int n = std::snprintf(text, sizeof text, "Character %s Line %d - ", p ? p->name : "",
                                p ? p->lineNumber : 0);
    std::vsnprintf(text + n, sizeof text - n, format, args);
    if (fatal)
        ZoError("%s", text);
    else
        ZoDebugMsg("%s", text);
}

void DefError(const char *format, ...) ZO_PRINTF(1, 2);
void DefError(const char *format, ...) {
    va_list args;
    va_start(args, format);
    Report(true, format, args);
    va_end(args);
}

void DefWarning(const char *format, ...) ZO_PRINTF(1, 2);
void DefWarning(const char *format, ...) {
    va_list args;
    va_start(args, format);
    Report(false, format, args);
    va_end(args);
}

// The next word of the line, or null at its end (an empty word or a comment).
const char *NextWord(ZoFPar *p) {
    // The result points into the parser's own word buffer, which the next read overwrites. A word
    // must therefore be copied or evaluated before anything else is read from the line.
    if (ZoFParGetWord(p) <= 0 || p->word[0] == ';')
        return nullptr;
    return p->word;
}

float NextFloat(ZoFPar *p) {
    return ZoFParEvalFloat(p);
}

// The copy's offset from the definition's base; 0 (the base) when the copy
// is refused or does not lie within reach of the base.
int16_t CopyString(const char *text) {
    // Names are kept as 16-bit offsets from def->strings, so that base must be set before the
    // first copy.
    CHARDEF *def = S().def;
    const char *copy = S().stringAlloc(text ? text : "");
    if (!copy) {
        DefError("String copy failed for \"%s\"", text ? text : "");
        return 0;
    }
    const intptr_t offset = copy - def->strings;
    // The terminator must be within reach too: at offset 32760 a string of 7 characters still
    // fits, as its terminator lies at 32767, while one of 8 is refused.
    if (offset < 0 || offset + ZoStrLen(copy) > 32767) {
        DefError("String pool overflow - \"%s\" lies beyond the definition's 32767 bytes", copy);
        return 0;
    }
    return static_cast<int16_t>(offset);
}

int16_t CopyStripped(const char *text) {
    char stripped[ZOFPAR_LINE_SIZE];
    ZoFileStripExtension(stripped, text ? text : "");
    return CopyString(stripped);
}

// The group's keyword table is also active between entries, so handlers that write to the entry
// ask here first and drop the line when none is open.
bool NeedEntry() {
    if (S().entry)
        return true;
    DefError("Missing \"AnimEntry\"");
    return false;
}

// A group's index is its distance from the definition's first group, which works because a
// definition's groups lie side by side in the pool.
int GroupIndex(const CHARANIMGROUP *g) {
    return static_cast<int>(g - S().def->groups);
}

// ---- Table 1 ----

void CmdPath(ZoFPar *p) {
    const char *w = NextWord(p);
    S().def->path = CopyString(w ? w : "");
}

void CmdObject(ZoFPar *p) {
    const char *w = NextWord(p);
    S().def->objectName = CopyStripped(w ? w : "");
}

void CmdFriction(ZoFPar *p) {
    S().def->friction = NextFloat(p);
}

extern const ZoFParCommand kAnimTable[];

void CmdAnimGroup(ZoFPar *p) {
    CharBaseState &s = S();
    if (s.group) {
        ZoError("Missing ENDANIMGROUP at line %d", p->lineNumber);
        return;
    }
    // Pushed before the capacity check so that a refused group still has its lines read by this
    // table and its ENDANIMGROUP still has a table to pop. With group left null, CmdAnimEntry
    // drops the entries quietly.
    ZoFParPushCommands(p, kAnimTable);
    if (s.groups.Full()) {
        DefError("Too many CHARANIMGROUPS defined");
        return;
    }
    CHARDEF *def = s.def;
    CHARANIMGROUP *g = &def->groups[def->groupCount];
    const char *w = NextWord(p);
    g->name = CopyString(w ? w : "");
    g->entryCount = 0;
    // Entries are appended to the definition as a whole, so the group needs just its first index
    // and a count. After groups of 4 and 2 entries, the third group starts at 6.
    g->firstEntry = def->entryCount;
    def->groupCount++;
    s.groups.count++;
    s.group = g;
}

// TERRINFO a b c [d e] into the three fields.
void ReadTerrInfo(ZoFPar *p, float *a, float *b, float *offset) {
    *a = NextFloat(p);
    *b = NextFloat(p);
    // The third number has two meanings. In "0.3 1 0.5" it is the middle offset and the outer two
    // keep their values; in "0.3 1 0.1 0.5 0.2" it is the first of three offsets.
    const float c = NextFloat(p);
    const char *d = NextWord(p);
    if (!d) {
        offset[1] = c;
        return;
    }
    offset[0] = c;
    offset[1] = ZoRdpfEval(d);
    offset[2] = NextFloat(p);
}

void CmdTerrInfoChar(ZoFPar *p) {
    CHARDEF *def = S().def;
    ReadTerrInfo(p, &def->terrA, &def->terrB, def->terrOffset);
}

template <class T>
void DefineName(ZoFPar *p, CharPool<T> *pool, T *records, int16_t *count, const char *full) {
    // The pool's count guards the capacity, while the definition's count picks the slot. Both name
    // the same record, because the definition's array starts at the pool's first free record and
    // both counts rise together.
    if (pool->Full()) {
        DefError("%s", full);
        return;
    }
    T *r = &records[*count];
    const char *w = NextWord(p);
    r->name = CopyString(w ? w : "");
    r->value = static_cast<uint16_t>(ZoFParEvalInt(p));
    (*count)++;
    pool->count++;
}

void CmdDefinePoi(ZoFPar *p) {
    DefineName(p, &S().poiDefs, S().def->poiDefs, &S().def->poiDefCount, "Too many POI defs");
}

void CmdDefineJoint(ZoFPar *p) {
    DefineName(p, &S().jointDefs, S().def->jointDefs, &S().def->jointDefCount,
               "Too many joint defs");
}

// The POI name of an activation line into its record; false when refused.
bool ReadPoiName(ZoFPar *p, ACTIVEPOI *r) {
    const char *w = NextWord(p);
    // The record stores the index of the POI definition, not its value, in a signed byte. An index
    // above 127 is therefore refused like an unknown name.
    const int poi = charbaseFindPoiDef(S().def, w ? w : "");
    if (poi < 0 || poi > 127) {
        DefError("Unkown POI");
        return false;
    }
    r->poi = static_cast<int8_t>(poi);
    return true;
}

// The optional handler word of a POI activation; the handler parses its own words.
void ReadPoiHandler(ZoFPar *p, ACTIVEPOI *r) {
    const char *w = NextWord(p);
    if (!w)
        return;
    // The lookup falls back to "default", so a negative result means that neither name is
    // registered. The activation is then kept without a handler, after a warning.
    const int h = CharBaseFindPoiHandler(w);
    if (h < 0) {
        DefWarning("Unknown POI data handler %s", w);
        return;
    }
    // The index is written before parse runs, and parse receives the stored record itself, so what
    // it fills in stays there.
    r->handler = static_cast<int16_t>(h);
    if (S().poiHandlers[h].parse)
        S().poiHandlers[h].parse(p, r);
}

void CmdActivateGlobalPoi(ZoFPar *p) {
    CharBaseState &s = S();
    CHARDEF *def = s.def;
    if (s.pois.Full()) {
        DefError("Too many ACTIVEPOI's");
        return;
    }
    // Global activations occupy the front of activePois and each entry's run begins behind them.
    // With 2 globals the first entry's firstPoi is 2; a global added later would land among the
    // entries' records.
    if (def->groupCount) {
        DefError("ActivateGlobalPOI must appear before all anim groups");
        return;
    }
    ACTIVEPOI r{};
    if (!ReadPoiName(p, &r))
        return;
    r.start = 0.0f;
    r.end = 1.0f;
    // Group and entry of -1 mark an activation that belongs to no entry. Its times are the whole
    // range from 0 to 1.
    r.group = -1;
    r.entryIndex = -1;
    r.handler = -1;
    ACTIVEPOI *slot = &def->activePois[def->globalPoiCount];
    *slot = r;
    ReadPoiHandler(p, slot);
    // The counts have not moved yet, so a refused line leaves its slot to be overwritten by the
    // next activation.
    if (slot->handler < 0) {
        DefError("ActivateGlobalPOI without handler - kinda pointless");
        return;
    }
    def->globalPoiCount++;
    def->activePoiCount++;
    s.pois.count++;
}

void CmdTbrScaleChar(ZoFPar *p) {
    float *t = S().def->tbrScale;
    t[0] = NextFloat(p);
    t[1] = NextFloat(p);
    t[2] = NextFloat(p);
}

void CmdBeginAppData(ZoFPar *p) {
    S().appDataParse(p, S().def);
}

void ResolveNextAnims(CHARDEF *def);

void CmdEndCharacter(ZoFPar *p) {
    CharBaseState &s = S();
    CHARDEF *def = s.def;
    ZoFParPopCommands(p);
    // Rules are resolved only here, when all groups are known, so a rule may name a group that is
    // defined further down.
    ResolveNextAnims(def);
    // The marker is the last string copied. Its offset from the base gives the extent of the
    // strings before it, provided that the allocator hands them out in rising order.
    def->stringBytes = CopyString("!");
    // Without a cursor the records remain in the pools. After a successful relocation the pool
    // counts return to 0, and the next definition reuses the records from the start.
    if (s.relocCursor && charbaseRelocateCharDef(def, s.relocCursor, s.relocEnd))
        CharBaseClearPoolCounts();
    CharBaseCloseReader();
}

void CmdBlend(ZoFPar *p) {
    // Inside an entry the value is that entry's own. Outside it becomes the default that later
    // entries copy when they open, so entries already read do not change; the default lasts until
    // the next character begins.
    const float v = NextFloat(p);
    if (S().entry)
        S().entry->blend = v;
    else
        S().defaultBlend = v;
}

void CmdRate(ZoFPar *p) {
    const float v = NextFloat(p);
    CHARANIMENTRY *e = S().entry;
    if (!e) {
        S().defaultRate = v;
        return;
    }
    // An entry stores its speed as a magnitude and its direction as a flag: -30 gives rate 30 with
    // CHARANIM_BACKWARDS. A later positive rate for the same entry clears the flag again.
    e->rate = v < 0 ? -v : v;
    if (v < 0)
        e->flags |= CHARANIM_BACKWARDS;
    else
        e->flags &= ~CHARANIM_BACKWARDS;
}

// The keywords valid between CHARACTER and ENDCHARACTER, outside any group. The null pair ends the
// table, and RATE and FRAMERATE share one handler.
const ZoFParCommand kCharTable[] = {
    {"PATH", CmdPath},
    {"OBJECT", CmdObject},
    {"FRICTION", CmdFriction},
    {"ANIMGROUP", CmdAnimGroup},
    {"TERRINFO", CmdTerrInfoChar},
    {"DEFINEPOI", CmdDefinePoi},
    {"ACTIVATEGLOBALPOI", CmdActivateGlobalPoi},
    {"DEFINEJOINT", CmdDefineJoint},
    {"TBRSCALE", CmdTbrScaleChar},
    {"BEGINAPPDATA", CmdBeginAppData},
    {"ENDCHARACTER", CmdEndCharacter},
    {"BLEND", CmdBlend},
    {"RATE", CmdRate},
    {"FRAMERATE", CmdRate},
    {nullptr, nullptr},
};

// ---- Table 2 ----

// The index of the named file among the definition's files, added with kind when new.
int16_t FindOrAddAnimFile(const char *word, uint8_t kind) {
    CharBaseState &s = S();
    CHARDEF *def = s.def;
    char name[ZOFPAR_LINE_SIZE];
    ZoFileStripExtension(name, word);
    // Entries that name the same file share one record, compared without extension or case. A file
    // already listed keeps the kind it was first added with.
    for (int i = 0; i < def->animFileCount; i++)
        if (ZoStrICmp(CharString(def, def->animFiles[i].name), name) == 0)
            return static_cast<int16_t>(i);
    if (s.animFiles.Full()) {
        ZoError("Too many charanims - increase MAXCHARANIMS in charbaseInit call - current value "
                "= %d",
                s.animFiles.capacity);
        // The entry then holds file index -1, which CharEntryAnim and charbaseResolveEntryTimes
        // treat as having no animation.
        return -1;
    }
    CHARANIMFILE *f = &def->animFiles[def->animFileCount];
    *f = CHARANIMFILE{};
    f->name = CopyString(name);
    f->kind = kind;
    f->data = nullptr;
    s.animFiles.count++;
    return def->animFileCount++;
}

void CmdAnimEntry(ZoFPar *p) {
    CharBaseState &s = S();
    CHARDEF *def = s.def;
    if (s.entries.Full()) {
        DefError("Too many CHARANIMENTRY's");
        return;
    }
    if (s.entry) {
        ZoError("Missing ENDANIMENTRY at line %d", p->lineNumber);
        return;
    }
    if (!s.group)
        return; // the group itself was refused
    // An entry's place in its group is kept in a signed byte by the POI activations, hence at most
    // 127 entries, with indices 0 to 126.
    if (s.group->entryCount >= 127) {
        DefError("Too many CHARANIMENTRY's");
        return;
    }
    CHARANIMENTRY *e = &def->entries[s.group->firstEntry + s.group->entryCount];
    s.group->entryCount++;
    def->entryCount++;
    s.entries.count++;
    *e = CHARANIMENTRY{};
    const char *w = NextWord(p);
    e->name = CopyString(w ? w : "");
    e->animFile2 = -1;
    // Each kind of record is appended to one array for the whole definition, so an entry owns a
    // run given by a first index and a count. If 5 sems exist now, firstSem is 5, and three more
    // lines make the run 5 to 7. This holds because just one entry is open at a time.
    e->firstNext = def->nextAnimCount;
    e->firstSem = def->activeSemCount;
    e->firstPoi = def->activePoiCount;
    e->firstSfx = def->sfxCount;
    e->firstLayer = e->firstLayerOn = e->firstLayerOff = def->layerCount;
    e->firstAnimFlag = def->animFlagSetCount;
    // Terrain values are copied at this moment, so a TERRINFO of the character has to stand before
    // the entries it is meant for.
    for (int i = 0; i < 3; i++)
        e->terrOffset[i] = def->terrOffset[i];
    e->rate = s.defaultRate;
    e->rateScale = 1.0f;
    e->rateMin = -FLT_MAX;
    e->rateMax = FLT_MAX;
    e->blend = s.defaultBlend;
    e->velTo = 1.0f;
    e->lockBefore = -1.0f;
    e->terrA = def->terrA;
    e->terrB = def->terrB;
    // Until frames are resolved the exit lies at the end of the animation, as fraction 1. A
    // loopFrame or exitFrame of -1 means that none was given.
    e->exitTime = 1.0f;
    e->loopFrameF = -1.0f;
    e->rateControl = -1;
    e->exitFrame = -1;
    e->loopFrame = -1;
    e->flags = CHARANIM_CYCLE;
    s.entry = e;
    w = NextWord(p);
    // The first word after the entry's name is its main file; an optional second word names the
    // file of kind 1.
    e->animFile = FindOrAddAnimFile(w ? w : "", 0);
    w = NextWord(p);
    if (w)
        e->animFile2 = FindOrAddAnimFile(w, 1);
}

void CmdEndAnimEntry(ZoFPar *p) {
    if (!S().entry) {
        ZoError("ENDANIMENTRY at line %d", p->lineNumber);
        return;
    }
    S().entry = nullptr;
}

void CmdSpeedRate(ZoFPar *p) {
    if (NeedEntry())
        S().entry->distance = NextFloat(p);
}

void CmdSpeedRateCycle(ZoFPar *p) {
    if (!NeedEntry())
        return;
    S().entry->distance = NextFloat(p);
    // The distance is stored as for SPEEDRATE; the flag alone tells the two apart.
    S().entry->flags |= CHARANIM_DIST_CYCLE;
}

uint16_t AxisBits(const char *word) {
    uint16_t bits = 0;
    // Looks for the letters anywhere in the word, so one word can name several axes: "xz" gives 1
    // | 4 = 5.
    if (ZoStrIStr(word, "x"))
        bits |= 1;
    if (ZoStrIStr(word, "y"))
        bits |= 2;
    if (ZoStrIStr(word, "z"))
        bits |= 4;
    return bits;
}

void CmdRateControl(ZoFPar *p) {
    if (!NeedEntry())
        return;
    CHARANIMENTRY *e = S().entry;
    // "3 1.5 xz MIN 0.5" selects control 3 with scale 1.5 on x and z and a lower limit of 0.5. The
    // upper limit stays at FLT_MAX. An ID outside 0 to 7 drops the line; the unsigned comparison
    // catches negative ones as well.
    const int id = ZoFParEvalInt(p);
    if (static_cast<unsigned>(id) >= 8) {
        DefError("Ratecontrol ID out of range (0 - %d)", 8);
        return;
    }
    e->rateControl = static_cast<int16_t>(id);
    e->rateScale = NextFloat(p);
    e->flags &= ~CHARANIM_RATE_ANIM;
    uint16_t axes = 0;
    while (const char *w = NextWord(p)) {
        if (ZoStrICmp(w, "MIN") == 0 || ZoStrICmp(w, "MAX") == 0) {
            // Decided before the value is read, because NextWord replaces the text that w points
            // to.
            const bool min = ZoStrICmp(w, "MIN") == 0;
            const char *v = NextWord(p);
            const float value = v ? ZoRdpfEval(v) : 0.0f;
            (min ? e->rateMin : e->rateMax) = value;
            // The word after MIN or MAX is searched for axis letters too, besides being evaluated
            // as a number.
            if (v)
                axes |= AxisBits(v);
        } else if (ZoStrICmp(w, "ANIM") == 0) {
            e->flags |= CHARANIM_RATE_ANIM;
        } else {
            axes |= AxisBits(w);
        }
    }
    e->flags |= axes;
    // A line that names no axis selects all three and the animation. ANIM on its own counts as
    // naming no axis, so it selects everything as well.
    if (!axes)
        e->flags |= CHARANIM_RATE_X | CHARANIM_RATE_Y | CHARANIM_RATE_Z | CHARANIM_RATE_ANIM;
}

void CmdTrackRoot(ZoFPar *) {
    if (NeedEntry())
        S().entry->flags |= CHARANIM_TRACKROOT;
}

void ReadVec3(ZoFPar *p, float *v) {
    v[0] = NextFloat(p);
    v[1] = NextFloat(p);
    v[2] = NextFloat(p);
}

void CmdBlendVel(ZoFPar *p) {
    if (!NeedEntry())
        return;
    ReadVec3(p, S().entry->blendVel);
    // Reads one word beyond the three components and drops it.
    NextWord(p);
}

float VelComponent(ZoFPar *p) {
    const char *w = NextWord(p);
    if (!w)
        return 0.0f;
    // FLT_MAX stands for "current" in the stored velocity, so it must not be taken for a speed. A
    // component missing from the line is 0.
    return ZoStrICmp(w, "current") == 0 ? FLT_MAX : ZoRdpfEval(w);
}

void CmdVel(ZoFPar *p) {
    if (!NeedEntry())
        return;
    CHARANIMENTRY *e = S().entry;
    for (float &c : e->vel)
        c = VelComponent(p);
    while (const char *w = NextWord(p)) {
        if (ZoStrICmp(w, "SIN") == 0) {
            const char *axes = NextWord(p);
            if (!axes)
                break;
            // SIN has two forms. "SIN y 2 0.5" sets axis bit 2, frequency 2 and offset 0.5. "SIN 2
            // 0.5", on an entry with no sine axes yet, finds no axis letter, so the word itself is
            // the frequency and all three axes (7) are used.
            e->sinAxes = static_cast<uint8_t>(e->sinAxes | AxisBits(axes));
            float freq;
            if (!e->sinAxes) {
                e->sinAxes = 7;
                freq = ZoRdpfEval(axes);
            } else {
                freq = NextFloat(p);
            }
            e->sinFreq = freq;
            e->sinOffset = NextFloat(p);
        } else if (ZoStrICmp(w, "FROM") == 0) {
            e->velFrom = NextFloat(p);
        } else if (ZoStrICmp(w, "TO") == 0) {
            e->velTo = NextFloat(p);
        }
    }
}

void CmdTerrInfoEntry(ZoFPar *p) {
    if (!NeedEntry())
        return;
    CHARANIMENTRY *e = S().entry;
    ReadTerrInfo(p, &e->terrA, &e->terrB, e->terrOffset);
}

void CmdHold(ZoFPar *) {
    if (!NeedEntry())
        return;
    // Holding and cycling exclude each other here: every entry starts with CHARANIM_CYCLE set, so
    // it has to be cleared together with setting the hold.
    S().entry->flags = static_cast<uint16_t>((S().entry->flags & ~CHARANIM_CYCLE) | CHARANIM_HOLD);
}

void CmdLoop(ZoFPar *) {
    if (NeedEntry())
        S().entry->flags |= CHARANIM_CYCLE;
}

void CmdBlendPriority(ZoFPar *p) {
    if (NeedEntry())
        S().entry->blendPriority = static_cast<int8_t>(ZoFParEvalInt(p));
}

void CmdLockBefore(ZoFPar *p) {
    if (NeedEntry())
        S().entry->lockBefore = NextFloat(p);
}

void CmdAnimAttr(ZoFPar *p) {
    if (!NeedEntry())
        return;
    // Each word sets the bit of its slot in the attribute table, so slot 3 adds 8 to the mask.
    // Empty slots are skipped and words that match no slot are ignored without a message.
    while (const char *w = NextWord(p))
        for (int i = 0; i < CHAR_MAX_ANIMATTRS; i++)
            if (S().animAttrs[i] && ZoStrICmp(S().animAttrs[i], w) == 0) {
                S().entry->attrMask = static_cast<uint16_t>(S().entry->attrMask | (1u << i));
                break;
            }
}

void CmdTbrScaleEntry(ZoFPar *p) {
    if (NeedEntry())
        ReadVec3(p, S().entry->tbrScale);
}

// The frame truncated to an integer; -1 (none), with a warning, when it does not fit.
int16_t FrameNumber(ZoFPar *p) {
    const float v = NextFloat(p);
    // Written as a negated range so that a NaN is refused as well. The limits allow for truncation
    // toward zero: 12.7 gives 12 and -32768.5 still gives -32768.
    if (!(v > -32769.0f && v < 32768.0f)) {
        DefWarning("Frame number out of range");
        return -1;
    }
    return static_cast<int16_t>(v);
}

void CmdExitFrame(ZoFPar *p) {
    if (NeedEntry())
        S().entry->exitFrame = FrameNumber(p);
}

void CmdLoopFrame(ZoFPar *p) {
    if (NeedEntry())
        S().entry->loopFrame = FrameNumber(p);
}

void CmdAnimGroupInGroup(ZoFPar *p) {
    // The open group stays open and no table is pushed. The entries that follow are added to it,
    // and the next ENDANIMGROUP closes it.
    ZoError("Missing ENDANIMGROUP at line %d", p->lineNumber);
}

void CmdEndAnimGroup(ZoFPar *p) {
    ZoFParPopCommands(p);
    S().group = nullptr;
    // Closes an entry left open too, so it cannot reach into the next group.
    S().entry = nullptr;
}

// ---- Timed activations ----

void CmdActivatePoiWith(ZoFPar *p, bool once) {
    CharBaseState &s = S();
    if (!NeedEntry())
        return;
    CHARDEF *def = s.def;
    CHARANIMENTRY *e = s.entry;
    if (s.pois.Full() || e->poiCount >= 127) {
        DefError("Too many ACTIVEPOI's");
        return;
    }
    // The record is built aside and stored once its name is known, so an unknown POI leaves array
    // and counts unchanged.
    ACTIVEPOI r{};
    if (!ReadPoiName(p, &r))
        return;
    r.start = NextFloat(p);
    r.end = once ? 1.0f : NextFloat(p);
    r.poiFlags = once ? CHARACT_ONCE : 0;
    r.handler = -1;
    r.group = static_cast<int8_t>(GroupIndex(s.group));
    r.entryIndex = static_cast<int8_t>(e - def->entries - s.group->firstEntry);
    // A time above 1 can only be a frame, and one such time makes both count as frames: "0 12"
    // runs from frame 0 to frame 12, "0 1" over the whole animation. The fixed end of a once
    // activation is already a fraction and is not tested.
    if (r.start > 1.0f || (!once && r.end > 1.0f))
        r.poiFlags |= CHARACT_FRAMES;
    // The end of the definition's array is also the end of this entry's run, since only the open
    // entry adds activations.
    ACTIVEPOI *slot = &def->activePois[def->activePoiCount];
    *slot = r;
    ReadPoiHandler(p, slot);
    e->poiCount++;
    def->activePoiCount++;
    s.pois.count++;
}

void CmdActivatePoi(ZoFPar *p) {
    CmdActivatePoiWith(p, false);
}

void CmdActivatePoiOnce(ZoFPar *p) {
    CmdActivatePoiWith(p, true);
}

// Word order of the three forms: Sem is name, time; Function is start, end, name; FunctionOnce is
// time, name.
enum class SemForm { Sem, Function, FunctionOnce };

void CmdActivateSemWith(ZoFPar *p, SemForm form) {
    CharBaseState &s = S();
    if (!NeedEntry())
        return;
    CHARDEF *def = s.def;
    CHARANIMENTRY *e = s.entry;
    if (s.sems.Full() || e->semCount >= 127) {
        DefError("Too many ACTIVEPOI's");
        return;
    }
    ACTIVESEM r{};
    char name[ZOFPAR_LINE_SIZE] = "";
    auto readName = [&] {
        const char *w = NextWord(p);
        // Copied out because the numbers read after it in the Sem form would overwrite the
        // parser's word.
        ZoStrNCpy(name, w ? w : "", sizeof name);
    };
    if (form == SemForm::Sem) {
        readName();
        r.start = NextFloat(p);
        r.end = 1.0f;
        r.semFlags = CHARACT_ONCE;
    } else if (form == SemForm::Function) {
        r.start = NextFloat(p);
        r.end = NextFloat(p);
        readName();
    } else {
        r.start = NextFloat(p);
        r.end = 1.0f;
        r.semFlags = CHARACT_ONCE;
        readName();
    }
    r.group = static_cast<uint8_t>(GroupIndex(s.group));
    r.entryIndex = static_cast<uint8_t>(e - def->entries - s.group->firstEntry);
    if (r.start > 1.0f || (form == SemForm::Function && r.end > 1.0f))
        r.semFlags |= CHARACT_FRAMES;
    const int h = CharBaseFindSemHandler(name);
    // Unlike a POI activation, a sem cannot do without a handler, so the line is dropped before
    // anything is stored.
    if (h < 0) {
        DefError("%s", form == SemForm::Sem ? "Unknown sem" : "Unknown Function");
        return;
    }
    r.handler = static_cast<int8_t>(h);
    ACTIVESEM *slot = &def->activeSems[e->firstSem + e->semCount];
    *slot = r;
    // parse is called only when the line has another word. That word has already been taken, so
    // parse finds it in the parser's word and not by reading on.
    if (NextWord(p) && s.semHandlers[h].parse)
        s.semHandlers[h].parse(p, slot);
    e->semCount++;
    def->activeSemCount++;
    s.sems.count++;
}

void CmdActivateSem(ZoFPar *p) {
    CmdActivateSemWith(p, SemForm::Sem);
}

void CmdActivateFunction(ZoFPar *p) {
    CmdActivateSemWith(p, SemForm::Function);
}

void CmdActivateFunctionOnce(ZoFPar *p) {
    CmdActivateSemWith(p, SemForm::FunctionOnce);
}

void CmdSetAnimFlag(ZoFPar *p) {
    CharBaseState &s = S();
    if (!NeedEntry())
        return;
    CHARDEF *def = s.def;
    CHARANIMENTRY *e = s.entry;
    if (s.animFlags.Full() || e->animFlagCount >= 127) {
        DefError("ANIMFLAG: too many animflags at line %d, increase the CB_CHARMAXANIMFLAGS entry "
                 "in charbaseInit",
                 p->lineNumber);
        return;
    }
    ACTIVEANIMFLAG r{};
    r.start = NextFloat(p);
    r.end = NextFloat(p);
    // Marks times given in frames. charbaseResolveEntryTimes converts only POI and sem
    // activations, so these times stay in the unit they were written in.
    if (r.start > 1.0f || r.end > 1.0f)
        r.flagFlags = 1;
    while (const char *w = NextWord(p)) {
        // Flags 0 and 2 give the mask 1 | 4 = 5. A name that is not registered adds nothing and is
        // not reported.
        const int i = charbaseFindAnimFlag(w);
        if (i >= 0)
            r.mask |= 1u << i;
    }
    def->animFlagSets[e->firstAnimFlag + e->animFlagCount] = r;
    e->animFlagCount++;
    def->animFlagSetCount++;
    s.animFlags.count++;
}

void CmdPlaySfx(ZoFPar *p) {
    CharBaseState &s = S();
    if (!NeedEntry())
        return;
    CHARDEF *def = s.def;
    CHARANIMENTRY *e = s.entry;
    if (s.sfxs.Full() || e->sfxCount >= 127) {
        DefWarning("Too many PLAYSFX's");
        return;
    }
    const char *w = NextWord(p);
    const int sound = s.sfxLookup(w ? w : "");
    // A sound the lookup does not know drops the line before a record is used.
    if (sound == -1)
        return;
    CHARANIMSFX *r = &def->sfxs[e->firstSfx + e->sfxCount];
    r->sound = static_cast<uint32_t>(sound);
    r->time = NextFloat(p);
    e->sfxCount++;
    def->sfxCount++;
    s.sfxs.count++;
}

enum class LayerList { Layers, On, Off };

void CmdLayersWith(ZoFPar *p, LayerList list) {
    static const char *const kFull[] = {"Too many ACTIVELAYERS", "Too many ACTIVELAYERSMASKON",
                                        "Too many ACTIVELAYERSMASKOFF"};
    CharBaseState &s = S();
    if (!NeedEntry())
        return;
    CHARDEF *def = s.def;
    CHARANIMENTRY *e = s.entry;
    // The three lists differ only in which first index and count of the entry they use; their
    // records share one array and one pool.
    int16_t *first = list == LayerList::Layers ? &e->firstLayer
                     : list == LayerList::On   ? &e->firstLayerOn
                                               : &e->firstLayerOff;
    int8_t *count = list == LayerList::Layers ? &e->layerCount
                    : list == LayerList::On   ? &e->layerOnCount
                                              : &e->layerOffCount;
    if (s.layers.Full() || *count >= 127) {
        DefError("%s", kFull[static_cast<int>(list)]);
        return;
    }
    // A list's lines appended behind another list's would overwrite its records.
    if (*count && *first + *count != def->layerCount) {
        // Adding 9 skips "Too many " and leaves just the keyword.
        DefError("%s lines of one entry must follow one another",
                 kFull[static_cast<int>(list)] + 9);
        return;
    }
    ACTIVELAYER r{};
    r.start = NextFloat(p);
    r.end = NextFloat(p);
    // Layer numbers go into the set mask until a word switches it. After the two times, "3 set 5
    // clear 2" gives setMask 8 + 32 = 40 and clearMask 4.
    uint16_t *mask = &r.setMask;
    while (const char *w = NextWord(p)) {
        if (ZoStrIStr(w, "set")) {
            mask = &r.setMask;
        } else if (ZoStrIStr(w, "clear")) {
            mask = &r.clearMask;
        } else {
            const int layer = ZoAToI(w);
            if (layer < 0 || layer > 15) {
                ZoError("Valid layer indices must lie between 0 and 15");
                // One bad number drops the whole line, as the record has not been stored yet.
                return;
            }
            *mask = static_cast<uint16_t>(*mask | (1u << layer));
        }
    }
    // The first index is fixed at a list's first line and not when the entry opens, because
    // another list of the entry may have added records since.
    if (!*count)
        *first = def->layerCount;
    def->layers[*first + *count] = r;
    (*count)++;
    def->layerCount++;
    s.layers.count++;
}

void CmdActiveLayers(ZoFPar *p) {
    CmdLayersWith(p, LayerList::Layers);
}

void CmdActiveLayersOn(ZoFPar *p) {
    CmdLayersWith(p, LayerList::On);
}

void CmdActiveLayersOff(ZoFPar *p) {
    CmdLayersWith(p, LayerList::Off);
}

// ---- Next-animation rules ----

bool NeedNext() {
    // next is set only while CmdNextAnimWith reads its line, which is when the condition handlers
    // below run.
    if (S().next)
        return true;
    DefError("Missing \"NextAnim\"");
    return false;
}

void CondBetween(ZoFPar *p) {
    if (!NeedNext())
        return;
    S().next->windowStart = NextFloat(p);
    S().next->windowEnd = NextFloat(p);
}

void CondFrom(ZoFPar *p) {
    if (NeedNext())
        S().next->from = NextFloat(p);
}

void CondBetweenFrame(ZoFPar *p) {
    if (!NeedNext())
        return;
    // Reads the same two numbers as BETWEEN; the flag alone says that they are frames.
    CondBetween(p);
    S().next->flags |= CHARNEXT_FRAMES;
}

void CondFromFrame(ZoFPar *) {
    ZoError("FROMFRAME unsupported at present");
}

// One handler for all conditions that only set a flag. The table instantiates it for each flag, so
// FREEZE and FREEZECURRENT, or HOLD and CYCLEOFF, are the same function.
template <uint16_t Flag> void CondFlag(ZoFPar *) {
    if (NeedNext())
        S().next->flags |= Flag;
}

void CondBlend(ZoFPar *p) {
    if (NeedNext())
        S().next->blend = NextFloat(p);
}

void CondBlendVel(ZoFPar *p) {
    if (!NeedNext())
        return;
    ReadVec3(p, S().next->blendVel);
    // A vector of zeros is a valid value, so the flag records that one was given.
    S().next->flags |= CHARNEXT_BLENDVEL;
}

void CondGroup(ZoFPar *p) {
    if (!NeedNext())
        return;
    const char *w = NextWord(p);
    // Only the name is kept for now; ResolveNextAnims turns it into an index at ENDCHARACTER.
    S().next->groupName = CopyString(w ? w : "");
}

void CondGroupEntry(ZoFPar *p) {
    if (!NeedNext())
        return;
    const char *w = NextWord(p);
    S().next->entryName = CopyString(w ? w : "");
}

void CondLockBefore(ZoFPar *p) {
    if (NeedNext())
        S().next->lockBefore = NextFloat(p);
}

void CondAfter(ZoFPar *p) {
    // Kept in one byte, so values above 255 lose their upper bits.
    if (NeedNext())
        S().next->after = static_cast<uint8_t>(ZoFParEvalInt(p));
}

// The words allowed behind NEXTANIM on the same line. The table is pushed for the length of that
// line only.
const ZoFParCommand kConditionTable[] = {
    {"BETWEEN", CondBetween},
    {"FROM", CondFrom},
    {"BETWEENFRAME", CondBetweenFrame},
    {"FROMFRAME", CondFromFrame},
    {"MATCHCYCLE", CondFlag<CHARNEXT_MATCHCYCLE>},
    {"BLEND", CondBlend},
    {"BLENDVEL", CondBlendVel},
    {"GROUP", CondGroup},
    {"GROUPENTRY", CondGroupEntry},
    {"FREEZE", CondFlag<CHARNEXT_FREEZE>},
    {"FREEZECURRENT", CondFlag<CHARNEXT_FREEZE>},
    {"LOCKBEFORE", CondLockBefore},
    {"AFTER", CondAfter},
    {"ALWAYS", CondFlag<CHARNEXT_ALWAYS>},
    {"HOLD", CondFlag<CHARNEXT_HOLD>},
    {"CYCLEOFF", CondFlag<CHARNEXT_HOLD>},
    {nullptr, nullptr},
};

void CmdNextAnimWith(ZoFPar *p, bool automatic) {
    CharBaseState &s = S();
    if (s.nexts.Full()) {
        DefError("Too many CHARANIMNEXTS");
        return;
    }
    if (!NeedEntry())
        return;
    // Only one rule can be open at a time, because the condition handlers find it through this
    // pointer.
    if (s.next) {
        DefError("Extra \"NextAnim\"");
        return;
    }
    CHARDEF *def = s.def;
    CHARANIMENTRY *e = s.entry;
    if (e->nextCount >= 127) {
        DefError("Too many CHARANIMNEXTS");
        return;
    }
    CHARANIMNEXT *r = &def->nextAnims[e->firstNext + e->nextCount];
    e->nextCount++;
    def->nextAnimCount++;
    s.nexts.count++;
    *r = CHARANIMNEXT{};
    const char *w = NextWord(p);
    r->target = CopyString(w ? w : "");
    // Offset 0 is a possible result of CopyString, so -1 is what tells ResolveNextAnims that no
    // GROUP or GROUPENTRY was given.
    r->entryName = r->groupName = -1;
    r->targetGroup = r->group = r->entry = -1;
    r->windowEnd = 1.0f;
    r->blend = -1.0f;
    r->lockBefore = -1.0f;
    r->flags = automatic ? CHARNEXT_AUTO : 0;
    s.next = r;
    ZoFParPushCommands(p, kConditionTable);
    // NextWord leaves each keyword in the parser, and the interpreter looks it up in the table
    // just pushed. Its handler then reads its own values, so the loop goes on at the next keyword.
    while (NextWord(p))
        ZoFParInterpretWord(p);
    ZoFParPopCommands(p);
    s.next = nullptr;
}

void CmdNextAnim(ZoFPar *p) {
    CmdNextAnimWith(p, false);
}

void CmdNextAnimAuto(ZoFPar *p) {
    CmdNextAnimWith(p, true);
}

// Turns the names stored by the rules into indices. Names that are not found cause a warning and
// leave -1 behind, so one bad rule does not stop the others.
void ResolveNextAnims(CHARDEF *def) {
    for (int g = 0; g < def->groupCount; g++) {
        const CHARANIMGROUP &G = def->groups[g];
        for (int ei = 0; ei < G.entryCount; ei++) {
            const CHARANIMENTRY &E = def->entries[G.firstEntry + ei];
            for (int ri = 0; ri < E.nextCount; ri++) {
                CHARANIMNEXT &R = def->nextAnims[E.firstNext + ri];
                const char *target = CharString(def, R.target);
                const int tg = charbaseFindAnimGroup(def, target);
                // With an unknown target the GROUP and GROUPENTRY names of the rule are not looked
                // up either.
                if (tg < 0) {
                    DefWarning("Unknown anim group \"%s\"", target);
                    continue;
                }
                R.targetGroup = static_cast<int16_t>(tg);
                if (R.groupName >= 0) {
                    const int ng = charbaseFindAnimGroup(def, CharString(def, R.groupName));
                    if (ng < 0) {
                        DefWarning("Unknown anim entry \"%s\" in group def \"%s\"",
                                   CharString(def, R.groupName), target);
                    } else {
                        R.group = static_cast<int16_t>(ng);
                        // An empty group's first index names no entry.
                        if (def->groups[ng].entryCount > 0)
                            R.entry = def->groups[ng].firstEntry;
                    }
                }
                if (R.entryName >= 0) {
                    // GROUPENTRY is searched in the rule's GROUP if that was found, else in the
                    // group that holds the rule. Inside this block S is that group and hides the
                    // accessor of the same name.
                    const CHARANIMGROUP &S = R.group >= 0 ? def->groups[R.group] : G;
                    const char *name = CharString(def, R.entryName);
                    int found = -1;
                    // The result is an index into all entries of the definition, not a place in
                    // the group: the third entry of a group that starts at 6 is 8. It replaces the
                    // first entry that GROUP put there.
                    for (int k = 0; k < S.entryCount && found < 0; k++)
                        if (ZoStrICmp(CharString(def, def->entries[S.firstEntry + k].name), name) ==
                            0)
                            found = S.firstEntry + k;
                    if (found < 0)
                        DefWarning("Unknown anim entry \"%s\" in group def \"%s\"", name,
                                   CharString(def, S.name));
                    else
                        R.entry = static_cast<int16_t>(found);
                }
            }
        }
    }
}

// The keywords valid inside a group, between its entries as well as within them. BLEND and RATE
// use the same handlers as the character's table, which look at the open entry to choose their
// target.
const ZoFParCommand kAnimTable[] = {
    {"ANIMENTRY", CmdAnimEntry},
    {"ENDANIMENTRY", CmdEndAnimEntry},
    {"RATE", CmdRate},
    {"FRAMERATE", CmdRate},
    {"SPEEDRATE", CmdSpeedRate},
    {"FRAMEDISTANCE", CmdSpeedRate},
    {"SPEEDRATECYCLE", CmdSpeedRateCycle},
    {"CYCLEDISTANCE", CmdSpeedRateCycle},
    {"RATECONTROL", CmdRateControl},
    {"BLEND", CmdBlend},
    {"TRACKROOT", CmdTrackRoot},
    {"NEXTANIM", CmdNextAnim},
    {"IFNEXTANIM", CmdNextAnim},
    {"NEXTANIMAUTO", CmdNextAnimAuto},
    {"BLENDVEL", CmdBlendVel},
    {"VEL", CmdVel},
    {"TERRINFO", CmdTerrInfoEntry},
    {"HOLD", CmdHold},
    {"CYCLEOFF", CmdHold},
    {"LOOP", CmdLoop},
    {"CYCLEON", CmdLoop},
    {"BLENDPRIORITY", CmdBlendPriority},
    {"LOCKBEFORE", CmdLockBefore},
    {"SETANIMFLAG", CmdSetAnimFlag},
    {"ACTIVATEPOI", CmdActivatePoi},
    {"ACTIVATEPOIONCE", CmdActivatePoiOnce},
    {"ACTIVATESEM", CmdActivateSem},
    {"ACTIVATEFUNCTION", CmdActivateFunction},
    {"ACTIVATEFUNCTIONONCE", CmdActivateFunctionOnce},
    {"PLAYSFX", CmdPlaySfx},
    {"ACTIVELAYERS", CmdActiveLayers},
    {"ACTIVELAYERSMASKOFF", CmdActiveLayersOff},
    {"ACTIVELAYERSMASKON", CmdActiveLayersOn},
    {"ANIMATTR", CmdAnimAttr},
    {"TBRSCALE", CmdTbrScaleEntry},
    {"EXITFRAME", CmdExitFrame},
    {"LOOPFRAME", CmdLoopFrame},
    {"ANIMGROUP", CmdAnimGroupInGroup},
    {"ENDANIMGROUP", CmdEndAnimGroup},
    {nullptr, nullptr},
};

// Times in frames of each activation into fractions; the mark goes, so a
// second call changes nothing.
template <class A> void ToFractions(A *acts, int count, uint8_t A::*flags, float inv) {
    for (int i = 0; i < count; i++) {
        A &a = acts[i];
        if (!(a.*flags & CHARACT_FRAMES))
            continue;
        // With an end time of 48, frame 12 becomes 12 / 48 = 0.25.
        a.start *= inv;
        // The end of a once activation was set to 1 as a fraction by its reader, so scaling it
        // would be wrong.
        if (!(a.*flags & CHARACT_ONCE))
            a.end *= inv;
        a.*flags = static_cast<uint8_t>(a.*flags & ~CHARACT_FRAMES);
    }
}

} // namespace

// Opens a definition and returns it while it is still nearly empty: the handlers fill it as the
// parser goes on, and CmdEndCharacter finishes it. Returns null when no definition is free.
CHARDEF *charbaseReadCharacter(ZoFPar *parser, const char *name, uint32_t *relocCursor,
                               uint32_t relocEnd) {
    CharBaseState &s = CharBase;
    CharBaseCloseReader();
    ZoFParPushCommands(parser, kCharTable);
    // Set before the first possible DefError, which takes the name and line number from it.
    s.parser = parser;
    CHARDEF *def = CharBaseTakeDef();
    if (!def) {
        DefError("Too many characters defined");
        ZoFParPopCommands(parser); // the block's lines fall to the section's table
        CharBaseCloseReader();
        return nullptr;
    }
    // The taken definition is already linked into the used list, so its flags and links are
    // carried over the clearing; otherwise the list would be cut here.
    const uint32_t flags = def->flags;
    CHARDEF *prev = def->prev, *next = def->next;
    std::memset(static_cast<void *>(def), 0, sizeof *def);
    def->flags = flags;
    def->prev = prev;
    def->next = next;
    s.def = def;
    // The first string becomes the base from which CopyString measures, so it has to come before
    // the name is copied.
    def->strings = s.stringAlloc("!");
    // Every array starts at its pool's first free record and grows in place. This works because
    // one definition is read at a time, so its records stay next to each other.
    def->groups = s.groups.FirstFree();
    def->entries = s.entries.FirstFree();
    def->animFiles = s.animFiles.FirstFree();
    def->poiDefs = s.poiDefs.FirstFree();
    def->jointDefs = s.jointDefs.FirstFree();
    def->activePois = s.pois.FirstFree();
    def->activeSems = s.sems.FirstFree();
    def->animFlagSets = s.animFlags.FirstFree();
    def->nextAnims = s.nexts.FirstFree();
    def->sfxs = s.sfxs.FirstFree();
    def->layers = s.layers.FirstFree();
    if (!def->strings) {
        DefError("String copy failed for \"!\"");
        // The base must not stay null, since CharString adds offsets to it without a check.
        def->strings = s.noStrings;
    }
    def->name = static_cast<uint16_t>(CopyString(name ? name : ""));
    def->friction = 0.9f;
    def->tbrScale[0] = def->tbrScale[1] = def->tbrScale[2] = 1.0f;
    def->appData = s.appDataCreate();
    def->terrA = 0.3f;
    def->terrB = 1.0f;
    // The defaults are set anew for each character, so a BLEND or RATE from an earlier one does
    // not carry over.
    s.defaultBlend = 0.1f;
    s.defaultRate = 24.0f;
    // Only remembered here; ENDCHARACTER uses both values once the size of the definition is
    // settled.
    s.relocCursor = relocCursor;
    s.relocEnd = relocEnd;
    return def;
}

// Called by charbaseLoadAssets at every use, because times in frames can be converted only when an
// animation's end time is known. Entries without data keep their frame times and marks, so a later
// call can still convert them.
void charbaseResolveEntryTimes(CHARDEF *def) {
    if (!def)
        return;
    for (int g = 0; g < def->groupCount; g++) {
        const CHARANIMGROUP &G = def->groups[g];
        for (int ei = 0; ei < G.entryCount; ei++) {
            CHARANIMENTRY &E = def->entries[G.firstEntry + ei];
            // A loop frame without an exit frame serves as the exit frame too.
            if (E.loopFrame != -1 && E.exitFrame == -1)
                E.exitFrame = E.loopFrame;
            E.exitTime = 1.0f;
            E.loopFrameF = static_cast<float>(E.loopFrame);
            const ZoAnimData *data = E.animFile >= 0 && E.animFile < def->animFileCount
                                         ? def->animFiles[E.animFile].data
                                         : nullptr;
            if (!data)
                continue;
            const float n = ZoAnimDataEndTime(data);
            // A length of zero would make the divisions below meaningless, so the entry keeps the
            // default exit time of 1.
            if (n <= 0.0f)
                continue;
            if (E.exitFrame != -1)
                E.exitTime = E.exitFrame / n;
            const float inv = 1.0f / n;
            // Only the entry's own run is converted. Global activations lie outside the runs and
            // need no conversion, as they are created with the fractions 0 and 1.
            ToFractions(def->activePois + E.firstPoi, E.poiCount, &ACTIVEPOI::poiFlags, inv);
            ToFractions(def->activeSems + E.firstSem, E.semCount, &ACTIVESEM::semFlags, inv);
        }
    }
}
