// The window dump reader of the window tests: any bytes decode to a picture
// of the size they claim or are refused with a reason.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/run/xwd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    std::string why;
    if (!zowindow::DecodeXwd(data, size, &w, &h, &pixels, &why)) {
        if (why.empty())
            std::abort();
        return 0;
    }
    if (w <= 0 || h <= 0 || pixels.size() != size_t(w) * size_t(h))
        std::abort();
    for (uint32_t p : pixels)
        if (p > 0xFFFFFFu)
            std::abort();
    return 0;
}
