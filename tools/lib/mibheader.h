#pragma once
// Writers of the interleaved-file headers the sound library reads, as
// 32-bit little-endian words. MIH: word 0, byte 4 and the end offset in
// word 1, the file count, word 3, the track size, word 5, then one file id
// per file. MSH: two words, the packet count, then {e0, e1, e2, e3} per
// sample data packet.
#include <array>
#include <cstdint>
#include <vector>

namespace zotools {

struct MihHeader {
    uint32_t word0 = 0, byte4 = 0, endOffset = 0, word3 = 0, trackSize = 0, word5 = 0;
    std::vector<uint32_t> fileIds;
};
std::vector<uint8_t> WriteMih(const MihHeader &h);

struct MshHeader {
    uint32_t word0 = 0, word1 = 0;
    std::vector<std::array<uint32_t, 4>> packets;
};
std::vector<uint8_t> WriteMsh(const MshHeader &h);

} // namespace zotools
