// The display's picture reader: any bytes decode to a picture of the size
// they claim or are refused; a decoded picture encodes and decodes the same.
#include <cstdlib>
#include <vector>

#include "platform/display/display.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (!hw::DecodeBmp(data, size, &w, &h, &pixels))
        return 0;
    if (w <= 0 || h <= 0 || pixels.size() != size_t(w) * size_t(h))
        std::abort();
    const std::vector<uint8_t> again = hw::EncodeBmp(w, h, pixels.data());
    int w2 = 0, h2 = 0;
    std::vector<uint32_t> pixels2;
    if (!hw::DecodeBmp(again.data(), again.size(), &w2, &h2, &pixels2) || w2 != w || h2 != h ||
        pixels2 != pixels)
        std::abort();
    return 0;
}
