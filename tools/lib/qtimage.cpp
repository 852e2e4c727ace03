/*
 * Lays a quadtree out in one zeroed buffer as header, node array and item bytes, with the root
 * leaf holding all the items and the sections linked by offsets from the buffer's start.
 */
#include "qtimage.h"

#include <algorithm>
#include <cstring>

namespace zotools {

std::vector<uint8_t> QuadTreeImage(const QuadTreeLayout &l,
                                   const std::vector<std::vector<uint8_t>> &items) {
    constexpr uint32_t kHeader = 56, kNode = 12;
    // With a nodeCapacity of 1 the data region starts at 56 + 12 = 68.
    const uint32_t nodesAt = kHeader, dataAt = nodesAt + kNode * uint32_t(l.nodeCapacity);
    std::vector<uint8_t> f(dataAt + uint32_t(l.dataSize), 0);
    auto word = [&](uint32_t at, const void *v) { std::memcpy(f.data() + at, v, 4); };
    const int32_t used = int32_t(items.size()) * l.itemSize, one = 1;
    word(4, &l.max2), word(8, &l.min2), word(12, &l.min1), word(16, &l.max1);
    word(20, &nodesAt), word(24, &one), word(28, &l.nodeCapacity), word(32, &dataAt);
    word(36, &used), word(40, &l.dataSize), word(44, &l.itemSize), word(48, &l.splitLimit);
    word(52, &l.maxDepth);
    const int16_t count = int16_t(items.size());
    std::memcpy(f.data() + nodesAt, &count, 2);
    // With no items the root's first item offset stays 0.
    if (count > 0)
        word(nodesAt + 4, &dataAt);
    for (size_t k = 0; k < items.size(); k++) {
        // Longer items are cut to itemSize, so none spills into the next slot.
        const size_t n = std::min(items[k].size(), size_t(l.itemSize));
        std::copy_n(items[k].begin(), n, f.begin() + dataAt + k * size_t(l.itemSize));
    }
    return f;
}

} // namespace zotools
