/*
 * Serialises grass clumps into one byte vector and builds a small set of them as sample data.
 * WriteGraFile walks the clumps once, appending fields in file order through Put, with the version
 * number deciding which fields appear. There is no padding and there are no offsets, so a reader
 * must make the same version and mode choices to stay in step.
 */
#include "grafile.h"

#include <cstring>

#include "samplelevel.h"

namespace zotools {

namespace {

// The field's C++ type fixes its width in the file: an int16_t takes two bytes and a float four.
// Changing a member's type in the header therefore changes the format.
template <class T> void Put(std::vector<uint8_t> *out, T v) {
    uint8_t b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    out->insert(out->end(), b, b + sizeof v);
}

} // namespace

std::vector<uint8_t> WriteGraFile(const std::vector<GraClumpDesc> &clumps, int version,
                                  int32_t total) {
    std::vector<uint8_t> out;
    Put<int32_t>(&out, version);
    Put<int32_t>(&out, int32_t(clumps.size()));
    if (version >= 8) {
        int32_t sum = 0;
        for (const GraClumpDesc &c : clumps)
            sum += c.count;
        Put<int32_t>(&out, total < 0 ? sum : total);
    }
    for (const GraClumpDesc &c : clumps) {
        char name[20] = {};
        // Copying at most 19 bytes into the zeroed buffer leaves a terminator in the last byte,
        // and longer names are cut.
        std::strncpy(name, c.model.c_str(), 19);
        out.insert(out.end(), name, name + 20);
        Put(&out, c.count);
        for (float v : c.centre)
            Put(&out, v);
        Put(&out, c.radius);
        Put(&out, c.wind);
        if (version >= 2)
            Put(&out, c.collide);
        if (version >= 3)
            Put(&out, c.bendHeight);
        // The gates follow file order, not version order, so they can't be sorted. Leaving out
        // placements and samples, a clump takes 64 bytes at version 4, 70 at version 5, 79 at
        // version 6 and 85 from version 7.
        if (version >= 5)
            Put(&out, c.areaType), Put(&out, c.distribution);
        if (version >= 6)
            Put(&out, c.mode);
        if (version >= 4)
            Put(&out, c.seed), Put(&out, c.minSize), Put(&out, c.maxSize);
        if (version >= 5)
            Put(&out, c.tiltZ), Put(&out, c.tiltY);
        if (version >= 6)
            Put(&out, c.fadeStart), Put(&out, c.fadeEnd);
        if (version >= 7)
            Put(&out, c.terraining), Put(&out, c.tilting), Put(&out, c.terrainOffset);
        // The count decides how many 20-byte placements follow, not the vector's length: surplus
        // ones are dropped and absent ones get the defaults, with size 1.
        if (version >= 6 && c.mode == 3)
            for (int32_t k = 0; k < c.count; k++) {
                const GraPlacement p =
                    size_t(k) < c.placements.size() ? c.placements[size_t(k)] : GraPlacement{};
                for (float v : p.offset)
                    Put(&out, v);
                Put(&out, p.size);
                Put(&out, p.turnZ);
                Put(&out, p.turnY);
            }
        if (version >= 8)
            for (int32_t k = 0; k < c.count; k++) {
                const GraSample s =
                    size_t(k) < c.samples.size() ? c.samples[size_t(k)] : GraSample{};
                Put(&out, s.leanX);
                Put(&out, s.height);
                Put(&out, s.leanZ);
            }
    }
    return out;
}

std::vector<GraClumpDesc> SampleLevelGrass() {
    // Three clumps of the level's "GrassTuft" on the floor at x -6..-2,
    // z -6..-2: one swaying in the wind, one static and fading out from 6
    // to 9 units, one of individual placements.
    std::vector<GraClumpDesc> clumps;
    const float at[3][3] = {{-3.2f, 0.0f, -2.7f}, {-5.0f, 0.0f, -2.7f}, {-4.1f, 0.0f, -3.8f}};
    for (int i = 0; i < 3; i++) {
        GraClumpDesc c;
        c.model = "GrassTuft";
        c.count = 24;
        c.centre = {at[i][0], at[i][1], at[i][2]};
        c.radius = 0.65f;
        c.areaType = uint8_t(2 + i); // circle, square, grid
        c.distribution = 2;
        c.mode = uint8_t(1 + i); // wind, faded, individual
        c.seed = uint32_t(1234 + 77 * i);
        c.minSize = 0.7f;
        c.maxSize = 1.3f;
        c.terraining = 0;
        c.tilting = 0;
        if (c.mode == 2)
            c.fadeStart = 6.0f, c.fadeEnd = 9.0f;
        clumps.push_back(c);
    }
    GraClumpDesc &individual = clumps[2];
    // Lowered from 24 to match the placements made below; otherwise 19 default ones would be
    // written too.
    individual.count = 5;
    for (int k = 0; k < individual.count; k++) {
        GraPlacement p;
        // For k from 0 to 4, (k * 3) % 5 gives 0, 3, 1, 4, 2, so no two tufts share an x or a z.
        p.offset = {0.4f * float(k - 2), 0.0f, 0.3f * float((k * 3) % 5 - 2)};
        p.size = 0.25f * float(k % 3);
        p.turnY = int16_t(k * 9000);
        individual.placements.push_back(p);
    }
    return clumps;
}

} // namespace zotools
