// Font file images: relocated and checked, then every glyph and map entry
// measured; a refused image leaves no font behind.
#include <vector>

#include "harness.h"
#include "zoqfnt.h"

namespace {

std::vector<uint32_t> image;
int imageSize = 0;

void Run() {
    const void *texture = nullptr;
    int textureSize = 0;
    ZoQFnt *f = ZoQFntImageOpen(image.data(), imageSize, &texture, &textureSize);
    if (!f)
        return;
    const auto *lo = reinterpret_cast<const uint8_t *>(image.data());
    const auto *t = static_cast<const uint8_t *>(texture);
    if (t < lo || textureSize < 0 || t + textureSize > lo + imageSize)
        __builtin_trap();
    uint16_t glyphs[3] = {0, 0, 0};
    for (uint32_t i = 0; i < f->mapCount; i++) {
        glyphs[0] = ZoQFntGetGlyph(f, f->map[i].code);
        glyphs[1] = uint16_t(i % f->glyphCount);
        ZoQFntStrWidthW(f, glyphs);
    }
    ZoQFntStrWidth(f, "Az 09?");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::CopyAligned(data, size, &image);
    imageSize = int(size);
    zofuzz::OnConsole(Run);
    return 0;
}
