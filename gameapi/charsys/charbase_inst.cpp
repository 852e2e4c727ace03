// A definition's assets and its instances. Assets go into the caller's
// window: the character's pack is loaded at the cursor, the entries the
// script names are kept, the rest compacted away and their bytes handed
// back to the cursor; without a pack the same names are read as files.
// Instances come from the fixed pool carved at set-up; the pool guards its
// own changes, so a load and create may run on the background thread.
#include <cfloat>
#include <cstdio>
#include <cstring>

#include "gameapi/charsys/charbase_local.h"
#include "gameapi/charsys/cstbr.h"
#include "zoanim.h"
#include "zoerror.h"
#include "zofilepak.h"
#include "zohgobj.h"
#include "zohgobjeval.h"
#include "zolistman.h"
#include "zoplatform.h"
#include "zorndr.h"
#include "zostring.h"

namespace {

// Asset addresses travel as 32-bit words in the cursor and end arguments and in loadInfo. Ptr
// turns a word back into a pointer, so the round trip holds only for addresses that fit in 32
// bits.
uint32_t Word(const void *p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}
template <class T> T *Ptr(uint32_t word) {
    return reinterpret_cast<T *>(static_cast<uintptr_t>(word));
}

// Kind 0, the first file of an entry, takes extAnim; any other kind takes extAnim2.
const char *Ext(const CHARANIMFILE &f) {
    return f.kind ? CharBase.extAnim2 : CharBase.extAnim;
}

// name + extension into out (truncated to the buffer).
void WithExt(char *out, int size, const CHARDEF *def, int name, const char *ext) {
    std::snprintf(out, size_t(size), "%s%s", CharString(def, name), ext);
}

// The file name of a separate asset: path\name+ext, or the bare name.
void FileName(char *out, int size, const CHARDEF *def, int name, const char *ext) {
    // Offset 0 is where the definition's string block begins, so a path of 0 counts as not set.
    // Path "chars" and name "hero" give chars\hero plus the extension.
    if (def->path)
        std::snprintf(out, size_t(size), "%s\\%s%s", CharString(def, def->path),
                      CharString(def, name), ext);
    else
        WithExt(out, size, def, name, ext);
}

// The assets from the pack at the cursor; 0 when the pack did not load.
int LoadFromPak(CHARDEF *def, const char *pakName, uint32_t *cursor, uint32_t end) {
    // The loader advances this copy; the caller's cursor takes its value only after the pack has
    // loaded.
    uint8_t *at = Ptr<uint8_t>(*cursor);
    // On 128: the model's geometry streams are 128-byte aligned within the pack.
    ZoFilePak *pak = ZoFilePakLoad(pakName, &at, Ptr<uint8_t>(end), 128);
    if (!pak)
        return 0; // the cursor stays: the separate files go where the pack was
    *cursor = Word(at);
    char name[256];
    WithExt(name, sizeof name, def, def->objectName, CharBase.extModel);
    const int model = ZoFilePakFind(pak, name);
    // A pack that lacks a wanted entry still returns 1, so charbaseLoadAssets does not go on to
    // the separate files. The compaction is not reached either, and the cursor stays behind the
    // whole pack.
    if (!model) {
        ZoError("Pakfile does not contain the object file '%s'", name);
        return 1;
    }
    // Every wanted entry has to be marked before the compaction, which drops the unmarked ones.
    // The model is marked here and the animation files in the loop below.
    ZoFilePakSetKeep(pak, model, 1);
    for (int i = 0; i < def->animFileCount; i++) {
        WithExt(name, sizeof name, def, def->animFiles[i].name, Ext(def->animFiles[i]));
        const int entry = ZoFilePakFind(pak, name);
        if (!entry) {
            ZoError("Pakfile does not contain the anim file '%s'", name);
            return 1;
        }
        ZoFilePakSetKeep(pak, entry, 1);
    }
    *cursor -= uint32_t(ZoFilePakCompact(pak));
    void *data = nullptr;
    int size = 0;
    WithExt(name, sizeof name, def, def->objectName, CharBase.extModel);
    ZoFilePakGetEntry(pak, ZoFilePakFind(pak, name), &data, &size);
    // The compaction has already moved the cursor down, so whatever the reader places at the
    // cursor follows the kept entries instead of leaving a gap.
    def->model = data ? ZoGHGReadEx(data, cursor, end) : nullptr;
    if (!def->model) {
        ZoError("unable to load %s", name); // refused by the reader: damaged
        return 1;
    }
    // Kept entries are found again by name: compaction moved their data.
    for (int i = 0; i < def->animFileCount; i++) {
        CHARANIMFILE &f = def->animFiles[i];
        WithExt(name, sizeof name, def, f.name, Ext(f));
        void *image = nullptr;
        if (ZoFilePakGetEntry(pak, ZoFilePakFind(pak, name), &image, &size))
            f.data = static_cast<ZoAnimData *>(ZoAnimData2LoadBuff(size, &image));
        f.loadInfo = Word(image);
        // The first animation that fails ends the loop. Files after it keep no data from this
        // load, and CharEntryAnim hands out whatever pointer their record holds.
        if (!f.data) {
            ZoError("unable to load %s", name);
            return 1;
        }
    }
    return 1;
}

// Model first, then the animation files in table order, all placed through the same cursor. A
// failure is reported and ends the load, but nothing is returned: the caller counts the use either
// way.
void LoadSeparate(CHARDEF *def, uint32_t *cursor, uint32_t end) {
    char name[300];
    FileName(name, sizeof name, def, def->objectName, CharBase.extModel);
    def->model = ZoGHGRead(name, cursor, end);
    if (!def->model) {
        ZoError("unable to load %s", name);
        return;
    }
    for (int i = 0; i < def->animFileCount; i++) {
        CHARANIMFILE &f = def->animFiles[i];
        FileName(name, sizeof name, def, f.name, Ext(f));
        void *image = nullptr;
        f.data = static_cast<ZoAnimData *>(ZoAnimDataLoadNamedEx(name, cursor, end, &image));
        f.loadInfo = Word(image);
        if (!f.data) {
            ZoError("unable to load %s", name);
            return;
        }
    }
}

// Works for any table whose records hold a name offset, here groups, points of interest and joint
// definitions. With duplicate names the lowest index wins.
template <class T> int FindName(const CHARDEF *def, const T *table, int count, const char *name) {
    if (!def || !table || !name || !def->strings)
        return -1;
    for (int i = 0; i < count; i++)
        if (ZoStrICmp(CharString(def, table[i].name), name) == 0)
            return i;
    return -1;
}

// Empties an instance's list into a shared free list by pushing each node on its front, so a list
// A, B, C is handed out again as C, B, A. The head moves on before the node's next link is
// overwritten.
template <class Node> void FreeAll(Node **head, Node **tail, Node **freeList) {
    while (Node *n = *head) {
        *head = n->next;
        n->next = *freeList;
        n->prev = nullptr;
        *freeList = n;
    }
    *tail = nullptr;
}

// Moves the first free node to the tail of the list, so callbacks run in the order they were
// added. An empty free list gives null and changes nothing. Only the links are set here: the
// caller must fill the rest, which still holds values from an earlier use.
template <class Node> Node *TakeNode(Node **freeList, Node **head, Node **tail) {
    Node *n = *freeList;
    if (!n)
        return nullptr;
    *freeList = n->next;
    n->next = nullptr;
    n->prev = *tail;
    if (*tail)
        (*tail)->next = n;
    else
        *head = n;
    *tail = n;
    return n;
}

} // namespace

// An entry without a file carries index -1, which the range check turns into null.
const void *CharEntryAnim(const CHARDEF *def, int file) {
    if (!def || file < 0 || file >= def->animFileCount || !def->animFiles)
        return nullptr;
    return def->animFiles[file].data;
}

float CharStateEndTime(const CHARDEF *def, const CHARANIMSTATE *state) {
    const void *anim = state->entry ? CharEntryAnim(def, state->entry->animFile) : nullptr;
    return anim ? ZoAnimDataEndTime(anim) : 0.0f;
}

// Goes through two tables: the definition's record gives a point number, and the model's point map
// gives the joint. If record 2 has value 5 and pointMap[5] is 9, the matrix is that of joint 9. On
// a 0 return, out is left untouched.
int CharPoiJointMatrix(const CHARINST *inst, int poi, const VuMtx *joints, VuMtx *out) {
    const CHARDEF *def = inst->def;
    const ZoHGobj *model = def ? def->model : nullptr;
    if (!model || poi < 0 || poi >= def->poiDefCount)
        return 0;
    const int value = def->poiDefs[poi].value;
    if (!model->pointMap || value >= model->pointMapCount)
        return 0;
    const uint8_t joint = model->pointMap[value];
    if (joint >= model->jointCount)
        return 0;
    ZoHGobjJointMatrix(model, joint, joints, out);
    return 1;
}

// Counts uses: only the first call loads, and later ones leave the cursor alone and return the
// raised count. A load that reported errors is counted too, so a nonzero result does not prove
// that model is set.
int16_t charbaseLoadAssets(CHARDEF *def, uint32_t *cursor, uint32_t end) {
    if (!def || !cursor)
        return 0;
    if (def->useCount != 0) {
        charbaseResolveEntryTimes(def);
        return ++def->useCount;
    }
    *cursor = (*cursor + 63) & ~63u;
    // Taken after the cursor was rounded up to a multiple of 64 (100 becomes 128), so the padding
    // lies outside the range from assetStart to assetEnd.
    def->assetStart = Ptr<void>(*cursor);
    char pakName[300];
    std::snprintf(pakName, sizeof pakName, "%s\\%s_%s.pak",
                  def->path ? CharString(def, def->path) : "", CharString(def, def->name),
                  ZoPlatformName);
    int loaded = 0;
    if (CharBase.pakEnabled && def->path)
        loaded = LoadFromPak(def, pakName, cursor, end);
    if (!loaded) {
        if (CharBase.pakEnabled) {
            if (CharBase.pakRequired)
                ZoError("Could not find PAKfile %s - falling back to separate files", pakName);
            else
                ZoDebugMsg("Could not find PAKfile %s - falling back to separate files", pakName);
        }
        LoadSeparate(def, cursor, end);
    }
    def->assetEnd = Ptr<void>(*cursor);
    // Frame times can be turned into fractions only now, because that needs the end times of the
    // loaded animations.
    charbaseResolveEntryTimes(def);
    return ++def->useCount;
}

// Needs a definition whose assets were loaded at least once, since a useCount of 0 is refused.
// Returns null as well when the pool has no record left.
CHARINST *charbaseCreateInstance(CHARDEF *def) {
    if (!def || def->useCount == 0 || !CharBase.instances)
        return nullptr;
    // The record stays out of the instance list until it is filled, so a walk over the list does
    // not meet a half-built instance.
    CHARINST *inst = static_cast<CHARINST *>(ZoListManAllocUnlinked(CharBase.instances));
    if (!inst)
        return nullptr;
    // A pool record is the structure plus the data of all modules, and both are cleared together.
    const int size = int(sizeof(CHARINST)) + charbaseModuleDataSize();
    std::memset(static_cast<void *>(inst), 0, size_t(size));
    inst->matrix = ZoMtxIdentityConst;
    inst->def = def;
    inst->lastPos = {FLT_MAX, FLT_MAX, FLT_MAX};
    inst->tbrScale = {def->tbrScale[0], def->tbrScale[1], def->tbrScale[2]};
    if (const ZoHGobj *m = def->model) {
        inst->boundsMin = m->min;
        inst->boundsMax = m->max;
    }
    const ZoVec &lo = inst->boundsMin, &hi = inst->boundsMax;
    inst->centre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
    const float ex = hi.x - lo.x, ey = hi.y - lo.y, ez = hi.z - lo.z;
    // 0 when the height is at least as large as both other extents, else 1. Extents 1, 2, 1 give 0
    // and 3, 1, 2 give 1; without a model all are zero, which gives 0.
    inst->flat = ey >= ex && ey >= ez ? 0 : 1;
    inst->terrA = 0.3f;
    inst->terrB = 1.0f;
    inst->distScale = 1.0f;
    // The cleared record would name group 0 as current and next, so both become -1 before
    // charbaseSetAnim starts the first group.
    inst->cur.group = -1;
    inst->next.group = -1;
    charbaseSetAnim(inst, 0, CHARSETANIM_DIRECT);
    ZoListManLinkTail(CharBase.instances, inst);
    // Modules come last so that their create functions find the instance complete, animated and
    // linked.
    for (int i = 0; i < CharBase.moduleCount; i++)
        if (CharBase.modules[i].create)
            CharBase.modules[i].create(inst, CharModuleData(inst, i));
    return inst;
}

void charbaseDestroyInstance(CHARINST *inst) {
    if (!inst)
        return;
    // Modules go first, while the instance and its lists are still intact.
    for (int i = 0; i < CharBase.moduleCount; i++)
        if (CharBase.modules[i].destroy)
            CharBase.modules[i].destroy(inst, CharModuleData(inst, i));
    if (inst->tbr)
        tbrReleaseObject(inst->tbr);
    inst->tbr = 0;
    // Nodes still queued belong to pools shared by all instances and would be lost to them if the
    // record were freed first.
    FreeAll(&inst->jointCbHead, &inst->jointCbTail, &CharBase.jointCbFree);
    FreeAll(&inst->overrideHead, &inst->overrideTail, &CharBase.overrideFree);
    ZoListManFree(inst);
}

CHARINST *charbaseCreateInstanceByName(const char *name) {
    return charbaseCreateInstance(charbaseFindCharDef(name));
}

// The used list has the newest definition at its head, so of two with the same name the later one
// is found.
CHARDEF *charbaseFindCharDef(const char *name) {
    if (!name)
        return nullptr;
    for (CHARDEF *def = CharBase.usedDefs; def; def = def->next)
        if (def->strings && ZoStrICmp(CharString(def, def->name), name) == 0)
            return def;
    return nullptr;
}

// Null starts the walk and a null result ends it; each result is passed back in to get the next.
CHARDEF *charbaseNextCharDef(CHARDEF *def) {
    return def ? def->next : CharBase.usedDefs;
}

int charbaseFindAnimGroup(const CHARDEF *def, const char *name) {
    return def ? FindName(def, def->groups, def->groupCount, name) : -1;
}
int charbaseFindInstAnimGroup(const CHARINST *inst, const char *name) {
    return inst ? charbaseFindAnimGroup(inst->def, name) : -1;
}
int charbaseFindPOI(const CHARDEF *def, const char *name) {
    return def ? FindName(def, def->poiDefs, def->poiDefCount, name) : -1;
}
int charbaseFindInstPOI(const CHARINST *inst, const char *name) {
    return inst ? charbaseFindPOI(inst->def, name) : -1;
}
int charbaseFindDefJoint(const CHARDEF *def, const char *name) {
    return def ? FindName(def, def->jointDefs, def->jointDefCount, name) : -1;
}
int charbaseFindJoint(const CHARINST *inst, const char *name) {
    return inst ? charbaseFindDefJoint(inst->def, name) : -1;
}

// poi indexes the definition's table, but the node stores that record's value, the index into the
// model's point map. The checks come before TakeNode, so a refused call uses up no node.
int charbaseAddJointCallback(CHARINST *inst, int poi, CharJointCbFn fn, void *userData,
                             uint32_t argument) {
    const CHARDEF *def = inst ? inst->def : nullptr;
    const ZoHGobj *model = def ? def->model : nullptr;
    if (!model || poi < 0 || poi >= def->poiDefCount ||
        def->poiDefs[poi].value >= model->pointMapCount)
        return 0;
    CHARJOINTCB *n = TakeNode(&CharBase.jointCbFree, &inst->jointCbHead, &inst->jointCbTail);
    if (!n)
        return 0;
    n->argument = argument;
    n->poi = def->poiDefs[poi].value;
    n->function = reinterpret_cast<void *>(fn);
    n->userData = userData;
    return 1;
}

// Works like charbaseAddJointCallback, with the joint definitions checked against the model's
// joint map.
int charbaseAddJointOverride(CHARINST *inst, int joint, CharJointOverrideFn fn, void *userData) {
    const CHARDEF *def = inst ? inst->def : nullptr;
    const ZoHGobj *model = def ? def->model : nullptr;
    if (!model || joint < 0 || joint >= def->jointDefCount ||
        def->jointDefs[joint].value >= model->jointMapCount)
        return 0;
    CHARJOINTOVERRIDE *n =
        TakeNode(&CharBase.overrideFree, &inst->overrideHead, &inst->overrideTail);
    if (!n)
        return 0;
    n->joint = def->jointDefs[joint].value;
    n->function = reinterpret_cast<void *>(fn);
    n->userData = userData;
    return 1;
}

// Runs the queue with one matrix at the centre of the bounds instead of the joints' own. The nodes
// stay queued, unlike in CharBaseRunJointCallbacks.
void charbaseCallJointCallbacks(CHARINST *inst) {
    if (!inst)
        return;
    VuMtx m = ZoMtxIdentityConst;
    m.m[3][0] = inst->centre.x;
    m.m[3][1] = inst->centre.y;
    m.m[3][2] = inst->centre.z;
    for (CHARJOINTCB *n = inst->jointCbHead; n; n = n->next)
        if (n->function)
            reinterpret_cast<CharJointCbFn>(n->function)(inst, &m, n->userData, n->argument);
}

// Both arrays must have room for CHAR_MAX_OVERRIDES items. Each function starts from an identity
// matrix and edits it in place. The queue is left as it is; CharBaseFreeOverrides empties it.
int charbaseCollectJointOverrides(CHARINST *inst, VuMtx *matrices, int16_t *joints) {
    if (!inst)
        return 0;
    int count = 0;
    for (CHARJOINTOVERRIDE *n = inst->overrideHead; n; n = n->next) {
        if (!n->function)
            continue;
        if (count == CHAR_MAX_OVERRIDES)
            return 0; // more than the arrays hold: none apply
        joints[count] = int16_t(n->joint);
        matrices[count] = ZoMtxIdentityConst;
        reinterpret_cast<CharJointOverrideFn>(n->function)(inst, &matrices[count], n->userData);
        count++;
    }
    return count;
}

void CharBaseFreeOverrides(CHARINST *inst) {
    FreeAll(&inst->overrideHead, &inst->overrideTail, &CharBase.overrideFree);
}

void CharBaseRunJointCallbacks(CHARINST *inst, const VuMtx *joints) {
    for (CHARJOINTCB *n = inst->jointCbHead; n; n = n->next) {
        if (!n->function)
            continue;
        const ZoHGobj *model = inst->def->model;
        VuMtx m = ZoMtxIdentityConst;
        // A point outside the map becomes 255. When the joint number is not below the model's
        // joint count, the callback still runs, with the identity matrix.
        const uint8_t joint =
            n->poi >= 0 && n->poi < model->pointMapCount ? model->pointMap[n->poi] : 255;
        if (joint < model->jointCount)
            ZoHGobjJointMatrix(model, joint, joints, &m);
        reinterpret_cast<CharJointCbFn>(n->function)(inst, &m, n->userData, n->argument);
    }
    // The loop reads next after each call, so a callback queued by another one during the pass
    // joins the tail, runs in the same pass and is freed here too.
    FreeAll(&inst->jointCbHead, &inst->jointCbTail, &CharBase.jointCbFree);
}

// Only the model comes from the instance. Matrix, layers, joints and weights are those the most
// recent draw left in CharBase, so this has to follow a draw of the same instance.
void charbaseRedrawLast(CHARINST *inst) {
    if (!inst || !inst->def || !inst->def->model)
        return;
    CharRenderFn render = CharBase.render ? CharBase.render : ZoRndrHGobj;
    render(inst->def->model, &CharBase.lastMatrix, CharBase.layerCount, CharBase.layerList,
           CharBase.joints, CharBase.lastWeights, 0);
}

void charbaseSetRenderer(CharRenderFn render) {
    CharBase.render = render;
}

void charbaseReadCharacterCmd(ZoFPar *parser) {
    // Without a relocation cursor the definition's records stay in the shared pools after
    // ENDCHARACTER.
    if (ZoFParGetWord(parser))
        charbaseReadCharacter(parser, parser->word, nullptr, 0);
}
