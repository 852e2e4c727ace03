// Requests the sound module sends the fast-load service: the server takes
// at most its seven words from whatever arrives, and the copy read back
// holds what it took.
#include <cstring>
#include <vector>

#include "harness.h"
#include "zostream.h"

namespace {

const uint8_t *input;
size_t inputSize;

void Run() {
    std::vector<uint8_t> request(input, input + inputSize); // exactly the bytes that arrived
    const auto *reply = static_cast<const uint32_t *>(
        SOUND_FastLoadServer(0, request.empty() ? nullptr : request.data(), int(request.size())));
    uint32_t record[11] = {};
    SOUND_GetFastLoadRequest(record);
    uint32_t first = 0;
    if (!request.empty())
        std::memcpy(&first, request.data(), request.size() < 4 ? request.size() : 4);
    if (record[0] != first || reply[0] > 1)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input = data;
    inputSize = size;
    zofuzz::OnConsole(Run);
    return 0;
}
