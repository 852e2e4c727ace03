#pragma once
// Pack files: header (version word, entry count, total size; versions 2 and
// 3 a checksum, version 3 flags), 28-byte entries, names, then the data, each
// entry's data at a multiple of its alignment from the pack's start.
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

struct PakItem {
    std::string name;
    std::vector<uint8_t> data;
    uint32_t align = 4; // a power of two
    bool keep = false;
};

// version 1, 2 or 3; flags go to version 3's flags word.
std::vector<uint8_t> WritePak(int version, const std::vector<PakItem> &items, uint32_t flags = 0);
// 0x12345678 + every byte with the checksum word (offset 12) counted as 0.
uint32_t PakChecksum(const std::vector<uint8_t> &pak);

} // namespace zotools
