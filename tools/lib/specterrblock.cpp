/*
 * Flattens special-terrain objects and their volumes into one vector of 32-bit words, floats kept
 * as their bit patterns. SpecTerrBox prepares the data of a box volume for it.
 */
#include "specterrblock.h"

#include <cstring>

namespace zotools {

namespace {

int32_t Bits(float f) {
    int32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

} // namespace

std::vector<int32_t> WriteSpecTerrBlock(const std::vector<SpecTerrObject> &objects) {
    std::vector<int32_t> w{int32_t(objects.size())};
    for (const SpecTerrObject &o : objects) {
        const size_t head = w.size();
        w.push_back(o.instance);
        // The volume count fills the low half and the flags the high half: 2 volumes with flags 1
        // give 0x00010002.
        w.push_back(int32_t(uint32_t(uint16_t(o.volumes.size())) | uint32_t(o.flags) << 16));
        w.push_back(Bits(o.radius));
        w.push_back(0);
        for (const SpecTerrVolume &v : o.volumes) {
            w.push_back(v.kind);
            w.push_back(v.surface);
            for (float f : v.data)
                w.push_back(Bits(f));
        }
        // The size is in bytes and includes the four header words; an object with one box takes 28
        // words, so 112.
        w[head + 3] = int32_t(4 * (w.size() - head));
    }
    return w;
}

SpecTerrVolume SpecTerrBox(const float min[3], const float max[3], int32_t surface) {
    SpecTerrVolume v{2, surface, std::vector<float>(22, 0.0f)};
    for (int a = 0; a < 3; a++) {
        const float c = (min[a] + max[a]) * 0.5f;
        // Floats 0 to 15 are a matrix with its translation at 12 to 14, then come the bounds about
        // the centre. An axis from 2 to 6 gets translation -4 and bounds -2 and 2.
        v.data[5 * a] = 1;
        v.data[12 + a] = -c;
        v.data[16 + a] = min[a] - c;
        v.data[19 + a] = max[a] - c;
    }
    v.data[15] = 1;
    return v;
}

} // namespace zotools
