#pragma once
// Writers for the memory-card save files: the icon model, the game files
// the card machine writes and the blocking operations' slot files.
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

// A small icon model of our own: a header ("ICON", vertex count) and a
// ring of vertices.
std::vector<uint8_t> IconFile(int vertices = 8);
bool WriteIconFile(const std::string &path, int vertices = 8);

// "qf" + slot + 11 octal digits of value (least significant first) + the
// generation mark 'a' + generation.
std::string GameFileName(int slot, uint32_t value, int generation);
// The card file: data, then {generation, word sum of data and generation}.
std::vector<uint8_t> CardFile(const std::vector<uint8_t> &data, uint32_t generation);
// The game block framed as the driver saves it: block, then its word sum.
std::vector<uint8_t> GameBlock(const std::vector<uint8_t> &block);
uint32_t WordSum(const uint8_t *data, size_t size, uint32_t start);

} // namespace zotools
