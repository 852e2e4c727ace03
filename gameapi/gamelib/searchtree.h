#pragma once
// A binary tree of boxes over a linked list of platform records, split on
// the axis where the records' minimum corners spread most, and its box query.
#include <cstdint>

#include "gameapi/gamelib/platsearch.h"
#include "zomath.h"

constexpr int SEARCHTREE_NODES = 2 * PLATSEARCH_RECORDS; // the last only as overflow room
constexpr uint16_t SEARCHTREE_INNER = 9999;              // the value of an inner node
constexpr float SEARCHTREE_FAR = 1000000.0f;             // the bounds start inside out at this

struct SearchTreeNode {
    ZoVec min;
    ZoVec max;
    SearchTreeNode *low; // inner nodes only; null under a failed build
    SearchTreeNode *high;
    uint16_t value; // the platform id of a leaf, SEARCHTREE_INNER for an inner node
};
static_assert(sizeof(SearchTreeNode) == 36);

struct SearchTreeState {
    SearchTreeNode nodes[SEARCHTREE_NODES]; // the first taken is the root
    int32_t count;
    uint16_t *results; // the running query
    const ZoVec *queryMin;
    const ZoVec *queryMax;
    int32_t resultCount;
};
extern SearchTreeState SearchTreeData;

void SearchTreeReset(); // node count 0
// Builds the subtree over the list and returns its node; null for an empty
// list or when the node table is full.
SearchTreeNode *SearchTreeBuild(PlatSearchRecord *list);
// Writes the ids of the platforms overlapping the box (bounds included) from
// the root; the list needs room for every leaf (PLATSEARCH_RESULTS).
int SearchTreeQuery(uint16_t *results, const ZoVec *queryMin, const ZoVec *queryMax);
// The box holding every record of the list and the largest minimum corner.
void SearchTreeBounds(const PlatSearchRecord *list, ZoVec *min, ZoVec *max, ZoVec *largestMin);
void SearchTreeStateReset(); // every record as at start
