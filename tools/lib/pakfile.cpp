#include "pakfile.h"

#include <cassert>
#include <cstring>

namespace zotools {

namespace {
void Put(std::vector<uint8_t> &v, size_t at, uint32_t value) {
    std::memcpy(&v[at], &value, 4);
}
} // namespace

uint32_t PakChecksum(const std::vector<uint8_t> &pak) {
    uint32_t sum = 0x12345678;
    for (size_t k = 0; k < pak.size(); k++)
        sum += (k >= 12 && k < 16) ? 0 : pak[k];
    return sum;
}

std::vector<uint8_t> WritePak(int version, const std::vector<PakItem> &items, uint32_t flags) {
    assert(version >= 1 && version <= 3);
    const size_t table = version == 1 ? 12 : version == 2 ? 20 : 24;
    std::vector<uint8_t> pak(table + 28 * items.size(), 0);
    std::vector<size_t> names;
    for (const PakItem &item : items) {
        names.push_back(pak.size());
        pak.insert(pak.end(), item.name.begin(), item.name.end());
        pak.push_back(0);
    }
    for (size_t k = 0; k < items.size(); k++) {
        const PakItem &item = items[k];
        assert(item.align && !(item.align & (item.align - 1)));
        while (pak.size() % item.align)
            pak.push_back(0);
        const size_t entry = table + 28 * k;
        Put(pak, entry + 0, uint32_t(names[k]));
        Put(pak, entry + 4, uint32_t(pak.size()));
        Put(pak, entry + 8, uint32_t(item.data.size()));
        Put(pak, entry + 12, item.align);
        Put(pak, entry + 16, item.keep ? 1 : 0);
        pak.insert(pak.end(), item.data.begin(), item.data.end());
    }
    Put(pak, 0, 0x12345677u + uint32_t(version));
    Put(pak, 4, uint32_t(items.size()));
    Put(pak, 8, uint32_t(pak.size()));
    if (version == 3)
        Put(pak, 16, flags);
    if (version != 1)
        Put(pak, 12, PakChecksum(pak));
    return pak;
}

} // namespace zotools
