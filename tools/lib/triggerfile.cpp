/*
 * Builds the image by appending to one growing byte vector, so a target gets its offset first and
 * the pointer word to it is filled in afterwards. The table is reserved whole after the header;
 * each trigger then appends its volume list, its volumes' data and its name before the next one
 * begins. Pointers left unwritten stay 0.
 */
#include "triggerfile.h"

#include <cstring>

namespace zotools {

namespace {

void Put(std::vector<uint8_t> *b, size_t at, const void *v, size_t n) {
    std::memcpy(b->data() + at, v, n);
}
void Word(std::vector<uint8_t> *b, size_t at, uint32_t w) {
    Put(b, at, &w, 4);
}
void Half(std::vector<uint8_t> *b, size_t at, int16_t h) {
    Put(b, at, &h, 2);
}
// Returns an offset, not an address, since a later resize may move the buffer. The new bytes are
// zero, which unwritten fields and the names' ends rely on.
size_t Grow(std::vector<uint8_t> *b, size_t n) {
    const size_t at = b->size();
    b->resize(at + n, 0);
    return at;
}

} // namespace

std::vector<uint8_t> WriteTriggerFile(const TriggerFileDesc &f) {
    std::vector<uint8_t> b(kTriggerHeader, 0);
    const uint32_t count = uint32_t(f.triggers.size());
    Word(&b, 0, uint32_t(f.version));
    Word(&b, 4, f.base);
    Word(&b, 8, count);
    const size_t table = Grow(&b, count * kTriggerRecord);
    Word(&b, 12, f.table ? f.base + uint32_t(table) : 0);
    for (uint32_t i = 0; i < count; i++) {
        const TriggerDesc &t = f.triggers[i];
        const size_t r = table + i * kTriggerRecord;
        Word(&b, r + 4, uint32_t(t.kind));
        Half(&b, r + 8, t.threshold);
        b[r + 10] = t.enable;
        Word(&b, r + 12, t.flags);
        Put(&b, r + 16, &t.radius, 4);
        Put(&b, r + 20, t.boxMin.data(), 12);
        Put(&b, r + 32, t.boxMax.data(), 12);
        Half(&b, r + 44, int16_t(t.volumes.size()));
        Half(&b, r + 46, t.instance);
        if (!t.volumes.empty()) {
            const size_t list = Grow(&b, 8 * t.volumes.size());
            Word(&b, r + 48, f.base + uint32_t(list));
            for (size_t k = 0; k < t.volumes.size(); k++) {
                const TriggerVolumeDesc &v = t.volumes[k];
                Word(&b, list + 8 * k, uint32_t(v.kind));
                if (v.data.empty())
                    continue;
                const size_t data = Grow(&b, 4 * v.data.size());
                Put(&b, data, v.data.data(), 4 * v.data.size());
                Word(&b, list + 8 * k + 4, f.base + uint32_t(data));
            }
        }
        // Room for the name and at least one zero, in whole words: 3 letters take 4 bytes, 4
        // letters take 8.
        const size_t name = Grow(&b, (t.name.size() + 4) & ~size_t(3));
        Put(&b, name, t.name.c_str(), t.name.size());
        Word(&b, r, f.base + uint32_t(name));
    }
    return b;
}

TriggerVolumeDesc TriggerSphere(float x, float y, float z, float radius) {
    return {1, {x, y, z, radius}};
}

TriggerVolumeDesc TriggerCylinder(float x, float y, float z, float height, float radius) {
    return {3, {x, y, z, height, radius}};
}

TriggerVolumeDesc TriggerBox(std::array<float, 3> min, std::array<float, 3> max) {
    // Floats 0 to 15 are the matrix, 16 to 18 the low corner and 19 to 21 the high one, both
    // relative to the centre. An axis from 2 to 6 has c = 4: a move of -4, limits -2 and 2.
    TriggerVolumeDesc v{2, std::vector<float>(22, 0.0f)};
    for (int a = 0; a < 3; a++) {
        const float c = (min[a] + max[a]) * 0.5f;
        v.data[5 * a] = 1;
        v.data[12 + a] = -c;
        v.data[16 + a] = min[a] - c;
        v.data[19 + a] = max[a] - c;
    }
    v.data[15] = 1;
    return v;
}

} // namespace zotools
