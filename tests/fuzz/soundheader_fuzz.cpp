// Interleaved-file headers (MIH and MSH) as they arrive in a 2048-byte
// header buffer: whatever counts they claim, every index the readers are
// asked for is answered from inside the buffer or refused with -1.
#include <cstdint>
#include <cstring>
#include <vector>

#include "harness.h"
#include "zo2api/zosound3/ps2/zosound3_state.h"
#include "zostream.h"

namespace {

std::vector<uint32_t> header;

void Run() {
    const uint32_t count = header[2];
    // The first indices, the ones around the count, the last that fit and beyond.
    std::vector<uint32_t> indices = {count, count - 1, count + 1, 0xFFFFFFFFu,
                                     uint32_t(SOUND_HEADER_WORDS)};
    for (uint32_t i = 0; i < 8; i++)
        indices.push_back(i);
    for (uint32_t i = SOUND_HEADER_WORDS / 4 - 4; i < SOUND_HEADER_WORDS / 4 + 4; i++)
        indices.push_back(i);
    for (uint32_t i = SOUND_HEADER_WORDS - 10; i < SOUND_HEADER_WORDS; i++)
        indices.push_back(i);
    for (uint32_t index : indices) {
        uint32_t mih[8] = {}, msh[7] = {};
        const int a = SOUND_GetMIHInfo(header.data(), mih, index);
        const int id = SOUND_GetMIHFileID(index, header.data());
        if ((a == 0) != (index < count) && index < SOUND_HEADER_WORDS - 6)
            __builtin_trap();
        if (a == 0 && (uint32_t(id) != mih[3] || mih[7] < mih[4] / 2))
            __builtin_trap();
        const int b = SOUND_GetMSHInfo(header.data(), msh, index);
        if (b == 0 && (msh[4] != header[3 + 4 * index] || index >= count))
            __builtin_trap();
        if (SOUND_PatchMSH(index, 1, header.data(), 0x5010) != b)
            __builtin_trap();
    }
    if (SOUND_GetHeaderCount(header.data()) != count)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::CopyAligned(
        data, size < size_t(SOUND_HEADER_WORDS * 4) ? size : size_t(SOUND_HEADER_WORDS * 4),
        &header);
    header.resize(SOUND_HEADER_WORDS, 0); // the rest of the buffer, as a short load leaves it
    zofuzz::OnConsole(Run);
    ZoSound3StateReset(); // the commands the patches queued
    return 0;
}
