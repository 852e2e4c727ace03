// Scene gamma: the table through which read-back pictures are corrected.
#include "zogscn.h"

#include <cmath>

#include "zo3d_state.h"
#include "zogscn_local.h"
#include "zotrig.h"

constinit ZoGScnState ZoGScnData{};
int &ZoGScnBrightness = ZoGScnData.brightness;

void ZoGScnModuleReset() {
    Zo3dStateRenew(ZoGScnData);
}

namespace {

// The fast powers are good to a few parts in 100000, above or below: a
// value that short of a whole number is taken as that number, so that
// gamma 1 maps every value to itself.
constexpr float kPowSlack = 1.0f / 32.0f;

// A power that overflowed (a huge exponent the prelight's range check lets
// through) gives infinity or, times a zero scale, NaN: both take the top.
uint8_t Clamp(float v) {
    v += kPowSlack;
    if (!(v < 255.0f))
        return 255;
    return v <= kPowSlack ? 0 : static_cast<uint8_t>(v);
}
} // namespace

const uint8_t *ZoGScnGammaSet(float gamma, float scale) {
    const float k = scale * 255.0f / ZoPowFast(255.0f, gamma);
    for (int i = 0; i < 256; i++)
        ZoGScnData.gammaTable[i] = Clamp(k * ZoPowFast(float(i), gamma));
    return ZoGScnData.gammaTable;
}

const uint8_t *ZoGScnGammaSetCurve(float a, float b, float c) {
    for (int i = 0; i < 256; i++) {
        const float x = float(i) / 255.0f;
        float y = b + c * x;
        const float lo = x * x * x * x, hi = std::sqrt(std::sqrt(x));
        if (y < lo)
            y = lo;
        if (y > hi)
            y = hi;
        ZoGScnData.gammaTable[i] = Clamp(255.0f * ZoPowFast(y, a));
    }
    return ZoGScnData.gammaTable;
}

void ZoGScnGammaCorrectRGB(uint8_t *pixel) {
    const bool black = !pixel[0] && !pixel[1] && !pixel[2];
    for (int k = 0; k < 3; k++) {
        int v = ZoGScnData.gammaTable[pixel[k]];
        if (!black)
            v += ZoGScnBrightness;
        pixel[k] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}
