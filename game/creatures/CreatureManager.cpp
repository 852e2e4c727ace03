// The creature manager: the level's creatures, their frame order, the
// visibility matrix between creatures and the player, the path nodes the
// player cannot see and the glass materials lent to creatures.
#include "CreatureManager.h"

#include "game/world/terrchar.h"

#include <cmath>
#include <cstring>

#include "CreatureSounds.h"
#include "game/cutscene/CutSceneManager.h"
#include "hero.h"
#include "GameAI.h"
#include "game/world/SceneMgr.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "gameapi/charsys/charbase.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "game/framework/gamesys.h"
#include "game/framework/spline.h"
#include "game/framework/support.h"
#include "zoerror.h"
#include "zomemblk.h"
#include "zomtl.h"

CreatureManager *TheCreatureManager;
// Holds what is made outside the manager's own lifetime, such as the glass materials that
// CreatureManagerOnceInit creates and the constructor takes over for lending.
CreatureMgrState CreatureMgr;

// Overwrites the whole state, material pointers included, so it belongs before
// CreatureManagerOnceInit and not after it. The debris types go to -1 until the manager's
// constructor looks them up.
void CreatureMgrReset() {
    CreatureMgr = CreatureMgrState{};
    CreatureMgr.dustDebris = CreatureMgr.backfireDebris = -1;
}

namespace {

constexpr float kNodeSightRange = 100.0f;
constexpr uint8_t kNodeHiddenFromPlayer = 1u << 1; // node_flags
constexpr uint16_t kSightMask = 6;

// Scales a vector to length one, or returns the fallback for a zero vector, which would otherwise
// divide by zero. (0, 3, 4) has squared length 25 and becomes (0, 0.6, 0.8).
VuVec Unit(const VuVec &v, const VuVec &fallback) {
    const float l = KovoLengthSq(v);
    return l > 0.0f ? v * (1.0f / std::sqrt(l)) : fallback;
}

// Needs a hero. The callers test TheHero first, or hold a player record, which PlayerRecord gives
// just when a hero exists.
VuVec PlayerEye() {
    return TheHero->HeroEye();
}

Creature *PlayerRecord() {
    return TheHero ? TheHero->HeroRecord() : nullptr;
}

// The ground point raised to the top of the collision ellipsoid.
VuVec EyeOf(const Creature *c) {
    const ZoVec &p = c->aiBody.position;
    // The extents are half sizes, hence the factor of two: a ground height of 1.0 and an extent of
    // 0.9 put the eye at 2.8.
    return VuVec{p.x, p.y + 2.0f * c->terr.extents.y, p.z, 1.0f};
}

// Tests distance and height difference, not facing or obstacles. With a range of 20 and heights
// from -5 to 5, a point 12 away and 3 higher is seen (153 is below 400), while one 6 higher is
// not. A creature without a definition sees nothing.
bool SideSees(const Creature *from, const VuVec &eye, const VuVec &other) {
    if (!from->def)
        return false;
    const float dx = other.x - eye.x, dy = other.y - eye.y, dz = other.z - eye.z;
    const float range = from->def->ViewRange;
    return dx * dx + dy * dy + dz * dz < range * range && dy > from->def->MinViewHeight &&
           dy < from->def->MaxViewHeight;
}

// A world ray between two points: true when something lies between them.
bool SightBlocked(const VuVec &from, const VuVec &to) {
    // Without a scene there is nothing to hit, so the view counts as open.
    if (!TheSceneManager)
        return false;
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Two eyes at the same point give no direction to divide by. Written this way round, the test
    // also catches a length that is not a number.
    if (!(len > 0.0f))
        return false;
    KovoRay ray{};
    ray.start = {from.x, from.y, from.z, 1};
    ray.direction = {dx / len, dy / len, dz / len, 0};
    // The ray stops at the target, so things behind it do not count as blocking.
    ray.maxDistance = ray.maxAccept = len;
    return TheSceneManager->RayCast(ray, nullptr, kSightMask) != 0;
}

// In the visibility matrix the row is the one who looks and the column the one looked at. The
// column must lie in 0 to 63, and the 64-bit one is needed to reach columns above 31.
void SetBit(uint64_t *row, int column, bool on) {
    if (on)
        *row |= 1ull << column;
    else
        *row &= ~(1ull << column);
}

// Overwrites both links, so the creature must not be on a list yet. Adding at the tail makes the
// frame order the order of creation.
void ListAppend(CreatureList *list, Creature *c) {
    c->link.next = nullptr;
    c->link.prev = list->tail;
    if (list->tail)
        list->tail->link.next = c;
    else
        list->head = c;
    list->tail = c;
    list->count++;
}

void ListUnlink(CreatureList *list, Creature *c) {
    if (list->count <= 0) {
        ZO_ERROR("Creature list is corrupt");
        return;
    }
    if (c->link.prev)
        c->link.prev->link.next = c->link.next;
    else
        list->head = c->link.next;
    if (c->link.next)
        c->link.next->link.prev = c->link.prev;
    else
        list->tail = c->link.prev;
    // The links are cleared here, so a caller that needs the neighbour has to read it before
    // unlinking, as RemoveCreature does for its cursor.
    c->link.next = c->link.prev = nullptr;
    list->count--;
}

bool CutSceneHolds(int from) {
    return TheCutSceneManager && TheCutSceneManager->state >= from;
}

} // namespace

// ---- Construction ----

CreatureManager::CreatureManager()
    : SoleThing(this, QF_CHARACTERMANAGER), creatures{}, msgTriggers{}, seesMatrix{},
      visCursor(nullptr), visOther(nullptr), nodeCursorPath(0), nodeCursorNode(0),
      locCursorGroup(0), locCursorItem(0), defCounts{}, glassMaterials{} {
    for (CreatureSet &set : sets) {
        set = CreatureSet{};
        CreatureSetInit(&set);
    }
    for (CreaturePlacementState &p : placements)
        p = CreaturePlacementState{0, -1, 0, 0, 0, 0.0f, nullptr};
    keptCount = keptActiveCount = 0;
    // Binds names to ids as the manager is made, so the level record and the level's assets have
    // to be in place by then.
    CreatureDefs.ResolveAll();
    CreatureMgr.dustDebris = DebrisFindTypeInList("BDust2", -1);
    CreatureMgr.backfireDebris = DebrisFindTypeInList("Backfire", -1);
    // The manager lends out materials it did not create. An entry may be null, and
    // TakeGlassMaterial passes over it.
    for (int i = 0; i < CREATUREMGR_GLASS; i++)
        glassMaterials[i] = CreatureGlassMaterial{CreatureMgr.glass[i], 0};
    // Just the manager that is the registered one hooks itself into the terrain characters. The
    // destructor makes the same test, so another instance cannot remove these hooks.
    if (TheCreatureManager == this) {
        TerrChars.touch = Creature::Touch;
        TerrChars.eachPusher = EachPusher;
    }
}

CreatureManager::~CreatureManager() {
    if (TheCreatureManager == this) {
        // The hooks go before the creatures do, so the terrain code has no way left to call in
        // while the list is being taken apart.
        TerrChars.touch = nullptr;
        TerrChars.eachPusher = nullptr;
    }
    while (creatures.head)
        RemoveCreature(this, creatures.head);
    // Comes after the loop, when no creature on the list uses the models any more.
    CreatureDefs.ReleaseModels();
}

// Calls visit for the active, living creatures whose uid is higher than the owner's, so a pair is
// handled once: of uids 4 and 9, 4 visits 9 but 9 does not visit 4. The next link is read after
// the call, so visit must not remove the creature it is given.
void CreatureManager::EachPusher(Creature *owner,
                                 void (*visit)(Creature *other, TerrChar *terr, void *ctx),
                                 void *ctx) {
    if (!owner || !TheCreatureManager)
        return;
    for (Creature *c = TheCreatureManager->creatures.head; c; c = c->link.next) {
        if (c == owner || !(c->aiBody.flags & CREATURE_AI_ACTIVE) || c->aiBody.dead ||
            c->aiBody.uid <= owner->aiBody.uid)
            continue;
        visit(c, &c->terr, ctx);
    }
}

// The glass materials start white and nearly clear, blended over what lies
// behind; each creature colours its own and fades it.
void CreatureManagerOnceInit() {
    if ((CreatureMgr.sharedMaterial = ZoMtlCreate(1)))
        ZoMtlUpdate(CreatureMgr.sharedMaterial);
    for (ZoMtl *&glass : CreatureMgr.glass) {
        glass = ZoMtlCreate(1);
        // A material that could not be made leaves a null slot, and the remaining ones are still
        // tried.
        if (!glass)
            continue;
        glass->colour[0] = glass->colour[1] = glass->colour[2] = 1.0f;
        glass->alpha = 0.0625f;
        glass->attr = ZoMtlSet(glass->attr, ZOMTL_A_ALPHA, ZOMTL_ALPHAMOD);
        // Follows the changes to colour, alpha and blending so that the update covers them.
        ZoMtlUpdate(glass);
    }
}

// ---- Creatures ----

Creature *CreatureManager::NewCreature(CreatureManager *mgr, int defId) {
    defId = GameAIHeroDefinitionId(TheGameAI, defId); // a hero slot's current hero
    if (!Creatures.pool) {
        ZO_ERROR("BLKNEW : not initialised");
        return nullptr;
    }
    // The pool is set up elsewhere with its own block size; a block smaller than a Creature would
    // be written past its end.
    if (Creatures.pool->stride < sizeof(Creature)) {
        ZO_ERROR("BLKNEW : size doesn't match memblk");
        return nullptr;
    }
    Creature *c = CreaturePoolAlloc();
    if (!c)
        return nullptr;
    Creature::Create(c, defId, 0);
    // Create reports failure by leaving inUse clear. The creature is not on the list yet, so it is
    // destroyed directly and not through RemoveCreature, which would try to unlink it.
    if (!c->inUse) {
        Creature::Destroy(c, 1);
        return nullptr;
    }
    ListAppend(&mgr->creatures, c);
    return c;
}

// Creates a creature and then starts it at its place. The result is null when the pool or the
// definition gave none, so callers have to check it.
Creature *CreatureManager::SpawnCreature(CreatureManager *mgr, int defId, const ZoVec *position,
                                         int yaw, const char *scriptName,
                                         const CreaturePathStart *pathStart,
                                         AIPlacedCreature *placed, int flags, int8_t set) {
    Creature *c = NewCreature(mgr, defId);
    if (c)
        Creature::Init(c, position, yaw, scriptName, pathStart, 0, placed, flags, set);
    return c;
}

// Places a creature at the start of a spline, facing along it and standing on the nearby surface.
// A null spline creates nothing.
Creature *CreatureManager::SpawnOnSpline(CreatureManager *mgr, int defId, const char *scriptName,
                                         int, RuntimeSpline *spline) {
    if (!spline)
        return nullptr;
    Creature *c = NewCreature(mgr, defId);
    if (!c)
        return nullptr;
    VuVec p{}, ahead{};
    SplineGetPosAtParam(spline, &p, 0, 0.0f);
    const ZoVec at{p.x, p.y, p.z};
    c->aiBody.yaw = 0;
    c->aiBody.position = at;
    Creature::Init(c, &at, 0, scriptName, nullptr, 0, nullptr, 0, 0);
    c->spawnSpline = spline;
    if (!TheSceneManager || !TheSceneManager->GetTerrain()) {
        ZO_ERROR("Terrain is NULL!");
        // The creature already exists and is on the list, so it is returned even though it could
        // not be turned to the spline.
        return c;
    }
    VuVec up = VecUp, q{};
    // With a surface close to the start, up points from that surface to the spline, which lets the
    // creature stand on walls and slopes. Otherwise the world's up is used.
    if (TheSceneManager->FindClosestPoint(p, &q, 2.0f) <= 4.0f)
        up = Unit(p - q, VecUp);
    SplineGetPosAtParam(spline, &ahead, 0, 0.1f);
    // Points from the later spline point back to the start, because the front of a model is its
    // negative z axis. A start at the origin with (0, 0, -1) ahead and a plain up gives z (0, 0,
    // 1), x (1, 0, 0) and y (0, 1, 0).
    const VuVec z = Unit(p - ahead, VecUnitZ);
    const VuVec x = Unit(KovoCross(up, z), VecUnitX);
    // Worked out again from z and x, since up need not be at right angles to the spline; the three
    // axes then are.
    const VuVec y = KovoCross(z, x);
    TerrChar &t = c->terr;
    t.up = up;
    t.orient.m[0][0] = x.x, t.orient.m[0][1] = x.y, t.orient.m[0][2] = x.z;
    t.orient.m[1][0] = y.x, t.orient.m[1][1] = y.y, t.orient.m[1][2] = y.z;
    t.orient.m[2][0] = z.x, t.orient.m[2][1] = z.y, t.orient.m[2][2] = z.z;
    t.flags |= (1ull << 33) | (1ull << 34);
    return c;
}

// Takes a creature out of everything that refers to it before its memory goes: the cursors, the
// matrix, other things, the other creatures, the active count and the list.
void CreatureManager::RemoveCreature(CreatureManager *mgr, Creature *rec) {
    if (!rec)
        return;
    if (mgr->visCursor == rec) {
        // Moves the visibility sweep on to the next creature. This has to happen while the link is
        // still there, as ListUnlink clears it.
        mgr->visCursor = rec->link.next;
        mgr->visOther = nullptr;
    }
    if (mgr->visOther == rec)
        mgr->visOther = nullptr;
    const int id = rec->id;
    if (id >= 0 && id < CREATURE_POOL_BLOCKS) {
        // Clears the creature's column and then its row, so a later creature with the same id does
        // not inherit what was seen. For id 5, bit 5 goes from each row and row 5 becomes zero.
        for (uint64_t &row : mgr->seesMatrix)
            row &= ~(1ull << id);
        mgr->seesMatrix[id] = 0;
    }
    // Two calls because two kinds of pointer are in circulation: kind 1 for the owner part and
    // kind 2 for the creature itself.
    ThingsRemoveDependancies(1, &rec->owner);
    ThingsRemoveDependancies(2, rec);
    for (Creature *c = mgr->creatures.head; c; c = c->link.next) {
        if (c == rec)
            continue;
        if (c->lastAttacker == rec)
            c->lastAttacker = nullptr;
        if (c->opponent == rec) {
            c->opponent = nullptr;
            // The opponent is held twice, in the creature and in its AI state, and both copies
            // have to go together.
            c->ai.opponent = nullptr;
        }
        if (id >= 0 && id < CREATURE_POOL_BLOCKS)
            c->awareMask &= ~(1ull << id);
    }
    // Needs the definition and the flags of the creature, so it comes before Destroy.
    SetCountedActive(mgr, rec, 0);
    ListUnlink(&mgr->creatures, rec);
    Creature::Destroy(rec, 1);
}

Creature *CreatureManager::FindByIndex(CreatureManager *mgr, int index) {
    for (Creature *c = mgr->creatures.head; c; c = c->link.next)
        if (c->id == index)
            return c;
    return nullptr;
}

// A creature's name is its body's, else its placement's.
Creature *CreatureManager::FindCreatureByName(CreatureManager *mgr, const char *name) {
    if (!mgr || !name)
        return nullptr;
    const AILevelData *level = TheGameAI ? TheGameAI->levelData : nullptr;
    for (Creature *c = mgr->creatures.head; c; c = c->link.next) {
        const char *own = c->aiBody.name;
        // An index at or past the number of placements marks a creature spawned without one; it
        // then has no name to compare unless its body carries one.
        if (!own && level && c->ai.placed_index < level->num_creatures)
            own = level->creatures[c->ai.placed_index].name;
        char held[sizeof(AIPlacedCreature::name) + 1];
        ZoStrNCpy(held, own, sizeof held);
        // Case does not matter here, while FindByPlacementName wants an exact match: "boss" finds
        // "Boss" through this function alone.
        if (own && ZoStrICmp(held, name) == 0)
            return c;
    }
    return nullptr;
}

// Looks at the placement's name and ignores the name of the body, so a renamed creature is still
// found by its place in the level.
Creature *CreatureManager::FindByPlacementName(CreatureManager *mgr, const char *name) {
    if (!mgr || !name)
        return nullptr;
    const AILevelData *level = TheGameAI ? TheGameAI->levelData : nullptr;
    if (!level)
        return nullptr;
    for (Creature *c = mgr->creatures.head; c; c = c->link.next) {
        if (c->ai.placed_index >= level->num_creatures)
            continue; // spawned without a placement
        // The placement's name fills its field without a terminator.
        char held[sizeof(AIPlacedCreature::name) + 1];
        ZoStrNCpy(held, level->creatures[c->ai.placed_index].name, sizeof held);
        if (std::strcmp(held, name) == 0)
            return c;
    }
    return nullptr;
}

// Keeps the number of active creatures per definition. The flag on the creature records whether it
// is counted, so switching it on twice adds one and switching it off twice takes one away.
void CreatureManager::SetCountedActive(CreatureManager *mgr, Creature *rec, int on) {
    if (!rec || !rec->def)
        return;
    const bool was = (rec->flags & CREATURE_COUNTED_ACTIVE) != 0;
    if (was == (on != 0))
        return;
    const int id = rec->def->Id;
    if (id < 0 || id >= MAXCREATUREDEFS) {
        ZO_ERROR("Creature ID out of range");
        return;
    }
    // The count and the flag change together. On an id out of range neither does.
    mgr->defCounts[id].active += on ? 1 : -1;
    rec->flags = on ? rec->flags | CREATURE_COUNTED_ACTIVE : rec->flags & ~CREATURE_COUNTED_ACTIVE;
}

// The number is that of the creature's whole definition, not of the creature: with three active of
// one kind, each of them gets 3.
int CreatureManager::GetActiveCount(CreatureManager *mgr, const Creature *rec) {
    if (!rec || !rec->def)
        return 0;
    const int id = rec->def->Id;
    if (id < 0 || id >= MAXCREATUREDEFS) {
        ZO_ERROR("Creature ID out of range");
        return 0;
    }
    return mgr->defCounts[id].active;
}

// Lends the first free material. Null means that all are lent or none were made, and DrawModel
// draws a creature without a glass material plainly.
ZoMtl *CreatureManager::TakeGlassMaterial(CreatureManager *mgr) {
    // A slot whose material was never made has nothing to lend.
    for (CreatureGlassMaterial &g : mgr->glassMaterials)
        if (!g.inUse && g.material) {
            g.inUse = 1;
            return g.material;
        }
    return nullptr;
}

// Finds the slot by the material's address; an address that is not in the table changes nothing.
void CreatureManager::ReturnGlassMaterial(CreatureManager *mgr, const ZoMtl *material) {
    for (CreatureGlassMaterial &g : mgr->glassMaterials)
        if (g.material == material)
            g.inUse = 0;
}

// A trigger counts as free while both its areas are unset. The caller has to fill in at least one,
// or the next call hands out the same trigger.
CreatureMsgTrigger *CreatureManager::FreeMsgTrigger(CreatureManager *mgr) {
    for (CreatureMsgTrigger &t : mgr->msgTriggers)
        if (!t.AreaA && !t.AreaB)
            return &t;
    return nullptr;
}

void CreatureManager::OnPlayerDeath(CreatureManager *mgr) {
    CreatureListOnPlayerDeath(mgr->creatures.head);
}

// ---- Visibility ----

void CreatureManager::UpdatePlayerVisibility() {
    Creature *player = PlayerRecord();
    // Spreads the work over frames: a call ends when its rays are spent or the list runs out, and
    // the next one goes on from the cursor. Creatures out of range cost no ray, so many can be
    // dealt with in one call.
    for (int rays = 0; rays < CREATUREMGR_VIS_RAYS;) {
        if (!visCursor) {
            visCursor = creatures.head;
            if (!visCursor)
                return;
        }
        Creature *c = visCursor;
        visOther = player;
        // Advanced before the tests, so that the creatures skipped below still move the sweep
        // forward.
        visCursor = c->link.next;
        const int a = c->id, b = PLAYERID;
        // The player's own row and column is PLAYERID, so the ids compared with it have to lie
        // below that.
        if (!player || c->isPlayer || a < 0 || a >= PLAYERID) {
            if (!visCursor)
                return;
            continue;
        }
        const VuVec eyeA = EyeOf(c);
        const VuVec eyeB = PlayerEye();
        // Ranges differ between the two sides, so one may see the other without being seen. A
        // single ray serves both, as the line between the eyes is the same.
        const bool aSees = SideSees(c, eyeA, eyeB);
        const bool bSees = SideSees(player, eyeB, eyeA);
        if (aSees || bSees) {
            rays++;
            if (SightBlocked(eyeA, eyeB)) {
                SetBit(&seesMatrix[a], b, false);
                SetBit(&seesMatrix[b], a, false);
            } else {
                // With a clear line each side keeps its own answer: if just the creature is in
                // range, its bit is set and the player's is cleared.
                SetBit(&seesMatrix[a], b, aSees);
                SetBit(&seesMatrix[b], a, bSees);
            }
        } else {
            SetBit(&seesMatrix[a], b, false);
            SetBit(&seesMatrix[b], a, false);
        }
        if (!visCursor)
            return;
    }
}

namespace {

// A point raised by 0.5 is hidden from the eye when farther than the sight
// range (no ray) or when a ray to it hits something (one ray spent).
bool HiddenFromEye(const VuVec &eye, const ZoVec &pos, int *rays) {
    const VuVec at{pos.x, pos.y + 0.5f, pos.z, 1.0f};
    const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
    // Compares squares to save a root. A point at exactly 100 units still gets its ray.
    if (dx * dx + dy * dy + dz * dz > kNodeSightRange * kNodeSightRange)
        return true;
    (*rays)++;
    return SightBlocked(eye, at);
}

} // namespace

void CreatureManager::UpdateNodeVisibility() {
    AILevelData *level = Creatures.level;
    if (!TheHero || !level || !level->network || !level->network->num_paths)
        return;
    const AIPathNetwork &net = *level->network;
    const VuVec eye = PlayerEye();
    int visited = 0;
    // The number of nodes limits one call to a single round. Far nodes cost no ray, so without
    // this limit a level with all its nodes far away would keep the loop running for ever.
    const int total = [&net] {
        int n = 0;
        for (int p = 0; p < net.num_paths; p++)
            n += net.paths[p] ? net.paths[p]->num_nodes : 0;
        return n;
    }();
    for (int rays = 0; rays < CREATUREMGR_VIS_RAYS && visited < total;) {
        // Starts over after the last path, and also brings back a cursor left over from a level
        // with more paths.
        if (nodeCursorPath >= net.num_paths)
            nodeCursorPath = nodeCursorNode = 0;
        AIPath *path = net.paths[nodeCursorPath];
        // Empty paths and finished ones just move the cursor on; they count neither as visited nor
        // as a ray.
        if (!path || nodeCursorNode >= path->num_nodes) {
            nodeCursorPath++;
            nodeCursorNode = 0;
            continue;
        }
        AIPathNode &n = path->nodes[nodeCursorNode++];
        visited++;
        n.node_flags = HiddenFromEye(eye, n.pos, &rays) ? n.node_flags | kNodeHiddenFromPlayer
                                                        : n.node_flags & ~kNodeHiddenFromPlayer;
    }
}

void CreatureManager::UpdateLocatorVisibility() {
    if (TheHero && TheGameAI)
        UpdateLocatorVisibilityFrom(PlayerEye(), TheGameAI->locatorGroups);
}

// Works like the node sweep, with its own cursor, but takes the eye and the groups from the
// caller.
void CreatureManager::UpdateLocatorVisibilityFrom(const VuVec &eye, LocatorGroupSet *set) {
    if (!set || set->count <= 0)
        return;
    const int groups = set->count < LOCATORGROUP_MAX ? set->count : LOCATORGROUP_MAX;
    int total = 0;
    for (int g = 0; g < groups; g++)
        total += set->groups[g].count;
    int visited = 0;
    for (int rays = 0; rays < CREATUREMGR_VIS_RAYS && visited < total;) {
        // Checks both ends because the cursor outlives the call, and the set may have fewer groups
        // than last time.
        if (locCursorGroup < 0 || locCursorGroup >= groups)
            locCursorGroup = locCursorItem = 0;
        LocatorGroup &g = set->groups[locCursorGroup];
        if (locCursorItem < 0 || locCursorItem >= g.count || locCursorItem >= LOCATORGROUP_SLOTS) {
            locCursorGroup++;
            locCursorItem = 0;
            continue;
        }
        const int slot = locCursorItem++;
        visited++;
        // An empty slot counts as visited but costs no ray, so the loop still comes to its end.
        if (!g.locators[slot])
            continue;
        uint8_t &f = g.slotFlags[slot];
        // The flag set means hidden, as with the path nodes.
        f = HiddenFromEye(eye, g.locators[slot]->pos, &rays) ? f | LOCATORSLOT_FLAG
                                                             : f & ~LOCATORSLOT_FLAG;
    }
}

// ---- Thing operations ----

bool CreatureManager::RemoveDependancies(int kind, void *object) {
    CreatureListRemoveDependancies(creatures.head, kind, object);
    return true;
}

void CreatureManager::Update(GameControls *, ZoPad **) {
    // From cutscene state 3 on, the creatures stand still: neither sets, visibility, AI nor
    // movement run.
    if (CutSceneHolds(3))
        return;
    Creature *player = PlayerRecord();
    if (Creatures.level)
        AISysLevelUpdate(Creatures.level, player ? &player->aiBody : nullptr, nullptr);
    if (Creatures.level)
        UpdateSets(Creatures.level);
    // Visibility is brought up to date before the AI runs, so decisions in this frame can use it.
    UpdatePlayerVisibility();
    UpdateNodeVisibility();
    UpdateLocatorVisibility();
    CreatureListSyncModels(creatures.head);
    CreatureListUpdateAI(creatures.head);
    // The array has room for the whole pool, and the loop stops at that size. Bodies are pushed
    // apart after the AI has run and before CreatureListUpdate.
    AIBody *bodies[CREATURE_POOL_BLOCKS];
    int n = 0;
    for (Creature *c = creatures.head; c && n < CREATURE_POOL_BLOCKS; c = c->link.next)
        bodies[n++] = &c->aiBody;
    if (Creatures.level && n)
        AISysSeparate(Creatures.level, n, bodies, nullptr, FrameTiming.dt);
    CreatureListUpdate(creatures.head);
}

// Marks the sounds of characters near the player as needed, for at most CREATUREMGR_SOUND_KINDS
// characters a call.
void CreatureManager::PreUpdate(GameControls *, ZoPad **) {
    if (!TheHero)
        return;
    const VuVec &p = TheHero->HeroRecord()->terr.centre;
    CHARDEF *chars[CREATUREMGR_SOUND_KINDS];
    const int n =
        NearbyCharacters(Creatures.level, ZoVec{p.x, p.y, p.z}, chars, CREATUREMGR_SOUND_KINDS);
    for (int i = 0; i < n; i++)
        CreatureSoundsMarkNeeded(static_cast<const CreatureAppData *>(chars[i]->appData));
}

void CreatureManager::Render(uint32_t) {
    // A cutscene that drives the view keeps the creatures undrawn here. Their Render is then not
    // called either, so its one-frame marks are not cleared by this path.
    if (TheCutSceneManager && TheCutSceneManager->DrivesView())
        return;
    CreatureListRender(creatures.head);
    AISysPathDebug.solid = GenFlags[GF_DrawPathsSolid];
    AISysPathDebug.all = GenFlags[GF_DrawPathsAll];
    AISysPathDebug.levelPath = GenFlags[GF_DrawPathsLevelPath];
    // The path drawing takes the AI state of the first creature on the list, so an empty list
    // draws no paths.
    if (Creatures.level && creatures.head &&
        (AISysPathDebug.solid || AISysPathDebug.all || AISysPathDebug.levelPath))
        AISysDrawPaths(Creatures.level, &creatures.head->ai);
}

void CreatureManager::Reset() {
    // Creatures go first: removing one lowers its definition's active count, which would drop
    // below zero if the counts had been cleared already.
    while (creatures.head)
        RemoveCreature(this, creatures.head);
    visCursor = visOther = nullptr;
    nodeCursorPath = nodeCursorNode = locCursorGroup = locCursorItem = 0;
    std::memset(defCounts, 0, sizeof defCounts);
    std::memset(seesMatrix, 0, sizeof seesMatrix);
    for (CreatureMsgTrigger &t : msgTriggers)
        t = CreatureMsgTrigger{};
    // Placements and sets return to their starting state once no creature is left on the list.
    ResetPlacements(Creatures.level);
    for (CreatureSet &set : sets)
        CreatureSetInit(&set);
}
