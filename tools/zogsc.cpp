// zogsc <out.gsc>: writes the project's sample scene file, textured.
#include <cstdio>
#include <fstream>

#include "gscsample.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zogsc <out.gsc>\n");
        return 2;
    }
    const auto bytes = zotools::GscSampleScene(true);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
