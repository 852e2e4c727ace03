#pragma once
// A window dump as the X server's dump tool writes it: a header of 25
// 32-bit big-endian words and the window's name, the colour entries, then
// the Z-pixmap rows. Only true-colour pictures of 24 or 32 bits a pixel are
// read (what a 24-bit screen gives); anything else or a short file is
// refused with the reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zowindow {

// Pixels row by row from the top, 0x00BBGGRR (the display's own order).
inline bool DecodeXwd(const uint8_t *data, size_t size, int *width, int *height,
                      std::vector<uint32_t> *pixels, std::string *why) {
    auto refuse = [why](const char *what) {
        *why = what;
        return false;
    };
    constexpr size_t kHeaderWords = 25;
    if (size < kHeaderWords * 4)
        return refuse("shorter than its header");
    uint32_t h[kHeaderWords];
    for (size_t i = 0; i < kHeaderWords; i++)
        h[i] = uint32_t(data[4 * i]) << 24 | uint32_t(data[4 * i + 1]) << 16 |
               uint32_t(data[4 * i + 2]) << 8 | data[4 * i + 3];
    const uint32_t headerSize = h[0], version = h[1], format = h[2], w = h[4], ht = h[5];
    const uint32_t byteOrder = h[7], bitsPerPixel = h[11], bytesPerLine = h[12];
    const uint32_t visualClass = h[13], masks[3] = {h[14], h[15], h[16]}, colours = h[19];
    if (version != 7)
        return refuse("not a version 7 window dump");
    if (format != 2)
        return refuse("not a Z pixmap");
    if (visualClass != 4 && visualClass != 5)
        return refuse("not true or direct colour");
    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        return refuse("not 24 or 32 bits a pixel");
    if (w == 0 || ht == 0 || w > 8192 || ht > 8192)
        return refuse("no picture or one beyond 8192 pixels a side");
    if (uint64_t(bytesPerLine) < uint64_t(w) * (bitsPerPixel / 8))
        return refuse("rows shorter than their pixels");
    for (uint32_t m : masks) {
        if (m == 0 || m > 0xFFFFFFu)
            return refuse("a colour mask that is not one of 24 bits");
        int bits = 0;
        for (uint32_t v = m; v; v >>= 1)
            bits += int(v & 1);
        uint32_t low = m;
        while (!(low & 1))
            low >>= 1;
        if (bits != 8 || low != 0xFF)
            return refuse("a colour mask that is not 8 bits in a row");
    }
    const uint64_t start = uint64_t(headerSize) + uint64_t(colours) * 12;
    if (headerSize < kHeaderWords * 4 || start > size || uint64_t(bytesPerLine) * ht > size - start)
        return refuse("shorter than its rows");
    const uint8_t *rows = data + start;
    const uint32_t bytes = bitsPerPixel / 8;
    pixels->assign(size_t(w) * ht, 0);
    for (uint32_t y = 0; y < ht; y++)
        for (uint32_t x = 0; x < w; x++) {
            const uint8_t *p = rows + size_t(y) * bytesPerLine + size_t(x) * bytes;
            uint32_t v = 0;
            for (uint32_t b = 0; b < bytes; b++)
                v |= uint32_t(p[b]) << (8 * (byteOrder ? bytes - 1 - b : b));
            uint32_t out = 0;
            for (int c = 0; c < 3; c++) {
                int shift = 0;
                while (!((masks[c] >> shift) & 1))
                    shift++;
                out |= ((v & masks[c]) >> shift) << (8 * c);
            }
            (*pixels)[size_t(y) * w + x] = out;
        }
    *width = int(w);
    *height = int(ht);
    return true;
}

} // namespace zowindow
