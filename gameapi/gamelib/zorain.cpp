// Rain. The game hands in a strength only; weather kinds are its business.
#include "gameapi/gamelib/zorain.h"

#include <cstdarg>
#include <cstring>

#include "zorndr.h"

namespace {

// Stores one clamped rain strength, converts a given strength to a drop count, and packs GIF tags
// into a packet.
struct RainModule {
    float level;
    int32_t key;
};
RainModule R{0, -1};

} // namespace

void ZoRainStateReset() {
    R = RainModule{0, -1};
}

void ZoRainSetLevel(float level) {
    // NaN counts as no rain.
    R.level = level > 1.0f ? 1.0f : level > 0.0f ? level : 0.0f;
}

float ZoRainGetLevel() {
    return R.level;
}

int ZoRainDropsPerFrame(float level) {
    if (!(level > 0.0f))
        return 0;
    if (level >= 0.25f)
        return 16;
    // A level of 0.1 gives 6 drops; below 1/64 the product truncates to 0 and is raised to 1.
    const int n = int(level * 64.0f);
    return n < 1 ? 1 : n;
}

void *ZoGifTagWrite(void *p, int nloop, int eop, int pre, int prim, int flg, int nreg, ...) {
    auto *w = static_cast<uint64_t *>(p);
    w[0] = uint64_t(nloop & 0x7FFF) | uint64_t(eop & 1) << 15 | uint64_t(pre & 1) << 46 |
           uint64_t(prim & 0x7FF) << 47 | uint64_t(flg & 3) << 58 | uint64_t(nreg & 15) << 60;
    uint64_t regs = 0;
    va_list ap;
    va_start(ap, nreg);
    // Four bits per register, the first lowest, so 16 fill the word; the count field then holds 0,
    // which the GIF reads as 16.
    for (int i = 0; i < nreg && i < 16; i++)
        regs |= uint64_t(va_arg(ap, int) & 15) << (4 * i);
    va_end(ap);
    w[1] = regs;
    ZoRndrOpenGifTag = w;
    return w + 2;
}
