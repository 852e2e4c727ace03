// zortl <out.rtl>: writes the sample level's light set (version 5).
#include <cstdio>
#include <fstream>

#include "rtlfile.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zortl <out.rtl>\n");
        return 2;
    }
    const auto bytes = zotools::RtlSampleLightSetFile();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
