// Broad phase. Each list entry's stab count (boxes open across it) bounds
// the backward search for the intervals that contain a new end point, so an
// insertion visits exactly the boxes it overlaps on that axis. A collider
// collected on all three axes (overlapCount 3) overlaps the new box.
// The scratch set has storage of its own rather than the free memory above
// the pool's top, which may be shorter than the set.
#include "gameapi/KovoSDK/Engine/BroadPhase.h"

#include "zoerror.h"

namespace {

Collider *scratchStorage[BROADPHASE_SCRATCH];
ColliderSet scratch;

} // namespace

ColliderSet *BroadPhaseScratch() {
    scratch.Init(scratchStorage, BROADPHASE_SCRATCH);
    return &scratch;
}

BroadPhase::BroadPhase(int max)
    : colliderCount(0), maxColliders(max), encounterCount(0),
      encounterCapacity(BROADPHASE_ENCOUNTERS) {
    for (int16_t k = 0; k < 3; ++k)
        new (&lists[k]) EndPointList(k, int16_t(2 * max));
    encounters =
        static_cast<Encounter *>(KovoMemTakeLarge(BROADPHASE_ENCOUNTERS * sizeof(Encounter)));
}

BroadPhase::~BroadPhase() {
    KovoMemGiveLarge(encounters, uint32_t(encounterCapacity) * sizeof(Encounter));
    encounters = nullptr;
}

bool BroadPhase::OverlapOnAxis(const Collider *a, const Collider *b, int k) const {
    const EndPoint *e = lists[k].entries;
    return !(e[b->Index(k, 1)].value < e[a->Index(k, 0)].value ||
             e[a->Index(k, 1)].value < e[b->Index(k, 0)].value);
}

void BroadPhase::AddEncounter(Collider *a, Collider *b, uint32_t kind) {
    if (encounterCount >= encounterCapacity) {
        ZO_ERROR("Encounter list overflow");
        return;
    }
    encounters[encounterCount++] = {a, b, kind};
}

int BroadPhase::AddCollider(Collider *c, const VuVec &min, const VuVec &max) {
    if (!c || colliderCount >= maxColliders || c->broadPhase)
        return 0;
    encounterCount = 0;
    c->broadPhase = this;
    const float lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
    ColliderSet *set = BroadPhaseScratch();
    for (int k = 0; k < 3; ++k)
        lists[k].InsertPair({lo[k], c, 0, 0}, {hi[k], c, 1, 0}, set);
    for (int i = 0; i < set->count; ++i) {
        Collider *o = set->array[i];
        if (o->overlapCount == 3)
            AddEncounter(o, c, 0);
        o->overlapCount = 0;
    }
    colliderCount += 1;
    return 1;
}

void BroadPhase::RemoveCollider(Collider *c) {
    if (!c || c->broadPhase != this)
        return;
    c->broadPhase = nullptr;
    encounterCount = 0;
    colliderCount -= 1;
    ColliderSet *set = BroadPhaseScratch();
    for (int k = 0; k < 3; ++k)
        lists[k].ErasePair(c->Index(k, 0), c->Index(k, 1), set);
    for (int i = 0; i < set->count; ++i) {
        Collider *o = set->array[i];
        if (o->overlapCount == 3)
            AddEncounter(o, c, 1);
        o->overlapCount = 0;
    }
    c->Index(0, 0) = -1;
}
