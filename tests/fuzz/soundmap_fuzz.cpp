// The SPU memory map in a sound module status block: the decoder finds where
// the map begins from the block's own counts, and the sound layer reads its
// 16-bit entries from there (or from any offset a caller gives); both must
// stay inside the block's 2048 bytes.
#include <cstring>

#include "harness.h"
#include "zosound.h"
#include "zostream.h"

namespace {

const uint8_t *input;
size_t inputSize;

void Run() {
    auto *block = static_cast<uint8_t *>(SOUND_GetStatusBuffer());
    std::memset(block, 0, SOUND_STATUS_BYTES);
    std::memcpy(block, input,
                inputSize < size_t(SOUND_STATUS_BYTES) ? inputSize : size_t(SOUND_STATUS_BYTES));
    SOUND_ProcessStatus();
    ZoSoundMapBlock blocks[SOUND_STATUS_WORDS * 2];
    long long total = 0;
    int32_t anyOffset;
    std::memcpy(&anyOffset, block + SOUND_STATUS_BYTES - 4, sizeof anyOffset);
    for (int offset : {SOUND_GetMapOffset(), int(anyOffset), 1, SOUND_STATUS_WORDS - 1}) {
        const int n = ZoSoundReadMemoryMap(block, offset, blocks, SOUND_STATUS_WORDS * 2);
        if (n < 0 || n > 1020)
            __builtin_trap();
        for (int k = 0; k < n; k++)
            total += blocks[k].size;
    }
    if (total < 0)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input = data;
    inputSize = size;
    zofuzz::OnConsole(Run);
    return 0;
}
