#pragma once
// A terrain image from the writer in word-aligned memory, relocated and
// checked, for the terrain shape's tests.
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

} // namespace kovotest
