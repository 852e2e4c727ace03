// Pack files as host files: load and check, find every entry by its name,
// hand each out, then drop every other entry, compact and copy the rest.
#include <cstring>
#include <vector>

#include "harness.h"
#include "zofilepak.h"

namespace {

size_t loadSize = 0; // bytes of the file being loaded

void Run() {
    std::vector<uint8_t> region(loadSize + 2 * FILEPAK_MAX_ALIGN);
    uint8_t *cursor = region.data() + 1;
    ZoFilePak *pak = ZoFilePakLoad("fuzz.pak", &cursor, region.data() + region.size(), 16);
    if (!pak)
        return;
    const auto *base = reinterpret_cast<const uint8_t *>(pak);
    const auto *entries = reinterpret_cast<const ZoFilePakEntry *>(
        base + (pak->version == ZOFILEPAK_VERSION1   ? 12
                : pak->version == ZOFILEPAK_VERSION3 ? 24
                                                     : 20));
    uint32_t sum = 0;
    for (uint32_t k = 0; k < pak->count; k++) {
        const int found =
            ZoFilePakFind(pak, reinterpret_cast<const char *>(base + entries[k].nameOffset));
        void *at = nullptr;
        int n = 0;
        if (ZoFilePakGetEntry(pak, found, &at, &n))
            for (int b = 0; b < n; b++)
                sum += static_cast<const uint8_t *>(at)[b];
        ZoFilePakSetKeep(pak, int(k + 1), int(k & 1));
    }
    ZoFilePakFind(pak, "");
    ZoFilePakCompact(pak);
    std::vector<uint8_t> copy(pak->size + 1);
    ZoFilePakCopy(pak, copy.data());
    copy[pak->size] = uint8_t(sum);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("FUZZ.PAK", data, size);
    loadSize = size;
    zofuzz::OnConsole(Run);
    return 0;
}
