/*
 * Keeps the contact joints of one geom pair in step with its contact routine and moves their
 * constraint rows to and from the world's row array. Collide rebuilds the joint list, AddRows
 * writes rows for it, and ReadBack fetches the solved forces. Between those last two the list must
 * stay unchanged and the world's row count must return to its value before the rows were added.
 */
#include "gameapi/KovoSDK/Engine/Agent.h"

#include "gameapi/KovoSDK/Engine/ContactJoint.h"
#include "gameapi/KovoSDK/Contact/ContactResult.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"
#include "gameapi/KovoSDK/Toolkit/KovoList.h"
#include "zoerror.h"

Agent *Agent::Create(Geom *a, Geom *b) {
    // The routine table is indexed by the smaller type first.
    bool swap = a->GetType() > b->GetType() ||
                (a->GetType() == b->GetType() && uintptr_t(a) < uintptr_t(b));
    if (swap) {
        Geom *t = a;
        a = b;
        b = t;
    }
    return KovoNew<Agent>(Agent{nullptr, nullptr, a, b, nullptr, nullptr});
}

// The key goes by address alone, unlike an agent's own order, so lowGeom may be either geomA or
// geomB.
GeomPair GeomPairOf(Geom *a, Geom *b) {
    return uintptr_t(a) < uintptr_t(b) ? GeomPair{nullptr, a, b} : GeomPair{nullptr, b, a};
}

namespace {

// An absent body counts as not awake, so a geom without one can't keep a pair active.
bool Awake(const RigidBody *b) {
    return b && !b->Is(RIGIDBODY_ASLEEP);
}

void FreeJoints(ContactJoint *j) {
    while (j) {
        ContactJoint *n = j->next;
        KovoFree(j);
        j = n;
    }
}

float FrictionOf(const SurfaceMaterial *m, const KovoScene *world) {
    return (m ? m : &world->defaultMaterial)->friction;
}

} // namespace

int Agent::Collide(KovoScene *world) {
    RigidBody *bA = geomA->owner, *bB = geomB->owner;
    // Returns before the joints are touched, so a sleeping pair keeps its contacts.
    if (!Awake(bA) && !Awake(bB))
        return 0;
    KovoPairFunction routine = world->pairFunctions[geomA->GetType()][geomB->GetType()];
    ContactResult *records = routine ? routine(geomA, geomB) : nullptr;
    const int touched = records ? 1 : 0;
    ContactJoint *fresh = nullptr;
    for (ContactResult *r = records; r; r = r->next) {
        ContactJoint *j = contacts;
        while (j && j->key != r->key)
            j = j->next;
        if (j) {
            // Moving the match out of the old list means that whatever remains there afterwards is
            // stale and can be freed. It also stops a second record with the same key from
            // claiming the same joint.
            KovoListUnlink(&contacts, j);
        } else {
            // The lower friction wins, so 0.3 against 0.8 gives 0.3. It is set only for a new
            // joint.
            float fa = FrictionOf(r->surfaceA, world), fb = FrictionOf(r->surfaceB, world);
            j = new ContactJoint(bA, bB, r->key, fa < fb ? fa : fb);
        }
        j->Set(r->position, r->normal, r->depth);
        KovoListPush(&fresh, j);
    }
    FreeJoints(contacts);
    contacts = fresh;
    // The callback sees the updated joints, but the records are freed right after it returns, so
    // it must not keep them.
    if (records && world->contactCallback)
        world->contactCallback(this, records);
    while (records) {
        ContactResult *n = records->next;
        KovoFree(records);
        records = n;
    }
    return touched;
}

void Agent::AddRows(KovoScene *world) {
    for (ContactJoint *j = contacts; j; j = j->next) {
        // With a capacity of 100, a joint still fits at count 94 and is refused from 95 on.
        if (world->rowCount >= world->rowCapacity - 5) {
            ZO_WARNING("No More Constraints!!");
            return;
        }
        j->AddRows(world->rows + world->rowCount);
        world->rowCount += 3;
    }
}

void Agent::ReadBack(KovoScene *world) {
    // The count advances as it did while the rows were added, so the same
    // test picks out the joints that got rows.
    for (ContactJoint *j = contacts; j; j = j->next) {
        if (world->rowCount >= world->rowCapacity - 5)
            return;
        const ConstraintRow *r = world->rows + world->rowCount;
        for (int i = 0; i < 3; ++i)
            j->forces[i] = r[i].force;
        world->rowCount += 3;
    }
}

void Agent::FreeContacts() {
    FreeJoints(contacts);
    contacts = nullptr;
}
