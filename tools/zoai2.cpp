// zoai2 <out.ai2>: writes the sample level's AI data file (version 17), with
// its placed creatures.
#include <cstdio>
#include <fstream>

#include "aifile.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zoai2 <out.ai2>\n");
        return 2;
    }
    const auto bytes = zotools::AiLevelFile(zotools::AiSampleLevelWithCreatures());
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
