// Specials. A valid handle holds its scene and one of a static special
// record or a display instance; every operation answers 0 or null for a
// null handle, a handle without a scene or a kind it has no data for.
#include "zospecial.h"

#include <cstring>

#include "zodlist.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zostring.h"

int ZoSpecialWarnings;

namespace {

ZoDisplayInstance *Display(const ZoHSpecial *h) {
    return h && h->scene ? h->instance : nullptr;
}
const ZoDisplayScene *DisplayOf(const ZoGScn *scene) {
    const ZoDisplayScene *d = scene->displayScene;
    return d && d->instances && d->instanceCount > 0 ? d : nullptr;
}
bool HasExternal(const ZoDisplayInstance *i) {
    return i->external != 0 && i->external != 0xFFFFFFFFu;
}
void NotFound(const char *name) {
    ZO_DEBUGMSG("ZoSpecialFind: Unable to find special object <%s>", name);
}

// The candidates of a search, in order: the display scene's instances when
// there is one, else the static specials. test(name, k) is true on a match.
template <typename Test> int Search(ZoGScn *scene, ZoHSpecial *out, int max, Test test) {
    int found = 0;
    if (const ZoDisplayScene *d = scene->displayScene) {
        for (int32_t i = 0; i < d->instanceCount && d->instances && found < max; i++)
            if (d->instances[i].name && test(d->instances[i].name, found)) {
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

const ZoSpecialRec *Static(const ZoHSpecial *h) {
    return h && h->scene && !h->instance ? h->special : nullptr;
}

} // namespace

void ZoSpecialClear(ZoHSpecial *h) {
    if (h)
        *h = {nullptr, nullptr, nullptr};
}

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

int ZoSpecialFind(ZoGScn *scene, ZoHSpecial *h, const char *name, int warn) {
    ZoSpecialClear(h);
    if (!scene || !name)
        return 0;
    if (Search(scene, h, 1, [&](const char *n, int) { return !ZoStrICmp(n, name); }))
        return 1;
    if (scene->displayScene ? ZoSpecialWarnings : warn)
        NotFound(name);
    ZoSpecialClear(h);
    return 0;
}

int ZoSpecialFindMulti(ZoGScn *scene, ZoHSpecial *h, const char *part, int max, int warn) {
    if (!scene) {
        ZO_DEBUGMSG("ZoSpecialFindMulti scene is NULL");
        return 0;
    }
    const int n = Search(scene, h, max, [&](const char *s, int) { return ZoStrIStr(s, part); });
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
    const size_t prefix = star ? size_t(star - pattern) : 0,
                 suffix = star ? std::strlen(star + 1) : 0;
    const int n = Search(scene, h, max, [&](const char *s, int k) {
        if (ZoStrMatchWildcard(pattern, s, nullptr) != 0)
            return false;
        if (matches) {
            // The part the '*' stood for, cut to the record.
            const size_t len = std::strlen(s);
            size_t m = star && len >= prefix + suffix ? len - prefix - suffix : 0;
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

int ZoSpecialGetFirst(ZoGScn *scene, ZoHSpecial *h, int warn) {
    ZoSpecialClear(h);
    if (scene && scene->specialCount > 0 && scene->specials) {
        *h = {scene, scene->specials, nullptr};
        return 1;
    }
    if (scene && scene->displayScene && DisplayOf(scene)) {
        *h = {scene, nullptr, scene->displayScene->instances};
        return 1;
    }
    if (warn)
        ZO_DEBUGMSG("ZoSpecialGetFirst: Scene contains no special objects");
    return 0;
}

void ZoSpecialSetVisible(const ZoHSpecial *h, int on) {
    if (ZoDisplayInstance *i = Display(h)) {
        i->flags = on ? i->flags | 0x202u : i->flags & ~0x202u;
        ZoDisplayScene *d = h->scene->displayScene;
        if (d && (d->flags & ZODS_BAKED) && d->objectFlags && i->object >= 0)
            d->objectFlags[i->object] =
                uint8_t(on ? d->objectFlags[i->object] | 1 : d->objectFlags[i->object] & ~1);
        return;
    }
    ZoSpecialRec *r = h && h->scene && !h->instance ? h->special : nullptr;
    if (!r)
        return;
    if (r->instance)
        r->instance->flags = on ? r->instance->flags | 1u : r->instance->flags & ~1u;
    r->flags = on ? r->flags | ZOSPECIAL_USER_FLAG : r->flags & ~ZOSPECIAL_USER_FLAG;
}

int ZoSpecialGetVisible(const ZoHSpecial *h) {
    if (const ZoDisplayInstance *i = Display(h))
        return (i->flags >> 1) & 1;
    const ZoSpecialRec *r = Static(h);
    return r && r->instance ? int(r->instance->flags & 1) : 0;
}

// --- Draw state -------------------------------------------------------------

namespace {
constexpr ZoDlistDrawState kStartState = {0,       -1,   nullptr, nullptr, nullptr,
                                          nullptr, 1.0f, nullptr, nullptr, 0};
ZoDlistDrawState gDrawState = kStartState;

uint32_t Mark(uint32_t bit, bool on) {
    gDrawState.flags = on ? gDrawState.flags | bit : gDrawState.flags & ~bit;
    return gDrawState.flags;
}
} // namespace

const ZoDlistDrawState *ZoSpecialDrawState() {
    return &gDrawState;
}
void ZoSpecialResetDrawState() {
    gDrawState = kStartState;
}

ZoMtl *ZoSpecialSubstMtl(ZoMtl *m) {
    if (gDrawState.overrideMtl)
        m = gDrawState.overrideMtl;
    if (m && gDrawState.replaceTable && m->replaceIndex)
        if (ZoMtl *r = gDrawState.replaceTable[m->replaceIndex])
            m = r;
    return m;
}

uint32_t ZoSpecialSetOverrideMtl(ZoMtl *mtl) {
    gDrawState.overrideMtl = mtl;
    return Mark(ZOSPECIAL_DS_OVERRIDE_MTL, mtl != nullptr);
}
uint32_t ZoSpecialSetReplaceTable(const void *owner, ZoMtl *const *table) {
    gDrawState.replaceOwner = owner;
    gDrawState.replaceTable = owner ? table : nullptr;
    return Mark(ZOSPECIAL_DS_REPLACE_TABLE, owner != nullptr);
}
uint32_t ZoSpecialSetRenderParam(void *param, float value) {
    gDrawState.renderParam = param;
    if (param)
        gDrawState.renderValue = value;
    return Mark(ZOSPECIAL_DS_RENDER_PARAM, param != nullptr);
}
int ZoSpecialForceClipResult(int on, int value) {
    const int previous = gDrawState.forcedClip;
    gDrawState.forcedClip = on ? value : -1;
    return previous;
}

void ZoSpecialSetVertexStates(const ZoVertexStates *states) {
    gDrawState.vertexStates = states;
}
void ZoSpecialVertexOffsets(const uint32_t (*table)[4], int count) {
    gDrawState.vertexOffsets = table;
    gDrawState.vertexOffsetCount = table ? count : 0;
}

ZoVertexStates *ZoVertexStatesCreate(int groups, uint8_t **cursor) {
    uintptr_t at = (uintptr_t(*cursor) + 3) & ~uintptr_t(3);
    ZoVertexStates *v = reinterpret_cast<ZoVertexStates *>(at);
    at = (at + sizeof(ZoVertexStates) + 15) & ~uintptr_t(15);
    v->groups = uint8_t(groups);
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
