// Writes the sample disc's General particle list: zoptl OUT.
#include <cstdio>

#include "ptlfile.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zoptl OUT\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = zotools::WritePtlFile(zotools::SampleGeneralTypes(), false);
    FILE *f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "zoptl: cannot write %s\n", argv[1]);
        return 1;
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
