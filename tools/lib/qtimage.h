#pragma once
// Saved quadtree images: a 56-byte header {unused, second-axis max and min,
// first-axis min and max, node array offset, nodes in use, node capacity,
// data region offset, bytes in use, region size, item size, split limit,
// maximum depth}, the node array (12-byte nodes {count, parent, first item
// offset}) and the data region, with one root leaf holding the given items.
#include <cstdint>
#include <vector>

namespace zotools {

struct QuadTreeLayout {
    float min1 = 0, max1 = 1, min2 = 0, max2 = 1;
    int32_t nodeCapacity = 1;
    int32_t dataSize = 0;
    int32_t itemSize = 16; // items begin with their rectangle {min1, max1, max2, min2}
    int32_t splitLimit = 1;
    int32_t maxDepth = 1;
};

// Each item is itemSize bytes (shorter ones are zero-filled).
std::vector<uint8_t> QuadTreeImage(const QuadTreeLayout &layout,
                                   const std::vector<std::vector<uint8_t>> &items);

} // namespace zotools
