// An IPU stream through the decoding layer: the first byte picks the output
// mode, the colour, the read size and the dither, the rest is the stream,
// read both as a stream and as one picture held in memory. A bad header, a
// cut picture or a picture count larger than the file never reads or writes
// outside the decoder's memory and never stops the decoding from ending.
#include <cstdint>
#include <cstring>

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

void Run(const uint8_t *data, size_t size) {
    constexpr uint32_t kPool = 6u << 20;
    void *mem = ZO_MALLOC(int(kPool + 128));
    const uint32_t start = (uint32_t(uintptr_t(mem)) + 63) & ~63u;
    // A guard after the decoder's memory.
    uint8_t *guard = reinterpret_cast<uint8_t *>(uintptr_t(start + kPool));
    std::memset(guard, 0xA5, 64);
    shellMemInit(start, start + kPool);
    shellMpegResetHardware();
    const uint8_t pick = data[0];
    Reader r = {data + 1, size - 1, 0, 512 + (pick >> 3) * 512};
    ShellMpeg m = {};
    if (shellMpegCreate(&m, false, pick & 1, 0, 0, Init, Read, &r, pick & 2, 0,
                        pick & 4 ? 258 : 256)) {
        uint32_t chain;
        for (int i = 0; i < 16 && !shellMpegIsEnd(); i++)
            if (!shellMpegDecode(&chain, 0))
                break;
    }
    // The same bytes as a picture in memory, from the top of what is left.
    uint32_t top;
    shellMemGetTop(&top);
    top = (top + 63) & ~63u;
    if (top + (size - 1) + 16 <= start + kPool / 2) {
        uint8_t *file = reinterpret_cast<uint8_t *>(uintptr_t(top));
        std::memcpy(file, data + 1, size - 1);
        shellMemInit(top + uint32_t(size - 1 + 15) / 16 * 16 + 16, start + kPool);
        shellMpegDecodeIntra(file, uint32_t(size - 1), pick & 1, pick & 4 ? 2 : 0, pick & 2);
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
