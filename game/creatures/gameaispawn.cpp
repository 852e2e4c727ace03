// The game's spawning actions: creatures created at locators (in formation
// groups when several stand together) and at the starts of AI splines, the
// settings of a creature set, and the turn of a fresh wall-walker onto its
// surface. Each acts at its first call and finishes at once.
#include <cstring>

#include "CreatureManager.h"
#include "GameAI.h"
#include "creature.h"
#include "gameaiscript_local.h"
#include "hero.h"
#include "game/framework/support.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "zoerror.h"
#include "zoplane.h"
#include "zostring.h"

namespace {

constexpr int kMaxLocators = 32;
constexpr int kMaxTypes = 10;
constexpr int kScriptSize = 64;
constexpr int kNoType = 255;

// The definition id of a type word's name; kNoType for none (the hook
// answers -1 for an unknown name, the route-user tables 255).
int TypeId(const char *name) {
    const int id = AISysHooks.AITypeFromNameHook ? AISysHooks.AITypeFromNameHook(name) : -1;
    return id < 0 || id >= kNoType ? kNoType : id;
}

void CopyScript(char (&out)[kScriptSize], const char *value) {
    // A longer name is cut, never written past the buffer.
    ZoStrNCpy(out, value ? value : "", kScriptSize);
    out[kScriptSize - 1] = '\0';
}

int DrawGroupSize(int minimum, int maximum, int size) {
    if (minimum < 0)
        return size;
    if (minimum < maximum)
        return minimum + static_cast<int>(static_cast<int64_t>(ZoRandMinStd(nullptr)) %
                                          (static_cast<int64_t>(maximum) - minimum + 1));
    return minimum == maximum ? minimum : size;
}

// The next member of a formation group: its index, slot and rank, listed
// before the creature's set-up, which fills the group's bits and slot.
void JoinGroup(AIGroup *g, Creature *c) {
    if (!g || g->num_members >= AIGROUP_MAX_MEMBERS || g->per_slot == 0)
        return;
    const int member = g->num_members;
    const int slot = member / g->per_slot;
    if (slot >= AIGROUP_MAX_SLOTS)
        return;
    c->ai.group = g;
    c->ai.group_member = static_cast<uint8_t>(member);
    c->ai.group_slot = static_cast<uint8_t>(slot);
    c->ai.group_rank = static_cast<uint8_t>(member % g->per_slot);
    g->members[member] = &c->aiBody;
    g->num_members = static_cast<uint8_t>(member + 1);
    if (g->num_slots < slot + 1)
        g->num_slots = static_cast<uint8_t>(slot + 1);
    if (member == 0)
        g->leader = &c->aiBody;
}

Creature *Spawn(int type, const ZoVec &at, int yaw, const AIPathPos &pos, const char *script,
                AIGroup *group, int onSurface, int8_t set) {
    CreatureManager *mgr = TheCreatureManager;
    Creature *c = mgr ? CreatureManager::NewCreature(mgr, type) : nullptr;
    if (!c)
        return nullptr;
    JoinGroup(group, c);
    const CreaturePathStart start{pos.path, pos.cnx, pos.reverse};
    Creature::Init(c, &at, yaw, script, pos.path ? &start : nullptr, 0, nullptr, onSurface, set);
    if (Creatures.onSpawn)
        Creatures.onSpawn(c);
    return c;
}

} // namespace

int GameAIActCreateCreatures(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                             int count, int first, float) {
    if (!first)
        return 1;
    char script[kScriptSize];
    CopyScript(script, "default");
    int minimum = -1, maximum = -1, size = 1, width = 2;
    bool grouped = true;
    int onSurface = 1;
    int8_t set = 0;
    float xSpacing = 0.8f, zSpacing = 0.8f;
    ZoVec offset{0.0f, 0.0f, 0.0f};
    AILocator *candidates[kMaxLocators];
    int numCandidates = 0;
    int types[kMaxTypes];
    int numTypes = 0;
    auto addLocator = [&](AILocator *l) {
        if (l && numCandidates < kMaxLocators)
            candidates[numCandidates++] = l;
    };
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        const char *v;
        if ((v = GameAIWordAfter(w, "mingroupsize", 1))) {
            minimum = GameAIInteger(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "maxgroupsize", 1))) {
            maximum = GameAIInteger(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "groupsize", 1))) {
            size = GameAIInteger(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "locator_group=", 0))) {
            LocatorGroup *g = TheGameAI && TheGameAI->locatorGroups
                                  ? LocatorGroupFind(TheGameAI->locatorGroups, v)
                                  : nullptr;
            for (int k = 0; g && k < g->count && k < LOCATORGROUP_SLOTS; k++)
                if (!g->occupants[k])
                    addLocator(g->locators[k]);
        } else if ((v = GameAIWordAfter(w, "locator", 1))) {
            addLocator(AISysFindLocator(level, v));
        } else if ((v = GameAIWordAfter(w, "type", 1))) {
            if (AISysHooks.AITypeFromNameHook && AISysHooks.RouteUserFromNameHook) {
                const int id = TypeId(v);
                if (id == kNoType) {
                    ZO_ERROR("Creature type %s not loaded", v);
                    return 1;
                }
                if (numTypes < kMaxTypes)
                    types[numTypes++] = id;
            }
        } else if ((v = GameAIWordAfter(w, "script", 1))) {
            CopyScript(script, v);
        } else if ((v = GameAIWordAfter(w, "xspacing", 1))) {
            xSpacing = GameAINumber(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "zspacing", 1))) {
            zSpacing = GameAINumber(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "xoffset", 1))) {
            offset.x = GameAINumber(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "yoffset", 1))) {
            offset.y = GameAINumber(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "zoffset", 1))) {
            offset.z = GameAINumber(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "nacross", 1))) {
            width = GameAIInteger(ai, inst, v);
        } else if (GameAIWordIs(w, "not_grouped")) {
            grouped = false;
        } else if (GameAIWordIs(w, "dont_set_on_surface")) {
            onSurface = 0;
        } else if ((v = GameAIWordAfter(w, "set", 1))) {
            set = static_cast<int8_t>(GameAIInteger(ai, inst, v));
        }
    }
    int remaining = DrawGroupSize(minimum, maximum, size);
    if (remaining <= 0 || numCandidates == 0)
        return 1;
    bool used[kMaxLocators] = {};
    for (int left = numCandidates; left > 0; left--) {
        int pick = GameAIRandomIndex(left), k = 0;
        for (;; k++)
            if (!used[k] && pick-- == 0)
                break;
        used[k] = true;
        AILocator *l = candidates[k];
        ZoVec at = l->pos;
        if (offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f) {
            // Each locator turns the offset as given, not one turned before.
            ZoVec turned{};
            ZoVecRotateY(&turned, &offset, static_cast<ZoAngle>(l->yaw));
            at.x += turned.x, at.y += turned.y, at.z += turned.z;
        }
        if (numTypes > 0 && remaining > 0) {
            const int n = grouped ? remaining : 1;
            remaining -= n;
            const int type = types[ZoRandMinStd(nullptr) % numTypes];
            AIGroup *group = nullptr;
            if (n >= 2) {
                const CreatureDef *d = CreatureDefs.Get(type);
                group = AISysGroupAlloc(level, width, xSpacing, zSpacing, d ? d->RunSpeed : 0.0f);
            }
            // A full pool takes no more: the rest of the group is not made.
            for (int m = 0; m < n; m++) {
                Creature *c = Spawn(type, at, l->yaw, l->path_pos, script, group, onSurface, set);
                if (!c)
                    break;
                c->ai.locator = l;
            }
        }
        if (remaining <= 0)
            return 1;
    }
    return 1;
}

int GameAIActCreateSplineCreatures(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                                   int count, int first, float) {
    if (!first)
        return 1;
    char script[kScriptSize];
    CopyScript(script, "default");
    int minimum = -1, maximum = -1, size = 1;
    RuntimeSpline *splines[kMaxLocators];
    int numSplines = 0;
    int types[kMaxTypes];
    int numTypes = 0;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        const char *v;
        if ((v = GameAIWordAfter(w, "mingroupsize", 1))) {
            minimum = GameAIInteger(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "maxgroupsize", 1))) {
            maximum = GameAIInteger(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "groupsize", 1))) {
            size = GameAIInteger(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "type", 1))) {
            const uint8_t user = AISysHooks.RouteUserFromNameHook
                                     ? AISysHooks.RouteUserFromNameHook(v)
                                     : static_cast<uint8_t>(kNoType);
            if (user != kNoType && AISysHooks.RouteUserAITypeHook) {
                const uint8_t id = AISysHooks.RouteUserAITypeHook(user);
                if (id != kNoType && numTypes < kMaxTypes)
                    types[numTypes++] = id;
            }
        } else if ((v = GameAIWordAfter(w, "script", 1))) {
            CopyScript(script, v);
        } else if (GameAIWordHas(w, "distance")) {
        } else if ((v = GameAIWordAfter(w, "splines=", 0))) {
            if (TheGameAI)
                numSplines += GameAIFindSplines(TheGameAI, v, splines + numSplines,
                                                kMaxLocators - numSplines);
        }
    }
    if (minimum >= 0 && minimum < maximum)
        size = DrawGroupSize(minimum, maximum, size);
    if (numSplines == 0 || numTypes == 0 || size <= 0 || !TheCreatureManager)
        return 1;
    RuntimeSpline *spline = splines[GameAIRandomIndex(numSplines)];
    const int type = types[ZoRandMinStd(nullptr) % numTypes];
    for (int m = 0; m < size; m++) {
        Creature *c = CreatureManager::SpawnOnSpline(TheCreatureManager, type, script, 0, spline);
        if (!c)
            break; // the pool is full
        if (Creatures.onSpawn)
            Creatures.onSpawn(c);
    }
    return 1;
}

namespace {

CreatureSetCondition *TargetCondition(CreatureSet &s, int target) {
    return target == 1   ? &s.Activate
           : target == 2 ? &s.Deactivate
           : target == 3 ? &s.Respawn
                         : nullptr;
}

} // namespace

int GameAIActCreatureSet(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                         int count, int first, float) {
    if (!first)
        return 1;
    int set = 0, target = 0, value = -1, maxAlive = 0, maxRespawn = 0, onEmpty = -1;
    int portal = 1;
    bool offscreen = false;
    float offscreenRange = -1.0f, range = -1.0f;
    AIMessage *message = nullptr;
    AIArea *area = nullptr;
    int condSet = 0;
    for (int i = 0; i < count; i++) {
        const char *w = params[i];
        const char *v;
        if ((v = GameAIWordAfter(w, "set=", 0))) {
            set = GameAIInteger(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "state=", 0))) {
            target = GameAIWordHas(v, "deactivate") ? 2
                     : GameAIWordHas(v, "activate") ? 1
                     : GameAIWordHas(v, "respawn")  ? 3
                                                    : target;
        } else if (GameAIWordHas(w, "on_empty") || GameAIWordHas(w, "onempty")) {
            const char *eq = std::strrchr(w, '=');
            onEmpty = eq ? GameAITruncate(GameAINumber(ai, inst, eq + 1) + 0.5f) : 1;
        } else if (GameAIWordIs(w, "respawnoffscreen")) {
            offscreen = true;
        } else if ((v = GameAIWordAfter(w, "respawnoffscreenrangexz", 1))) {
            offscreenRange = GameAINumber(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "maxalive=", 0))) {
            maxAlive = GameAIInteger(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "maxrespawn=", 0))) {
            maxRespawn = GameAIInteger(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "range=", 0))) {
            range = GameAINumber(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "portalcheck=", 0))) {
            portal = GameAIInteger(ai, inst, v);
        } else if ((v = GameAIWordAfter(w, "message=", 0))) {
            message = TheGameAI ? AISysFindMessage(TheGameAI->messageBoard, v, nullptr) : nullptr;
        } else if ((v = GameAIWordAfter(w, "obj=", 0))) {
            // The level manager keeps no items or objects of its own yet;
            // an area of that name, else a set number, is what can be found.
            if (AIArea *a = AISysFindArea(level, v)) {
                area = a;
            } else {
                const int n = ZoAToI(v);
                if (n >= 1 && n <= CREATURESET_COUNT)
                    condSet = n;
            }
        } else if ((v = GameAIWordAfter(w, "val=", 0))) {
            value = GameAIWordHas(v, "deactivate") ? 2
                    : GameAIWordHas(v, "activate") ? 1
                                                   : GameAIInteger(ai, inst, v);
        }
    }
    if (set < 1 || set >= CREATURESET_COUNT || !TheCreatureManager)
        return 1;
    CreatureSet &s = TheCreatureManager->sets[set];
    if (maxAlive > 0)
        s.MaxAlive = static_cast<uint8_t>(maxAlive);
    if (maxRespawn > 0)
        s.MaxRespawn = static_cast<uint8_t>(maxRespawn);
    if (onEmpty >= 0)
        s.Flags = onEmpty ? s.Flags | CREATURESET_RESPAWN_WHEN_EMPTIED
                          : s.Flags & ~CREATURESET_RESPAWN_WHEN_EMPTIED;
    if (offscreen)
        s.Flags |= CREATURESET_OFFSCREEN;
    if (offscreenRange >= 0.0f)
        s.OffscreenRangeXZ = offscreenRange;
    if (range > -1.0f)
        s.Range = range;
    s.Flags =
        (portal & 1) ? s.Flags | CREATURESET_PORTAL_CHECK : s.Flags & ~CREATURESET_PORTAL_CHECK;
    CreatureSetCondition c{};
    if (message)
        c.Message = message;
    else if (area)
        c.Area = area;
    else
        c.SetNumber = condSet;
    c.Value = value;
    if (CreatureSetCondition *t = TargetCondition(s, target))
        *t = c;
    return 1;
}

namespace {

void StandOn(Creature *c, const VuVec &n, const VuVec &z) {
    TerrChar &t = c->terr;
    t.up = VuVec{n.x, n.y, n.z, t.up.w};
    const VuVec x = KovoCross(n, z);
    KovoSetRow(&t.orient, 0, x, t.orient.m[0][3]);
    KovoSetRow(&t.orient, 1, n, t.orient.m[1][3]);
    KovoSetRow(&t.orient, 2, z, t.orient.m[2][3]);
}

} // namespace

int GameAIActThrenixSpawnRandomNormal(AILevelData *, AIScriptInst *, AICreature *ai, char **, int,
                                      int first, float) {
    Creature *c = GameAICreatureOf(ai);
    if (!first || !c)
        return 1;
    const ZoVec z0{0.0f, 0.0f, 1.0f};
    ZoVec n{};
    ZoVecRotateY(&n, &z0, static_cast<ZoAngle>(ZoRandInt()));
    StandOn(c, VuVec{n.x, n.y, n.z, 1.0f}, -VecUp);
    return 1;
}

int GameAIActThrenixSpawnPlayerNormal(AILevelData *, AIScriptInst *, AICreature *ai, char **, int,
                                      int first, float) {
    Creature *c = GameAICreatureOf(ai);
    Creature *p = TheHero ? TheHero->HeroRecord() : nullptr;
    if (!first || !c || !p)
        return 1;
    StandOn(c, p->terr.up, -p->terr.orientRows[2]);
    return 1;
}
