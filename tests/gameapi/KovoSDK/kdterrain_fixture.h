#pragma once
// A terrain image from the writer in word-aligned memory, relocated and
// checked, for the terrain shape's tests.
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "kdtfile.h"

namespace kovotest {

struct LoadedTerrain {
    explicit LoadedTerrain(const zotools::KdtImage &image) : words((image.bytes.size() + 3) / 4) {
        if (!image.bytes.empty()) // an empty image has no storage to copy from
            std::memcpy(words.data(), image.bytes.data(), image.bytes.size());
        data = KdTerrainRelocate(words.data(), int(image.bytes.size()));
    }
    std::vector<uint32_t> words;
    KdTerrainData *data = nullptr; // null when refused
};

// A quad wound so that its normal is (p2 - p0) x (p1 - p0), as the writer's
// sample ground.
inline zotools::KdtFace FaceQuad(std::array<float, 3> a, std::array<float, 3> b,
                                 std::array<float, 3> c, std::array<float, 3> d) {
    zotools::KdtFace f;
    f.quad = true;
    f.surface = 1;
    f.corners = {{a, b, c, d}};
    return f;
}

// Level ground at height y over x0..x1, z0..z1, facing up.
inline zotools::KdtFace FaceFloor(float x0, float x1, float z0, float z1, float y) {
    return FaceQuad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1});
}

// A wall across z at x, facing -x, from y0 to y1.
inline zotools::KdtFace FaceWallX(float x, float z0, float z1, float y0, float y1) {
    return FaceQuad({x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1});
}

} // namespace kovotest
