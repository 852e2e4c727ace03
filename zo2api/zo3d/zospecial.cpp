// Specials. A valid handle holds its scene and one of a static special
// record or a display instance; every operation answers 0 or null for a
// null handle, a handle without a scene or a kind it has no data for.
#include "zospecial.h"

#include <cstring>

#include "zo3d_state.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zoerror.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zospecial_local.h"
#include "zostring.h"

// Gives a special one set of operations whichever kind of record lies behind its handle. Search
// and the find calls fill handles; Display and Static then turn a handle into its display instance
// or its static record, and an operation tries Display first and falls back to Static. Beside the
// handles sits one shared draw state, which the setters fill and ZoSpecialSubstMtl reads, so a
// setting stays in force until it is set again or reset. The draw calls pick the display-list path
// for instances and the renderer's object path for static specials.
constinit ZoSpecialState ZoSpecialData{};
// A reference onto the field, so renewing the state in ZoSpecialModuleReset also changes what
// users of this name see.
int &ZoSpecialWarnings = ZoSpecialData.warnings;

void ZoSpecialModuleReset() {
    Zo3dStateRenew(ZoSpecialData);
}

namespace {

// A handle without a scene gives null even if it holds an instance, so callers may use h->scene
// freely once this returns non-null.
ZoDisplayInstance *Display(const ZoHSpecial *h) {
    return h && h->scene ? h->instance : nullptr;
}
const ZoDisplayScene *DisplayOf(const ZoGScn *scene) {
    const ZoDisplayScene *d = scene->displayScene;
    return d && d->instances && d->instanceCount > 0 ? d : nullptr;
}
// Both 0 and all ones mean that no outside matrix is attached; the field must pass this test
// before it is turned into a pointer.
bool HasExternal(const ZoDisplayInstance *i) {
    return i->external != 0 && i->external != 0xFFFFFFFFu;
}
void NotFound(const char *name) {
    ZO_DEBUGMSG("ZoSpecialFind: Unable to find special object <%s>", name);
}

// The candidates of a search, in order: the display scene's instances when
// there is one, else the static specials. test(name, k) is true on a match.
template <typename Test> int Search(ZoGScn *scene, ZoHSpecial *out, int max, Test test) {
    // The count doubles as the output index: test receives the slot the match would take, so a
    // caller can fill a parallel array at the same position. A max of 0 or less finds nothing.
    int found = 0;
    // The mere presence of a display scene decides the branch: with one that has no instances the
    // result is 0, and the static specials are not looked at.
    if (const ZoDisplayScene *d = scene->displayScene) {
        for (int32_t i = 0; i < d->instanceCount && d->instances && found < max; i++)
            if (d->instances[i].name && test(d->instances[i].name, found)) {
                // Without an output array the matches are still counted, up to max.
                if (out)
                    out[found] = {scene, nullptr, &d->instances[i]};
                found++;
            }
        return found;
    }
    for (int32_t i = 0; i < scene->specialCount && scene->specials && found < max; i++)
        if (scene->specials[i].name && test(scene->specials[i].name, found)) {
            if (out)
                out[found] = {scene, &scene->specials[i], nullptr};
            found++;
        }
    return found;
}

// The handle's static special record, or null (no scene, or a display instance).
ZoSpecialRec *Static(const ZoHSpecial *h) {
    return h && h->scene && !h->instance ? h->special : nullptr;
}

} // namespace

void ZoSpecialClear(ZoHSpecial *h) {
    if (h)
        *h = {nullptr, nullptr, nullptr};
}

// Looks at the record pointers alone, so a handle with a record but no scene counts as existing
// although Display and Static refuse it.
int ZoSpecialExists(const ZoHSpecial *h) {
    return h && (h->special || h->instance) ? 1 : 0;
}

const void *ZoSpecialGetRecord(const ZoHSpecial *h) {
    if (!h)
        return nullptr;
    if (h->instance)
        return h->instance;
    return h->special;
}

const char *ZoSpecialGetName(const ZoHSpecial *h) {
    if (const ZoDisplayInstance *i = Display(h))
        return i->name;
    const ZoSpecialRec *r = Static(h);
    return r ? r->name : nullptr;
}

// Returns a live pointer, not a copy: the attached outside matrix if there is one, else the one
// stored in the instance. Writing through it changes that matrix itself.
VuMtx *ZoSpecialGetMatrix(const ZoHSpecial *h) {
    if (ZoDisplayInstance *i = Display(h))
        return HasExternal(i) ? reinterpret_cast<VuMtx *>(uintptr_t(i->external))
                              : reinterpret_cast<VuMtx *>(i->drawn);
    const ZoSpecialRec *r = Static(h);
    if (!r || !r->instance)
        return nullptr;
    return r->instance->external ? r->instance->external : &r->instance->matrix;
}

uint32_t ZoSpecialGetUserFlag(const ZoHSpecial *h) {
    if (const ZoDisplayInstance *i = Display(h))
        return i->flags & ZOSPECIAL_USER_FLAG;
    const ZoSpecialRec *r = Static(h);
    return r ? r->flags & ZOSPECIAL_USER_FLAG : 0;
}

// Clears the handle before the arguments are checked, so each failing return leaves it empty and a
// caller may reuse an old handle.
int ZoSpecialFind(ZoGScn *scene, ZoHSpecial *h, const char *name, int warn) {
    ZoSpecialClear(h);
    if (!scene || !name)
        return 0;
    if (Search(scene, h, 1, [&](const char *n, int) { return !ZoStrICmp(n, name); }))
        return 1;
    // With a display scene the module-wide switch decides about the message and warn is ignored;
    // without one, warn alone decides.
    if (scene->displayScene ? ZoSpecialWarnings : warn)
        NotFound(name);
    ZoSpecialClear(h);
    return 0;
}

// Fills h from the front and returns the number found; entries from that number on keep their old
// contents, so callers must go by the count.
int ZoSpecialFindMulti(ZoGScn *scene, ZoHSpecial *h, const char *part, int max, int warn) {
    if (!scene) {
        ZO_DEBUGMSG("ZoSpecialFindMulti scene is NULL");
        return 0;
    }
    const int n = Search(scene, h, max, [&](const char *s, int) { return ZoStrIStr(s, part); });
    // The message appears whenever fewer than max were found, even if some were, and needs both
    // warn and the module-wide switch.
    if (n < max && warn && ZoSpecialWarnings)
        NotFound(part);
    return n;
}

int ZoSpecialFindMultiWild(ZoGScn *scene, ZoHSpecial *h, ZoSpecialMatch *matches,
                           const char *pattern, int max, int warn) {
    if (!scene) {
        ZO_DEBUGMSG("ZoSpecialFindMulti scene is NULL");
        return 0;
    }
    const char *star = std::strchr(pattern, '*');
    // Lengths of the fixed text before and after the first '*'. For "door_*_l" they are 5 and 2,
    // so the name "door_03_l", 9 long, leaves 9 - 5 - 2 = 2 characters: "03".
    const size_t prefix = star ? size_t(star - pattern) : 0,
                 suffix = star ? std::strlen(star + 1) : 0;
    const int n = Search(scene, h, max, [&](const char *s, int k) {
        if (ZoStrMatchWildcard(pattern, s, nullptr) != 0)
            return false;
        // Runs after the pattern has matched, and k is the slot Search is about to fill, so
        // matches[k] belongs to h[k].
        if (matches) {
            // The part the '*' stood for, cut to the record.
            const size_t len = std::strlen(s);
            // The length test keeps the unsigned subtraction from wrapping round. A pattern
            // without '*' gives an empty text.
            size_t m = star && len >= prefix + suffix ? len - prefix - suffix : 0;
            // Leaves one byte of the record for the terminating zero.
            if (m > sizeof matches[k].text - 1)
                m = sizeof matches[k].text - 1;
            std::memcpy(matches[k].text, s + prefix, m);
            matches[k].text[m] = 0;
        }
        return true;
    });
    if (n < max && warn && ZoSpecialWarnings)
        NotFound(pattern);
    return n;
}

// Prefers the static specials and turns to the display instances when there are none, the reverse
// of the order in Search. The first record is taken without looking at its name.
int ZoSpecialGetFirst(ZoGScn *scene, ZoHSpecial *h, int warn) {
    ZoSpecialClear(h);
    if (scene && scene->specialCount > 0 && scene->specials) {
        *h = {scene, scene->specials, nullptr};
        return 1;
    }
    if (const ZoDisplayScene *d = scene ? DisplayOf(scene) : nullptr) {
        *h = {scene, nullptr, d->instances};
        return 1;
    }
    if (warn)
        ZO_DEBUGMSG("ZoSpecialGetFirst: Scene contains no special objects");
    return 0;
}

void ZoSpecialSetVisible(const ZoHSpecial *h, int on) {
    if (ZoDisplayInstance *i = Display(h)) {
        // Sets or clears bits 1 and 9 together; ZoSpecialGetVisible reads bit 1 back.
        i->flags = on ? i->flags | 0x202u : i->flags & ~0x202u;
        ZoDisplayScene *d = h->scene->displayScene;
        // A baked scene keeps a second flag byte per object, whose bit 0 has to follow the
        // instance. An instance without an object has a negative index and is skipped.
        if (d && (d->flags & ZODS_BAKED) && d->objectFlags && i->object >= 0)
            d->objectFlags[i->object] =
                uint8_t(on ? d->objectFlags[i->object] | 1 : d->objectFlags[i->object] & ~1);
        return;
    }
    ZoSpecialRec *r = Static(h);
    if (!r)
        return;
    // For a static special, visibility is bit 0 of the instance flags. The record's user flag is
    // changed along with it, so ZoSpecialGetUserFlag reports the new setting too.
    if (r->instance)
        r->instance->flags = on ? r->instance->flags | 1u : r->instance->flags & ~1u;
    r->flags = on ? r->flags | ZOSPECIAL_USER_FLAG : r->flags & ~ZOSPECIAL_USER_FLAG;
}

// A static special without an instance counts as not visible, whatever its record's flags say.
int ZoSpecialGetVisible(const ZoHSpecial *h) {
    if (const ZoDisplayInstance *i = Display(h))
        return (i->flags >> 1) & 1;
    const ZoSpecialRec *r = Static(h);
    return r && r->instance ? int(r->instance->flags & 1) : 0;
}

// --- Draw state -------------------------------------------------------------

namespace {
ZoSpecialState &st = ZoSpecialData;

// Changes one bit and returns the whole flag word, which the setters hand on to their callers.
uint32_t Mark(uint32_t bit, bool on) {
    st.drawState.flags = on ? st.drawState.flags | bit : st.drawState.flags & ~bit;
    return st.drawState.flags;
}
} // namespace

const ZoDlistDrawState *ZoSpecialDrawState() {
    return &st.drawState;
}
void ZoSpecialResetDrawState() {
    st.drawState = ZOSPECIAL_DRAW_START;
}

// The override comes first, and the table is then indexed by the override's own replaceIndex, not
// by that of the material passed in. Index 0 means not replaceable, and an empty table entry keeps
// the material. The table is consulted once, so a replacement is not itself replaced.
ZoMtl *ZoSpecialSubstMtl(ZoMtl *m) {
    if (st.drawState.overrideMtl)
        m = st.drawState.overrideMtl;
    if (m && st.drawState.replaceTable && m->replaceIndex)
        if (ZoMtl *r = st.drawState.replaceTable[m->replaceIndex])
            m = r;
    return m;
}

uint32_t ZoSpecialSetOverrideMtl(ZoMtl *mtl) {
    st.drawState.overrideMtl = mtl;
    return Mark(ZOSPECIAL_DS_OVERRIDE_MTL, mtl != nullptr);
}
uint32_t ZoSpecialSetReplaceTable(const void *owner, ZoMtl *const *table) {
    st.drawState.replaceOwner = owner;
    // The owner switches the table on: without one the table is dropped even if the caller passed
    // it, which keeps the pointer and the flag in step.
    st.drawState.replaceTable = owner ? table : nullptr;
    return Mark(ZOSPECIAL_DS_REPLACE_TABLE, owner != nullptr);
}
uint32_t ZoSpecialSetRenderParam(void *param, float value) {
    st.drawState.renderParam = param;
    // Switching the parameter off leaves the last value in place.
    if (param)
        st.drawState.renderValue = value;
    return Mark(ZOSPECIAL_DS_RENDER_PARAM, param != nullptr);
}
// -1 stands for no forced result. The former setting is returned so that a caller can put it back;
// if -1 came back, that means calling again with on set to 0.
int ZoSpecialForceClipResult(int on, int value) {
    const int previous = st.drawState.forcedClip;
    st.drawState.forcedClip = on ? value : -1;
    return previous;
}

// Stores the pointer without copying, so the states must outlive the draws that use them.
void ZoSpecialSetVertexStates(const ZoVertexStates *states) {
    st.drawState.vertexStates = states;
}
void ZoSpecialVertexOffsets(const uint32_t (*table)[4], int count) {
    st.drawState.vertexOffsets = table;
    // The count is forced to 0 without a table, so a loop over it cannot touch a null pointer.
    st.drawState.vertexOffsetCount = table ? count : 0;
}

// Carves the header and its state bytes out of the caller's memory and moves the cursor past them.
// No limit is passed in, so the caller must provide enough room, and groups must lie in 0 to 255
// because it is stored in a byte.
ZoVertexStates *ZoVertexStatesCreate(int groups, uint8_t **cursor) {
    uintptr_t at = (uintptr_t(*cursor) + 3) & ~uintptr_t(3);
    ZoVertexStates *v = reinterpret_cast<ZoVertexStates *>(at);
    // The state bytes begin on a 16-byte boundary after the header, as they are handled in whole
    // quadwords.
    at = (at + sizeof(ZoVertexStates) + 15) & ~uintptr_t(15);
    v->groups = uint8_t(groups);
    // Rounds up to whole quadwords: 17 groups give (17 + 15) / 16 = 2, so 32 bytes are cleared and
    // 15 of them are padding.
    v->quadwords = uint8_t((groups + 15) / 16);
    v->pad[0] = v->pad[1] = 0;
    v->states = reinterpret_cast<uint8_t *>(at);
    memset(v->states, 0, size_t(v->quadwords) * 16);
    *cursor = v->states + size_t(v->quadwords) * 16;
    return v;
}

void ZoVertexStatesSetGroupState(ZoVertexStates *states, int group, uint8_t value) {
    if (!states) {
        ZO_ERROR("ZoVertexStatesSetGroupState - Error: The vertex states can not be NULL\n");
        return;
    }
    if (group < 0 || group >= states->groups) {
        ZO_ERROR("ZoVertexStatesSetGroupState - Error: The group is out of range\n");
        return;
    }
    states->states[group] = value;
}

// --- Handle operations --------------------------------------------------------

namespace {

// The last object of a static special's chain (a chain never longer than
// the object table).
ZoGobj *LastOf(const ZoHSpecial *h) {
    ZoGobj *o = ZoSpecialGetObject(h);
    for (int32_t n = 0; o && o->nextObject && n < h->scene->objectCount; n++)
        o = o->nextObject;
    return o;
}

// A display instance's nearest level: the one past its non-zero distances.
const ZoDisplayLod *NearestLod(const ZoDisplayInstance *i) {
    if (!i->lods)
        return nullptr;
    int level = 0;
    // A distance of 0 ends the list, so there is one more level than there are distances: with
    // {10, 30, 0} the loop stops at 2 and lods[2] is returned. Without a distance list it is
    // lods[0].
    while (i->lodDistances && i->lodDistances[level] != 0.0f)
        level++;
    return &i->lods[level];
}

// Row 3 of the matrix holds the translation, and its first three floats are the position.
float *Translation(VuMtx *m) {
    return m ? m->m[3] : nullptr;
}

} // namespace

ZoGobj *ZoSpecialGetObject(const ZoHSpecial *h) {
    // A display instance names its scene object too (-1: none), so the
    // object and wind fields can draw a display-scene special's object.
    int i = -1;
    if (const ZoDisplayInstance *d = Display(h))
        i = d->object;
    else if (const ZoSpecialRec *r = Static(h); r && r->instance)
        i = r->instance->objectIndex;
    // Display and Static accept a null handle, but the lookup below uses h and its scene directly,
    // so both are checked here.
    if (!h || !h->scene || !h->scene->objects)
        return nullptr;
    return i >= 0 && i < h->scene->objectCount ? h->scene->objects[i] : nullptr;
}

// Compares records and not scenes. Two empty handles are not the same, since a null record matches
// nothing.
int ZoSpecialIsSame(const ZoHSpecial *a, const ZoHSpecial *b) {
    if (!a || !b)
        return 0;
    if (a->special && a->special == b->special)
        return 1;
    return a->instance && a->instance == b->instance ? 1 : 0;
}

// The number has two meanings: for a display instance it is the scene object it names, for a
// static special the position of its instance in the scene's instance array. -1 means that there
// is none.
int ZoSpecialGetIndex(const ZoHSpecial *h) {
    if (const ZoDisplayInstance *i = Display(h))
        return i->object;
    const ZoSpecialRec *r = Static(h);
    const ZoGScn *s = r ? h->scene : nullptr;
    if (!r || !r->instance || !s->instances)
        return -1;
    // Works on plain addresses because the instance need not lie inside the scene's array, where
    // pointer subtraction would be undefined. The result counts if the address is not before the
    // array, falls exactly on an element and is below the instance count.
    const uintptr_t at = reinterpret_cast<uintptr_t>(r->instance),
                    first = reinterpret_cast<uintptr_t>(s->instances);
    const uintptr_t k = (at - first) / sizeof(ZoGScnInstance);
    return at >= first && (at - first) % sizeof(ZoGScnInstance) == 0 &&
                   k < uintptr_t(s->instanceCount)
               ? int(k)
               : -1;
}

void ZoSpecialSetUserFlag(const ZoHSpecial *h, int on) {
    uint32_t *flags = nullptr;
    if (ZoDisplayInstance *i = Display(h))
        flags = &i->flags;
    else if (ZoSpecialRec *r = Static(h))
        flags = &r->flags;
    if (flags)
        *flags = on ? *flags | ZOSPECIAL_USER_FLAG : *flags & ~ZOSPECIAL_USER_FLAG;
}

void ZoSpecialListDump(const ZoGScn *scene) {
    if (!scene)
        return;
    for (int32_t i = 0; scene->specials && i < scene->specialCount; i++)
        ZO_DEBUGMSG("Obj %d) <%s>", int(i), scene->specials[i].name);
    if (const ZoDisplayScene *d = scene->displayScene)
        for (int32_t i = 0; d->instances && i < d->instanceCount; i++)
            ZO_DEBUGMSG("Obj %d) <%s>", int(i), d->instances[i].name);
}

// Unlike ZoSpecialGetMatrix this does not fall back to the stored matrix, so null here means that
// no outside matrix is attached.
VuMtx *ZoSpecialGetMatrixPtr(const ZoHSpecial *h) {
    if (const ZoDisplayInstance *i = Display(h))
        return HasExternal(i) ? reinterpret_cast<VuMtx *>(uintptr_t(i->external)) : nullptr;
    const ZoSpecialRec *r = Static(h);
    return r && r->instance ? r->instance->external : nullptr;
}

int ZoSpecialHasMatrixPtr(const ZoHSpecial *h) {
    return ZoSpecialGetMatrixPtr(h) ? 1 : 0;
}

// Writes the matrix stored in the instance and leaves an attached outside matrix alone; while one
// is attached, ZoSpecialGetMatrix goes on returning that one.
void ZoSpecialSetMatrix(const ZoHSpecial *h, const VuMtx *m) {
    if (ZoDisplayInstance *i = Display(h)) {
        std::memcpy(i->drawn, m, 64);
        const ZoDisplayScene *d = h->scene->displayScene;
        // The update receives just the handle, so the new matrix has to be stored before this
        // call.
        if (d && (d->flags & ZODS_BAKED))
            ZoDisplayInstanceUpdateBounds(h);
        return;
    }
    const ZoSpecialRec *r = Static(h);
    if (r && r->instance)
        std::memcpy(&r->instance->matrix, m, 64);
}

// The base matrix is separate from the drawn one: changing it affects ZoSpecialGetPos and
// ZoSpecialDrawAtLocal but not ZoSpecialGetMatrix.
void ZoSpecialSetBaseMatrix(const ZoHSpecial *h, const VuMtx *m) {
    if (ZoDisplayInstance *i = Display(h))
        std::memcpy(i->base, m, 64);
    else if (ZoSpecialRec *r = Static(h))
        std::memcpy(r->base, m, 64);
}

float *ZoSpecialGetPos(const ZoHSpecial *h) {
    if (ZoDisplayInstance *i = Display(h))
        return i->base[3];
    ZoSpecialRec *r = Static(h);
    return r ? r->base[3] : nullptr;
}

float *ZoSpecialGetDrawnPos(const ZoHSpecial *h) {
    return Translation(ZoSpecialGetMatrix(h));
}

void ZoSpecialSetDrawnPos(const ZoHSpecial *h, const float *pos) {
    float *t = nullptr;
    if (ZoDisplayInstance *i = Display(h))
        t = i->drawn[3];
    else if (const ZoSpecialRec *r = Static(h))
        t = r->instance ? r->instance->matrix.m[3] : nullptr;
    // Copies three floats and leaves the fourth of the row as it is.
    if (t)
        std::memcpy(t, pos, 12);
}

// Leaves min and max untouched when there is no box, so callers should preset them. A static
// special answers with the last object of its chain.
void ZoSpecialGetBoundingBox(const ZoHSpecial *h, float *min, float *max) {
    const float *lo = nullptr, *hi = nullptr;
    if (const ZoDisplayInstance *i = Display(h)) {
        lo = i->boxMin;
        hi = i->boxMax;
    } else if (const ZoGobj *o = LastOf(h)) {
        lo = o->min;
        hi = o->max;
    }
    if (lo) {
        std::memcpy(min, lo, 12);
        std::memcpy(max, hi, 12);
    }
}

void ZoSpecialGetBoundingSphere(const ZoHSpecial *h, float *centre, float *radius) {
    if (const ZoDisplayInstance *i = Display(h)) {
        std::memcpy(centre, i->centre, 12);
        *radius = i->radius;
    } else if (const ZoGobj *o = ZoSpecialGetObject(h)) {
        std::memcpy(centre, o->centre, 12);
        *radius = o->centreRadius;
    }
}

float ZoSpecialGetReach(const ZoHSpecial *h) {
    if (const ZoDisplayInstance *i = Display(h)) {
        // The reach is the distance from the origin to the far side of the sphere: a centre of (3,
        // 0, 4) with radius 2 gives 5 + 2 = 7.
        const ZoVec c = {i->centre[0], i->centre[1], i->centre[2]};
        return ZoVecLength(&c) + i->radius;
    }
    const ZoGobj *o = ZoSpecialGetObject(h);
    return o ? o->centreRadiusSq : 0.0f; // the float after the radius
}

int ZoSpecialClipTest(const ZoHSpecial *h, const VuMtx *m) {
    if (const ZoDisplayInstance *i = Display(h))
        return ZoCameraClipTestBox(i->boxMin, i->boxMax, m, 0);
    const ZoGobj *o = ZoSpecialGetObject(h);
    return o ? ZoCameraClipTestBox(o->min, o->max, m, 0) : 0;
}

// Counts at the nearest detail level of an instance, or along the geometry list of a static
// special's last object. These are the numbers k that ZoSpecialGetGeomMtl accepts.
int ZoSpecialGetGeomCount(const ZoHSpecial *h) {
    if (const ZoDisplayInstance *i = Display(h)) {
        const ZoDisplayLod *lod = NearestLod(i);
        return lod ? lod->count : 0;
    }
    int n = 0;
    if (const ZoGobj *o = LastOf(h))
        for (const ZoGeom *g = o->geom; g; g = g->next)
            n++;
    return n;
}

ZoMtl *ZoSpecialGetGeomMtl(const ZoHSpecial *h, int k) {
    if (const ZoDisplayInstance *i = Display(h)) {
        const ZoDisplayScene *d = h->scene->displayScene;
        const bool single = !i->lodDistances || i->lodDistances[0] == 0.0f;
        const ZoDisplayLod *lod = single ? i->lods : NearestLod(i);
        if (!d || !d->materials || !lod || k < 0 || k >= lod->count)
            return nullptr;
        // The level stores block numbers, and the scene's materials are indexed by block, so the
        // number is checked against blockCount before use.
        const int b = lod->blocks[k];
        return b >= 0 && b < d->blockCount ? d->materials[b] : nullptr;
    }
    const ZoGobj *o = LastOf(h);
    const ZoGeom *g = o ? o->geom : nullptr;
    for (int n = 0; g && n < k; n++)
        g = g->next;
    // A negative k skips the loop and would otherwise yield the first geometry's material; a k
    // past the end has already run g down to null.
    return g && k >= 0 ? g->mtl : nullptr;
}

void ZoSpecialSetRenderPlane(const ZoHSpecial *h, int plane) {
    if (ZoGobj *o = LastOf(h))
        ZoGobjSetRenderPlane(o, plane);
}

void ZoSpecialSetMtlFlags(const ZoHSpecial *h, int a, int b) {
    if (ZoGobj *o = LastOf(h))
        ZoGobjSetMtlFlags(o, a, b);
}

// --- Drawing --------------------------------------------------------------------

int ZoSpecialDrawAt(const ZoHSpecial *h, const VuMtx *m) {
    if (!ZoRndrSpecialSceneOpen())
        return 0;
    if (Display(h))
        return ZoDlistInstanceDrawAt(h, m, 0, nullptr, nullptr);
    ZoGobj *o = ZoSpecialGetObject(h);
    return o ? ZoRndrSpecialObj(o, m) : 0;
}

int ZoSpecialDrawAtLocal(const ZoHSpecial *h, const VuMtx *m) {
    if (!ZoRndrSpecialSceneOpen())
        return 0;
    // The static record's base matrix is not 16-byte aligned: copied first.
    alignas(16) VuMtx own, at;
    if (const ZoDisplayInstance *i = Display(h)) {
        std::memcpy(&own, i->base, 64);
        ZoMtxMulAffine(&at, &own, m);
        return ZoDlistInstanceDrawAt(h, &at, 0, nullptr, nullptr);
    }
    const ZoSpecialRec *r = Static(h);
    ZoGobj *o = ZoSpecialGetObject(h);
    if (!o)
        return 0;
    // Here r cannot be null: with no display instance, the object was found through this same
    // static record.
    std::memcpy(&own, r->base, 64);
    ZoMtxMulAffine(&at, &own, m);
    return ZoRndrSpecialObj(o, &at);
}

int ZoSpecialDrawSkinnedAt(const ZoHSpecial *h, const void *joints, const VuMtx *m,
                           const void *skin) {
    return Display(h) ? ZoDlistInstanceDrawAt(h, m, 1, joints, skin) : 0;
}

int ZoSpecialDrawAtChecked(const ZoHSpecial *h, const void *joints, const VuMtx *m) {
    if (!ZoRndrSpecialSceneOpen())
        return 0;
    return Display(h) ? ZoDlistInstanceDrawAt(h, m, 1, joints, nullptr) : 0;
}

void ZoSpecialDrawManyAt(const ZoHSpecial *h, int n, const VuMtx *matrices, int clipTest) {
    if (!ZoRndrSpecialSceneOpen())
        return;
    if (Display(h)) {
        ZoDlistInstanceDrawMany(h, n, matrices, clipTest);
        return;
    }
    ZoGobj *o = ZoSpecialGetObject(h);
    if (!o)
        return;
    // The object is set up once for the whole run of matrices, and the flush after the loop closes
    // the run. clipTest picks the add call used for each matrix.
    if (ZoRndrBurstObjBegin(o, nullptr))
        for (int k = 0; k < n; k++) {
            if (clipTest)
                ZoRndrBurstObjAdd(&matrices[k]);
            else
                ZoRndrBurstObjAddVisible(&matrices[k]);
        }
    ZoRndrBurstObjFlush();
}
