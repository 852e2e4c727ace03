/*
 * Serialises the two headers word by word, taking each count from the list that follows it, so
 * count and entries agree.
 */
#include "mibheader.h"

namespace zotools {

namespace {

void Word(std::vector<uint8_t> &out, uint32_t w) {
    for (int i = 0; i < 4; i++)
        out.push_back(uint8_t(w >> (8 * i)));
}

} // namespace

std::vector<uint8_t> WriteMih(const MihHeader &h) {
    std::vector<uint8_t> out;
    Word(out, h.word0);
    // The end offset keeps its low 24 bits: byte 0x12 with offset 0x1000 gives 0x00100012.
    Word(out, (h.byte4 & 0xFF) | h.endOffset << 8);
    Word(out, uint32_t(h.fileIds.size()));
    Word(out, h.word3);
    Word(out, h.trackSize);
    Word(out, h.word5);
    for (uint32_t id : h.fileIds)
        Word(out, id);
    return out;
}

std::vector<uint8_t> WriteMsh(const MshHeader &h) {
    std::vector<uint8_t> out;
    Word(out, h.word0);
    Word(out, h.word1);
    Word(out, uint32_t(h.packets.size()));
    for (const auto &p : h.packets)
        for (uint32_t w : p)
            Word(out, w);
    return out;
}

} // namespace zotools
