// Set-up of the character system and its registries. charbaseInit carves
// every fixed table from the caller's buffer in one fixed order, each at a
// multiple of 4; only the instance pool is bounded by the buffer's end.
// The registries fill after set-up and are never emptied; name lookups of
// handlers go from the last registered back to the first, so a later
// registration under a name hides an earlier one.
#include <cstdarg>
#include <cstring>

#include "gameapi/charsys/charbase_local.h"
#include "gameapi/charsys/charsys_tokens.h"
#include "gameapi/charsys/charfx.h"
#include "gameapi/charsys/cstbr.h"
#include "zoerror.h"
#include "zofiletype.h"
#include "zolistman.h"
#include "zomem.h"
#include "zostring.h"

// Shared by the whole character system. Its tables point into the buffer given to charbaseInit, so
// that buffer must outlive their use.
CharBaseState CharBase;

namespace {

// The copy includes the terminator; null comes back when the allocation fails.
char *DefaultStringAlloc(const char *string) {
    ZoDebugMsg("CHARSYS - Default String Allocator Used - you really should supply your own at "
               "charsysInit");
    const int size = ZoStrLen(string) + 1;
    char *copy = static_cast<char *>(ZoMemAllocFileLine(size, __FILE__, __LINE__));
    if (copy)
        std::memcpy(copy, string, size);
    return copy;
}

// Reports an error and yields null, so a caller needing memory must supply CB_ALLOC.
void *DefaultAlloc(int, int) {
    ZoError("CHARSYS - Default Allocator Used but not set");
    return nullptr;
}

// Harmless defaults, so a hook for which no token is given can still be called.
void *NoAppData() {
    return nullptr;
}
void NoAppCallback() {}
void NoAppDataParse(ZoFPar *, CHARDEF *) {}
void NoPlaySfx(uint32_t, const ZoVec *, float) {}
int NoSfxLookup(const char *) {
    return -1;
}

// mask is the alignment less one and must be a power of two less one: 13 with mask 3 gives 16, and
// 16 stays 16.
uint32_t AlignUp(uint32_t value, uint32_t mask) {
    return (value + mask) & ~mask;
}

// count records of T at the cursor rounded up to 4; the cursor moves past them.
template <class T> T *Carve(uint32_t *cursor, int count) {
    // Addresses are held in 32 bits. From 1002, three records of 12 bytes start at 1004 and leave
    // the cursor at 1040. A count of zero or less takes no room, but the cursor is still rounded
    // up. Nothing here compares it with the buffer's end.
    const uint32_t at = AlignUp(*cursor, 3);
    *cursor = at + uint32_t(count > 0 ? count : 0) * sizeof(T);
    return reinterpret_cast<T *>(at);
}

template <class T> void CarvePool(CharPool<T> *pool, uint32_t *cursor, int count) {
    // A negative capacity becomes 0. The records themselves are not cleared, so whoever takes one
    // must fill it.
    pool->capacity = count > 0 ? count : 0;
    pool->records = Carve<T>(cursor, pool->capacity);
    pool->count = 0;
}

// Cleared nodes chained through their first field; null when there are none.
template <class T> T *CarveFreeList(uint32_t *cursor, int count) {
    T *nodes = Carve<T>(cursor, count);
    if (count <= 0)
        return nullptr;
    // Clearing first also gives the last node its null next, which ends the chain.
    std::memset(static_cast<void *>(nodes), 0, sizeof(T) * count);
    for (int i = 0; i + 1 < count; i++)
        nodes[i].next = &nodes[i + 1];
    return nodes;
}

// Module i's size rounded up to the alignment of the module after it; the
// last one's to 16.
uint32_t ModuleSpan(int i) {
    const uint32_t mask = i + 1 < CharBase.moduleCount ? CharBase.modules[i + 1].alignMask : 15;
    return AlignUp(CharBase.modules[i].size, mask);
}

// Values in force for any token the caller leaves out. Pools and handler tables set to 0 here hold
// nothing unless a token gives them a size.
void SetDefaults() {
    CharBaseState &s = CharBase;
    s.maxChars = 16;
    s.animFiles.capacity = 64;
    s.nexts.capacity = 64;
    s.sems.capacity = 0;
    s.entries.capacity = 64;
    s.groups.capacity = 64;
    s.maxInstances = 16;
    s.poiDefs.capacity = 64;
    s.maxJointCallbacks = 64;
    s.pois.capacity = 64;
    s.jointDefs.capacity = 64;
    s.maxJointOverrides = 64;
    s.layers.capacity = 0;
    s.maxPoiHandlers = 0;
    s.maxSemHandlers = 0;
    s.sfxs.capacity = 0;
    s.animFlags.capacity = 64;
    s.stringAlloc = DefaultStringAlloc;
    s.alloc = DefaultAlloc;
    s.appDataCreate = NoAppData;
    s.appCallback = NoAppCallback;
    s.appDataParse = NoAppDataParse;
    s.playSfx = NoPlaySfx;
    s.sfxLookup = NoSfxLookup;
    s.pakEnabled = 1;
    s.pakRequired = 0;
    // charbaseInit calls this too, so modules added before it are forgotten; they have to come
    // through CB_MODULE.
    s.moduleCount = 0;
}

// The token value is the function's address itself, which relies on 32-bit pointers.
template <class F> F AsFunction(uint32_t word) {
    return reinterpret_cast<F>(static_cast<uintptr_t>(word));
}

// One {token, value} pair; 0 when the token is unknown.
void ReadToken(uint32_t token, uint32_t value) {
    CharBaseState &s = CharBase;
    const int n = static_cast<int>(value);
    switch (token) {
    case CB_MAXCHARS:
        s.maxChars = n;
        break;
    case MAXCHARANIMS:
        s.animFiles.capacity = n;
        break;
    case CB_MAXANIMNEXTS:
        s.nexts.capacity = n;
        break;
    case CB_MAXACTIVESEMS:
        s.sems.capacity = n;
        break;
    case CB_MAXANIMENTRIES:
        s.entries.capacity = n;
        break;
    case CB_MAXANIMGROUPS:
        s.groups.capacity = n;
        break;
    case CB_MAXINSTANCES:
        s.maxInstances = n;
        break;
    case CB_MAXPOIDEFS:
        s.poiDefs.capacity = n;
        break;
    case CB_MAXJOINTCALLBACKS:
        s.maxJointCallbacks = n;
        break;
    case CB_MAXACTIVEPOIS:
        s.pois.capacity = n;
        break;
    case CB_MAXJOINTDEFS:
        s.jointDefs.capacity = n;
        break;
    case CB_MAXJOINTOVERRIDES:
        s.maxJointOverrides = n;
        break;
    case CB_STRINGALLOC:
        s.stringAlloc = AsFunction<CharStringAllocFn>(value);
        break;
    case CB_APPDATACREATE:
        s.appDataCreate = AsFunction<CharAppDataCreateFn>(value);
        break;
    case CB_APPCALLBACK:
        s.appCallback = AsFunction<CharAppCallbackFn>(value);
        break;
    case CB_APPDATAPARSE:
        s.appDataParse = AsFunction<CharAppDataParseFn>(value);
        break;
    // This token and CB_NOPAK each set both switches, so the later one in the list wins. A value
    // of 0 changes nothing.
    case CB_PAKREQUIRED:
        if (value)
            s.pakEnabled = s.pakRequired = 1;
        break;
    case CB_NOPAK:
        if (value)
            s.pakEnabled = s.pakRequired = 0;
        break;
    case CB_MAXACTIVELAYERS:
        s.layers.capacity = n;
        break;
    case CB_POIDATAHANDLERS:
        s.maxPoiHandlers = n;
        break;
    case CB_SEMHANDLERS:
        s.maxSemHandlers = n;
        break;
    case CB_MAXPLAYSFX:
        s.sfxs.capacity = n;
        break;
    case CB_PLAYSFX:
        s.playSfx = AsFunction<CharPlaySfxFn>(value);
        break;
    case CB_SFXLOOKUP:
        s.sfxLookup = AsFunction<CharSfxLookupFn>(value);
        break;
    // Registered while the list is being read, so the order of the CB_MODULE tokens fixes the
    // order of the modules and their offsets.
    case CB_MODULE:
        charbaseAddModule(reinterpret_cast<const CHARMODULE *>(static_cast<uintptr_t>(value)));
        break;
    case CB_ALLOC:
        s.alloc = AsFunction<CharAllocFn>(value);
        break;
    case CB_CHARMAXANIMFLAGS:
        s.animFlags.capacity = n;
        break;
    default:
        ZoError("Unknown token %d in charbaseInit", static_cast<int>(token));
        break;
    }
}

// Needs the final capacities and the full set of modules, so it runs only after the token list has
// been read. Changing the order of the calls moves every later table in the buffer.
void CarveTables(uint32_t *cursor, uint32_t end) {
    CharBaseState &s = CharBase;
    s.maxChars = s.maxChars > 0 ? s.maxChars : 0;
    s.defs = Carve<CHARDEF>(cursor, s.maxChars);
    // The definitions are cleared before they are chained, so the last next is null. All of them
    // start on the free list and the used list starts empty.
    if (s.maxChars)
        std::memset(static_cast<void *>(s.defs), 0, sizeof(CHARDEF) * s.maxChars);
    for (int i = 0; i + 1 < s.maxChars; i++)
        s.defs[i].next = &s.defs[i + 1];
    s.freeDefs = s.maxChars ? s.defs : nullptr;
    s.usedDefs = nullptr;
    CarvePool(&s.animFiles, cursor, s.animFiles.capacity);
    CarvePool(&s.nexts, cursor, s.nexts.capacity);
    CarvePool(&s.sems, cursor, s.sems.capacity);
    CarvePool(&s.animFlags, cursor, s.animFlags.capacity);
    CarvePool(&s.entries, cursor, s.entries.capacity);
    CarvePool(&s.groups, cursor, s.groups.capacity);
    CarvePool(&s.poiDefs, cursor, s.poiDefs.capacity);
    s.jointCbFree = CarveFreeList<CHARJOINTCB>(cursor, s.maxJointCallbacks);
    CarvePool(&s.jointDefs, cursor, s.jointDefs.capacity);
    s.overrideFree = CarveFreeList<CHARJOINTOVERRIDE>(cursor, s.maxJointOverrides);
    CarvePool(&s.pois, cursor, s.pois.capacity);
    CarvePool(&s.sfxs, cursor, s.sfxs.capacity);
    CarvePool(&s.layers, cursor, s.layers.capacity);
    // Clamped in place because the registration functions later compare their counts with these
    // limits.
    s.maxPoiHandlers = s.maxPoiHandlers > 0 ? s.maxPoiHandlers : 0;
    s.maxSemHandlers = s.maxSemHandlers > 0 ? s.maxSemHandlers : 0;
    s.poiHandlers = Carve<POIDATAHANDLER>(cursor, s.maxPoiHandlers);
    s.semHandlers = Carve<SEMHANDLER>(cursor, s.maxSemHandlers);

    uint8_t *at = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(*cursor));
    // Each instance is a CHARINST followed by the data of all modules. The size is fixed here, so
    // a module added later would have no room in the instances.
    s.instances =
        ZoListManCreateInBuffer(s.maxInstances, int(sizeof(CHARINST)) + charbaseModuleDataSize(),
                                &at, reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(end)), 16);
    *cursor = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at));
}

// Searches from the end, ignoring case, and skips entries without a name.
template <class T> int FindLastByName(const T *table, int count, const char *name) {
    for (int i = count - 1; i >= 0; i--)
        if (table[i].name && ZoStrICmp(table[i].name, name) == 0)
            return i;
    return -1;
}

// An unknown or null name falls back to the handler registered as "default"; -1 comes back only
// when that is absent too.
template <class T> int FindHandler(const T *table, int count, const char *name) {
    const int i = name ? FindLastByName(table, count, name) : -1;
    return i >= 0 ? i : FindLastByName(table, count, "default");
}

} // namespace

// Module data starts right behind the record, whose size is a multiple of 16. i must be a
// registered module's index; it is not checked.
void *CharModuleData(CHARINST *inst, int i) {
    return reinterpret_cast<uint8_t *>(inst + 1) + CharBase.modules[i].offset;
}

// Forgets every table and registry and restores the defaults. The caller's buffer is neither freed
// nor cleared, and the system needs charbaseInit again before use.
void charbaseReset() {
    CharBase = CharBaseState{};
    SetDefaults();
    tbrReset();
    charfxReset();
}

// Empties the pools for refilling: capacities, storage and old record contents stay. The
// registered flag names, counted by animFlagCount, are not affected.
void CharBaseClearPoolCounts() {
    CharBaseState &s = CharBase;
    s.animFiles.count = s.nexts.count = s.sems.count = s.animFlags.count = 0;
    s.entries.count = s.groups.count = s.poiDefs.count = s.jointDefs.count = 0;
    s.pois.count = s.sfxs.count = s.layers.count = 0;
}

// Drops the pointers used while a definition is read, so none of them outlives its script or
// buffer.
void CharBaseCloseReader() {
    CharBaseState &s = CharBase;
    s.def = nullptr;
    s.parser = nullptr;
    s.group = nullptr;
    s.entry = nullptr;
    s.next = nullptr;
    s.relocCursor = nullptr;
    s.relocEnd = 0;
}

// Works in a fixed order: defaults, tokens, carving, empty registries, then the modules' own init.
void charbaseInit(uint32_t *bufferCursor, uint32_t bufferEnd, ...) {
    CharBaseState &s = CharBase;
    ZoFileInitExtensions();
    // The arrays are zeroed and offered with one byte less than their size, so the last zero
    // remains as terminator.
    std::memset(s.extModel, 0, sizeof s.extModel);
    std::memset(s.extAnim, 0, sizeof s.extAnim);
    std::memset(s.extAnim2, 0, sizeof s.extAnim2);
    ZoFileTypeExtension(s.extModel, sizeof s.extModel - 1, 2);
    ZoFileTypeExtension(s.extAnim, sizeof s.extAnim - 1, 0);
    ZoFileTypeExtension(s.extAnim2, sizeof s.extAnim2 - 1, 1);
    SetDefaults();

    va_list args;
    va_start(args, bufferEnd);
    // The value is taken from the same argument list as the tokens. Each token therefore needs
    // exactly one 32-bit value after it; a missing one would shift all the pairs that follow.
    CharReadTokens(args, CB_END, [&](uint32_t token) {
        ReadToken(token, va_arg(args, uint32_t));
        return true;
    });
    va_end(args);

    CarveTables(bufferCursor, bufferEnd);
    // The registries are emptied before the modules' init runs, so whatever a module registers
    // there is kept.
    std::memset(s.animAttrs, 0, sizeof s.animAttrs);
    s.animFlagCount = 0;
    s.poiHandlerCount = 0;
    s.semHandlerCount = 0;
    CharBaseClearPoolCounts();
    CharBaseCloseReader();
    // Modules get the cursor as it stands behind the instance pool and can carve tables of their
    // own from the rest.
    for (int i = 0; i < s.moduleCount; i++)
        if (s.modules[i].init)
            s.modules[i].init(i, bufferCursor, bufferEnd);
}

// Copies the descriptor, so the caller need not keep it, though the name still points to the
// caller's string. Returns -1 for a full table or a null descriptor.
int charbaseAddModule(const CHARMODULE *descriptor) {
    CharBaseState &s = CharBase;
    if (s.moduleCount >= MaxCharModules) {
        ZoError("MaxCharModules reached!");
        return -1;
    }
    if (!descriptor)
        return -1;
    const int index = s.moduleCount;
    // Stored before the loop, whose last step reads this module's alignMask as modules[i + 1].
    s.modules[index] = *descriptor;
    uint32_t offset = 0;
    for (int i = 0; i < index; i++)
        offset += AlignUp(s.modules[i].size, s.modules[i + 1].alignMask);
    s.modules[index].offset = offset;
    s.moduleCount = index + 1;
    return index;
}

// The last module's span is rounded to 16 only while it is the last, so the total must be taken
// again after a module is added. Sizes 12 and 20, with mask 15 on the second, give 16 + 32 = 48.
int charbaseModuleDataSize() {
    uint32_t size = 0;
    for (int i = 0; i < CharBase.moduleCount; i++)
        size += ModuleSpan(i);
    return static_cast<int>(size);
}

void charbaseModulesCreate(CHARINST *inst) {
    for (int i = 0; i < CharBase.moduleCount; i++)
        if (CharBase.modules[i].create)
            CharBase.modules[i].create(inst, CharModuleData(inst, i));
}

// Goes in registration order, not in reverse, so a module's destroy must not count on earlier
// modules' data still being set up.
void charbaseModulesDestroy(CHARINST *inst) {
    for (int i = 0; i < CharBase.moduleCount; i++)
        if (CharBase.modules[i].destroy)
            CharBase.modules[i].destroy(inst, CharModuleData(inst, i));
}

void charbaseModulesUpdate(CHARINST *inst) {
    for (int i = 0; i < CharBase.moduleCount; i++)
        if (CharBase.modules[i].update)
            CharBase.modules[i].update(inst, CharModuleData(inst, i));
}

// The first name given to an id stays; a duplicate or an id out of range is reported and dropped.
// The pointer is kept, not copied, so the string must stay valid.
int charbaseAddAnimAttr(const char *name, int id) {
    if (id < 0 || id >= CHAR_MAX_ANIMATTRS) {
        ZoError("charbaseAddAnimAttr - id out of range %d", id);
        return 1;
    }
    if (CharBase.animAttrs[id]) {
        ZoError("charbaseAddAnimAttr - duplicate attr id %d", id);
        return 1;
    }
    CharBase.animAttrs[id] = name;
    return 1;
}

uint16_t charbaseGetAnimAttrs(CHARINST *inst, int group) {
    if (!inst)
        return 0;
    // -1 asks for the entry now playing. Any other group answers with the attributes of its first
    // entry, whichever entry is playing.
    if (group == -1)
        return inst->cur.entry ? inst->cur.entry->attrMask : 0;
    const CHARDEF *def = inst->def;
    if (!def || group < 0 || group >= def->groupCount)
        return 0;
    const CHARANIMGROUP &g = def->groups[group];
    // A group whose first entry lies outside the definition's entries counts as having no
    // attributes.
    if (g.firstEntry < 0 || g.firstEntry >= def->entryCount)
        return 0;
    return def->entries[g.firstEntry].attrMask;
}

// The index returned is also the flag's bit in ACTIVEANIMFLAG's 32-bit mask, which is why at most
// 32 flags fit. The name is kept by pointer.
int charbaseAddAnimFlag(const char *name) {
    if (CharBase.animFlagCount >= CHAR_MAX_ANIMFLAGS) {
        ZoError("charbaseAddAnimFlag: Too many animflags - up to %d may be defined",
                CHAR_MAX_ANIMFLAGS);
        return -1;
    }
    CharBase.animFlagNames[CharBase.animFlagCount] = name;
    return CharBase.animFlagCount++;
}

// Searches forwards, so the first flag registered under a name is found, unlike the handler
// lookups.
int charbaseFindAnimFlag(const char *name) {
    if (!name)
        return -1;
    for (int i = 0; i < CharBase.animFlagCount; i++)
        if (CharBase.animFlagNames[i] && ZoStrICmp(CharBase.animFlagNames[i], name) == 0)
            return i;
    return -1;
}

void charbaseAddSEMHandler(const char *name, CharSemParseFn parse, CharSemFireFn fire) {
    CharBaseState &s = CharBase;
    if (s.semHandlerCount >= s.maxSemHandlers) {
        ZoError("Too many SEM data handlers - increase the CB_SEMHANDLERS entry at charbaseInit");
        return;
    }
    // SEMHANDLER holds fire before parse, while POIDATAHANDLER holds parse before fire. Both are
    // filled by position, so the two lists must not be made alike.
    s.semHandlers[s.semHandlerCount++] = {name, fire, parse};
}

void charbaseAddPOIDataHandler(const char *name, CharPoiParseFn parse, CharPoiFireFn fire) {
    CharBaseState &s = CharBase;
    // The limit comes from CB_POIDATAHANDLERS and is 0 by default, so without that token every
    // registration is refused.
    if (s.poiHandlerCount >= s.maxPoiHandlers) {
        ZoError("Too many POI data handlers - increase the CB_POIDATAHANDLERS entry at "
                "charbaseInit");
        return;
    }
    s.poiHandlers[s.poiHandlerCount++] = {name, parse, fire};
}

// Swaps the functions in place, so the handler's index stays the same. It changes the last handler
// registered under the name and, unlike the lookups below, never falls back to "default"; 0 means
// that nothing matched.
int charbaseSetPOIDataHandler(const char *name, CharPoiParseFn parse, CharPoiFireFn fire) {
    const int i = name ? FindLastByName(CharBase.poiHandlers, CharBase.poiHandlerCount, name) : -1;
    if (i < 0)
        return 0;
    CharBase.poiHandlers[i].parse = parse;
    CharBase.poiHandlers[i].fire = fire;
    return 1;
}

// The index stays valid while the registry lasts, since handlers are only ever appended or changed
// in place.
int CharBaseFindPoiHandler(const char *name) {
    return FindHandler(CharBase.poiHandlers, CharBase.poiHandlerCount, name);
}

int CharBaseFindSemHandler(const char *name) {
    return FindHandler(CharBase.semHandlers, CharBase.semHandlerCount, name);
}
