/*
 * Decodes a network configuration database from raw bytes: the header is checked first, then each
 * entry is copied into terminated text fields and split-out numbers.
 */
#include "platform/net/netcnf.h"

#include <cstring>

namespace hw {

namespace {

uint32_t Word(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// N is one more than the field's width in the file: a char[25] takes 24 bytes, and the added zero
// ends a name that fills them all.
template <size_t N> void Text(char (&dst)[N], const uint8_t *src) {
    std::memcpy(dst, src, N - 1);
    dst[N - 1] = 0;
}

} // namespace

int NetCnfRead(const uint8_t *data, size_t size, NetCnfList *out) {
    if (!data || size < size_t(kNetCnfHeaderSize) || std::memcmp(data, "NETD", 4) != 0)
        return kNetCnfBad;
    const uint32_t count = Word(data + 4);
    const int32_t def = int32_t(Word(data + 8));
    // Tested before the count, so another console's database gives kNetCnfOtherConsole even when
    // it is cut short.
    const uint32_t console = Word(data + 12);
    if (console != 0 && console != kNetCnfConsoleId)
        return kNetCnfOtherConsole;
    // The count is checked against the table and the bytes before any entry is read.
    if (count > uint32_t(kNetCnfMax) ||
        size - kNetCnfHeaderSize < size_t(count) * size_t(kNetCnfEntrySize))
        return kNetCnfBad;
    // With a count of 0 only -1 passes.
    if (def < -1 || def >= int32_t(count))
        return kNetCnfBad;
    out->count = int(count);
    out->defaultIndex = def;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *p = data + kNetCnfHeaderSize + i * kNetCnfEntrySize;
        NetCnfEntry &e = out->entries[i];
        Text(e.name, p);
        Text(e.isp, p + 24);
        Text(e.hardware, p + 48);
        Text(e.address, p + 72);
        e.status = int32_t(Word(p + 88));
        e.ifType = Word(p + 92) & 0xFFFF;
        // A word of 0x00020001 gives interface type 1 and device 2.
        e.device = Word(p + 92) >> 16;
    }
    return int(count);
}

} // namespace hw
