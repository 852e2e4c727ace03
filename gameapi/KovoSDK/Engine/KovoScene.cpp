// The physics world. Bodies enter through AddBody, which registers their
// geom with the broad phase; the encounters that follow every broad-phase
// operation become pairs with agents at once, and agents join the islands
// of their bodies. Nothing may be added or removed while a step runs.
#include "gameapi/KovoSDK/Engine/KovoScene.h"

#include "gameapi/KovoSDK/Engine/BroadPhase.h"
#include "gameapi/KovoSDK/Engine/Collider.h"
#include "gameapi/KovoSDK/Contact/Contact.h"
#include "gameapi/KovoSDK/Engine/ContactJoint.h"
#include "gameapi/KovoSDK/Engine/Island.h"
#include "gameapi/KovoSDK/Engine/Joint.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/KovoSDK/Toolkit/KovoList.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zoerror.h"
#include "zospecial.h"
#include "zostring.h"

// Keeps three structures in agreement: the colliders of the broad phase, the set of geom pairs,
// and the islands that hold bodies, agents and joints. Broad-phase changes leave encounters, which
// ProcessEncounters turns into pairs; AddPair gives a new pair an agent, and JoinIslands creates,
// extends or merges islands so that the agent's bodies share one. Taking an agent away only marks
// its island, and Evolve regroups the marked islands before it steps the awake ones. While
// inEvolve is set, the calls that add or remove bodies and geoms refuse.
KovoScene::KovoScene(int32_t maxBodies, uint16_t maxPairs)
    : bodyCount(0), islands(nullptr), meshLinks(nullptr), controllers(nullptr), useBroadPhase(1),
      timeStep(0), invTimeStep(0), inEvolve(0), broadPhase(nullptr), groupEnableMask(0x000FFFFF),
      terrain(nullptr), iterations(5), timeBar(-1), rowCount(0), rowCapacity(0), rows(nullptr),
      gravity(-9.8f), contactCallback(nullptr) {
    pairs.Init(nullptr, 0);
    ResetGroupMasks();
    // Each collider has two end points per axis in 16-bit lists.
    if (maxBodies < 1 || maxBodies > KOVOSCENE_BODY_LIMIT) {
        ZO_WARNING("MAXBODIES %d out of range, using %d", int(maxBodies),
                   int(maxBodies < 1 ? 1 : KOVOSCENE_BODY_LIMIT));
        maxBodies = maxBodies < 1 ? 1 : KOVOSCENE_BODY_LIMIT;
    }
    broadPhase = new BroadPhase(maxBodies);
    pairs.Init(static_cast<GeomPair *>(KovoMemTakeLarge(uint32_t(maxPairs) * sizeof(GeomPair))),
               maxPairs);
    SetTimeStep(1.0f / 60.0f);
    InitPairFunctions();
    ReportSizes();
}

KovoScene::~KovoScene() {
    delete broadPhase;
    broadPhase = nullptr;
    // The size given back has to equal the size taken, so it is worked out before Init replaces
    // the array and its capacity.
    KovoMemGiveLarge(pairs.array, uint32_t(pairs.capacity) * sizeof(GeomPair));
    pairs.Init(nullptr, 0);
    while (islands) {
        Island *i = islands;
        // The head moves on before the block is freed, because the next link lies in that block.
        islands = i->next;
        KovoFree(i);
    }
}

void KovoScene::ReportSizes() {
    ZO_DEBUGMSG("Sizeof KovoScene\t\t: %i", int(sizeof(KovoScene)));
    ZO_DEBUGMSG("Sizeof BroadPhase\t\t: %i", int(sizeof(BroadPhase)));
    ZO_DEBUGMSG("Sizeof Collider\t\t: %i", int(sizeof(Collider)));
    ZO_DEBUGMSG("Sizeof RigidBody\t\t: %i", int(sizeof(RigidBody)));
    ZO_DEBUGMSG("Sizeof RigidMass\t\t: %i", int(sizeof(RigidMass)));
    ZO_DEBUGMSG("Sizeof Island\t\t\t: %i", int(sizeof(Island)));
    ZO_DEBUGMSG("Sizeof Geom\t\t\t: %i", int(sizeof(Geom)));
    ZO_DEBUGMSG("Sizeof BoxGeom\t\t\t: %i", int(sizeof(BoxGeom)));
    ZO_DEBUGMSG("Sizeof SphereGeom\t\t: %i", int(sizeof(SphereGeom)));
    ZO_DEBUGMSG("Sizeof ContactJoint\t: %i", int(sizeof(ContactJoint)));
}

void KovoScene::InitPool(uint32_t *topWord, const uint32_t *end) {
    KovoMemInit(topWord, *end);
}

// Both values are stored together so that code using either one agrees on the step; 1/60 gives an
// inverse of 60. The inverse is a plain division, so t must not be zero.
void KovoScene::SetTimeStep(float t) {
    timeStep = t;
    invTimeStep = 1.0f / t;
}

void KovoScene::SetGroupEnabled(int group, uint32_t on) {
    if (group < 0 || group > 31)
        return;
    // Only the one bit changes: switching group 3 off in 0x000FFFFF leaves 0x000FFFF7.
    groupEnableMask = on ? groupEnableMask | (1u << group) : groupEnableMask & ~(1u << group);
}

// With every bit set no pair is filtered. The masks are read when an encounter arrives or
// RefilterPairs runs, so this call alone neither makes nor removes a pair.
void KovoScene::ResetGroupMasks() {
    for (uint32_t &m : groupMasks)
        m = 0xFFFFFFFF;
}

void KovoScene::SetMeshLinkGroup(int8_t group) {
    for (MeshBodyLink *l = meshLinks; l; l = l->next)
        if (l->body && l->body->geom)
            l->body->geom->SetGroup(group);
}

void KovoScene::SetColliderMode(int8_t mode) {
    if (broadPhase) {
        const EndPointList &x = broadPhase->lists[0];
        // Each collider has one minimum and one maximum on an axis, so walking a single axis and
        // skipping the maxima reaches each geom once.
        for (int i = 0; i < x.count; ++i)
            if (!x.entries[i].isMax && x.entries[i].collider->geom)
                x.entries[i].collider->geom->SetGroup(mode);
    }
    // The body of a mesh link may be out of the scene and so have no end points in the list, which
    // is why the links are set separately.
    SetMeshLinkGroup(mode);
}

void KovoScene::DrawControllers() {
    for (BodyController *c = controllers; c; c = c->next)
        if (c->body)
            c->DrawAt(c->body->transform);
}

// Writes at most n pointers, so out needs room for n, and returns how many were written. AddBody
// gives even a fixed body an island, so walking the islands reaches those bodies too.
int KovoScene::GetBodies(int n, RigidBody **out) {
    int count = 0;
    if (n < 1)
        return 0;
    for (Island *i = islands; i; i = i->next)
        for (RigidBody *b = i->bodies; b; b = b->next) {
            out[count++] = b;
            if (count >= n)
                return count;
        }
    return count;
}

// The radius is given squared, 100 for a reach of 10, which saves a root per body. The result is
// the first n bodies in list order that lie within reach, not the n nearest.
int KovoScene::GetBodiesNear(const VuVec &point, int n, RigidBody **out, float radiusSq) {
    int count = 0;
    if (n < 1)
        return 0;
    for (Island *i = islands; i; i = i->next)
        for (RigidBody *b = i->bodies; b; b = b->next) {
            if (KovoLengthSq(KovoRow(b->transform, 3) - point) > radiusSq)
                continue;
            out[count++] = b;
            if (count >= n)
                return count;
        }
    return count;
}

void KovoScene::PushIsland(Island *island) {
    KovoListPush(&islands, island);
}

void KovoScene::UnlinkIsland(Island *island) {
    KovoListUnlink(&islands, island);
}

int KovoScene::AddBody(RigidBody *body) {
    if (!body || body->Is(RIGIDBODY_INSCENE))
        return 0;
    if (inEvolve) {
        ZO_ERROR("Cannot Add or Delete In Evolve()");
        return 0;
    }
    // RemoveBody clears the island, so a body from outside the scene that still has one is refused
    // before anything is changed.
    if (body->island) {
        ZO_ERROR("Bad Island");
        return 0;
    }
    if (body->geom && !body->geom->AddToScene(this))
        return 0;
    // RemoveBody tests the same field before it unlinks, so drawAt must not change between null
    // and set while the body is in the scene.
    if (body->controller && body->controller->drawAt)
        KovoListPush(&controllers, body->controller);
    // Pairs made while the geom was being added may already have placed the body in an island.
    // Only a body that is still loose gets one of its own.
    if (!body->island) {
        Island *island = Island::Create();
        if (!island)
            return 0;
        island->PushBody(body);
        PushIsland(island);
    }
    bodyCount += 1;
    body->SetFlag(RIGIDBODY_INSCENE, true);
    return 1;
}

void KovoScene::RemoveBody(RigidBody *body) {
    if (!body || !body->Is(RIGIDBODY_INSCENE)) {
        ZO_ERROR("Cant remove, body isnt in scene");
        return;
    }
    if (inEvolve) {
        ZO_ERROR("Cannot Add or Delete In Evolve()");
        return;
    }
    // The geom leaves first, so that the agents of its pairs are off the island's list before
    // Empty is asked below.
    if (body->geom)
        body->geom->RemoveFromScene(this);
    if (body->controller && body->controller->drawAt)
        KovoListUnlink(&controllers, body->controller);
    if (Island *island = body->island) {
        island->UnlinkBody(body);
        if (island->Empty()) {
            UnlinkIsland(island);
            KovoFree(island);
        }
    }
    bodyCount -= 1;
    body->island = nullptr;
    body->SetFlag(RIGIDBODY_INSCENE, false);
}

void KovoScene::Evolve() {
    inEvolve = 1;
    // Regrouping comes before the steps, so that bodies which lost their connection since the last
    // call are solved and put to sleep separately.
    SplitIslands();
    for (Island *i = islands; i; i = i->next)
        if (i->flags & ISLAND_AWAKE)
            i->Step(this);
    // Handled only after the walk, since a new pair can merge islands and free one that the loop
    // still has to visit. Agents made here first collide in the next call.
    ProcessEncounters();
    inEvolve = 0;
}

void KovoScene::UpdateMeshLinks() {
    for (MeshBodyLink *l = meshLinks; l; l = l->next) {
        RigidBody *b = l->body;
        if (!b || !b->controller)
            continue;
        const bool on = ZoSpecialGetUserFlag(&b->controller->special) > 0;
        if (!on && b->Is(RIGIDBODY_INSCENE)) {
            RemoveBody(b);
            return; // later links wait for the next frame
        }
        if (on && !b->Is(RIGIDBODY_INSCENE))
            AddBody(b);
        // Also reached by a body whose flag is off and which is already out of the scene.
        b->FollowSpecial(invTimeStep);
    }
}

// Every body is taken out before any is reset, so a body put back is not paired with one still at
// its old place.
void KovoScene::Reset() {
    RigidBody *removed = nullptr; // the last removed comes first
    for (Island *island = islands; island;) {
        Island *nextIsland = island->next; // removals free only their own island
        while (RigidBody *b = island->bodies) {
            const bool lastBody = !b->next; // its island may go with it
            RemoveBody(b);
            // RemoveBody has unlinked b, so its next link is free to carry the chain of removed
            // bodies.
            b->next = removed;
            removed = b;
            if (lastBody)
                break;
        }
        island = nextIsland;
    }
    // The reversed chain restores the order. Lone bodies a, b and c are chained as c, b, a, and as
    // each new island goes to the head of the list, the islands end up as a, b, c again.
    while (removed) {
        RigidBody *b = removed;
        removed = b->next;
        b->Reset();
        b->next = b->prev = nullptr;
        AddBody(b);
    }
    UpdateMeshLinks();
}

// Returns the first match in island order, or null. Bodies without a controller and bodies out of
// the scene are not found.
RigidBody *KovoScene::FindBodyBySpecialName(const char *name) {
    for (Island *i = islands; i; i = i->next)
        for (RigidBody *b = i->bodies; b; b = b->next) {
            const char *n = b->controller ? ZoSpecialGetName(&b->controller->special) : nullptr;
            if (n && name && ZoStrICmp(n, name) == 0)
                return b;
        }
    return nullptr;
}

int KovoScene::AddGeom(Geom *geom) {
    if (!geom)
        return 0;
    if (inEvolve) {
        ZO_ERROR("Cannot Add or Delete While Locked");
        return 0;
    }
    Collider *c = new Collider(geom);
    if (!c)
        return 0;
    geom->collider = c;
    geom->UpdateBounds();
    // These values stay if GetAABB writes nothing, as for a shape without a placement; the geom
    // then enters the broad phase as a point at the origin.
    VuVec min = {0, 0, 0, 1}, max = {0, 0, 0, 1};
    geom->GetAABB(&min, &max);
    if (!broadPhase->AddCollider(c, min, max)) {
        delete c;
        geom->collider = nullptr;
        return 0;
    }
    ProcessEncounters();
    // The terrain pair depends on this flag and not on an encounter, so it is made directly.
    if (geom->HasTerrainPair())
        AddTerrainPair(geom);
    return 1;
}

void KovoScene::RemoveGeom(Geom *geom) {
    if (!geom)
        return;
    if (inEvolve) {
        ZO_ERROR("Cannot Add or Delete While Locked");
        return;
    }
    if (Collider *c = geom->collider) {
        broadPhase->RemoveCollider(c);
        // Encounters hold collider pointers, so those still queued have to be handled before the
        // collider is deleted.
        ProcessEncounters();
        delete c;
        geom->collider = nullptr;
    }
    // Catches pairs that no encounter ended, such as the one with the terrain. The terrain flag
    // stays set, so AddGeom makes that pair again.
    RemoveGeomPairs(geom);
}

// The result points into the pair array, so it holds only until the next pair is added or removed.
GeomPair *KovoScene::FindPair(Geom *a, Geom *b) {
    int i = pairs.Find(GeomPairOf(a, b));
    return i < 0 ? nullptr : &pairs.array[i];
}

void KovoScene::RemovePairAt(int i) {
    // Read before the removal, after which slot i may hold another pair.
    Agent *agent = pairs.array[i].agent;
    pairs.RemoveAt(i);
    FreeAgent(agent);
}

void KovoScene::FreeAgent(Agent *agent) {
    if (!agent)
        return;
    // The agent has to be off its island's list before its block is freed, or the next step would
    // walk into freed memory.
    RemoveAgentFromIsland(agent);
    agent->FreeContacts();
    KovoFree(agent);
}

// The pair of two geoms with an agent, made when absent; fatal when the set is full.
void KovoScene::AddPair(Geom *a, Geom *b) {
    int i = pairs.Insert(GeomPairOf(a, b));
    // A pair that already has an agent keeps it along with its contacts, so a repeated encounter
    // changes nothing.
    if (i < 0 || pairs.array[i].agent)
        return;
    Agent *agent = Agent::Create(a, b);
    // If Create gives null, the pair stays in the set without an agent, and a later AddPair for
    // the same geoms tries again.
    pairs.array[i].agent = agent;
    if (agent)
        AddAgentToIsland(agent);
}

void KovoScene::ProcessEncounters() {
    for (int e = 0; e < broadPhase->encounterCount; ++e) {
        const Encounter &en = broadPhase->encounters[e];
        Geom *gA = en.a->geom, *gB = en.b->geom;
        if (en.kind == 0) {
            // One bit of gA's mask decides: for groups 3 and 5 it is bit 5, 0x20, of
            // groupMasks[3]. The & 31 keeps the index and the shift within 32 groups.
            if (!(groupMasks[gA->group & 31] & (1u << (gB->group & 31))))
                continue;
            AddPair(gA, gB);
        } else {
            int i = pairs.Find(GeomPairOf(gA, gB));
            if (i >= 0)
                RemovePairAt(i);
        }
    }
    broadPhase->encounterCount = 0;
}

void KovoScene::AddTerrainPair(Geom *geom) {
    if (!terrain)
        return;
    AddPair(terrain, geom);
    geom->SetTerrainPair(true);
}

void KovoScene::RemoveTerrainPair(Geom *geom) {
    if (!terrain)
        return;
    int i = pairs.Find(GeomPairOf(terrain, geom));
    if (i >= 0)
        RemovePairAt(i);
    geom->SetTerrainPair(false);
}

void KovoScene::RemoveGeomPairs(Geom *geom) {
    // The index stays put after a removal, because slot i then holds a pair not yet looked at.
    for (int i = 0; i < pairs.count;) {
        if (pairs.array[i].lowGeom == geom || pairs.array[i].highGeom == geom)
            RemovePairAt(i);
        else
            ++i;
    }
}

// Only removes pairs the masks now forbid, terrain pairs included. A pair the masks newly allow is
// not made here but waits for an encounter.
void KovoScene::RefilterPairs() {
    for (int i = 0; i < pairs.count;) {
        const GeomPair &p = pairs.array[i];
        if (!(groupMasks[p.lowGeom->group & 31] & (1u << (p.highGeom->group & 31))))
            RemovePairAt(i);
        else
            ++i;
    }
}

void KovoScene::InitPairFunctions() {
    // Indexed lower type first; a null entry gives its pair no contacts
    // (terrain and meshes among themselves, compounds, mesh against convex
    // mesh or capsule).
    for (auto &row : pairFunctions)
        for (KovoPairFunction &f : row)
            f = nullptr;
    KovoPairFunction(*t)[GEOM_TYPES] = pairFunctions;
    t[GEOM_TERRAIN][GEOM_CONVEXMESH] = ContactTerrainConvex;
    t[GEOM_TERRAIN][GEOM_BOX] = ContactTerrainBox;
    t[GEOM_TERRAIN][GEOM_SPHERE] = ContactTerrainSphere;
    t[GEOM_TERRAIN][GEOM_CAPSULE] = ContactTerrainConvex;
    t[GEOM_TERRAIN][GEOM_ELLIPSE] = ContactTerrainEllipse;
    t[GEOM_MESH][GEOM_BOX] = ContactMeshBox;
    t[GEOM_MESH][GEOM_SPHERE] = ContactMeshSphere;
    t[GEOM_MESH][GEOM_ELLIPSE] = ContactMeshEllipse;
    // Runs over consecutive type values, so any type numbered between these two also gets the
    // general convex routine.
    for (int k = GEOM_CONVEXMESH; k <= GEOM_ELLIPSE; ++k)
        t[GEOM_CONVEXMESH][k] = ContactConvexConvex;
    t[GEOM_BOX][GEOM_BOX] = ContactBoxBox;
    t[GEOM_BOX][GEOM_SPHERE] = ContactBoxSphere;
    t[GEOM_BOX][GEOM_CAPSULE] = ContactConvexConvex;
    t[GEOM_BOX][GEOM_ELLIPSE] = ContactBoxEllipse;
    t[GEOM_SPHERE][GEOM_SPHERE] = ContactSphereSphere;
    t[GEOM_SPHERE][GEOM_CAPSULE] = ContactSphereCapsule;
    t[GEOM_SPHERE][GEOM_ELLIPSE] = ContactSphereEllipse;
    t[GEOM_CAPSULE][GEOM_CAPSULE] = ContactCapsuleCapsule;
    t[GEOM_CAPSULE][GEOM_ELLIPSE] = ContactConvexConvex;
    t[GEOM_ELLIPSE][GEOM_ELLIPSE] = ContactEllipseEllipse;
    t[GEOM_ELLIPSE][GEOM_CAPSULE] = ContactConvexConvex; // never consulted: agents order by type
}

void KovoScene::AddAgentToIsland(Agent *agent) {
    Geom *A = agent->geomA, *B = agent->geomB;
    // An owner that does not count becomes null and links nothing, so two crates resting on the
    // same fixed floor stay in separate islands.
    RigidBody *bA = IslandCounts(A->owner) ? A->owner : nullptr;
    RigidBody *bB = IslandCounts(B->owner) ? B->owner : nullptr;
    // Holds when both sides are fixed or belong to one body. Such an agent joins no island, so no
    // step collides it.
    if (A == B || bA == bB)
        return;
    Island *target = JoinIslands(bA, bB);
    if (!target)
        return;
    KovoListPush(&target->agents, agent);
    agent->island = target;
    // New islands start with no flags, so after a split this sets the fast flag again only where a
    // fast geom ended up.
    if (A->IsFast() || B->IsFast())
        target->flags |= ISLAND_FAST;
}

// The island two bodies share after they are linked: a new one for two
// loose bodies, the other's for a loose body, or the two merged. A null
// body takes no part.
Island *KovoScene::JoinIslands(RigidBody *bA, RigidBody *bB) {
    Island *iA = bA ? bA->island : nullptr;
    Island *iB = bB ? bB->island : nullptr;
    if (!iA && !iB) {
        Island *fresh = Island::Create();
        if (!fresh)
            return nullptr;
        PushIsland(fresh);
        if (bA)
            fresh->PushBody(bA);
        if (bB && bB != bA)
            fresh->PushBody(bB);
        return fresh;
    }
    if (!iA) {
        if (bA)
            iB->PushBody(bA);
        return iB;
    }
    // The merge keeps iA and frees iB, so a pointer to the second island must not be used after
    // this call.
    if (iB && iB != iA)
        Island::Merge(iA, iB, this);
    else if (!iB && bB)
        iA->PushBody(bB);
    return iA;
}

// Unlike agents, joints pass their bodies on without the IslandCounts test, so a massless body
// given here is linked like any other; the fixed world is a null body.
void KovoScene::AddJointToIsland(Joint *joint) {
    if (!joint)
        return;
    if (Island *target = JoinIslands(joint->bodyA, joint->bodyB))
        KovoListPush(&target->joints, joint);
}

void KovoScene::RemoveAgentFromIsland(Agent *agent) {
    if (!agent || !agent->island)
        return;
    Island *island = agent->island;
    // The lost agent may have been the only link between two halves. Marking the island leaves
    // that question to SplitIslands, so many removals cost one regrouping.
    island->flags |= ISLAND_SPLIT;
    KovoListUnlink(&island->agents, agent);
    agent->island = nullptr;
}

void KovoScene::SplitIslands() {
    // Regrouping can merge away any island after this one, so the walk
    // starts again from the head after each split; new islands carry no
    // split flag, so it ends.
    for (Island *island = islands; island;) {
        if (!(island->flags & ISLAND_SPLIT)) {
            island = island->next;
            continue;
        }
        // The island leaves the world's list first, so that nothing done while regrouping can find
        // it there.
        UnlinkIsland(island);
        RigidBody *former = island->bodies;
        // With no island set, the bodies count as loose, and JoinIslands builds new groups from
        // them instead of reusing the old one.
        for (RigidBody *b = former; b; b = b->next)
            b->island = nullptr;
        // The former bodies stay chained through their links until they are
        // placed again, so collect them before the agents relink them.
        int n = 0;
        for (RigidBody *b = former; b; b = b->next)
            ++n;
        RigidBody *stackList[64];
        RigidBody **list = stackList;
        // Above 64 bodies the list comes from a large block, which is given back below with the
        // same size.
        if (n > 64)
            list = static_cast<RigidBody **>(KovoMemTakeLarge(uint32_t(n) * sizeof(RigidBody *)));
        int k = 0;
        for (RigidBody *b = former; b; b = b->next)
            list[k++] = b;
        for (Agent *a = island->agents; a;) {
            // Adding the agent pushes it onto another island's list and overwrites its links, so
            // the next one is read beforehand.
            Agent *nextAgent = a->next;
            a->island = nullptr;
            a->next = a->prev = nullptr;
            AddAgentToIsland(a);
            a = nextAgent;
        }
        for (Joint *j = island->joints; j;) {
            Joint *nextJoint = j->next;
            j->next = j->prev = nullptr;
            AddJointToIsland(j);
            j = nextJoint;
        }
        // Bodies that no agent or joint placed get an island each. If bodies 1, 2 and 3 lost the
        // agent between 2 and 3, the agent between 1 and 2 has rebuilt their group, and 3 ends up
        // alone here.
        for (int j = 0; j < n; ++j) {
            RigidBody *b = list[j];
            if (b->island)
                continue;
            Island *own = Island::Create();
            if (!own)
                break;
            own->PushBody(b);
            PushIsland(own);
        }
        if (list != stackList)
            KovoMemGiveLarge(list, uint32_t(n) * sizeof(RigidBody *));
        KovoFree(island);
        island = islands;
    }
}
