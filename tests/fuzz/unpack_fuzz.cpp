// The unpacker three ways: the input as a packed file decoded to a separate
// buffer, the same loaded in place through a memory file, and the input as
// plain data packed by the writer, which must come back unchanged and load in
// place exactly when the writer's margin says it fits.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "harness.h"
#include "packed.h"
#include "zofilepak.h"
#include "zomemfile.h"

namespace {

constexpr uint32_t kMaxUnpacked = 1 << 20;

const uint8_t *input = nullptr;
size_t inputSize = 0;

uint32_t BigEndian(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Loads file in place through a memory file; the result of ZoPPLoadBuffer.
int LoadInPlace(const std::vector<uint8_t> &file, std::vector<uint8_t> *buffer) {
    std::vector<uint8_t> copy(file);
    const ZoFileHandle h = ZoMemFileOpen(copy.data(), int(copy.size()), 0);
    if (!h)
        return -1;
    const int size = ZoPPGetSize(h);
    int result = -1;
    if (size >= 0 && uint32_t(size) <= kMaxUnpacked) {
        buffer->assign(size_t(size) + ZOPP_MARGIN, 0);
        result = ZoPPLoadBuffer(h, buffer->data(), int(buffer->size()));
    }
    ZoMemFileClose(h);
    return result;
}

void Run() {
    if (inputSize >= ZOPP_HEADER_SIZE) {
        const uint32_t unpacked = BigEndian(input + 4), packed = BigEndian(input + 8);
        if (unpacked <= kMaxUnpacked && packed <= inputSize - ZOPP_HEADER_SIZE) {
            std::vector<uint8_t> file(input, input + ZOPP_HEADER_SIZE + packed);
            std::vector<uint8_t> out(unpacked);
            const int n = ZoPPUnpack(file.data(), out.data());
            if (n >= 0 && uint32_t(n) != unpacked)
                std::abort();
        }
        std::vector<uint8_t> buffer;
        LoadInPlace(std::vector<uint8_t>(input, input + inputSize), &buffer);
    }
    // The writer and the loader agree on every input.
    if (inputSize == 0)
        return;
    const std::vector<uint8_t> plain(input, input + inputSize);
    zotools::PackOptions options;
    options.chunk = 1 + input[0] * 16u;
    const std::vector<uint8_t> file = zotools::PackedEncode(plain, options);
    std::vector<uint8_t> out(plain.size() + 1);
    if (ZoPPUnpack(file.data(), out.data()) != int(plain.size()) ||
        std::memcmp(out.data(), plain.data(), plain.size()) != 0)
        std::abort();
    const int margin = zotools::PackedInPlaceMargin(file);
    std::vector<uint8_t> buffer;
    const int loaded = LoadInPlace(file, &buffer);
    const bool fits = margin >= 0 && margin <= zotools::kPackedInPlaceLimit;
    if (fits != (loaded == int(plain.size())))
        std::abort();
    if (loaded == int(plain.size()) && std::memcmp(buffer.data(), plain.data(), plain.size()) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input = data;
    inputSize = size;
    zofuzz::OnConsole(Run);
    return 0;
}
