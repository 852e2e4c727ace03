// End-point lists of the broad phase. Entries are sorted by (value, isMax)
// and every move is a run of adjacent swaps; a maximum passing a minimum (or
// back) is where two boxes begin or stop overlapping on this axis, and an
// encounter is recorded when they overlap on the other two as well.
#include "gameapi/KovoSDK/Engine/BroadPhase.h"

#include <algorithm>
#include <cstring>

#include "zoerror.h"

namespace {

bool Before(float av, int16_t am, float bv, int16_t bm) {
    return av < bv || (av == bv && am < bm);
}

// A collider joins the set the first time an operation counts it (its
// overlapCount was 0), unsorted; the set's reader sorts what it reads. A full set is fatal even for
// a collider already in it.
inline void Gather(Collider *o, ColliderSet *set) {
    o->overlapCount += 1;
    if (set->count >= set->capacity)
        ZoSetOverflow();
    else if (o->overlapCount == 1)
        set->array[set->count++] = o;
}

// 1 when (value, IsMax) goes after m: m is smaller, or equal and its isMax
// is not greater (a new maximum goes after every equal entry).
template <int IsMax> inline int After(const EndPoint &m, float value) {
    if (IsMax)
        return !(value < m.value);
    return !((value < m.value) | ((value == m.value) & (m.isMax > 0)));
}

// The place of (value, IsMax) among e[lo, lo + n), known to lie in
// [lo, lo + n] (after base, at most n past it). Each step looks at three
// entries at once and keeps a quarter of the range: the three loads do not
// wait for each other, so the chain of dependent loads is half a binary
// search's; selects in place of branches, which a search of a large list
// would mispredict half the time.
template <int IsMax> int SearchFor(const EndPoint *e, int lo, int n, float value) {
    if (n == 0)
        return lo;
    const EndPoint *base = e + lo;
    while (n > 3) {
        const int q = n >> 2;
        const int c = After<IsMax>(base[q], value) + After<IsMax>(base[2 * q], value) +
                      After<IsMax>(base[3 * q], value);
        base += c * q;
        n -= 3 * q;
    }
    while (n > 1) {
        const int half = n >> 1;
        base += After<IsMax>(base[half], value) * half;
        n -= half;
    }
    return int(base - e) + After<IsMax>(*base, value);
}

int Search(const EndPoint *e, int lo, int n, float value, int16_t isMax) {
    return isMax ? SearchFor<1>(e, lo, n, value) : SearchFor<0>(e, lo, n, value);
}

} // namespace

EndPointList::EndPointList()
    : axis(0), count(0), capacity(0), head(0), behind(0), entries(nullptr) {}

// The array floats in its block (capacity entries) with free slots below and
// above it, so that an insertion or a removal moves whichever side of the
// array is shorter: positions counted from the array's first entry change
// exactly as they would if the tail had moved. The list's head field keeps
// the array's offset in the block. The array starts in the middle, the free
// slots split evenly.
EndPointList::EndPointList(int16_t ax, int16_t cap)
    : axis(ax), count(0), capacity(cap), head(0), behind(0), entries(nullptr) {
    if (cap <= 0)
        return; // no room for the block's head when it is given back
    EndPoint *block = static_cast<EndPoint *>(KovoMemTakeLarge(uint32_t(cap) * sizeof(EndPoint)));
    if (!block)
        return;
    head = uint16_t(cap / 2);
    entries = block + head;
}

EndPointList::~EndPointList() {
    if (entries)
        KovoMemGiveLarge(entries - head, uint32_t(capacity) * sizeof(EndPoint));
    entries = nullptr;
}

void EndPointList::Move(int from, int to, int by) {
    if (to > from)
        std::memmove(static_cast<void *>(entries + from + by), entries + from,
                     uint32_t(to - from) * sizeof(EndPoint));
}

// Opens two gaps (dir 1: before old entries p and q) or closes two holes
// (dir -1: entries p and q) by moving the array's three pieces around them:
// piece 0 before p, piece 1 between the two, piece 2 to the end. One piece
// stays where it is, the longest that the free slots allow, and the pieces
// between it and the ends move one slot per gap passed: the whole change at
// the tail, at the head, or split between them. Pieces are moved from the
// outside in when opening and from the inside out when closing, so that none
// is overwritten before it moves.
void EndPointList::Shift(int p, int q, int dir) {
    const int below = head, above = capacity - head - count;
    const int skip = dir < 0 ? 1 : 0; // a closed hole is not moved
    const int len0 = p, len1 = q - p - skip, len2 = count - q - skip;
    int stay = 0; // open: room for the pieces that move either way
    int longest = -1;
    if ((dir < 0 || above >= 2) && len0 > longest)
        stay = 0, longest = len0;
    if ((dir < 0 || (below >= 1 && above >= 1)) && len1 > longest)
        stay = 1, longest = len1;
    if ((dir < 0 || below >= 2) && len2 > longest)
        stay = 2;
    const int f1 = p + skip, f2 = q + skip;
    if (stay == 0) {
        if (dir > 0)
            Move(f2, count, 2), Move(f1, q, 1);
        else
            Move(f1, q, -1), Move(f2, count, -2);
    } else if (stay == 1) {
        Move(0, p, -dir);
        Move(f2, count, dir);
    } else {
        if (dir > 0)
            Move(0, p, -2), Move(f1, q, -1);
        else
            Move(f1, q, 1), Move(0, p, 2);
    }
    entries -= stay * dir;
    head = uint16_t(head - stay * dir);
    count = int16_t(count + 2 * dir);
}

int EndPointList::Place(float value, int16_t isMax) const {
    return Search(entries, 0, count, value, isMax);
}

// The same place, for a point known to go at or after entry `from`: a
// maximum lies close above its own minimum, so a gallop up from there takes
// a few steps where a search of the whole list takes its logarithm.
int EndPointList::PlaceFrom(int from, float value, int16_t isMax) const {
    const EndPoint *e = entries;
    const int n = count;
    int lo = from, step = 1;
    while (lo + step - 1 < n &&
           !Before(value, isMax, e[lo + step - 1].value, e[lo + step - 1].isMax)) {
        lo += step;
        step *= 2;
    }
    return Search(e, lo, std::min(lo + step - 1, n) - lo, value, isMax);
}

// A minimum before p belongs to an interval containing value exactly when
// its maximum lies at p or after, that is when the walk has not passed that
// maximum yet: the maxima passed are marked in their colliders' counts for
// the walk's length.
void EndPointList::CollectContaining(int p, float value, ColliderSet *set) const {
    (void)value; // the place p holds it
    if (p <= 0 || p >= count)
        return;
    constexpr uint16_t kPassed = 0x8000;
    const EndPoint *e = entries;
    int s = e[p].stabCount;
    int i = p - 1;
    for (; i >= 0 && s > 0; --i) {
        Collider *o = e[i].collider;
        if (e[i].isMax) {
            o->overlapCount |= kPassed;
        } else if (!(o->overlapCount & kPassed)) {
            Gather(o, set);
            --s;
        }
    }
    for (int j = i + 1; j < p; ++j)
        if (e[j].isMax)
            e[j].collider->overlapCount &= uint16_t(~kPassed);
}

void EndPointList::CollectStarting(int p, int q, ColliderSet *set) const {
    for (int i = p; i < q; ++i)
        if (!entries[i].isMax)
            Gather(entries[i].collider, set);
}

void EndPointList::Collect(const EndPoint &minEP, const EndPoint &maxEP, ColliderSet *set) const {
    int p = Place(minEP.value, 0);
    CollectContaining(p, minEP.value, set);
    CollectStarting(p, PlaceFrom(p, maxEP.value, 1), set);
}

void EndPointList::Renumber(int from) {
    const int k = axis, n = count; // held apart: the stores may alias them
    const EndPoint *e = entries;
    for (int i = from; i < n; ++i)
        e[i].collider->Index(k, e[i].isMax) = int16_t(i);
}

void EndPointList::InsertAt(int index, const EndPoint &ep) {
    if (count >= capacity || index < 0 || index > count)
        return;
    const int below = head, above = capacity - head - count;
    if (below == 0 || (above > 0 && count - index <= index + 1)) {
        Move(index, count, 1);
    } else {
        Move(0, index, -1);
        entries -= 1;
        head = uint16_t(head - 1);
    }
    entries[index] = ep;
    ++count;
}

void EndPointList::InsertPair(EndPoint minEP, EndPoint maxEP, ColliderSet *set) {
    if (count + 2 > capacity) // the broad phase's collider limit keeps this from happening
        return;
    int n = count;
    int p = Place(minEP.value, 0);
    CollectContaining(p, minEP.value, set);
    int q = PlaceFrom(p, maxEP.value, 1);
    CollectStarting(p, q, set);
    int16_t sMin = p < n ? entries[p].stabCount : 0;
    int16_t sMax = q < n ? entries[q].stabCount : 0;
    // Gaps for minEP at p and maxEP after the old entries before q.
    Shift(p, q, 1);
    q += 1;
    entries[p] = minEP;
    entries[q] = maxEP;
    entries[p].stabCount = sMin;
    entries[q].stabCount = sMax;
    for (int i = p + 1; i <= q; ++i)
        entries[i].stabCount += 1;
    // The new collider's own indices at once (so that it counts as inserted);
    // the shifted tail's when next read.
    Collider *c = entries[p].collider;
    c->Index(axis, 0) = int16_t(p);
    c->Index(axis, 1) = int16_t(q);
    behind = 1;
}

void EndPointList::RemovePair(int a, int b) {
    if (b <= a || b >= count || a < 0) {
        ZO_ERROR("%s", "");
        return;
    }
    Shift(a, b, -1);
    Renumber(behind ? 0 : a);
    behind = 0;
}

void EndPointList::ErasePair(int a, int b, ColliderSet *set) {
    if (b <= a || b >= count || a < 0) {
        RemovePair(a, b); // reports the inconsistent indices
        return;
    }
    EndPoint minEP = entries[a];
    EndPoint maxEP = entries[b];
    RemovePair(a, b);
    for (int i = a; i <= b - 2; ++i)
        entries[i].stabCount -= 1;
    Collect(minEP, maxEP, set);
}

namespace {

// The moving end point e, taken out of entries[i], passes its neighbours in
// the direction Dir (1 up, -1 down); returns where it stops. Passing one of
// the other kind begins an overlap on this axis when e is the leading edge
// (a maximum going up, a minimum going down) and ends one otherwise; the
// encounter names the lower box first.
template <int Dir> int Pass(EndPointList &l, int i, EndPoint &e) {
    constexpr int16_t lead = Dir > 0 ? 1 : 0;
    Collider *A = e.collider;
    BroadPhase *bp = A->broadPhase;
    const int o1 = (l.axis + 1) % 3, o2 = (l.axis + 2) % 3;
    auto passes = [&](const EndPoint &f) {
        return Dir > 0 ? Before(f.value, f.isMax, e.value, e.isMax)
                       : Before(e.value, e.isMax, f.value, f.isMax);
    };
    while ((Dir > 0 ? i + 1 < l.count : i > 0) && passes(l.entries[i + Dir])) {
        EndPoint &f = l.entries[i];
        f = l.entries[i + Dir];
        f.collider->Index(l.axis, f.isMax) = int16_t(i);
        Collider *B = f.collider;
        if (e.isMax == f.isMax) {
            const int16_t s = e.isMax == lead ? -1 : 1;
            e.stabCount += s;
            f.stabCount -= s;
        } else {
            const bool began = e.isMax == lead;
            if (A != B && bp->OverlapOnAxis(A, B, o1) && bp->OverlapOnAxis(A, B, o2))
                bp->AddEncounter(Dir > 0 ? A : B, Dir > 0 ? B : A, began ? 0 : 1);
            e.stabCount += began ? 1 : -1;
            f.stabCount += began ? 1 : -1;
        }
        i += Dir;
    }
    return i;
}

} // namespace

void EndPointList::Update(int i, int16_t isMax, float value) {
    EndPoint e = entries[i];
    float d = value - e.value;
    e.value = value;
    e.isMax = isMax;
    if (d == 0)
        return;
    i = d > 0 ? Pass<1>(*this, i, e) : Pass<-1>(*this, i, e);
    entries[i] = e;
    e.collider->Index(axis, e.isMax) = int16_t(i);
}
