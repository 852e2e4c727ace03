#pragma once
// Graph files: a version word, then the graph record. Version 2 holds the
// 92-byte record {type, count, 2 pad bytes, 8 x, 8 y, x scale, y scale,
// x range, y range, x offset, spare}; version 1 the 340-byte older record
// (56 unused bytes, type, count, 2 pad bytes, 32 x, 32 y, the six floats);
// a file with its lookup table is a version 1 word, the 92-byte record and
// the table's floats.
#include <cstdint>
#include <vector>

namespace zotools {

struct GraphRecord {
    int8_t type = 0;         // 0 linear, 1 Catmull-Rom, 2 B-spline
    std::vector<float> x, y; // the points; count = x.size()
    float scale[2] = {1.0f, 1.0f};
    float range[2] = {10.0f, 10.0f};
    float xOffset = 0.0f, spare = 0.0f;
};

std::vector<uint8_t> GraphFile(const GraphRecord &graph, int version);
std::vector<uint8_t> GraphTableFile(const GraphRecord &graph, const std::vector<float> &table);

} // namespace zotools
