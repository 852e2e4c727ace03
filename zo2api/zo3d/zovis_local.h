#pragma once
// Shared by the readers of the visibility chunk images.
#include <cstdint>

// Turns an offset held in field into an address inside the image, when
// bytes from there fit in it.
template <typename T> bool ZoVisPlace(T *&field, uint8_t *base, uint32_t size, uint32_t bytes) {
    const uint32_t off = uint32_t(reinterpret_cast<uintptr_t>(field));
    if (off > size || bytes > size - off)
        return false;
    field = reinterpret_cast<T *>(base + off);
    return true;
}
