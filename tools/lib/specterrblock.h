#pragma once
// Writer of the special-terrain data block: the object count, then each
// object (instance, volume count, flags, bounding radius, its size) with
// its volumes (kind, surface value, the kind's floats).
#include <cstdint>
#include <vector>

namespace zotools {

struct SpecTerrVolume {
    int32_t kind = 1; // 1 sphere (4 floats), 2 box (22), 3 cylinder (5); others no data
    int32_t surface = 0;
    std::vector<float> data;
};

struct SpecTerrObject {
    int32_t instance = 0;
    uint16_t flags = 0;
    float radius = 10;
    std::vector<SpecTerrVolume> volumes;
};

// Words, so the block can be used in place.
std::vector<int32_t> WriteSpecTerrBlock(const std::vector<SpecTerrObject> &objects);

// An axis-aligned box volume: the matrix moves the centre to the origin.
SpecTerrVolume SpecTerrBox(const float min[3], const float max[3], int32_t surface);

} // namespace zotools
