// Islands. Pushes go to the head of a list; a merge appends the absorbed
// island's lists at the tails of the kept one's, order kept.
#include "gameapi/KovoSDK/Engine/Island.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "gameapi/KovoSDK/Engine/Agent.h"
#include "gameapi/KovoSDK/Engine/Collider.h"
#include "gameapi/KovoSDK/Engine/Joint.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"
#include "gameapi/KovoSDK/Gjk/GjkSimplex.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoList.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "ps2dma.h"
#include "zoerror.h"

bool IslandCounts(const RigidBody *b) {
    return b && (b->mass || b->Is(RIGIDBODY_KINEMATIC));
}

Island *Island::Create() {
    return KovoNew<Island>(Island{nullptr, nullptr, 0, nullptr, nullptr, nullptr});
}

void Island::PushBody(RigidBody *b) {
    KovoListPush(&bodies, b);
    b->island = this;
    if (!b->Is(RIGIDBODY_ASLEEP))
        flags |= ISLAND_AWAKE;
}

void Island::UnlinkBody(RigidBody *b) {
    KovoListUnlink(&bodies, b);
}

void Island::DebugDraw() {
    VuVec min = {KOVO_FLT_MAX, KOVO_FLT_MAX, KOVO_FLT_MAX, 1};
    VuVec max = {-KOVO_FLT_MAX, -KOVO_FLT_MAX, -KOVO_FLT_MAX, 1};
    bool any = false;
    for (RigidBody *b = bodies; b; b = b->next) {
        if (!b->geom)
            continue;
        VuVec lo = {KOVO_FLT_MAX, KOVO_FLT_MAX, KOVO_FLT_MAX, 1}, hi = -lo; // kept if unwritten
        b->geom->GetAABB(&lo, &hi);
        if (hi.x < lo.x) // a shape without a placement has no box
            continue;
        min = KovoMin(min, lo);
        max = KovoMax(max, hi);
        any = true;
    }
    if (any) // no box round nothing
        DebugDrawAABB(min, max, flags & ISLAND_AWAKE ? 0xFFFFFFFF : 0xFFFF0000);
}

void Island::Merge(Island *keep, Island *other, KovoScene *world) {
    keep->flags |= other->flags & ISLAND_FAST;
    for (RigidBody *b = other->bodies; b; b = b->next) {
        b->island = keep;
        if (!b->Is(RIGIDBODY_ASLEEP))
            keep->flags |= ISLAND_AWAKE;
    }
    for (Agent *a = other->agents; a; a = a->next)
        a->island = keep;
    KovoListAppend(&keep->bodies, other->bodies);
    KovoListAppend(&keep->agents, other->agents);
    KovoListAppend(&keep->joints, other->joints);
    world->UnlinkIsland(other);
    KovoFree(other);
}

namespace {

// Bodies the step moves: a mass, and neither frozen nor hibernating.
bool Moves(const RigidBody *b) {
    return b->mass && !b->Is(RIGIDBODY_FROZEN) && !b->Is(RIGIDBODY_HIBERNATING);
}

// The geom's move over the last step: its owner's velocity, none for a body
// the step does not integrate (no mass, frozen or hibernating).
VuVec StepMove(const Geom *g, float dt) {
    const RigidBody *b = g->owner;
    return b && Moves(b) ? b->mass->velocity * dt : KovoVec(0, 0, 0, 0);
}

void Translate(Geom *g, const VuVec &by) {
    float *t = g->transform->m[3];
    t[0] += by.x;
    t[1] += by.y;
    t[2] += by.z;
}

// A fast geom's broad-phase box also covers where it came from, so that
// the pairs it passed through in the step exist for the next step's sweep.
void SweptBounds(RigidBody *b, float dt) {
    Geom *g = b->geom;
    if (!g || !g->IsFast() || !g->IsConvex() || !g->collider)
        return;
    VuVec lo, hi;
    g->GetAABB(&lo, &hi);
    const VuVec back = StepMove(g, dt);
    g->collider->UpdateAABB(KovoMin(lo, lo - back), KovoMax(hi, hi - back));
}

struct SweptPair {
    Geom *a, *b;
    VuVec moveA, moveB;
    float t; // fraction of the step at which the pair first touches
};

// Gives the scratchpad back after a refusal, leaving no mass pointing into it.
void Abandon(RigidBody *bodies) {
    for (RigidBody *b = bodies; b; b = b->next)
        if (b->mass)
            b->mass->worldInverseInertia = nullptr;
    ScratchFree();
}

} // namespace

void Island::SweepFast(KovoScene *world) {
    const float dt = world->timeStep;
    SweptPair table[ISLAND_SWEPT_PAIRS];
    int n = 0;
    for (Agent *a = agents; a && n < ISLAND_SWEPT_PAIRS; a = a->next) {
        Geom *A = a->geomA, *B = a->geomB;
        if (!A->IsConvex() || !B->IsConvex() || !(A->IsFast() || B->IsFast()))
            continue;
        table[n++] = {A, B, {}, {}, 1};
        A->timeOfImpact = B->timeOfImpact = -1;
    }
    for (int i = 0; i < n; ++i) {
        SweptPair &e = table[i];
        e.moveA = StepMove(e.a, dt);
        e.moveB = StepMove(e.b, dt);
        // Each geom goes back once to where it was before the last step.
        for (Geom *g : {e.a, e.b}) {
            if (g->timeOfImpact < 0) {
                g->timeOfImpact = 1;
                Translate(g, -(g == e.a ? e.moveA : e.moveB));
            }
        }
        const float rel = std::sqrt(KovoLengthSq(e.moveA - e.moveB));
        float s = 1;
        if (rel > ISLAND_FAST_MOVE &&
            GjkTimeOfImpact(*static_cast<GjkConvex *>(e.a), *static_cast<GjkConvex *>(e.b), e.moveA,
                            e.moveB, &s) &&
            s > 0) {
            // Just past the impact by a fixed distance, so that the contacts
            // find the pair touching however thin either shape is.
            e.t = std::min(s + ISLAND_PAST_IMPACT / rel, 1.0f);
        }
    }
    // The earliest impacts first, in a stable order.
    std::stable_sort(table, table + n,
                     [](const SweptPair &x, const SweptPair &y) { return x.t < y.t; });
    for (int i = 0; i < n; ++i) {
        SweptPair &e = table[i];
        if (std::min(e.a->timeOfImpact, e.b->timeOfImpact) < e.t)
            continue;
        e.a->timeOfImpact = std::min(e.a->timeOfImpact, e.t);
        e.b->timeOfImpact = std::min(e.b->timeOfImpact, e.t);
    }
    for (int i = 0; i < n; ++i) {
        SweptPair &e = table[i];
        for (Geom *g : {e.a, e.b}) {
            if (!(g->timeOfImpact > 0))
                continue;
            Translate(g, (g == e.a ? e.moveA : e.moveB) * std::min(g->timeOfImpact, 1.0f));
            g->timeOfImpact = -1;
            if (g->owner)
                g->owner->UpdateTransform();
        }
    }
}

void Island::Step(KovoScene *world) {
    const float dt = world->timeStep;
    if (flags & ISLAND_FAST)
        SweepFast(world);
    for (Agent *a = agents; a; a = a->next)
        a->Collide(world);
    flags &= ~ISLAND_AWAKE;

    VuMtx *tensors = static_cast<VuMtx *>(ScratchAlloc(ISLAND_MAX_MASSES * sizeof(VuMtx)));
    if (!tensors) { // refused with a report: the island waits for the next step awake
        flags |= ISLAND_AWAKE;
        return;
    }
    int taken = 0;
    for (RigidBody *b = bodies; b; b = b->next) {
        if (!Moves(b))
            continue;
        if (taken >= ISLAND_MAX_MASSES) {
            ZO_ERROR("Tensor Array Overflow");
            Abandon(bodies);
            return;
        }
        RigidMass *m = b->mass;
        m->GetWorldInvInertia(&tensors[taken]);
        m->worldInverseInertia = &tensors[taken++];
        if (!b->Is(RIGIDBODY_KINEMATIC)) {
            m->force.y += world->gravity * m->mass;
            m->ApplyForces(dt);
        }
    }

    // The rows use the free pool memory above the top without taking it.
    const uint32_t top = *KovoPool.top;
    world->rows = reinterpret_cast<ConstraintRow *>(uintptr_t((top + 15) & ~15u));
    world->rowCapacity = int32_t((KovoPool.end - top) / sizeof(ConstraintRow));
    world->rowCount = 0;
    for (Joint *j = joints; j; j = j->next) {
        if (!j->active)
            continue;
        j->firstRow = world->rowCount;
        if (world->rowCount + JOINT_MAX_ROWS >= world->rowCapacity) {
            ZO_ERROR("Out of constraints!");
            Abandon(bodies);
            return;
        }
        j->AddRows(world->rows + j->firstRow);
        world->rowCount += j->rowCount;
    }
    const int32_t jointRows = world->rowCount;
    for (Agent *a = agents; a; a = a->next)
        a->AddRows(world);

    world->SolveRows();

    for (Joint *j = joints; j; j = j->next)
        if (j->active)
            j->ReadBack(world->rows);
    world->rowCount = jointRows;
    for (Agent *a = agents; a; a = a->next)
        a->ReadBack(world);

    for (RigidBody *b = bodies; b; b = b->next) {
        if (!Moves(b))
            continue;
        b->mass->Integrate(dt);
        b->mass->GetTransform(&b->transform);
        b->SyncController();
        b->UpdateBounds();
        SweptBounds(b, dt);
        b->UpdateRest(world->invTimeStep);
        if (!b->Is(RIGIDBODY_ASLEEP))
            flags |= ISLAND_AWAKE;
    }
    ScratchFree();
}
