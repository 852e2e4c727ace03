// zotone <out.raw> <hz> <milliseconds> [rate] [hz2]: writes a sine tone as raw
// 16-bit little-endian mono PCM (48000 Hz unless given), faded in and out so
// it starts and ends without a click; a second frequency sweeps to it. zovag
// turns the result into a sample file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "vagfile.h"

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: zotone <out.raw> <hz> <milliseconds> [rate] [hz2]\n");
        return 2;
    }
    const double hz = std::atof(argv[2]);
    const double rate = argc > 4 ? std::atof(argv[4]) : 48000.0;
    const std::vector<int16_t> tone =
        zotools::MakeTone(hz, std::atof(argv[3]), rate, argc > 5 ? std::atof(argv[5]) : hz);
    std::vector<unsigned char> out;
    for (int16_t v : tone) {
        out.push_back(static_cast<unsigned char>(v & 0xFF));
        out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    }
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char *>(out.data()), std::streamsize(out.size()));
    if (!file) {
        std::fprintf(stderr, "zotone: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
