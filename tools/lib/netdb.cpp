/*
 * Writes a fixed header and then equal-sized entries, padding text with zeros so that each field
 * keeps its offset.
 */
#include "netdb.h"

namespace zotools {

namespace {

void Word(std::vector<uint8_t> &out, uint32_t v) {
    for (int k = 0; k < 4; k++)
        out.push_back(uint8_t(v >> (8 * k)));
}

void Field(std::vector<uint8_t> &out, const std::string &text, size_t size) {
    // Text that fills the field exactly gets no terminating zero: 24 characters in a 24-byte field
    // leave no room for one.
    for (size_t i = 0; i < size; i++)
        out.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

} // namespace

std::vector<uint8_t> WriteNetDb(const std::vector<NetDbEntry> &entries, int32_t defaultIndex,
                                uint32_t console) {
    std::vector<uint8_t> out = {'N', 'E', 'T', 'D'};
    Word(out, uint32_t(entries.size()));
    Word(out, uint32_t(defaultIndex));
    Word(out, console);
    for (const NetDbEntry &e : entries) {
        Field(out, e.name, 24);
        Field(out, e.isp, 24);
        Field(out, e.hardware, 24);
        Field(out, e.address, 16);
        Word(out, uint32_t(e.status));
        // The defaults, type 2 and device 3, give 0x00030002.
        Word(out, uint32_t(e.ifType) | uint32_t(e.device) << 16);
    }
    return out;
}

} // namespace zotools
