#pragma once
// The editor data file: one "ZO20" block holding one block per editor, each
// an 8-byte header {four-character id, int32 size counting the header and
// the data} and the data, padded with zeros to 16 bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

struct EdBlock {
    std::string id; // four characters
    std::vector<uint8_t> data;
};

std::vector<uint8_t> WriteEditorDataFile(const std::vector<EdBlock> &blocks);

} // namespace zotools
