// Relocatable data images, in place and through a memory file opened part
// way in; a refused image must be left exactly as it was.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "harness.h"
#include "zodll.h"
#include "zomemfile.h"

namespace {

std::vector<uint32_t> image;
int imageSize = 0;
int start = 0; // where the memory file's position is put before relocating

void Run() {
    std::vector<uint32_t> before(image);
    if (!ZoRelocateImage(image.data(), imageSize) && image != before)
        std::abort();
    image = before;
    const ZoFileHandle h = ZoMemFileOpen(image.data(), imageSize, 0);
    if (!h)
        return;
    ZoMemFileSeek(h, start, 0);
    if (!ZoMemFileRelocate(h) && image != before)
        std::abort();
    ZoMemFileClose(h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!size)
        return 0;
    start = (data[0] & 3) * 4;
    data++, size--;
    zofuzz::CopyAligned(data, size, &image);
    imageSize = int(size);
    zofuzz::OnConsole(Run);
    return 0;
}
