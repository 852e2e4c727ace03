// The platform table, the x-end table of the sweep and the four search methods.
#include "gameapi/gamelib/platsearch.h"

#include "gameapi/gamelib/searchtree.h"
#include "zoerror.h"

namespace {

PlatSearchState Fresh();

} // namespace

PlatSearchState PlatSearchData = Fresh();

namespace {

PlatSearchState &ps = PlatSearchData;

PlatSearchState Fresh() {
    PlatSearchState s{};
    s.cursor = &PlatSearchData.records[0];
    s.passMark = PLATSEARCH_FIRST_PASS;
    return s;
}

// The index of the end of platform id, -1 when it is not in the table.
int FindEnd(int16_t id, uint8_t end) {
    for (int i = 0; i < ps.endCount; ++i)
        if (ps.ends[i].id == id && ps.ends[i].end == end)
            return i;
    return -1;
}

// Both ends found: they take the platform's x extent and the pass mark.
bool UpdateEnds(const PlatSearchRecord &r) {
    const int lo = FindEnd(int16_t(r.id), 0);
    const int hi = FindEnd(int16_t(r.id), 1);
    if (lo < 0 || hi < 0)
        return false;
    ps.ends[lo].x = r.min.x;
    ps.ends[lo].mark = ps.passMark;
    ps.ends[hi].x = r.max.x;
    ps.ends[hi].mark = ps.passMark;
    return true;
}

void PrepareSweep() {
    ps.passMark =
        ps.passMark == PLATSEARCH_FIRST_PASS ? PLATSEARCH_FIRST_PASS + 1 : PLATSEARCH_FIRST_PASS;
    // The stale ends go before the new ones are appended, so that a whole new
    // set of platforms still fits the table; the order left is the same as
    // appending first.
    bool found[PLATSEARCH_RECORDS];
    for (int i = 0; i < ps.count; ++i)
        found[i] = UpdateEnds(ps.records[i]);
    int kept = 0;
    for (int i = 0; i < ps.endCount; ++i)
        if (ps.ends[i].mark == ps.passMark)
            ps.ends[kept++] = ps.ends[i];
    ps.endCount = kept;
    for (int i = 0; i < ps.count; ++i) {
        const PlatSearchRecord &r = ps.records[i];
        if (found[i] || UpdateEnds(r) || ps.endCount + 2 > PLATSEARCH_ENDS)
            continue;
        ps.ends[ps.endCount++] = {int16_t(r.id), 0, ps.passMark, r.min.x};
        ps.ends[ps.endCount++] = {int16_t(r.id), 1, ps.passMark, r.max.x};
    }
    // One pass towards the start keeps a nearly sorted table sorted.
    for (int i = ps.endCount - 1; i > 0; --i)
        if (ps.ends[i - 1].x > ps.ends[i].x) {
            const PlatSearchEnd t = ps.ends[i - 1];
            ps.ends[i - 1] = ps.ends[i];
            ps.ends[i] = t;
        }
}

void PrepareTree() {
    for (int i = 0; i < ps.count; ++i)
        ps.records[i].next = i + 1 < ps.count ? &ps.records[i + 1] : nullptr;
    SearchTreeReset();
    if (ps.count > 0) // no platforms: an empty tree, not a failed split
        SearchTreeBuild(&ps.records[0]);
}

bool Overlaps(const PlatSearchRecord &r, const ZoVec &lo, const ZoVec &hi) {
    return !(r.max.x < lo.x || r.max.y < lo.y || r.max.z < lo.z || r.min.x > hi.x ||
             r.min.y > hi.y || r.min.z > hi.z);
}

bool OverlapsInside(const PlatSearchRecord &r, const ZoVec &lo, const ZoVec &hi) {
    return r.max.x - lo.x > 0 && r.max.y - lo.y > 0 && r.max.z - lo.z > 0 && hi.x - r.min.x > 0 &&
           hi.y - r.min.y > 0 && hi.z - r.min.z > 0;
}

} // namespace

void PlatSearchReset() {
    ps.cursor = &ps.records[0];
    ps.count = 0;
}

void PlatSearchAdd(uint16_t id, const ZoVec *centre, const ZoVec *minOffset, const ZoVec *maxOffset,
                   float radius) {
    if (ps.count >= PLATSEARCH_RECORDS) { // the overflow room is taken too
        ZO_ERROR("Not enough platforms in list");
        return;
    }
    PlatSearchRecord &r = *ps.cursor;
    if (radius != 0) {
        r.min = {centre->x - radius, centre->y - radius, centre->z - radius};
        r.max = {centre->x + radius, centre->y + radius, centre->z + radius};
    } else {
        r.min = {centre->x - minOffset->x, centre->y - minOffset->y, centre->z - minOffset->z};
        r.max = {centre->x + maxOffset->x, centre->y + maxOffset->y, centre->z + maxOffset->z};
    }
    r.id = id;
    r.next = nullptr;
    ++ps.cursor;
    if (++ps.count >= PLATSEARCH_RECORDS)
        ZO_ERROR("Not enough platforms in list");
}

void PlatSearchControl(int method) {
    ps.method = method;
    if (method == 2)
        PrepareSweep();
    else if (method == 3)
        PrepareTree();
}

int PlatSearchQuery(const ZoVec *queryMin, const ZoVec *queryMax, uint16_t **results) {
    *results = ps.results;
    int n = 0;
    switch (ps.method) {
    case 0:
    case 1:
        for (int i = 0; i < ps.count; ++i) {
            const PlatSearchRecord &r = ps.records[i];
            if (ps.method == 0 ? Overlaps(r, *queryMin, *queryMax)
                               : OverlapsInside(r, *queryMin, *queryMax))
                ps.results[n++] = r.id;
        }
        return n;
    case 3:
        return SearchTreeQuery(ps.results, queryMin, queryMax);
    default: // the sweep answers nothing here
        return 0;
    }
}

int PlatSearchFindEnds(uint16_t id, int *minIndex, int *maxIndex) {
    *minIndex = FindEnd(int16_t(id), 0);
    *maxIndex = FindEnd(int16_t(id), 1);
    return *minIndex >= 0 && *maxIndex >= 0;
}

void PlatSearchStateReset() {
    ps = Fresh();
    SearchTreeStateReset();
}
