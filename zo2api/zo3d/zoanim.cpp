// Animation start-up: the bit-count table the key counting reads and the
// default joint buffer, both made once by the hardware start-up.
#include "zoanim.h"

#include "zoanimbuf.h"

uint8_t ZoAnimBitCount[256];

namespace {
int started;
} // namespace

void ZoAnimInit(int count, uint32_t *poolTop, uint32_t) {
    for (int i = 0; i < 256; i++)
        ZoAnimBitCount[i] = uint8_t(__builtin_popcount(unsigned(i)));
    started = 1;
    uintptr_t cursor = *poolTop;
    ZoAnimBufferCreate(count, &cursor);
    *poolTop = uint32_t(cursor);
}

int ZoAnimStarted() {
    return started;
}
