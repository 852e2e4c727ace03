/*
 * Builds graph files in memory at fixed byte offsets. Both public functions write a version word
 * and then hand PutRecord the number of point slots, which alone sets the record's size.
 */
#include "graphfile.h"

#include <cstring>

namespace zotools {

namespace {

// Writes at an absolute offset, growing the file with zeros when needed, so bytes skipped between
// writes read as zero.
void Put(std::vector<uint8_t> &f, size_t at, const void *v, size_t n) {
    if (f.size() < at + n)
        f.resize(at + n);
    std::memcpy(f.data() + at, v, n);
}

void PutWord(std::vector<uint8_t> &f, size_t at, int32_t v) {
    Put(f, at, &v, 4);
}

// The record from its type byte on: points capped at slots, then the six floats.
void PutRecord(std::vector<uint8_t> &f, size_t at, const GraphRecord &g, size_t slots) {
    const size_t n = g.x.size() < slots ? g.x.size() : slots;
    const uint8_t head[4] = {uint8_t(g.type), uint8_t(g.x.size()), 0, 0};
    Put(f, at, head, 4);
    std::vector<float> xs(slots, 0.0f), ys(slots, 0.0f);
    for (size_t k = 0; k < n; k++)
        xs[k] = g.x[k], ys[k] = k < g.y.size() ? g.y[k] : 0.0f;
    // All x slots come before all y slots. With 8 slots, x starts at byte 4 of the record, y at 36
    // and the tail at 68, ending at 92.
    Put(f, at + 4, xs.data(), 4 * slots);
    Put(f, at + 4 + 4 * slots, ys.data(), 4 * slots);
    const float tail[6] = {g.scale[0], g.scale[1], g.range[0], g.range[1], g.xOffset, g.spare};
    Put(f, at + 4 + 8 * slots, tail, sizeof tail);
}

} // namespace

std::vector<uint8_t> GraphFile(const GraphRecord &graph, int version) {
    std::vector<uint8_t> f;
    PutWord(f, 0, version);
    if (version < 2) {
        f.resize(4 + 56, 0);
        PutRecord(f, 4 + 56, graph, 32);
    } else {
        PutRecord(f, 4, graph, 8);
    }
    return f;
}

std::vector<uint8_t> GraphTableFile(const GraphRecord &graph, const std::vector<float> &table) {
    std::vector<uint8_t> f;
    PutWord(f, 0, 1);
    PutRecord(f, 4, graph, 8);
    // f.size() is 96 here, the version word plus the 92-byte record, so the table follows
    // directly.
    Put(f, f.size(), table.data(), 4 * table.size());
    return f;
}

} // namespace zotools
