#pragma once
// Shared by the readers of the visibility chunk images.
#include <cstdint>

// Turns an offset held in field into an address inside the image, when
// bytes from there fit in it, begin at or after from (readers relocate in
// place: a table over the header or over a table still to be rewritten
// would change under its checks) and the address suits the table's type
// (the console's loads fault on a misaligned word).
template <typename T>
bool ZoVisPlace(T *&field, uint8_t *base, uint32_t size, uint32_t bytes, uint32_t from) {
    const uint32_t off = uint32_t(reinterpret_cast<uintptr_t>(field));
    if (off > size || bytes > size - off || (bytes && off < from) ||
        (reinterpret_cast<uintptr_t>(base) + off) % alignof(T))
        return false;
    field = reinterpret_cast<T *>(base + off);
    return true;
}
