// Locator groups and path-connection controllers. Both live in level memory
// taken at the game AI thing's Load and are rebuilt or freed at its Reset.
// Group indices come from the kind table; a controller's driver is chosen
// once, at creation, and read every frame.
#include "gameaigroups.h"

#include <cfloat>
#include <cstring>

#include "creature.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zoplane.h"
#include "zostring.h"

namespace {

struct GroupKind {
    const char *const *names; // null-terminated
};
const char *const kSpawnNames[] = {"Spawn", nullptr};
const char *const kAttackNames[] = {"Attack", "Snipe", nullptr};
const char *const kCoverNames[] = {"Cover", nullptr};
const GroupKind kGroupKinds[] = {{kSpawnNames}, {kAttackNames}, {kCoverNames}};
constexpr int kGroupKindCount = sizeof kGroupKinds / sizeof kGroupKinds[0];

bool HasPrefix(const char *name, const char *prefix) {
    const int n = ZoStrLen(prefix);
    return ZoStrNICmp(name, prefix, n) == 0;
}

// The level's locators whose names begin with prefix, appended to the group
// up to its size, each free.
void AppendMatching(LocatorGroup *g, AILevelData *level, const char *prefix) {
    for (int i = 0; i < level->num_locators && g->count < LOCATORGROUP_SLOTS; i++) {
        AILocator *l = &level->locators[i];
        if (!HasPrefix(l->name, prefix))
            continue;
        g->locators[g->count] = l;
        g->occupants[g->count] = nullptr;
        g->slotFlags[g->count] = 0;
        g->count++;
    }
}

LocatorGroup *NewGroup(LocatorGroupSet *set, const char *name) {
    if (set->count >= LOCATORGROUP_MAX)
        return nullptr;
    LocatorGroup *g = &set->groups[set->count++];
    std::memset(g, 0, sizeof *g);
    ZoStrNCpy(g->name, name, LOCATORGROUP_NAME);
    return g;
}

LocatorGroup *FindByName(LocatorGroupSet *set, const char *name) {
    for (int i = 0; i < set->count; i++)
        if (std::strcmp(set->groups[i].name, name) == 0)
            return &set->groups[i];
    return nullptr;
}

bool ModeAllows(int mode, uint8_t slotFlags) {
    switch (mode) {
    case 0:
        return true;
    case 1:
        return (slotFlags & LOCATORSLOT_FLAG) != 0;
    case 2:
        return (slotFlags & LOCATORSLOT_FLAG) == 0;
    default:
        return false;
    }
}

float DistSq(const ZoVec &a, const ZoVec &b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

// Walks the group for the creature: releases its own slot, and calls take
// for every free qualifying slot with its squared distance.
template <typename Take>
void WalkQualifying(LocatorGroup *g, AILevelData *level, Creature *c, int fromPlayer, int mode,
                    float offscreenRadius, Take take) {
    const ZoVec &from = fromPlayer && level && level->player_body ? level->player_body->position
                                                                  : c->aiBody.position;
    const int n = g->count < LOCATORGROUP_SLOTS ? g->count : LOCATORGROUP_SLOTS;
    for (int i = 0; i < n; i++) {
        if (g->occupants[i]) {
            if (g->occupants[i] == c)
                g->occupants[i] = nullptr;
            continue;
        }
        AILocator *l = g->locators[i];
        if (!l || l->path_pos.path != c->ai.path_pos.path || !ModeAllows(mode, g->slotFlags[i]))
            continue;
        if (offscreenRadius != 0.0f &&
            ZoCameraSphereCulled(&l->pos, &ZoMtxIdentityConst, offscreenRadius) != 1)
            continue;
        take(i, DistSq(from, l->pos));
    }
}

AILocator *Claim(LocatorGroup *g, Creature *c, int slot) {
    if (slot < 0)
        return nullptr;
    g->occupants[slot] = c;
    c->ai.locator = g->locators[slot];
    return g->locators[slot];
}

} // namespace

void LocatorGroupsBuild(LocatorGroupSet *set, AILevelData *level) {
    std::memset(set, 0, sizeof *set);
    // Kind row k gets group k: the set is empty when the rows are added.
    for (int k = 0; k < kGroupKindCount; k++) {
        LocatorGroup *g = NewGroup(set, kGroupKinds[k].names[0]);
        if (!g || !level)
            continue;
        for (const char *const *name = kGroupKinds[k].names; *name; name++)
            AppendMatching(g, level, *name);
    }
}

void LocatorGroupAdd(LocatorGroupSet *set, AILevelData *level, const char *prefix) {
    if (!set || !level || !prefix)
        return;
    LocatorGroup found{};
    AppendMatching(&found, level, prefix);
    if (!found.count)
        return;
    LocatorGroup *g = FindByName(set, prefix);
    if (!g)
        g = NewGroup(set, prefix);
    if (!g)
        return;
    for (int i = 0; i < found.count && g->count < LOCATORGROUP_SLOTS; i++) {
        g->locators[g->count] = found.locators[i];
        g->occupants[g->count] = nullptr;
        g->slotFlags[g->count] = 0;
        g->count++;
    }
}

LocatorGroup *LocatorGroupFind(LocatorGroupSet *set, const char *name) {
    if (!set || !name)
        return nullptr;
    if (LocatorGroup *g = FindByName(set, name))
        return g->count ? g : nullptr;
    for (int k = 0; k < kGroupKindCount; k++)
        for (const char *const *n = kGroupKinds[k].names; *n; n++)
            if (ZoStrICmp(*n, name) == 0) {
                if (k >= set->count)
                    return nullptr;
                LocatorGroup *g = &set->groups[k];
                return g->count ? g : nullptr;
            }
    return nullptr;
}

AILocator *LocatorGroupPickNearest(LocatorGroup *group, AILevelData *level, Creature *creature,
                                   int fromPlayer, int mode, int strict, float minRange,
                                   float maxRange, float offscreenRadius) {
    if (!group || !creature)
        return nullptr;
    const float min2 = minRange > 0.0f ? minRange * minRange : 0.0f;
    const float max2 = maxRange > 0.0f ? maxRange * maxRange : FLT_MAX;
    int best = -1, fallback = -1;
    float bestD = FLT_MAX, fallbackD = 0.0f;
    WalkQualifying(group, level, creature, fromPlayer, mode, offscreenRadius,
                   [&](int slot, float d) {
                       if (d > min2 && d < max2) {
                           if (d < bestD)
                               best = slot, bestD = d;
                       } else if (d > 0.0f && d <= min2 && d > fallbackD) {
                           fallback = slot, fallbackD = d;
                       }
                   });
    if (best < 0 && !strict)
        best = fallback;
    return Claim(group, creature, best);
}

AILocator *LocatorGroupPickRandom(LocatorGroup *group, AILevelData *level, Creature *creature,
                                  int fromPlayer, int mode, float minRange, float maxRange,
                                  float offscreenRadius) {
    if (!group || !creature)
        return nullptr;
    const float min2 = minRange > 0.0f ? minRange * minRange : 0.0f;
    const float max2 = maxRange > 0.0f ? maxRange * maxRange : FLT_MAX;
    int slots[LOCATORGROUP_SLOTS];
    int n = 0;
    WalkQualifying(group, level, creature, fromPlayer, mode, offscreenRadius,
                   [&](int slot, float d) {
                       if (d > min2 && d <= max2)
                           slots[n++] = slot;
                   });
    if (!n)
        return nullptr;
    const int pick = static_cast<int>(static_cast<unsigned>(ZoRandInt()) % unsigned(n));
    return Claim(group, creature, slots[pick]);
}

void LocatorGroupsRelease(LocatorGroupSet *set, const Creature *creature) {
    if (!set)
        return;
    for (int k = 0; k < set->count && k < LOCATORGROUP_MAX; k++)
        for (Creature *&o : set->groups[k].occupants)
            if (o == creature)
                o = nullptr;
}

// ---- Path-connection controllers ----

namespace {

void ListPush(PathCnxControllerList *list, PathCnxController *c) {
    c->next = nullptr;
    c->prev = list->tail;
    if (list->tail)
        list->tail->next = c;
    else
        list->head = c;
    list->tail = c;
}

void ListRemove(PathCnxControllerList *list, PathCnxController *c) {
    if (c->prev)
        c->prev->next = c->next;
    else
        list->head = c->next;
    if (c->next)
        c->next->prev = c->prev;
    else
        list->tail = c->prev;
    c->next = c->prev = nullptr;
}

// No cut-scene instances and no level-manager objects exist yet: their
// lookups by name find nothing, and such drivers report no frames.
ZoGCutSceneInst *FindCutScene(const char *) {
    return nullptr;
}
int CutSceneFrameCount(const ZoGCutSceneInst *) {
    return 1;
}
float CutSceneTime(const ZoGCutSceneInst *) {
    return 0.0f;
}
LevelObject *FindShootable(const char *) {
    return nullptr;
}
LevelObject *FindSpecialObject(const char *) {
    return nullptr;
}

int DriverFrameCount(const PathCnxController *c) {
    const int n = c->cutScene ? CutSceneFrameCount(c->cutScene) : 1;
    return n < 1 ? 1 : (n > PATHCNX_FRAMES ? PATHCNX_FRAMES : n);
}

PathCnxController *TakeFree(PathCnxControllerPool *pool) {
    PathCnxController *c = pool->freeList.head;
    if (!c) {
        ZO_ERROR("AIPathCnxControllerCreate: Increase number of controllers from %d", pool->count);
        return nullptr;
    }
    ListRemove(&pool->freeList, c);
    ListPush(&pool->usedList, c);
    return c;
}

} // namespace

PathCnxControllerPool *PathCnxControllerPoolCreate(uint8_t **pool, uint8_t *poolEnd, int n) {
    if (n < 0)
        n = 0;
    auto *p = static_cast<PathCnxControllerPool *>(
        AISysBufferAlloc(pool, poolEnd, static_cast<int>(sizeof(PathCnxControllerPool))));
    if (!p)
        return nullptr;
    p->controllers = static_cast<PathCnxController *>(
        AISysBufferAlloc(pool, poolEnd, n * static_cast<int>(sizeof(PathCnxController))));
    p->count = p->controllers ? n : 0;
    PathCnxControllerPoolReset(p);
    return p;
}

void PathCnxControllerPoolReset(PathCnxControllerPool *pool) {
    if (!pool)
        return;
    pool->freeList = pool->usedList = PathCnxControllerList{};
    for (int i = 0; i < pool->count; i++) {
        PathCnxController *c = &pool->controllers[i];
        std::memset(static_cast<void *>(c), 0, sizeof *c);
        ListPush(&pool->freeList, c);
    }
}

PathCnxController *AIPathCnxControllerCreate(PathCnxControllerPool *pool, AILevelData *level,
                                             AIPath *path, const char *nodeA, const char *nodeB,
                                             const char *objectName, const char *cutSceneName) {
    if (!pool || !level)
        return nullptr;
    int end = 0;
    AIPathCnx *cnx = AISysFindPathConnection(level, path, nodeA, nodeB, &end);
    PathCnxController *c = nullptr;
    if (cutSceneName) {
        ZoGCutSceneInst *cs = FindCutScene(cutSceneName);
        if (!cnx || !cs)
            return nullptr;
        c = TakeFree(pool);
        if (c)
            c->cutScene = cs;
    } else if (objectName) {
        LevelObject *shootable = FindShootable(objectName);
        LevelObject *special = FindSpecialObject(objectName);
        if (cnx && (shootable || special)) {
            c = TakeFree(pool);
            if (c) {
                c->shootable = shootable;
                c->levelObject = shootable ? nullptr : special;
            }
        } else {
            ZoHSpecial h{};
            if (!cnx || !level->scene || !ZoSpecialFind(level->scene, &h, objectName, 0) ||
                !ZoSpecialExists(&h))
                return nullptr;
            c = TakeFree(pool);
            if (c)
                c->object = h;
        }
    } else {
        return nullptr;
    }
    if (!c)
        return nullptr;
    c->cnx = cnx;
    c->flags = (c->flags & ~PATHCNX_DIRECTION) | (end ? PATHCNX_DIRECTION : 0);
    return c;
}

void PathCnxControllerSetFrames(PathCnxController *c, int first, int last) {
    if (!c)
        return;
    const int frames = DriverFrameCount(c);
    auto limit = [frames](int f) {
        if (f == -1)
            f = frames;
        else if (f == -2)
            f = frames - 1;
        return f < 1 ? 1 : (f > frames ? frames : f);
    };
    first = limit(first);
    last = limit(last);
    for (int f = first; f <= last; f++)
        c->frameBits[(f - 1) >> 5] |= 1u << ((f - 1) & 31);
}

int PathCnxControllerFrame(float time, int frameCount) {
    const int top =
        frameCount < 1 ? 1 : (frameCount > PATHCNX_FRAMES ? PATHCNX_FRAMES : frameCount);
    if (!(time > 0.0f))
        return 1;
    const float f = time < float(top) ? time : float(top);
    const int frame = static_cast<int>(f);
    return frame < 1 ? 1 : frame;
}

bool PathCnxControllerFrameOpen(const PathCnxController *c, int frame) {
    if (frame < 1 || frame > PATHCNX_FRAMES)
        return false;
    return (c->frameBits[(frame - 1) >> 5] >> ((frame - 1) & 31)) & 1;
}

void PathCnxControllerApply(PathCnxController *c, bool open) {
    AIPathCnx *cnx = c->cnx;
    if (!cnx)
        return;
    const bool ab = !(c->flags & PATHCNX_DIRECTION);
    auto apply = [c, open](uint32_t &bits) {
        bits = open ? (bits & ~c->closedBits) | c->openBits : (bits & ~c->openBits) | c->closedBits;
    };
    apply(ab ? cnx->flags_ab : cnx->flags_ba);
    if (c->flags & PATHCNX_BOTH)
        apply(ab ? cnx->flags_ba : cnx->flags_ab);
    const uint32_t bit = open ? PATHCNX_OPEN_BYTE_OPEN : PATHCNX_OPEN_BYTE_CLOSED;
    cnx->open = (c->flags & bit) ? 1 : 0;
}

void PathCnxControllerUpdate(PathCnxControllerPool *pool) {
    if (!pool)
        return;
    for (PathCnxController *c = pool->usedList.head; c; c = c->next) {
        bool open;
        if (c->cutScene) {
            open = PathCnxControllerFrameOpen(
                c,
                PathCnxControllerFrame(CutSceneTime(c->cutScene), CutSceneFrameCount(c->cutScene)));
        } else if (c->levelObject || c->shootable) {
            open = false; // no level object carries a state yet
        } else if ((c->flags & PATHCNX_NEEDS_VISIBLE) && !ZoSpecialGetVisible(&c->object)) {
            open = false;
        } else {
            open = PathCnxControllerFrameOpen(c, 1); // a special has no animation of its own here
        }
        PathCnxControllerApply(c, open);
    }
}
