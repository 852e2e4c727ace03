#pragma once
// The grass file (".gra"): clumps of one scene special each, values back to
// back in little-endian order; older versions leave later fields out.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

struct GraPlacement {
    std::array<float, 3> offset{};
    float size = 1.0f;
    int16_t turnZ = 0, turnY = 0;
};

struct GraSample {
    float leanX = 0.0f, height = 0.0f, leanZ = 0.0f;
};

// One clump as written; the defaults are those of a new clump.
struct GraClumpDesc {
    std::string model; // at most 19 bytes
    int32_t count = 64;
    std::array<float, 3> centre{};
    float radius = 0.5f, wind = 0.2f;
    int32_t collide = 1;
    float bendHeight = 1.0f;
    uint8_t areaType = 1, distribution = 1, mode = 1;
    uint32_t seed = 1;
    float minSize = 0.0f, maxSize = 1.0f;
    int16_t tiltZ = 0, tiltY = 0;
    float fadeStart = 15.0f, fadeEnd = 25.0f;
    uint8_t terraining = 1, tilting = 1;
    float terrainOffset = 0.0f;
    std::vector<GraPlacement> placements; // individual clumps (mode 3)
    std::vector<GraSample> samples;       // version 8: one per instance
};

// A file of the version (1 to 8; the reader refuses others). total < 0
// writes the sum of the counts. Version 8 writes each clump's samples,
// padded with zero samples up to its count.
std::vector<uint8_t> WriteGraFile(const std::vector<GraClumpDesc> &clumps, int version = 8,
                                  int32_t total = -1);

// The sample level's grass: a few clumps on its floor.
std::vector<GraClumpDesc> SampleLevelGrass();

} // namespace zotools
