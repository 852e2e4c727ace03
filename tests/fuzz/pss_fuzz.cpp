// A movie stream through the decoding layer: the first byte picks a program
// or an elementary stream and the read size, the rest is the stream. A
// corrupt or cut stream never reads or writes outside the decoder's memory
// and never stops the decoding from ending.
#include <cstdint>
#include <cstring>
#include <vector>

#include "harness.h"
#include "zo2api/zosound3/ps2/zosound3_state.h"
#include "zofmv.h"
#include "zomem.h"

namespace {

struct Reader {
    const uint8_t *data;
    size_t size, at;
    int piece;
};

void Init(void *user) {
    static_cast<Reader *>(user)->at = 0;
}

int Read(void *dst, int n, void *user) {
    Reader *r = static_cast<Reader *>(user);
    if (r->at >= r->size)
        return -1;
    size_t k = r->size - r->at;
    if (k > size_t(n))
        k = size_t(n);
    if (k > size_t(r->piece))
        k = size_t(r->piece);
    std::memcpy(dst, r->data + r->at, k);
    r->at += k;
    return int(k);
}

int Take(uint8_t *, uint32_t, uint32_t, uint32_t available, void *) {
    return int(available / 2);
}

void Run(const uint8_t *data, size_t size) {
    constexpr uint32_t kPool = 6u << 20;
    void *mem = ZO_MALLOC(int(kPool + 128));
    const uint32_t start = (uint32_t(uintptr_t(mem)) + 63) & ~63u;
    // A guard after the decoder's memory.
    uint8_t *guard = reinterpret_cast<uint8_t *>(uintptr_t(start + kPool));
    std::memset(guard, 0xA5, 64);
    shellMemInit(start, start + kPool);
    shellMpegResetHardware();
    Reader r = {data + 1, size - 1, 0, 512 + (data[0] >> 2) * 512};
    ShellMpeg m = {};
    const bool program = data[0] & 1;
    if (shellMpegCreate(&m, program, 2, program ? 1 : 0, 0, Init, Read, &r, data[0] & 2, 0, 256)) {
        uint32_t chain;
        for (int i = 0; i < 64 && !shellMpegIsEnd(); i++) {
            if (!shellMpegDecode(&chain, 0))
                break;
            shellMpegAudio(Take, nullptr);
        }
        shellMpegDelete();
    } else if (m.decoder) {
        shellMpegSelect(&m);
        shellMpegDelete();
    }
    for (int i = 0; i < 64; i++)
        if (guard[i] != 0xA5)
            __builtin_trap();
    ZO_FREE(mem);
    ZoSound3StateReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2 || size > 262144)
        return 0;
    zofuzz::OnConsole([&] { Run(data, size); });
    return 0;
}
