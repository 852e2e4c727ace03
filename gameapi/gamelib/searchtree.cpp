// The box tree over a list of platform records and its query.
#include "gameapi/gamelib/searchtree.h"

#include "zoerror.h"

// Sorts platform records into a binary tree of boxes and finds those that touch a query box. A
// build takes nodes in order from one shared table, parent before children, so node 0 is the root
// of the first tree built after a reset, and queries start there. Building relinks the records'
// next pointers, so the caller's list does not survive it. A query keeps its box and output in the
// shared state while it walks down.
SearchTreeState SearchTreeData;

namespace {

SearchTreeState &st = SearchTreeData;

float &Axis(ZoVec &v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

float Axis(const ZoVec &v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Strict comparisons make boxes that merely touch count as overlapping.
bool Overlaps(const SearchTreeNode &n) {
    const ZoVec &lo = *st.queryMin, &hi = *st.queryMax;
    return !(n.max.x < lo.x || n.max.y < lo.y || n.max.z < lo.z || n.min.x > hi.x ||
             n.min.y > hi.y || n.min.z > hi.z);
}

void Visit(const SearchTreeNode *n) {
    if (!n || !Overlaps(*n))
        return;
    if (n->value != SEARCHTREE_INNER) {
        st.results[st.resultCount++] = n->value;
        return;
    }
    Visit(n->low);
    Visit(n->high);
}

} // namespace

void SearchTreeReset() {
    st.count = 0;
}

void SearchTreeBounds(const PlatSearchRecord *list, ZoVec *min, ZoVec *max, ZoVec *largestMin) {
    *min = {SEARCHTREE_FAR, SEARCHTREE_FAR, SEARCHTREE_FAR};
    *max = {-SEARCHTREE_FAR, -SEARCHTREE_FAR, -SEARCHTREE_FAR};
    *largestMin = *max;
    // An empty list leaves the bounds inside out.
    for (const PlatSearchRecord *r = list; r; r = r->next)
        for (int a = 0; a < 3; ++a) {
            if (Axis(r->min, a) < Axis(*min, a))
                Axis(*min, a) = Axis(r->min, a);
            if (Axis(r->max, a) > Axis(*max, a))
                Axis(*max, a) = Axis(r->max, a);
            if (Axis(r->min, a) > Axis(*largestMin, a))
                Axis(*largestMin, a) = Axis(r->min, a);
        }
}

SearchTreeNode *SearchTreeBuild(PlatSearchRecord *list) {
    if (!list)
        return nullptr;
    // The last node is never taken, so a report the debugger resumes past
    // still leaves the table in bounds.
    if (st.count + 1 >= SEARCHTREE_NODES) {
        ZO_ERROR("Too many nodes needed");
        return nullptr;
    }
    SearchTreeNode &n = st.nodes[st.count++];
    ZoVec c;
    SearchTreeBounds(list, &n.min, &n.max, &c);
    n.low = n.high = nullptr;
    if (!list->next) {
        n.value = list->id;
        return &n;
    }
    n.value = SEARCHTREE_INNER;
    const float ex = c.x - n.min.x, ey = c.y - n.min.y, ez = c.z - n.min.z;
    const int axis = (ey <= ex && ez <= ex) ? 0 : ez <= ey ? 1 : 2;
    // Halfway between the smallest and largest minimum corner: corners at 0, 2 and 10 split at 5,
    // so two records go low and one high.
    const float split = (Axis(n.min, axis) + Axis(c, axis)) / 2;
    PlatSearchRecord *low = nullptr, *high = nullptr;
    for (PlatSearchRecord *r = list; r;) {
        // Taken before r->next is overwritten; each side is built from the front, which reverses
        // its order.
        PlatSearchRecord *next = r->next;
        PlatSearchRecord *&side = Axis(r->min, axis) < split ? low : high;
        r->next = side;
        side = r;
        r = next;
    }
    // Records that all share one minimum corner put the split on it, so none lies below and low
    // stays empty.
    if (!low || !high) { // left childless when the report is resumed past
        ZO_ERROR("Empty branch");
        return &n;
    }
    n.low = SearchTreeBuild(low);
    n.high = SearchTreeBuild(high);
    return &n;
}

int SearchTreeQuery(uint16_t *results, const ZoVec *queryMin, const ZoVec *queryMax) {
    st.results = results;
    st.queryMin = queryMin;
    st.queryMax = queryMax;
    st.resultCount = 0;
    if (st.count > 0)
        Visit(&st.nodes[0]);
    return st.resultCount;
}

void SearchTreeStateReset() {
    st = SearchTreeState{};
}
