#pragma once
// The 64 x 64 picture the VU1 picture tests draw: its frame buffer, and the
// picture as a 24-bit bitmap (bottom row first) for the golden comparison.
#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace zotest {

constexpr uint32_t kVu1PictureFbp = 0x100; // frame buffer page (2048 words each)
constexpr int kVu1PictureW = 64, kVu1PictureH = 64;

inline std::string Vu1PictureBitmap() {
    const hw::GsMemory &mem = hw::Current()->gs.memory();
    auto le = [](uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; i++)
            s += char(v >> (8 * i));
        return s;
    };
    const uint32_t w = kVu1PictureW, h = kVu1PictureH, size = w * h * 3;
    std::string s = "BM" + le(54 + size, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(w, 4) +
                    le(h, 4) + le(1, 2) + le(24, 2) + le(0, 4) + le(size, 4) +
                    std::string(16, '\0');
    for (uint32_t y = h; y-- > 0;)
        for (uint32_t x = 0; x < w; x++) {
            const uint32_t p = mem.ReadPixel(0, kVu1PictureFbp * 32, 1, x, y);
            s += char(p >> 16), s += char(p >> 8), s += char(p);
        }
    return s;
}

// Leaves the frame buffer as video memory starts.
inline void Vu1PictureClear() {
    hw::GsMemory &mem = hw::Current()->gs.memory();
    for (uint32_t y = 0; y < uint32_t(kVu1PictureH); y++)
        for (uint32_t x = 0; x < uint32_t(kVu1PictureW); x++)
            mem.WritePixel(0, kVu1PictureFbp * 32, 1, x, y, 0);
}

} // namespace zotest
