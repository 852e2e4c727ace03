// A stream file as a host file, read through buffers of the sizes the first
// two bytes pick, to its end and through the restart: every read returns
// 0, its size or the tail, and stays inside the buffer.
#include <cstdint>
#include <vector>

#include "harness.h"
#include "zo2api/zosound3/ps2/zosound3_state.h"
#include "zostreamfile.h"

namespace {

void Run(int bufferSize, int reads) {
    std::vector<uint8_t> buffer(static_cast<size_t>(bufferSize) + 64, 0);
    std::vector<uint8_t> out(STREAMFILE_READ);
    int h = StreamOpen("host0:FUZZ.STR", buffer.data(), bufferSize);
    if (!h)
        return;
    StreamPrime(h, reads & 1);
    for (int i = 0; i < reads; i++) {
        int n = StreamRead(h, out.data(), STREAMFILE_READ, 1);
        if (n < 0 || n > STREAMFILE_READ)
            __builtin_trap();
        if (i == reads / 2)
            StreamClearEndFlag(h);
    }
    for (size_t i = static_cast<size_t>(bufferSize); i < buffer.size(); i++)
        if (buffer[i])
            __builtin_trap();
    StreamClose(h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    const int bufferSize = 32768 + (data[0] & 3) * 16384 + (data[0] & 4) * 2;
    const int reads = 1 + data[1] % 16;
    zofuzz::WriteHostFile("FUZZ.STR", data + 2, size - 2);
    zofuzz::OnConsole([&] { Run(bufferSize, reads); });
    ZoSound3StateReset();
    return 0;
}
