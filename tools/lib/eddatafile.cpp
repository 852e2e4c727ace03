/*
 * Wraps each editor's data in a padded block and puts the blocks, in the order given, inside one
 * outer block made by the same helper.
 */
#include "eddatafile.h"

#include <cstring>

namespace zotools {

namespace {

void Block(std::vector<uint8_t> &out, const std::string &id, const std::vector<uint8_t> &data) {
    const size_t start = out.size();
    out.resize(start + 8);
    std::memcpy(&out[start], id.data(), id.size() < 4 ? id.size() : 4);
    out.insert(out.end(), data.begin(), data.end());
    while ((out.size() - start) % 16)
        out.push_back(0);
    // Taken after the padding, so 5 data bytes give a size of 16.
    const int32_t size = int32_t(out.size() - start);
    std::memcpy(&out[start + 4], &size, 4);
}

} // namespace

std::vector<uint8_t> WriteEditorDataFile(const std::vector<EdBlock> &blocks) {
    std::vector<uint8_t> inner;
    for (const EdBlock &b : blocks)
        Block(inner, b.id, b.data);
    std::vector<uint8_t> out;
    Block(out, "ZO20", inner);
    return out;
}

} // namespace zotools
