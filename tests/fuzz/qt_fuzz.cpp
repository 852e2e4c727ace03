// Saved quadtree images: checked and turned into addresses, then grown by a
// few items spread over its area, saved to offsets and checked again, which
// a tree the engine itself grew must pass.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "harness.h"
#include "zoqt.h"

namespace {

std::vector<uint32_t> image; // word-aligned, as a load at a 16-byte cursor
uint32_t imageSize = 0;

void Run() {
    ZoQuadTree *t = ZoQTFromImage(image.data(), imageSize);
    if (!t)
        return;
    if (t->itemSize >= 16 && t->itemSize <= 4096) {
        std::vector<uint8_t> item(size_t(t->itemSize), 0xA5);
        const float w = t->max1 - t->min1, h = t->max2 - t->min2;
        for (int k = 0; k < 16; k++) {
            const float x = t->min1 + w * float(k % 4) / 4, y = t->min2 + h * float(k / 4) / 4;
            const float rect[4] = {x, x + w / 3, y + h / 3, y};
            std::memcpy(item.data(), rect, sizeof rect);
            ZoQTAdd(t, item.data(), rect);
        }
    }
    const uint32_t size = ZoQTImageSize(t);
    ZoQTToOffsets(t);
    if (!ZoQTFromImage(t, size))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::CopyAligned(data, size, &image);
    imageSize = uint32_t(size);
    zofuzz::OnConsole(Run);
    return 0;
}
