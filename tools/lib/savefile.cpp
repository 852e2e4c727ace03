/*
 * Builds the icon, card file and game block as byte vectors in memory; only WriteIconFile touches
 * the disk. Put32 emits each word least significant byte first, whatever the host's byte order.
 * CardFile and GameBlock copy their input unchanged and append a WordSum to it.
 */
#include "savefile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace zotools {

namespace {

void Put32(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

std::vector<uint8_t> IconFile(int vertices) {
    std::vector<uint8_t> out = {'I', 'C', 'O', 'N'};
    Put32(out, static_cast<uint32_t>(vertices));
    for (int i = 0; i < vertices; i++) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(vertices);
        float xyz[3] = {std::cos(a), 0.0f, std::sin(a)};
        for (float f : xyz) {
            uint32_t w;
            std::memcpy(&w, &f, 4);
            Put32(out, w);
        }
    }
    return out;
}

bool WriteIconFile(const std::string &path, int vertices) {
    std::vector<uint8_t> bytes = IconFile(vertices);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

std::string GameFileName(int slot, uint32_t value, int generation) {
    char name[32];
    char digits[12];
    // Eleven octal digits hold 33 bits, so no 32-bit value is cut short. A value of 10, octal 12,
    // gives "21000000000".
    for (int i = 0; i < 11; i++) {
        digits[i] = static_cast<char>('0' + (value & 7));
        value >>= 3;
    }
    digits[11] = 0;
    std::snprintf(name, sizeof name, "qf%02d%s%c", slot, digits, 'a' + generation);
    return name;
}

// Shifting each byte by its place in the word gives the sum of little-endian words modulo 2^32
// without aligned reads. A short last word counts as zero-padded: 01 00 00 00 02 sums to 3.
uint32_t WordSum(const uint8_t *data, size_t size, uint32_t start) {
    uint32_t sum = start;
    for (size_t i = 0; i < size; i++)
        sum += static_cast<uint32_t>(data[i]) << (8 * (i & 3));
    return sum;
}

std::vector<uint8_t> CardFile(const std::vector<uint8_t> &data, uint32_t generation) {
    std::vector<uint8_t> out = data;
    Put32(out, generation);
    Put32(out, WordSum(data.data(), data.size(), generation));
    return out;
}

std::vector<uint8_t> GameBlock(const std::vector<uint8_t> &block) {
    std::vector<uint8_t> out = block;
    // Only whole words enter this sum: a 10-byte block is copied in full, but its last two bytes
    // are not counted.
    Put32(out, WordSum(block.data(), block.size() & ~size_t{3}, 0));
    return out;
}

} // namespace zotools
