// The VFX system record, its descriptions and keys, the reader and writer
// of "VFX.cfg", name resolution with the missing-name buffer, and lookups.
#include "gameapi/vfx/vfx_sys.h"

#include <cstdio>
#include <cstring>

#include "gameapi/effects/objects/part.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/vfx/vfx_ed.h"
#include "gameapi/vfx/vfx_local.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofpar.h"
#include "zomemblk.h"
#include "zomtl.h"
#include "zostring.h"

// Owns the module's state, lays the system record out in the game's memory pool and turns the text
// file into descriptions with key arrays. VFX_Init comes first, then the hooks and the special
// scene, then LoadVFXData, because names are resolved while the file is read. The reader works
// like a cursor: wait and move lines change the open description's running time and vfx.current,
// and each key line copies what it needs from them. Names that do not resolve are kept with their
// key, so that VFX_SaveData can write them back.
VfxState vfx;

namespace {

// Rounds up to a multiple of 16: 0x1001 becomes 0x1010, and 0x1010 stays as it is.
uint32_t Align16(uint32_t v) {
    return (v + 15) & ~15u;
}

// Zeroed memory is not a free instance, since description 0 would read as claimed; the -1 set here
// is what VFX_Trigger looks for.
void FreeInstance(VfxInstance &in) {
    ZoMtxIdentity(&in.matrix);
    in.description = -1;
    in.time = 0.0f;
    in.flags = 0;
    VfxClearSlots(in);
}

// ---- The reader ----

char *KeepMissing(const char *name) {
    // Names are packed one after another and are not freed singly. The copy is needed because the
    // caller's name buffer is gone once its command returns. Null means no buffer or no room, and
    // the key then simply has no name to show.
    VfxSystem *s = vfx.sys;
    if (!s->missingNames || !name)
        return nullptr;
    const size_t n = std::strlen(name) + 1;
    if (s->missingNamesNext + n > s->missingNames + VFX_MISSING_BYTES) {
        ZO_WARNING("Out of VFX notfound buffer space");
        return nullptr;
    }
    std::memcpy(s->missingNamesNext, name, n);
    char *copy = s->missingNamesNext;
    s->missingNamesNext += n;
    return copy;
}

// Compares without regard to case and takes the first match. Null stands for no hooks, no match or
// a matching entry without data, and callers treat all three as unresolved.
void *FindHook(int countSlot, const char *word) {
    if (!VfxHooksInstalled(countSlot))
        return nullptr;
    const int n = VfxHookCount(countSlot);
    VfxHookFn get = vfx.sys->hooks[countSlot + 3];
    for (int i = 0; i < n; i++) {
        char *name = nullptr;
        void *data = nullptr;
        if (countSlot == 0)
            reinterpret_cast<VfxCutsceneGetHook>(get)(i, &name, &data);
        else if (countSlot == 1) {
            float *f = nullptr;
            reinterpret_cast<VfxParamGetHook>(get)(i, &name, &f);
            data = f;
        } else {
            VfxCallbackFn fn = nullptr;
            reinterpret_cast<VfxCallbackGetHook>(get)(i, &name, &fn);
            data = reinterpret_cast<void *>(fn);
        }
        if (name && ZoStrICmp(name, word) == 0)
            return data;
    }
    return nullptr;
}

// The key a key line writes, or null when the line is ignored.
VfxKey *NewKey(int kind, int hookCount) {
    // The key is not counted until Commit, so the entry past the last key serves as scratch space
    // until then.
    VfxDescription *d = vfx.open;
    if (!d || d->numKeys >= VFX_MAX_KEYS || d->numKeys >= d->keyCapacity)
        return nullptr;
    // A hookCount of -1 means the kind needs no hook. For the others, a line read before its hooks
    // are installed is dropped whole and not kept as a missing name.
    if (hookCount >= 0 && !VfxHooksInstalled(hookCount))
        return nullptr;
    VfxKey *k = &d->keys[d->numKeys];
    std::memset(k, 0, sizeof *k);
    k->kind = int8_t(kind);
    // While a description is open, its duration is the running time: after waits of 0.5 and 1.0, a
    // key gets time 1.5.
    k->time = d->duration;
    k->flags = uint8_t(vfx.pendingFlags);
    // A flags line covers just the next key made, so the flags are cleared once used.
    vfx.pendingFlags = 0;
    // Parameters and callbacks take no placement from the file's move lines, so a callback fires
    // at the instance's own matrix.
    if (kind == VFXKEY_PARAM || kind == VFXKEY_CALLBACK)
        ZoMtxIdentity(&k->matrix);
    else
        k->matrix = vfx.current;
    return k;
}

void Commit(VfxKey *k, bool unresolved, const char *name) {
    // The name is stored only for a key that failed to resolve; VFX_GetKeyRefName falls back on
    // it.
    k->missingName = unresolved ? KeepMissing(name) : nullptr;
    vfx.open->numKeys++;
}

void CmdBegin(ZoFPar *p) {
    ZoFParGetWord(p);
    // Null for a name already taken or a full table, and then key, wait and move lines do nothing
    // until the next effect begins.
    vfx.open = VFX_CreateDescription(p->word);
    ZoMtxIdentity(&vfx.current);
}

// A key that names what it plays: the name word, then the kind's own words,
// read by fill, which resolves the name; false when it finds nothing.
void NamedKey(ZoFPar *p, int kind, bool (*fill)(ZoFPar *p, VfxKey *k, const char *name)) {
    VfxKey *k = NewKey(kind, -1);
    if (!k)
        return;
    ZoFParGetWord(p);
    // Copied because fill reads more from the parser before the name is last used.
    char name[ZOFPAR_LINE_SIZE];
    ZoStrNCpy(name, p->word, sizeof name);
    Commit(k, !fill(p, k, name), name);
}

// A count of at least one.
float Count(ZoFPar *p) {
    const float n = float(ZoFParGetInt(p));
    return n < 1.0f ? 1.0f : n;
}

bool ParticleKey(ZoFPar *p, VfxKey *k, const char *name) {
    // The words are read in the order in which VFX_SaveData writes them: count, then priority.
    // Changing one side means changing the other.
    k->value = Count(p);
    k->priority = ZoFParGetInt(p);
    const int t = DebrisFindTypeInList(name, 0);
    // Type 0 counts as not found here, and VFX_GetKeyRefName likewise gives no type name for index
    // 0.
    k->ref.index = t > 0 ? t : -1;
    // A priority of 0 or less in the file asks for the type's own limit, or 0 when the type is
    // unknown.
    if (k->priority <= 0)
        k->priority = k->ref.index > 0 ? DebrisTypeKindLimit(k->ref.index) : 0;
    return k->ref.index >= 0;
}

bool PartKey(ZoFPar *p, VfxKey *k, const char *name) {
    k->value = Count(p);
    k->ref.index = PartFindType(name);
    return k->ref.index >= 0;
}

bool SfxKey(ZoFPar *p, VfxKey *k, const char *name) {
    k->value = ZoFParGetFloat(p);
    k->ref.index = Audio_FindSfx(name);
    return k->ref.index >= 0;
}

// An effect not found keeps the index given with it.
bool VfxKeyFill(ZoFPar *p, VfxKey *k, const char *name) {
    // The index serves effects that stand further down the file, which are not in the table yet
    // when this line is read. An effect's own name does resolve, since it is added when it begins,
    // and that is how a loop is written.
    const int index = ZoFParGetInt(p);
    const int found = VFX_FindByName(name);
    k->ref.index = found >= 0 ? found : index;
    k->value = 0.0f;
    // Reports success even for an unknown name, so no missing name is stored for this kind.
    return true;
}

void CmdParticle(ZoFPar *p) {
    NamedKey(p, VFXKEY_PARTICLE, ParticleKey);
}

void CmdPart(ZoFPar *p) {
    NamedKey(p, VFXKEY_PART, PartKey);
}

void CmdSfx(ZoFPar *p) {
    NamedKey(p, VFXKEY_SFX, SfxKey);
}

void CmdVfx(ZoFPar *p) {
    NamedKey(p, VFXKEY_VFX, VfxKeyFill);
}

void CmdWait(ZoFPar *p) {
    const float s = ZoFParGetFloat(p);
    if (vfx.open)
        vfx.open->duration += s;
}

// Sets the time outright and can therefore move it back, so keys in the array need not be in time
// order.
void CmdWaitUntil(ZoFPar *p) {
    const float s = ZoFParGetFloat(p);
    if (vfx.open)
        vfx.open->duration = s;
}

void CmdMove(ZoFPar *p) {
    // The three reads run from left to right, as declarations in one statement are evaluated in
    // order, which matches x, y, z in the file.
    const float x = ZoFParGetFloat(p), y = ZoFParGetFloat(p), z = ZoFParGetFloat(p);
    if (!vfx.open)
        return;
    vfx.current.m[3][0] += x;
    vfx.current.m[3][1] += y;
    vfx.current.m[3][2] += z;
}

void CmdMoveTo(ZoFPar *p) {
    const float x = ZoFParGetFloat(p), y = ZoFParGetFloat(p), z = ZoFParGetFloat(p);
    if (!vfx.open)
        return;
    vfx.current.m[3][0] = x;
    vfx.current.m[3][1] = y;
    vfx.current.m[3][2] = z;
}

// Replaces the whole placement, its position included, so earlier move lines no longer count. The
// numbers are read even with no effect open.
void CmdMatrix(ZoFPar *p) {
    float m[16];
    for (float &v : m)
        v = ZoFParGetFloat(p);
    if (vfx.open)
        std::memcpy(vfx.current.m, m, sizeof m);
}

// A key that names a game hook: the name, its value, the hook found by name.
void HookKey(ZoFPar *p, int type, int hook) {
    VfxKey *k = NewKey(type, hook);
    if (!k)
        return;
    ZoFParGetWord(p);
    char name[ZOFPAR_LINE_SIZE];
    ZoStrNCpy(name, p->word, sizeof name);
    k->value = ZoFParGetFloat(p);
    // An unresolved key is kept with a null pointer. Playback skips it, but it still appears in
    // the list and is saved under its name.
    k->ref.ptr = FindHook(hook, name);
    Commit(k, !k->ref.ptr, name);
}

// The name and the faded value of a cut-scene or special key; a value or
// alpha of 0 takes its default.
VfxKey *FadedKey(ZoFPar *p, int type, int hook, float defaultValue, char *name, int room) {
    // Returns the key without counting it, because the two kinds look their names up in different
    // places; the caller must finish with Commit.
    VfxKey *k = NewKey(type, hook);
    if (!k)
        return nullptr;
    ZoFParGetWord(p);
    ZoStrNCpy(name, p->word, room);
    k->value = ZoFParGetFloat(p);
    k->fadeIn = ZoFParGetFloat(p);
    k->fadeOut = ZoFParGetFloat(p);
    k->alpha = ZoFParGetFloat(p);
    if (k->value == 0.0f)
        k->value = defaultValue;
    // Since 0 stands for the default, a key cannot ask for an alpha of exactly 0 in the file.
    if (k->alpha == 0.0f)
        k->alpha = 1.0f;
    return k;
}

void CmdParam(ZoFPar *p) {
    HookKey(p, VFXKEY_PARAM, 1);
}

void CmdCutscene(ZoFPar *p) {
    char name[ZOFPAR_LINE_SIZE];
    VfxKey *k = FadedKey(p, VFXKEY_CUTSCENE, 0, 30.0f, name, sizeof name);
    if (!k)
        return;
    k->ref.ptr = FindHook(0, name);
    Commit(k, !k->ref.ptr, name);
}

void CmdSpecial(ZoFPar *p) {
    char name[ZOFPAR_LINE_SIZE];
    // The -1 says that no hook is needed, as specials are looked up in the scene given to
    // VFX_SetSpecialScene. That scene must be set before the file is read.
    VfxKey *k = FadedKey(p, VFXKEY_SPECIAL, -1, 1.0f, name, sizeof name);
    if (!k)
        return;
    VfxSystem *s = vfx.sys;
    k->ref.ptr = nullptr;
    if (s->numSpecials < VFX_MAX_SPECIALS) {
        // The handle is written straight into the system's table and the key points at it. The
        // table does not move when LoadVFXData compacts the keys, so the pointer stays good.
        ZoHSpecial *h = &s->specials[s->numSpecials];
        if (s->specialScene && ZoSpecialFind(s->specialScene, h, name, 0)) {
            s->numSpecials++;
            k->ref.ptr = h;
        } else {
            // The entry was not counted, so it is cleared for the next special key to use.
            ZoSpecialClear(h);
        }
    }
    Commit(k, !k->ref.ptr, name);
}

void CmdCallback(ZoFPar *p) {
    HookKey(p, VFXKEY_CALLBACK, 2);
}

void CmdFlags(ZoFPar *p) {
    const int f = ZoFParGetInt(p);
    if (vfx.open)
        vfx.pendingFlags = f;
}

void CmdEnd(ZoFPar *) {
    VfxDescription *d = vfx.open;
    if (!d)
        return;
    // The duration now changes from running time to length: just past the last key, wherever that
    // stands in the array. Keys at 0 and 1.5 give 1.51, a wait after the last key adds nothing,
    // and an effect without keys gets 0.01.
    float latest = 0.0f;
    for (int i = 0; i < d->numKeys; i++)
        if (d->keys[i].time > latest)
            latest = d->keys[i].time;
    d->duration = latest + 0.01f;
    vfx.open = nullptr;
}

const ZoFParCommand kVfxCfgCommands[] = {
    {"Begin", CmdBegin},
    {"Particle", CmdParticle},
    {"PART", CmdPart},
    {"SFX", CmdSfx},
    {"VFX", CmdVfx},
    {"Wait", CmdWait},
    {"WaitUntil", CmdWaitUntil},
    {"Move", CmdMove},
    {"MoveTo", CmdMoveTo},
    {"Matrix", CmdMatrix},
    {"Param", CmdParam},
    {"Cutscene", CmdCutscene},
    {"Special", CmdSpecial},
    {"Callback", CmdCallback},
    {"Flags", CmdFlags},
    {"End", CmdEnd},
    {nullptr, nullptr},
};

void Write(ZoFileHandle f, const char *text) {
    ZoFileWrite(f, text, int(std::strlen(text)));
}

} // namespace

// A list is usable only with both its count and its getter, so a half-installed pair counts as
// absent. The countSlot must be 0 to 2.
bool VfxHooksInstalled(int countSlot) {
    return vfx.sys && vfx.sys->hooks[countSlot] && vfx.sys->hooks[countSlot + 3];
}

int VfxHookCount(int countSlot) {
    return VfxHooksInstalled(countSlot)
               ? reinterpret_cast<VfxCountHook>(vfx.sys->hooks[countSlot])()
               : 0;
}

// Drops the pointer to the system record without giving memory back, as that belongs to the
// caller's pool. VFX_Init and LoadVFXData must run again before anything can play.
void VFX_Reset() {
    vfx = VfxState{};
    VFXEd_Reset();
}

VfxSystem *VFX_GetSystem() {
    return vfx.sys;
}

// Takes memory from the pool by moving poolTop up. The record is published in vfx.sys by the last
// line only, so a failure part of the way leaves vfx.sys as it was.
void VFX_Init(uint32_t *poolTop, uint32_t poolEnd, int blockCount, int blockSize) {
    ZoMtl *panel = ZoMtlCreate(1);
    if (panel) {
        panel->texture = 0;
        uint64_t a = panel->attr;
        a = ZoMtlSet(a, ZOMTL_A_ALPHA, 1);
        a = ZoMtlSet(a, ZOMTL_A_DEPTH, 3);
        panel->attr = a;
        ZoMtlUpdate(panel);
    }
    // The order of the two tests matters: with unsigned numbers, a poolTop beyond poolEnd would
    // wrap to a huge free size. The extra 15 bytes are the most that the alignment can take.
    if (!(poolEnd > *poolTop && poolEnd - *poolTop > sizeof(VfxSystem) + 15)) {
        ZO_ERROR("Insufficient memory for VFX system data");
        return;
    }
    *poolTop = Align16(*poolTop);
    VfxSystem *s = reinterpret_cast<VfxSystem *>(uintptr_t(*poolTop));
    std::memset(s, 0, sizeof *s);
    *poolTop += sizeof(VfxSystem);
    s->panelMtl = panel;
    const uint32_t need = ZoMemBlkSize(uint32_t(blockSize), uint32_t(blockCount), 15);
    if (!(poolEnd > *poolTop && need + 15 < poolEnd - *poolTop)) {
        ZO_ERROR("Insufficient memory for VFX instanced cutscene workspace");
        return;
    }
    *poolTop = Align16(*poolTop);
    s->cutscenePool = ZoMemBlkInit(uint32_t(blockSize), uint32_t(blockCount), 15,
                                   reinterpret_cast<void *>(uintptr_t(*poolTop)));
    *poolTop += need;
    s->cutsceneBlockSize = uint32_t(blockSize);
    s->cutsceneBlockCount = uint32_t(blockCount);
    s->numSpecials = 0;
    // This buffer is optional. Without room for it start-up still succeeds, and KeepMissing
    // returns null for unresolved names.
    if (poolEnd > *poolTop && poolEnd - *poolTop > uint32_t(VFX_MISSING_BYTES)) {
        s->missingNames = s->missingNamesNext = reinterpret_cast<char *>(uintptr_t(*poolTop));
        *poolTop += VFX_MISSING_BYTES;
    }
    for (VfxInstance &in : s->instances)
        FreeInstance(in);
    vfx.sys = s;
}

// Reads the file into full-sized work arrays at the far end of the pool, since the number of
// effects and keys is not known beforehand, then copies what is needed to the near end. Returns 1
// on success, and 0 otherwise or when data is already loaded; only VFX_Reset allows another load.
int LoadVFXData(const char *name, uint32_t *poolTop, uint32_t poolEnd, int editorMode) {
    VfxSystem *s = vfx.sys;
    if (!s || vfx.loaded || !name)
        return 0;
    s->numDescriptions = 0;
    // The work area, downwards from the pool's end.
    uint32_t space = poolEnd > *poolTop ? poolEnd - *poolTop : 0;
    const uint32_t descBytes = uint32_t(sizeof(VfxDescription)) * VFX_MAX_DESCRIPTIONS;
    const uint32_t keyBytes = uint32_t(sizeof(VfxKey)) * VFX_MAX_KEYS;
    if (!(space > descBytes + 15)) {
        ZO_ERROR("Insufficient memory for VFX descriptions");
        return 0;
    }
    // Aligned downwards, as the work area grows down from the end: with an end of 0x2000 and 0x904
    // bytes, 0x16FC becomes 0x16F0. The 15 bytes taken off space below cover this loss.
    uint32_t at = (poolEnd - descBytes) & ~15u;
    VfxDescription *work = reinterpret_cast<VfxDescription *>(uintptr_t(at));
    std::memset(work, 0, descBytes);
    space -= descBytes + 15;
    for (int i = 0; i < VFX_MAX_DESCRIPTIONS; i++) {
        if (!(space > keyBytes + 15)) {
            ZO_ERROR("Insufficient memory for VFX keys");
            return 0;
        }
        at = (at - keyBytes) & ~15u;
        work[i].keys = reinterpret_cast<VfxKey *>(uintptr_t(at));
        work[i].keyCapacity = VFX_MAX_KEYS;
        std::memset(work[i].keys, 0, keyBytes);
        space -= keyBytes + 15;
    }
    // Has to be set before parsing, because each begin line makes its description through
    // VFX_CreateDescription, which writes to this array.
    s->descriptions = work;
    s->descriptionCapacity = VFX_MAX_DESCRIPTIONS;
    ZoFPar *p = ZoFParCreate(name);
    if (!p) {
        ZO_DEBUGMSG("WARNING: Failed to open %s for parsing", name);
        s->descriptions = nullptr;
        s->descriptionCapacity = 0;
        return 0;
    }
    ZO_DEBUGMSG("LoadVFXData: Parsing %s", name);
    vfx.open = nullptr;
    ZoMtxIdentity(&vfx.current);
    vfx.pendingFlags = 0;
    ZoFParPushCommands(p, kVfxCfgCommands);
    // A line without a first word is skipped; otherwise that word selects the command, which reads
    // the rest of the line itself.
    while (ZoFParGetLine(p))
        if (ZoFParGetWord(p))
            ZoFParInterpretWord(p);
    ZoFParDestroy(p);
    // Closes an effect that the file left without an end line, so nothing later writes into it.
    vfx.open = nullptr;
    // Compact into the pool from its top.
    const int descs = editorMode ? VFX_MAX_DESCRIPTIONS : s->numDescriptions;
    const char *full = editorMode ? "Insufficient memory for VFX editor workspace"
                                  : "Insufficient memory for VFX descriptions";
    const uint32_t bytes = uint32_t(sizeof(VfxDescription)) * uint32_t(descs);
    if (!(poolEnd > *poolTop && poolEnd - *poolTop > bytes + 15)) {
        ZO_ERROR("%s", full);
        return 0;
    }
    *poolTop = Align16(*poolTop);
    VfxDescription *array = reinterpret_cast<VfxDescription *>(uintptr_t(*poolTop));
    // The copied descriptions still point at the work area's key arrays; the loop below moves each
    // array and sets its new address.
    std::memmove(array, work, bytes);
    *poolTop += bytes;
    s->descriptions = array;
    s->descriptionCapacity = int16_t(descs);
    int total = 0;
    for (int i = 0; i < descs; i++) {
        // For the editor each array keeps its full capacity, so keys can be added later. Otherwise
        // the capacity equals the number of keys, and VFX_AddKey returns null for a loaded effect.
        const int keys = editorMode ? VFX_MAX_KEYS : array[i].numKeys;
        const uint32_t kb = uint32_t(sizeof(VfxKey)) * uint32_t(keys);
        if (!(poolEnd > *poolTop && poolEnd - *poolTop > kb + 15)) {
            ZO_ERROR("%s", editorMode ? "Insufficient memory for VFX editor workspace"
                                      : "Insufficient memory for VFX keys");
            return 0;
        }
        *poolTop = Align16(*poolTop);
        VfxKey *k = reinterpret_cast<VfxKey *>(uintptr_t(*poolTop));
        std::memmove(k, array[i].keys, kb);
        array[i].keys = k;
        array[i].keyCapacity = int8_t(keys);
        *poolTop += kb;
        total += keys;
    }
    ZO_DEBUGMSG("Total VFX keys = %d", total);
    vfx.loaded = 1;
    vfx.editorMode = editorMode;
    return 1;
}

VfxDescription *VFX_CreateDescription(const char *name) {
    VfxSystem *s = vfx.sys;
    if (!s || !name || !s->descriptions || s->numDescriptions >= VFX_MAX_DESCRIPTIONS ||
        s->numDescriptions >= s->descriptionCapacity)
        return nullptr;
    // A long name is kept cut to the field, so it is the cut name that must be new.
    char kept[VFX_NAME];
    ZoStrNCpy(kept, name, VFX_NAME);
    // Two long names that differ only beyond the kept length are the same name here. Duplicates
    // are refused because a lookup by name would only ever find the first.
    if (VFX_FindByName(kept) >= 0) {
        ZO_DEBUGMSG("VFX of that name already exists, cannot create.");
        return nullptr;
    }
    // The keys pointer and capacity are left alone, since LoadVFXData has already given each entry
    // its array.
    VfxDescription *d = &s->descriptions[s->numDescriptions];
    d->numKeys = 0;
    d->duration = 0.0f;
    d->flags = 0;
    ZoStrNCpy(d->name, kept, VFX_NAME);
    s->numDescriptions++;
    return d;
}

// Gives a cleared key at time 0 with an identity placement, or null when the array is full. It is
// counted at once, unlike a key from the file reader.
VfxKey *VFX_AddKey(VfxDescription *d) {
    if (!d || !d->keys || d->numKeys >= VFX_MAX_KEYS || d->numKeys >= d->keyCapacity)
        return nullptr;
    VfxKey *k = &d->keys[d->numKeys++];
    std::memset(k, 0, sizeof *k);
    ZoMtxIdentity(&k->matrix);
    // Zero could be a real index, so -1 marks that nothing has been chosen yet.
    k->ref.index = -1;
    return k;
}

// Ignores case and returns the index of the first match, or -1. During a load it sees only the
// effects begun so far.
int VFX_FindByName(const char *name) {
    VfxSystem *s = vfx.sys;
    if (!s || !name || !s->descriptions)
        return -1;
    for (int i = 0; i < s->numDescriptions; i++)
        if (ZoStrICmp(s->descriptions[i].name, name) == 0)
            return i;
    return -1;
}

int VFX_GetNumDescriptions() {
    return VFX_GetCount();
}

const char *VFX_GetDescriptionName(int index) {
    VfxSystem *s = vfx.sys;
    if (!s || !s->descriptions || index < 0 || index >= s->numDescriptions)
        return nullptr;
    return s->descriptions[index].name;
}

int VFX_GetCount() {
    return vfx.sys ? vfx.sys->numDescriptions : 0;
}

VfxDescription *VFX_GetDescription(int index) {
    VfxSystem *s = vfx.sys;
    if (!s || !s->descriptions || index < 0 || index >= s->numDescriptions)
        return nullptr;
    return &s->descriptions[index];
}

const char *VFX_GetName(int index) {
    const VfxDescription *d = VFX_GetDescription(index);
    return d ? d->name : nullptr;
}

void VFX_SetSpecialScene(ZoGScn *scene) {
    if (vfx.sys)
        vfx.sys->specialScene = scene;
}

int VFX_KeyCount(const VfxKey *key) {
    // 2147483647 is read as 2147483648.0f, which int() would not keep.
    const float v = key ? key->value : 0.0f;
    return v >= 2147483648.0f ? INT32_MAX : v > -2147483648.0f ? int(v) : INT32_MIN;
}

// Asks for the current name of whatever the key refers to and, failing that, gives the name kept
// from the file. Unresolved keys thus survive loading and saving. Null means neither is known.
const char *VFX_GetKeyRefName(const VfxKey *k) {
    if (!k)
        return nullptr;
    const char *name = nullptr;
    switch (k->kind) {
    case VFXKEY_PARTICLE:
        if (k->ref.index > 0)
            if (const DebrisType *t = DebrisGetType(k->ref.index))
                name = t->name;
        break;
    case VFXKEY_PART:
        name = PartTypeName(k->ref.index);
        break;
    case VFXKEY_SFX:
        // The range is checked here because the index may be the -1 of an unresolved sound.
        name = k->ref.index >= 0 && k->ref.index < Audio_GetNumSfx()
                   ? Audio_GetSfxName(k->ref.index)
                   : nullptr;
        break;
    case VFXKEY_VFX:
        name = VFX_GetName(k->ref.index);
        break;
    case VFXKEY_CUTSCENE:
        name = VFX_GetCutsceneName(k->ref.ptr);
        break;
    case VFXKEY_PARAM:
        name = VFX_GetParamName(static_cast<const float *>(k->ref.ptr));
        break;
    case VFXKEY_CALLBACK:
        name = VFX_GetCallbackName(reinterpret_cast<VfxCallbackFn>(k->ref.ptr));
        break;
    case VFXKEY_SPECIAL:
        name = k->ref.ptr ? ZoSpecialGetName(static_cast<const ZoHSpecial *>(k->ref.ptr)) : nullptr;
        break;
    default:
        break;
    }
    return name ? name : k->missingName;
}

// Writes each key with its own absolute time and full matrix, so no key relies on the lines of the
// one before it. Numbers are rounded to two decimals: a time of 0.126 comes back as 0.13. Returns
// 0 if the file cannot be opened, otherwise the result of closing it.
int VFX_SaveData(const char *name) {
    VfxSystem *s = vfx.sys;
    if (!s || !name)
        return 0;
    // The backup is made before the file is opened for writing, while the old contents are still
    // there.
    if (ZoFileExists(name)) {
        char bak[ZOFPAR_NAME_SIZE + 8];
        std::snprintf(bak, sizeof bak, "%s.bak", name);
        ZoFileCopyPs2(bak, name);
    }
    const ZoFileHandle f = ZoFileSaveOpen(name);
    if (f <= 0) {
        ZO_DEBUGMSG("WARNING: Failed to open %s for writing", name);
        return 0;
    }
    Write(f, "; VFX data file\r\n; ----------------\r\n;\r\n; USAGE:\r\n");
    Write(f, "; Particle \"name\"\tTrigger particle effect (Particle names are CASE "
             "SENSITIVE)\r\n");
    Write(f, "; SFX \"name\"\t\tTrigger sound effect\r\n");
    Write(f, "; Cutscene \"name\"\tTrigger cutscene\r\n");
    Write(f, "; Param\t\"name\" n\tSet global game parameter to n (it will blend smoothly "
             "during \"wait\" commands)\r\n");
    Write(f, "; Move x y z\t\tMove origin of effect\r\n");
    Write(f, "; Wait n\t\tDelay for n seconds\r\n");
    Write(f, "\r\n");
    char line[1024];
    for (int i = 0; i < s->numDescriptions; i++) {
        const VfxDescription &d = s->descriptions[i];
        // Quoted: the reader takes one word, and a name may hold spaces.
        std::snprintf(line, sizeof line, "BEGIN\t\"%s\"\r\n", d.name);
        Write(f, line);
        for (int j = 0; j < d.numKeys; j++) {
            const VfxKey &k = d.keys[j];
            std::snprintf(line, sizeof line, "\tWaitUntil\t%.02f\r\n", double(k.time));
            Write(f, line);
            const float *m = &k.matrix.m[0][0];
            std::snprintf(line, sizeof line,
                          "\tMatrix\t\t%.02f %.02f %.02f %.02f %.02f %.02f %.02f %.02f %.02f "
                          "%.02f %.02f %.02f %.02f %.02f %.02f %.02f \r\n",
                          double(m[0]), double(m[1]), double(m[2]), double(m[3]), double(m[4]),
                          double(m[5]), double(m[6]), double(m[7]), double(m[8]), double(m[9]),
                          double(m[10]), double(m[11]), double(m[12]), double(m[13]), double(m[14]),
                          double(m[15]));
            Write(f, line);
            // Must stand before the key's line, because the reader gives pending flags to the next
            // key it makes.
            if (k.flags) {
                std::snprintf(line, sizeof line, "\tFlags\t%d\r\n", k.flags);
                Write(f, line);
            }
            // A placeholder keeps the name's place in the line, so the numbers after it are still
            // read in the right positions.
            const char *n = VFX_GetKeyRefName(&k);
            if (!n)
                n = "(null)";
            // Emptied so that a kind without a case below writes nothing here, where the buffer
            // would otherwise repeat the previous line.
            line[0] = 0;
            switch (k.kind) {
            case VFXKEY_PARTICLE:
                std::snprintf(line, sizeof line, "\tParticle\t\"%s\"\t%d\t%d\r\n", n,
                              VFX_KeyCount(&k), k.priority);
                break;
            case VFXKEY_PART:
                std::snprintf(line, sizeof line, "\tPART\t\"%s\"\t%d\r\n", n, VFX_KeyCount(&k));
                break;
            case VFXKEY_SFX:
                std::snprintf(line, sizeof line, "\tSfx\t\t\"%s\"\t%.02f\r\n", n, double(k.value));
                break;
            case VFXKEY_VFX:
                // The index goes out beside the name because VfxKeyFill falls back on it when the
                // name is not known yet.
                std::snprintf(line, sizeof line, "\tVfx\t\t\"%s\"\t%d\r\n", n, k.ref.index);
                break;
            case VFXKEY_CUTSCENE:
                std::snprintf(line, sizeof line, "\tCutscene\t\"%s\"\t%d %.02f %.02f %.02f\r\n", n,
                              int(k.value), double(k.fadeIn), double(k.fadeOut), double(k.alpha));
                break;
            case VFXKEY_SPECIAL:
                std::snprintf(line, sizeof line, "\tSpecial\t\"%s\"\t%.02f %.02f %.02f %.02f\r\n",
                              n, double(k.value), double(k.fadeIn), double(k.fadeOut),
                              double(k.alpha));
                break;
            case VFXKEY_PARAM:
                std::snprintf(line, sizeof line, "\tParam\t\t\"%s\"\t%.02f\r\n", n,
                              double(k.value));
                break;
            case VFXKEY_CALLBACK:
                std::snprintf(line, sizeof line, "\tCallback\t\t\"%s\"\t%.02f\r\n", n,
                              double(k.value));
                break;
            default:
                break;
            }
            Write(f, line);
        }
        // The duration is not written, since the reader works it out again from the keys at this
        // line.
        Write(f, "END\r\n\r\n");
    }
    return ZoFileSaveClose(f);
}
