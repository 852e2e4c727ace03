// zogra <level.gra>: writes the sample level's grass file, a few clumps on
// its floor.
#include <cstdio>

#include "grafile.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zogra <level.gra>\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = zotools::WriteGraFile(zotools::SampleLevelGrass());
    FILE *f = std::fopen(argv[1], "wb");
    const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0)
        return 1;
    if (!ok)
        std::fprintf(stderr, "zogra: cannot write %s\n", argv[1]);
    return ok ? 0 : 1;
}
