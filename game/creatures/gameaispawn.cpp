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

// Locators past the thirty-second and types past the tenth are dropped without an error, so the
// random picks below choose among the first ones listed.
constexpr int kMaxLocators = 32;
constexpr int kMaxTypes = 10;
constexpr int kScriptSize = 64;
constexpr int kNoType = 255;

// The definition id of a type word's name; kNoType for none (the hook
// answers -1 for an unknown name, the route-user tables 255).
int TypeId(const char *name) {
    // Without the hook the id is -1 and becomes kNoType like an unknown name, so a result other
    // than kNoType lies between 0 and 254.
    const int id = AISysHooks.AITypeFromNameHook ? AISysHooks.AITypeFromNameHook(name) : -1;
    return id < 0 || id >= kNoType ? kNoType : id;
}

// A null value gives an empty script name, and at most 63 characters are kept, because the last
// byte is set to the terminator whatever the copy did.
void CopyScript(char (&out)[kScriptSize], const char *value) {
    // A longer name is cut, never written past the buffer.
    ZoStrNCpy(out, value ? value : "", kScriptSize);
    out[kScriptSize - 1] = '\0';
}

// Both bounds count as possible sizes: with 2 and 4 the random number is taken modulo 3, so a
// remainder of 2 gives 4. A negative minimum means none was given and yields size, and so does a
// minimum above the maximum, which includes a minimum given alone since the maximum then stays -1.
// The width of the range is worked out in 64 bits because 0 up to the largest int would overflow
// when 1 is added.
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
    // A null group is normal here, since single creatures have none. The per_slot test also
    // protects the division below. A creature turned away by a full group is still spawned, just
    // without a place in it.
    if (!g || g->num_members >= AIGROUP_MAX_MEMBERS || g->per_slot == 0)
        return;
    const int member = g->num_members;
    // Members fill one slot before the next begins: with per_slot 2, member 5 gets slot 2 and rank
    // 1.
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
    // The first creature to join leads the group, so the order of spawning decides the leader.
    if (member == 0)
        g->leader = &c->aiBody;
}

// Returns null when there is no manager or it hands out no creature, and callers take that as the
// sign to stop. The path start is passed on only when the position has a path. The onSpawn hook is
// optional and runs after Init, so it sees a creature that is already set up.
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

// What the spawning actions' words set in common: the script, the group
// size's bounds and the creature types.
struct GroupWords : GameAIWords {
    // The callers put "default" here before reading the words, so a script word replaces it. The
    // -1 bounds mean that the script gave none.
    char script[kScriptSize];
    int minimum = -1, maximum = -1, size = 1;
    int types[kMaxTypes];
    int numTypes = 0;
};

// These are templates because a table row holds a pointer to a function taking its own word
// struct, and a function taking GroupWords would not convert to that type.
template <class W> void TakeMinimum(W &w, const char *v) {
    w.minimum = w.Integer(v);
}
template <class W> void TakeMaximum(W &w, const char *v) {
    w.maximum = w.Integer(v);
}
template <class W> void TakeSize(W &w, const char *v) {
    w.size = w.Integer(v);
}
template <class W> void TakeScript(W &w, const char *v) {
    CopyScript(w.script, v);
}

// ---- CreateCreatures ----

struct CreateWords : GroupWords {
    AILevelData *level;
    int width = 2;
    bool grouped = true;
    int onSurface = 1;
    int8_t set = 0;
    float xSpacing = 0.8f, zSpacing = 0.8f;
    ZoVec offset{0.0f, 0.0f, 0.0f};
    AILocator *candidates[kMaxLocators];
    int numCandidates = 0;

    void AddLocator(AILocator *l) {
        // A failed locator lookup arrives here as null and is passed over, so candidates holds no
        // null entries and SpawnAtLocators can use them unchecked.
        if (l && numCandidates < kMaxLocators)
            candidates[numCandidates++] = l;
    }
};

// Only the group's unoccupied locators become candidates. Nothing here marks them as taken.
void TakeLocatorGroup(CreateWords &w, const char *v) {
    LocatorGroup *g = TheGameAI && TheGameAI->locatorGroups
                          ? LocatorGroupFind(TheGameAI->locatorGroups, v)
                          : nullptr;
    for (int k = 0; g && k < g->count && k < LOCATORGROUP_SLOTS; k++)
        if (!g->occupants[k])
            w.AddLocator(g->locators[k]);
}

// A type that is not loaded ends the action.
void TakeCreatureType(CreateWords &w, const char *v) {
    // With either hook absent the word is ignored without an error and the reading goes on.
    if (!AISysHooks.AITypeFromNameHook || !AISysHooks.RouteUserFromNameHook)
        return;
    const int id = TypeId(v);
    // The stop flag makes the whole action spawn nothing, even when earlier words named types that
    // are loaded.
    if (id == kNoType) {
        ZO_ERROR("Creature type %s not loaded", v);
        w.stop = true;
        return;
    }
    if (w.numTypes < kMaxTypes)
        w.types[w.numTypes++] = id;
}

// Order matters, since a keyword is found anywhere in a word. "mingroupsize=3" also holds
// "groupsize" and would set size instead of minimum if that row came first. For the same reason
// "locator_group=" stands before "locator", and "dont_set_on_surface" before "set". A skip of 1
// steps over the equals sign, so "groupsize=4" passes on "4".
const GameAIWordRow<CreateWords> kCreateWords[] = {
    {"mingroupsize", GAMEAI_AFTER, 1, TakeMinimum<CreateWords>},
    {"maxgroupsize", GAMEAI_AFTER, 1, TakeMaximum<CreateWords>},
    {"groupsize", GAMEAI_AFTER, 1, TakeSize<CreateWords>},
    {"locator_group=", GAMEAI_AFTER, 0, TakeLocatorGroup},
    {"locator", GAMEAI_AFTER, 1,
     [](CreateWords &w, const char *v) { w.AddLocator(AISysFindLocator(w.level, v)); }},
    {"type", GAMEAI_AFTER, 1, TakeCreatureType},
    {"script", GAMEAI_AFTER, 1, TakeScript<CreateWords>},
    {"xspacing", GAMEAI_AFTER, 1, [](CreateWords &w, const char *v) { w.xSpacing = w.Number(v); }},
    {"zspacing", GAMEAI_AFTER, 1, [](CreateWords &w, const char *v) { w.zSpacing = w.Number(v); }},
    {"xoffset", GAMEAI_AFTER, 1, [](CreateWords &w, const char *v) { w.offset.x = w.Number(v); }},
    {"yoffset", GAMEAI_AFTER, 1, [](CreateWords &w, const char *v) { w.offset.y = w.Number(v); }},
    {"zoffset", GAMEAI_AFTER, 1, [](CreateWords &w, const char *v) { w.offset.z = w.Number(v); }},
    {"nacross", GAMEAI_AFTER, 1, [](CreateWords &w, const char *v) { w.width = w.Integer(v); }},
    {"not_grouped", GAMEAI_IS, 0, [](CreateWords &w, const char *) { w.grouped = false; }},
    {"dont_set_on_surface", GAMEAI_IS, 0, [](CreateWords &w, const char *) { w.onSurface = 0; }},
    {"set", GAMEAI_AFTER, 1,
     [](CreateWords &w, const char *v) { w.set = static_cast<int8_t>(w.Integer(v)); }},
};

// The group's creatures at the candidate locators in random order, all at
// one locator while grouped, until the drawn group size is made.
void SpawnAtLocators(const CreateWords &w) {
    int remaining = DrawGroupSize(w.minimum, w.maximum, w.size);
    if (remaining <= 0 || w.numCandidates == 0)
        return;
    bool used[kMaxLocators] = {};
    for (int left = w.numCandidates; left > 0; left--) {
        // Draws an unused candidate by counting down over the unused ones. With three candidates,
        // index 1 used and a pick of 1, index 0 lowers the pick to 0, index 1 is passed over and
        // index 2 is taken. The inner loop has no bound of its own: it ends because left equals
        // the number of unused entries.
        int pick = GameAIRandomIndex(left), k = 0;
        for (;; k++)
            if (!used[k] && pick-- == 0)
                break;
        used[k] = true;
        AILocator *l = w.candidates[k];
        ZoVec at = l->pos;
        if (w.offset.x != 0.0f || w.offset.y != 0.0f || w.offset.z != 0.0f) {
            // Each locator turns the offset as given, not one turned before.
            ZoVec turned{};
            ZoVecRotateY(&turned, &w.offset, static_cast<ZoAngle>(l->yaw));
            at.x += turned.x, at.y += turned.y, at.z += turned.z;
        }
        if (w.numTypes > 0 && remaining > 0) {
            // Grouped, the first locator drawn receives everything. Otherwise each locator gets
            // one creature, so a size of 5 over three locators makes three at most. The type is
            // drawn once per locator, so a formation is of one kind.
            const int n = w.grouped ? remaining : 1;
            // Taken off before the creatures exist, so those that fail to spawn are not made up
            // for at another locator.
            remaining -= n;
            const int type = w.types[ZoRandMinStd(nullptr) % w.numTypes];
            AIGroup *group = nullptr;
            if (n >= 2) {
                const CreatureDef *d = CreatureDefs.Get(type);
                group = AISysGroupAlloc(w.level, w.width, w.xSpacing, w.zSpacing,
                                        d ? d->RunSpeed : 0.0f);
            }
            // A full pool takes no more: the rest of the group is not made.
            for (int m = 0; m < n; m++) {
                Creature *c =
                    Spawn(type, at, l->yaw, l->path_pos, w.script, group, w.onSurface, w.set);
                if (!c)
                    break;
                // Set after Spawn has returned, so the onSpawn hook runs before this assignment.
                c->ai.locator = l;
            }
        }
        if (remaining <= 0)
            return;
    }
}

// ---- CreateSplineCreatures ----

struct SplineWords : GroupWords {
    RuntimeSpline *splines[kMaxLocators];
    int numSplines = 0;
};

// The name leads to a route user and that to a creature type. Unlike in TakeCreatureType, a name
// that fails on the way is skipped and the other words still count.
void TakeRouteUserType(SplineWords &w, const char *v) {
    const uint8_t user = AISysHooks.RouteUserFromNameHook ? AISysHooks.RouteUserFromNameHook(v)
                                                          : static_cast<uint8_t>(kNoType);
    if (user != kNoType && AISysHooks.RouteUserAITypeHook) {
        const uint8_t id = AISysHooks.RouteUserAITypeHook(user);
        if (id != kNoType && w.numTypes < kMaxTypes)
            w.types[w.numTypes++] = id;
    }
}

// The longer group size keywords come first here too. A word holding "distance" is recognised but
// has no effect.
const GameAIWordRow<SplineWords> kSplineWords[] = {
    {"mingroupsize", GAMEAI_AFTER, 1, TakeMinimum<SplineWords>},
    {"maxgroupsize", GAMEAI_AFTER, 1, TakeMaximum<SplineWords>},
    {"groupsize", GAMEAI_AFTER, 1, TakeSize<SplineWords>},
    {"type", GAMEAI_AFTER, 1, TakeRouteUserType},
    {"script", GAMEAI_AFTER, 1, TakeScript<SplineWords>},
    {"distance", GAMEAI_HAS, 0, nullptr},
    {"splines=", GAMEAI_AFTER, 0,
     [](SplineWords &w, const char *v) {
         // Several splines words add up: each search writes behind the earlier finds and is told
         // how much room is left.
         if (TheGameAI)
             w.numSplines += GameAIFindSplines(TheGameAI, v, w.splines + w.numSplines,
                                               kMaxLocators - w.numSplines);
     }},
};

} // namespace

int GameAIActCreateCreatures(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                             int count, int first, float) {
    if (!first)
        return 1;
    CreateWords w{};
    w.ai = ai;
    w.inst = inst;
    w.level = level;
    CopyScript(w.script, "default");
    GameAIReadWords(kCreateWords, w, params, count);
    if (!w.stop)
        SpawnAtLocators(w);
    return 1;
}

int GameAIActCreateSplineCreatures(AILevelData *, AIScriptInst *inst, AICreature *ai, char **params,
                                   int count, int first, float) {
    if (!first)
        return 1;
    SplineWords w{};
    w.ai = ai;
    w.inst = inst;
    CopyScript(w.script, "default");
    GameAIReadWords(kSplineWords, w, params, count);
    // Only a minimum below the maximum leads to a draw. Equal bounds leave the size alone, unlike
    // in SpawnAtLocators: 3 and 3 without a groupsize word make one creature here and three there.
    int size = w.size;
    if (w.minimum >= 0 && w.minimum < w.maximum)
        size = DrawGroupSize(w.minimum, w.maximum, size);
    if (w.numSplines == 0 || w.numTypes == 0 || size <= 0 || !TheCreatureManager)
        return 1;
    // One spline and one type are drawn for the whole call, so all its creatures share both.
    RuntimeSpline *spline = w.splines[GameAIRandomIndex(w.numSplines)];
    const int type = w.types[ZoRandMinStd(nullptr) % w.numTypes];
    for (int m = 0; m < size; m++) {
        Creature *c = CreatureManager::SpawnOnSpline(TheCreatureManager, type, w.script, 0, spline);
        if (!c)
            break; // the pool is full
        if (Creatures.onSpawn)
            Creatures.onSpawn(c);
    }
    return 1;
}

namespace {

// The defaults mostly mean "not given", so that GameAIActCreatureSet leaves the matching setting
// as it was. The exception is portal, whose default of 1 switches the check on.
struct SetWords : GameAIWords {
    AILevelData *level;
    int set = 0, target = 0, value = -1, maxAlive = 0, maxRespawn = 0, onEmpty = -1;
    int portal = 1;
    bool offscreen = false;
    float offscreenRange = -1.0f, range = -1.0f;
    AIMessage *message = nullptr;
    AIArea *area = nullptr;
    int condSet = 0;
};

void TakeOnEmpty(SetWords &w, const char *word) {
    // The row passes the whole word, so the value is looked for here. A bare "on_empty" counts as
    // 1. Otherwise the number is rounded by adding a half before truncating: 0.7 becomes 1.2 and
    // then 1, while 0.4 gives 0.
    const char *eq = std::strrchr(word, '=');
    w.onEmpty = eq ? GameAITruncate(w.Number(eq + 1) + 0.5f) : 1;
}

// The level manager keeps no items or objects of its own yet; an area of
// that name, else a set number, is what can be found.
void TakeObject(SetWords &w, const char *v) {
    // An area wins over a number, so an area whose name is a digit hides the set of that number.
    if (AIArea *a = AISysFindArea(w.level, v)) {
        w.area = a;
    } else {
        const int n = ZoAToI(v);
        if (n >= 1 && n <= CREATURESET_COUNT)
            w.condSet = n;
    }
}

const GameAIWordRow<SetWords> kSetWords[] = {
    {"set=", GAMEAI_AFTER, 0, [](SetWords &w, const char *v) { w.set = w.Integer(v); }},
    {"state=", GAMEAI_AFTER, 0,
     [](SetWords &w, const char *v) {
         // "deactivate" contains "activate", so it has to be tested first. A state that matches
         // none of the three keeps the earlier target.
         w.target = GameAIWordHas(v, "deactivate") ? 2
                    : GameAIWordHas(v, "activate") ? 1
                    : GameAIWordHas(v, "respawn")  ? 3
                                                   : w.target;
     }},
    {"on_empty", GAMEAI_HAS, 0, TakeOnEmpty},
    {"onempty", GAMEAI_HAS, 0, TakeOnEmpty},
    {"respawnoffscreen", GAMEAI_IS, 0, [](SetWords &w, const char *) { w.offscreen = true; }},
    {"respawnoffscreenrangexz", GAMEAI_AFTER, 1,
     [](SetWords &w, const char *v) { w.offscreenRange = w.Number(v); }},
    {"maxalive=", GAMEAI_AFTER, 0, [](SetWords &w, const char *v) { w.maxAlive = w.Integer(v); }},
    {"maxrespawn=", GAMEAI_AFTER, 0,
     [](SetWords &w, const char *v) { w.maxRespawn = w.Integer(v); }},
    {"range=", GAMEAI_AFTER, 0, [](SetWords &w, const char *v) { w.range = w.Number(v); }},
    {"portalcheck=", GAMEAI_AFTER, 0, [](SetWords &w, const char *v) { w.portal = w.Integer(v); }},
    {"message=", GAMEAI_AFTER, 0,
     [](SetWords &w, const char *v) {
         w.message = TheGameAI ? AISysFindMessage(TheGameAI->messageBoard, v, nullptr) : nullptr;
     }},
    {"obj=", GAMEAI_AFTER, 0, TakeObject},
    {"val=", GAMEAI_AFTER, 0,
     [](SetWords &w, const char *v) {
         // The same order is needed here. Any other text is read as a number.
         w.value = GameAIWordHas(v, "deactivate") ? 2
                   : GameAIWordHas(v, "activate") ? 1
                                                  : w.Integer(v);
     }},
};

// A target of 0, meaning no state was given, yields null, and the caller then stores no condition.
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
    SetWords w{};
    w.ai = ai;
    w.inst = inst;
    w.level = level;
    GameAIReadWords(kSetWords, w, params, count);
    // Set 0 cannot be configured through this action, and as it is also the default, a script
    // without a set word changes nothing.
    if (w.set < 1 || w.set >= CREATURESET_COUNT || !TheCreatureManager)
        return 1;
    CreatureSet &s = TheCreatureManager->sets[w.set];
    if (w.maxAlive > 0)
        s.MaxAlive = static_cast<uint8_t>(w.maxAlive);
    if (w.maxRespawn > 0)
        s.MaxRespawn = static_cast<uint8_t>(w.maxRespawn);
    // Three cases: -1 leaves the flag alone, 0 clears it and a positive value sets it.
    if (w.onEmpty >= 0)
        s.Flags = w.onEmpty ? s.Flags | CREATURESET_RESPAWN_WHEN_EMPTIED
                            : s.Flags & ~CREATURESET_RESPAWN_WHEN_EMPTIED;
    if (w.offscreen)
        s.Flags |= CREATURESET_OFFSCREEN;
    if (w.offscreenRange >= 0.0f)
        s.OffscreenRangeXZ = w.offscreenRange;
    if (w.range > -1.0f)
        s.Range = w.range;
    // Written on each run, not only when the word is present: a later call without portalcheck
    // turns the check on again. Only the lowest bit counts, so 2 clears it.
    s.Flags =
        (w.portal & 1) ? s.Flags | CREATURESET_PORTAL_CHECK : s.Flags & ~CREATURESET_PORTAL_CHECK;
    // Built from zero and stored whole, so nothing of the target's former condition survives. One
    // source is kept: a message goes before an area, and an area before a set number.
    CreatureSetCondition c{};
    if (w.message)
        c.Message = w.message;
    else if (w.area)
        c.Area = w.area;
    else
        c.SetNumber = w.condSet;
    c.Value = w.value;
    if (CreatureSetCondition *t = TargetCondition(s, w.target))
        *t = c;
    return 1;
}

namespace {

// Builds the orientation from the surface normal n as its y row and the forward direction z, with
// their cross product as the x row. The inputs must be perpendicular unit vectors, because nothing
// is normalised here. With n (0, 1, 0) and z (0, 0, 1), x is (1, 0, 0). The fourth components of
// up and of the rows are carried over.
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
    // Turning the z axis about y keeps the normal horizontal, as on an upright wall. The downward
    // forward direction is therefore perpendicular to it at any angle, as StandOn requires.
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
    // The creature takes the hero's surface normal and faces against the hero's z row. Both come
    // from one orientation, which keeps them perpendicular. Without a hero the creature keeps its
    // orientation.
    StandOn(c, p->terr.up, -p->terr.orientRows[2]);
    return 1;
}
