/*
 * Builds a whole bitmap file in memory: a zeroed header and palette area whose fields are poked in
 * at fixed offsets, then the pixel rows appended unchanged.
 */
#include "bmpfile.h"

#include <cstring>

namespace zotools {

std::vector<uint8_t> BmpFile(int32_t width, int32_t height, uint16_t bits,
                             const std::vector<uint8_t> &rows,
                             const std::vector<uint32_t> &palette) {
    const uint32_t paletteBytes = bits == 8 ? 1024 : bits == 4 ? 64 : 0;
    const uint32_t dataAt = 54 + paletteBytes;
    std::vector<uint8_t> f(dataAt, 0);
    const uint32_t size = dataAt + uint32_t(rows.size()), info = 40;
    auto put = [&](uint32_t at, const void *v, size_t n) { std::memcpy(f.data() + at, v, n); };
    f[0] = 'B', f[1] = 'M';
    const uint16_t planes = 1;
    put(2, &size, 4), put(10, &dataAt, 4), put(14, &info, 4), put(18, &width, 4);
    put(22, &height, 4), put(26, &planes, 2), put(28, &bits, 2);
    // Entries beyond the palette area are ignored, so 4 bits take the first 16 and depths other
    // than 4 and 8 take none; missing entries stay zero.
    for (size_t k = 0; k < palette.size() && 4 * k < paletteBytes; k++) {
        const uint32_t c = palette[k];
        f[54 + 4 * k] = uint8_t(c >> 16), f[55 + 4 * k] = uint8_t(c >> 8),
                   f[56 + 4 * k] = uint8_t(c);
    }
    f.insert(f.end(), rows.begin(), rows.end());
    return f;
}

} // namespace zotools
