// Memory fill and copy. ZoMemCopy moves like memmove: backwards byte by
// byte when the destination overlaps the source from above, else forwards,
// in 8-byte units over the stretch where both addresses are 8-aligned.
#include "zodll.h"

#include <cstring>

void ZoMemCopyQWords(void *dst, const void *src, int count) {
    uint64_t *d = static_cast<uint64_t *>(dst);
    const uint64_t *s = static_cast<const uint64_t *>(src);
    for (; count >= 8; count -= 8, d += 8, s += 8) {
        uint64_t a = s[0], b = s[1], c = s[2], e = s[3];
        d[0] = a, d[1] = b, d[2] = c, d[3] = e;
        a = s[4], b = s[5], c = s[6], e = s[7];
        d[4] = a, d[5] = b, d[6] = c, d[7] = e;
    }
    for (; count > 0; count--)
        *d++ = *s++;
}

void ZoMemCopy(void *dst, const void *src, int count) {
    uint8_t *d = static_cast<uint8_t *>(dst);
    const uint8_t *s = static_cast<const uint8_t *>(src);
    if (count <= 0)
        return;
    if (s < d && d < s + count) {
        while (count-- > 0)
            d[count] = s[count];
        return;
    }
    if ((reinterpret_cast<uintptr_t>(d) & 7) == (reinterpret_cast<uintptr_t>(s) & 7)) {
        while (count > 0 && (reinterpret_cast<uintptr_t>(d) & 7)) {
            *d++ = *s++;
            count--;
        }
        if (count > 16) {
            int units = count / 8;
            ZoMemCopyQWords(d, s, units);
            d += units * 8, s += units * 8, count -= units * 8;
        }
    }
    while (count-- > 0)
        *d++ = *s++;
}

void ZoMemFillQuad(void *dst, int value, int count) {
    uint8_t quad[16];
    std::memset(quad, value, sizeof quad);
    uint8_t *d = static_cast<uint8_t *>(dst);
    for (; count > 0; count--, d += 16)
        std::memcpy(d, quad, sizeof quad);
}
