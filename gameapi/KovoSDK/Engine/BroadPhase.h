#pragma once
// Sweep and prune: every collider's box as two end points on each axis, in
// three lists sorted by (value, isMax), so that at equal values minima come
// before maxima and touching boxes overlap. Moves are adjacent swaps that
// report the pairs whose boxes began or stopped overlapping on all three
// axes as encounters, which the world consumes after each operation.
// Every operation but an insertion leaves each collider's end-point indices
// equal to the positions of its end points in the lists. An insertion sets
// only the new collider's indices and marks the list; the shifted tail is
// renumbered once, by the next operation that reads indices (a move, a
// removal, GetAABB, or Reindex), so that a level's run of insertions does
// not renumber the tail at every one.
#include <cstdint>

#include "gameapi/KovoSDK/Engine/Collider.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Toolkit/ZoSet.h"
#include "zomath.h"

constexpr int BROADPHASE_ENCOUNTERS = 200;
constexpr int BROADPHASE_SCRATCH = 512; // distinct colliders one operation may collect

struct EndPoint {
    float value;
    Collider *collider;
    int16_t isMax; // 0 minimum, 1 maximum
    int16_t
        stabCount; // boxes whose minimum lies before this entry and whose maximum is here or after

    void Set(int16_t max, float v) {
        isMax = max;
        value = v;
    }
    int16_t IsMax() const { return isMax; }
};
static_assert(sizeof(EndPoint) == 12);

struct Encounter {
    Collider *a;
    Collider *b;
    uint32_t kind; // 0 began overlapping, 1 stopped
};
static_assert(sizeof(Encounter) == 12);

using ColliderSet = ZoSet<Collider *, ZoSetPtrLess>;

struct KovoRay;

class EndPointList {
  public:
    EndPointList();
    EndPointList(int16_t axis, int16_t capacity);
    ~EndPointList();

    // Brings the colliders' indices for this axis up to date.
    void Reindex() {
        if (behind)
            Renumber(0);
        behind = 0;
    }

    void InsertPair(EndPoint minEP, EndPoint maxEP, ColliderSet *set);
    void ErasePair(int a, int b, ColliderSet *set);
    void RemovePair(int a, int b);
    void InsertAt(int index, const EndPoint &ep);
    void Update(int i, int16_t isMax, float value);

    // Place of a new end point: after every smaller entry and after equal
    // values whose isMax is not greater.
    int Place(float value, int16_t isMax) const;
    // The stab walk back from place p: colliders whose interval on this axis
    // contains value (read from the list, not through the indices); each
    // gets overlapCount + 1 and joins the set (appended when its count was
    // 0: the set is unsorted until its reader sorts it).
    void CollectContaining(int p, float value, ColliderSet *set) const;
    // Colliders whose minimum lies in [p, q).
    void CollectStarting(int p, int q, ColliderSet *set) const;

    int16_t axis;
    int16_t count;
    int16_t capacity;    // 2 x maxColliders
    uint16_t head : 15;  // slots from the start of the array's block to entries[0]
    uint16_t behind : 1; // an insertion since the colliders' indices were last renumbered
    EndPoint *entries;   // first entry; the array moves within its block as either end shifts

  private:
    int PlaceFrom(int from, float value, int16_t isMax) const; // Place, at least from
    void Renumber(int from);
    void Collect(const EndPoint &minEP, const EndPoint &maxEP, ColliderSet *set) const;
    void Move(int from, int to, int by); // entries [from, to) by `by` slots
    void Shift(int p, int q, int dir);
};
static_assert(sizeof(EndPointList) == 12);

class BroadPhase : public KovoMem<BroadPhase> {
  public:
    explicit BroadPhase(int maxColliders);
    ~BroadPhase();

    // Every collider's end-point indices up to date (the invariant that
    // entry i of list k has index(k, isMax) = i), which every operation but
    // AddCollider keeps.
    void Reindex() {
        for (EndPointList &l : lists)
            l.Reindex();
    }

    // 1 added; 0 for null, a full broad phase or a collider already in one.
    int AddCollider(Collider *c, const VuVec &min, const VuVec &max);
    void RemoveCollider(Collider *c);
    // Colliders a ray, or a box of the given half extents swept along it, can
    // touch in the horizontal plane (the vertical axis is not looked at); at
    // most capacity of them. A candidate may be listed twice.
    int Query(const KovoRay &ray, const VuVec &extents, Collider **out, int capacity);

    // Appends an encounter; fatal "Encounter list overflow" when full.
    void AddEncounter(Collider *a, Collider *b, uint32_t kind);
    // A and B overlap on axis k (equal values overlap); needs the indices
    // up to date.
    bool OverlapOnAxis(const Collider *a, const Collider *b, int k) const {
        const EndPoint *e = lists[k].entries;
        return !(e[b->Index(k, 1)].value < e[a->Index(k, 0)].value ||
                 e[a->Index(k, 1)].value < e[b->Index(k, 0)].value);
    }

    int32_t colliderCount;
    int32_t maxColliders;
    EndPointList lists[3];
    int32_t encounterCount;
    int32_t encounterCapacity;
    Encounter *encounters;
};
static_assert(sizeof(BroadPhase) == 56);
static_assert(offsetof(BroadPhase, lists) == 8 && offsetof(BroadPhase, encounterCount) == 44);

// The scratch set of the broad phase's operations (own storage, emptied).
// The collection steps append to it unsorted; what reads it sorts what it
// reads (the order of the colliders' addresses).
ColliderSet *BroadPhaseScratch();
void BroadPhaseStateReset(); // the scratch back to its start
