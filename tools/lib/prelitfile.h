#pragma once
// Prelight sets: the contents of a scene's "PLGT" chunk (prelight vertices,
// the per-object vertex starts, up to four light sets, surfaces and the
// gamma parameters), and a small prelit scene whose square carries its
// vertex colours as packed words for the prelight store to write.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zotools {

struct PrelitVertexRec {
    std::array<float, 3> position{}, normal{0, 0, -1};
    uint32_t colour = 0x80808080; // the artist's colour: 128 leaves the light
    int16_t surface = 0;
};

struct PrelitLightRec {
    std::array<float, 3> direction{}, position{}, colour{1, 1, 1};
    float intensity = 1;
    int32_t type = 0; // 0 directional, 1 point, 3 ambient
    uint8_t falloff = 0;
};

struct PrelitSurfaceRec {
    std::array<float, 3> ambient{}, base{1, 1, 1}, specular{}, emissive{};
    std::array<float, 3> negative{}, positive{};
    float diffuse = 1, shininess = 0;
    uint32_t flags = 0; // 1 specular, 2 halved, 4 noise
    float colourNoise = 0, colourNoiseScale = 0, brightnessNoise = 0, brightnessNoiseScale = 0;
    int16_t colourOctaves = 0, brightnessOctaves = 0;
};

struct PrelitSet {
    std::vector<PrelitVertexRec> vertices;
    std::vector<int32_t> starts; // one per object
    std::vector<std::vector<PrelitLightRec>> lightSets;
    std::vector<PrelitSurfaceRec> surfaces;
    std::array<float, 3> gamma{1, 1, 0}; // exponent, scale, brightness
};

std::vector<uint8_t> PrelitChunk(const PrelitSet &set);
// One light as the 48 bytes of the scene image and of the "LIFE" block.
std::vector<uint8_t> PrelitLightBytes(const PrelitLightRec &light);

// A scene of one unlit material and one object, a square 4 units ahead of
// four vertices whose colours are packed words, with a prelight set of those
// four vertices lit by lights. *colourAt receives the offset of the first
// colour word from the start of the object's geometry stream (the others
// follow it).
std::vector<uint8_t> PrelitSampleScene(const PrelitSet &set, size_t *colourAt);
PrelitSet PrelitSampleSet(); // two lights over the square's corners

} // namespace zotools
