// Colour mixing: the records were checked and their destinations made
// addresses when the scene was read, so a walk only follows counts.
#include "zocolourmix.h"

#include <cstring>

namespace {
struct MixRecord {
    uint32_t destination; // address of the first colour word
    uint32_t count;
};
static_assert(sizeof(MixRecord) == 8);
} // namespace

int32_t ZoColourMix(void *list, const int32_t weights[2], int32_t budget, void **cursorOut) {
    uint8_t *at = static_cast<uint8_t *>(list);
    const int32_t w0 = weights[0], w1 = weights[1];
    for (;;) {
        MixRecord r;
        std::memcpy(&r, at, sizeof r);
        if (budget <= 0 || r.count == 0)
            break;
        budget -= int32_t(r.count);
        uint8_t *dst = reinterpret_cast<uint8_t *>(uintptr_t(r.destination));
        const uint8_t *pair = at + sizeof r;
        for (uint32_t i = 0; i < r.count; i++, pair += 8, dst += 4)
            for (int k = 0; k < 3; k++)
                dst[k] = uint8_t((pair[k] * w1 + pair[4 + k] * w0) >> 8);
        at += sizeof r + 8 * r.count;
    }
    *cursorOut = at;
    return budget;
}
