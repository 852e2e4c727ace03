/*
 * Collects data bytes and the places of their pointer words, then joins both into one image.
 * Offsets returned by Add stay valid because data only grows at its end, and Image leaves the
 * writer unchanged.
 */
#include "relocimage.h"

#include <cassert>
#include <cstring>

namespace zotools {

size_t RelocImageWriter::Add(const void *bytes, size_t size, size_t align) {
    // Offsets inside the image are data offsets + 4, so align those.
    while ((data_.size() + 4) % align)
        data_.push_back(0);
    // On an empty writer, an align of 16 pads 12 bytes, so the piece lands at image offset 16.
    const size_t at = data_.size();
    const auto *b = static_cast<const uint8_t *>(bytes);
    data_.insert(data_.end(), b, b + size);
    return at;
}

void RelocImageWriter::Pointer(size_t field, size_t target) {
    assert(field + 4 <= data_.size());
    // Both ends shift by the same 4 bytes in the image, so this difference needs no later
    // correction.
    const int32_t value = int32_t(target) - int32_t(field);
    std::memcpy(&data_[field], &value, 4);
    fields_.push_back(field);
}

void RelocImageWriter::Null(size_t field) {
    assert(field + 4 <= data_.size());
    std::memset(&data_[field], 0, 4);
    fields_.push_back(field);
}

void RelocImageWriter::Set(size_t at, const void *bytes, size_t size) {
    assert(at + size <= data_.size());
    std::memcpy(&data_[at], bytes, size);
}

std::vector<uint8_t> RelocImageWriter::Image() const {
    size_t t = 4 + data_.size();
    t = (t + 3) & ~size_t(3);
    std::vector<uint8_t> image(t + 4 + 4 * fields_.size(), 0);
    auto put = [&](size_t at, int32_t v) { std::memcpy(&image[at], &v, 4); };
    put(0, int32_t(t));
    std::memcpy(&image[4], data_.data(), data_.size());
    put(t, int32_t(fields_.size()));
    for (size_t k = 0; k < fields_.size(); k++) {
        const size_t entry = t + 4 + 4 * k;
        // With 8 data bytes and field 0, t is 12, the entry sits at 16 and holds 4 - 16 = -12.
        put(entry, int32_t(4 + fields_[k]) - int32_t(entry));
    }
    return image;
}

} // namespace zotools
