#pragma once
// Region quadtree over a two-axis rectangle, kept in one block of memory
// (header, node array, item data region) so that it saves and loads with a
// single write or read. Items are fixed-size and begin with their rectangle
// (the four floats given to ZoQTAdd), so a full leaf can pass its items on
// when it splits; a tree whose items are smaller than a rectangle never
// splits. Rectangles and areas are {first-axis min, first-axis max,
// second-axis max, second-axis min}; touching edges do not overlap.
#include <cstddef>
#include <cstdint>

struct ZoQTNode {
    int16_t count;   // items in a leaf; -1 once split
    uint16_t parent; // node index
    union {
        uint8_t *items;    // leaf: first item in the data region (offset in a saved image)
        uint16_t child[4]; // split node: quarter indices, 0 = none
    };
};
static_assert(sizeof(ZoQTNode) == 12);

struct ZoQuadTree {
    uint32_t unused;
    float max2, min2; // second axis
    float min1, max1; // first axis
    ZoQTNode *nodes;  // node 0 is the root (offset in a saved image)
    int32_t nodesUsed;
    int32_t nodeCapacity;
    uint8_t *data; // item data region (offset in a saved image)
    int32_t dataUsed;
    int32_t dataSize;
    int32_t itemSize;
    int32_t splitLimit; // items a leaf holds before it splits
    int32_t maxDepth;
};
static_assert(sizeof(ZoQuadTree) == 56);
static_assert(offsetof(ZoQuadTree, max2) == 4 && offsetof(ZoQuadTree, nodes) == 20 &&
              offsetof(ZoQuadTree, data) == 32 && offsetof(ZoQuadTree, maxDepth) == 52);

// 1 stored (in every leaf the rectangle overlaps), 0 when the data region is
// full. A split limit below 1 counts as 1; the depth is at most 32 levels.
int ZoQTAdd(ZoQuadTree *tree, const void *item, const float rect[4]);

// Saved image: the block from its first byte to the end of its data region,
// with the node-array and data-region fields and every non-empty leaf's
// address as offsets from the block's start.
uint32_t ZoQTImageSize(const ZoQuadTree *tree);
void ZoQTToOffsets(ZoQuadTree *tree); // into the saved form, in place
// Checks a saved image of size bytes at image and turns its offsets into
// addresses; 0 (with a warning) when it does not fit its size, its split
// limit is below 1 or two of its leaves share item bytes.
ZoQuadTree *ZoQTFromImage(void *image, uint32_t size);

// 1 saved, 0 when the file cannot be opened for writing or is written short.
int ZoQTSave(const char *name, ZoQuadTree *tree);
// Loads a saved tree at *cursor rounded up to 16 bytes (at most *end minus
// that many bytes) and advances *cursor past it; 0, cursor untouched, for a
// missing, empty, oversized or refused file.
ZoQuadTree *ZoQTLoad(const char *name, uint8_t **cursor, uint8_t **end);
