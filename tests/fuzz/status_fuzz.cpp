// Status blocks of the sound module: a block is the module's reply, taken as
// it comes. Whatever its counts say, the decoder must stay inside the 2048
// bytes, and every read-back must stay inside its tables; the same block
// decoded a second time must change nothing.
#include <cstring>

#include "harness.h"
#include "zostream.h"

namespace {

const uint8_t *input;
size_t inputSize;

uint32_t ReadBack() {
    uint32_t sum = 0;
    for (uint32_t c = 0; c < uint32_t(SOUND_SPU_CHANNELS); c++) {
        sum += uint32_t(SOUND_GetStreamState(c)) + uint32_t(SOUND_FindStreamOnChannel(c));
        sum += SOUND_GetChannelSPUAddress(c) + SOUND_SPUChannelState[c];
    }
    uint32_t reply[6];
    sum += uint32_t(SOUND_GetFileReply(reply)) + reply[0] + reply[1];
    sum += uint32_t(SOUND_GetPacketCount()) + uint32_t(SOUND_GetNextPacket());
    sum += SOUND_GetPacketValue(0) + SOUND_GetEELoadAddress() + SOUND_GetSPULoadAddress();
    return sum;
}

void Run() {
    auto *block = static_cast<uint8_t *>(SOUND_GetStatusBuffer());
    std::memset(block, 0, SOUND_STATUS_BYTES);
    std::memcpy(block, input,
                inputSize < size_t(SOUND_STATUS_BYTES) ? inputSize : size_t(SOUND_STATUS_BYTES));
    SOUND_ProcessStatus();
    const uint32_t first = ReadBack();
    SOUND_ProcessStatus();
    if (ReadBack() != first)
        __builtin_trap(); // a repeated sequence word changed a table
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input = data;
    inputSize = size;
    zofuzz::OnConsole(Run);
    return 0;
}
