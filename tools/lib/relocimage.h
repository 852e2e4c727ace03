#pragma once
// Relocatable data images: word 0 = offset T of the relocation table, the
// data from 4, then at T the entry count and one offset per listed word,
// each counted from the entry's own address. A listed word holds the offset
// of its target counted from the word itself (0 for a null pointer).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zotools {

class RelocImageWriter {
  public:
    // Appends bytes to the data (aligned to align first); their offset in the data.
    size_t Add(const void *bytes, size_t size, size_t align = 4);
    size_t AddWord(uint32_t value) { return Add(&value, 4); }
    // The data word at field points at target (both counted from the data's start).
    void Pointer(size_t field, size_t target);
    void Null(size_t field);                             // a listed word holding 0
    void Set(size_t at, const void *bytes, size_t size); // overwrites data already added
    std::vector<uint8_t> Image() const;
    size_t dataSize() const { return data_.size(); }

  private:
    std::vector<uint8_t> data_;
    std::vector<size_t> fields_;
};

} // namespace zotools
