// Scene gamma: the table through which read-back pictures are corrected.
#include "zogscn.h"

#include <cmath>

int ZoGScnBrightness;

namespace {
uint8_t gammaTable[256];

uint8_t Clamp(float v) {
    if (v >= 255.0f)
        return 255;
    return v <= 0.0f ? 0 : static_cast<uint8_t>(v);
}
} // namespace

const uint8_t *ZoGScnGammaTableSet(float gamma, float gain) {
    const float scale = gain * 255.0f / std::pow(255.0f, gamma);
    for (int i = 0; i < 256; i++)
        gammaTable[i] = Clamp(scale * std::pow(float(i), gamma));
    return gammaTable;
}

const uint8_t *ZoGScnGammaTableCurve(float a, float b, float c) {
    for (int i = 0; i < 256; i++) {
        const float x = float(i) / 255.0f;
        float y = b + c * x;
        const float lo = x * x * x * x, hi = std::sqrt(std::sqrt(x));
        if (y < lo)
            y = lo;
        if (y > hi)
            y = hi;
        gammaTable[i] = Clamp(255.0f * std::pow(y, a));
    }
    return gammaTable;
}

void ZoGScnGammaCorrectRGB(uint8_t *pixel) {
    const bool black = !pixel[0] && !pixel[1] && !pixel[2];
    for (int k = 0; k < 3; k++) {
        int v = gammaTable[pixel[k]];
        if (!black)
            v += ZoGScnBrightness;
        pixel[k] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}
