// Instance-tree images: relocated, then walked from a camera at the origin
// looking along +z, with a codes array covering every object number.
#include <cstring>
#include <vector>

#include "harness.h"
#include "zovis.h"

namespace {

std::vector<uint32_t> image;
uint32_t imageSize = 0;
uint8_t codes[65536 / 4];

void Run() {
    ZoVisContext vis{};
    vis.tree = ZoVisTreeRelocate(image.data(), imageSize);
    if (!vis.tree)
        return;
    std::memset(codes, 0, sizeof codes);
    vis.codes = codes;
    vis.count = 65536;
    zofuzz::LookFrom(0, 0, 0);
    ZoVisTreeVisibility(&vis, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::CopyAligned(data, size, &image);
    imageSize = uint32_t(size);
    zofuzz::OnConsole(Run);
    return 0;
}
