// Broad phase. Each list entry's stab count (boxes open across it) bounds
// the backward search for the intervals that contain a new end point, so an
// insertion visits exactly the boxes it overlaps on that axis. A collider
// collected on all three axes (overlapCount 3) overlaps the new box.
// The scratch set has storage of its own rather than the free memory above
// the pool's top, which may be shorter than the set.
#include "gameapi/KovoSDK/Engine/BroadPhase.h"

#include "gameapi/KovoSDK/Engine/KovoRay.h"

#include <algorithm>

#include "zoerror.h"
#include "gameapi/support/framework.h"

namespace {

// The module's record: scratch storage of one call each.
struct BroadPhaseState {
    Collider *scratchStorage[BROADPHASE_SCRATCH];
    ColliderSet scratch;
    Collider *pickedStorage[BROADPHASE_SCRATCH];
    Collider *touchedStorage[BROADPHASE_SCRATCH];
};
BroadPhaseState bp;

} // namespace

ColliderSet *BroadPhaseScratch() {
    bp.scratch.Init(bp.scratchStorage, BROADPHASE_SCRATCH);
    return &bp.scratch;
}

namespace {

// The colliders of the set with the given overlapCount, in set order (by
// address); every collider's count goes back to 0. Only these few are
// sorted: the set itself was gathered unsorted.
int Pick(ColliderSet *set, uint16_t overlapCount) {
    int n = 0;
    for (int i = 0; i < set->count; ++i) {
        Collider *o = set->array[i];
        if (o->overlapCount == overlapCount)
            bp.pickedStorage[n++] = o;
        o->overlapCount = 0;
    }
    std::sort(bp.pickedStorage, bp.pickedStorage + n, ZoSetPtrLess());
    return n;
}

} // namespace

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
    for (int i = 0, n = Pick(set, 3); i < n; ++i)
        AddEncounter(bp.pickedStorage[i], c, 0);
    colliderCount += 1;
    return 1;
}

void BroadPhase::RemoveCollider(Collider *c) {
    if (!c || c->broadPhase != this)
        return;
    c->broadPhase = nullptr;
    encounterCount = 0;
    colliderCount -= 1;
    Reindex(); // c's indices
    ColliderSet *set = BroadPhaseScratch();
    for (int k = 0; k < 3; ++k)
        lists[k].ErasePair(c->Index(k, 0), c->Index(k, 1), set);
    for (int i = 0, n = Pick(set, 3); i < n; ++i)
        AddEncounter(bp.pickedStorage[i], c, 1);
    c->Index(0, 0) = -1;
}

namespace {

// One face of a query's swept box on one horizontal axis, and the end points
// it meets along the sweep: the leading face enters boxes (it meets their
// near ends), the trailing face leaves them (their far ends). For a ray the
// two faces are one, so this is a single walk of each list.
struct QueryFace {
    const EndPointList *list;
    float at;      // the face's position at t = 0
    float d;       // sweep length on this axis
    int16_t kind;  // isMax of the end points this face reacts to
    bool entering; // leading face
    int cursor;    // next entry in the direction of the sweep
    float t;

    void Advance() {
        t = 3.4028235e38f;
        if (d > 0) {
            while (cursor < list->count && list->entries[cursor].isMax != kind)
                ++cursor;
            if (cursor < list->count)
                t = (list->entries[cursor++].value - at) / d;
        } else if (d < 0) {
            while (cursor > 0 && list->entries[cursor - 1].isMax != kind)
                --cursor;
            if (cursor > 0)
                t = (list->entries[--cursor].value - at) / d;
        }
    }
    const EndPoint &Crossed() const { return list->entries[d > 0 ? cursor - 1 : cursor]; }
};

} // namespace

int BroadPhase::Query(const KovoRay &ray, const VuVec &ext, Collider **out, int capacity) {
    const float s[2] = {ray.start.x, ray.start.z}, e[2] = {ext.x, ext.z};
    const float d[2] = {ray.direction.x * ray.maxDistance, ray.direction.z * ray.maxDistance};
    const bool point = ext.x == 0 && ext.y == 0 && ext.z == 0;
    ColliderSet *set = BroadPhaseScratch();
    // Faces in the order ties are taken: entering before leaving, X before Z.
    QueryFace faces[4];
    for (int a = 0; a < 2; ++a) {
        const EndPointList &l = lists[a * 2];
        int p, hi;
        if (point) {
            p = hi = l.Place(s[a], 0);
            l.CollectContaining(p, s[a], set);
        } else {
            p = l.Place(s[a] - e[a], 0);
            hi = l.Place(s[a] + e[a], 1);
            l.CollectContaining(p, s[a] - e[a], set);
            l.CollectStarting(p, hi, set);
        }
        const bool up = d[a] > 0;
        faces[a] = {
            &l, up ? s[a] + e[a] : s[a] - e[a], d[a], int16_t(up ? 0 : 1), true, up ? hi : p, 0};
        faces[a + 2] = {
            &l, up ? s[a] - e[a] : s[a] + e[a], d[a], int16_t(up ? 1 : 0), false, up ? p : hi, 0};
    }
    std::sort(set->array, set->array + set->count, ZoSetPtrLess()); // gathered unsorted
    int n = 0;
    auto append = [&](Collider *c) {
        if (n < capacity)
            out[n++] = c;
    };
    for (int i = 0; i < set->count; ++i)
        if (set->array[i]->overlapCount == 2)
            append(set->array[i]);
    int touched = 0;
    for (QueryFace &f : faces)
        f.Advance();
    for (;;) {
        QueryFace *f = &faces[0];
        for (QueryFace &g : faces)
            if (g.t < f->t)
                f = &g;
        if (!(f->t < 1))
            break;
        Collider *c = f->Crossed().collider;
        if (!f->entering) {
            c->overlapCount = 0;
        } else if (c->overlapCount + 1 == 2) {
            c->overlapCount = 0;
            append(c);
        } else if (touched < BROADPHASE_SCRATCH) {
            c->overlapCount += 1;
            bp.touchedStorage[touched++] = c;
        } else {
            append(c); // no room to remember it: a candidate too many is harmless
        }
        f->Advance();
    }
    for (int i = 0; i < set->count; ++i)
        set->array[i]->overlapCount = 0;
    for (int i = 0; i < touched; ++i)
        bp.touchedStorage[i]->overlapCount = 0;
    return n;
}

void BroadPhaseStateReset() {
    FrameworkStateRenew(bp);
}
