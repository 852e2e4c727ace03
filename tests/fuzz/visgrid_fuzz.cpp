// Visible-set grid images: relocated, then the camera cell's row looked up
// at the corners and the middle of the grid and read through to its end.
#include <cstdlib>
#include <vector>

#include "harness.h"
#include "zovis.h"

namespace {

std::vector<uint32_t> image;
uint32_t imageSize = 0;
volatile uint8_t sink;

void Run() {
    ZoVisContext vis{};
    vis.grid = ZoVisGridRelocate(image.data(), imageSize);
    if (!vis.grid)
        return;
    const ZoVisGrid &g = *vis.grid;
    const float xs[3] = {g.minX, (g.minX + g.maxX) / 2, g.maxX};
    const float zs[3] = {g.minZ, (g.minZ + g.maxZ) / 2, g.maxZ};
    for (float x : xs)
        for (float z : zs) {
            zofuzz::LookFrom(x, 0, z);
            vis.row = nullptr;
            ZoVisibilityPvsLookup(&vis);
            if (!vis.row)
                continue;
            // A plain row is the image's; a packed one the decoded buffer.
            uint8_t sum = 0;
            for (int k = 0; k < g.rowSize; k++)
                sum = uint8_t(sum + vis.row[k]);
            sink = sum;
        }
    ZoVisibilityPvsForget();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::CopyAligned(data, size, &image);
    imageSize = uint32_t(size);
    zofuzz::OnConsole(Run);
    return 0;
}
